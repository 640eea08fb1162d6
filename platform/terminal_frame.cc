/*
 * Turns the difference between two screen images into ANSI bytes appended to the caller's string.
 * AppendFrameUpdate walks the visible cells in row order, tracking where the terminal's pen stands
 * and which attribute is selected, so that moves and colours are sent only when needed. Cursor
 * position and visibility come last.
 */
#include "platform/terminal_frame.h"

#include <algorithm>

#include "text/code_page.h"

namespace {

// Needs n to be zero or more. Digits come out lowest first and are pushed in reverse; the do loop
// makes 0 give "0".
void AppendNumber(int n, std::string& out) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out.push_back(digits[--count]);
}

// CUP to a 1-based row and column.
void AppendCursorMove(int row, int column, std::string& out) {
  out += "\x1b[";
  AppendNumber(row, out);
  out.push_back(';');
  AppendNumber(column, out);
  out.push_back('H');
}

}  // namespace

void AppendAttributeSelection(unsigned char attribute, std::string& out) {
  const int foreground = ((attribute & 0x08) ? 90 : 30) + AnsiColour(attribute);
  // Bit 7 is still in the shifted value, but AnsiColour masks it off: 0x9E gives 9, then PC colour
  // 1, ANSI 4, so 44.
  const int background = 40 + AnsiColour(attribute >> 4);
  out += "\x1b[0;";
  AppendNumber(foreground, out);
  out.push_back(';');
  AppendNumber(background, out);
  if (attribute & 0x80) out += ";5";
  out.push_back('m');
}

void AppendFrameUpdate(const ScreenImage* last, const ScreenImage& next, int rows, int columns,
                       std::string& out) {
  // The clamps of the cursor below need an upper bound of at least 1.
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  const int shownRows = std::min(rows, ScreenRows);
  const int shownColumns = std::min(columns, ScreenColumns);

  bool sentCells = false;
  // Where the next glyph would land, 0-based; -1 when not known (before the
  // first move, and after the terminal's last column, where a terminal waits
  // to wrap).
  int penRow = -1;
  int penColumn = -1;
  int penAttribute = -1;
  for (int row = 0; row < shownRows; ++row) {
    for (int column = 0; column < shownColumns; ++column) {
      // Cells are indexed by the frame's width of ScreenColumns, even when the terminal is
      // narrower.
      const int number = row * ScreenColumns + column;
      const ScreenCell& cell = next.Cells[number];
      if (last != nullptr && last->Cells[number] == cell) continue;
      if (!sentCells) {
        sentCells = true;
        if (last == nullptr || last->Cursor.Visible) out += "\x1b[?25l";
      }
      if (row != penRow || column != penColumn) AppendCursorMove(row + 1, column + 1, out);
      // The -1 at the start equals no attribute, so the first cell sent always selects its
      // colours. Moves leave the selection as it is.
      if (cell.Attribute != penAttribute) {
        AppendAttributeSelection(cell.Attribute, out);
        penAttribute = cell.Attribute;
      }
      AppendGlyph(cell.Character, out);
      penRow = row;
      penColumn = column + 1;
      // On 80 columns, writing column 79 makes penColumn 80, so the next cell sent gets a move of
      // its own.
      if (penColumn >= columns) penRow = -1;
    }
  }
  if (sentCells) out += "\x1b[0m";

  const int cursorRow = std::clamp(next.Cursor.Row, 1, rows);
  const int cursorColumn = std::clamp(next.Cursor.Column, 1, columns);
  // Sent glyphs have dragged the cursor along, so it must be put back even when the frame's cursor
  // did not change.
  if (sentCells || last == nullptr || last->Cursor.Row != next.Cursor.Row ||
      last->Cursor.Column != next.Cursor.Column) {
    AppendCursorMove(cursorRow, cursorColumn, out);
  }
  // The terminal's cursor is hidden now if cells were sent, else as `last`
  // left it (unknown without `last`).
  const bool knownHidden = sentCells || (last != nullptr && !last->Cursor.Visible);
  // After cells were sent, a visible cursor is therefore shown again, while a hidden one needs no
  // bytes.
  const bool knownShown = !sentCells && last != nullptr && last->Cursor.Visible;
  if (next.Cursor.Visible && !knownShown) out += "\x1b[?25h";
  if (!next.Cursor.Visible && !knownHidden) out += "\x1b[?25l";
}
