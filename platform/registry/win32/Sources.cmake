# The registry functions are advapi32's.
target_link_libraries(platform_registry PUBLIC advapi32)
