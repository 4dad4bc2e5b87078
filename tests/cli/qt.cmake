# The commands of velmarko that need Qt, tested in-process and as separate processes.
vk_test(cli_qt_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BoardCommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadWriteCommandTest.cpp
    DEPS vk_cli_qt vk_net_core Qt6::Test
    QT
)
add_dependencies(cli_qt_tests velmarko)
target_compile_definitions(cli_qt_tests PRIVATE
    VK_VELMARKO_PROGRAM="$<TARGET_FILE:velmarko>"
    VK_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
