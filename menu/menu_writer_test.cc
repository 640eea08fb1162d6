/*
 * Holds the menu's display file to a second construction of it. The glyph constants make the
 * template pieces, which are compared with the writer's own templates; the pieces then make the
 * expected lines, which are joined with CR LF and compared with MakeMenuText, next to literal
 * sizes and counts. The streaming tests run on a host in memory and measure the file against
 * MakeMenuText, so they lean on the whole-file tests. Glyphs, pieces and T are initialised from
 * top to bottom, so a new constant has to stand below whatever it is built from.
 */
#include "menu/menu_writer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "menu/menu_templates.h"
#include "tests/support/memory_host.h"

namespace {

// The templates rebuilt piece by piece from their code page 437 bytes, apart
// from the glyph table the writer uses, so that one checks the other.
const Text V = "\xb3", H = "\xc4", TL = "\xda", TR = "\xbf", BL = "\xc0", BR = "\xd9";
const Text Dot = "\xfa", Block = "\xdb", Esc = "\x1b";
// A count of zero or less gives an empty text.
Text N(int count, const Text& piece) {
  Text t;
  for (int i = 0; i < count; ++i) t += piece;
  return t;
}
const Text SP(int count) {
  return N(count, " ");
}

struct Templates {
  Text TitleBarLine =
      "@CLS@@X71" + Block + "@X7B@BOARDNAME:76C@@POS:79@@X71" + Block + "@X07@POFF@";
  Text ColourResetLine = "@X07";
  Text OuterBoxTop = "@X7F" + TL + N(77, H) + "@X70" + TR + "@X07";
  // Without the colour codes the line is 79 characters wide: the cells with their borders take 5 +
  // 38 + 13 + 19 = 75, and the outer border and a blank on each side take 4.
  Text ColumnBoxTop = "@X7F" + V + " @X70" + TL + N(3, H) + "@X7F" + TR + "@X70" + TL + N(36, H) +
                      "@X7F" + TR + "@X70" + TL + N(11, H) + "@X7F" + TR + "@X70" + TL + N(17, H) +
                      "@X7F" + TR + " @X70" + V + "@X07";
  // Each heading fills its cell exactly, as 7 + 22 + 7 = 36 for the descriptions, so the borders
  // meet those of the box lines.
  Text ColumnHeadings = "@X7F" + V + " @X70" + V + "@X71###@X7F" + V + "@X70" + V + SP(7) +
                        "@X71Directory Descriptions" + SP(7) + "@X7F" + V + "@X70" + V +
                        " @X71Num Files @X7F" + V + "@X70" + V + " @X71Number of Bytes @X7F" + V +
                        " @X70" + V + "@X07";
  Text ColumnBoxBottom = "@X7F" + V + " @X70" + BL + "@X7F" + N(3, H) + BR + "@X70" + BL + "@X7F" +
                         N(36, H) + BR + "@X70" + BL + "@X7F" + N(11, H) + BR + "@X70" + BL +
                         "@X7F" + N(17, H) + BR + " @X70" + V + "@X07";
  // The frame before the first cell takes columns 1 to 3, which is why the number is placed at
  // column 4.
  Text RowStart = "@X7F" + V + " @X70" + V + "@X7F@POS:4@";
  Text CellJoin = "@X70" + V + "@X7F";
  Text RowEnd = V + " @POS:79@@X70" + V + "@X07";
  Text TotalsBoxTop = "@X7F" + V + " @X70" + TL + N(73, H) + "@X7F" + TR + " @X70" + V + "@X07";
  // The totals line fills the 73 characters inside its box: 1 + 35 + 7 + 1 up to the first
  // bracket, 9 for the files, 4 between the fields, 15 for the bytes and 1 for the last bracket.
  Text TotalsStart =
      "@X7F" + V + " @X70" + V + " @X7ECurrent Conference Directory Totals" + SP(7) + "@X71[@X7E";
  Text TotalsMiddle = "@X71]  [@X7E";
  Text TotalsEnd = "@X71]@X7F" + V + " @X70" + V + "@X07";
  Text TotalsBoxBottom = "@X7F" + V + " @X70" + BL + "@X7F" + N(73, H) + BR + " @X70" + V + "@X07";
  Text OuterBoxBottom = "@X7F" + BL + "@X70" + N(77, H) + BR + "@X07";
  Text MorePageBreak = Esc + "[24;1H@MORE@" + Esc + "[7;1H";
  // Has the cell widths of a directory row (3, 36, 11 and 17), so that it wipes an old row and
  // redraws its borders in place.
  Text BlankRow = "@X7F" + V + " @X70" + V + "@X7F@POS:4@" + SP(3) + V + "@X70" + V + "@X7F" +
                  SP(36) + V + "@X70" + V + "@X7F" + SP(11) + V + "@X70" + V + "@X7F" + SP(17) + V +
                  " @POS:79@@X70" + V + "@X07";
  Text PageRestart = Esc + "[7;1H";
  Text MenuEnd = Esc + "[23;1H@PON@";
  // In the last two cells the first dot comes before the colour change and keeps the border's
  // colour, so the dots there are counted as 1 + 10 = 11 and 1 + 16 = 17.
  Text FillerRow = "@X7F" + V + " @X70" + V + "@X78@POS:4@" + N(3, Dot) + "@X7F" + V + "@X70" + V +
                   "@X78" + N(36, Dot) + "@X7F" + V + "@X70" + V + Dot + "@X78" + N(10, Dot) +
                   "@X7F" + V + "@X70" + V + Dot + "@X78" + N(16, Dot) + "@X7F" + V +
                   " @POS:79@@X70" + V + "@X07";
};
const Templates T;

TEST(MenuTemplates, BytesAndLengthsAreExact) {
  namespace m = menu_template;
  // The lengths are written out as numbers so that a miscounted run of glyphs shows even where the
  // same slip was made on both sides.
  const struct {
    std::string_view Shown;
    const Text& Expected;
    size_t Length;
  } cases[] = {
      {m::TitleBarLine, T.TitleBarLine, 52},
      {m::ColourResetLine, T.ColourResetLine, 4},
      {m::OuterBoxTop, T.OuterBoxTop, 91},
      {m::ColumnBoxTop, T.ColumnBoxTop, 123},
      {m::ColumnHeadings, T.ColumnHeadings, 139},
      {m::ColumnBoxBottom, T.ColumnBoxBottom, 123},
      {m::RowStart, T.RowStart, 22},
      {m::CellJoin, T.CellJoin, 9},
      {m::RowEnd, T.RowEnd, 19},
      {m::TotalsBoxTop, T.TotalsBoxTop, 99},
      {m::TotalsStart, T.TotalsStart, 67},
      {m::TotalsMiddle, T.TotalsMiddle, 12},
      {m::TotalsEnd, T.TotalsEnd, 20},
      {m::TotalsBoxBottom, T.TotalsBoxBottom, 99},
      {m::OuterBoxBottom, T.OuterBoxBottom, 91},
      {m::MorePageBreak, T.MorePageBreak, 19},
      {m::BlankRow, T.BlankRow, 138},
      {m::PageRestart, T.PageRestart, 6},
      {m::MenuEnd, T.MenuEnd, 12},
      {m::FillerRow, T.FillerRow, 154},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Expected.size(), c.Length) << c.Shown;
    EXPECT_EQ(MenuTemplate(c.Shown), c.Expected) << c.Shown;
  }
}

