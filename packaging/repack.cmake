# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the packages it has made, to build each again with dpkg-deb from its own
# contents. CPack gives the members of the package's archive the modes its files had, which the
# builder's umask decides, and lists the debug package's file in its md5sums by a path on the
# build machine; dpkg-deb writes fixed modes and owners, sorts the files and dates them by
# SOURCE_DATE_EPOCH. The debug package also gets its documentation as Debian's debug packages
# have it: the directory of the package it belongs to.
find_program(dpkg_deb NAMES dpkg-deb REQUIRED)

foreach(package_file IN LISTS CPACK_PACKAGE_FILES)
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND ${dpkg_deb} --raw-extract ${package_file} ${tree}
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${dpkg_deb} --field ${package_file} Package
                    OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    if(name MATCHES "^(.+)-dbgsym$")
        set(owner ${CMAKE_MATCH_1})
        file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
        list(SORT files)
        set(md5sums "")
        foreach(file IN LISTS files)
            file(MD5 ${tree}/${file} sum)
            string(APPEND md5sums "${sum}  ${file}\n")
        endforeach()
        file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")
        file(MAKE_DIRECTORY ${tree}/usr/share/doc)
        file(CREATE_LINK ${owner} ${tree}/usr/share/doc/${name} SYMBOLIC)
        # Debug information is data, as in Debian's debug packages.
        execute_process(COMMAND find ${tree}/usr/lib/debug -type f -exec chmod a-x {} +
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    # Whatever the umask: readable by all, writable by the owner, executable where it was.
    execute_process(COMMAND chmod -R u+rw,go-w,a+rX ${tree} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${dpkg_deb} --root-owner-group -Zxz --threads-max=1
                            --build ${tree} ${package_file}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
