// Runs the real listpage program on boards built in temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "menu/menu_writer.h"
#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "tests/tree_snapshot.h"
#include "tools/board_builder.h"

namespace {

const std::string ListpageBinary = LISTPAGE_BINARY;

// Records name DOS paths in upper case; the files on disk are in lower or
// mixed case, as after copying a board from a DOS machine.
const char BoardDescription[] = R"(board-title   The Test Board BBS
conference-file pcb/main/cnames.dat
conference 0
  name Main Board
  upload-listing C:\PCB\UPLOADS\UPLOADS.LST
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\DIR.LST
conference 1
  name No Dirs
  menu-file C:\PCB\GEN\NODIRS
  directory-list C:\PCB\GEN\NONE.LST
directory-list pcb/gen/dir.lst
  C:\PCB\DIR\DIR1 | Utilities
  C:\PCB\DIR\DIR2 |   Games
  C:\PCB\DIR\GONE | Missing listing
listing pcb/dir/dir1
  | Utilities for the sysop
  |
  + PROG1.ZIP 12345 05-17-94 A program
  |                                 continued description
  + PROG2.ZIP 100 01-01-80 Another
  + OLD.ZIP 999 12-31-79 Too old to count
listing pcb/dir/Dir2 read-only
  + GAME.ZIP 5000 12-31-99 A game
listing pcb/Uploads/uploads.lst ctrl-z
  + NEW.ZIP 42 06-01-95 New upload
file pcb/gen/dirmenu
  | the old menu
)";

Text Dots(int n) { return RepeatChar(n, 0xFA); }

struct EndToEnd : ::testing::Test {
  TempFolder board;
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(BuildBoard(BoardDescription, board.Path(), error)) << error;
  }
  ProgramResult Run(const std::vector<std::string>& arguments, long fileSizeLimit = 0) {
    return RunProgram(ListpageBinary, arguments, board.Path(), fileSizeLimit);
  }
  std::string File(const std::string& path) { return ReadWholeFile(board.Path() + "/" + path); }
};

DirectoryTable ExpectedMainTable() {
  DirectoryTable table;
  SizeDirectoryTable(table, 4);
  const struct {
    const char* Description;
    const char* Files;
    const char* Bytes;
  } rows[] = {{"Utilities", "2", "12,445"},
              {"Games", "1", "5,000"},
              {"Missing listing", "0", "0"},
              {"New Uploads", "1", "42"}};
  for (int r = 1; r <= 4; ++r) {
    DirectoryRow row;
    row.NumberText = "00" + std::to_string(r);
    const Text description = rows[r - 1].Description;
    row.Description = description + Dots(36 - static_cast<int>(description.size()));
    row.FilesText = "[" + SetFieldRight(rows[r - 1].Files, 9) + "]";
    row.BytesText = "[" + SetFieldRight(rows[r - 1].Bytes, 15) + "]";
    SetDirectoryRow(table, r, row);
  }
  return table;
}

TEST_F(EndToEnd, WholeRunOnDosPathsInAnotherCase) {
  const TreeSnapshot before = SnapshotTree(board.Path());
  const ProgramResult result = Run({"0", "C:\\PCB\\MAIN\\CNAMES.DAT"});
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Errors, "");
  // One line end for each of the first ten table rows and one at the close.
  EXPECT_EQ(result.Output, "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(File("pcb/gen/dirmenu"),
            MakeMenuText(ExpectedMainTable(), "        4", "         17,487"));

  // Only the menu changed and the missing listing was created empty, under
  // the folder found in another case and with its name as written.
  const auto changes = TreeChanges(before, SnapshotTree(board.Path()));
  EXPECT_EQ(changes, (std::map<std::string, std::string>{{"/pcb/dir/GONE", "added"},
                                                         {"/pcb/gen/dirmenu", "changed"}}));
  EXPECT_EQ(File("pcb/dir/GONE"), "");
}

TEST_F(EndToEnd, ClosedStandardFilesReceiveNothing) {
  // Closed, standard output's number would go to the first file opened.
  const ProgramResult result =
      RunProgram(ListpageBinary, {"0", "pcb/main/cnames.dat"}, board.Path(), 0, true);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(File("pcb/gen/dirmenu"),
            MakeMenuText(ExpectedMainTable(), "        4", "         17,487"));
  EXPECT_EQ(File("pcb/dir/GONE"), "");
}

