# Every test carries one label, so that a part of the suite runs alone
# (ctest --preset default -L unit), and a timeout, so that no test can hold the suite for ever.
# Register tests through these two functions; the test "test_labels" fails on any test that
# was registered without them.
#
#   unit     in-process tests of the harness, the checkers' judging and the tool's parts
#   e2e      the built programs run in contest and working directories
#   hostile  the built checkers attacked: planted files, injected faults, parallel load
#   fuzz     short fuzzing runs and their regression inputs
#   bench    the benchmark's quick form
#   wine     the Windows programs under Wine
#   browser  the standings page in a headless browser
#   sandbox  contestants' programs run under the sandbox
#   lab      runs spread over hosts that the test makes on this machine (network namespaces
#            with ssh servers; needs root)
set(GRADING_TEST_LABELS unit e2e hostile fuzz bench wine browser sandbox lab)

function(_grading_require_label_and_timeout what label timeout)
  if(NOT label IN_LIST GRADING_TEST_LABELS)
    message(FATAL_ERROR "${what}: LABEL must be one of ${GRADING_TEST_LABELS}, not \"${label}\"")
  endif()
  if(NOT timeout MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "${what}: TIMEOUT must be a number of seconds, not \"${timeout}\"")
  endif()
endfunction()

# grading_add_test(NAME name LABEL label TIMEOUT seconds COMMAND command... [PROPERTIES ...])
function(grading_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LABEL;TIMEOUT" "COMMAND;PROPERTIES")
  _grading_require_label_and_timeout("test ${arg_NAME}" "${arg_LABEL}" "${arg_TIMEOUT}")
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES
    LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT} ${arg_PROPERTIES})
endfunction()

# grading_discover_tests(target LABEL label TIMEOUT seconds [TEST_FILTER pattern])
# Registers the GoogleTest cases of target, each with the label and the timeout. Several calls
# with disjoint filters give parts of one test program different labels.
function(grading_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;TIMEOUT;TEST_FILTER" "")
  _grading_require_label_and_timeout("tests of ${target}" "${arg_LABEL}" "${arg_TIMEOUT}")
  set(filter)
  if(arg_TEST_FILTER)
    set(filter TEST_FILTER ${arg_TEST_FILTER})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${filter}
    PROPERTIES LABELS ${arg_LABEL} TIMEOUT ${arg_TIMEOUT})
endfunction()
