examora_test(tst_printset SOURCES print/tst_printset.cpp LIBS examora_core)
add_dependencies(tst_printset examora-bank)
examora_test(tst_printpdf SOURCES print/tst_printpdf.cpp LIBS examora_ui)
add_dependencies(tst_printpdf examora-bank app_folder)