TEST_F(EndToEnd, MenuKeepsPermissionsAndLinks) {
  const std::string menu = board.Path() + "/pcb/gen/dirmenu";
  chmod(menu.c_str(), 0640);
  ASSERT_EQ(rename(menu.c_str(), (board.Path() + "/pcb/gen/real-menu").c_str()), 0);
  ASSERT_EQ(symlink("real-menu", menu.c_str()), 0);
  EXPECT_EQ(Run({"0", "pcb/main/cnames.dat"}).ExitStatus, 0);
  struct stat info;
  ASSERT_EQ(lstat(menu.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat(menu.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(File("pcb/gen/real-menu").size(), 669u + 4 * 140 + 545 + 10);

  // A menu with a second name is written in place, so both names show it.
  const std::string second = board.Path() + "/pcb/gen/menu-too";
  WriteFile(board.Path() + "/pcb/gen/real-menu", "old");
  ASSERT_EQ(link((board.Path() + "/pcb/gen/real-menu").c_str(), second.c_str()), 0);
  EXPECT_EQ(Run({"0", "pcb/main/cnames.dat"}).ExitStatus, 0);
  EXPECT_EQ(File("pcb/gen/menu-too"), File("pcb/gen/real-menu"));
  EXPECT_EQ(File("pcb/gen/menu-too").size(), 669u + 4 * 140 + 545 + 10);
}

TEST_F(EndToEnd, EarlyExitsChangeNothing) {
  const std::vector<std::vector<std::string>> commandLines = {
      {"0"}, {"0", ""}, {"0", "", "pcb/main/cnames.dat"}, {"0", "C:\\NO\\SUCH.DAT"}, {"0", "pcb"},
      // Only asked alone does listpage show its usage.
      {"--help", "x"}, {"-h", "0"}, {"/?", ""}, {"--usage"}, {"-?"}};
  const TreeSnapshot before = SnapshotTree(board.Path());
  for (const auto& arguments : commandLines) {
    const ProgramResult result = Run(arguments);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Output, "");
    EXPECT_EQ(result.Errors, "");
  }
  EXPECT_TRUE(TreeChanges(before, SnapshotTree(board.Path())).empty());

  // Without LISTPAGE.CNF nothing happens whatever the command line says.
  ASSERT_EQ(unlink((board.Path() + "/LISTPAGE.CNF").c_str()), 0);
  const TreeSnapshot withoutConfiguration = SnapshotTree(board.Path());
  const ProgramResult result = Run({"0", "pcb/main/cnames.dat"});
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Output, "");
  EXPECT_TRUE(TreeChanges(withoutConfiguration, SnapshotTree(board.Path())).empty());
}

// A word in double quotes is one word: a conference file whose path holds a
// blank is read whole when it is quoted (one argument), and cut at the blank
// when it is not (two arguments), as ever.
TEST(EndToEndWords, AQuotedPathWithABlankIsOneWord) {
  TempFolder temp;
  const std::string board = temp.Path() + "/My BBS";
  std::string error;
  ASSERT_TRUE(BuildBoard(BoardDescription, board, error)) << error;
  const TreeSnapshot before = SnapshotTree(board);
  const ProgramResult cut =
      RunProgram(ListpageBinary, {"0", "..\\My", "BBS\\PCB\\MAIN\\CNAMES.DAT"}, board);
  EXPECT_EQ(cut.ExitStatus, 0);
  EXPECT_EQ(cut.Output, "");
  EXPECT_TRUE(TreeChanges(before, SnapshotTree(board)).empty());

  const ProgramResult whole =
      RunProgram(ListpageBinary, {"0", "..\\My BBS\\PCB\\MAIN\\CNAMES.DAT"}, board);
  EXPECT_EQ(whole.ExitStatus, 0);
  EXPECT_EQ(whole.Errors, "");
  EXPECT_EQ(ReadWholeFile(board + "/pcb/gen/dirmenu"),
            MakeMenuText(ExpectedMainTable(), "        4", "         17,487"));
}

TEST_F(EndToEnd, UsageAloneOrWhenAskedFor) {
  const TreeSnapshot before = SnapshotTree(board.Path());
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"--help"}, {"-h"}, {"/?"}}) {
    const ProgramResult result = Run(arguments);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    EXPECT_NE(TextRead(result.Output).find("usage: listpage CONFERENCE CONFERENCE-FILE\n"),
              std::string::npos);
    EXPECT_NE(result.Output.find("listpage-check CONFERENCE CONFERENCE-FILE"), std::string::npos);
  }
  EXPECT_TRUE(TreeChanges(before, SnapshotTree(board.Path())).empty());
}

