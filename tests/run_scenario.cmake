# Runs one modeler script and compares its transcript with the expected one.
execute_process(COMMAND ${MODELER} --strict ${SCRIPT}
                OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "Transcript of ${SCRIPT} differs.\n--- expected\n${expected}\n--- actual\n${actual}\n${errors}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "modeler --strict answered ${status} for ${SCRIPT}\n${errors}")
endif()
