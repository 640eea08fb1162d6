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

#endif  // LISTPAGE_PLATFORM_COMMAND_ARGUMENTS_H_
