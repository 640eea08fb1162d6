/*
 * Replays a display file byte by byte onto one in-memory screen and collects copies of it as
 * pages. PreviewPages walks the file with a single index: a recognised code is consumed whole, and
 * anything else falls through to Caller::Put, which draws one character. Position, colour and
 * picture live in the same Caller for the whole run, so each page builds on what the one before
 * left. A terminal capture goes through CaptureToDisplayFile first; its colour sequences pass
 * unchanged and are decoded later by ApplyColours.
 */
#include "tools/menu_preview.h"

#include <algorithm>
#include <cctype>

#include "platform/terminal_frame.h"
#include "text/code_page.h"

namespace {

// Row and Column count from 1. After a write into the last column, Column stands at ScreenColumns
// + 1 until the next character or cursor move.
struct Caller {
  Screen Picture;
  int Row = 1;
  int Column = 1;
  int Attribute = 7;

  // Leaves Column alone, so an LF without a CR continues below the current position. On the bottom
  // row the picture moves up and Row stays.
  void LineFeed() {
    if (Row < ScreenRows) {
      ++Row;
    } else {
      ScrollUp(Picture, 1, 1, ScreenRows, ScreenColumns, 1, -1);
    }
  }
  void Put(const Text& text) {
    for (char c : text) {
      // Wrapping waits for the next character, so a row filled to its last column and ended by CR
      // LF advances one row, not two.
      if (Column > ScreenColumns) {
        Column = 1;
        LineFeed();
      }
      WriteAt(Picture, Text(1, c), Row, Column, Attribute);
      ++Column;
    }
  }
};

// Returns -1 for a non-hex character, which lets "@X" without two hex digits stay text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A prefix cut short by the end of the text compares unequal, so callers need no length check;
// `at` must not exceed text.size().
bool StartsWith(const Text& text, size_t at, const char* prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Reads decimal digits at `at`; false when there are none.
bool ReadNumber(const Text& text, size_t& at, int& value) {
  const size_t start = at;
  value = 0;
  // Four digits at most keep value within 9999. A fifth digit stays unread, so the caller's test
  // for the following delimiter fails.
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 4) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return at > start;
}

void ApplyColours(const Text& parameters, int& attribute) {
  size_t at = 0;
  // Runs at least once, so an empty list counts as 0 and resets to 7.
  do {
    int n = 0;
    const size_t end = parameters.find(';', at);
    const Text number = parameters.substr(at, end == Text::npos ? Text::npos : end - at);
    for (char c : number) n = n * 10 + (c - '0');
    // Each mask keeps the bits of the other settings: 0x08 bright, 0x70 background, 0x80 blink.
    // "0;93;41" goes 0x07, 0x0E, 0x4E. Codes not listed change nothing.
    if (n == 0)
      attribute = 7;
    else if (n == 1)
      attribute |= 0x08;
    else if (n == 5)
      attribute |= 0x80;
    else if (n >= 30 && n <= 37)
      attribute = (attribute & 0xF8) | PcColour(n - 30);
    else if (n >= 90 && n <= 97)
      attribute = (attribute & 0xF0) | 0x08 | PcColour(n - 90);
    else if (n == 39)
      attribute = (attribute & 0xF0) | 7;
    else if (n >= 40 && n <= 47)
      attribute = (attribute & 0x8F) | (PcColour(n - 40) << 4);
    else if (n == 49)
      attribute &= 0x8F;
    at = end == Text::npos ? Text::npos : end + 1;
  } while (at != Text::npos);
}

}  // namespace

Text CaptureToDisplayFile(const std::string& capture) {
  Text file;
  // The last row's line end would scroll the picture up.
  const size_t size =
      !capture.empty() && capture.back() == '\n' ? capture.size() - 1 : capture.size();
  size_t i = 0;
  while (i < size) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      // LF alone would not return PreviewPages to column 1.
      file += "\r\n";
      ++i;
    } else if (c == 0x1b || c < 0x80) {
      file.push_back(static_cast<char>(c));
      ++i;
    } else {
      // The view stops at size, so the dropped line end is never read. ReadGlyph must advance i,
      // since this branch does not.
      const int character = ReadGlyph(std::string_view(capture).substr(0, size), i);
      file.push_back(character < 0 ? '?' : static_cast<char>(character));
    }
  }
  return file;
}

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
      size_t end = i + 2;
      while (end < file.size() &&
             (std::isdigit(static_cast<unsigned char>(file[end])) || file[end] == ';')) {
        ++end;
      }
      if (end < file.size() && file[end] == 'm') {
        ApplyColours(file.substr(i + 2, end - i - 2), caller.Attribute);
        i = end + 1;
        continue;
      }
      // Tried only when the sequence is no colour code. If this fails too, the ESC is drawn as a
      // character and the rest follows as text.
      size_t at = i + 2;
      int row = 1;
      int column = 1;
      if (ReadNumber(file, at, row) && at < file.size() && file[at] == ';' &&
          ReadNumber(file, ++at, column) && at < file.size() && file[at] == 'H') {
        caller.Row = std::clamp(row, 1, ScreenRows);
        caller.Column = std::clamp(column, 1, ScreenColumns);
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
        // The first digit is the high half: "@X1E" gives 1 * 16 + 14 = 0x1E.
        caller.Attribute = HexDigit(file[i + 2]) * 16 + HexDigit(file[i + 3]);
        i += 4;
        continue;
      }
      if (StartsWith(file, i, "@POS:")) {
        size_t at = i + 5;
        int column = 0;
        if (ReadNumber(file, at, column) && at < file.size() && file[at] == '@') {
          caller.Column = std::clamp(column, 1, ScreenColumns);
          i = at + 1;
          continue;
        }
      }
      if (StartsWith(file, i, "@BOARDNAME:76C@")) {
        // The padding is computed unsigned, so name must not be longer than 76. With 13
        // characters, 31 blanks go left and 32 right.
        const Text name = LeftPart(boardName, 76);
        const size_t left = (76 - name.size()) / 2;
        caller.Put(Text(left, ' ') + name + Text(76 - left - name.size(), ' '));
        i += 15;
        continue;
      }
      if (StartsWith(file, i, "@MORE@")) {
        // Stores a copy; drawing then continues on the same picture, without clearing it.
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
  // Column may still be one past the edge here. This last page is added even for an empty file.
  SetCursor(caller.Picture, caller.Row, std::min(caller.Column, ScreenColumns), 1);
  pages.push_back(caller.Picture);
  return pages;
}
