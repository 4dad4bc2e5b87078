# Tests of the form's Qt view on real widgets. The examples folder holds the sample format files
# that the tests load.
vk_test(format_view_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormViewTest.cpp
        DEPS vk_format_qt Qt6::Test GUI)
target_compile_definitions(format_view_tests PRIVATE VK_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
