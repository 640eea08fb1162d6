// The pages of a previewed menu as text: plain, with ANSI colours, or as a
// self-contained HTML page.
#ifndef LISTPAGE_TOOLS_PAGE_OUTPUT_H_
#define LISTPAGE_TOOLS_PAGE_OUTPUT_H_

#include <string>
#include <vector>

#include "console/screen.h"

// The 25 rows of a page as UTF-8 lines, trailing blanks removed.
std::string PlainPage(const Screen& page);

// The 25 rows with SGR colours, each row ending in a colour reset.
std::string AnsiPage(const Screen& page);

// One HTML document showing every page in its colours.
std::string HtmlPages(const std::vector<Screen>& pages, const std::string& title);

#endif  // LISTPAGE_TOOLS_PAGE_OUTPUT_H_
