# Snapshot files of the form's values (standard library only).
vk_core_library(vk_snapshot_core SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Snapshot.cpp
    DEPS vk_files_core vk_format_core
)
