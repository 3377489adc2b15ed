examora_test(tst_startup SOURCES gui/tst_startup.cpp LIBS examora_ui)
add_dependencies(tst_startup app_folder)
