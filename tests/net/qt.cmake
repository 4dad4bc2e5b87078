vk_test(net_qt_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TcpTransportTest.cpp
    DEPS vk_net_qt Qt6::Test
    QT
)
