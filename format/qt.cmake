# The Qt view of the generated settings form, beside the core target of this folder.
if(VK_GUI)
    vk_qt_library(vk_format_qt
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormView.cpp ${CMAKE_CURRENT_LIST_DIR}/FormView.h
        DEPS vk_format_core Qt6::Widgets)
endif()
