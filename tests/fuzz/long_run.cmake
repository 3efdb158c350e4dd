# A fuzzing run longer than the driver's hang allowance reaches its time
# budget: nothing but a real finding ends it early (in a Clang build the run
# is under libFuzzer, whose watchdog ticks with SIGALRM all along: its wall
# hang allowance is set to 20 s here, so that it ticks every 11 s within the
# run; the target's executions take microseconds).
set(ENV{FUZZ_WALL_HANG_SECONDS} 20)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
string(TIMESTAMP started "%s" UTC)
execute_process(COMMAND ${DRIVER} ${TARGET} ${SECONDS} 1 WORKING_DIRECTORY ${WORK_DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(TIMESTAMP ended "%s" UTC)
math(EXPR took "${ended} - ${started}")
file(GLOB left ${WORK_DIR}/fuzz-failure-*)
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run of ${SECONDS} s ended after ${took} s with ${status}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "no failure")
  message(FATAL_ERROR "the run does not say it found nothing:\n${out}\n${err}")
endif()
if(left)
  message(FATAL_ERROR "a clean run left failure files: ${left}\n${err}")
endif()
math(EXPR least "${SECONDS} - 1")
if(took LESS least)
  message(FATAL_ERROR "the run of ${SECONDS} s ended after ${took} s:\n${out}\n${err}")
endif()
