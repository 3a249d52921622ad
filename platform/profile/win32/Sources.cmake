# The profile functions are kernel32's.
target_sources(platform_profile PRIVATE ${CMAKE_CURRENT_LIST_DIR}/IniWrite.cpp)
