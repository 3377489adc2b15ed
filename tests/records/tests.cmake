examora_test(tst_search SOURCES records/tst_search.cpp LIBS examora_core)
