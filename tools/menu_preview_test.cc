/*
 * Checks the previewer from end to end: generated or handwritten display text goes through
 * PreviewPages, and the resulting screens are read back cell by cell. MakeTable supplies numbered
 * rows that MakeMenuText turns into a menu, so the expected text of any screen row can be worked
 * out from its row number. The other inputs are short literals for single codes, colours and
 * captures, and one test passes the screens on to HtmlPages.
 */
#include "tools/menu_preview.h"

#include <gtest/gtest.h>

#include "menu/menu_writer.h"
#include "tests/screen_picture.h"
#include "tools/page_output.h"

namespace {

// Rows count from 1, and the table is sized before any is set. Row 23 gets "023", "Directory 23"
// and 23000 bytes; the brackets widen the number fields from 9 and 15 to the 11 and 17 columns
// read back below.
DirectoryTable MakeTable(int rowCount) {
  DirectoryTable table;
  SizeDirectoryTable(table, rowCount);
  for (int r = 1; r <= rowCount; ++r) {
    DirectoryRow row;
    char number[12];  // any int
    std::snprintf(number, sizeof number, "%03d", r);
    row.NumberText = number;
    row.Description = SetFieldLeft("Directory " + std::to_string(r), 36);
    row.FilesText = "[" + SetFieldRight(std::to_string(r), 9) + "]";
    row.BytesText = "[" + SetFieldRight(std::to_string(r * 1000), 15) + "]";
    SetDirectoryRow(table, r, row);
  }
  return table;
}

// Screen rows that every page shares with the first: the title, the frame
// and headings (1-7) and the totals box (18-22).
const int SharedRows[] = {1, 2, 3, 4, 5, 6, 7, 18, 19, 20, 21, 22};

// The counts cover a part-filled single page (3), one row more than a page holds (11) and a third
// page with three rows (23).
TEST(MenuPreview, PagesShowTheirRowsUnderTheFirstPagesFrame) {
  for (int rowCount : {3, 11, 23}) {
    SCOPED_TRACE(rowCount);
    const DirectoryTable table = MakeTable(rowCount);
    const std::vector<Screen> pages =
        PreviewPages(MakeMenuText(table, "       66", "         66,000"), "Test Board BBS");
    // Ten rows to a page, rounded up: 3 gives 1, 11 gives 2 and 23 gives 3.
    const int pageCount = (rowCount + 9) / 10;
    // Must stop the test on a mismatch, as the loop below indexes `pages` by this count.
    ASSERT_EQ(pages.size(), static_cast<size_t>(pageCount));
    for (int p = 0; p < pageCount; ++p) {
      SCOPED_TRACE(p + 1);
      const Screen& page = pages[static_cast<size_t>(p)];
      for (int line = 0; line < 10; ++line) {
        const int r = p * 10 + line + 1;
        const int screenRow = 8 + line;
        if (r <= rowCount) {
          EXPECT_EQ(CharactersAt(page, screenRow, 4, 3), table.Row(r).NumberText);
          EXPECT_EQ(CharactersAt(page, screenRow, 9, 36), table.Row(r).Description);
          EXPECT_EQ(CharactersAt(page, screenRow, 47, 11), table.Row(r).FilesText);
          EXPECT_EQ(CharactersAt(page, screenRow, 60, 17), table.Row(r).BytesText);
          EXPECT_EQ(CellAt(page, screenRow, 4).Attribute, 0x7F);
        } else if (pageCount > 1) {
          // The last page is padded with filler rows of dots.
          EXPECT_EQ(CharactersAt(page, screenRow, 4, 3), "\xfa\xfa\xfa");
          EXPECT_EQ(CharactersAt(page, screenRow, 9, 36), RepeatChar(36, 0xFA));
          // Same background 7 as a real row, but foreground 8 instead of F.
          EXPECT_EQ(CellAt(page, screenRow, 9).Attribute, 0x78);
        }
      }
      if (p > 0) {
        for (int row : SharedRows) {
          EXPECT_EQ(CharacterRow(page, row), CharacterRow(pages[0], row)) << row;
          EXPECT_EQ(AttributeRow(page, row), AttributeRow(pages[0], row)) << row;
        }
      }
    }
    const Screen& first = pages[0];
    EXPECT_NE(CharacterRow(first, 1).find("Test Board BBS"), std::string::npos);
    // The totals box lies below the last row of a one-page menu.
    const int totalsRow = rowCount <= 10 ? 8 + rowCount + 2 : 20;
    // Three rows put the totals at 8 + 3 + 2 = 13; a menu of several pages has them at 20, where
    // ten rows would put them.
    EXPECT_EQ(CharactersAt(first, totalsRow, 5, 35), "Current Conference Directory Totals");
    EXPECT_EQ(CharactersAt(first, totalsRow, 48, 9), "       66");
  }
}

TEST(MenuPreview, UnknownCodesShowAsText) {
  // The literal is split after \x1a because the "a" of "after" would otherwise be read as another
  // hex digit.
  const std::vector<Screen> pages = PreviewPages(
      "@X1EHello @USER@ @POS:20@x\r\n\x1a"
      "after",
      "");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(CharactersAt(pages[0], 1, 1, 12), "Hello @USER@");
  EXPECT_EQ(CellAt(pages[0], 1, 1).Attribute, 0x1E);
  // The text before @POS ends at column 13, so "x" would stand in column 14 without the jump.
  EXPECT_EQ(CharactersAt(pages[0], 1, 20, 1), "x");
  EXPECT_EQ(CharacterRow(pages[0], 2).find("after"), std::string::npos);
}

// "Directory 23" is on the third page only, and the angle brackets in the board name show that
// text is escaped.
TEST(MenuPreview, HtmlHoldsEveryPage) {
  const std::vector<Screen> pages =
      PreviewPages(MakeMenuText(MakeTable(23), "       66", "         66,000"), "<Board>");
  const std::string html = HtmlPages(pages, "menu");
  EXPECT_NE(html.find("Page 3 of 3"), std::string::npos);
  EXPECT_NE(html.find("&lt;Board&gt;"), std::string::npos);
  EXPECT_NE(html.find("Directory 23"), std::string::npos);
}

}  // namespace

namespace {

TEST(MenuPreview, AnsiColoursAndTerminalCaptures) {
  // A capture of a blue block and grey text on the second row.
  const std::string capture = "\x1b[0;34;40m\xe2\x96\x88\x1b[0;30;47m x\x1b[0m\nrow two\n";
  const std::vector<Screen> pages = PreviewPages(CaptureToDisplayFile(capture), "");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(CharactersAt(pages[0], 1, 1, 3), "\xdb x");
  // ANSI and screen attributes number colours differently: blue is 4 in SGR 34 but 1 here. Black
  // on grey (30;47) gives 0x70, which is 112.
  EXPECT_EQ(CellAt(pages[0], 1, 1).Attribute, 1);
  EXPECT_EQ(CellAt(pages[0], 1, 2).Attribute, 112);
  EXPECT_EQ(CharactersAt(pages[0], 2, 1, 7), "row two");
  EXPECT_EQ(CellAt(pages[0], 2, 1).Attribute, 7);
  // Bright foreground and blink.
  const std::vector<Screen> bright = PreviewPages("\x1b[0;93;41;5mY", "");
  // Blink sets 0x80, red background 41 gives 0x40 and bright yellow 93 gives 0x0E, together 0xCE.
  EXPECT_EQ(CellAt(bright[0], 1, 1).Attribute, 0x80 | 0x40 | 0x0E);
}

}  // namespace
