# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the files it is about to package: takes out of the program the sections that
# Debian's dh_strip takes out, the compiler's version (.comment) and .note, before CPack moves
# its debug information into the debug package and strips it.
find_program(objcopy NAMES objcopy REQUIRED)
set(program ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_OMSEL_PROGRAM})
if(NOT EXISTS ${program})
    message(FATAL_ERROR "the program to package is not at ${program}")
endif()
execute_process(COMMAND ${objcopy} --remove-section=.comment --remove-section=.note ${program}
                COMMAND_ERROR_IS_FATAL ANY)
