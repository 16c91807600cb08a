# Warnings and sanitizer flags shared by every target.
add_compile_options(-Wall -Wextra -Wpedantic)

if(KEMO_SANITIZE)
  string(REPLACE "," ";" _kemo_sanitizers "${KEMO_SANITIZE}")
  foreach(s IN LISTS _kemo_sanitizers)
    if(NOT s MATCHES "^(address|undefined|thread|leak)$")
      message(FATAL_ERROR "KEMO_SANITIZE: unknown sanitizer '${s}'")
    endif()
  endforeach()
  add_compile_options(-fsanitize=${KEMO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KEMO_SANITIZE})
endif()

# kemo_fuzz_target(name source... LIBS lib...): a libFuzzer entry point.
function(kemo_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY KEMO_FUZZ_TARGETS ${name})
endfunction()

# kemo_test(name source... LIBS lib...): a GoogleTest executable registered with CTest.
function(kemo_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Sanitizer builds run several times slower (a whole update moves the 60 MB program
  # through a server, a download, a check and a replacement).
  set(timeout 120)
  if(KEMO_SANITIZE)
    set(timeout 600)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout})
endfunction()

# kemo_bench(name source... LIBS lib...): a Google Benchmark executable.
function(kemo_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
