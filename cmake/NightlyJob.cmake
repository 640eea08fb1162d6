# Installs the nightly job (make install, make package), at install time,
# when the prefix is known: listpage-nightly into PREFIX/bin with that folder
# and the version written into it, so that it finds listpage and
# listpage-check whatever the PATH (cron's is /usr/bin:/bin); and the
# examples of a crontab line and of a systemd service and timer into the
# documentation folder, each naming listpage-nightly where it was installed.
# The install step sets NightlySource (examples/nightly), NightlyBuild (a
# folder of the build tree for the written copies), NightlyVersion and
# NightlyDocFolder (relative to the prefix), then includes this file.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(programs "${prefix}/bin")
if(programs MATCHES "\n")
  message(FATAL_ERROR "listpage-nightly: the prefix \"${prefix}\" holds a line end")
endif()

# The script: its two lines "programs=" and "version=" get their values, in
# single quotes as sh reads them.
file(READ "${NightlySource}/listpage-nightly" script)
string(REPLACE "'" "'\\''" quoted "${programs}")
set(written "${script}")
string(REPLACE "\nprograms=\n" "\nprograms='${quoted}'\n" written "${written}")
string(REPLACE "\nversion=\n" "\nversion=${NightlyVersion}\n" written "${written}")
string(REGEX MATCHALL "\n(programs|version)=[^\n]+" values "${written}")
list(LENGTH values count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "listpage-nightly: no lines \"programs=\" and \"version=\" to write")
endif()
file(MAKE_DIRECTORY "${NightlyBuild}")
file(WRITE "${NightlyBuild}/listpage-nightly" "${written}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE PROGRAM
  FILES "${NightlyBuild}/listpage-nightly")

# The examples name the script where it now is, instead of the
# /usr/local/bin of `make install` with its default prefix.
set(examples)
foreach(example listpage.cron listpage-nightly.service listpage-nightly.timer)
  file(READ "${NightlySource}/${example}" text)
  string(REPLACE "/usr/local/bin/listpage-nightly" "${programs}/listpage-nightly" text "${text}")
  file(WRITE "${NightlyBuild}/${example}" "${text}")
  list(APPEND examples "${NightlyBuild}/${example}")
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${NightlyDocFolder}" TYPE FILE
  FILES ${examples})
