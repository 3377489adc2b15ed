examora_test(tst_recordtree SOURCES records/tst_recordtree.cpp LIBS examora_core)
examora_test(tst_search SOURCES records/tst_search.cpp LIBS examora_core)

# A PostgreSQL server on loopback stands in for the feedback server (same ODBC client path).
set(_pg_state "${CMAKE_BINARY_DIR}/pgserver.state")
add_test(NAME feedback_server_start COMMAND ${CMAKE_CURRENT_LIST_DIR}/pgserver.sh start ${_pg_state})
add_test(NAME feedback_server_stop COMMAND ${CMAKE_CURRENT_LIST_DIR}/pgserver.sh stop ${_pg_state})
set_tests_properties(feedback_server_start PROPERTIES FIXTURES_SETUP feedback_server TIMEOUT 120)
set_tests_properties(feedback_server_stop PROPERTIES FIXTURES_CLEANUP feedback_server)
examora_test(tst_feedback SOURCES records/tst_feedback.cpp LIBS examora_core)
set_tests_properties(tst_feedback PROPERTIES FIXTURES_REQUIRED feedback_server)
set_property(TEST tst_feedback APPEND PROPERTY ENVIRONMENT "EXAMORA_PG_STATE=${_pg_state}")
examora_test(tst_recordbrowser SOURCES records/tst_recordbrowser.cpp LIBS examora_ui)
add_dependencies(tst_recordbrowser app_folder)
