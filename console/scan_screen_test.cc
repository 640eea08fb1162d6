/*
 * Draws the scan screen on Screen objects in memory and compares characters, colours and cursor
 * with the expected pictures. The fixture starts its tests with the layout drawn and line ends
 * moving the cursor; tests that need another start, such as a bare screen or line ends sent to a
 * file, build their own Screen. The last part makes a scan into a list of steps and plays it on
 * two screens, one with a backlog and one without, which must agree at sampled steps and at the
 * end. The backlog starts once the layout is drawn and is finished before the menu heading comes.
 */
#include "console/scan_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/screen_picture.h"
#include "tests/temp_folder.h"

namespace {

// Four 0xFA bytes bring the name to 14 characters, the width between the status bar's brackets;
// the pictures show them as middle dots.
const Text ConferenceName = "MAIN BOARD\xfa\xfa\xfa\xfa";

// The title as read from LISTPAGE.CNF: 63 characters, blank-padded.
Text BoardTitle(const Text& title) {
  // The padding gives every title the same 63 characters, so centring comes out right only if the
  // drawing trims the blanks first.
  return SetFieldLeft(title, 63);
}

// The default texts are exactly 11 and 17 characters long, brackets included, and so fill their
// columns. A backlog can put off only such rows from row 11 on; a test that passes shorter or
// longer texts gets the row drawn at once.
DirectoryRow Row(const Text& description, const Text& files = "[        1]",
                 const Text& bytes = "[         12,345]") {
  DirectoryRow row;
  row.Description = description;
  row.FilesText = files;
  row.BytesText = bytes;
  return row;
}

// A description that names its row, padded to 36 characters like a loaded one.
Text Description(int r) {
  return SetFieldLeft("Directory " + std::to_string(r), 36);
}

// The table line of row r as the screen shows it, columns 5 to 76.
std::string TableLine(int r) {
  // Adding 10000 and dropping the first digit pads with zeros: row 7 gives 10007 and then "0007".
  // This holds up to row 9999.
  std::string number = std::to_string(10000 + r).substr(1);
  // The widths add up to columns 5 to 76: 4 for the number, 34, 11 and 17 for the texts, and three
  // pairs of frame lines, 72 in all. The description is cut from 36 characters to the 34 its
  // column holds.
  return number + "││" + Description(r).substr(0, 34) + "││[        1]││[         12,345]";
}

// A screen on which the scan screen is drawn, output going to the screen.
struct ScanScreen : ::testing::Test {
  Screen screen;
  void SetUp() override {
    // With this set, a line end moves the cursor on the screen itself, which is what takes rows 1
    // to 10 down the table one by one.
    screen.LineEndMovesCursor = true;
    DrawScanScreen(screen, ConferenceName, BoardTitle("The Silicon Garden BBS"));
  }
  void ShowRows(int first, int last) {
    for (int r = first; r <= last; ++r) ShowDirectoryRow(screen, r, Row(Description(r)));
  }
  // Columns 5 to 76 of a table row.
  std::string LineAt(int row) const { return GlyphsAt(screen, row, 5, 76); }
};

// Both pictures are needed: a wrong colour under a blank, as in the empty table, shows only in the
// attributes, and a wrong frame character only in the characters. A change to the layout has to be
// made in both.
TEST_F(ScanScreen, LayoutCellByCell) {
  const std::vector<std::string> characters = {
      " █                           The Silicon Garden BBS                           █ ",  // 1
      "                                                                                ",  // 2
      " ┌────────────────────────────────────────────────────────────────────────────┐ ",  // 3
      " │ ┌────┐┌──────────────────────────────────┐┌───────────┐┌─────────────────┐ │ ",  // 4
      " │ │-##-││Conference Directory Descriptions ││ Num Files ││ Number of Bytes │ │ ",  // 5
      " │ └────┘└──────────────────────────────────┘└───────────┘└─────────────────┘ │ ",  // 6
      " │ ┌────┐┌──────────────────────────────────┐┌───────────┐┌─────────────────┐ │ ",  // 7
      " │ │    ││                                  ││           ││                 │ │ ",  // 8
      " │ │    ││                                  ││           ││                 │ │ ",  // 9
      " │ │    ││                                  ││           ││                 │ │ ",  // 10
      " │ │    ││                                  ││           ││                 │ │ ",  // 11
      " │ │    ││                                  ││           ││                 │ │ ",  // 12
      " │ │    ││                                  ││           ││                 │ │ ",  // 13
      " │ │    ││                                  ││           ││                 │ │ ",  // 14
      " │ │    ││                                  ││           ││                 │ │ ",  // 15
      " │ │    ││                                  ││           ││                 │ │ ",  // 16
      " │ │    ││                                  ││           ││                 │ │ ",  // 17
      " │ └────┘└──────────────────────────────────┘└───────────┘└─────────────────┘ │ ",  // 18
      " │ ┌────────────────────────────────────────────────────────────────────────┐ │ ",  // 19
      " │ │ Current Conference Directory Totals      [         ]  [               ]│ │ ",  // 20
      " │ └────────────────────────────────────────────────────────────────────────┘ │ ",  // 21
      " └────────────────────────────────────────────────────────────────────────────┘ ",  // 22
      "                                                                                ",  // 23
      " █ Conference: [MAIN BOARD····]    Scanning: [                              ] █ ",  // 24
      "                                                                                ",  // 25
  };
  const std::vector<std::string> attributes = {
      ".b---------------------------CCCCCCCCCCCCCCCCCCCCCC---------------------------b.",  // 1
      "................................................................................",  // 2
      ".WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW-.",  // 3
      ".W------W-----------------------------------W------------W------------------W--.",  // 4
      ".W--BBBBW-BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB-W--BBBBBBBBB-W--BBBBBBBBBBBBBBB-W--.",  // 5
      ".W--WWWWW-WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW-WWWWWWWWWWWW-WWWWWWWWWWWWWWWWWW--.",  // 6
      ".W------W-----------------------------------W------------W------------------W--.",  // 7
      ".W------W-----------------------------------W------------W------------------W--.",  // 8
      ".W------W-----------------------------------W------------W------------------W--.",  // 9
      ".W------W-----------------------------------W------------W------------------W--.",  // 10
      ".W------W-----------------------------------W------------W------------------W--.",  // 11
      ".W------W-----------------------------------W------------W------------------W--.",  // 12
      ".W------W-----------------------------------W------------W------------------W--.",  // 13
      ".W------W-----------------------------------W------------W------------------W--.",  // 14
      ".W------W-----------------------------------W------------W------------------W--.",  // 15
      ".W------W-----------------------------------W------------W------------------W--.",  // 16
      ".W------W-----------------------------------W------------W------------------W--.",  // 17
      ".W--WWWWW-WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW-WWWWWWWWWWWW-WWWWWWWWWWWWWWWWWW--.",  // 18
      ".W--------------------------------------------------------------------------W--.",  // 19
      ".W---YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBW--.",  // 20
      ".W--WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW--.",  // 21
      ".W-----------------------------------------------------------------------------.",  // 22
      "................................................................................",  // 23
      ".b-BBBBBBBBBBBBBYYYYYYYYYYYYYYB----BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB-b.",  // 24
      "................................................................................",  // 25
  };
  EXPECT_EQ(CharacterPicture(screen), characters);
  EXPECT_EQ(AttributePicture(screen), attributes);
  EXPECT_EQ(screen.Cursor.Row, 8);
  EXPECT_EQ(screen.Cursor.Column, 1);
  EXPECT_FALSE(screen.Cursor.Visible);
}

TEST(ScanScreenTitle, IsTrimmedAndCentredInTheTitleBar) {
  // Over columns 1 to 80 the start is 1 plus half the spare columns, rounded down: 20 characters
  // give 1 + 60 / 2 = 31, and 21 give 1 + 59 / 2 = 30. The fourth title has blanks before it and
  // NULs after it that must not count; its Text takes an explicit length because a plain literal
  // would end at the first NUL.
  const struct {
    Text Title;
    int Start;  // 0: nothing shown
    int Length;
  } cases[] = {
      {Text(20, 'x'), 31, 20},
      {Text(21, 'x'), 30, 21},
      {Text(63, 'x'), 9, 63},
      {"  " + Text(20, 'x') + Text("\0\0 ", 3), 31, 20},
      {"", 0, 0},
      {Text(63, ' '), 0, 0},
  };
  for (const auto& c : cases) {
    Screen screen;
    DrawScanScreen(screen, ConferenceName, BoardTitle(c.Title));
    std::string attributes = ".b" + std::string(76, '-') + "b.";
    // An empty or blank title leaves the bar's own colours right across, so nothing is replaced in
    // the expected row.
    if (c.Start > 0)
      attributes.replace(static_cast<size_t>(c.Start - 1), static_cast<size_t>(c.Length),
                         static_cast<size_t>(c.Length), 'C');
    EXPECT_EQ(AttributeRow(screen, 1), attributes) << c.Title;
    if (c.Start > 0) {
      EXPECT_EQ(CharactersAt(screen, 1, c.Start, c.Length),
                Text(static_cast<size_t>(c.Length), 'x'));
    }
  }
}

TEST_F(ScanScreen, FirstTenRowsFillTheTableByTheCursor) {
  ShowRows(1, 10);
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(LineAt(7 + r), TableLine(r)) << "row " << r;
  EXPECT_EQ(screen.Cursor.Row, 18);
  EXPECT_EQ(screen.Cursor.Column, 1);
  for (int row = 8; row <= 17; ++row) {
    EXPECT_EQ(AttributeRow(screen, row),
              ".W--WWWWW-WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW-WWWWWWWWWWWW-WWWWWWWWWWWWWWWWWW--.")
        << "row " << row;
  }
}

TEST_F(ScanScreen, TheTableScrollsFromTheEleventhRow) {
  ShowRows(1, 11);
  EXPECT_EQ(LineAt(17), TableLine(11));
  EXPECT_EQ(LineAt(8), TableLine(2)) << "0001 has left the table";
  EXPECT_EQ(CharactersAt(screen, 17, 5, 4), "0011");
  EXPECT_EQ(screen.Cursor.Row, 18) << "the scrolling rows leave the cursor";
  ShowRows(12, 40);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(LineAt(8 + k), TableLine(31 + k));
  // The frame between the columns stays as drawn.
  Screen fresh;
  DrawScanScreen(fresh, ConferenceName, BoardTitle("The Silicon Garden BBS"));
  for (int row = 1; row <= 25; ++row) {
    // These 14 columns are the ones outside the four text columns 5 to 8, 11 to 44, 47 to 57 and
    // 60 to 76. Scrolling must move only the text columns; moving whole lines would carry the
    // frame's colours along.
    for (const int column : {1, 2, 3, 4, 9, 10, 45, 46, 58, 59, 77, 78, 79, 80}) {
      EXPECT_EQ(CellAt(screen, row, column), CellAt(fresh, row, column)) << row << "," << column;
    }
  }
}

TEST_F(ScanScreen, RowNumbersKeepTheirLastFourDigits) {
  ShowRows(1, 10);
  ShowDirectoryRow(screen, 12345, Row(Description(1)));
  EXPECT_EQ(CharactersAt(screen, 17, 5, 4), "2345");
  ShowDirectoryRow(screen, 32767, Row(Description(1)));
  EXPECT_EQ(CharactersAt(screen, 17, 5, 4), "2767");
}

TEST_F(ScanScreen, DescriptionsShowTheirFirst34Characters) {
  ShowDirectoryRow(screen, 1, Row(Text(34, 'd') + "XY"));
  // Reading 35 characters takes in column 45, where the frame line must still stand: the X and Y
  // after the first 34 may not spill over it.
  EXPECT_EQ(CharactersAt(screen, 8, 11, 35), Text(34, 'd') + "\xb3");
  const Text uploads = "New Uploads" + Text(25, '\xfa');
  ShowDirectoryRow(screen, 2, Row(uploads));
  // Of the 25 filler characters 23 are left, as 11 + 23 makes the 34 the column holds.
  EXPECT_EQ(CharactersAt(screen, 9, 11, 34), "New Uploads" + Text(23, '\xfa'));
  EXPECT_EQ(CharactersAt(screen, 9, 45, 1), "\xb3");
}

// The screen is no display file: a Ctrl-Z in a description shows as the
// character it is (the menu writes a space in its place).
TEST_F(ScanScreen, CtrlZInADescriptionShowsAsItStands) {
  // The text has 10 + 26 = 36 characters, like a loaded description, and both Ctrl-Z bytes lie
  // within the 34 shown.
  const Text description = "Ends\x1ahere\x1a" + Text(26, '\xfa');
  ShowDirectoryRow(screen, 1, Row(description));
  EXPECT_EQ(CharactersAt(screen, 8, 11, 34), description.substr(0, 34));
}

TEST_F(ScanScreen, AShorterPathLeavesTheTailOfALongerOne) {
  ShowListingPath(screen, "C:\\PCB\\DIR\\LONG");       // 15 characters
  ShowListingPath(screen, "C:\\PCB\\DIR\\LONGNAMES");  // 20
  ShowListingPath(screen, "C:\\PCB\\DIR\\A");          // 12
  // The third path covers 12 cells and the second leaves its characters 13 to 20, "ONGNAMES",
  // behind it. Ten blanks of the 30-cell field and the closing bracket follow.
  EXPECT_EQ(CharactersAt(screen, 24, 47, 31), "C:\\PCB\\DIR\\AONGNAMES          ]");
  // The tail keeps its path colour too: 20 cells are coloured, the length of the longest path so
  // far, not the 12 of the last one.
  EXPECT_EQ(AttributeRow(screen, 24).substr(46, 31),
            std::string(20, 'Y') + std::string(10, 'B') + "B");
}

TEST_F(ScanScreen, TotalsGoInsideTheBrackets) {
  ShowRunningTotals(screen, "    1,234", "     12,345,678");
  // The 9 characters of the files total stand between brackets in columns 47 and 57, the 15 of the
  // bytes total between those in 60 and 76. Texts of just these widths leave the brackets and
  // their colours untouched.
  EXPECT_EQ(CharactersAt(screen, 20, 47, 30), "[    1,234]  [     12,345,678]");
  EXPECT_EQ(AttributeRow(screen, 20).substr(46, 30), "BYYYYYYYYYBBBBYYYYYYYYYYYYYYYB");
}

// Row 1 as both heading tests expect it. The conference keeps its place from the status bar, and
// the text in the second brackets replaces the scanning field.
const char HeadingCharacters[] =
    "█ Conference: [MAIN BOARD····]    [Creating Multi-Page PCBoard Directory Menu] █";
const char HeadingAttributes[] =
    "b-BBBBBBBBBBBBBWWWWWWWWWWWWWWBBBBBBWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWB-b";

// Rows, a path and totals are shown first, so that a full screen has to be gone from rows 2 to 25
// once the bar has reached row 1.
TEST_F(ScanScreen, MenuHeadingAndClosing) {
  ShowRows(1, 12);
  ShowListingPath(screen, "C:\\PCB\\UPLOADS\\MAIN.UPL");
  ShowRunningTotals(screen, "       12", "        148,140");
  ShowMenuHeading(screen, ConferenceName);
  EXPECT_EQ(CharacterRow(screen, 1), HeadingCharacters);
  EXPECT_EQ(AttributeRow(screen, 1), HeadingAttributes);
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(CharacterRow(screen, row), std::string(80, ' ')) << row;
    EXPECT_EQ(AttributeRow(screen, row), std::string(80, '.')) << row;
  }
  EXPECT_EQ(screen.Cursor.Row, 1);
  EXPECT_EQ(screen.Cursor.Column, 80);
  EXPECT_FALSE(screen.Cursor.Visible);

