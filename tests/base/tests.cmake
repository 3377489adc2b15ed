examora_test(tst_datafolder SOURCES base/tst_datafolder.cpp LIBS examora_core)
