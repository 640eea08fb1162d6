/*
 * Checks the screen model's drawing, scrolling, cursor and line-end operations on screens held in
 * memory. The drawing tests start mainly from a patterned screen, run an operation and compare the
 * set of changed positions with the rectangle or list that was meant, so a stray write shows up as
 * well as a missing one. Rows and columns count from 1 and rectangles include both ends. Extreme
 * arguments are tried as well: they must be cut to the screen or ignored, never reach outside the
 * cells.
 */
#include "console/screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <set>
#include <utility>

#include "tests/screen_picture.h"
#include "tests/temp_folder.h"

namespace {

using Position = std::pair<int, int>;

// A screen in which every cell differs from its neighbours, so that a test
// sees exactly which cells an operation touched.
Screen PatternScreen() {
  Screen screen;
  for (int n = 0; n < ScreenCellCount; ++n) {
    // Letters repeat every 26 cells and attributes every 7, so the cell one row down differs too:
    // cell 0 is 'a' with 0x10, cell 80 is 'c' with 0x13. A scroll by one row is therefore visible
    // everywhere. The pattern holds no blank and no attribute outside 0x10 to 0x16, so a cleared
    // or repainted cell in these tests counts as changed.
    screen.Cells[static_cast<size_t>(n)] = ScreenCell{static_cast<unsigned char>('a' + n % 26),
                                                      static_cast<unsigned char>(0x10 + n % 7)};
  }
  return screen;
}

// A cell rewritten with the character and attribute it already had does not show up here.
std::set<Position> ChangedCells(const Screen& before, const Screen& after) {
  std::set<Position> changed;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      if (!(CellAt(before, row, column) == CellAt(after, row, column)))
        changed.insert({row, column});
    }
  }
  return changed;
}

// Gives an empty set when the bottom or right edge lies before its opposite.
std::set<Position> Rect(int top, int left, int bottom, int right) {
  std::set<Position> cells;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) cells.insert({row, column});
  }
  return cells;
}

bool SameCells(const Screen& a, const Screen& b) {
  return a.Cells == b.Cells;
}

TEST(WriteAt, RunsOnIntoTheNextRowAndStoresEveryByte) {
  Screen screen = PatternScreen();
  const Screen before = screen;
  // Parked away from the text, so the checks below prove that WriteAt leaves the cursor where it
  // is.
  SetCursor(screen, 9, 9, 1);
  WriteAt(screen, "12345", 3, 78, 0x4E);
  EXPECT_EQ(ChangedCells(before, screen),
            (std::set<Position>{{3, 78}, {3, 79}, {3, 80}, {4, 1}, {4, 2}}));
  EXPECT_EQ(CharactersAt(screen, 3, 78, 5), "12345");
  EXPECT_EQ(CellAt(screen, 4, 2).Attribute, 0x4E);
  EXPECT_EQ(screen.Cursor.Row, 9);
  EXPECT_EQ(screen.Cursor.Column, 9);

  // The length is given because the text holds a NUL, at which a plain literal would end.
  const Text controls("\x1b[2J\r\n\0\x07\xff", 9);
  WriteAt(screen, controls, 10, 1, 7);
  EXPECT_EQ(CharactersAt(screen, 10, 1, 9), controls);
  EXPECT_EQ(GlyphsAt(screen, 10, 1, 9), "←[2J♪◙ •\u00A0") << "glyphs, not effects";

  const Screen again = screen;
  WriteAt(screen, "", 5, 5, 112);
  EXPECT_TRUE(SameCells(again, screen));
}

