# The Windows packages, made by scripts/build-windows in build-windows/: a zip of pelmora.exe
# and pelmora-cli.exe (static: no DLL beside them) with LICENSE.txt and README.txt, and a 64-bit
# NSIS installer (Debian's nsis) that puts "Instrument Reset" in the Start menu, offers to add
# pelmora-cli.exe's folder to the system PATH, replaces an older version, and uninstalls
# cleanly. CPack's default stub is 32-bit, which a 64-bit-only Wine cannot run, hence the
# amd64-unicode target. Publisher and version are those of the programs' version records
# (cmake/WindowsVersionRecord.cmake).

# Notepad opens .txt files; the line ends are Windows' own.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in README.unix.txt @ONLY)
file(READ ${CMAKE_CURRENT_BINARY_DIR}/README.unix.txt readme_text)
foreach(text license_text readme_text)
    string(REPLACE "\n" "\r\n" ${text} "${${text}}")
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows-package/LICENSE.txt "${license_text}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows-package/README.txt "${readme_text}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/windows-package/LICENSE.txt
              ${CMAKE_CURRENT_BINARY_DIR}/windows-package/README.txt
        DESTINATION .)

# Uninstall.exe, which scripts can run with /S and test the exit status of, is ours
# (packaging/windows/Uninstall.nsi); NSIS's uninstaller, which it starts, is beside it under
# another name. Only the installer has it, staged with the programs (so that the uninstaller
# removes it too, and signing signs it) by the script that cpack runs for the installer alone.
set(PELMORA_NSIS_UNINSTALLER uninstall-files)
find_program(PELMORA_MAKENSIS makensis REQUIRED)
set(uninstall_exe ${CMAKE_CURRENT_BINARY_DIR}/windows-package/Uninstall.exe)
add_custom_command(OUTPUT ${uninstall_exe}
    COMMAND ${PELMORA_MAKENSIS} -V2 -DOUTFILE=${uninstall_exe}
        -DPELMORA_NSH=${PROJECT_SOURCE_DIR}/packaging/windows/Pelmora.nsh
        -DPELMORA_UNINSTALLER=${PELMORA_NSIS_UNINSTALLER}
        ${PROJECT_SOURCE_DIR}/packaging/windows/Uninstall.nsi
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/Uninstall.nsi
        ${PROJECT_SOURCE_DIR}/packaging/windows/Pelmora.nsh
    COMMENT "Uninstall.exe of the Windows installer"
    VERBATIM)
add_custom_target(pelmora_uninstall_exe ALL DEPENDS ${uninstall_exe})
set(CPACK_PELMORA_STAGE_UNINSTALL_EXE ${CMAKE_CURRENT_BINARY_DIR}/windows-package/StageUninstallExe.cmake)
file(WRITE ${CPACK_PELMORA_STAGE_UNINSTALL_EXE}
    "file(INSTALL \"${uninstall_exe}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\")\n")

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Pelmora)
set(CPACK_PACKAGE_VENDOR "${PELMORA_PUBLISHER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Resets a laser-diode driver or TEC controller to factory defaults over a serial port")
set(CPACK_PACKAGE_FILE_NAME pelmora-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Pelmora)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_EXECUTABLES pelmora "Instrument Reset")
set(CPACK_NSIS_DISPLAY_NAME "Pelmora ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME Pelmora)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/res/pelmora.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/res/pelmora.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME bin\\\\pelmora.exe)
# CPack writes these texts into its configuration as they are, to be read once more: a quote
# or a backslash that NSIS is to see is escaped twice.
set(CPACK_NSIS_DEFINES
    "Target amd64-unicode\n!include \\\"${PROJECT_SOURCE_DIR}/packaging/windows/Pelmora.nsh\\\"")
# The option page "add to the system PATH" (off unless chosen, also with /S).
set(CPACK_NSIS_MODIFY_PATH ON)
# An older version is uninstalled first, silently; a running Pelmora is asked to close first.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "!insertmacro PelmoraAskToCloseRunning")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!insertmacro PelmoraPathOption")
set(CPACK_NSIS_UNINSTALL_NAME ${PELMORA_NSIS_UNINSTALLER})
# CPack's uninstaller takes away the product's key but would leave the publisher's, empty; the
# publisher's other keys (the window's profile root) are left alone.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro PelmoraAskToCloseRunning
    !insertmacro PelmoraWaitForUninstallExe
    DeleteRegKey SHCTX \\\"Software\\\\${PELMORA_PUBLISHER}\\\\Pelmora\\\"
    DeleteRegKey /ifempty SHCTX \\\"Software\\\\${PELMORA_PUBLISHER}\\\"")
set(CPACK_STRIP_FILES ON)
# What differs between the packages, and signing when scripts/build-windows --sign asks for it.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackagingWindowsPerPackage.cmake)
set(CPACK_PELMORA_SIGN_FILE ${PROJECT_SOURCE_DIR}/scripts/sign-windows-file)
# The signature's "more information" address: the project's own, when it names one.
set(CPACK_PELMORA_SIGN_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PELMORA_SIGN_STAGED ${PROJECT_SOURCE_DIR}/cmake/SignStagedWindowsPrograms.cmake)
include(CPack)
