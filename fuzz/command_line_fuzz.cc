// The command line: the tail made from random arguments, and the split of
// random tails (NULs and tabs included), each against the rules written out
// step by step with the text helpers.
#include <cstdlib>
#include <vector>

#include "bbsdata/command_line.h"
#include "fuzz/fuzz_input.h"
#include "text/numbers.h"

namespace {

// The split as the rules say it, positions from 1.
void SplitByTheRules(const Text& tail, int32_t& number, Text& path) {
  if (tail.empty()) return;
  const int length = static_cast<int>(tail.size());
  int k = 1;
  int s = 1;
  for (;;) {
    int p = FindText(s, tail, " ");
    if (p == 0) p = length + 1;
    const Text word = TrimBlanks(
        p > s ? tail.substr(static_cast<size_t>(s - 1), static_cast<size_t>(p - s)) : Text());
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

  Text joined;
  for (size_t i = 0; i < arguments.size(); ++i) joined += (i > 0 ? " " : "") + arguments[i];
  const size_t first = joined.find_first_not_of(" \t");
  if (tail != (first == Text::npos ? Text() : joined.substr(first))) abort();

  CheckSplit(tail, startNumber, startPath);
  CheckSplit(rest, startNumber, startPath);
  return 0;
}
