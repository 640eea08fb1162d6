#include "app/listing_scan.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/temp_folder.h"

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
  LineReader reader;
  Screen screen;
  DirectoryTable table;
  ScanTotals totals;

  // Scans a listing of `content` as row `r` of a table of r rows.
  void Scan(const Text& content, int r = 1) {
    const Text path = "LISTING." + std::to_string(r);
    std::ofstream(path, std::ios::binary) << content;
    SizeDirectoryTable(table, r);
    table.Row(r).ListingPath = path + "  ";  // left-trimmed paths keep their field's tail
    table.Row(r).Description = RepeatChar(36, 0xFA);
    ScanDirectoryRow(r, table, totals, reader, screen);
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
  table.Row(1).ListingPath = "";
  ScanDirectoryRow(1, table, totals, reader, screen);
  EXPECT_EQ(table.Row(1).FilesText, "[        0]");
}

TEST_F(ScanFixture, LastLineWithoutLineEndIsNotCounted) {
  const Text one = Entry("A.ZIP", "10", "01-01-80");
  Scan(one + "\r\n" + one);
  EXPECT_EQ(table.Row(1).FilesText, "[        1]");
  Scan(one + "\r\n" + one + "\r\n\x1a");
  EXPECT_EQ(table.Row(1).FilesText, "[        2]");
}

TEST(FileEntry, Dates) {
  const struct {
    Text Date;
    bool Counts;
  } cases[] = {
      {"01-01-80", true},  {"12-31-79", false}, {"05-17-94", true},  {"12-31-99", true},
      {"00-10-95", false}, {"13-01-95", false}, {"01-00-95", false}, {"01-32-95", false},
      // An entry needs "-" in columns 26 and 29, whatever the date check accepts.
      {"02-31-95", true},  {"01/15/95", false}, {"01-15-19", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsFileEntry(Entry("F.ZIP", "1", c.Date)), c.Counts) << c.Date;
  }
  for (int year = 0; year <= 79; ++year) {
    char date[16];
    std::snprintf(date, sizeof date, "12-31-%02d", year);
    EXPECT_FALSE(IsFileEntry(Entry("F.ZIP", "1", date))) << date;
  }
  for (int year = 80; year <= 99; ++year) {
    char date[16];
    std::snprintf(date, sizeof date, "01-01-%02d", year);
    EXPECT_TRUE(IsFileEntry(Entry("F.ZIP", "1", date))) << date;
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
  // Only columns 15-21 hold the size: an eighth digit in column 14 is dropped.
  EXPECT_EQ(FileEntrySize(SetFieldLeft("F.ZIP", 13) + "12345678  01-15-95"), 2345678);
  EXPECT_EQ(FileEntrySize(Entry("F.ZIP", "1 2 3", "01-15-95")), 123);
  EXPECT_EQ(FileEntrySize(Entry("F.ZIP", "", "01-15-95")), 0);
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

TEST_F(ScanFixture, LongCountsKeepTheirFirstCharacters) {
  // 9,999,999 entries already counted in this listing, then one more.
  totals.DirFiles = 9999999;
  Scan(Entry("F.ZIP", "1", "01-15-95") + "\r\n");
  EXPECT_EQ(totals.DirFilesField, "10,000,00");
  EXPECT_EQ(table.Row(1).FilesText, "[10,000,00]");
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
  EXPECT_EQ(totals.TotalBytesField, "1,009,999,899,0");  // 1,009,999,899,000 keeps its first 15
}

}  // namespace
