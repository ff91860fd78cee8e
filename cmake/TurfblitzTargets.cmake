# One static library per subsystem folder; sources are every .cpp in the folder.
function(tb_add_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;PUBLIC_PACKAGES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose first module is still being written: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# One GoogleTest executable per subsystem; its sources are every .cpp of the test folder. SERIAL runs its
# tests while no other test runs: windows that must keep the keyboard focus share one display with the rest.
function(tb_add_test_suite name)
  cmake_parse_arguments(ARG "SERIAL" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE TB_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES RUN_SERIAL ${serial})
  # The discovery script splits a list given through PROPERTIES into separate arguments, so only the first
  # variable would arrive: the environment is set on the discovered tests by a script of its own, run after.
  set(environment_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  # The sanitizer runtime's tracking of dynamic TLS guesses a block's bounds from the word before it, which
  # misreads a heap chunk's header when glibc's malloc'ed block starts 16 bytes into a page: the leak check
  # at exit then scans a bogus range and its tracer dies on signal 11. Untracked, the blocks are still
  # found, as heap chunks reached from the thread's TLS vector, so no leak goes unseen.
  set(environment LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp
                  ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
                  TURFBLITZ_MESSAGEBOX=stderr TURFBLITZ_TEST_ENVIRONMENT=1)
  file(WRITE ${environment_script}
    "if(DEFINED ${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_script})
endfunction()

# A libFuzzer target, built only with TB_FUZZ.
function(tb_add_fuzzer name source)
  if(NOT TB_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()
