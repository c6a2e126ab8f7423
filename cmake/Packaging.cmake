# The Debian package: the GUI with its desktop entry and icon, pelmora-cli and pelmora-sim.
#   cmake --build build && (cd build && cpack)     -> build/pelmora_1.1.0.1_amd64.deb
# The libraries it needs (Qt 6 and what that brings) are found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelmora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Resets a laser-diode driver or TEC controller to factory defaults over a serial port")
set(CPACK_PACKAGE_DESCRIPTION
    "Pelmora, Instrument Reset, finds a bench instrument on a serial port, checks its \
identity and sends the general reset, then asks whether to erase saved configurations and \
whether to reset the user calibration. The port list follows devices as they are plugged in \
and out. Includes pelmora-cli, the same reset without a window, and pelmora-sim, a simulated \
instrument for trying it out.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Pelmora maintainers <maintainers@users.noreply.c-seed-26659884.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