// A table whose row texts differ from row to row, so that a row written in
// the wrong place shows.
DirectoryTable MakeTable(int rowCount) {
  DirectoryTable table;
  SizeDirectoryTable(table, rowCount);
  for (int r = 1; r <= rowCount; ++r) {
    DirectoryRow row;
    char number[8];
    // The remainder keeps the number at three digits: row 1000 would show as "000".
    std::snprintf(number, sizeof number, "%03d", r % 1000);
    row.NumberText = number;
    row.Description = SetFieldLeft("Directory " + std::to_string(r), 36);
    // The widths are those of the row's cells: 9 + 2 brackets = 11 here, and 15 + 2 = 17 for the
    // bytes.
    row.FilesText = "[" + SetFieldRight(std::to_string(r), 9) + "]";
    row.BytesText = "[" + SetFieldRight(std::to_string(r * 1000), 15) + "]";
    SetDirectoryRow(table, r, row);
  }
  return table;
}

Text ExpectedRowLine(const DirectoryRow& row) {
  return T.RowStart + row.NumberText + V + T.CellJoin + row.Description + V + T.CellJoin +
         row.FilesText + V + T.CellJoin + row.BytesText + T.RowEnd;
}

// Exactly 9 and 15 characters, as MakeMenuText expects; the second ends in the middle of a digit
// group, which shows that the text is taken as it is and not formatted again.
const Text TotalFilesField = "      123";
const Text TotalBytesField = "      123,456,7";