  // The copy shows that closing touches no cell and changes the cursor alone: it goes to row 5 and
  // the line end takes it to row 6.
  const Screen heading = screen;
  CloseScanScreen(screen);
  EXPECT_EQ(heading.Cells, screen.Cells);
  EXPECT_EQ(screen.Cursor.Row, 6);
  EXPECT_EQ(screen.Cursor.Column, 1);
  EXPECT_TRUE(screen.Cursor.Visible);
}

TEST(ScanScreenWithoutLayout, HeadingScrollsTheUsersScreenAway) {
  // Without a directory list the heading comes over the screen as it stood.
  Screen screen;
  for (int row = 1; row <= 25; ++row) {
    WriteAt(screen, "line " + std::to_string(row), row, 1, row == 25 ? 0x1E : 7);
  }
  ShowMenuHeading(screen, ConferenceName);
  EXPECT_EQ(CharacterRow(screen, 1), HeadingCharacters);
  // The bar slides up from row 24, so the line below it follows and ends in row 2, while the lines
  // above it scroll off.
  EXPECT_EQ(CharactersAt(screen, 2, 1, 8), "line 25 ");
  EXPECT_EQ(CellAt(screen, 2, 1).Attribute, 0x1E);
  EXPECT_EQ(CellAt(screen, 2, 8).Attribute, 7);
  for (int row = 3; row <= 25; ++row) {
    EXPECT_EQ(CharacterRow(screen, row), std::string(80, ' ')) << row;
    EXPECT_EQ(CellAt(screen, row, 1).Attribute, 0x1E) << "freed lines keep row 25's colours";
  }
}

