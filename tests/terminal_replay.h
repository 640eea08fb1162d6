// For tests: what a terminal shows after it has been sent some bytes, for the
// few sequences the terminal display sends (CUP, ED 2, SGR colours and blink,
// cursor shown or hidden, UTF-8 glyphs, wrap after the last column). Glyphs
// are read back into code page 437 bytes and SGR colours into PC attributes,
// so that a replay can be compared with the frame that was meant.
#ifndef LISTPAGE_TESTS_TERMINAL_REPLAY_H_
#define LISTPAGE_TESTS_TERMINAL_REPLAY_H_

#include <algorithm>
#include <string>
#include <vector>

#include "platform/terminal_frame.h"
#include "records/screen_image.h"
#include "text/code_page.h"

struct ReplayCell {
  int Character = -1;  // a code page 437 byte; -1 for a glyph that is not one
  int Attribute = -1;  // a PC attribute; -1 while in the terminal's default colours
  bool operator==(const ReplayCell&) const = default;
};

struct TerminalReplay {
  int Rows = 25;
  int Columns = 80;
  std::vector<ReplayCell> Cells;  // Rows x Columns
  int CursorRow = 1;
  int CursorColumn = 1;
  bool CursorVisible = true;
  bool PendingWrap = false;
  int Foreground = -1;  // ANSI colour numbers, -1 for the default
  int Background = -1;
  bool Blink = false;
  std::string Unknown;  // the sequences it could not read, for the test to show
};

inline int ReplayAttribute(const TerminalReplay& t) {
  if (t.Foreground < 0 && t.Background < 0 && !t.Blink) return -1;
  const int fg = t.Foreground < 0 ? 7 : (t.Foreground & 8) | PcColour(t.Foreground);
  const int bg = t.Background < 0 ? 0 : PcColour(t.Background);
  return fg | (bg << 4) | (t.Blink ? 0x80 : 0);
}

inline TerminalReplay StartReplay(int rows = ScreenRows, int columns = ScreenColumns) {
  TerminalReplay t;
  t.Rows = rows;
  t.Columns = columns;
  t.Cells.assign(static_cast<size_t>(rows * columns), ReplayCell());
  return t;
}

inline void ReplayBytes(TerminalReplay& t, const std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
      if (end >= bytes.size()) {
        t.Unknown += bytes.substr(i);
        return;
      }
      const std::string params = bytes.substr(i + 2, end - i - 2);
      const char final = bytes[end];
      std::vector<int> numbers;
      const bool isPrivate = !params.empty() && params[0] == '?';
      {
        std::string current;
        for (const char p : isPrivate ? params.substr(1) : params) {
          if (p == ';') {
            numbers.push_back(current.empty() ? 0 : std::stoi(current));
            current.clear();
          } else {
            current.push_back(p);
          }
        }
        if (!current.empty() || !numbers.empty())
          numbers.push_back(current.empty() ? 0 : std::stoi(current));
      }
      if (isPrivate && numbers == std::vector<int>{25} && (final == 'h' || final == 'l')) {
        t.CursorVisible = final == 'h';
      } else if (!isPrivate && final == 'H') {
        const int row = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1;
        const int column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
        t.CursorRow = std::min(row, t.Rows);
        t.CursorColumn = std::min(column, t.Columns);
        t.PendingWrap = false;
      } else if (!isPrivate && final == 'J' && numbers == std::vector<int>{2}) {
        t.Cells.assign(t.Cells.size(), ReplayCell{0x20, ReplayAttribute(t)});
      } else if (!isPrivate && final == 'm') {
        if (numbers.empty()) numbers.push_back(0);
        for (const int n : numbers) {
          if (n == 0) {
            t.Foreground = t.Background = -1;
            t.Blink = false;
          } else if (n >= 30 && n <= 37) {
            t.Foreground = n - 30;
          } else if (n >= 90 && n <= 97) {
            t.Foreground = n - 90 + 8;
          } else if (n >= 40 && n <= 47) {
            t.Background = n - 40;
          } else if (n == 5) {
            t.Blink = true;
          } else {
            t.Unknown += "SGR " + std::to_string(n) + " ";
          }
        }
      } else {
        t.Unknown += bytes.substr(i, end - i + 1);
      }
      i = end + 1;
      continue;
    }
    if (c < 0x20 || c == 0x7f) {
      t.Unknown += "control " + std::to_string(c) + " ";
      ++i;
      continue;
    }
    const int character = ReadGlyph(bytes, i);  // the space reads back as 0x20, not 0x00
    if (t.PendingWrap) {
      t.PendingWrap = false;
      t.CursorColumn = 1;
      if (t.CursorRow < t.Rows) ++t.CursorRow;  // scrolling is never meant
    }
    ReplayCell& cell =
        t.Cells[static_cast<size_t>((t.CursorRow - 1) * t.Columns + t.CursorColumn - 1)];
    cell.Character = character;
    cell.Attribute = ReplayAttribute(t);
    if (t.CursorColumn < t.Columns) {
      ++t.CursorColumn;
    } else {
      t.PendingWrap = true;
    }
  }
}

// The replayed cell at a 1-based position.
inline ReplayCell ReplayCellAt(const TerminalReplay& t, int row, int column) {
  return t.Cells[static_cast<size_t>((row - 1) * t.Columns + column - 1)];
}

// True when the replay shows `frame` in its top-left cells (clipped to the
// terminal), with the frame's cursor (kept inside the terminal) and its
// visibility. A 0x00 character shows as a space.
inline bool ReplayShows(const TerminalReplay& t, const ScreenImage& frame,
                        std::string* difference = nullptr) {
  for (int row = 1; row <= std::min(t.Rows, ScreenRows); ++row) {
    for (int column = 1; column <= std::min(t.Columns, ScreenColumns); ++column) {
      const ScreenCell& cell =
          frame.Cells[static_cast<size_t>((row - 1) * ScreenColumns + column - 1)];
      const ReplayCell shown = ReplayCellAt(t, row, column);
      const int character = cell.Character == 0 ? 0x20 : cell.Character;
      if (shown.Character != character || shown.Attribute != cell.Attribute) {
        if (difference != nullptr) {
          *difference = "cell " + std::to_string(row) + "," + std::to_string(column) + " shows " +
                        std::to_string(shown.Character) + "/" + std::to_string(shown.Attribute) +
                        ", meant " + std::to_string(character) + "/" +
                        std::to_string(cell.Attribute);
        }
        return false;
      }
    }
  }
  const int row = std::clamp(frame.Cursor.Row, 1, t.Rows);
  const int column = std::clamp(frame.Cursor.Column, 1, t.Columns);
  if (t.CursorRow != row || t.CursorColumn != column || t.CursorVisible != frame.Cursor.Visible) {
    if (difference != nullptr) {
      *difference = "cursor " + std::to_string(t.CursorRow) + "," + std::to_string(t.CursorColumn) +
                    (t.CursorVisible ? " shown" : " hidden");
    }
    return false;
  }
  return true;
}

#endif  // LISTPAGE_TESTS_TERMINAL_REPLAY_H_
