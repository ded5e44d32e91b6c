# The manual pages: Markdown under docs/ that pandoc turns into roff at build
# time, compressed as Debian installs them. A page may be made of several
# files, in order: its own head under docs/man/ (NAME, SYNOPSIS) and a format
# document that the README links to, so that each text has one source.
# Without pandoc the programs still build, without their pages
# (scripts/setup.sh installs it).
include(GNUInstallDirs)
find_program(HDVX_PANDOC pandoc)
find_program(HDVX_GZIP gzip REQUIRED)
if(NOT HDVX_PANDOC)
  message(STATUS "pandoc not found: the manual pages are not built (scripts/setup.sh installs it)")
endif()

# hdvx_man_page(NAME SECTION SOURCE...): NAME.SECTION.gz, installed into
# share/man/manSECTION.
function(hdvx_man_page name section)
  if(NOT HDVX_PANDOC)
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  set(filter ${CMAKE_SOURCE_DIR}/docs/man/wide-tables-as-lists.lua)
  set(roff ${CMAKE_BINARY_DIR}/man/${name}.${section})
  string(TOUPPER ${name} title)
  add_custom_command(
    OUTPUT ${roff}.gz
    COMMAND ${HDVX_PANDOC} --standalone --from markdown-smart --to man --lua-filter ${filter}
            --metadata=title:${title} --metadata=section:${section}
            "--metadata=footer:hdvx ${PROJECT_VERSION}" "--metadata=header:HDVX Manual"
            --output ${roff} ${sources}
    # -n: no file name or time stamp in the archive, so builds are reproducible.
    COMMAND ${HDVX_GZIP} -9nf ${roff}
    DEPENDS ${sources} ${filter}
    COMMENT "Manual page ${name}(${section})"
    VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS ${roff}.gz)
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

hdvx_man_page(hdvx 1 docs/man/hdvx.1.md)
hdvx_man_page(hdvx-sat 1 docs/man/hdvx-sat.1.md)
hdvx_man_page(hdvx-sim 1 docs/man/hdvx-sim.1.md)
hdvx_man_page(hdvx-record 1 docs/man/hdvx-record.1.md)
hdvx_man_page(hdvx-machine 5 docs/man/hdvx-machine.5.md docs/machine-format.md)
hdvx_man_page(hdvx-key-script 5 docs/man/hdvx-key-script.5.md docs/key-script.md)
hdvx_man_page(hdvx-report 5 docs/man/hdvx-report.5.md docs/report-format.md docs/shelf-report.md)
