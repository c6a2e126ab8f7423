# The Windows packages, made by scripts/build-windows in build-windows/: a zip of pelmora.exe
# and pelmora-cli.exe (static: no DLL beside them) and a 64-bit NSIS installer (Debian's nsis)
# that puts "Instrument Reset" in the Start menu and uninstalls cleanly. CPack's default stub is
# 32-bit, which a 64-bit-only Wine cannot run, hence the amd64-unicode target.
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Pelmora)
set(CPACK_PACKAGE_VENDOR Pelmora)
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
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# CPack's uninstaller takes away the product's key but leaves the vendor's, now empty.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "DeleteRegKey SHCTX \\\"Software\\\\Pelmora\\\"")
set(CPACK_STRIP_FILES ON)
include(CPack)
