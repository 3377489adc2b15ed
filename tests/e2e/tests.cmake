# The whole program on a virtual screen, driven from outside; screenshots in build/e2e/.
add_test(NAME e2e_session COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e.sh ${EXAMORA_APP_DIR} ${CMAKE_BINARY_DIR}/e2e)
set_tests_properties(e2e_session PROPERTIES RUN_SERIAL TRUE TIMEOUT 600 ENVIRONMENT "LC_ALL=C.UTF-8")
