vk_test(cli_check_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/CheckCommandTest.cpp DEPS vk_cli_core)
