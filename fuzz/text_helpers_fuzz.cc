// The text, number and date helpers on random texts, positions and values:
// no read outside a text, fields always of their width.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "text/numbers.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const int a = static_cast<int16_t>(in.Int32());
  const int b = static_cast<int16_t>(in.Int32());
  const int32_t n = in.Int32();
  double x = 0;
  const std::string raw = in.Bytes(8);
  if (raw.size() == 8) std::memcpy(&x, raw.data(), 8);
  const Text text = in.Bytes(in.Byte());
  const Text other = in.Rest();

  (void)TrimBlanks(text);
  (void)TrimLeading(text);
  const int width = a & 0x3F;
  if (SetFieldLeft(text, width).size() != static_cast<size_t>(width)) abort();
  if (SetFieldRight(text, width).size() != static_cast<size_t>(width)) abort();
  if (RepeatChar(a & 0xFF, static_cast<unsigned char>(b)).size() != static_cast<size_t>(a & 0xFF)) abort();
  if (Substring(text, a, b).size() > text.size()) abort();
  if (SubstringStrict(text, a, b).size() > text.size()) abort();
  const int code = CharCodeAt(text, a);
  if (code < -1 || code > 255) abort();
  (void)LeftPart(text, a);
  (void)RightPart(text, a);
  const int found = FindText(a, text, other);
  if (found < 0 || static_cast<size_t>(found) > text.size()) abort();
  if (CompareText(text, other) != -CompareText(other, text)) abort();

  (void)IntegerText(n);
  (void)RealText(x);
  (void)ParseInteger(text);
  (void)DateDayNumber(text);
  if (GroupedNumber(n).size() > 19) abort();
  if (GroupedNumber(x).size() > 19) abort();
  return 0;
}
