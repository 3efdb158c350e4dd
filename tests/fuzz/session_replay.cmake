# The session tester keeps a finding in a file that brings it back: a long
# run with a finding planted in the PLANT-th session each of its processes
# runs keeps it (after PLANT > 1, with the sessions before it), and the kept
# file, replayed by a fresh driver, finds it again.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(ENV{FUZZ_SESSION_PLANT} ${PLANT})
set(ENV{FUZZ_SURVEY} ${WORK_DIR}/found)
# The run ends once the finding is kept; the budget only bounds a run that
# never reaches it.
execute_process(COMMAND ${DRIVER} session 300 ${PLANT} WORKING_DIRECTORY ${WORK_DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run answered ${status}\n${out}\n${err}")
endif()
file(READ ${WORK_DIR}/found/findings.txt found)
if(NOT found MATCHES "finding-1.txt: a planted finding\n")
  message(FATAL_ERROR "the planted finding is not kept:\n${found}\n${out}")
endif()
if(found MATCHES "does not replay")
  message(FATAL_ERROR "a kept finding does not replay:\n${found}")
endif()
file(READ ${WORK_DIR}/found/finding-1.txt kept)
string(REGEX MATCHALL "--- next session ---" separators "${kept}")
list(LENGTH separators sessions_before)
math(EXPR expected "${PLANT} - 1")
if(NOT sessions_before EQUAL expected)
  message(FATAL_ERROR "the kept file holds ${sessions_before} sessions before the finding, not ${expected}:\n${kept}")
endif()
unset(ENV{FUZZ_SURVEY})
execute_process(COMMAND ${DRIVER} session replay ${WORK_DIR}/found/finding-1.txt WORKING_DIRECTORY ${WORK_DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(REMOVE_RECURSE ${WORK_DIR})
if(status EQUAL 0 OR NOT err MATCHES "a planted finding")
  message(FATAL_ERROR "the replay of the kept file does not find it again (${status}):\n${err}\n${out}")
endif()
