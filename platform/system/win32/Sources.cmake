target_sources(platform_system PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SystemError.cpp)
