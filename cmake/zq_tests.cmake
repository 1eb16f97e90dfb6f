# zq_add_gtest(<target> [WORKING_DIRECTORY dir]): registers a GoogleTest
# program. On Linux each case is its own test; under Wine the program runs
# whole, because listing its cases there costs seconds per program.
function(zq_add_gtest target)
  cmake_parse_arguments(arg "" "WORKING_DIRECTORY" "" ${ARGN})
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  else()
    gtest_discover_tests(${target} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  endif()
endfunction()

# zq_add_host_test(<target> SOURCES ... MODULES ...): a test program that
# drives built modules through the test host. Each module's library path
# reaches the code as <MODULE>_LIBRARY, e.g. SAMPLE_BANK_LOADER_LIBRARY.
function(zq_add_host_test target)
  cmake_parse_arguments(arg "" "" "SOURCES;MODULES" ${ARGN})
  add_executable(${target} ${arg_SOURCES})
  target_include_directories(${target} PRIVATE ${ZQ_ROOT}/tests/support)
  target_link_libraries(${target} PRIVATE zq_testhost gtest_main)
  foreach(m ${arg_MODULES})
    string(TOUPPER ${m} upper)
    target_compile_definitions(${target} PRIVATE ${upper}_LIBRARY="$<TARGET_FILE:${m}>")
  endforeach()
  add_dependencies(${target} ${arg_MODULES})
  zq_add_gtest(${target})
endfunction()

# zq_add_scenario_test(<name> <module> <scenario file> <pass regex>): the
# command-line host runs a scenario; any fault it prints fails the test.
function(zq_add_scenario_test name module scenario pass)
  add_test(NAME ${name} COMMAND testhost $<TARGET_FILE:${module}> ${scenario})
  set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pass}"
                       FAIL_REGULAR_EXPRESSION "fault")
endfunction()
