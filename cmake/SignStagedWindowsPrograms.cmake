# Run by cpack before it packs (see PackagingWindowsPerPackage.cmake): signs every program in the
# staging directory.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
if(NOT programs)
    message(FATAL_ERROR "no program to sign in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program ${programs})
    execute_process(COMMAND "${CPACK_PELMORA_SIGN_FILE}" "${program}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "could not sign ${program}")
    endif()
endforeach()
