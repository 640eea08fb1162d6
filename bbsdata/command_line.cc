#include "bbsdata/command_line.h"

#include <string>

#include "platform/command_arguments.h"
#include "text/numbers.h"

namespace {

// Whether a shell could have handed `argument` over only as a quoted word:
// it holds a blank with some other character before and after it.
bool HoldsInnerBlank(const Text& argument) {
  const size_t first = argument.find_first_not_of(' ');
  const size_t last = argument.find_last_not_of(' ');
  return first != Text::npos && argument.find(' ', first) < last;
}

}  // namespace

Text CommandTailOf(const Text& typed) {
  const size_t first = typed.find_first_not_of(" \t");
  return first == Text::npos ? Text() : typed.substr(first);
}

Text MakeCommandTail(int argc, char** argv) {
  Text tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    const Text argument = argv[i];
    // The first argument's leading blanks and tabs are no part of the tail.
    const Text word = i == 1 ? CommandTailOf(argument) : argument;
    if (HoldsInnerBlank(word) && word.find('"') == Text::npos) {
      tail += '"' + word + '"';
    } else {
      tail += word;
    }
  }
  return CommandTailOf(tail);
}

Text ReadCommandTail(int argc, char** argv) {
  std::string typed;
  if (TypedCommandTail(typed)) return CommandTailOf(typed);
  return MakeCommandTail(argc, argv);
}

std::vector<CommandWord> SplitCommandWords(const Text& commandTail) {
  // Positions below count from 0.
  std::vector<CommandWord> words;
  size_t start = 0;
  while (start < commandTail.size()) {
    CommandWord word;
    word.Start = start;
    if (commandTail[start] == '"') {
      const size_t closing = commandTail.find('"', start + 1);
      if (closing != Text::npos &&
          (closing + 1 == commandTail.size() || commandTail[closing + 1] == ' ')) {
        word.Word = commandTail.substr(start + 1, closing - start - 1);
        word.End = closing + 1;
        word.Quoted = true;
        words.push_back(word);
        start = closing + 2;
        continue;
      }
    }
    // Only the blank separates words: a tab is part of its word.
    size_t blank = commandTail.find(' ', start);
    if (blank == Text::npos) blank = commandTail.size();
    word.Word = commandTail.substr(start, blank - start);
    word.End = blank;
    words.push_back(word);
    // A blank at the very end ends the words; it does not start another one.
    start = blank + 1;
  }
  return words;
}

void SplitCommandLine(const Text& commandTail, int32_t& conferenceNumber,
                      Text& conferenceFilePath) {
  const std::vector<CommandWord> words = SplitCommandWords(commandTail);
  if (!words.empty()) conferenceNumber = ParseInteger(TrimBlanks(words[0].Word));
  if (words.size() >= 2) conferenceFilePath = TrimBlanks(words[1].Word);
}
