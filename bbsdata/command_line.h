// The command line: the conference number and the path of the conference
// file, separated by one blank; a word in double quotes is one word.
#ifndef LISTPAGE_BBSDATA_COMMAND_LINE_H_
#define LISTPAGE_BBSDATA_COMMAND_LINE_H_

#include <cstdint>
#include <vector>

#include "text/text.h"

// The text that follows the program name, built from arguments that the
// host has split already: the arguments after argv[0] joined with single
// blanks (so an empty argument gives two adjacent blanks), less every
// leading blank and tab. An argument with a blank between two other
// characters was one word to the shell that split it, so it goes in double
// quotes (unless it holds a double quote itself, which no quoting could
// keep). Trailing blanks and letter case stay; nothing is cut for length.
Text MakeCommandTail(int argc, char** argv);

// The command tail of a command line as typed: the text after the program
// name, less every leading blank and tab.
Text CommandTailOf(const Text& typed);

// The command tail of this run: on a host that keeps the command line as
// typed (Windows), CommandTailOf that text; elsewhere MakeCommandTail(argc,
// argv).
Text ReadCommandTail(int argc, char** argv);

// One word of a command tail as SplitCommandLine reads it.
struct CommandWord {
  Text Word;         // as written (not trimmed), without the quotes of a quoted word
  size_t Start = 0;  // where it begins in the tail: its first byte, or its opening quote
  size_t End = 0;    // one past its last byte, or past its closing quote
  bool Quoted = false;
};

// The words of `commandTail`. Every single blank ends a word, so two
// adjacent blanks enclose an empty word; a tab is an ordinary character; a
// blank at the very end starts no further word. A word that begins with a
// double quote and whose next double quote stands at the end of the tail or
// before a blank is the text between the two quotes, blanks and all
// ("C:\Program Files\CNAMES.@@@" in double quotes is one word); any other
// double quote is an ordinary character of its word.
std::vector<CommandWord> SplitCommandWords(const Text& commandTail);

// Splits the command tail into words (SplitCommandWords). The first word,
// trimmed of blanks and NULs, gives `conferenceNumber` (leading digits,
// wrapping modulo 2^32; 0 without digits), the second, trimmed,
// `conferenceFilePath`; later words are ignored. Each output is assigned
// only when the tail holds its word.
void SplitCommandLine(const Text& commandTail, int32_t& conferenceNumber, Text& conferenceFilePath);

#endif  // LISTPAGE_BBSDATA_COMMAND_LINE_H_
