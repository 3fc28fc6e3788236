# Run after a test executable is built (zok_tests in a build with
# ZOK_TESTS_PER_SUITE): lists its GoogleTest tests and writes CTESTFILE, which
# gives ctest one test per test suite, running that suite's tests in one
# process (--gtest_filter=<suite>.*).
#   cmake -DEXE=<executable> -DCTESTFILE=<file> -DWORKDIR=<folder> -DLABEL=<label>
#         -DTIMEOUT=<seconds per test> -DSERIAL=<ON|OFF> -P zok_gtest_suites.cmake
# A suite's time limit is its tests' limits summed, at most MAX_TIMEOUT seconds.
cmake_minimum_required(VERSION 3.25)
set(MAX_TIMEOUT 1200)
execute_process(COMMAND ${EXE} --gtest_list_tests
                WORKING_DIRECTORY ${WORKDIR}
                TIMEOUT 60
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}${errors}")
endif()

# A suite line is "Suite." or "Prefix/Suite/0.  # TypeParam = ...", a test
# line begins with two spaces. Suites and tests named DISABLED_ do not run.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( +#.*)?$")
    set(suite ${CMAKE_MATCH_1})
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    endif()
  elseif(suite AND line MATCHES "^  ([^ #]+)")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      if(NOT suite IN_LIST suites)
        list(APPEND suites ${suite})
        set(count_${suite} 0)
      endif()
      math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  math(EXPR limit "${count_${suite}} * ${TIMEOUT}")
  if(limit GREATER MAX_TIMEOUT)
    set(limit ${MAX_TIMEOUT})
  endif()
  string(APPEND script "add_test([==[${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
                       "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] "
                       "LABELS [==[${LABEL}]==] TIMEOUT ${limit} RUN_SERIAL ${SERIAL})\n")
endforeach()
file(WRITE ${CTESTFILE} "${script}")
