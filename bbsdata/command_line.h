// The command line: the conference number and the path of the conference
// file, separated by one blank.
#ifndef LISTPAGE_BBSDATA_COMMAND_LINE_H_
#define LISTPAGE_BBSDATA_COMMAND_LINE_H_

#include <cstdint>

#include "text/text.h"

// The text that follows the program name: the arguments after argv[0]
// joined with single blanks (so an empty argument gives two adjacent
// blanks), less every leading blank and tab. Trailing blanks and letter case
// stay; nothing is cut for length.
Text MakeCommandTail(int argc, char** argv);

// Splits the command tail at every single blank. The first word, trimmed of
// blanks and NULs, gives `conferenceNumber` (leading digits, wrapping modulo
// 2^32; 0 without digits), the second, trimmed, `conferenceFilePath`; later
// words are ignored. Two adjacent blanks enclose an empty word. Each output
// is assigned only when the tail holds its word.
void SplitCommandLine(const Text& commandTail, int32_t& conferenceNumber, Text& conferenceFilePath);

#endif  // LISTPAGE_BBSDATA_COMMAND_LINE_H_