TEST(ScanScreenRedirected, AllRowsLandOnRowEightAndLineEndsGoToTheOutput) {
  TempFolder folder;
  const std::string path = folder.Path() + "/stdout";
  FILE* output = std::fopen(path.c_str(), "w+");
  ASSERT_NE(output, nullptr);
  Screen screen;
  // Line ends now go to this descriptor, and LineEndMovesCursor is left as a new Screen has it.
  // The cursor therefore stays on row 8, and each of the ten rows overwrites the one before.
  screen.LineEndFd = fileno(output);
  DrawScanScreen(screen, ConferenceName, BoardTitle("Title"));
  // Kept to compare rows 9 to 17 with later: no table row may reach them when the cursor stays
  // where it is.
  const Screen empty = screen;
  for (int r = 1; r <= 10; ++r) ShowDirectoryRow(screen, r, Row(Description(r)));
  EXPECT_EQ(screen.Cursor.Row, 8);
  EXPECT_EQ(CharactersAt(screen, 8, 5, 4), "0010");
  EXPECT_EQ(CharactersAt(screen, 8, 11, 12), "Directory 10");
  for (int row = 9; row <= 17; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(CellAt(screen, row, column), CellAt(empty, row, column));
    }
  }
  ShowMenuHeading(screen, ConferenceName);
  CloseScanScreen(screen);
  EXPECT_EQ(screen.Cursor.Row, 5) << "the closing line end does not move the cursor either";
  EXPECT_TRUE(screen.Cursor.Visible);
  char bytes[64] = {};
  // Ten rows and the closing each end one line, so 11 pairs of CR and LF make 22 bytes; the menu
  // heading ends none. Reading one byte less than the array holds keeps a NUL at the end for the
  // string made from it below.
  EXPECT_EQ(pread(fileno(output), bytes, sizeof bytes - 1, 0), 22);
  std::string expected;
  for (int k = 0; k < 11; ++k) expected += "\r\n";
  EXPECT_EQ(std::string(bytes), expected);
  std::fclose(output);
}

