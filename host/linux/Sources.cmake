# The gate in a Wine prefix.
target_sources(host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/HostGate.cpp)
target_link_libraries(host PRIVATE platform_files platform_wine)
