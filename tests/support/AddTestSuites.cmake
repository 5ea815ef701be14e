# Run by ctest before the tests (from the file lm_gtest_suites writes): lists the tests of one
# GoogleTest program and registers one ctest test per test suite, "<Suite>.*", which runs the
# suite's tests in one process. A sanitized program spends about half a second of processor
# time starting and ending (the leak check, the sanitizers' tables), more than most unit tests
# take, so a process per test cost more than the tests themselves.
#
# The tests of a suite named in LM_SLOW_SUITES take tens of seconds each: they keep a process each,
# "<Suite>.<Test>", so that a parallel run takes them side by side, and start before the rest.
#
# In: LM_PROGRAM (the program), LM_WORKING_DIRECTORY, LM_WEIGHT (a test's usual cost relative
# to a unit test's, so that the longest suites start first), LM_SLOW_SUITES, LM_TESTS_FILE
# (written here).

execute_process(COMMAND "${LM_PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${LM_WORKING_DIRECTORY}"
                TIMEOUT 60
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE listing_errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LM_PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${listing_errors}")
endif()

# One line per suite ("Suite." or "Instance/Suite/0.  # TypeParam = ..."), then its tests indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ #]+)")
    if(NOT suite STREQUAL "")
      math(EXPR "count_${suite}" "${count_${suite}} + 1")
      list(APPEND "tests_${suite}" "${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^([^ #]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT DEFINED "count_${suite}")
      list(APPEND suites "${suite}")
      set("count_${suite}" 0)
    endif()
  endif()
endforeach()

set(script "")
macro(register name filter cost)
  string(APPEND script
         "add_test([==[${name}]==] [==[${LM_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${LM_WORKING_DIRECTORY}]==] "
         "COST ${cost})\n")
endmacro()
foreach(suite IN LISTS suites)
  list(FIND LM_SLOW_SUITES "${suite}" slow)
  if(slow GREATER -1)
    foreach(test IN LISTS "tests_${suite}")
      register("${suite}.${test}" "${suite}.${test}" 60)
    endforeach()
  else()
    math(EXPR cost "${count_${suite}} * ${LM_WEIGHT}")
    register("${suite}.*" "${suite}.*" ${cost})
  endif()
endforeach()
file(WRITE "${LM_TESTS_FILE}" "${script}")
