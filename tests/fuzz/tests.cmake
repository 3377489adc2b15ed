# Every parser of what comes from outside has a libFuzzer entry point, tests/fuzz/fuzz_<name>.cpp, and a corpus in
# tests/fuzz/<name>/: the seeds and every input that ever made it fail. The corpus is replayed here by a plain
# driver, in every build; ./fuzz NAME [SECONDS] fuzzes a target in a clang build with the sanitizers.
set(EXAMORA_FUZZ_TARGETS xlsx csv banksource reviewlog pagecommand restoreheader)
if(EXAMORA_FUZZ)
  # The parsers and the layers under them, built on their own: the rest of the program plays no part in them.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FUZZ_MINIZIP REQUIRED IMPORTED_TARGET minizip)
  file(GLOB _fuzz_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/store/*.cpp"
    "${PROJECT_SOURCE_DIR}/src/pages/*.cpp" "${PROJECT_SOURCE_DIR}/src/sheets/*.cpp")
  list(FILTER _fuzz_sources EXCLUDE REGEX "_win\\.cpp$")
  list(APPEND _fuzz_sources "${PROJECT_SOURCE_DIR}/src/coach/Fsrs.cpp" "${PROJECT_SOURCE_DIR}/src/coach/ReviewReplay.cpp"
    "${PROJECT_SOURCE_DIR}/src/maint/BankBackup.cpp" "${PROJECT_SOURCE_DIR}/tools/bank/BankSource.cpp"
    "${PROJECT_SOURCE_DIR}/tools/bank/ReviewLogCsv.cpp")
  add_library(examora_fuzzkit STATIC ${_fuzz_sources})
  target_include_directories(examora_fuzzkit PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tools/bank")
  target_link_libraries(examora_fuzzkit PUBLIC Qt6::Core Qt6::Network Qt6::Sql sqlite3mc PkgConfig::FUZZ_MINIZIP)
endif()
foreach(_t IN LISTS EXAMORA_FUZZ_TARGETS)
  add_executable(fuzz_replay_${_t} fuzz/replay.cpp fuzz/fuzz_${_t}.cpp)
  target_link_libraries(fuzz_replay_${_t} PRIVATE examora_bankkit)
  add_test(NAME fuzz_corpus_${_t} COMMAND fuzz_replay_${_t} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${_t})
  set_tests_properties(fuzz_corpus_${_t} PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 300)
  if(EXAMORA_FUZZ)
    add_executable(fuzz_${_t} fuzz/fuzz_${_t}.cpp)
    target_link_libraries(fuzz_${_t} PRIVATE examora_fuzzkit)
    target_compile_options(fuzz_${_t} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${_t} PRIVATE -fsanitize=fuzzer)
  endif()
endforeach()
