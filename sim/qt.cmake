# The simulated board's TCP server.
vk_qt_library(vk_sim_qt SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BoardServer.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardServer.cpp
    DEPS vk_sim_core vk_net_core Qt6::Network
)
