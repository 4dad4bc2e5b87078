vk_test(sim_qt_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BoardServerTest.cpp
    DEPS vk_sim_qt Qt6::Test
    QT
)
