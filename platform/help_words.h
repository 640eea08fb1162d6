// The words that ask any of the programs for its usage, the same on every
// host: "--help", "-h", and "/?" as Windows programs take it.
#ifndef LISTPAGE_PLATFORM_HELP_WORDS_H_
#define LISTPAGE_PLATFORM_HELP_WORDS_H_

#include <string_view>

inline bool IsHelpWord(std::string_view word) {
  return word == "--help" || word == "-h" || word == "/?";
}

#endif  // LISTPAGE_PLATFORM_HELP_WORDS_H_
