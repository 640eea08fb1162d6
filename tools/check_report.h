// The board checker's reports: text for a sysop, JSON for scripts, both in
// UTF-8. Board texts (names, descriptions, DOS paths) are code page 437 and
// come out as their characters; host paths come out as the host spells them
// (on Windows, whose host paths are code page 437 too, as their characters),
// with control bytes made visible in the text.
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
