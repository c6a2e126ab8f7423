# The Windows version record of each program (the Details tab of its Properties), made from the
# project's version and the publisher's name, as the installer and its uninstall entry are.
set(PELMORA_PUBLISHER "Tamrik Instruments")

# Gives `target` a version record that describes it as `description`.
function(pelmora_version_record target description)
    set(PELMORA_RECORD_DESCRIPTION "${description}")
    set(PELMORA_RECORD_FILE_NAME "${target}.exe")
    set(rc ${PROJECT_BINARY_DIR}/include/generated/${target}-version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionRecord.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
