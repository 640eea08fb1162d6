// What an 80x25 PC text screen shows at one moment: its cells and its
// cursor. The screen model (console/screen.h) is one, the terminal display
// (platform/terminal_display.h) shows one, and the menu previewer draws its
// pages into them; all of them count rows and columns with these sizes.
//
// Cell (row, column), both 1-based, is Cells[(row - 1) * 80 + (column - 1)].
#ifndef LISTPAGE_RECORDS_SCREEN_IMAGE_H_
#define LISTPAGE_RECORDS_SCREEN_IMAGE_H_

#include <array>

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;
constexpr int ScreenCellCount = ScreenRows * ScreenColumns;

struct ScreenCell {
  unsigned char Character = 0x20;  // code page 437 (text/code_page.h)
  unsigned char Attribute = 7;     // PC text attribute: background high, foreground low
  bool operator==(const ScreenCell&) const = default;
};

struct ScreenCursor {
  int Row = 1;
  int Column = 1;
  bool Visible = true;
};

// Blank: spaces in attribute 7, the cursor visible at row 1, column 1.
struct ScreenImage {
  std::array<ScreenCell, ScreenCellCount> Cells;
  ScreenCursor Cursor;
};

#endif  // LISTPAGE_RECORDS_SCREEN_IMAGE_H_
