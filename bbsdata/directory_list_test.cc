/*
 * Checks how a directory list file becomes table rows. Each test writes a list into a temporary
 * folder, loads it and compares the rows with texts padded by hand, the upload row standing last.
 * The cases cover partial records, trimming of blanks and NULs, paths that are no regular file,
 * the record limit and a DOS path in another letter case.
 */
#include "bbsdata/directory_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/temp_folder.h"

namespace {

// 11 characters and 25 fill bytes make the 36 of a description.
const Text UploadDescription = "New Uploads" + Text(25, '\xfa');

// A directory list record; the bytes the loader skips hold junk.
Text ListRecord(const Text& listingPath, const Text& description) {
  // Bytes 30 to 59 and byte 95 keep the '#', so a loader that reads past either field shows it in
  // a row.
  Text record(96, '#');
  record.replace(0, 30, SetFieldLeft(listingPath, 30));
  record.replace(60, 35, SetFieldLeft(description, 35));
  return record;
}

Text Dots(size_t n) {
  return Text(n, '\xfa');
}

// "L1", "L2", ...
Text Numbered(const char* prefix, int n) {
  Text text = prefix;
  text += std::to_string(n);
  return text;
}

struct DirectoryListTest : ::testing::Test {
  TempFolder temp;
  // Members are initialized in the order declared, so `temp` must stand before this one, which
  // uses its path.
  InFolder here{temp.Path()};
  BoardFiles files{SystemHost()};
  DirectoryTable table;

  void Load(const Text& content, const Text& upload = "C:\\PCB\\UPLOAD.LST  ") {
    WriteFile("DIR.LST", content);
    // A fresh table, so that no row of an earlier Load can satisfy a check.
    table = DirectoryTable();
    EXPECT_TRUE(LoadDirectoryList(files, "DIR.LST", upload, table));
  }
};

TEST_F(DirectoryListTest, OneRowPerWholeRecordThenTheUploadRow) {
  const struct {
    size_t Bytes;
    int RowCount;
  } sizes[] = {{0, 1}, {95, 1}, {96, 2}, {100, 2}, {191, 2}, {288, 4}};
  for (const auto& s : sizes) {
    Text content;
    // Whole records are added until they reach the size, then cut: 100 bytes come from two records
    // (192 bytes) and hold one whole one, giving 2 rows.
    for (int i = 1; content.size() < s.Bytes; ++i) content += ListRecord(Numbered("L", i), "D");
    Load(content.substr(0, s.Bytes));
    ASSERT_EQ(table.RowCount, s.RowCount) << s.Bytes;
    ASSERT_EQ(table.Kept.size(), static_cast<size_t>(s.RowCount));
    for (int r = 1; r < s.RowCount; ++r) {
      EXPECT_EQ(table.Row(r).ListingPath, SetFieldLeft(Numbered("L", r), 30));
      EXPECT_EQ(table.Row(r).Description, "D" + Dots(35));
    }
    const DirectoryRow& upload = table.Row(s.RowCount);
    EXPECT_EQ(upload.ListingPath, "C:\\PCB\\UPLOAD.LST  ");
    EXPECT_EQ(upload.Description, UploadDescription);
    EXPECT_EQ(upload.NumberText, "");
  }
}

TEST_F(DirectoryListTest, Fields) {
  const Text path20 = "C:\\PCB\\DIRS\\DIR1.LST";  // 20 characters
  const Text desc35(35, 'd');
  // The first path takes 2 + 20 characters of its 30, so 8 blanks follow it; only the 2 leading
  // ones go.
  Load(ListRecord("  " + path20, "  Utilities  ") + ListRecord("", desc35) +
           ListRecord(Text("\0C:\\A\0\0", 7), Text("\0Games\0", 7)) + ListRecord("X", ""),
       "");
  ASSERT_EQ(table.RowCount, 5);
  EXPECT_EQ(table.Row(1).ListingPath, path20 + Text(8, ' '));
  EXPECT_EQ(table.Row(1).Description, "Utilities" + Dots(27));
  EXPECT_EQ(table.Row(2).ListingPath, "");
  EXPECT_EQ(table.Row(2).Description, desc35 + Dots(1));
  EXPECT_EQ(table.Row(3).ListingPath, Text("C:\\A\0\0", 6) + Text(23, ' '));
  EXPECT_EQ(table.Row(3).Description, "Games" + Dots(31));
  EXPECT_EQ(table.Row(4).Description, Dots(36));
  // An empty upload path still gives the upload row.
  EXPECT_EQ(table.Row(5).ListingPath, "");
  EXPECT_EQ(table.Row(5).Description, UploadDescription);
}

TEST_F(DirectoryListTest, MissingListLeavesTheTableAlone) {
  ASSERT_EQ(mkdir("FOLDER", 0777), 0);
  // Opening a FIFO that has no writer normally blocks, so this path also shows that the loader
  // does not hang.
  ASSERT_EQ(mkfifo("FIFO", 0666), 0);
  for (const Text path : {"", "MISSING.LST", "FOLDER", "FIFO"}) {
    table = DirectoryTable();
    EXPECT_FALSE(LoadDirectoryList(files, path, "UP", table)) << path;
    EXPECT_EQ(table.RowCount, 0) << path;
    EXPECT_TRUE(table.Kept.empty()) << path;
  }
}

TEST_F(DirectoryListTest, AtMost32766Records) {
  Text content;
  // Four records more than the 32766 that are loaded; the upload row must still come last, as row
  // 32767.
  for (int i = 1; i <= 32770; ++i) content += ListRecord(std::to_string(i), "");
  Load(content, "UP");
  ASSERT_EQ(table.RowCount, 32767);
  ASSERT_EQ(table.Kept.size(), 32767u);
  EXPECT_EQ(table.Row(1).ListingPath, SetFieldLeft("1", 30));
  // Records are read 256 at a time, so this is the first row of the second read.
  EXPECT_EQ(table.Row(257).ListingPath, SetFieldLeft("257", 30));
  EXPECT_EQ(table.Row(32766).ListingPath, SetFieldLeft("32766", 30));
  EXPECT_EQ(table.Row(32767).ListingPath, "UP");
  EXPECT_EQ(table.Row(32767).Description, UploadDescription);
}

TEST_F(DirectoryListTest, DosPathInAnotherLetterCase) {
  ASSERT_EQ(mkdir("Pcb", 0777), 0);
  WriteFile("Pcb/dir.lst", ListRecord("C:\\PCB\\DIR1", "One"));
  LoadDirectoryList(files, "c:\\PCB\\DIR.LST", "UP", table);
  // A list that was not found would leave RowCount at 0.
  ASSERT_EQ(table.RowCount, 2);
  EXPECT_EQ(table.Row(1).Description, "One" + Dots(33));
}

}  // namespace
