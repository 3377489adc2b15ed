examora_test(tst_database SOURCES store/tst_database.cpp LIBS examora_core)
examora_test(tst_lookups SOURCES store/tst_lookups.cpp LIBS examora_core)
examora_test(tst_datamodule SOURCES store/tst_datamodule.cpp LIBS examora_core)
examora_test(tst_recordstore SOURCES store/tst_recordstore.cpp LIBS examora_core)
