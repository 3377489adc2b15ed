examora_test(tst_studyreport SOURCES report/tst_studyreport.cpp LIBS examora_core)
examora_test(tst_reportwindow SOURCES report/tst_reportwindow.cpp LIBS examora_ui)
add_dependencies(tst_reportwindow app_folder)