TEST_F(EndToEnd, MissingDirectoryListWritesTheHeaderOnly) {
  const ProgramResult result = Run({"1", "pcb/main/cnames.dat"});
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Output, "\r\n");  // the closing line end only
  EXPECT_EQ(File("pcb/gen/NODIRS"), MakeMenuText(DirectoryTable(), "", ""));
  EXPECT_EQ(File("pcb/gen/NODIRS").size(), 669u);
}

TEST_F(EndToEnd, MenuThatCannotBeWrittenIsLeftAlone) {
  const std::string oldMenu = File("pcb/gen/dirmenu");
  // A write that fails part way (here a file-size limit) leaves the old menu.
  ProgramResult result = Run({"0", "pcb/main/cnames.dat"}, 1000);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(File("pcb/gen/dirmenu"), oldMenu);
  // A read-only menu is not replaced, not even by root.
  chmod((board.Path() + "/pcb/gen/dirmenu").c_str(), 0444);
  result = Run({"0", "pcb/main/cnames.dat"});
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(File("pcb/gen/dirmenu"), oldMenu);
  // No temporary file stays behind.
  const TreeSnapshot after = SnapshotTree(board.Path());
  for (const auto& [path, entry] : after) EXPECT_EQ(path.find(".tmp"), std::string::npos) << path;

  // A menu whose folder is missing is simply not written.
  std::filesystem::remove_all(board.Path() + "/pcb/gen/");
  std::string error;
  ASSERT_TRUE(BuildBoard("directory-list pcb/gen/dir.lst\n  C:\\PCB\\DIR\\DIR1 | x\n",
                         board.Path() + "/elsewhere", error));
  result = Run({"0", "pcb/main/cnames.dat"});
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_FALSE(std::filesystem::exists(board.Path() + "/pcb/gen"));
}

}  // namespace

