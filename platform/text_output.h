// What the programs print for a person to read (reports, usage, messages)
// and the documents they print for programs (JSON), each in one encoding.
#ifndef LISTPAGE_PLATFORM_TEXT_OUTPUT_H_
#define LISTPAGE_PLATFORM_TEXT_OUTPUT_H_

#include <cstdio>
#include <string_view>

// Writes `text`, UTF-8 with "\n" line ends, to `stream` (stdout or stderr),
// after what the stream holds already. On POSIX its bytes go as they are.
// On Windows a console gets it through WriteConsoleW, so that every
// character shows in whatever code page the console has; a file or a pipe
// gets it in the console's output code page (GetConsoleOutputCP, the OEM
// code page when there is no console), which is what "type" and an editor's
// "OEM" reading take, with every "\n" as CR LF. A character that code page
// lacks becomes what Windows makes of it ("?" or a look-alike).
void WriteText(std::FILE* stream, std::string_view text);

// Writes `document`, UTF-8 (JSON), to `stream`: on POSIX, and to a file or a
// pipe on Windows, its bytes as they are, so that a program reading it gets
// every character; to a Windows console as WriteText does.
void WriteUtf8Document(std::FILE* stream, std::string_view document);

#endif  // LISTPAGE_PLATFORM_TEXT_OUTPUT_H_
