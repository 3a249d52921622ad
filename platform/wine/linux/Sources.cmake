add_library(platform_wine STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SmallFile.cpp ${CMAKE_CURRENT_LIST_DIR}/WinePrefix.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WineServer.cpp)
target_link_libraries(platform_wine
    PUBLIC flprotocol_build platform_system
    PRIVATE platform_text platform_files)
target_link_libraries(platform INTERFACE platform_wine)