TEST(WriteAt, DropsWhatFallsOffTheScreen) {
  Screen screen = PatternScreen();
  const Screen before = screen;
  WriteAt(screen, "ABCDE", 25, 78, 7);
  EXPECT_EQ(ChangedCells(before, screen), (std::set<Position>{{25, 78}, {25, 79}, {25, 80}}));
  // Cell numbers before the first cell are dropped; the rest land in order.
  WriteAt(screen, Text(80, 'x') + "yz", 0, 1, 7);
  // Row 0, column 1 is cell -80: the 80 x's take cells -80 to -1 and the y lands in cell 0.
  EXPECT_EQ(CharactersAt(screen, 1, 1, 2), "yz");
  Screen other = PatternScreen();
  // The text is longer than the 2000 cells, so a position that wrapped round in 32-bit arithmetic
  // could leave a mark. Row 26, column 1 is the first cell past the end.
  for (const auto& [row, column] : {Position{INT_MIN, INT_MIN}, Position{INT_MAX, INT_MAX},
                                    Position{26, 1}, Position{INT_MIN, 1}, Position{1, INT_MAX}}) {
    WriteAt(other, Text(3000, 'q'), row, column, 7);
  }
  EXPECT_TRUE(SameCells(PatternScreen(), other));
}

TEST(WriteCentered, StartsLeftOfTheMiddleAndNeverCuts) {
  // The start is Left + (width - Length) / 2, rounded down: for 3 to 78 the width is 76, so length
  // 20 starts at 3 + 28 = 31 and length 21 at 3 + 27 = 30. A text wider than the space is not
  // written at all, as with 77.
  const struct {
    int Length, Left, Right, Start;  // Start 0: nothing written
  } cases[] = {
      {20, 3, 78, 31}, {21, 3, 78, 30}, {76, 3, 78, 3},  {77, 3, 78, 0},
      {0, 3, 78, 0},   {20, 2, 79, 31}, {21, 2, 79, 30}, {63, 2, 79, 9},
      {1, 5, 5, 5},    {2, 5, 5, 0},    {1, 6, 5, 0},
  };
  for (const auto& c : cases) {
    Screen screen = PatternScreen();
    WriteCentered(screen, Text(static_cast<size_t>(c.Length), '#'), 1, c.Left, c.Right, 113);
    const std::set<Position> changed = ChangedCells(PatternScreen(), screen);
    const std::set<Position> meant =
        c.Start == 0 ? std::set<Position>() : Rect(1, c.Start, 1, c.Start + c.Length - 1);
    EXPECT_EQ(changed, meant) << c.Length << " between " << c.Left << " and " << c.Right;
  }
}

TEST(DrawBox, FillsThenFrames) {
  Screen screen = PatternScreen();
  const Screen before = screen;
  // After the corners come the frame attribute, the frame style, the fill attribute and the shadow
  // switch. A fill attribute of 112 also blanks the inside; 0 leaves the inside alone.
  DrawBox(screen, 8, 10, 12, 20, 112, 1, 112, 0);
  EXPECT_EQ(ChangedCells(before, screen), Rect(8, 10, 12, 20));
  // The box starts in column 10, offset 9 in a row of one-byte letters; its eleven columns end at
  // 20, so the old row resumes at offset 20.
  EXPECT_EQ(CharacterRow(screen, 8).substr(9), "┌─────────┐" + CharacterRow(before, 8).substr(20));
  EXPECT_EQ(CharactersAt(screen, 12, 10, 11), "\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xd9");
  for (int row = 9; row <= 11; ++row) {
    EXPECT_EQ(CharactersAt(screen, row, 10, 11), "\xb3         \xb3");
  }
  for (const Position& cell : Rect(8, 10, 12, 20)) {
    EXPECT_EQ(CellAt(screen, cell.first, cell.second).Attribute, 112);
  }
  EXPECT_EQ(screen.Cursor.Row, 1);
  EXPECT_EQ(screen.Cursor.Column, 1);
}

TEST(DrawBox, AttributeZeroKeepsColoursAndCells) {
  Screen screen = PatternScreen();
  const Screen before = screen;
  DrawBox(screen, 2, 3, 5, 7, 0, 2, 0, 0);
  std::set<Position> frame = Rect(2, 3, 5, 7);
  // Taking out the inside leaves the 14 border cells: 5 x 4 less 3 x 2.
  for (const Position& inside : Rect(3, 4, 4, 6)) frame.erase(inside);
  EXPECT_EQ(ChangedCells(before, screen), frame);
  for (const Position& cell : frame) {
    EXPECT_EQ(CellAt(screen, cell.first, cell.second).Attribute,
              CellAt(before, cell.first, cell.second).Attribute);
  }
  EXPECT_EQ(CharactersAt(screen, 2, 3, 5), "\xc9\xcd\xcd\xcd\xbb");
  EXPECT_EQ(CharactersAt(screen, 3, 3, 1), "\xba");
  EXPECT_EQ(CharactersAt(screen, 5, 3, 5), "\xc8\xcd\xcd\xcd\xbc");
}

