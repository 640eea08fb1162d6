# A document of the Windows archive, with CR LF line ends as Notepad and
# "type" in cmd.exe want them: a text file as it stands, or a man page set
# as plain ASCII text (stamped with the version, as installed man pages are).
#   cmake -DSOURCE=README-windows.txt -DTARGET=README.txt [-DVERSION=x.y.z] -P WindowsDocument.cmake
#   cmake -DSOURCE=page.1 -DTARGET=page.txt -DVERSION=x.y.z -DGROFF=groff -P WindowsDocument.cmake
# The policies of the project (a "@VERSION@" in quotes stays as written).
cmake_policy(VERSION 3.20)
if(GROFF)
  include(${CMAKE_CURRENT_LIST_DIR}/ManPageStamp.cmake)
  listpage_stamp_man_page("${SOURCE}" "${VERSION}" stamped)
  set(stampedPage "${TARGET}.1")
  file(WRITE "${stampedPage}" "${stamped}")
  # No bold or underlining by overstriking, no hyphenation: plain text.
  execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rHY=0 "${stampedPage}"
    OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE failed)
  file(REMOVE "${stampedPage}")
  if(failed OR NOT errors STREQUAL "")
    message(FATAL_ERROR "groff ${SOURCE} failed: ${errors}")
  endif()
  # The page is the one of every build; its examples are a POSIX shell's.
  string(PREPEND text
"This is the manual page that every build of listpage shares. Its examples
are written for a POSIX shell: in cmd.exe a path goes without the single
quotes ('C:\\PCB\\MAIN\\CNAMES.@@@' is C:\\PCB\\MAIN\\CNAMES.@@@ there). README.txt
has the examples for Windows.

")
else()
  file(READ "${SOURCE}" text)
  # README.txt names the archive it comes in.
  if(VERSION)
    string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
  endif()
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TARGET}" "${text}")
