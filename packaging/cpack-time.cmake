# SPDX-License-Identifier: GPL-3.0-or-later
# Read by CPack before it makes a package: dates every file in it, and the package itself, by
# the time of the commit it is made from (or, outside a git checkout, the release's date),
# unless the builder gives one in SOURCE_DATE_EPOCH.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C ${CPACK_OMSEL_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0 OR NOT commit_time MATCHES "^[0-9]+$")
        execute_process(COMMAND date -u -d ${CPACK_OMSEL_RELEASE_DATE} +%s
                        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
endif()
