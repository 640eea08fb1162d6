/*
 * Stateless helpers over byte strings: trimming, fixed-width fields, substrings, search and
 * comparison. Those taking positions turn 1-based positions into std::string's 0-based ones,
 * checking the signed argument first so that a negative number is not cast to a huge size_t.
 * Arguments out of range give an ordinary result such as an empty text, 0 or -1.
 */
#include "text/text.h"
#include <algorithm>

namespace {

bool IsBlank(char c) { return c == '\0' || c == ' '; }

}  // namespace

Text TrimBlanks(const Text& text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  // Past this return a non-blank byte is known to exist, so the backward scan stops before end
  // reaches 0.
  if (first == text.size()) return Text();
  size_t end = text.size();
  while (IsBlank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

Text TrimLeading(const Text& text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return text.substr(first);
}

Text SetFieldLeft(const Text& value, int width) {
  if (width <= 0) return Text();
  Text field(static_cast<size_t>(width), ' ');
  // Both counts come out equal, so the field keeps its width: "abc" in width 5 overwrites 3
  // spaces, "abcdef" overwrites 5 with "abcde".
  field.replace(0, std::min(value.size(), field.size()), value, 0, field.size());
  return field;
}

Text SetFieldRight(const Text& value, int width) {
  if (width <= 0) return Text();
  const size_t w = static_cast<size_t>(width);
  // Catches long values before the unsigned subtraction below, which would wrap around.
  if (value.size() >= w) return value.substr(0, w);
  return Text(w - value.size(), ' ') + value;
}

Text RepeatChar(int count, unsigned char byte) {
  if (count <= 0) return Text();
  return Text(static_cast<size_t>(count), static_cast<char>(byte));
}

Text Substring(const Text& text, int start, int length) {
  if (start == 0) start = 1;
  return SubstringStrict(text, start, length);
}

Text SubstringStrict(const Text& text, int start, int length) {
  if (start < 1 || static_cast<size_t>(start) > text.size() || length == 0) return Text();
  const size_t from = static_cast<size_t>(start) - 1;
  if (length < 0) return text.substr(from);
  return text.substr(from, static_cast<size_t>(length));
}

int CharCodeAt(const Text& text, int position) {
  if (position < 1 || static_cast<size_t>(position) > text.size()) return -1;
  // Through unsigned char, 0xFF comes back as 255; as a signed char it would be -1, the
  // out-of-range result.
  return static_cast<unsigned char>(text[static_cast<size_t>(position) - 1]);
}

Text LeftPart(const Text& text, int count) {
  if (count < 0 || static_cast<size_t>(count) >= text.size()) return text;
  return text.substr(0, static_cast<size_t>(count));
}

Text RightPart(const Text& text, int count) {
  if (count < 0 || static_cast<size_t>(count) >= text.size()) return text;
  return text.substr(text.size() - static_cast<size_t>(count));
}

int FindText(int start, const Text& text, const Text& pattern) {
  if (start < 1 || static_cast<size_t>(start) > text.size()) return 0;
  const size_t found = text.find(pattern, static_cast<size_t>(start) - 1);
  if (found == Text::npos) return 0;
  return static_cast<int>(found) + 1;
}

int CompareText(const Text& a, const Text& b) {
  // std::string compares through char_traits<char>, which orders bytes as
  // unsigned values.
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
