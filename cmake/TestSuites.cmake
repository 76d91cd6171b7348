# CTest runs each Google Test suite of a test program as one test (one process per suite), so a
# suite that makes its program's context once in SetUpTestSuite pays for it once, not once per
# test. A suite's test is named "<folder>.<suite>"; run a single test of it with the program's
# --gtest_filter.
#
# Labels: every suite carries its folder's name, and by its source file
#   gl   the file opens a window (GLTestWindow, PrivateXServer, an OpenGL or software device):
#        it needs a display (the suite runs under xvfb-run);
#   e2e  the file starts the built cockpit program (builtCockpitProgram()).
# The label is the file's, so a file's other suites carry it too. Under CI (CI=true) such tests
# fail rather than skip when the display or the program is missing (tests/support/SkipOrFailInCi.h).
# Elsewhere: fuzz (the fuzz targets' corpus runs) and tsan (the ThreadSanitizer build's tests).
# Cost: a fresh build has no timings from an earlier run, so ctest would start the suites in
# listing order and a long one started last keeps a core busy alone at the end. Suites that start
# the program (e2e) or draw (gl) are the long ones: their cost puts them first.
#
# Included from CMakeLists.txt it defines vantora_test_suites(); run as a script (cmake -P) after
# a test program is linked, it lists the program's suites and writes the CTest file for them.

set(VANTORA_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(VANTORA_GL_MARKERS "GLTestWindow|PrivateXServer|EDT_OPENGL|EDT_BURNINGSVIDEO")
set(VANTORA_E2E_MARKERS "builtCockpitProgram")

if(NOT CMAKE_SCRIPT_MODE_FILE)
  # Registers the suites of test program <target> (of tests/<folder>) with CTest once it is built.
  function(vantora_test_suites target folder)
    set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
      BYPRODUCTS ${tests_file}
      COMMAND ${CMAKE_COMMAND}
        -D "PROGRAM=$<TARGET_FILE:${target}>" -D "FOLDER=${folder}" -D "TESTS_FILE=${tests_file}"
        -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "BUILD_DIR=${PROJECT_BINARY_DIR}"
        -D "SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        -D "GL_MARKERS=${VANTORA_GL_MARKERS}" -D "E2E_MARKERS=${VANTORA_E2E_MARKERS}"
        -P ${VANTORA_TEST_SUITES_SCRIPT}
      VERBATIM)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
    file(WRITE ${include_file}
      "if(EXISTS \"${tests_file}\")\n"
      "  include(\"${tests_file}\")\n"
      "else()\n"
      "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  endfunction()
  return()
endif()

# --- Script mode -----------------------------------------------------------------------------
set(listing ${TESTS_FILE}.json)
file(REMOVE ${listing})
execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_output=json:${listing}
  WORKING_DIRECTORY ${WORKING_DIR} TIMEOUT 60
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS ${listing})
  file(REMOVE ${TESTS_FILE})
  message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${result}):\n${output}")
endif()
file(READ ${listing} json)

set(script "")
string(JSON suite_count LENGTH "${json}" testsuites)
math(EXPR last "${suite_count} - 1")
foreach(i RANGE ${last})
  string(JSON suite GET "${json}" testsuites ${i} name)
  string(JSON file GET "${json}" testsuites ${i} testsuite 0 file)
  # A compiler cache hands the compiler paths relative to the build folder.
  if(NOT IS_ABSOLUTE "${file}")
    set(file "${BUILD_DIR}/${file}")
  endif()
  # A test file compiled in another clone and taken from the compiler cache names that clone's
  # folder: the same file of this clone, below its tests/ folder, is read instead.
  if(NOT EXISTS "${file}" AND file MATCHES "^.*/tests/(.*)$")
    set(file "${SOURCE_DIR}/tests/${CMAKE_MATCH_1}")
  endif()
  string(MAKE_C_IDENTIFIER "${file}" key)
  if(NOT DEFINED labels_${key})
    set(labels_${key} ${FOLDER})
    set(cost_${key} 0)
    file(READ "${file}" text)
    if(text MATCHES "${GL_MARKERS}")
      list(APPEND labels_${key} gl)
      set(cost_${key} 10)
    endif()
    if(text MATCHES "${E2E_MARKERS}")
      list(APPEND labels_${key} e2e)
      set(cost_${key} 30)
    endif()
  endif()
  string(APPEND script
    "add_test([==[${FOLDER}.${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${FOLDER}.${suite}]==] PROPERTIES\n"
    "  WORKING_DIRECTORY [==[${WORKING_DIR}]==] LABELS [==[${labels_${key}}]==] COST ${cost_${key}})\n")
endforeach()
file(WRITE ${TESTS_FILE} "${script}")
