# Shared build settings and the helpers every room uses to declare its library and its tests.

add_library(iwsec_options INTERFACE)
target_compile_options(iwsec_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                       -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
if(IWSEC_WERROR)
  target_compile_options(iwsec_options INTERFACE -Werror)
endif()
if(IWSEC_SANITIZE)
  target_compile_options(iwsec_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=all)
  target_link_options(iwsec_options INTERFACE -fsanitize=address,undefined)
endif()
if(IWSEC_FUZZ)
  # Coverage for the fuzzers in every library they reach.
  target_compile_options(iwsec_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# The room whose shared library is the package module; the rooms declared with PACKAGE_UNITS
# are compiled into it.
set(IWSEC_PACKAGE_ROOM package)

# iwsec_room(<name> SOURCES ... [DEPS ...] [STATIC | PACKAGE_UNITS]): the library of one room.
#
# By default a room is a shared library of its own, libiwsec_<name>.so, so that every process
# holds one copy of its state however many modules use it. It is compiled with hidden visibility:
# what its public headers declare is exported, since each opens with
# `#pragma GCC visibility push(default)` after `#pragma once` and closes with the matching pop
# (checked here; a header named *Internal.h is the room's own and stays hidden).
#
# STATIC: a helper linked into programs and tests (test fixtures, samples, the hosts' rooms).
# PACKAGE_UNITS: units compiled into the package module; linking the room links the module.
function(iwsec_room name)
  cmake_parse_arguments(ARG "STATIC;PACKAGE_UNITS" "" "SOURCES;DEPS" ${ARGN})
  get_property(unit_rooms GLOBAL PROPERTY IWSEC_PACKAGE_UNITS)
  set(deps "")
  foreach(dep IN LISTS ARG_DEPS)
    if((ARG_PACKAGE_UNITS OR name STREQUAL IWSEC_PACKAGE_ROOM) AND dep IN_LIST unit_rooms)
      list(APPEND deps ${dep}_units)
    else()
      list(APPEND deps ${dep})
    endif()
  endforeach()
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
    set(target ${name})
  else()
    iwsec_check_exported_headers(${name})
    if(ARG_PACKAGE_UNITS)
      set(target ${name}_units)
      add_library(${target} OBJECT ${ARG_SOURCES})
      add_library(${name} INTERFACE)
      target_link_libraries(${name} INTERFACE ${IWSEC_PACKAGE_ROOM})
      set_property(GLOBAL APPEND PROPERTY IWSEC_PACKAGE_UNITS ${name})
    else()
      set(target ${name})
      add_library(${target} SHARED ${ARG_SOURCES})
      set_target_properties(${target} PROPERTIES OUTPUT_NAME iwsec_${name})
    endif()
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC iwsec_options ${deps})
endfunction()

# The target that holds a room's sources: the room itself, or its units in the package.
function(iwsec_room_target name out)
  if(TARGET ${name}_units)
    set(${out} ${name}_units PARENT_SCOPE)
  else()
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()

# Refuses, at configure time, a public header of a shared room that would export nothing.
function(iwsec_check_exported_headers name)
  file(GLOB headers "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(header IN LISTS headers)
    if(header MATCHES "Internal\\.h$")
      continue()
    endif()
    file(STRINGS "${header}" pushes REGEX "^#pragma GCC visibility push\\(default\\)")
    file(STRINGS "${header}" pops REGEX "^#pragma GCC visibility pop")
    if(NOT pushes OR NOT pops)
      message(FATAL_ERROR "${header}: the room ${name} is a shared library with hidden "
              "visibility; its public header needs `#pragma GCC visibility push(default)` after "
              "`#pragma once` and `#pragma GCC visibility pop` at its end")
    endif()
  endforeach()
endfunction()

# iwsec_room_tests(<name> SOURCES ... DEPS ...): one GoogleTest binary for a room's tests/ folder.
function(iwsec_room_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# iwsec_fuzzer(<name> SOURCES ... DEPS ...): a libFuzzer target, built as fuzz_<name>.
function(iwsec_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