TEST(DrawBox, FrameStyles) {
  // Vertical, horizontal, top-left, top-right, bottom-left, bottom-right.
  const struct {
    int Style;
    const char* Characters;
  } cases[] = {
      {1, "\xb3\xc4\xda\xbf\xc0\xd9"},  {2, "\xba\xcd\xc9\xbb\xc8\xbc"},
      {3, "\xba\xc4\xd6\xb7\xd3\xbd"},  {4, "\xb3\xcd\xd5\xb8\xd4\xbe"},
      {5, "\xdb\xdb\xdb\xdb\xdb\xdb"},  {6, "\xb2\xb2\xb2\xb2\xb2\xb2"},
      {7, "\xb1\xb1\xb1\xb1\xb1\xb1"},  {8, "\xb0\xb0\xb0\xb0\xb0\xb0"},
      {0, "\xb3\xc4\xda\xbf\xc0\xd9"},  {9, "\xb3\xc4\xda\xbf\xc0\xd9"},
      {-1, "\xb3\xc4\xda\xbf\xc0\xd9"}, {INT_MAX, "\xb3\xc4\xda\xbf\xc0\xd9"},
  };
  // Styles outside 1 to 8 are expected to draw as style 1.
  for (const auto& c : cases) {
    Screen screen;
    // A box of 3 by 3 has one cell for each side and corner, so six reads give the characters in
    // the order of the table.
    DrawBox(screen, 1, 1, 3, 3, 112, c.Style, 112, 0);
    const Text drawn = CharactersAt(screen, 2, 1, 1) + CharactersAt(screen, 1, 2, 1) +
                       CharactersAt(screen, 1, 1, 1) + CharactersAt(screen, 1, 3, 1) +
                       CharactersAt(screen, 3, 1, 1) + CharactersAt(screen, 3, 3, 1);
    EXPECT_EQ(drawn, c.Characters) << "style " << c.Style;
    EXPECT_EQ(CharactersAt(screen, 2, 3, 1), CharactersAt(screen, 2, 1, 1));
    EXPECT_EQ(CharactersAt(screen, 3, 2, 1), CharactersAt(screen, 1, 2, 1));
  }
}

TEST(DrawBox, ShadowDarkensBelowAndRightAndMovesTheCursor) {
  Screen screen = PatternScreen();
  const Screen before = screen;
  DrawBox(screen, 2, 2, 4, 6, 112, 1, 0, 1);
  // The shadow lies one row below and two columns to the right: box rows 2 to 4 and columns 2 to 6
  // give row 5 from column 3, and columns 7 and 8 from row 3.
  std::set<Position> shadow = Rect(5, 3, 5, 8);
  for (const Position& cell : Rect(3, 7, 5, 8)) shadow.insert(cell);
  for (const Position& cell : shadow) {
    EXPECT_EQ(CellAt(screen, cell.first, cell.second).Attribute, 8);
    EXPECT_EQ(CellAt(screen, cell.first, cell.second).Character,
              CellAt(before, cell.first, cell.second).Character);
  }
  std::set<Position> changed = shadow;
  for (const Position& cell : Rect(2, 2, 4, 6)) {
    if (cell.first == 2 || cell.first == 4 || cell.second == 2 || cell.second == 6)
      changed.insert(cell);
  }
  EXPECT_EQ(ChangedCells(before, screen), changed);
  // The shadow leaves the cursor on its last cell: bottom + 1, right + 2.
  EXPECT_EQ(screen.Cursor.Row, 5);
  EXPECT_EQ(screen.Cursor.Column, 8);

  // At the screen's edge the shadow is cut and the cursor stays on the screen.
  DrawBox(screen, 20, 70, 25, 80, 112, 1, 112, 1);
  // Uncut, this would be row 26, column 82.
  EXPECT_EQ(screen.Cursor.Row, 25);
  EXPECT_EQ(screen.Cursor.Column, 80);
}

