# The commands of velmarko that need Qt, tested in-process and as separate processes.
add_executable(velmarko_command_driver ${CMAKE_CURRENT_LIST_DIR}/CommandDriver.cpp)
target_link_libraries(velmarko_command_driver PRIVATE vk_cli_qt)
vk_test(cli_qt_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BoardCommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadWriteCommandTest.cpp
    DEPS vk_cli_qt vk_net_core Qt6::Test
    QT
)
add_dependencies(cli_qt_tests velmarko_command_driver)
target_compile_definitions(cli_qt_tests PRIVATE
    VK_COMMAND_DRIVER="$<TARGET_FILE:velmarko_command_driver>"
    VK_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
