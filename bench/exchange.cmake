# Timing of a read over TCP against the simulated board, and the idle load of the event loop
# with the cycle's timers; run by hand.
if(VK_GUI AND TARGET vk_cli_qt)
    add_executable(read_bench ${CMAKE_CURRENT_LIST_DIR}/ReadBench.cpp)
    target_link_libraries(read_bench PRIVATE vk_cli_qt vk_sim_qt)
endif()