TEST(PaintAndClear, ChangeOnlyWhatTheySay) {
  Screen screen = PatternScreen();
  const Screen before = screen;
  PaintAttribute(screen, 3, 4, 5, 9, 127);
  EXPECT_EQ(ChangedCells(before, screen), Rect(3, 4, 5, 9));
  for (const Position& cell : Rect(3, 4, 5, 9)) {
    EXPECT_EQ(CellAt(screen, cell.first, cell.second).Attribute, 127);
    EXPECT_EQ(CellAt(screen, cell.first, cell.second).Character,
              CellAt(before, cell.first, cell.second).Character);
  }

  screen = before;
  // An attribute of 255 blanks the characters and keeps each cell's colours.
  ClearRect(screen, 3, 4, 5, 9, 255);
  for (const Position& cell : Rect(3, 4, 5, 9)) {
    EXPECT_EQ(CellAt(screen, cell.first, cell.second).Character, 0x20);
    EXPECT_EQ(CellAt(screen, cell.first, cell.second).Attribute,
              CellAt(before, cell.first, cell.second).Attribute);
  }
  ClearRect(screen, 3, 4, 5, 9, 112);
  EXPECT_EQ(ChangedCells(before, screen), Rect(3, 4, 5, 9));
  EXPECT_EQ(CellAt(screen, 5, 9), (ScreenCell{0x20, 112}));
}

TEST(ScrollUp, MovesTheRectangleOnly) {
  Screen screen = PatternScreen();
  const Screen before = screen;
  // With -1 as the last argument, the freed row keeps the attributes it had at that place instead
  // of taking those of the row that moved up.
  ScrollUp(screen, 8, 5, 17, 8, 1, -1);
  EXPECT_EQ(ChangedCells(before, screen), Rect(8, 5, 17, 8));
  for (int row = 8; row <= 16; ++row) {
    for (int column = 5; column <= 8; ++column) {
      EXPECT_EQ(CellAt(screen, row, column), CellAt(before, row + 1, column));
    }
  }
  for (int column = 5; column <= 8; ++column) {
    EXPECT_EQ(CellAt(screen, 17, column), (ScreenCell{0x20, CellAt(before, 17, column).Attribute}));
  }

  screen = before;
  ScrollUp(screen, 8, 5, 17, 8, 0, -1);
  EXPECT_TRUE(SameCells(before, screen));
  ScrollUp(screen, 8, 5, 17, 8, -3, -1);
  EXPECT_TRUE(SameCells(before, screen));

  // Three lines; and a count of the height or more blanks the whole rectangle.
  ScrollUp(screen, 2, 1, 6, 80, 3, -1);
  // Height 5 scrolled by 3: rows 5 and 6 move to 2 and 3, and rows 4 to 6 become blank.
  EXPECT_EQ(CellAt(screen, 2, 1), CellAt(before, 5, 1));
  EXPECT_EQ(CellAt(screen, 3, 80), CellAt(before, 6, 80));
  EXPECT_EQ(CellAt(screen, 4, 1), (ScreenCell{0x20, CellAt(before, 4, 1).Attribute}));
  screen = before;
  ScrollUp(screen, 2, 1, 6, 80, 99, -1);
  for (const Position& cell : Rect(2, 1, 6, 80)) {
    EXPECT_EQ(CellAt(screen, cell.first, cell.second),
              (ScreenCell{0x20, CellAt(before, cell.first, cell.second).Attribute}));
  }
}

