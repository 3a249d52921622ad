# The launchers' records: YAML (Lutris, Bottles) and JSON (Heroic, Faugus),
# linked only into what looks for the launchers' prefixes.
find_package(yaml-cpp REQUIRED)
set(FlpYaml yaml-cpp)
if(FLPROTOCOL_STATIC_RUNTIME)
    find_library(FLPROTOCOL_YAML_ARCHIVE NAMES libyaml-cpp.a REQUIRED)
    set(FlpYaml ${FLPROTOCOL_YAML_ARCHIVE})
endif()
set(FlpLaunchers BottlesFolders FaugusGames HeroicGames JsonRecord LauncherPrefixes LauncherRecord LutrisGames
    SteamLibraries VdfText)
list(TRANSFORM FlpLaunchers PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM FlpLaunchers APPEND .cpp)
add_library(platform_launchers STATIC ${FlpLaunchers})
target_link_libraries(platform_launchers
    PUBLIC flprotocol_build platform_system
    PRIVATE platform_text platform_wine ${FlpYaml} nlohmann_json::nlohmann_json)
