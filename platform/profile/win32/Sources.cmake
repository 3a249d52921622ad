# The profile functions are kernel32's; the edit rule's steps over them.
target_sources(platform_profile PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CopySteps.cpp ${CMAKE_CURRENT_LIST_DIR}/IniFiles.cpp)
