/*
 * Keeps a text screen as an array of cells, each a character and a colour attribute, with a cursor
 * beside it, and carries out the drawing on it. Rows and columns count from 1, and what falls
 * outside the screen is cut off, with positions worked out in 64 bits. The operations that change
 * the screen open a ChangeScope and leave the cells to the helpers in the unnamed namespace, which
 * open none and so can be combined within one change.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstdint>

namespace {

// The six frame characters of a style: vertical, horizontal, top-left,
// top-right, bottom-left, bottom-right.
struct FrameCharacters {
  unsigned char Vertical, Horizontal, TopLeft, TopRight, BottomLeft, BottomRight;
};

// Indexed by the style number. Entry 0 repeats style 1, and DrawBox sends every number outside 1
// to 8 there.
constexpr FrameCharacters FrameStyles[9] = {
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9},  // every style other than 2 to 8
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9},  // 1
    {0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC},  // 2
    {0xBA, 0xC4, 0xD6, 0xB7, 0xD3, 0xBD},  // 3
    {0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE},  // 4
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},  // 5
    {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},  // 6
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},  // 7
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},  // 8
};

// Keeps the low eight bits, so 0x11E becomes 0x1E and -1 becomes 255. Special values such as 0 and
// 255 are tested after this cut.
unsigned char Byte(int value) {
  return static_cast<unsigned char>(value & 0xFF);
}

// Holds the display off while an operation changes the screen.
struct ChangeScope {
  Screen& Changed;
  explicit ChangeScope(Screen& screen) : Changed(screen) { BeginScreenChange(screen); }
  // Ending the change in the destructor covers every way out of an operation.
  ~ChangeScope() { EndScreenChange(Changed); }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;
};

// The cell at a position given in 64 bits, so that no argument overflows;
// null outside the screen.
ScreenCell* Cell(Screen& screen, int64_t row, int64_t column) {
  if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return nullptr;
  // Cells lie row after row: with 80 columns, row 2, column 1 is cell 80.
  return &screen.Cells[static_cast<size_t>((row - 1) * ScreenColumns + (column - 1))];
}

// A rectangle cut to the screen; empty when nothing of it is on the screen.
struct Rectangle {
  int Top, Left, Bottom, Right;
  bool Empty() const { return Top > Bottom || Left > Right; }
};

// Top and left may go one past the screen, and bottom and right down to 0, so that a rectangle
// wholly outside comes out empty and is not pulled onto the edge. On 25 rows, rows 30 to 40 become
// 26 to 25.
Rectangle CutToScreen(int64_t top, int64_t left, int64_t bottom, int64_t right) {
  return Rectangle{static_cast<int>(std::clamp<int64_t>(top, 1, ScreenRows + 1)),
                   static_cast<int>(std::clamp<int64_t>(left, 1, ScreenColumns + 1)),
                   static_cast<int>(std::clamp<int64_t>(bottom, 0, ScreenRows)),
                   static_cast<int>(std::clamp<int64_t>(right, 0, ScreenColumns))};
}

void PlaceCursor(Screen& screen, int64_t row, int64_t column) {
  screen.Cursor.Row = static_cast<int>(std::clamp<int64_t>(row, 1, ScreenRows));
  screen.Cursor.Column = static_cast<int>(std::clamp<int64_t>(column, 1, ScreenColumns));
}

// Here start is a cell number from 0 and may be negative: -3 skips the first three bytes. Text
// that passes the last column goes on in the next row, and what passes the last cell is dropped
// without scrolling.
void Write(Screen& screen, std::string_view text, int64_t start, unsigned char attribute) {
  // Only the bytes whose cell numbers fall on the screen.
  const int64_t length = static_cast<int64_t>(text.size());
  const int64_t first = std::max<int64_t>(0, -start);
  const int64_t end = std::min<int64_t>(length, ScreenCellCount - start);
  for (int64_t k = first; k < end; ++k) {
    ScreenCell& cell = screen.Cells[static_cast<size_t>(start + k)];
    cell.Character = static_cast<unsigned char>(text[static_cast<size_t>(k)]);
    cell.Attribute = attribute;
  }
}

// The area must come from CutToScreen, because the cell pointer is used without a test for null.
// Characters stay as they are.
void PaintRect(Screen& screen, const Rectangle& area, unsigned char attribute) {
  for (int row = area.Top; row <= area.Bottom; ++row) {
    for (int column = area.Left; column <= area.Right; ++column) {
      Cell(screen, row, column)->Attribute = attribute;
    }
  }
}

void Scroll(Screen& screen, const Rectangle& area, int lines) {
  if (area.Empty() || lines <= 0) return;
  const int height = area.Bottom - area.Top + 1;
  const int moved = std::min(lines, height);
  // Goes from the top down, so each line is read before it is overwritten. When lines is at least
  // the height, nothing is copied and the whole area is blanked.
  for (int row = area.Top; row <= area.Bottom - moved; ++row) {
    // The end is the last cell plus one; asking Cell for column Right + 1 would give null at the
    // screen's right edge.
    std::copy(Cell(screen, row + moved, area.Left), Cell(screen, row + moved, area.Right) + 1,
              Cell(screen, row, area.Left));
  }
  for (int row = area.Bottom - moved + 1; row <= area.Bottom; ++row) {
    for (int column = area.Left; column <= area.Right; ++column) {
      // Only the character is blanked. The freed lines keep their colours, which the heading test
      // counts on.
      Cell(screen, row, column)->Character = 0x20;
    }
  }
}

// Puts a frame character, with the frame attribute unless that is 0.
void PutFrame(Screen& screen, int64_t row, int64_t column, unsigned char character,
              unsigned char attribute) {
  ScreenCell* cell = Cell(screen, row, column);
  // Skipping cells outside lets a box that lies partly off the screen show the part that is on it.
  if (cell == nullptr) return;
  cell->Character = character;
  if (attribute != 0) cell->Attribute = attribute;
}

}  // namespace

Screen& TheScreen() {
  // Made at the first call and then shared by all callers.
  static Screen screen;
  return screen;
}

ScreenCell CellAt(const Screen& screen, int row, int column) {
  if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return ScreenCell();
  return screen.Cells[static_cast<size_t>((row - 1) * ScreenColumns + (column - 1))];
}

void WriteAt(Screen& screen, std::string_view text, int row, int column, int attribute) {
  if (text.empty()) return;
  ChangeScope scope(screen);
  // The column is not checked against the row's end: row 1, column 81 is cell 80, the start of row
  // 2.
  Write(screen, text, (int64_t{row} - 1) * ScreenColumns + (int64_t{column} - 1), Byte(attribute));
}

void WriteCentered(Screen& screen, std::string_view text, int row, int left, int right,
                   int attribute) {
  const int64_t width = int64_t{right} - left + 1;
  const int64_t length = static_cast<int64_t>(text.size());
  // A text wider than the space is not shown at all, rather than cut.
  if (length == 0 || length > width) return;
  // An odd spare column goes to the right: 21 characters in columns 1 to 80 start at 30, with 29
  // columns free before them and 30 after.
  const int64_t start = left + (width - length) / 2;
  ChangeScope scope(screen);
  Write(screen, text, (int64_t{row} - 1) * ScreenColumns + (start - 1), Byte(attribute));
}

void DrawBox(Screen& screen, int top, int left, int bottom, int right, int frameAttribute,
             int frameStyle, int fillAttribute, int shadow) {
  ChangeScope scope(screen);
  const unsigned char fill = Byte(fillAttribute);
  // The fill comes first and covers the frame's cells too, so a frame attribute of 0 takes on the
  // fill colour. A fill of 0 leaves the inside as it was.
  if (fill != 0) {
    const Rectangle area = CutToScreen(top, left, bottom, right);
    for (int row = area.Top; row <= area.Bottom; ++row) {
      for (int column = area.Left; column <= area.Right; ++column) {
        *Cell(screen, row, column) = ScreenCell{0x20, fill};
      }
    }
  }

  const FrameCharacters& frame = FrameStyles[frameStyle >= 1 && frameStyle <= 8 ? frameStyle : 0];
  const unsigned char attribute = Byte(frameAttribute);
  // The frame's columns and rows are cut to the screen so that no loop runs
  // over columns or rows that are not there.
  const Rectangle inner =
      CutToScreen(int64_t{top} + 1, int64_t{left} + 1, int64_t{bottom} - 1, int64_t{right} - 1);
  for (const bool isTop : {true, false}) {
    const int row = isTop ? top : bottom;
    PutFrame(screen, row, left, isTop ? frame.TopLeft : frame.BottomLeft, attribute);
    // Without this test a top or bottom edge off the screen would still run through all its
    // columns for nothing.
    if (row >= 1 && row <= ScreenRows) {
      for (int column = inner.Left; column <= inner.Right; ++column) {
        PutFrame(screen, row, column, frame.Horizontal, attribute);
      }
    }
    PutFrame(screen, row, right, isTop ? frame.TopRight : frame.BottomRight, attribute);
  }
  for (int row = inner.Top; row <= inner.Bottom; ++row) {
    PutFrame(screen, row, left, frame.Vertical, attribute);
    PutFrame(screen, row, right, frame.Vertical, attribute);
  }

  // The shadow recolours the row below and two columns to the right, and keeps the characters
  // there. A box from 5,10 to 8,20 darkens row 9, columns 11 to 22, and columns 21 to 22 of rows 6
  // to 9; the cursor then goes to 9,22. Without a shadow the cursor stays.
  if (shadow != 0) {
    PaintRect(screen,
              CutToScreen(int64_t{bottom} + 1, int64_t{left} + 1, int64_t{bottom} + 1,
                          int64_t{right} + 2),
              8);
    PaintRect(
        screen,
        CutToScreen(int64_t{top} + 1, int64_t{right} + 1, int64_t{bottom} + 1, int64_t{right} + 2),
        8);
    PlaceCursor(screen, int64_t{bottom} + 1, int64_t{right} + 2);
  }
}

void PaintAttribute(Screen& screen, int top, int left, int bottom, int right, int attribute) {
  const Rectangle area = CutToScreen(top, left, bottom, right);
  if (area.Empty()) return;
  ChangeScope scope(screen);
  PaintRect(screen, area, Byte(attribute));
}

void ClearRect(Screen& screen, int top, int left, int bottom, int right, int attribute) {
  const Rectangle area = CutToScreen(top, left, bottom, right);
  if (area.Empty()) return;
  ChangeScope scope(screen);
  const unsigned char value = Byte(attribute);
  for (int row = area.Top; row <= area.Bottom; ++row) {
    for (int column = area.Left; column <= area.Right; ++column) {
      ScreenCell* cell = Cell(screen, row, column);
      cell->Character = 0x20;
      // The value 255 keeps the colours and clears only the characters.
      if (value != 255) cell->Attribute = value;
    }
  }
}

void ScrollUp(Screen& screen, int top, int left, int bottom, int right, int lines, int page) {
  static_cast<void>(page);
  const Rectangle area = CutToScreen(top, left, bottom, right);
  if (area.Empty() || lines <= 0) return;
  ChangeScope scope(screen);
  Scroll(screen, area, lines);
}

// The cursor goes home, but whether it is visible does not change.
void ClearScreen(Screen& screen) {
  ChangeScope scope(screen);
  screen.Cells.fill(ScreenCell{0x20, 7});
  screen.Cursor.Row = 1;
  screen.Cursor.Column = 1;
}

void SetCursor(Screen& screen, int row, int column, int visible) {
  ChangeScope scope(screen);
  PlaceCursor(screen, row, column);
  // Only 1 shows the cursor; any other value hides it.
  screen.Cursor.Visible = visible == 1;
}

int CursorRow(const Screen& screen) {
  return screen.Cursor.Row;
}

void MoveCursorToNextLine(Screen& screen) {
  ChangeScope scope(screen);
  if (screen.Cursor.Row < ScreenRows) {
    ++screen.Cursor.Row;
  } else {
    // On the last row the cursor stays and the whole screen moves up one line instead. Scroll is
    // called directly because the change is already open here.
    Scroll(screen, Rectangle{1, 1, ScreenRows, ScreenColumns}, 1);
  }
  screen.Cursor.Column = 1;
}
