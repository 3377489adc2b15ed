# The installed program used by an ordinary user: the session program runs the start-up and study logic as them.
add_executable(user_session ${CMAKE_CURRENT_LIST_DIR}/user_session.cpp)
target_link_libraries(user_session PRIVATE examora_core)
examora_test(tst_install SOURCES install/tst_install.cpp LIBS examora_core)
target_compile_definitions(tst_install PRIVATE EXAMORA_USER_SESSION="$<TARGET_FILE:user_session>"
                                               EXAMORA_CMAKE="${CMAKE_COMMAND}" EXAMORA_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(tst_install user_session examora app_folder)
