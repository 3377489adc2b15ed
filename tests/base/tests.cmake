examora_test(tst_datafolder SOURCES base/tst_datafolder.cpp LIBS examora_core)
examora_test(tst_uiprobe SOURCES base/tst_uiprobe.cpp LIBS examora_ui)
examora_test(tst_log SOURCES base/tst_log.cpp LIBS examora_core)
examora_test(tst_failuretext SOURCES base/tst_failuretext.cpp LIBS examora_core)
