#include "bbsdata/command_line.h"

#include "text/numbers.h"

Text MakeCommandTail(int argc, char** argv) {
  Text tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  const size_t first = tail.find_first_not_of(" \t");
  return first == Text::npos ? Text() : tail.substr(first);
}

void SplitCommandLine(const Text& commandTail, int32_t& conferenceNumber,
                      Text& conferenceFilePath) {
  // Positions below count from 0.
  size_t start = 0;
  for (int word = 1; word <= 2 && start < commandTail.size(); ++word) {
    size_t blank = commandTail.find(' ', start);
    if (blank == Text::npos) blank = commandTail.size();
    // Only the blank separates words: a tab is part of its word.
    const Text trimmed = TrimBlanks(commandTail.substr(start, blank - start));
    if (word == 1) {
      conferenceNumber = ParseInteger(trimmed);
    } else {
      conferenceFilePath = trimmed;
    }
    // A blank at the very end ends the words; it does not start another one.
    start = blank + 1;
  }
}
