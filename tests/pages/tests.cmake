examora_test(tst_pageframe SOURCES pages/tst_pageframe.cpp LIBS examora_core)
examora_test(tst_renderers SOURCES pages/tst_renderers.cpp LIBS examora_core)
examora_test(tst_pagecommanddispatcher SOURCES pages/tst_pagecommanddispatcher.cpp LIBS examora_core)
examora_test(tst_safehtml SOURCES pages/tst_safehtml.cpp LIBS examora_bankkit)
