# Helpers shared by every folder.
#
# vk_core_library(NAME SOURCES ... [DEPS ...]): a static library of the core. It links
# no Qt, and any Qt include in it fails the build, because no Qt include path is given.
function(vk_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
endfunction()

# vk_qt_library(NAME SOURCES ... [DEPS ...]): a static library of a Qt layer.
function(vk_qt_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# vk_test(NAME SOURCES ... [DEPS ...] [QT] [GUI]): one GoogleTest program, one CTest entry.
# QT runs moc on the test's sources; GUI tests also run on Qt's offscreen platform.
# The fonts of the window's tests on Windows: the offscreen platform there reads the font files
# of one folder. A cross build under wine takes the build machine's DejaVu fonts (the Linux
# build's), so that the texts have the widths the tests' design geometry expects.
if(WIN32)
    if(CMAKE_CROSSCOMPILING AND EXISTS /usr/share/fonts/truetype/dejavu)
        set(vk_default_font_dir "Z:/usr/share/fonts/truetype/dejavu")
    else()
        set(vk_default_font_dir "C:/Windows/Fonts")
    endif()
    set(VK_TEST_FONT_DIR "${vk_default_font_dir}" CACHE STRING
        "Folder of the fonts of the window's tests on Windows (the offscreen platform's)")
endif()

function(vk_test name)
    cmake_parse_arguments(ARG "QT;GUI" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_QT OR ARG_GUI)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE VK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_GUI)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
        # A static Qt for Windows links the platform it is given; the program chooses it itself.
        if(WIN32)
            target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/OffscreenPlatform.cpp)
            target_compile_definitions(${name} PRIVATE VK_TEST_FONT_DIR="${VK_TEST_FONT_DIR}")
            qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
        endif()
    endif()
endfunction()
