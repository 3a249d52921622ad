# The gate on Windows.
target_sources(host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/HostGate.cpp)
