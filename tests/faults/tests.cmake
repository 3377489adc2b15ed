examora_test(tst_faults SOURCES faults/tst_faults.cpp LIBS examora_core)
add_dependencies(tst_faults app_folder)
