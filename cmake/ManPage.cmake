# Stamps a man page with the version and compresses it the way Debian asks
# (gzip -9, no name or time stamp in the header, so that builds repeat).
#   cmake -DSOURCE=page.1 -DTARGET=page.1.gz -DVERSION=x.y.z -P ManPage.cmake
# The .TH line of every page names the source as "listpage"; the installed
# page names "listpage x.y.z".
include(${CMAKE_CURRENT_LIST_DIR}/ManPageStamp.cmake)
listpage_stamp_man_page("${SOURCE}" "${VERSION}" stamped)
get_filename_component(folder "${TARGET}" DIRECTORY)
get_filename_component(name "${TARGET}" NAME_WE)
set(plain "${folder}/${name}.1")
file(WRITE "${plain}" "${stamped}")
execute_process(COMMAND gzip -9 -n -f "${plain}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${plain} failed")
endif()
