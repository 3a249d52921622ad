# On Windows the command line, a console program, and the window, a GUI
# one that asks for the highest rights its user has.
enable_language(RC)
include(${PROJECT_SOURCE_DIR}/cmake/WindowsResources.cmake)
target_sources(commandline PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CommandLineSystem.cpp)
target_link_libraries(commandline PRIVATE platform_profile)
add_executable(flprotocol-cli ${CMAKE_CURRENT_LIST_DIR}/CliMain.cpp)
target_link_libraries(flprotocol-cli PRIVATE commandline)
flprotocol_windows_resources(flprotocol-cli asInvoker)

target_sources(startup PRIVATE ${CMAKE_CURRENT_LIST_DIR}/StartupSystem.cpp)
target_link_libraries(startup PRIVATE platform_text)
add_executable(flprotocol WIN32 WindowMain.cpp)
target_link_libraries(flprotocol PRIVATE startup)
flprotocol_windows_resources(flprotocol highestAvailable WINDOW)
