# GoogleTest: the system's package for a native build. A cross build has no GoogleTest for
# its target, so it builds one from the sources that Debian's googletest package installs.
if(CMAKE_CROSSCOMPILING)
    set(PELMORA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    # It names its targets GTest::gtest and GTest::gtest_main itself.
    add_subdirectory(${PELMORA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest
        EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest REQUIRED)
endif()
