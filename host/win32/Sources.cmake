# The gate's primitives on Windows.
target_sources(host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/HostGateSystem.cpp)
