# The code pages with Wine's tables.
target_sources(platform_text PRIVATE ${CMAKE_CURRENT_LIST_DIR}/BestFitTable.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/CodePage.cpp)
