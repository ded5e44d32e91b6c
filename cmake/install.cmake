# What `cmake --install` puts where, and the Debian package of the same tree
# (`cpack -G DEB`). Every program of tools/ goes into bin/, so a later one
# needs no edit here.
include(GNUInstallDirs)
set(HDVX_MAINTAINER "HDVX developers <hdvx@korvane.example>" CACHE STRING
    "Who the Debian package and its changelog name as maintainer")

get_property(hdvx_tool_targets DIRECTORY ${CMAKE_SOURCE_DIR}/tools PROPERTY BUILDSYSTEM_TARGETS)
foreach(target IN LISTS hdvx_tool_targets)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Shell completion where bash-completion and Debian's zsh look for it; the
# bash file serves all four programs and is found by each one's name.
foreach(program hdvx hdvx-record hdvx-sat hdvx-sim)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/hdvx.bash
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME ${program})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/_hdvx
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)

# The documents, laid out as in the sources so that the README's links hold;
# the manual pages come from cmake/man_pages.cmake, the reports' JSON
# Schemas go beside their formats. The changelog is dated
# when the build is configured (or at SOURCE_DATE_EPOCH).
file(GLOB hdvx_documents ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.schema.json)
string(TIMESTAMP HDVX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/deb/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${HDVX_GZIP} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(hdvx_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/deb/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${hdvx_documents} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

include(cmake/package.cmake)
