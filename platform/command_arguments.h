// The program's arguments in the board's own character set.
#ifndef LISTPAGE_PLATFORM_COMMAND_ARGUMENTS_H_
#define LISTPAGE_PLATFORM_COMMAND_ARGUMENTS_H_

#include <string>
#include <vector>

// argv[0] to argv[argc - 1] as the board's files would spell them. On POSIX
// they are the bytes given. On Windows they are taken from the command line
// as typed (UTF-16) rather than from argv, which the runtime has put into
// the ANSI code page, and are written in code page 437: each character that
// code page has becomes its byte, any other becomes "?" (which names no
// file).
std::vector<std::string> CommandArguments(int argc, char** argv);

// The text that follows the program name on the command line as it was
// typed, where the host keeps it: on Windows the command line (UTF-16) past
// the program name as Windows reads that name (up to the next double quote
// when it begins with one, else up to the first blank or tab), written in
// code page 437 as CommandArguments writes it, its quotes, blanks and tabs
// as they stand. False on POSIX, whose programs get their words split by the
// shell, and `tail` stays as it is.
bool TypedCommandTail(std::string& tail);

#endif  // LISTPAGE_PLATFORM_COMMAND_ARGUMENTS_H_
