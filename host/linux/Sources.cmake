# The gate's primitives in a Wine prefix, and what only a prefix has.
target_sources(host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/HostGateSystem.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/HostInPrefix.cpp)
target_link_libraries(host PRIVATE platform_files platform_wine)
