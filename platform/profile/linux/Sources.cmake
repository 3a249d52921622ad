# The profile engine over the Wine prefix's files.
target_sources(platform_profile PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/IniFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/OpenFileRead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileApi.cpp ${CMAKE_CURRENT_LIST_DIR}/ProfileKeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileText.cpp ${CMAKE_CURRENT_LIST_DIR}/ReplaceSteps.cpp)
target_link_libraries(platform_profile PRIVATE platform_text platform_files platform_wine)
