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

# iwsec_room(<name> SOURCES ... [DEPS ...]): the static library of one room.
function(iwsec_room name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC iwsec_options ${ARG_DEPS})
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
