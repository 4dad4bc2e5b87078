# The exchange's messages and read/write cycle (standard library only).
vk_core_library(vk_cycle_core SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Messages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Cycle.cpp
    DEPS vk_exchange_core vk_format_core
)