// One step of a scan as the run shows it.
struct ScanStep {
  // The kind decides which fields count: a path step uses A, a totals step A and B, a row step R
  // and Shown, and the other step none of them.
  enum { PathStep, RowStep, TotalsStep, OtherStep } Kind;
  Text A, B;  // the path, or the two totals texts
  int R = 0;  // the row
  DirectoryRow Shown;
};

// The enumeration has no name, so the parameter takes its type from one of the values. A row step
// is made without texts, and the caller then fills in R and Shown.
ScanStep Step(decltype(ScanStep::PathStep) kind, const Text& a = "", const Text& b = "") {
  ScanStep step;
  step.Kind = kind;
  step.A = a;
  step.B = b;
  return step;
}

// A scan of `rows` rows with paths of every length (a shorter one leaves
// the tail of a longer), and now and then a row or totals whose texts do
// not fill their places, or another operation on the screen in between.
std::vector<ScanStep> ScanSteps(int rows, unsigned seed) {
  std::vector<ScanStep> steps;
  // A small generator of numbers from 0 to 32767 that depends on the seed alone, so a failing case
  // named by its rows and seed can be run again exactly. Unsigned arithmetic wraps, which makes
  // the overflow here well defined. Adding or moving a call changes all the steps after it.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int r = 1; r <= rows; ++r) {
    // Lengths run from 0 to 40. From column 47 a row has 34 cells left, so the longest paths go on
    // for 6 cells into row 25, past the closing bracket.
    ScanStep path = Step(ScanStep::PathStep, Text(next() % 41, static_cast<char>('a' + r % 26)));
    // Rows 3, 10, 17 and so on get a path with NULs and a blank inside, which must be put off and
    // drawn as they are. The length 9 keeps the NULs in the Text.
    if (r % 7 == 3) path.A = Text("C:\\PCB\0\0 ", 9) + std::to_string(r);
    steps.push_back(path);
    ScanStep row = Step(ScanStep::RowStep);
    row.R = r;
    // Drawn once and kept, since all three texts depend on it. Shapes 0 and 1 give a description
    // and a files text too short for their columns, and shape 2 a bytes text too long; such rows
    // are drawn at once, after what was put off before them.
    const unsigned shape = next() % 16;
    row.Shown = Row(shape == 0 ? Text("short") : Description(r) + std::to_string(r),
                    shape == 1 ? "[ 1]" : "[" + SetFieldRight(std::to_string(r), 9) + "]",
                    shape == 2 ? "[             12,345,678]"
                               : "[" + SetFieldRight(std::to_string(r * 7), 15) + "]");
    steps.push_back(row);
    ScanStep totals = Step(ScanStep::TotalsStep, SetFieldRight(std::to_string(r), 9),
                           SetFieldRight(std::to_string(r * 12345), 15));
    // Two characters do not fill the nine cells of the files total, so this step cannot simply
    // replace the totals that are put off.
    if (next() % 20 == 0) totals.A = "12";
    steps.push_back(totals);
    if (next() % 25 == 0) steps.push_back(Step(ScanStep::OtherStep));
  }
  return steps;
}

