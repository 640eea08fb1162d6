#include "platform/terminal_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/terminal_replay.h"

namespace {

std::string Glyph(unsigned char character) {
  std::string out;
  AppendGlyph(character, out);
  return out;
}

std::string Selection(unsigned char attribute) {
  std::string out;
  AppendAttributeSelection(attribute, out);
  return out;
}

TEST(TerminalFrame, GlyphsAreCodePage437) {
  const struct {
    unsigned char Character;
    const char* Utf8;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x07, "•"},      {0x0A, "◙"}, {0x0D, "♪"},
      {0x1A, "→"}, {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "},      {'A', "A"},  {'~', "~"},
      {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0x9F, "ƒ"},      {0xA9, "⌐"}, {0xB0, "░"},
      {0xB3, "│"}, {0xBA, "║"}, {0xBF, "┐"}, {0xC0, "└"},      {0xC4, "─"}, {0xD9, "┘"},
      {0xDA, "┌"}, {0xDB, "█"}, {0xE0, "α"}, {0xE1, "ß"},      {0xE6, "µ"}, {0xF9, "∙"},
      {0xFA, "·"}, {0xFC, "ⁿ"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Glyph(c.Character), c.Utf8) << int{c.Character};
}

TEST(TerminalFrame, EveryByteHasItsOwnGlyph) {
  // Only NUL and the space look alike; every other byte is one distinct
  // character, so a slip in the table shows as a duplicate.
  std::set<std::string> seen;
  for (int b = 1; b < 256; ++b) {
    const std::string glyph = Glyph(static_cast<unsigned char>(b));
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " repeats " << glyph;
  }
}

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
  for (const auto& c : cases) EXPECT_EQ(Selection(c.Attribute), c.Sgr) << int{c.Attribute};
}

// A frame of attribute-7 blanks with a hidden cursor at (1, 1).
TerminalFrame BlankFrame() {
  TerminalFrame frame;
  frame.CursorVisible = false;
  return frame;
}

void Put(TerminalFrame& frame, int row, int column, unsigned char character,
         unsigned char attribute) {
  frame.Cells[static_cast<size_t>((row - 1) * FrameColumns + column - 1)] =
      FrameCell{character, attribute};
}

std::string Update(const TerminalFrame& last, const TerminalFrame& next, int rows = 25,
                   int columns = 80) {
  std::string out;
  AppendFrameUpdate(&last, next, rows, columns, out);
  return out;
}

TEST(TerminalFrame, UpdateSendsOnlyTheChangedCells) {
  const TerminalFrame last = BlankFrame();
  EXPECT_EQ(Update(last, last), "");

  TerminalFrame next = last;
  Put(next, 3, 5, 0xDB, 1);
  EXPECT_EQ(Update(last, next), "\x1b[3;5H\x1b[0;34;40m█\x1b[0m\x1b[1;1H");

  // A run of cells: one move; a new colour only where it changes.
  Put(next, 3, 6, 'A', 1);
  Put(next, 3, 7, 'B', 112);
  EXPECT_EQ(Update(last, next), "\x1b[3;5H\x1b[0;34;40m█A\x1b[0;30;47mB\x1b[0m\x1b[1;1H");

  // An unchanged cell between two changes costs a move.
  next = last;
  Put(next, 3, 5, 'A', 7);
  Put(next, 3, 7, 'B', 7);
  EXPECT_EQ(Update(last, next), "\x1b[3;5H\x1b[0;37;40mA\x1b[3;7HB\x1b[0m\x1b[1;1H");

  // A changed attribute alone is a change.
  next = last;
  Put(next, 25, 80, 0x20, 112);
  EXPECT_EQ(Update(last, next), "\x1b[25;80H\x1b[0;30;47m \x1b[0m\x1b[1;1H");
}

TEST(TerminalFrame, CursorIsHiddenWhileCellsAreWritten) {
  TerminalFrame last = BlankFrame();
  last.CursorVisible = true;
  TerminalFrame next = last;
  next.CursorRow = 6;
  next.CursorColumn = 1;
  EXPECT_EQ(Update(last, next), "\x1b[6;1H");
  Put(next, 1, 1, 'x', 7);
  EXPECT_EQ(Update(last, next), "\x1b[?25l\x1b[1;1H\x1b[0;37;40mx\x1b[0m\x1b[6;1H\x1b[?25h");
  next = last;
  next.CursorVisible = false;
  EXPECT_EQ(Update(last, next), "\x1b[?25l");
  EXPECT_EQ(Update(next, last), "\x1b[?25h");
}

TEST(TerminalFrame, NoGlyphFollowsTheLastColumnWithoutAMove) {
  // A terminal waits to wrap after its last column; the next row is always
  // reached by a move, whatever the terminal would do.
  const TerminalFrame last = BlankFrame();
  TerminalFrame next = last;
  Put(next, 1, 80, 'a', 7);
  Put(next, 2, 1, 'b', 7);
  EXPECT_EQ(Update(last, next), "\x1b[1;80H\x1b[0;37;40ma\x1b[2;1Hb\x1b[0m\x1b[1;1H");
  EXPECT_EQ(Update(last, next, 25, 120), "\x1b[1;80H\x1b[0;37;40ma\x1b[2;1Hb\x1b[0m\x1b[1;1H");
}

TEST(TerminalFrame, SmallTerminalShowsTheTopLeftCells) {
  const TerminalFrame last = BlankFrame();
  TerminalFrame next = last;
  Put(next, 25, 1, 'x', 7);
  Put(next, 1, 75, 'y', 7);
  next.CursorRow = 25;
  next.CursorColumn = 80;
  EXPECT_EQ(Update(last, next, 24, 70), "\x1b[24;70H");
}

TEST(TerminalFrame, FirstFramePaintsEveryCell) {
  TerminalFrame frame = BlankFrame();
  Put(frame, 1, 1, 0x00, 0x1F);
  Put(frame, 12, 40, 0xB3, 0xF0);
  std::string out;
  AppendFrameUpdate(nullptr, frame, 25, 80, out);
  TerminalReplay replay = StartReplay();
  ReplayBytes(replay, out);
  std::string difference;
  EXPECT_TRUE(ReplayShows(replay, frame, &difference)) << difference;
  EXPECT_EQ(replay.Unknown, "");
  EXPECT_EQ(out.rfind("\x1b[0m"), out.size() - 4 - 6) << "colours reset before the cursor";
}

// Random frames one after another: the terminal always shows the latest.
TEST(TerminalFrame, UpdatesKeepTheTerminalInStep) {
  std::mt19937 random(4);
  for (const auto& [rows, columns] :
       {std::pair{25, 80}, std::pair{24, 80}, std::pair{30, 132}, std::pair{10, 40}}) {
    TerminalReplay replay = StartReplay(rows, columns);
    TerminalFrame last = BlankFrame();
    std::string out = TerminalClearBytes;
    AppendFrameUpdate(nullptr, last, rows, columns, out);
    for (int step = 0; step < 200; ++step) {
      TerminalFrame next = last;
      const int changes = static_cast<int>(random() % 60);
      for (int k = 0; k < changes; ++k) {
        // Mostly a few attributes, as a real screen has.
        const unsigned char attribute =
            random() % 4 == 0 ? static_cast<unsigned char>(random()) : (random() % 2 ? 112 : 127);
        next.Cells[random() % FrameCellCount] =
            FrameCell{static_cast<unsigned char>(random()), attribute};
      }
      next.CursorRow = static_cast<int>(random() % 27);
      next.CursorColumn = static_cast<int>(random() % 82);
      next.CursorVisible = random() % 2 == 0;
      AppendFrameUpdate(&last, next, rows, columns, out);
      ReplayBytes(replay, out);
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
