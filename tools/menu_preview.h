// Shows a PCBoard display file as the host shows it to a caller on an 80x25
// ANSI screen: the pages, one screen picture each.
#ifndef LISTPAGE_TOOLS_MENU_PREVIEW_H_
#define LISTPAGE_TOOLS_MENU_PREVIEW_H_

#include <vector>

#include "console/screen.h"
#include "text/text.h"

// Interprets `file` and returns the caller's screen at each "@MORE@" and at
// the end of the file. Understood: CR, LF, "@CLS@", "@Xhh" (background,
// foreground), "@POS:n@", "@BOARDNAME:76C@" (`boardName` centred in 76
// columns), "@MORE@", "@POFF@", "@PON@", ESC "[" row ";" column "H" and
// Ctrl-Z. Any other @-code is shown as text.
// ESC "[" ... "m" (SGR colours: 0, 1, 5, 30-37, 40-47, 90-97) is understood
// too, as an ANSI screen does.
std::vector<Screen> PreviewPages(const Text& file, const Text& boardName);

// A terminal capture (what `tmux capture-pane -e -p` prints: UTF-8 glyphs,
// SGR colours, LF line ends) turned back into code page 437 with CR LF line
// ends, so that PreviewPages shows it.
Text CaptureToDisplayFile(const std::string& capture);

#endif  // LISTPAGE_TOOLS_MENU_PREVIEW_H_
