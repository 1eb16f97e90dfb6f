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