TEST(Cursor, SetClearAndRead) {
  Screen screen = PatternScreen();
  const Screen before = screen;
  SetCursor(screen, 1, 80, 0);
  EXPECT_EQ(CursorRow(screen), 1);
  EXPECT_EQ(screen.Cursor.Column, 80);
  EXPECT_FALSE(screen.Cursor.Visible);
  SetCursor(screen, 5, 1, 1);
  EXPECT_EQ(CursorRow(screen), 5);
  EXPECT_TRUE(screen.Cursor.Visible);
  SetCursor(screen, 7, 2, 2);
  EXPECT_FALSE(screen.Cursor.Visible) << "only 1 shows the cursor";
  EXPECT_TRUE(SameCells(before, screen));

  ClearScreen(screen);
  EXPECT_EQ(CursorRow(screen), 1);
  EXPECT_EQ(screen.Cursor.Column, 1);
  EXPECT_FALSE(screen.Cursor.Visible) << "clearing keeps the visibility";
  // The cleared cells equal those of a newly made screen, attributes included.
  EXPECT_TRUE(SameCells(Screen(), screen));

  // Positions out of range are moved to the nearest edge, not ignored.
  SetCursor(screen, 0, 81, 1);
  EXPECT_EQ(CursorRow(screen), 1);
  EXPECT_EQ(screen.Cursor.Column, 80);
  SetCursor(screen, INT_MAX, INT_MIN, 1);
  EXPECT_EQ(CursorRow(screen), 25);
  EXPECT_EQ(screen.Cursor.Column, 1);
}

TEST(ConsoleNewLine, MovesTheCursorOnlyWhenOutputIsTheScreen) {
  Screen screen = PatternScreen();
  const Screen before = screen;
  SetCursor(screen, 8, 30, 0);
  ConsoleNewLine(screen);  // a test's screen: output goes nowhere
  EXPECT_EQ(CursorRow(screen), 8);
  EXPECT_EQ(screen.Cursor.Column, 30);

  TempFolder folder;
  const std::string path = folder.Path() + "/stdout";
  FILE* output = std::fopen(path.c_str(), "w+");
  ASSERT_NE(output, nullptr);
  screen.LineEndFd = fileno(output);
  ConsoleNewLine(screen);
  ConsoleNewLine(screen);
  EXPECT_EQ(CursorRow(screen), 8);
  char bytes[8] = {};
  // Reads through the descriptor from offset 0 with no flush of `output` first, so the line ends
  // must already be in the file and not in a stdio buffer.
  EXPECT_EQ(pread(fileno(output), bytes, sizeof bytes, 0), 4);
  EXPECT_EQ(std::string(bytes), "\r\n\r\n");
  std::fclose(output);

  screen.LineEndFd = -1;
  screen.LineEndMovesCursor = true;
  ConsoleNewLine(screen);
  EXPECT_EQ(CursorRow(screen), 9);
  EXPECT_EQ(screen.Cursor.Column, 1);
  EXPECT_TRUE(SameCells(before, screen));

  // On the last row the whole screen scrolls up, as a console does.
  SetCursor(screen, 25, 10, 0);
  ConsoleNewLine(screen);
  EXPECT_EQ(CursorRow(screen), 25);
  EXPECT_EQ(CellAt(screen, 1, 1), CellAt(before, 2, 1));
  EXPECT_EQ(CellAt(screen, 25, 3), (ScreenCell{0x20, CellAt(before, 25, 3).Attribute}));
}

TEST(Screen, AnyArgumentsStayOnTheScreen) {
  // Under the sanitizers, any write outside the cells fails the test.
  const int values[] = {INT_MIN, -1, 0, 1, 25, 26, 80, 81, INT_MAX};
  // One screen serves all 9 x 9 x 9 x 4 = 2916 combinations, so each operation also meets what the
  // earlier ones left behind, such as a moved cursor.
  Screen screen;
  for (const int a : values) {
    for (const int b : values) {
      for (const int c : values) {
        for (const int d : {INT_MIN, 2, 80, INT_MAX}) {
          DrawBox(screen, a, b, c, d, a, b, c, d);
          PaintAttribute(screen, a, b, c, d, a);
          ClearRect(screen, a, b, c, d, 255);
          ClearRect(screen, a, b, c, d, c);
          ScrollUp(screen, a, b, c, d, a, -1);
          ScrollUp(screen, a, b, c, d, d, -1);
        }
        WriteCentered(screen, "abc", a, b, c, 7);
        WriteAt(screen, "abc", a, b, c);
        SetCursor(screen, a, b, c);
        EXPECT_GE(CursorRow(screen), 1);
        EXPECT_LE(CursorRow(screen), 25);
      }
    }
  }
}

}  // namespace
