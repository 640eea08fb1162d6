#include "tools/menu_preview.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Caller {
  Screen Picture;
  int Row = 1;
  int Column = 1;
  int Attribute = 7;

  void LineFeed() {
    if (Row < kRows) {
      ++Row;
    } else {
      ScrollUp(Picture, 1, 1, kRows, kColumns, 1, -1);
    }
  }
  void Put(const Text& text) {
    for (char c : text) {
      if (Column > kColumns) {
        Column = 1;
        LineFeed();
      }
      WriteAt(Picture, Text(1, c), Row, Column, Attribute);
      ++Column;
    }
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool StartsWith(const Text& text, size_t at, const char* prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Reads decimal digits at `at`; false when there are none.
bool ReadNumber(const Text& text, size_t& at, int& value) {
  const size_t start = at;
  value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 4) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return at > start;
}

}  // namespace

std::vector<Screen> PreviewPages(const Text& file, const Text& boardName) {
  std::vector<Screen> pages;
  Caller caller;
  ClearScreen(caller.Picture);
  size_t i = 0;
  while (i < file.size()) {
    const char c = file[i];
    if (c == '\x1a') break;
    if (c == '\r') {
      caller.Column = 1;
      ++i;
      continue;
    }
    if (c == '\n') {
      caller.LineFeed();
      ++i;
      continue;
    }
    if (c == '\x1b' && i + 1 < file.size() && file[i + 1] == '[') {
      size_t at = i + 2;
      int row = 1;
      int column = 1;
      if (ReadNumber(file, at, row) && at < file.size() && file[at] == ';' &&
          ReadNumber(file, ++at, column) && at < file.size() && file[at] == 'H') {
        caller.Row = std::clamp(row, 1, kRows);
        caller.Column = std::clamp(column, 1, kColumns);
        i = at + 1;
        continue;
      }
    }
    if (c == '@') {
      if (StartsWith(file, i, "@CLS@")) {
        ClearScreen(caller.Picture);
        caller.Row = caller.Column = 1;
        i += 5;
        continue;
      }
      if (StartsWith(file, i, "@X") && i + 3 < file.size() && HexDigit(file[i + 2]) >= 0 &&
          HexDigit(file[i + 3]) >= 0) {
        caller.Attribute = HexDigit(file[i + 2]) * 16 + HexDigit(file[i + 3]);
        i += 4;
        continue;
      }
      if (StartsWith(file, i, "@POS:")) {
        size_t at = i + 5;
        int column = 0;
        if (ReadNumber(file, at, column) && at < file.size() && file[at] == '@') {
          caller.Column = std::clamp(column, 1, kColumns);
          i = at + 1;
          continue;
        }
      }
      if (StartsWith(file, i, "@BOARDNAME:76C@")) {
        const Text name = LeftPart(boardName, 76);
        const size_t left = (76 - name.size()) / 2;
        caller.Put(Text(left, ' ') + name + Text(76 - left - name.size(), ' '));
        i += 15;
        continue;
      }
      if (StartsWith(file, i, "@MORE@")) {
        pages.push_back(caller.Picture);
        i += 6;
        continue;
      }
      if (StartsWith(file, i, "@POFF@") || StartsWith(file, i, "@PON@")) {
        i += StartsWith(file, i, "@PON@") ? 5 : 6;
        continue;
      }
    }
    caller.Put(Text(1, c));
    ++i;
  }
  SetCursor(caller.Picture, caller.Row, std::min(caller.Column, kColumns), 1);
  pages.push_back(caller.Picture);
  return pages;
}
