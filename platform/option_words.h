// The words that name the programs' options, the same on every host
// ("--json", "-q", "--help"), and on Windows also in the "/" form that its
// programs take ("/json", "/Q", "/?"). On POSIX a word that begins with "/"
// is a path, so only "/?" is an option there too: no file is named "?".
#ifndef LISTPAGE_PLATFORM_OPTION_WORDS_H_
#define LISTPAGE_PLATFORM_OPTION_WORDS_H_

#include <string_view>

// Whether `word` is the option `option` ("--json", "-q"): as written, or on
// Windows as "/" and the option's name, in any letter case ("/json", "/JSON",
// "/q").
inline bool IsOptionWord(std::string_view word, std::string_view option) {
  if (word == option) return true;
#ifdef _WIN32
  const size_t dashes = option.find_first_not_of('-');
  if (dashes == 0 || dashes == std::string_view::npos) return false;
  const std::string_view name = option.substr(dashes);
  if (word.size() != name.size() + 1 || word[0] != '/') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = word[i + 1];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[i]) return false;
  }
  return true;
#else
  return false;
#endif
}

// The words that ask a program for its usage: "--help", "-h", and "/?" as
// Windows programs take it, on every host.
inline bool IsHelpWord(std::string_view word) {
  return IsOptionWord(word, "--help") || IsOptionWord(word, "-h") || word == "/?";
}

#endif  // LISTPAGE_PLATFORM_OPTION_WORDS_H_
