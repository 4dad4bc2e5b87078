# Timings of the generated settings form (parse to first paint, selector changes, start-up);
# run by hand with QT_QPA_PLATFORM=offscreen.
if(VK_GUI)
    add_executable(form_bench ${CMAKE_CURRENT_LIST_DIR}/FormBench.cpp)
    target_link_libraries(form_bench PRIVATE vk_format_qt)
    target_compile_definitions(form_bench PRIVATE VK_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
endif()
