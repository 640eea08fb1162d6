/*
 * Checks the record makers on their own, comparing bytes at fixed offsets, and then BuildBoard as
 * a whole, run on short descriptions in a temporary folder and judged by the files it leaves
 * there. The expected listings are put together with MakeListingEntry, so they rely on the column
 * checks of the first test. ASSERT is used where later checks would mean nothing after a failure,
 * such as reading the files of a board that was not built.
 */
#include "tools/board_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/run_program.h"
#include "tests/temp_folder.h"

namespace {

TEST(BoardBuilder, RecordsHoldTheirFieldsAtTheirOffsets) {
  ConferenceEntry c;
  c.Number = 1;
  c.Name = "Main";
  c.UploadListing = "C:\\UP";
  c.MenuFile = "C:\\MENU";
  c.DirectoryList = "C:\\DIR.LST";
  const Text file = MakeConferenceFile(548, {c});
  // Only conference 1 is given, but a record's place follows from its number, so conference 0
  // takes one too: 2 + 2 * 548 = 1098 bytes.
  ASSERT_EQ(file.size(), 2u + 2 * 548);
  // 548 is 0x0224, stored low byte first.
  EXPECT_EQ(file.substr(0, 2), Text("\x24\x02", 2));
  EXPECT_EQ(file.substr(2 + 548, 14), "Main          ");
  EXPECT_EQ(file.substr(2 + 548 + 156, 5), "C:\\UP");
  EXPECT_EQ(file.substr(2 + 548 + 453, 7), "C:\\MENU");
  EXPECT_EQ(file.substr(2 + 548 + 482, 10), "C:\\DIR.LST");
  EXPECT_EQ(file.substr(2, 548), Text(548, '\0'));  // conference 0 is empty

  const Text list = MakeDirectoryList({{"C:\\DIR1", "Games"}, {"C:\\DIR2", ""}});
  ASSERT_EQ(list.size(), 192u);
  EXPECT_EQ(list.substr(0, 30), SetFieldLeft("C:\\DIR1", 30));
  EXPECT_EQ(list.substr(60, 35), SetFieldLeft("Games", 35));

  const Text entry = MakeListingEntry("PROG1.ZIP", "12345", "05-17-94", "A program");
  EXPECT_EQ(entry.substr(0, 14), "PROG1.ZIP     ");
  // The size is right-aligned in bytes 14 to 20, so five digits get two blanks before them.
  EXPECT_EQ(entry.substr(14, 7), "  12345");
  EXPECT_EQ(entry.substr(23, 8), "05-17-94");
  EXPECT_EQ(entry.substr(33), "A program");
}

TEST(BoardBuilder, BuildsTheDescribedFiles) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(
      BuildBoard("board-title My BBS\n"
                 "conference-file pcb/c.dat\n"
                 "  record-size 600\n"
                 "conference 0\n"
                 "  name Main\n"
                 "directory-list pcb/dir.lst\n"
                 "  C:\\PCB\\D1 | First\n"
                 "listing pcb/d1 read-only ctrl-z\n"
                 "  | Heading\n"
                 "  |\n"
                 "  + A.ZIP 10 01-01-80 x\n",
                 folder.Path(), error))
      << error;
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/LISTPAGE.CNF"), "My BBS\r\n");
  // Conference 0 alone: the 2-byte header and one record of 600 bytes.
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/pcb/c.dat").size(), 602u);
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/pcb/dir.lst").size(), 96u);
  // A lone | makes an empty line, and the Ctrl-Z comes after the last line end.
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/pcb/d1"),
            "Heading\r\n\r\n" + MakeListingEntry("A.ZIP", "10", "01-01-80", "x") + "\r\n\x1a");
  struct stat info;
  ASSERT_EQ(stat((folder.Path() + "/pcb/d1").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0444u);

  // Listings as a Linux tool writes them, and one cut off after its last line.
  ASSERT_TRUE(
      BuildBoard("listing pcb/lf lf\n"
                 "  | One\n"
                 "  | Two\n"
                 "listing pcb/open open-end ctrl-z\n"
                 "  | One\n"
                 "  | Two\n",
                 folder.Path(), error))
      << error;
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/pcb/lf"), "One\nTwo\n");
  // open-end leaves out only the last line end, so the Ctrl-Z follows Two directly.
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/pcb/open"), "One\r\nTwo\x1a");

  EXPECT_FALSE(BuildBoard("bogus line\n", folder.Path(), error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
}

TEST(BoardBuilder, PlacesFilesOfOtherDrivesInTheirFolders) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(
      BuildBoard("drive d cdrom\n"
                 "listing D:Files/cd1\n"
                 "  + A.ZIP 10 01-01-80 x\n"
                 "file d:readme\n",
                 folder.Path(), error))
      << error;
  // The drive letter matches in either case, while the rest of the path keeps its spelling.
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/cdrom/Files/cd1"),
            MakeListingEntry("A.ZIP", "10", "01-01-80", "x") + "\r\n");
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/cdrom/readme"));

  // A drive never declared, one without a folder and one named by two letters.
  const char* wrong[] = {"listing E:cd1\n", "drive D\n", "drive DD cdrom\n"};
  for (const char* description : wrong) {
    EXPECT_FALSE(BuildBoard(description, folder.Path(), error)) << description;
    EXPECT_NE(error.find("line 1"), std::string::npos) << description;
  }
}

}  // namespace