void TakeStep(Screen& screen, const ScanStep& step) {
  switch (step.Kind) {
    case ScanStep::PathStep:
      ShowListingPath(screen, step.A);
      break;
    case ScanStep::RowStep:
      ShowDirectoryRow(screen, step.R, step.Shown);
      break;
    case ScanStep::TotalsStep:
      ShowRunningTotals(screen, step.A, step.B);
      break;
    case ScanStep::OtherStep:
      // Over the table, the scanning field and the totals at once.
      WriteAt(screen, "x", 12, 20, 0x4F);
      // Rows 17 to 24 and columns 1 to 60 take in the table's last line, the totals line and the
      // start of the scanning field. Put-off rows drawn after this instead of before would lose
      // these colours.
      PaintAttribute(screen, 17, 1, 24, 60, 0x1E);
      break;
  }
}

// A scan shown with the rows put off leaves the screen that one drawn at
// once leaves, and a frame taken at any step (the display draws the backlog
// first) shows the screen as it stood then.
TEST(ScanScreenBacklog, FramesAndTheEndShowWhatDrawingAtOnceShows) {
  for (const bool cursorMoves : {true, false}) {
    // The counts lie close around the limits: rows up to 10 go by the cursor, rows 11 to 20 just
    // fill the backlog's ten lines, and from row 21 on the oldest line is replaced.
    for (const int rows : {0, 1, 9, 10, 11, 12, 19, 20, 21, 23, 40, 75}) {
      for (const unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(std::to_string(rows) + " rows, seed " + std::to_string(seed) +
                     (cursorMoves ? "" : ", line ends elsewhere"));
        Screen atOnce;
        Screen putOff;
        for (Screen* screen : {&atOnce, &putOff}) {
          screen->LineEndMovesCursor = cursorMoves;
          DrawScanScreen(*screen, ConferenceName, BoardTitle("Backlog Board"));
        }
        // The screen points to this object while the scan runs, so it has to live until
        // FinishScanBacklog takes it off.
        ScanScreenBacklog backlog;
        StartScanBacklog(putOff, backlog);
        const std::vector<ScanStep> steps = ScanSteps(rows, seed);
        for (size_t k = 0; k < steps.size(); ++k) {
          TakeStep(atOnce, steps[k]);
          TakeStep(putOff, steps[k]);
          // A row has three steps, and 13 is no multiple of 3, so frames fall after each kind.
          // Without other steps between, k = 5 follows the totals of row 2, k = 18 the path of row
          // 7 and k = 31 the table row 11.
          if (k % 13 == 5) {
            DrawScreenBacklog(putOff);
            ASSERT_EQ(CharacterPicture(putOff), CharacterPicture(atOnce)) << "step " << k;
            ASSERT_EQ(AttributePicture(putOff), AttributePicture(atOnce)) << "step " << k;
          }
        }
        FinishScanBacklog(putOff);
        EXPECT_EQ(putOff.Backlog.Backlog, nullptr);
        EXPECT_EQ(CharacterPicture(putOff), CharacterPicture(atOnce));
        EXPECT_EQ(AttributePicture(putOff), AttributePicture(atOnce));
        // Only the first ten rows move the cursor, and they are drawn at once even with a backlog,
        // so both cursors must agree.
        EXPECT_EQ(putOff.Cursor.Row, atOnce.Cursor.Row);
        // What comes after the scan comes over the same screen.
        ShowMenuHeading(atOnce, ConferenceName);
        ShowMenuHeading(putOff, ConferenceName);
        EXPECT_EQ(CharacterPicture(putOff), CharacterPicture(atOnce));
      }
    }
  }
}

