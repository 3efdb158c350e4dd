# Runs one modeler script and compares its transcript with the expected one.
# The modeler runs with a settings store of its own and no customization
# folders, so nothing of the user's reaches the transcript. Paths under the
# module root (the build directory) read <root>, and the about output's rule
# line, whose length follows those paths, is shortened to "### ===".
# In the first line's arguments {test-modules}, {cable-test-modules} and
# {modules} (the build's own module root) name module roots.
set(ENV{MODELER_HOME} ${WORK_DIR}/home)
file(REMOVE_RECURSE ${WORK_DIR})
unset(ENV{MODELER_CORP_DIR})
unset(ENV{MODELER_SITE_DIR})
unset(ENV{MODELER_USER_DIR})
file(READ ${SCRIPT} head LIMIT 400)
set(args "")
if(head MATCHES "^; modeler: ([^\n]*)")
  string(REPLACE "{test-modules}" "${TEST_MODULES}" arg_text "${CMAKE_MATCH_1}")
  string(REPLACE "{cable-test-modules}" "${CABLE_TEST_MODULES}" arg_text "${arg_text}")
  string(REPLACE "{modules}" "${ROOT}" arg_text "${arg_text}")
  string(REPLACE "{root}" "${ROOT}" arg_text "${arg_text}")
  separate_arguments(args UNIX_COMMAND "${arg_text}")
endif()
execute_process(COMMAND ${MODELER} --strict ${args} ${SCRIPT}
                OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
file(REMOVE_RECURSE ${WORK_DIR})
string(REPLACE "${ROOT}" "<root>" actual "${actual}")
string(REGEX REPLACE "^/" "" root_names "${ROOT}")
string(REPLACE "/" "\" \"" root_names "${root_names}")
string(REPLACE "(:ABSOLUTE \"${root_names}\"" "(:ABSOLUTE <root>" actual "${actual}")
string(REGEX REPLACE "### ====*\n" "### ===\n" actual "${actual}")
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "Transcript of ${SCRIPT} differs.\n--- expected\n${expected}\n--- actual\n${actual}\n${errors}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "modeler --strict answered ${status} for ${SCRIPT}\n${errors}")
endif()
