// The command line: the tail made from random arguments, and the split of
// random tails (NULs and tabs included), each against the rules written out
// step by step with the text helpers.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bbsdata/command_line.h"
#include "fuzz/fuzz_input.h"
#include "text/numbers.h"

namespace {

// `text` without the blanks at its ends (NULs stay).
Text TrimBlanksOnly(const Text& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == Text::npos) return Text();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The split as the rules say it, positions from 1: a word ends at the next
// blank, unless it begins with a double quote whose partner stands at the
// end or before a blank, and then it is the text between the two.
void SplitByTheRules(const Text& tail, int32_t& number, Text& path) {
  if (tail.empty()) return;
  const int length = static_cast<int>(tail.size());
  int k = 1;
  int s = 1;
  for (;;) {
    int p = FindText(s, tail, " ");
    if (p == 0) p = length + 1;
    Text word =
        p > s ? tail.substr(static_cast<size_t>(s - 1), static_cast<size_t>(p - s)) : Text();
    if (CharCodeAt(tail, s) == '"') {
      const int q = FindText(s + 1, tail, "\"");
      if (q != 0 && (q == length || CharCodeAt(tail, q + 1) == ' ')) {
        word = tail.substr(static_cast<size_t>(s), static_cast<size_t>(q - s - 1));
        p = q + 1;
      }
    }
    word = TrimBlanks(word);
    if (k == 1) number = ParseInteger(word);
    if (k == 2) path = word;
    ++k;
    s = p + 1;
    if (!(length > p)) return;
  }
}

void CheckSplit(const Text& tail, int32_t startNumber, const Text& startPath) {
  int32_t number = startNumber;
  Text path = startPath;
  SplitCommandLine(tail, number, path);
  int32_t expectedNumber = startNumber;
  Text expectedPath = startPath;
  SplitByTheRules(tail, expectedNumber, expectedPath);
  if (number != expectedNumber || path != expectedPath) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const int32_t startNumber = in.Int32();
  const Text startPath = in.Bytes(in.Byte() % 8);
  const Text rest = in.Rest();

  // Arguments cannot hold a NUL: it separates them here.
  std::vector<std::string> arguments = SplitAt(rest, '\0');
  if (rest.empty()) arguments.clear();  // the program name alone
  std::vector<char*> argv = {const_cast<char*>("listpage")};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const Text tail = MakeCommandTail(static_cast<int>(argv.size() - 1), argv.data());

  // The arguments joined with blanks, the first less its leading blanks and
  // tabs; one with a blank between other characters (and no double quote)
  // in double quotes.
  Text joined;
  for (size_t i = 0; i < arguments.size(); ++i) {
    Text argument = arguments[i];
    if (i == 0)
      argument = argument.substr(std::min(argument.find_first_not_of(" \t"), argument.size()));
    const Text inner = TrimBlanksOnly(argument);
    const bool quoted = inner.find(' ') != Text::npos && argument.find('"') == Text::npos;
    joined += (i > 0 ? " " : "") + (quoted ? '"' + argument + '"' : argument);
  }
  const size_t first = joined.find_first_not_of(" \t");
  if (tail != (first == Text::npos ? Text() : joined.substr(first))) abort();

  CheckSplit(tail, startNumber, startPath);
  CheckSplit(rest, startNumber, startPath);
  return 0;
}
