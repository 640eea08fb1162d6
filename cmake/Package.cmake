# Installation and the Debian package (make install, make package).
#
# Every program of the package stands in PackagedPrograms, one line each, and
# every script in PackagedScripts; its man page is docs/man/NAME.1 (its .TH
# line names "listpage" as the source), installed compressed and stamped with
# the version. A program added here needs no install rule of its own.
set(PackagedPrograms
  listpage
  listpage-view
  listpage-board
  listpage-check
)
# The nightly job, installed into bin beside the programs it runs (see
# cmake/NightlyJob.cmake); a POSIX shell script, so not on Windows.
set(PackagedScripts)
if(NOT WIN32)
  set(PackagedScripts listpage-nightly)
endif()
# The Windows archive holds one folder, LISTPAGE, which README.txt tells to
# unpack into C:\TOOLS: the programs side by side with a README for Windows,
# each program's man page as plain text (NAME.txt) and the sample board's
# description (sample-board.txt, which listpage-board.exe writes into a
# board to try the programs on), all with CR LF line ends.
set(ProgramFolder bin)
if(WIN32)
  set(ProgramFolder LISTPAGE)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  find_program(LISTPAGE_GROFF groff REQUIRED)
  set(WindowsDocumentFolder ${CMAKE_BINARY_DIR}/windows-documents)
  set(WindowsDocuments ${WindowsDocumentFolder}/README.txt ${WindowsDocumentFolder}/sample-board.txt)
  add_custom_command(OUTPUT ${WindowsDocumentFolder}/README.txt
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/docs/README-windows.txt
      -DTARGET=${WindowsDocumentFolder}/README.txt -DVERSION=${PROJECT_VERSION}
      -P ${CMAKE_SOURCE_DIR}/cmake/WindowsDocument.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/README-windows.txt ${CMAKE_SOURCE_DIR}/cmake/WindowsDocument.cmake
    COMMENT "README.txt" VERBATIM)
  add_custom_command(OUTPUT ${WindowsDocumentFolder}/sample-board.txt
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/examples/sample-board.txt
      -DTARGET=${WindowsDocumentFolder}/sample-board.txt
      -P ${CMAKE_SOURCE_DIR}/cmake/WindowsDocument.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/examples/sample-board.txt
      ${CMAKE_SOURCE_DIR}/cmake/WindowsDocument.cmake
    COMMENT "sample-board.txt" VERBATIM)
  foreach(program ${PackagedPrograms})
    set(target ${WindowsDocumentFolder}/${program}.txt)
    add_custom_command(OUTPUT ${target}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/docs/man/${program}.1 -DTARGET=${target}
        -DVERSION=${PROJECT_VERSION} -DGROFF=${LISTPAGE_GROFF}
        -P ${CMAKE_SOURCE_DIR}/cmake/WindowsDocument.cmake
      DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${program}.1 ${CMAKE_SOURCE_DIR}/cmake/WindowsDocument.cmake
        ${CMAKE_SOURCE_DIR}/cmake/ManPageStamp.cmake
      COMMENT "${program}.txt" VERBATIM)
    list(APPEND WindowsDocuments ${target})
  endforeach()
  add_custom_target(windows_documents ALL DEPENDS ${WindowsDocuments})
  install(FILES ${WindowsDocuments} DESTINATION ${ProgramFolder})
endif()

set(CPACK_PACKAGE_NAME listpage)
set(CPACK_PACKAGE_VENDOR "The listpage developers")
set(CPACK_PACKAGE_CONTACT "listpage maintainers <maintainers@users.noreply.c-seed-626d4f38.example>")

set(ManPageFolder ${CMAKE_BINARY_DIR}/man)
set(ManPages)
foreach(program ${PackagedPrograms})
  install(TARGETS ${program} RUNTIME DESTINATION ${ProgramFolder})
endforeach()
foreach(program ${PackagedPrograms} ${PackagedScripts})
  if(NOT WIN32)
    set(source ${CMAKE_SOURCE_DIR}/docs/man/${program}.1)
    set(target ${ManPageFolder}/${program}.1.gz)
    add_custom_command(OUTPUT ${target}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DTARGET=${target}
        -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
      DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
        ${CMAKE_SOURCE_DIR}/cmake/ManPageStamp.cmake
      COMMENT "Man page ${program}(1)" VERBATIM)
    list(APPEND ManPages ${target})
  endif()
endforeach()

if(NOT WIN32)
  add_custom_target(man_pages ALL DEPENDS ${ManPages})
  install(FILES ${ManPages} DESTINATION share/man/man1)

  # The documentation folder: the README, the sample board's description (the
  # board description format by example), the copyright, the changelog and
  # the examples of a nightly job.
  set(DocFolder share/doc/listpage)
  set(Changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(OUTPUT ${Changelog}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/CHANGELOG.md -DTARGET=${Changelog}
      -DMAINTAINER=${CPACK_PACKAGE_CONTACT} -P ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/DebianChangelog.cmake
    COMMENT "Debian changelog" VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${Changelog})
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/examples/sample-board.txt
    ${CMAKE_SOURCE_DIR}/packaging/copyright ${Changelog} DESTINATION ${DocFolder})
  # The nightly job: the script into bin, and the examples of a crontab line
  # and a systemd service and timer, to copy into place (README.md, "Every
  # night"), into the examples folder; written at install time, when the
  # prefix that they name is known.
  install(CODE "
    set(NightlySource \"${CMAKE_SOURCE_DIR}/examples/nightly\")
    set(NightlyBuild \"${CMAKE_BINARY_DIR}/nightly\")
    set(NightlyVersion \"${PROJECT_VERSION}\")
    set(NightlyDocFolder \"${DocFolder}/examples\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/NightlyJob.cmake\")
  ")
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "directory menu builder for PCBoard BBS conferences")
set(CPACK_PACKAGE_DESCRIPTION
  "listpage is run by the sysop of a PCBoard bulletin-board system, once for a
conference. It reads the conference's record from the board's binary
conference file, scans every file listing of the conference's directory list
and its upload listing, counts the files and their bytes, and writes the
conference's multi-page directory menu as a PCBoard display file, while an
80x25 colour scan screen shows its progress. It reads the DOS paths that the
board's files name, whatever the letter case of the files on disk.
.
The package also holds listpage-check, which tells what a listpage run would
do on a board and why, changing nothing; listpage-view, which shows a display
file page by page as a caller sees it; and listpage-board, which writes a
board from a text description (for tests and trials).")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME listpage-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # listpage-nightly mails its report with mail(1) when LISTPAGE_MAIL is set
  # (bsd-mailx brings a mail transport with it); without one the report
  # goes to the system log.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bsd-mailx | mailx")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
