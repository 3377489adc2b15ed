examora_test(tst_studyreport SOURCES report/tst_studyreport.cpp LIBS examora_core)
