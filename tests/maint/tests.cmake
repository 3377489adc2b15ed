examora_test(tst_maint SOURCES maint/tst_maint.cpp LIBS examora_core)
examora_test(tst_maint_windows SOURCES maint/tst_maint_windows.cpp LIBS examora_ui)
add_dependencies(tst_maint_windows app_folder)
