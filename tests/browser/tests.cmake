examora_test(tst_pageview SOURCES browser/tst_pageview.cpp LIBS examora_ui)
target_include_directories(tst_pageview PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/browser)
examora_test(tst_pagereader SOURCES browser/tst_pagereader.cpp LIBS examora_ui)
