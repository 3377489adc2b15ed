examora_test(tst_faults SOURCES faults/tst_faults.cpp LIBS examora_core)
add_dependencies(tst_faults app_folder)
# Every write of every operation is failed in turn, the user's first copy and carry among them: on a loaded machine
# this takes minutes.
set_tests_properties(tst_faults PROPERTIES TIMEOUT 900)
