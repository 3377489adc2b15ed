examora_test(tst_log SOURCES app/tst_log.cpp LIBS examora_core)
examora_test(tst_process SOURCES app/tst_process.cpp LIBS examora_core)
add_dependencies(tst_process examora app_folder)
examora_test(tst_failuretext SOURCES app/tst_failuretext.cpp LIBS examora_core)
