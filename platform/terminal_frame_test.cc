/*
 * Checks the terminal bytes in two ways. Small updates are compared with exact strings, which pins
 * down how few moves and colours are sent. Whole and random frames are replayed through
 * TerminalReplay and compared with the image, which shows that the bytes have the right effect.
 * Many cases start from BlankFrame, whose cursor is hidden, so their expected strings hold no
 * sequence that hides or shows it.
 */
#include "platform/terminal_frame.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/terminal_replay.h"

namespace {

std::string Selection(unsigned char attribute) {
  std::string out;
  AppendAttributeSelection(attribute, out);
  return out;
}

// Two rows worked through: 123 is 0x7B, so bit 3 and colour 3 give 90 + 6 = 96 on 47. 0xE9 has
// foreground 9, giving 90 + 4 = 94, background 6, giving 43, and bit 7 adds the 5.
TEST(TerminalFrame, AttributesBecomeSgrColours) {
  const struct {
    unsigned char Attribute;
    const char* Sgr;
  } cases[] = {
      {1, "\x1b[0;34;40m"},      {7, "\x1b[0;37;40m"},      {8, "\x1b[0;90;40m"},
      {112, "\x1b[0;30;47m"},    {113, "\x1b[0;34;47m"},    {123, "\x1b[0;96;47m"},
      {126, "\x1b[0;93;47m"},    {127, "\x1b[0;97;47m"},    {0x00, "\x1b[0;30;40m"},
      {0x4C, "\x1b[0;91;41m"},   {0x26, "\x1b[0;33;42m"},   {0x35, "\x1b[0;35;46m"},
      {0x9E, "\x1b[0;93;44;5m"}, {0xE9, "\x1b[0;94;43;5m"}, {0xFF, "\x1b[0;97;47;5m"},
  };
  // The int makes a failure print the attribute as a number, not as a character.
  for (const auto& c : cases) EXPECT_EQ(Selection(c.Attribute), c.Sgr) << int{c.Attribute};
}

// A frame of attribute-7 blanks with a hidden cursor at (1, 1).
ScreenImage BlankFrame() {
  ScreenImage frame;
  frame.Cursor.Visible = false;
  return frame;
}

// Row and column count from 1, as in the escape sequences: (3, 5) is cell 2 * 80 + 4 = 164.
void Put(ScreenImage& frame, int row, int column, unsigned char character,
         unsigned char attribute) {
  frame.Cells[static_cast<size_t>((row - 1) * ScreenColumns + column - 1)] =
      ScreenCell{character, attribute};
}

std::string Update(const ScreenImage& last, const ScreenImage& next, int rows = 25,
                   int columns = 80) {
  std::string out;
  AppendFrameUpdate(&last, next, rows, columns, out);
  return out;
}

TEST(TerminalFrame, UpdateSendsOnlyTheChangedCells) {
  const ScreenImage last = BlankFrame();
  // Equal frames must give no bytes at all, not even a cursor move.
  EXPECT_EQ(Update(last, last), "");

  ScreenImage next = last;
  Put(next, 3, 5, 0xDB, 1);
  // The closing move to 1;1 is the frame's own cursor, which the glyph had carried away.
  EXPECT_EQ(Update(last, next), "\x1b[3;5H\x1b[0;34;40m█\x1b[0m\x1b[1;1H");

  // A run of cells: one move; a new colour only where it changes.
  Put(next, 3, 6, 'A', 1);
  Put(next, 3, 7, 'B', 112);
  EXPECT_EQ(Update(last, next), "\x1b[3;5H\x1b[0;34;40m█A\x1b[0;30;47mB\x1b[0m\x1b[1;1H");

  // An unchanged cell between two changes costs a move.
  next = last;
  Put(next, 3, 5, 'A', 7);
  Put(next, 3, 7, 'B', 7);
  // After A the pen stands at column 6, so B at column 7 needs a move. Its colour is still
  // selected and is not sent again.
  EXPECT_EQ(Update(last, next), "\x1b[3;5H\x1b[0;37;40mA\x1b[3;7HB\x1b[0m\x1b[1;1H");

  // A changed attribute alone is a change.
  next = last;
  Put(next, 25, 80, 0x20, 112);
  EXPECT_EQ(Update(last, next), "\x1b[25;80H\x1b[0;30;47m \x1b[0m\x1b[1;1H");
}

TEST(TerminalFrame, CursorIsHiddenWhileCellsAreWritten) {
  ScreenImage last = BlankFrame();
  last.Cursor.Visible = true;
  ScreenImage next = last;
  next.Cursor.Row = 6;
  next.Cursor.Column = 1;
  // With no cell sent, the cursor simply moves and is never hidden.
  EXPECT_EQ(Update(last, next), "\x1b[6;1H");
  Put(next, 1, 1, 'x', 7);
  EXPECT_EQ(Update(last, next), "\x1b[?25l\x1b[1;1H\x1b[0;37;40mx\x1b[0m\x1b[6;1H\x1b[?25h");
  next = last;
  next.Cursor.Visible = false;
  EXPECT_EQ(Update(last, next), "\x1b[?25l");
  // The arguments are swapped here, so the update goes from hidden back to visible.
  EXPECT_EQ(Update(next, last), "\x1b[?25h");
}

TEST(TerminalFrame, NoGlyphFollowsTheLastColumnWithoutAMove) {
  // A terminal waits to wrap after its last column; the next row is always
  // reached by a move, whatever the terminal would do.
  const ScreenImage last = BlankFrame();
  ScreenImage next = last;
  Put(next, 1, 80, 'a', 7);
  Put(next, 2, 1, 'b', 7);
  EXPECT_EQ(Update(last, next), "\x1b[1;80H\x1b[0;37;40ma\x1b[2;1Hb\x1b[0m\x1b[1;1H");
  // On 120 columns the pen is known to stand at column 81 of row 1, which is still not the start
  // of row 2, so the bytes are the same.
  EXPECT_EQ(Update(last, next, 25, 120), "\x1b[1;80H\x1b[0;37;40ma\x1b[2;1Hb\x1b[0m\x1b[1;1H");
}

TEST(TerminalFrame, SmallTerminalShowsTheTopLeftCells) {
  const ScreenImage last = BlankFrame();
  ScreenImage next = last;
  Put(next, 25, 1, 'x', 7);
  Put(next, 1, 75, 'y', 7);
  next.Cursor.Row = 25;
  next.Cursor.Column = 80;
  // Both changed cells lie outside 24 by 70, so neither a glyph nor a colour reset is sent. Only
  // the cursor moves, held back from 25;80 to 24;70.
  EXPECT_EQ(Update(last, next, 24, 70), "\x1b[24;70H");
}

TEST(TerminalFrame, FirstFramePaintsEveryCell) {
  ScreenImage frame = BlankFrame();
  Put(frame, 1, 1, 0x00, 0x1F);
  Put(frame, 12, 40, 0xB3, 0xF0);
  std::string out;
  AppendFrameUpdate(nullptr, frame, 25, 80, out);
  TerminalReplay replay = StartReplay();
  ReplayBytes(replay, out);
  std::string difference;
  EXPECT_TRUE(ReplayShows(replay, frame, &difference)) << difference;
  EXPECT_EQ(replay.Unknown, "");
  // The last 10 bytes are the 4 of the colour reset and the 6 of the move to 1;1. The cursor stays
  // hidden, so nothing follows them.
  EXPECT_EQ(out.rfind("\x1b[0m"), out.size() - 4 - 6) << "colours reset before the cursor";
}

// Random frames one after another: the terminal always shows the latest.
TEST(TerminalFrame, UpdatesKeepTheTerminalInStep) {
  // The fixed seed repeats the same numbers in every run, so a failing step can be reproduced.
  std::mt19937 random(4);
  // The sizes are the exact screen, one row too few, larger both ways, and clipped both ways.
  for (const auto& [rows, columns] :
       {std::pair{25, 80}, std::pair{24, 80}, std::pair{30, 132}, std::pair{10, 40}}) {
    TerminalReplay replay = StartReplay(rows, columns);
    ScreenImage last = BlankFrame();
    // The clear and the first full frame stay in `out` and are replayed together with the update
    // of step 0.
    std::string out = TerminalClearBytes;
    AppendFrameUpdate(nullptr, last, rows, columns, out);
    for (int step = 0; step < 200; ++step) {
      ScreenImage next = last;
      // From 0 to 59 changes, so some steps may alter nothing but the cursor. The same cell can be
      // hit twice.
      const int changes = static_cast<int>(random() % 60);
      for (int k = 0; k < changes; ++k) {
        // Mostly a few attributes, as a real screen has.
        const unsigned char attribute =
            random() % 4 == 0 ? static_cast<unsigned char>(random()) : (random() % 2 ? 112 : 127);
        next.Cells[random() % ScreenCellCount] =
            ScreenCell{static_cast<unsigned char>(random()), attribute};
      }
      // Rows run from 0 to 26 and columns from 0 to 81, one past the screen on either side, so
      // that holding the cursor inside the terminal is tested too.
      next.Cursor.Row = static_cast<int>(random() % 27);
      next.Cursor.Column = static_cast<int>(random() % 82);
      next.Cursor.Visible = random() % 2 == 0;
      AppendFrameUpdate(&last, next, rows, columns, out);
      ReplayBytes(replay, out);
      // The replay keeps its state between steps, so bytes already replayed must not be sent to it
      // again.
      out.clear();
      std::string difference;
      ASSERT_TRUE(ReplayShows(replay, next, &difference))
          << rows << "x" << columns << " step " << step << ": " << difference;
      // Between frames the terminal is in its default colours.
      ASSERT_EQ(ReplayAttribute(replay), -1);
      last = next;
    }
    EXPECT_EQ(replay.Unknown, "");
  }
}

}  // namespace
