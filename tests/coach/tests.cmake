examora_test(tst_fsrs SOURCES coach/tst_fsrs.cpp LIBS examora_core)
examora_test(tst_reviewlog SOURCES coach/tst_reviewlog.cpp LIBS examora_core)
examora_test(tst_studyplanner SOURCES coach/tst_studyplanner.cpp LIBS examora_core)
examora_test(tst_predictionscore SOURCES coach/tst_predictionscore.cpp LIBS examora_core)
examora_test(tst_reviewfeed SOURCES coach/tst_reviewfeed.cpp LIBS examora_core)
examora_test(tst_sectionforecast SOURCES coach/tst_sectionforecast.cpp LIBS examora_core)
examora_test(tst_weightfit SOURCES coach/tst_weightfit.cpp LIBS examora_core)

# The reference check: ts-fsrs from npm, pinned by its SHA-512 (registry integrity
# sha512-z4qop4pzTcyTzuJ566d9...RwF+v2g==, as hex) and cached beside the SQLite amalgamation, so that it is
# fetched once and the check runs offline afterwards.
set(TSFSRS_VERSION "5.4.2")
set(TSFSRS_SHA512
    "cf8aa8a78a734dcc93cee279eba77d11a5ffe1b659ce161f79a3c899f56bfb17184fae5ce680601438a3521084fc3f82efc79aa251c884a459d38fd1c05fafda")
set(TSFSRS_DIR "${CMAKE_BINARY_DIR}/_deps/ts-fsrs")
find_program(NODE_EXECUTABLE NAMES node nodejs)
find_program(NPM_EXECUTABLE npm)
add_test(NAME fsrs_reference_package
         COMMAND ${CMAKE_COMMAND} -DPACKAGE=ts-fsrs -DVERSION=${TSFSRS_VERSION} -DSHA512=${TSFSRS_SHA512}
                 -DCACHE_DIR=${EXAMORA_CACHE_DIR} -DDEST=${TSFSRS_DIR} -DNPM=${NPM_EXECUTABLE}
                 -P ${PROJECT_SOURCE_DIR}/cmake/FetchNpmPackage.cmake)
set_tests_properties(fsrs_reference_package PROPERTIES FIXTURES_SETUP ts_fsrs TIMEOUT 300)

examora_test(tst_fsrsreference SOURCES coach/tst_fsrsreference.cpp LIBS examora_core)
add_dependencies(tst_fsrsreference examora-bank)
target_compile_definitions(tst_fsrsreference PRIVATE EXAMORA_NODE="${NODE_EXECUTABLE}"
                           EXAMORA_TSFSRS_PACKAGE="${TSFSRS_DIR}/package"
                           EXAMORA_FSRS_REFERENCE_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/coach/fsrs_reference.cjs")
set_tests_properties(tst_fsrsreference PROPERTIES FIXTURES_REQUIRED ts_fsrs)

# Today's review, the plan and the budget as the running program wires them.
examora_test(tst_coachwiring SOURCES coach/tst_coachwiring.cpp LIBS examora_ui)
add_dependencies(tst_coachwiring app_folder)
