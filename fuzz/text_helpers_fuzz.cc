// The text, number and date helpers on random texts, positions and values:
// no read outside a text, fields always of their width, and the results
// that the rules give where they are simple to write out: trimming, parts,
// searching, parsing, the day number of plain MM-DD-YY and MM-DD-YYYY
// dates, and code page 437 glyphs read back from any bytes.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "text/code_page.h"
#include "text/numbers.h"
#include "text/text.h"

namespace {

bool IsBlank(char c) {
  return c == '\0' || c == ' ';
}

int32_t ParseByTheRules(const Text& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    } else if (text[i] != ' ') {
      break;
    }
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

Text SubstringByTheRules(const Text& text, int start, int length) {
  if (start == 0) start = 1;
  if (start < 1 || start > static_cast<int>(text.size()) || length == 0) return Text();
  const size_t from = static_cast<size_t>(start - 1);
  if (length < 0) return text.substr(from);
  return text.substr(from, static_cast<size_t>(length));
}

bool AllDigits(const Text& text, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

int Number(const Text& text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The day number of "MM-DD-YY" or "MM-DD-YYYY"; false for any other form.
bool DayNumberByTheRules(const Text& text, int16_t& dayNumber) {
  const bool shortYear = text.size() == 8;
  if (!(shortYear || text.size() == 10) || text[2] != '-' || text[5] != '-') return false;
  if (!AllDigits(text, 0, 2) || !AllDigits(text, 3, 2) || !AllDigits(text, 6, text.size() - 6))
    return false;
  const int month = Number(text, 0, 2);
  const int day = Number(text, 3, 2);
  const int year = shortYear ? 1900 + Number(text, 6, 2) : Number(text, 6, 4);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > 2065) {
    dayNumber = -32768;
    return true;
  }
  static const int DaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int leapYears = 0;
  for (int y = 1980; y < year; ++y) leapYears += y % 4 == 0;
  for (int y = year; y < 1980; ++y) leapYears -= y % 4 == 0;
  const int days = 365 * (year - 1980) + leapYears + DaysBefore[month - 1] + day +
                   (year % 4 == 0 && month >= 3 ? 1 : 0);
  dayNumber = static_cast<int16_t>(days);
  return true;
}

}  // namespace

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

  const Text trimmed = TrimBlanks(text);
  if (!trimmed.empty() && (IsBlank(trimmed.front()) || IsBlank(trimmed.back()))) abort();
  if (text.find(trimmed) == Text::npos) abort();
  const Text leading = TrimLeading(text);
  if (!leading.empty() && IsBlank(leading.front())) abort();
  if (text.compare(text.size() - leading.size(), leading.size(), leading) != 0) abort();
  if (TrimBlanks(leading) != trimmed) abort();

  const int width = a & 0x3F;
  const Text left = SetFieldLeft(text, width);
  const Text right = SetFieldRight(text, width);
  if (left.size() != static_cast<size_t>(width) || right.size() != static_cast<size_t>(width))
    abort();
  if (text.size() >= static_cast<size_t>(width) &&
      (left != text.substr(0, left.size()) || right != left))
    abort();
  if (RepeatChar(a & 0xFF, static_cast<unsigned char>(b)).size() != static_cast<size_t>(a & 0xFF))
    abort();
  if (Substring(text, a, b) != SubstringByTheRules(text, a, b)) abort();
  if (SubstringStrict(text, a, b) != (a == 0 ? Text() : SubstringByTheRules(text, a, b))) abort();
  const int code = CharCodeAt(text, a);
  if (code != (a >= 1 && a <= static_cast<int>(text.size())
                   ? static_cast<unsigned char>(text[static_cast<size_t>(a - 1)])
                   : -1))
    abort();
  const bool whole = a < 0 || a >= static_cast<int>(text.size());
  if (LeftPart(text, a) != (whole ? text : text.substr(0, static_cast<size_t>(a)))) abort();
  if (RightPart(text, a) != (whole ? text : text.substr(text.size() - static_cast<size_t>(a))))
    abort();
  const int found = FindText(a, text, other);
  if (a < 1 || a > static_cast<int>(text.size())) {
    if (found != 0) abort();
  } else {
    const size_t at = text.find(other, static_cast<size_t>(a - 1));
    if (found != (at == Text::npos ? 0 : static_cast<int>(at) + 1)) abort();
  }
  const int order = CompareText(text, other);
  if (order != -CompareText(other, text) || (order == 0) != (text == other)) abort();

  const Text integer = IntegerText(n);
  if (integer.empty() || integer[0] != (n < 0 ? '-' : ' ')) abort();
  if (ParseInteger(integer) != n) abort();
  (void)RealText(x);
  if (ParseInteger(text) != ParseByTheRules(text)) abort();
  int16_t dayNumber = 0;
  if (DayNumberByTheRules(text, dayNumber) && DateDayNumber(text) != dayNumber) abort();
  (void)DateDayNumber(other);
  if (GroupedNumber(n).size() > 19) abort();
  if (GroupedNumber(x).size() > 19) abort();
  // A number field holds the grouped text when it fits; else, when the
  // digits fit, a text that reads back as the number; else the grouped
  // text's first characters.
  const Text grouped = GroupedNumber(n);
  Text digits = grouped;
  std::erase(digits, ',');
  const Text field = SetNumberField(grouped, width);
  if (field.size() != static_cast<size_t>(width)) abort();
  if (grouped.size() <= static_cast<size_t>(width)) {
    if (field != SetFieldRight(grouped, width)) abort();
  } else if (digits.size() <= static_cast<size_t>(width)) {
    if (ParseInteger(field) != n) abort();
  } else if (field != grouped.substr(0, field.size())) {
    abort();
  }

  // Every read moves on by one to four bytes and stays in the text; a byte
  // it finds shows as exactly the bytes it read.
  for (size_t at = 0; at < other.size();) {
    const size_t start = at;
    const int character = ReadGlyph(other, at);
    if (at <= start || at > other.size() || at - start > 4) abort();
    if (character >= 0) {
      std::string glyph;
      AppendGlyph(static_cast<unsigned char>(character), glyph);
      if (character == 0 || other.compare(start, at - start, glyph) != 0) abort();
    }
  }
  return 0;
}
