# iwsec_resources(<target> FUNCTION <ns::Name> RESOURCES <KIND> <NAME> <file> ...)
#
# Embeds files into <target> as a resource table returned by the C++ function <ns::Name>()
# (declare it as `const rtl::TResourceTable& Name();` in namespace ns). KIND is one of the
# rtl::TResourceKind enumerators (RawData, Bitmap, IconGroup, Form, Version, PackageInfo, Text).
# Names are stored in upper case. The generated source is constant data: nothing runs on load.
function(iwsec_resources target)
  cmake_parse_arguments(ARG "" "FUNCTION" "RESOURCES" ${ARGN})
  list(LENGTH ARG_RESOURCES count)
  math(EXPR rest "${count} % 3")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "iwsec_resources: RESOURCES takes triples KIND NAME FILE")
  endif()
  set(entries "")
  set(files "")
  set(i 0)
  while(i LESS count)
    list(GET ARG_RESOURCES ${i} kind)
    math(EXPR j "${i} + 1")
    list(GET ARG_RESOURCES ${j} name)
    math(EXPR j "${i} + 2")
    list(GET ARG_RESOURCES ${j} file)
    if(NOT IS_ABSOLUTE "${file}")
      if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
        set(file "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
      else()
        set(file "${CMAKE_CURRENT_BINARY_DIR}/${file}")
      endif()
    endif()
    list(APPEND entries "${kind}|${name}|${file}")
    list(APPEND files "${file}")
    math(EXPR i "${i} + 3")
  endwhile()
  string(MAKE_C_IDENTIFIER "${ARG_FUNCTION}" stem)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${stem}_resources.cpp")
  # Lists cannot cross the command line intact; the script splits on "@@" again.
  string(REPLACE ";" "@@" entries_arg "${entries}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${out}" "-DFUNCTION=${ARG_FUNCTION}" "-DENTRIES=${entries_arg}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake"
    COMMENT "Embedding resources for ${ARG_FUNCTION}"
    VERBATIM)
  iwsec_room_target(${target} sources_target)
  target_sources(${sources_target} PRIVATE "${out}")
endfunction()
