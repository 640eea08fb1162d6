#include "tools/board_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "listing/listing_scan.h"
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

// Every text of a record fits its field or the board is not written: the
// message names the line and the field. A text as long as its field fills it.
TEST(BoardBuilder, TextLongerThanItsFieldIsRefused) {
  const struct {
    const char* Line;  // the line 2 of a description, in a block of its own
    const char* Block;
    size_t Offset;  // where a text that fits stands in the file
    const char* Field;
    size_t Width;
  } fields[] = {
      {"  name ", "conference-file c\nconference 0", 2 + 0, "conference name", 14},
      {"  upload-listing ", "conference-file c\nconference 0", 2 + 156, "upload listing path", 29},
      {"  menu-file ", "conference-file c\nconference 0", 2 + 453, "menu file path", 29},
      {"  directory-list ", "conference-file c\nconference 0", 2 + 482, "directory list path", 33},
      {"  ", "directory-list c", 0, "listing path", 30},
      {"  C:\\D | ", "directory-list c", 60, "description", 35},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.Field);
    TempFolder folder;
    std::string error;
    // The block opens on line 1 (a conference block on line 2).
    const std::string block = f.Block;
    const int line = block.find('\n') == std::string::npos ? 2 : 3;
    const std::string fits = "C:" + std::string(f.Width - 2, 'X');
    ASSERT_TRUE(BuildBoard(block + "\n" + f.Line + fits + "\n", folder.Path(), error)) << error;
    EXPECT_EQ(ReadWholeFile(folder.Path() + "/c").substr(f.Offset, f.Width), fits);
    EXPECT_FALSE(BuildBoard(block + "\n" + f.Line + fits + "Y\n", folder.Path(), error));
    EXPECT_EQ(error, "line " + std::to_string(line) + ": the " + f.Field + " \"" + fits +
                         "Y\" has " + std::to_string(f.Width + 1) +
                         " characters; its field holds " + std::to_string(f.Width));
  }
}

// A size takes the columns that listpage reads it from: up to column 21, and
// an 8- or 9-digit one runs left into columns 14 and 13, which the name then
// cannot have. A longer size, a name that does not leave the size its
// columns (or touches it with a digit, which would be read as the size's),
// or a longer date is refused, naming the line.
TEST(BoardBuilder, ListingEntryTakesTheColumnsListpageReads) {
  const struct {
    const char* Entry;
    int32_t Size;         // as listpage reads the written line
    const char* Refused;  // or the reason it is not written
  } cases[] = {
      {"A.ZIP 1234567 05-17-94 x", 1234567, nullptr},
      {"ABCDEFGHIJKLMN 1234567 05-17-94 x", 1234567, nullptr},
      {"BBSTOOLS.ZIP 10485760 01-15-25 x", 10485760, nullptr},
      {"ABCDEFGHIJKLM 10485760 01-15-25 x", 10485760, nullptr},
      {"HOBBES.ISO 652214272 04-18-02 x", 652214272, nullptr},
      {"BBSTOOLS.ZIP 999999999 01-15-25 x", 999999999, nullptr},
      {"ABCDEFGHIJ.12 123456 05-17-94 x", 123456, nullptr},
      {"DEBIAN.ISO 1734003200 07-21-23 x", 0,
       "the size \"1734003200\" has 10 characters; an entry's size ends at column 21 and may "
       "start at column 13: 9 at most"},
      {"ABCDEFGHIJKLMNO 12 05-17-94 x", 0,
       "the name \"ABCDEFGHIJKLMNO\" has 15 characters; columns 1-14 hold it, 14 at most"},
      {"ABCDEFGHIJKLM 123456789 05-17-94 x", 0,
       "the name \"ABCDEFGHIJKLM\" has 13 characters; columns 1-12 hold it beside a size of 9 "
       "characters, 12 at most"},
      {"ABCDEFGHIJK.1 12345678 05-17-94 x", 0,
       "the name \"ABCDEFGHIJK.1\" ends in a digit right before the size \"12345678\", which "
       "would be read as part of the size"},
      {"A.ZIP 12 05-17-1994 x", 0,
       "the date \"05-17-1994\" has 10 characters; columns 24-31 hold it, 8 at most"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Entry);
    TempFolder folder;
    std::string error;
    const bool built = BuildBoard(std::string("listing l\n  | Heading\n  + ") + c.Entry + "\n",
                                  folder.Path(), error);
    if (c.Refused != nullptr) {
      EXPECT_FALSE(built);
      EXPECT_EQ(error, std::string("line 3: ") + c.Refused);
      continue;
    }
    ASSERT_TRUE(built) << error;
    const std::string listing = ReadWholeFile(folder.Path() + "/l");
    const std::string line = listing.substr(listing.find('\n') + 1);
    EXPECT_TRUE(IsFileEntry(line)) << line;
    EXPECT_EQ(FileEntrySize(line), c.Size) << line;
    const std::string name = std::string(c.Entry).substr(0, std::string(c.Entry).find(' '));
    EXPECT_EQ(line.substr(0, name.size()), name);
    EXPECT_EQ(line.substr(33, 3), "x\r\n");
  }
}

