// The board checker's reports: text for a sysop, JSON for scripts. Board
// texts (names, descriptions, DOS paths) are code page 437 and come out as
// UTF-8; host paths come out as they are, with control bytes made visible.
#ifndef LISTPAGE_TOOLS_CHECK_REPORT_H_
#define LISTPAGE_TOOLS_CHECK_REPORT_H_

#include <string>

#include "tools/board_check.h"

std::string CheckReportText(const BoardCheck& check);
std::string CheckReportJson(const BoardCheck& check);
// Only what needs a look: the command line and folder, the warnings and the
// closing line; nothing at all when listpage would write the menu and
// nothing needs attention.
std::string CheckWarningsText(const BoardCheck& check);

std::string ConferenceListText(const ConferenceList& list);
std::string ConferenceListJson(const ConferenceList& list);

// The words a report uses for what a path names ("regular file", "missing").
const char* EntryKindText(EntryKind kind);

#endif  // LISTPAGE_TOOLS_CHECK_REPORT_H_
