# The Debian package: `cpack -G DEB` in a build tree makes bootvane_<version>_<arch>.deb from
# the install rules (programs, distribution set, restart script, manual pages, completion,
# documents) under /usr, depending on the libraries the programs link (the curses library).
# The package is what Debian's checks (lintian) accept: stripped programs, the manual pages
# gzipped, a copyright file and a changelog in share/doc/bootvane/ (added to the staging tree
# by debian_staging.cmake, so that `cmake --install` keeps its plain pages), the builder as
# maintainer and a wrapped description.

# The maintainer is whoever makes the package, found when cpack runs (debian_maintainer.cmake):
# BOOTVANE_PACKAGE_MAINTAINER when given, else Debian's DEBFULLNAME and DEBEMAIL, else the
# name and address git knows for that user.
set(BOOTVANE_PACKAGE_MAINTAINER "" CACHE STRING
    "The Debian package's maintainer, \"Name <address>\" (default: DEBFULLNAME and DEBEMAIL, else git's user.name and user.email, when the package is made)")
set(BV_SOURCE_DIR ${CMAKE_SOURCE_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian_maintainer.cmake.in
               ${CMAKE_BINARY_DIR}/debian_maintainer.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/debian_maintainer.cmake)

set(CPACK_PACKAGE_NAME bootvane)
set(CPACK_PACKAGE_VENDOR "Bootvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "switch a DOS machine's AUTOEXEC.BAT and CONFIG.SYS between named configurations")
# Wrapped as the control file shows it, under the summary: cpack puts a blank before each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TAV keeps up to 20 named AUTOEXEC.BAT / CONFIG.SYS pairs of a DOS machine (an
emulator's drive directory, a disk image, a mounted FAT partition) and switches
the boot drive's root files between them in a full-screen terminal program;
tav-install installs it onto the DOS drive.")
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox, dosfstools, mtools")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install rules see /usr as their prefix (the manual pages name it), the files going to
# the package's staging tree through DESTDIR.
set(CPACK_SET_DESTDIR ON)
# Stripped as `cmake --install --strip` strips: bin/ and the distribution set's programs.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The copyright file holds the project's license, the sources' LICENSE (or COPYING) file
# unless BOOTVANE_LICENSE_FILE names another.
set(bv_license_default "")
foreach(name LICENSE COPYING)
  if(bv_license_default STREQUAL "" AND EXISTS ${CMAKE_SOURCE_DIR}/${name})
    set(bv_license_default ${CMAKE_SOURCE_DIR}/${name})
  endif()
endforeach()
set(BOOTVANE_LICENSE_FILE "${bv_license_default}" CACHE FILEPATH
    "The license text the Debian package's copyright file holds")
if(BOOTVANE_LICENSE_FILE AND EXISTS "${BOOTVANE_LICENSE_FILE}")
  file(READ "${BOOTVANE_LICENSE_FILE}" BV_LICENSE_TEXT)
  set(BV_LICENSE_FILE "${BOOTVANE_LICENSE_FILE}")
else()
  set(BV_LICENSE_FILE "")
  set(BV_LICENSE_TEXT "License: these sources came without a license file; no rights beyond
those the law gives are granted. Ask the authors before you copy or change them.
")
endif()
# The documents only the package has, filled in with this build's version and maintainer.
set(BV_PACKAGE_DATE "")
string(TIMESTAMP BV_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian_staging.cmake.in
               ${CMAKE_BINARY_DIR}/debian_staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/debian_staging.cmake)
include(CPack)
