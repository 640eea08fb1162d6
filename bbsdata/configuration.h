// The configuration file "LISTPAGE.CNF" in the current folder, found in any
// letter case. Only its first line is used: the board title.
#ifndef LISTPAGE_BBSDATA_CONFIGURATION_H_
#define LISTPAGE_BBSDATA_CONFIGURATION_H_

#include "board/file_access.h"
#include "text/text.h"

// The board title is exactly this long.
constexpr int BoardTitleWidth = 63;

// Sets `boardTitle` to the first line of "LISTPAGE.CNF" as a field of 63
// characters: cut to its first 63, or followed by blanks. The line ends at
// the first CR, LF or Ctrl-Z, or at the end of the file (so at CR LF, a lone
// CR or an LF), and nothing is trimmed. A file that cannot be read (or is no
// regular file) gives 63 blanks.
void ReadConfiguration(BoardFiles& files, Text& boardTitle);

#endif  // LISTPAGE_BBSDATA_CONFIGURATION_H_
