examora_test(tst_paperassembler SOURCES exam/tst_paperassembler.cpp exam/ExamFixture.cpp LIBS examora_core)
examora_test(tst_sectiongate SOURCES exam/tst_sectiongate.cpp exam/ExamFixture.cpp LIBS examora_core)
examora_test(tst_exampage SOURCES exam/tst_exampage.cpp LIBS examora_core)
