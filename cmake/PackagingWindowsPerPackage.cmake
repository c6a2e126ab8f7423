# Read by cpack for each package it makes. The installer alone gets Uninstall.exe (see
# PackagingWindows.cmake).
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_INSTALL_SCRIPTS ${CPACK_PELMORA_STAGE_UNINSTALL_EXE})
endif()

# When scripts/build-windows --sign has named a certificate (PELMORA_SIGN_PFX), the programs are
# signed in the staging directory, after CPack has stripped them and before it packs them, and
# the NSIS installer and the uninstaller that it writes are signed by makensis as it finishes
# each. Without it nothing changes.
if(NOT DEFINED ENV{PELMORA_SIGN_PFX})
    return()
endif()
set(ENV{PELMORA_SIGN_URL} "${CPACK_PELMORA_SIGN_URL}")
set(CPACK_PRE_BUILD_SCRIPTS ${CPACK_PELMORA_SIGN_STAGED})
if(CPACK_GENERATOR STREQUAL "NSIS")
    string(APPEND CPACK_NSIS_DEFINES
        "\n!finalize '\"${CPACK_PELMORA_SIGN_FILE}\" \"%1\"' = 0"
        "\n!uninstfinalize '\"${CPACK_PELMORA_SIGN_FILE}\" \"%1\"' = 0")
endif()
