# nlohmann-json is header-only. A cross build finds no package of it for its target, so it takes
# the build machine's headers through a folder that holds only them (never all of /usr/include).
find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND AND CMAKE_CROSSCOMPILING AND EXISTS /usr/include/nlohmann/json.hpp)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/json-include)
    file(CREATE_LINK /usr/include/nlohmann ${CMAKE_CURRENT_BINARY_DIR}/json-include/nlohmann
        SYMBOLIC)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
        ${CMAKE_CURRENT_BINARY_DIR}/json-include)
elseif(NOT nlohmann_json_FOUND)
    message(FATAL_ERROR "Pelmora needs nlohmann-json (Debian: nlohmann-json3-dev)")
endif()
