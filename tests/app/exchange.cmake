# The main window's device list, connection and read/write cycle against the simulated board.
vk_test(app_exchange_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ExchangeWiringTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppTestEnvironment.cpp
    DEPS vk_app_qt vk_sim_qt Qt6::Test
    GUI
)
