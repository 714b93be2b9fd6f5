# Tests of a cross build, run under the emulator (wine for Windows).
#
# The test lists come from the sources (gtest_add_tests) rather than from
# running each test program at build time, so nothing runs under the
# emulator before CTest does.  Every test needs the fixture "emulator": one
# wine server and prefix (build/<preset>/wineprefix, WINEDEBUG=-all) started
# before the first test and stopped after the last (tools/wine.sh).
set(TAVRIN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
add_test(NAME emulator_start COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine.sh start ${TAVRIN_WINEPREFIX})
add_test(NAME emulator_stop COMMAND bash ${PROJECT_SOURCE_DIR}/tools/wine.sh stop ${TAVRIN_WINEPREFIX})
set_tests_properties(emulator_start PROPERTIES FIXTURES_SETUP emulator)
set_tests_properties(emulator_stop PROPERTIES FIXTURES_CLEANUP emulator)

# Takes the place of GoogleTest's gtest_discover_tests for every test folder.
function(gtest_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(paths)
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    list(APPEND paths ${source})
  endforeach()
  gtest_add_tests(TARGET ${target} SOURCES ${paths} TEST_LIST tests)
  # A test that gtest skips shows as skipped; one that the build left out
  # (a filter that selects nothing) fails rather than passing unseen.
  set_tests_properties(${tests} PROPERTIES
    FIXTURES_REQUIRED emulator
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    FAIL_REGULAR_EXPRESSION "Running 0 tests"
    ENVIRONMENT "WINEPREFIX=${TAVRIN_WINEPREFIX};WINEDEBUG=-all"
    ${arg_PROPERTIES})
endfunction()
