# The registry read from the Wine prefix's system.reg.
target_sources(platform_registry PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MachineRegistry.cpp
                                         ${CMAKE_CURRENT_LIST_DIR}/RegistryApi.cpp
                                         ${CMAKE_CURRENT_LIST_DIR}/RegistryFile.cpp)
target_link_libraries(platform_registry PRIVATE platform_files platform_wine)
