examora_test(tst_banktool SOURCES tools/tst_banktool.cpp LIBS examora_bankkit)
add_dependencies(tst_banktool examora-bank app_folder)
