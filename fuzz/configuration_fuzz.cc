// The configuration reader on a LISTPAGE.CNF of random bytes, under either
// spelling of its name: the title is always 63 characters, the bytes before
// the first CR, LF or Ctrl-Z, cut or filled with blanks.
#include <unistd.h>

#include <cstdlib>

#include "bbsdata/configuration.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InFuzzFolder here;
  FuzzInput in{data, size};
  const bool lowerCase = (in.Byte() & 1) != 0;
  const std::string bytes = ExpandRuns(in.Rest(), 1 << 16);
  unlink("LISTPAGE.CNF");
  unlink("listpage.cnf");
  WriteFuzzFile(lowerCase ? "listpage.cnf" : "LISTPAGE.CNF", bytes);

  Text title = "not read";
  ReadConfiguration(title);

  Text expected = bytes.substr(0, bytes.find_first_of("\r\n\x1a"));
  if (expected.size() > 63) expected.resize(63);
  expected.append(63 - expected.size(), ' ');
  if (title != expected) abort();
  return 0;
}
