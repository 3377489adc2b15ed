examora_test(tst_banktool SOURCES tools/tst_banktool.cpp LIBS examora_bankkit)
add_dependencies(tst_banktool examora-bank app_folder)
examora_test(tst_bankrender SOURCES tools/tst_bankrender.cpp LIBS examora_core)
add_dependencies(tst_bankrender examora-bank app_folder)
