vk_test(files_snapshot_tests SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotTest.cpp
    DEPS vk_snapshot_core vk_format_core
)