// The description is UTF-8; what it gives for the board's files is code page
// 437, a character as the byte that a PC shows as it. A character that code
// page 437 lacks, or bytes that are no UTF-8, are refused, naming the line.
TEST(BoardBuilder, TextsAreWrittenInCodePage437) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(
      BuildBoard("board-title Caf\u00e9 \u2591\u2592\u2593\n"
                 "conference-file c\n"
                 "conference 0\n"
                 "  name Gr\u00fc\u00dfe \u263a\n"
                 "directory-list d\n"
                 "  C:\\\u00c7A | \u00bd price \u00b7 \u03c0\n"
                 "listing l\n"
                 "  | \u2554\u2550\u2557 \u00a0\x1b[1m\n"
                 "  + \u00c9T\u00c9.ZIP 10 05-17-94 \u00ab\u00bb\n",
                 folder.Path(), error))
      << error;
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/LISTPAGE.CNF"), "Caf\x82 \xb0\xb1\xb2\r\n");
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/c").substr(2, 14),
            "Gr\x81\xe1"
            "e \x01       ");
  const std::string list = ReadWholeFile(folder.Path() + "/d");
  EXPECT_EQ(list.substr(0, 30), SetFieldLeft("C:\\\x80"
                                             "A",
                                             30));
  EXPECT_EQ(list.substr(60, 35), SetFieldLeft("\xab price \xfa \xe3", 35));
  EXPECT_EQ(ReadWholeFile(folder.Path() + "/l"),
            "\xc9\xcd\xbb \xff\x1b[1m\r\n" +
                MakeListingEntry("\x90T\x90.ZIP", "10", "05-17-94", "\xae\xaf") + "\r\n");

  const struct {
    std::string Description;
    const char* Error;
  } refused[] = {
      {"directory-list d\n  C:\\D | 5 \u20ac\n",
       "line 2: the description: \"\u20ac\" is no character of code page 437"},
      {"listing l\n  | \xf0\x9f\x98\x80\n",
       "line 2: \"\xf0\x9f\x98\x80\" is no character of code page 437"},
      {"board-title Caf\xe9\n",
       "line 1: the board title: byte 0xE9 after \"Caf\" is no UTF-8 (listpage-board reads the "
       "board description as UTF-8)"},
      {"conference-file c\nconference 0\n  name \xc0\xba\n",
       "line 3: the conference name: byte 0xC0 is no UTF-8 (listpage-board reads the board "
       "description as UTF-8)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Description);
    EXPECT_FALSE(BuildBoard(r.Description, folder.Path(), error));
    EXPECT_EQ(error, r.Error);
  }
}

// listpage-board itself: exit status 1 and the line on standard error.
TEST(BoardBuilder, ProgramNamesTheLineThatDoesNotFit) {
#ifdef LISTPAGE_BOARD_BINARY
  TempFolder folder;
  const std::string description = folder.Path() + "/board.txt";
  WriteFile(description, "# a board\nlisting l\n  + A.ZIP 12345678901 05-17-94 x\n");
  const ProgramResult run =
      RunProgram(LISTPAGE_BOARD_BINARY, {description, folder.Path() + "/board"}, folder.Path());
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_EQ(run.Output, "");
  EXPECT_NE(run.Errors.find(description + ": line 3: the size \"12345678901\" has 11"),
            std::string::npos)
      << run.Errors;
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/board/l"));
#endif
}

}  // namespace
