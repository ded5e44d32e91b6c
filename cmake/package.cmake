# The Debian package: `cpack -G DEB` in a build directory makes
# hdvx_VERSION_ARCH.deb of what `cmake --install` installs, under /usr.
# dpkg-shlibdeps finds what hdvx-sim links (ncursesw, the C++ runtime); hdvx,
# hdvx-sat and hdvx-record are static and need nothing. The Debian-only file (lintian's
# overrides) is a component of its own, so that `cmake --install` leaves it
# out.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/deb/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME hdvx
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hdvx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korvane ATA hard disk drive diagnostic")
set(CPACK_PACKAGE_DESCRIPTION
    "HDVX finds the ATA drives of a PC, tells KORVANE drives from others, runs\n"
    "QUICK and COMPREHENSIVE tests (SMART checks, buffer test, media scans,\n"
    "random seeks and reads), lists and can restore unreadable sectors, shows\n"
    "PASS, FAIL or WARNING with an error code and writes a test record into a\n"
    "SMART log page of the drive.\n"
    "\n"
    "hdvx drives a PC's IDE channels through their ports, hdvx-sat reaches SATA\n"
    "and USB drives through SCSI/ATA translation (both static, for live systems\n"
    "and initramfs images), and hdvx-sim runs the same program on a simulated\n"
    "PC, for trying it and for training.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "${HDVX_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HDVX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
include(CPack)