// The file as a list of lines, following the page rules step by step.
std::vector<Text> ExpectedLines(const DirectoryTable& table) {
  // These seven lines come to 655 bytes and their line ends to 14, so the first row begins at
  // offset 669, which is also the size of a menu with no rows.
  std::vector<Text> lines = {T.TitleBarLine,   T.ColourResetLine, T.OuterBoxTop, T.ColumnBoxTop,
                             T.ColumnHeadings, T.ColumnBoxBottom, T.ColumnBoxTop};
  const int n = table.RowCount;
  // Twelve lines: the prompt, ten blank rows over the old page, and the way back up to the first
  // row. The boxes around the rows are not drawn again.
  auto pageBreak = [&] {
    lines.push_back(T.MorePageBreak);
    for (int i = 0; i < 10; ++i) lines.push_back(T.BlankRow);
    lines.push_back(T.PageRestart);
  };
  for (int r = 1; r <= n; ++r) {
    lines.push_back(ExpectedRowLine(table.Row(r)));
    // The first page ends at row 10 or at the last row of a shorter table, and only there is the
    // totals box added.
    if (r == std::min(n, 10)) {
      lines.push_back(T.ColumnBoxBottom);
      lines.push_back(T.TotalsBoxTop);
      lines.push_back(T.TotalsStart + TotalFilesField + T.TotalsMiddle + TotalBytesField +
                      T.TotalsEnd);
      lines.push_back(T.TotalsBoxBottom);
      lines.push_back(T.OuterBoxBottom);
      if (r == n) {
        // Seven lines stand above the rows and five below them, so the first free line is n + 13:
        // 14 for one row, 23 for ten.
        lines.push_back(Esc + "[" + std::to_string(n + 13) + ";1H\x1a");
      } else {
        pageBreak();
      }
    } else if (r % 10 == 0) {
      // A later page that is exactly full needs no filler, and the last one no page break after
      // it.
      if (r == n) {
        lines.push_back(T.MenuEnd + "\x1a");
      } else {
        pageBreak();
      }
    } else if (r == n && n > 10) {
      // Fills the last page up to ten rows: with 23 rows, i runs from 3 to 9 and adds 7 fillers.
      for (int i = n % 10; i < 10; ++i) lines.push_back(T.FillerRow);
      lines.push_back(T.MenuEnd + "\x1a");
    }
  }
  return lines;
}

