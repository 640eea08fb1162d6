#include "listing/listing_scan.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/one_pass_scan.h"
#include "tests/temp_folder.h"
#include "text/numbers.h"

namespace {

// A listing line: name in columns 1-14, size right-aligned in 15-21, the
// date in 24-31, then the description.
Text Entry(const Text& name, const Text& size, const Text& date, const Text& description = "Desc") {
  return SetFieldLeft(name, 14) + SetFieldRight(size, 7) + "  " + date + "  " + description;
}

// Listing paths are short DOS paths, so the tests work in the listing's folder.
struct ScanFixture : ::testing::Test {
  TempFolder folder;
  InFolder inFolder{folder.Path()};
  BoardFiles files{SystemHost()};
  LineReader reader;
  DirectoryTable table;
  ScanTotals totals;

  // Scans a listing of `content` as row `r` of a table of r rows.
  void Scan(const Text& content, int r = 1) {
    const Text path = "LISTING." + std::to_string(r);
    std::ofstream(path, std::ios::binary) << content;
    SizeDirectoryTable(table, r);
    SetListingPath(table, r, path + "  ");  // left-trimmed paths keep their field's tail
    SetDescription(table, r, RepeatChar(36, 0xFA));
    ScanDirectoryRow(files, r, table, totals, reader);
  }
};

TEST_F(ScanFixture, WorkedExample) {
  Scan(Entry("PROG1.ZIP", "12345", "05-17-94") + "\r\n" + Text(32, ' ') +
       "continued description\r\n" + Entry("PROG2.ZIP", "1234567", "12-31-79") + "\r\n");
  EXPECT_EQ(totals.DirFilesField, "        1");
  EXPECT_EQ(totals.DirBytesField, "         12,345");
  EXPECT_EQ(table.Row(1).FilesText, "[        1]");
  EXPECT_EQ(table.Row(1).BytesText, "[         12,345]");
  EXPECT_EQ(table.Row(1).NumberText, "001");
  EXPECT_EQ(totals.TotalFiles, 1);
  EXPECT_EQ(totals.TotalBytes, 12345.0);
  EXPECT_EQ(totals.TotalFilesField, "        1");
  EXPECT_EQ(totals.TotalBytesField, "         12,345");
  EXPECT_EQ(totals.DirFiles, 0);
  EXPECT_EQ(totals.DirBytes, 0);
}

TEST_F(ScanFixture, EmptyAndMissingListingsCountNothing) {
  Scan("");
  EXPECT_EQ(table.Row(1).FilesText, "[        0]");
  EXPECT_EQ(table.Row(1).BytesText, "[              0]");
  SizeDirectoryTable(table, 1);
  SetListingPath(table, 1, "");
  ScanDirectoryRow(files, 1, table, totals, reader);
  EXPECT_EQ(table.Row(1).FilesText, "[        0]");
}

// Every entry counts whatever its line end, the last one without any too.
TEST_F(ScanFixture, EveryLineEndAndTheLastLine) {
  const Text a = Entry("A.ZIP", "10", "01-01-80");
  const Text b = Entry("B.ZIP", "200", "06-15-24");
  const Text note = Text(31, ' ') + "| continued";
  const struct {
    const char* What;
    Text Listing;
    Text Files;
    Text Bytes;
  } cases[] = {
      {"CR LF", a + "\r\n" + note + "\r\n" + b + "\r\n", "[        2]", "[            210]"},
      {"LF", a + "\n" + note + "\n" + b + "\n", "[        2]", "[            210]"},
      {"CR", a + "\r" + note + "\r" + b + "\r", "[        2]", "[            210]"},
      {"mixed", a + "\r\n" + b + "\n" + note + "\r" + a + "\r\n\x1a", "[        3]",
       "[            220]"},
      {"unterminated", a + "\r\n" + b, "[        2]", "[            210]"},
      {"unterminated, Ctrl-Z", a + "\n" + b + "\x1a", "[        2]", "[            210]"},
      {"unterminated, cut", a + "\r\n" + b.substr(0, 30), "[        1]", "[             10]"},
      // The CR of the second entry is a chunk's last byte, its LF the next
      // chunk's first.
      {"split CR LF", Text(8192 - 1 - b.size() - 2, 'x') + "\r\n" + b + "\r\n" + a + "\r\n",
       "[        2]", "[            210]"},
      {"split, LF", Text(8192 - 1 - b.size() - 1, 'x') + "\n" + b + "\n" + a, "[        2]",
       "[            210]"},
  };
  for (const auto& c : cases) {
    totals = ScanTotals();
    Scan(c.Listing);
    EXPECT_EQ(table.Row(1).FilesText, c.Files) << c.What;
    EXPECT_EQ(table.Row(1).BytesText, c.Bytes) << c.What;
  }
}

TEST(FileEntry, Dates) {
  const struct {
    Text Date;
    bool Counts;
  } cases[] = {
      {"12-31-79", false},
      {"01-01-80", true},
      {"12-31-99", true},
      {"01-01-00", true},
      {"06-15-24", true},
      {"02-29-00", true},
      {"12-31-68", true},
      {"01-01-69", false},
      {"13-01-05", false},
      {"05-17-94", true},
      {"00-10-95", false},
      {"01-00-95", false},
      {"01-32-95", false},
      {"02-31-95", true},
      // A four-digit year is cut by the 31 columns: 01-15-19 reads as 2019.
      {"01-15-1995", true},
      // An entry needs "-" in columns 26 and 29, whatever the date check accepts.
      {"01/15/95", false},
      // A year of other bytes is no two-digit year: "H6" reads 246, 10-18-2146,
      // whose day number wraps below 0; "@9" reads 169, 09-17-2069, day 32768,
      // which wraps to no date; ":0" reads 100, the year 2000.
      {"10-18-H6", false},
      {"09-17-@9", false},
      {"01-01-:0", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsFileEntry(Entry("F.ZIP", "1", c.Date)), c.Counts) << c.Date;
  }
}

// A two-digit year reads as the four-digit year of its window, day for day
// (the date check reads four-digit years up to 2065).
TEST(FileEntry, TwoDigitYearWindow) {
  for (int year = 0; year <= 99; ++year) {
    if (year >= 66 && year <= 68) continue;
    for (const char* monthDay : {"01-01", "02-29", "03-01", "12-31"}) {
      char twoDigits[16];
      char fourDigits[16];
      std::snprintf(twoDigits, sizeof twoDigits, "%s-%02d", monthDay, year);
      std::snprintf(fourDigits, sizeof fourDigits, "%s-%d", monthDay,
                    (year <= 68 ? 2000 : 1900) + year);
      EXPECT_EQ(ListingDayNumber(twoDigits), DateDayNumber(fourDigits)) << twoDigits;
    }
  }
  EXPECT_EQ(ListingDayNumber("01-01-00"), 7306);
  EXPECT_EQ(ListingDayNumber("01-01-66"), 31413);
  EXPECT_EQ(ListingDayNumber("12-31-68"), 32508);
  EXPECT_EQ(ListingDayNumber("12-31-79"), 0);
  EXPECT_EQ(ListingDayNumber("13-01-05"), -32768);
  // Only a year whose two positions read 00-68 is moved into the 2000s.
  EXPECT_EQ(ListingDayNumber("10-18-H6"), DateDayNumber("10-18-H6"));
  EXPECT_EQ(ListingDayNumber("09-17-@9"), -32768);
  EXPECT_EQ(ListingDayNumber("01-01-:0"), 7306);
  // Eight digits without separators hold a four-digit year, meant as written.
  EXPECT_EQ(ListingDayNumber("01151950"), DateDayNumber("01-15-1950"));
  EXPECT_EQ(ListingDayNumber("01-15-1995"), DateDayNumber("01-15-2019"));
  EXPECT_EQ(ListingDayNumber("011519"), DateDayNumber("01-15-2019"));
}

TEST(FileEntry, Sizes) {
  const struct {
    Text Line;
    int32_t Size;
  } cases[] = {
      {Entry("F.ZIP", "1234567", "01-15-95"), 1234567},
      {SetFieldLeft("F.ZIP", 13) + "12345678  01-15-95", 12345678},
      {SetFieldLeft("F.ZIP", 12) + "123456789  01-15-95", 123456789},
      // Digits reach no further left than column 13.
      {SetFieldLeft("F.ZIP", 11) + "1234567890  01-15-95", 234567890},
      // A name that runs into column 14 is no part of the size...
      {"LONGNAME.ZIPXY1234567  01-15-95", 1234567},
      {"LONGNAME.ZIP#9   4567  01-15-95", 4567},
      // ...unless it ends in a digit that touches a size of 7 digits.
      {"LONGNAME.ZIP#91234567  01-15-95", 91234567},
      {Entry("F.ZIP", "1 2 3", "01-15-95"), 123},
      {Entry("F.ZIP", "", "01-15-95"), 0},
      {Entry("F.ZIP", "12", "01-15-95").substr(0, 19), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileEntrySize(c.Line), c.Size) << c.Line;
  }
}

TEST(FileEntry, ShortLinesAndColumns) {
  const Text line = Entry("F.ZIP", "1", "01-15-95");
  EXPECT_TRUE(IsFileEntry(line.substr(0, 31)));
  // A date cut to six or seven characters is not read past the line's end.
  EXPECT_FALSE(IsFileEntry(line.substr(0, 30)));
  EXPECT_FALSE(IsFileEntry(line.substr(0, 29)));
  EXPECT_FALSE(IsFileEntry(line.substr(0, 28)));
  EXPECT_FALSE(IsFileEntry(""));
}

TEST_F(ScanFixture, RowNumbersKeepTheirLastThreeDigits) {
  const struct {
    int Row;
    Text Number;
  } cases[] = {{7, "007"}, {123, "123"}, {1000, "000"}, {1234, "234"}};
  for (const auto& c : cases) {
    Scan("", c.Row);
    EXPECT_EQ(table.Row(c.Row).NumberText, c.Number);
  }
}

// A count longer than its field is shown without its separators while its
// digits fit, on the screen and in the menu alike; only one whose digits do
// not fit either keeps its first characters.
TEST_F(ScanFixture, LongCountsDropTheirSeparatorsFirst) {
  const struct {
    int32_t FilesBefore;  // entries already counted in this listing
    int64_t BytesBefore;
    Text FilesText;
    Text BytesText;
  } cases[] = {
      {9999998, 0, "[9,999,999]", "[              1]"},
      {9999999, 0, "[ 10000000]", "[              1]"},
      {12345677, 10005555889122, "[ 12345678]", "[ 10005555889123]"},
      {999999998, 999999999999998, "[999999999]", "[999999999999999]"},
      {999999999, 999999999999999, "[1,000,000]", "[%00,000,000,000]"},
  };
  for (const auto& c : cases) {
    totals = ScanTotals();
    totals.DirFiles = c.FilesBefore;
    totals.DirBytes = c.BytesBefore;
    Scan(Entry("F.ZIP", "1", "01-15-95") + "\r\n");
    EXPECT_EQ(table.Row(1).FilesText, c.FilesText) << c.FilesBefore;
    EXPECT_EQ(table.Row(1).BytesText, c.BytesText) << c.BytesBefore;
    EXPECT_EQ("[" + totals.TotalFilesField + "]", c.FilesText) << c.FilesBefore;
    EXPECT_EQ("[" + totals.TotalBytesField + "]", c.BytesText) << c.BytesBefore;
  }
}

// The row that FinishDirectoryRow gives back is the one the table gives
// from then on, for the run to show without making its texts again.
TEST(FinishDirectoryRow, GivesTheRowAsTheTableKeepsIt) {
  const struct {
    int Row;
    int32_t Files;
    int64_t Bytes;
  } cases[] = {{1, 0, 0}, {2, 3, 12345}, {1234, 10000000, 10005555889123}, {32767, -1, -7}};
  DirectoryTable table;
  SizeDirectoryTable(table, MaxRowCount);
  ScanTotals totals;
  for (const auto& c : cases) {
    SetListingTexts(table, c.Row, "C:\\PCB\\L" + std::to_string(c.Row) + "   ",
                    "Files" + RepeatChar(31, 0xFA));
    totals.DirFiles = c.Files;
    totals.DirBytes = c.Bytes;
    const DirectoryRow row = FinishDirectoryRow(c.Row, table, totals);
    const DirectoryRow kept = table.Row(c.Row);
    EXPECT_EQ(row.ListingPath, kept.ListingPath.View()) << c.Row;
    EXPECT_EQ(row.Description, kept.Description.View()) << c.Row;
    EXPECT_EQ(row.NumberText, kept.NumberText.View()) << c.Row;
    EXPECT_EQ(row.FilesText, kept.FilesText.View()) << c.Row;
    EXPECT_EQ(row.BytesText, kept.BytesText.View()) << c.Row;
    EXPECT_EQ(row.FilesText, "[" + totals.DirFilesField + "]") << c.Row;
    EXPECT_EQ(row.BytesText, "[" + totals.DirBytesField + "]") << c.Row;
  }
}

TEST_F(ScanFixture, BytesPastTwoGigabytesStayExact) {
  Text listing;
  for (int i = 0; i < 300; ++i) listing += Entry("BIG.ISO", "9999999", "03-01-96") + "\r\n";
  Scan(listing);
  EXPECT_EQ(totals.DirBytesField, "  2,999,999,700");
  EXPECT_EQ(totals.TotalBytesField, "  2,999,999,700");
  EXPECT_EQ(totals.TotalFilesField, "      300");
}

TEST_F(ScanFixture, ConferenceTotalPastATrillion) {
  Text listing;
  for (int i = 0; i < 1000; ++i) listing += Entry("BIG.ISO", "9999999", "03-01-96") + "\r\n";
  for (int r = 1; r <= 101; ++r) Scan(listing);
  EXPECT_EQ(totals.TotalFiles, 101000);
  EXPECT_EQ(totals.TotalBytesField, "  1009999899000");  // 1,009,999,899,000 is 17 characters
}

}  // namespace
