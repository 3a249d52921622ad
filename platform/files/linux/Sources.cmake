add_library(platform_files STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ByteSource.cpp ${CMAKE_CURRENT_LIST_DIR}/Descriptor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileReplace.cpp ${CMAKE_CURRENT_LIST_DIR}/WholeFile.cpp)
target_link_libraries(platform_files PUBLIC flprotocol_build)
target_link_libraries(platform INTERFACE platform_files)