size_t Count(const Text& text, const Text& piece) {
  size_t count = 0;
  // The search goes on one byte after each match, so overlapping matches would be counted too.
  for (size_t at = text.find(piece); at != Text::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST(MenuWriter, WholeFileForEveryPageShape) {
  // The sizes are worked out apart from ExpectedLines. One row gives 669 + 140 + 545 for the boxes
  // below + 10 for the end = 1364. A filler line is 16 bytes longer than a row line, so 11 rows
  // take 9 * 16 = 144 bytes more than 20 rows do.
  const struct {
    int RowCount;
    size_t Lines;
    size_t Bytes;
    size_t FillerRows;
  } cases[] = {
      {0, 7, 669, 0},    {1, 14, 1364, 0},  {3, 16, 1644, 0},  {9, 22, 2484, 0},  {10, 23, 2624, 0},
      {11, 45, 5602, 9}, {20, 45, 5458, 0}, {21, 67, 8431, 9}, {23, 67, 8399, 7}, {30, 67, 8287, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.RowCount);
    const DirectoryTable table = MakeTable(c.RowCount);
    const Text menu = MakeMenuText(table, TotalFilesField, TotalBytesField);
    Text expected;
    for (const Text& line : ExpectedLines(table)) expected += line + "\r\n";
    EXPECT_EQ(menu, expected);
    EXPECT_EQ(Count(menu, "\r\n"), c.Lines);
    EXPECT_EQ(menu.size(), c.Bytes);
    EXPECT_EQ(Count(menu, T.FillerRow), c.FillerRows);
    // The totals box and its line are written exactly once on any menu with rows.
    EXPECT_EQ(Count(menu, T.TotalsStart), c.RowCount > 0 ? 1u : 0u);
    // A break stands between two pages and none after the last: 20 rows have one, 21 have two.
    EXPECT_EQ(Count(menu, "@MORE@"),
              c.RowCount > 10 ? static_cast<size_t>((c.RowCount - 1) / 10) : 0u);
    EXPECT_EQ(Count(menu, "@PON@"), c.RowCount > 10 ? 1u : 0u);
    EXPECT_EQ(Count(menu, "\x1a"), c.RowCount > 0 ? 1u : 0u);
  }
}

TEST(MenuWriter, OnePageEndsBelowTheTotalsBox) {
  for (const auto& [rows, end] : std::vector<std::pair<int, Text>>{
           {1, "\x1b[14;1H\x1a\r\n"}, {9, "\x1b[22;1H\x1a\r\n"}, {10, "\x1b[23;1H\x1a\r\n"}}) {
    const Text menu = MakeMenuText(MakeTable(rows), TotalFilesField, TotalBytesField);
    EXPECT_EQ(menu.substr(menu.size() - end.size()), end) << rows;
  }
}

TEST(MenuWriter, ExampleRowLine) {
  DirectoryTable table;
  SizeDirectoryTable(table, 1);
  DirectoryRow row;
  row.NumberText = "001";
  row.Description = "Utilities" + N(27, Dot);
  row.FilesText = "[       12]";
  row.BytesText = "[        345,678]";
  SetDirectoryRow(table, 1, row);
  const Text menu = MakeMenuText(table, TotalFilesField, TotalBytesField);
  const Text line = T.RowStart + "001" + V + T.CellJoin + "Utilities" + N(27, Dot) + V +
                    T.CellJoin + "[       12]" + V + T.CellJoin + "[        345,678]" + T.RowEnd +
                    "\r\n";
  EXPECT_EQ(line.size(), 140u);
  // 669 is the length of the seven heading lines, so this is the first row, and 140 is its 138
  // characters with CR LF.
  EXPECT_EQ(menu.substr(669, 140), line);
  EXPECT_NE(menu.find(T.TotalsStart + "      123" + T.TotalsMiddle), Text::npos);
}

// A Ctrl-Z ends a display file for the host: one in a description is written
// as a space, so that the menu's only Ctrl-Z stays the one at its end.
TEST(MenuWriter, CtrlZInADescriptionBecomesASpace) {
  DirectoryTable table = MakeTable(12);
  // The literal is split before "dle" because a hex escape takes in every hex digit that follows,
  // and "d" is one. Rows 2 and 11 put a changed description on the first page and on a later one.
  SetDescription(table, 2,
                 "\x1aStart, mid\x1a\x1a"
                 "dle, end" +
                     N(11, Dot) + "\x1a");
  SetDescription(table, 11, N(36, "\x1a"));
  DirectoryTable shown = table;
  SetDescription(shown, 2, " Start, mid  dle, end" + N(11, Dot) + " ");
  SetDescription(shown, 11, SP(36));
  const Text menu = MakeMenuText(table, TotalFilesField, TotalBytesField);
  Text expected;
  for (const Text& line : ExpectedLines(shown)) expected += line + "\r\n";
  EXPECT_EQ(menu, expected);
  EXPECT_EQ(Count(menu, "\x1a"), 1u);
  // Only CR LF follows it, which makes it the third byte from the end.
  EXPECT_EQ(menu.find('\x1a'), menu.size() - 3);
}

// A menu written while its rows are scanned (MenuStream) is the menu
// MakeMenuText makes, byte for byte, for every page shape, the rows handed
// on in steps of any size. Where the run gives it up, or the plan at the end
// is not the plan at the start (the menu now names a file the run read), or
// another run held the old menu's lock at the start, the old menu stays as
// it was and no new file is left beside it; the last two are written as a
// run writes them at its end.
TEST(MenuStream, StreamedMenuIsTheWholeMenu) {
  // One row past a page, full pages only, one row past two pages, and a last page partly filled.
  for (const int rows : {11, 20, 21, 37}) {
    for (const int step : {1, 7, 100}) {
      SCOPED_TRACE(std::to_string(rows) + " rows, in steps of " + std::to_string(step));
      MemoryHost host;
      host.AddFile("/board/MENU", "old menu");
      BoardFiles files(host);
      NoteMenuFile(files, "MENU");
      const DirectoryTable table = MakeTable(rows);
      MenuStream stream;
      BeginMenuStream(files, "MENU", table, stream);
      // Without this check the test could pass with nothing streamed, since WriteStreamedMenuFile
      // can also write the whole menu at the end.
      EXPECT_TRUE(stream.Streaming);
      // The last step may go past the table: 11 rows in steps of 7 hand on 7 and then 14, so
      // StreamMenuRows has to bear a number above the row count.
      for (int r = step; r < rows + step; r += step) {
        // Row by row, the run hands on each row's texts as it made them.
        const DirectoryRow row = table.Row(std::min(r, rows));
        StreamMenuRows(stream, table, r, step == 1 ? &row : nullptr);
      }
      WriteStreamedMenuFile(files, "MENU", table, TotalFilesField, TotalBytesField, stream);
      EXPECT_EQ(host.FileBytes("/board/MENU"),
                MakeMenuText(table, TotalFilesField, TotalBytesField));
      // Asked while the stream still lives, so the file must have been closed by the write and not
      // by the destructor.
      EXPECT_EQ(host.OpenFiles(), 0);
    }
  }
  // One page: nothing to stream, and written as ever.
  MemoryHost host;
  BoardFiles files(host);
  NoteMenuFile(files, "MENU");
  const DirectoryTable page = MakeTable(10);
  MenuStream stream;
  BeginMenuStream(files, "MENU", page, stream);
  EXPECT_FALSE(stream.Streaming);
  WriteStreamedMenuFile(files, "MENU", page, TotalFilesField, TotalBytesField, stream);
  EXPECT_EQ(host.FileBytes("/board/MENU"), MakeMenuText(page, TotalFilesField, TotalBytesField));
}

TEST(MenuStream, OldMenuStaysWhereTheStreamIsGivenUp) {
  enum class End { GivenUp, MenuReadMeanwhile, LockHeldAtTheStart };
  for (const End end : {End::GivenUp, End::MenuReadMeanwhile, End::LockHeldAtTheStart}) {
    SCOPED_TRACE(static_cast<int>(end));
    MemoryHost host;
    host.AddFile("/board/MENU", "old menu");
    BoardFiles files(host);
    NoteMenuFile(files, "MENU");
    // Three pages, so that there are rows to stream before the end is decided.
    const DirectoryTable table = MakeTable(25);
    HostError error = HostError::None;
    const int other =
        end == End::LockHeldAtTheStart ? host.Open("/board/MENU", OpenFor::Rewriting, error) : -1;
    if (other >= 0) {
      ASSERT_EQ(host.LockFile(other), LockOutcome::Locked);
    }
    MenuStream stream;
    BeginMenuStream(files, "MENU", table, stream);
    EXPECT_EQ(stream.Streaming, end != End::LockHeldAtTheStart);
    // Also called where no stream was begun, as a run would, and must then do no harm.
    StreamMenuRows(stream, table, 25);
    // Reading the menu through the same BoardFiles after the stream began is what makes the plan
    // at the end differ.
    if (end == End::MenuReadMeanwhile) CloseFile(files, OpenFileForReading(files, "MENU"));
    // Closed before the menu is written, so only the start meets the other run's lock; that is why
    // this case alone expects the new menu.
    if (other >= 0) host.Close(other);
    if (end == End::GivenUp) {
      AbandonMenuStream(stream);
    } else {
      WriteStreamedMenuFile(files, "MENU", table, TotalFilesField, TotalBytesField, stream);
    }
    EXPECT_EQ(host.FileBytes("/board/MENU"),
              end == End::LockHeldAtTheStart ? MakeMenuText(table, TotalFilesField, TotalBytesField)
                                             : Text("old menu"));
    // A new file left behind by a stream given up would show here as a second name.
    EXPECT_EQ(host.NamesIn("/board"), std::set<std::string>{"MENU"});
    EXPECT_EQ(host.OpenFiles(), 0);
  }
}

}  // namespace
