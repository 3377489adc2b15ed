# The layer check's rules, each on a small source tree made by the test.
add_test(NAME layers_check_rules COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/tst_check_layers.py)
