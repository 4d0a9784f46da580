# Script mode: writes OUTPUT, a C++ source holding the files of ENTRIES (KIND|NAME|FILE) and a
# resource table returned by FUNCTION. Reproducible byte for byte.
#
# Each resource is one record in the section iwsec_resources of the built file, so a reader finds
# every resource of a library or program without loading it: the tag "IWRS", then kind, name
# length and data length as 32-bit little-endian numbers, the upper-case name padded with zeros
# to a multiple of 8 bytes, the data padded the same way. Records are 8-byte aligned and the
# linker lays them end to end; a reader skips zero padding between them.
string(REPLACE "::" ";" parts "${FUNCTION}")
string(REPLACE "@@" ";" ENTRIES "${ENTRIES}")
list(POP_BACK parts fn)
set(kinds RawData Bitmap IconGroup Form Version PackageInfo Text)

# The bytes of a 32-bit little-endian number as "0x..," items.
function(le32 value out)
  set(bytes "")
  foreach(shift 0 8 16 24)
    math(EXPR byte "(${value} >> ${shift}) & 255" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${byte}" 2 -1 digits)
    string(LENGTH "${digits}" len)
    if(len EQUAL 1)
      set(digits "0${digits}")
    endif()
    string(APPEND bytes "0x${digits},")
  endforeach()
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# Zero bytes that pad a length up to a multiple of 8, and the padded length.
function(pad8 length out_bytes out_length)
  math(EXPR padded "(${length} + 7) / 8 * 8")
  math(EXPR count "${padded} - ${length}")
  string(REPEAT "0x00," ${count} bytes)
  set(${out_bytes} "${bytes}" PARENT_SCOPE)
  set(${out_length} ${padded} PARENT_SCOPE)
endfunction()

set(src "// Generated from the resource list of ${FUNCTION}; do not edit.\n")
string(APPEND src "#include \"platform/rtl/Resources.h\"\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(entry IN LISTS ENTRIES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 kind)
  list(GET fields 1 name)
  list(GET fields 2 file)
  string(TOUPPER "${name}" name)
  list(FIND kinds "${kind}" kind_number)
  if(kind_number LESS 0)
    message(FATAL_ERROR "Unknown resource kind ${kind} for ${name}")
  endif()
  string(HEX "${name}" name_hex)
  string(LENGTH "${name}" name_length)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  le32(${kind_number} kind_bytes)
  le32(${name_length} name_length_bytes)
  le32(${size} size_bytes)
  pad8(${name_length} name_pad name_padded)
  pad8(${size} data_pad data_padded)
  math(EXPR data_offset "16 + ${name_padded}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," name_bytes "${name_hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n  " bytes "${bytes}")
  # An empty file still has its record's header, so the array is never empty.
  string(APPEND src "[[gnu::section(\"iwsec_resources\"), gnu::used]] alignas(8) constexpr "
                    "unsigned char kRecord${index}[] = {\n"
                    "  0x49,0x57,0x52,0x53,${kind_bytes}${name_length_bytes}${size_bytes}\n"
                    "  ${name_bytes}${name_pad}\n  ${bytes}${data_pad}};\n")
  string(APPEND table
         "    {\"${name}\", rtl::TResourceKind::${kind}, {kRecord${index} + ${data_offset}, ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND src "constexpr rtl::TResource kEntries[] = {\n${table}};\n}  // namespace\n\n")
foreach(ns IN LISTS parts)
  string(APPEND src "namespace ${ns} {\n")
endforeach()
# Exported from a shared library, whose sources are compiled with hidden visibility.
string(APPEND src "[[gnu::visibility(\"default\")]] const rtl::TResourceTable& ${fn}() {\n")
string(APPEND src "  static constexpr rtl::TResourceTable table{kEntries};\n  return table;\n}\n")
foreach(ns IN LISTS parts)
  string(APPEND src "}  // namespace ${ns}\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${src}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
