# The text of man page `source` with the version in its .TH line: every page
# names its source as "listpage", an installed page "listpage x.y.z".
function(listpage_stamp_man_page source version variable)
  file(READ "${source}" page)
  string(REGEX REPLACE "^(\\.TH [^\n]*\")listpage(\")" "\\1listpage ${version}\\2" stamped
    "${page}")
  if(stamped STREQUAL page)
    message(FATAL_ERROR "${source}: no .TH line with \"listpage\" as its source")
  endif()
  set(${variable} "${stamped}" PARENT_SCOPE)
endfunction()
