vk_test(exchange_cycle_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MessagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CycleTest.cpp
    DEPS vk_cycle_core vk_format_core
)
