/*
 * Fills directory tables through the setter functions and compares what the table's row reads give
 * back, byte for byte. Each test makes its own table and sizes it before it sets any row, and rows
 * count from 1. Listing texts go in as given. Scan texts come either from counts or as ready-made
 * strings, and setting one group of texts must leave the others in the row alone.
 */
#include "records/directory_table.h"

#include <gtest/gtest.h>

#include <string>

#include "text/numbers.h"

namespace {

using namespace std::string_literals;

// Texts of every ending: a run of blanks, NULs or dots, one byte all
// through, nothing, the full width, and longer than the column.
TEST(DirectoryTable, KeepsTheListingTextsAsTheyAreSet) {
  // The s suffix keeps the NULs: "C:\\A\0\0"s is 6 bytes, where a plain literal would end at the
  // first NUL. The 47-byte path must come back as its first 30 bytes, "C:\\PCB\\" and 23 Qs.
  const struct {
    Text Path, Description;
  } rows[] = {
      {"C:\\PCB\\DIR1" + Text(19, ' '), "Utilities" + Text(27, '\xfa')},
      {"", ""},
      {"C:\\A\0\0"s, "Games\0 \0"s},
      {Text(30, ' '), Text(36, '\xfa')},
      {"X", "\xfa\xfa" + Text(34, 'y')},
      {Text(30, 'p'), Text(36, 'd')},
      {"C:\\PCB\\" + Text(40, 'Q'), Text(50, '\x1a')},
      {"UP  \0 \0"s, " New Uploads "},
  };
  const int n = static_cast<int>(std::size(rows));
  DirectoryTable table;
  SizeDirectoryTable(table, n);
  for (int r = 1; r <= n; ++r) {
    SetListingTexts(table, r, rows[r - 1].Path, rows[r - 1].Description);
  }
  // Reading waits until every row is set, so a text that spilled into a neighbouring row would
  // show here.
  for (int r = 1; r <= n; ++r) {
    const DirectoryRow row = table.Row(r);
    EXPECT_EQ(row.ListingPath.View(), rows[r - 1].Path.substr(0, 30)) << r;
    EXPECT_EQ(row.Description.View(), rows[r - 1].Description.substr(0, 36)) << r;
    EXPECT_EQ(table.ListingPath(r).View(), rows[r - 1].Path.substr(0, 30)) << r;
    EXPECT_EQ(table.TrimmedListingPath(r), TrimBlanks(rows[r - 1].Path.substr(0, 30))) << r;
    // A row without a scan has empty texts, which differ from the "[        0]" of a scan that
    // counted 0.
    EXPECT_TRUE(row.NumberText.empty() && row.FilesText.empty() && row.BytesText.empty()) << r;
  }
  // Either text set again leaves the other as it was.
  SetListingPath(table, 1, "C:\\OTHER ");
  SetDescription(table, 3, "Other" + Text(31, '\xfa'));
  EXPECT_EQ(table.Row(1).ListingPath.View(), "C:\\OTHER ");
  EXPECT_EQ(table.Row(1).Description.View(), rows[0].Description);
  EXPECT_EQ(table.Row(3).ListingPath.View(), rows[2].Path);
  EXPECT_EQ(table.Row(3).Description.View(), "Other" + Text(31, '\xfa'));
  EXPECT_EQ(table.Row(2).Description.View(), "");
}

// A scanned row's texts are those the scan makes from its counts.
TEST(DirectoryTable, MakesTheScanTextsFromTheCounts) {
  // Number holds the row's last three digits, so 1000 gives "000". Counts stand right-aligned in 9
  // or 15 characters between brackets. 10,000,000 is one character too wide for 9 and loses its
  // commas; 2147483647 does not fit even without them and shows as "2,147,483".
  const struct {
    int Row;
    int32_t Files;
    int64_t Bytes;
    Text Number, FilesText, BytesText;
  } cases[] = {
      {1, 0, 0, "001", "[        0]", "[              0]"},
      {7, 1, 12345, "007", "[        1]", "[         12,345]"},
      {123, 10006, 10005555889123, "123", "[   10,006]", "[ 10005555889123]"},
      {1000, 10000000, 2147483648, "000", "[ 10000000]", "[  2,147,483,648]"},
      {1234, -5, -12345, "234", "[       -5]", "[        -12,345]"},
      {32767, 2147483647, int64_t{1} << 62, "767", "[2,147,483]", "[%86,018,427,390]"},
  };
  DirectoryTable table;
  SizeDirectoryTable(table, MaxRowCount);
  for (const auto& c : cases) {
    SetListingTexts(table, c.Row, "C:\\L", "D");
    SetScannedCounts(table, c.Row, c.Files, c.Bytes);
    const DirectoryRow row = table.Row(c.Row);
    EXPECT_EQ(row.NumberText.View(), c.Number) << c.Row;
    EXPECT_EQ(row.FilesText.View(), c.FilesText) << c.Row;
    EXPECT_EQ(row.BytesText.View(), c.BytesText) << c.Row;
    EXPECT_EQ(row.FilesText.View(), ("[" + SetNumberField(GroupedNumber(c.Files), 9) + "]"))
        << c.Row;
    // The cast to double loses nothing here: each byte count is below 2^53 in size or a power of
    // two.
    EXPECT_EQ(row.BytesText.View(),
              ("[" + SetNumberField(GroupedNumber(static_cast<double>(c.Bytes)), 15) + "]"))
        << c.Row;
    EXPECT_EQ(row.ListingPath.View(), "C:\\L");
  }
}

// Texts set as they are stay so, whatever they hold, until set again.
TEST(DirectoryTable, KeepsScanTextsSetAsTheyAre) {
  DirectoryTable table;
  SizeDirectoryTable(table, 3);
  // No count yields these texts, so they can only come back if the table stores them.
  SetScannedTexts(table, 2, "abc", Text(11, ' '), "[not a number!!]");
  SetScannedCounts(table, 3, 4, 5);
  EXPECT_EQ(table.Row(2).NumberText.View(), "abc");
  EXPECT_EQ(table.Row(2).FilesText.View(), Text(11, ' '));
  EXPECT_EQ(table.Row(2).BytesText.View(), "[not a number!!]");
  // Shorter texts over longer ones: nothing of the 11 blanks or of the bracketed words may remain.
  SetScannedTexts(table, 2, "xyz", "[]", "");
  EXPECT_EQ(table.Row(2).NumberText.View(), "xyz");
  EXPECT_EQ(table.Row(2).FilesText.View(), "[]");
  EXPECT_EQ(table.Row(2).BytesText.View(), "");
  EXPECT_EQ(table.Row(3).FilesText.View(), "[        4]");
  EXPECT_TRUE(table.Row(1).NumberText.empty());
  DirectoryRow row;
  row.ListingPath = "C:\\P";
  row.Description = "Q";
  row.NumberText = "009";
  // Setting a whole row also replaces what the new row leaves empty: the "[        4]" from the
  // counts is gone afterwards.
  SetDirectoryRow(table, 3, row);
  EXPECT_EQ(table.Row(3).ListingPath.View(), "C:\\P");
  EXPECT_EQ(table.Row(3).NumberText.View(), "009");
  EXPECT_TRUE(table.Row(3).FilesText.empty());
}

}  // namespace
