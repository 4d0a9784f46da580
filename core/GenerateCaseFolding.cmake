# Writes the simple case folding table of core/CaseFoldingTable.h from the Unicode data.
#   cmake -DINPUT=<CaseFolding.txt> -DOUTPUT=<source file> -P GenerateCaseFolding.cmake
# Keeps the mappings of status C (common) and S (simple); F (full) and T (Turkic) map differently.
file(STRINGS "${INPUT}" lines REGEX "^[0-9A-F]+; [CS]; [0-9A-F]+;")
set(entries "")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([0-9A-F]+); [CS]; ([0-9A-F]+);" matched "${line}")
  string(APPEND entries "    {0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${INPUT} holds no case folding")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include \"core/CaseFoldingTable.h\"\n\n"
  "namespace core {\n\n"
  "const TCaseFolding kCaseFolding[] = {\n${entries}};\n"
  "const size_t kCaseFoldingCount = ${count};\n\n"
  "}  // namespace core\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