// An operation of the screen's own draws the backlog before it changes the
// screen, so that it comes over the rows shown before it.
TEST(ScanScreenBacklog, AnOperationComesOverTheRowsShownBeforeIt) {
  Screen screen;
  screen.LineEndMovesCursor = true;
  DrawScanScreen(screen, ConferenceName, BoardTitle("Backlog Board"));
  // Declared after the screen and so destroyed before it, which lets the destructor still draw on
  // the screen and take the backlog off.
  ScanBacklogScope scope(screen);
  for (int r = 1; r <= 30; ++r) ShowDirectoryRow(screen, r, Row(Description(r)));
  ShowListingPath(screen, "C:\\PCB\\DIR30");
  EXPECT_TRUE(scope.Backlog.Pending);
  // Looking at the cells draws nothing. Rows 11 to 30 are put off, and only the last ten of them,
  // 21 to 30, still have to be drawn.
  EXPECT_EQ(GlyphsAt(screen, 17, 5, 76), TableLine(10)) << "put off: the table as row 10 left it";
  WriteAt(screen, "!", 17, 5, 0x4F);
  EXPECT_FALSE(scope.Backlog.Pending);
  EXPECT_EQ(GlyphsAt(screen, 16, 5, 76), TableLine(29));
  // The "!" replaces just the first digit of "0030": the row was drawn first and the character
  // written over it. In the other order the row would have covered it.
  EXPECT_EQ(GlyphsAt(screen, 17, 5, 76), "!" + TableLine(30).substr(1));
  EXPECT_EQ(CharactersAt(screen, 24, 47, 12), "C:\\PCB\\DIR30");
}

}  // namespace
