# The Qt layer of the TCP transport.
vk_qt_library(vk_net_qt SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Transport.h
    ${CMAKE_CURRENT_LIST_DIR}/TcpTransport.h
    ${CMAKE_CURRENT_LIST_DIR}/TcpTransport.cpp
    DEPS vk_net_core Qt6::Network
)
