# nlohmann-json, header only: Debian's package. A cross build cannot take it
# from /usr/include, which holds the Linux C library's headers as well: it
# reaches the same headers through a folder of the build that holds only them.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(nlohmann_json 3 REQUIRED)
    return()
endif()
find_path(FLPROTOCOL_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(FlpJsonFolder ${PROJECT_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${FlpJsonFolder})
file(CREATE_LINK ${FLPROTOCOL_JSON_INCLUDE}/nlohmann ${FlpJsonFolder}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${FlpJsonFolder})
