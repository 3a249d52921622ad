# The code pages are the system's.
target_sources(platform_text PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CodePage.cpp)
