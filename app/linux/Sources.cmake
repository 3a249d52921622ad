# In a Wine prefix: the prefix options and the prefix choice, the chooser,
# and the two programs, the command line (which starts the window's program
# when it is given no arguments) and the window.
find_package(Threads REQUIRED)
target_sources(commandline PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CommandLineSystem.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/PrefixChoice.cpp)
target_link_libraries(commandline PUBLIC platform_launchers platform_wine PRIVATE Threads::Threads)

target_sources(startup PRIVATE ${CMAKE_CURRENT_LIST_DIR}/StartupSystem.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/PrefixChooser.cpp)
target_link_libraries(startup PUBLIC platform_launchers platform_wine)

set(FLP_WINDOW_DIR lib/flprotocol)
add_executable(flprotocol ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(flprotocol PRIVATE commandline)
if(FLPROTOCOL_STATIC_RUNTIME)
    target_link_options(flprotocol PRIVATE -static-libstdc++ -static-libgcc)
endif()
target_compile_definitions(flprotocol PRIVATE
    FLP_WINDOW_PROGRAM="../${FLP_WINDOW_DIR}/flprotocol-window")
add_executable(flprotocol-window WindowMain.cpp)
target_link_libraries(flprotocol-window PRIVATE startup)

install(TARGETS flprotocol RUNTIME DESTINATION bin)
install(TARGETS flprotocol-window RUNTIME DESTINATION ${FLP_WINDOW_DIR})
