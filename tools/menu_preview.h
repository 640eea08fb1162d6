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
std::vector<Screen> PreviewPages(const Text& file, const Text& boardName);

#endif  // LISTPAGE_TOOLS_MENU_PREVIEW_H_
