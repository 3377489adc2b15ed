examora_test(tst_studyreport SOURCES report/tst_studyreport.cpp LIBS examora_core)
examora_test(tst_reportwindow SOURCES report/tst_reportwindow.cpp LIBS examora_ui)
add_dependencies(tst_reportwindow app_folder)
# The report and the feedback outbox as the running program wires them (the outbox sends to the loopback server).
examora_test(tst_reportwiring SOURCES report/tst_reportwiring.cpp LIBS examora_ui)
add_dependencies(tst_reportwiring app_folder)
set_tests_properties(tst_reportwiring PROPERTIES FIXTURES_REQUIRED feedback_server)
set_property(TEST tst_reportwiring APPEND PROPERTY ENVIRONMENT "EXAMORA_PG_STATE=${_pg_state}")