namespace {

void WriteBoardFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A board of 400 directories for the scan's threads: small listings with
// every kind of line end, missing ones named in two letter cases, a folder,
// and listings long enough to be counted in ranges.
void BuildThreadsBoard(const std::string& root) {
  WriteBoardFile(root + "/LISTPAGE.CNF", "Threads Board\r\n");
  ConferenceEntry conference;
  conference.Name = "Threads";
  conference.UploadListing = "C:\\PCB\\UP.LST";
  conference.MenuFile = "C:\\PCB\\DIRMENU";
  conference.DirectoryList = "C:\\PCB\\DIR.LST";
  WriteBoardFile(root + "/pcb/cnames.dat", MakeConferenceFile(548, {conference}));
  std::vector<DirectoryEntry> list;
  const char* const lineEnds[] = {"\r\n", "\n", "\r"};
  for (int i = 1; i <= 400; ++i) {
    const std::string name = "L" + std::to_string(i);
    std::string dosPath = "C:\\PCB\\L\\" + name;
    if (i % 50 == 7) dosPath = i % 100 == 7 ? "C:\\PCB\\L\\NEW.LST" : "c:\\pcb\\l\\new.lst";
    if (i == 13) dosPath = "C:\\PCB\\L";
    list.push_back({dosPath, "Directory " + std::to_string(i)});
    std::string content;
    const int entries = i % 120 == 5 ? 90000 : i % 9;
    for (int n = 0; n < entries; ++n) {
      content += MakeListingEntry("F" + std::to_string(n) + ".ZIP", std::to_string(n % 99999 + i),
                                  n % 3 ? "05-17-94" : "02-29-00", "Description") +
                 lineEnds[(i + n) % 3];
    }
    if (i % 4 == 0 && !content.empty()) content.pop_back();  // no line end after the last
    WriteBoardFile(root + "/pcb/l/" + name, content);
  }
  WriteBoardFile(root + "/pcb/dir.lst", MakeDirectoryList(list));
  WriteBoardFile(root + "/pcb/up.lst", "");
}

TEST(EndToEndThreads, EveryThreadCountLeavesTheSameMenuAndTree) {
  std::map<std::string, TreeSnapshot> trees;
  for (const char* threads : {"1", "2", "8"}) {
    TempFolder board;
    BuildThreadsBoard(board.Path());
    setenv("LISTPAGE_THREADS", threads, 1);
    const ProgramResult result =
        RunProgram(ListpageBinary, {"0", "C:\\PCB\\CNAMES.DAT"}, board.Path());
    unsetenv("LISTPAGE_THREADS");
    EXPECT_EQ(result.ExitStatus, 0) << threads;
    EXPECT_EQ(result.Errors, "") << threads;
    trees[threads] = SnapshotTree(board.Path());
  }
  ASSERT_EQ(trees["1"].count("/pcb/DIRMENU"), 1u);
  ASSERT_EQ(trees["1"].count("/pcb/l/NEW.LST"), 1u);  // created as the first row names it
  EXPECT_EQ(trees["2"], trees["1"]);
  EXPECT_EQ(trees["8"], trees["1"]);
}

// A board of today: a directory of more than 10^13 bytes, whose count is
// longer than its field and shows without its separators on the menu; a
// description with a Ctrl-Z, which the menu writes as a space; dates whose
// years are no two-digit years; and a LISTPAGE.CNF saved with LF line ends.
TEST(EndToEndNumbers, LongCountsCtrlZAndGarbageYears) {
  TempFolder board;
  const std::string root = board.Path();
  WriteBoardFile(root + "/LISTPAGE.CNF", "The Rusty Modem BBS\nsecond line\n");
  ConferenceEntry conference;
  conference.Name = "Archives";
  conference.UploadListing = "C:\\PCB\\UP.LST";
  conference.MenuFile = "C:\\PCB\\DIRMENU";
  conference.DirectoryList = "C:\\PCB\\DIR.LST";
  WriteBoardFile(root + "/pcb/cnames.dat", MakeConferenceFile(548, {conference}));
  const Text ctrlZDescription = "CD-ROM images\x1a all of them";
  WriteBoardFile(root + "/pcb/dir.lst", MakeDirectoryList({{"C:\\PCB\\ISO", ctrlZDescription},
                                                           {"C:\\PCB\\ONE", "One big file"}}));
  // 10,005 files of 999,999,999 bytes and one of 555,899,128 make
  // 10,005,555,889,123 bytes; the two entries whose years are other bytes
  // ("H6" reads 246, "@9" 169) are no file entries. A size of 9 digits
  // starts in column 13.
  auto entry = [](const Text& name, const Text& size, const Text& date) {
    return SetFieldLeft(name, 12) + SetFieldRight(size, 9) + "  " + date + "  Disc image\r\n";
  };
  std::string iso;
  for (int n = 0; n < 10005; ++n)
    iso += entry("D" + std::to_string(n) + ".ISO", "999999999", "06-15-24");
  iso += entry("LAST.ISO", "555899128", "01-01-:0");
  iso += entry("WRAP.ISO", "5", "10-18-H6");
  iso += entry("NODATE.ISO", "7", "09-17-@9");
  WriteBoardFile(root + "/pcb/iso", iso);
  WriteBoardFile(root + "/pcb/one", entry("ONE.ISO", "999999999", "12-31-68"));
  WriteBoardFile(root + "/pcb/up.lst", "");

  const ProgramResult result = RunProgram(ListpageBinary, {"0", "C:\\PCB\\CNAMES.DAT"}, root);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Errors, "");

  DirectoryTable table;
  SizeDirectoryTable(table, 3);
  const struct {
    Text Description;
    Text FilesText;
    Text BytesText;
  } rows[] = {{ctrlZDescription, "[   10,006]", "[ 10005555889123]"},
              {"One big file", "[        1]", "[    999,999,999]"},
              {"New Uploads", "[        0]", "[              0]"}};
  for (int r = 1; r <= 3; ++r) {
    const auto& expected = rows[r - 1];
    DirectoryRow row;
    row.NumberText = "00" + std::to_string(r);
    row.Description =
        expected.Description + Dots(36 - static_cast<int>(expected.Description.size()));
    row.FilesText = expected.FilesText;
    row.BytesText = expected.BytesText;
    SetDirectoryRow(table, r, row);
  }
  const std::string menu = ReadWholeFile(root + "/pcb/DIRMENU");
  EXPECT_EQ(menu, MakeMenuText(table, "   10,007", " 10006555889122"));
  // The only Ctrl-Z is the one that ends the menu; the description's is a space.
  EXPECT_EQ(menu.find('\x1a'), menu.size() - 3);
  EXPECT_NE(menu.find("CD-ROM images  all of them"), std::string::npos);
}

}  // namespace
