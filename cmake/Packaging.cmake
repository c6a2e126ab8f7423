# The Debian package: the GUI with its desktop entry, metainfo and icons, pelmora-cli with its
# bash completion, pelmora-sim, their manual pages, and the copyright and changelog files.
#   scripts/package   builds it with Debian's compiler flags and checks it with lintian
# The libraries it needs (Qt 6 and what that brings) are found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelmora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reset laser-diode drivers and TEC controllers to factory defaults")
# Lines of at most 80 characters; an empty line is a paragraph break.
set(CPACK_PACKAGE_DESCRIPTION
    "Pelmora, Instrument Reset, finds a Tamrik or Orvandell bench instrument on a
serial port (38400 baud, then 9600), checks its identity and sends the general
reset, then asks whether to erase saved configurations and whether to reset the
user calibration. The port list follows devices as they are plugged in and out.

The package also holds pelmora-cli, the same reset, an identity check and
memory access for scripts, with JSON output, and pelmora-sim, a simulated
instrument to try them with.

Using a serial port needs membership of the group that owns its device, usually
dialout: run sudo usermod -aG dialout $USER, then log out and in again.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Pelmora maintainers <maintainers@users.noreply.c-seed-26659884.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripLikeDebian.cmake)

# The copyright file in Debian's machine-readable form, its license text taken from LICENSE
# (without the title and the copyright line) with every line indented and empty lines as " .".
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/pelmora)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n(.*)\n$" "\\1" license "${license}")
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " LICENSE_PARAGRAPHS " ${license}")
configure_file(packaging/copyright.in packaging/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${doc_dir})

# A native package's changelog, compressed as Debian installs it.
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
    OUTPUT ${changelog}
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/packaging/changelog
            ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${doc_dir})

include(CPack)
