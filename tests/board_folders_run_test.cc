// The board's folders on every host, with the real listpage and
// listpage-check: a path that leaves the board by ".." is read but never
// written or made, a menu over one of the run's inputs is left, and (on
// Windows) a board kept in a folder of the drive's root is a board like any
// other. The cases that need root and other users are in
// board_user_run_test.cc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "tests/tree_snapshot.h"
#include "tools/board_builder.h"

namespace {

const std::string ListpageBinary = LISTPAGE_BINARY;
const std::string CheckBinary = LISTPAGE_CHECK_BINARY;
const std::vector<std::string> Conference0 = {"0", "C:\\PCB\\CNAMES.DAT"};

// A board whose menu path is `menu` and whose last row names `listing`.
std::string BoardText(const std::string& menu, const std::string& listing) {
  return R"(board-title Board Folders
conference-file pcb/cnames.dat
conference 0
  name Folders
  upload-listing C:\PCB\DIR\UP
  menu-file )" +
         menu + R"(
  directory-list C:\PCB\GEN\DIR.LST
listing pcb/dir/up
  + NEW.ZIP 42 06-01-95 New upload
listing pcb/dir/dir1
  + ONE.ZIP 100 06-01-95 One
directory-list pcb/gen/dir.lst
  C:\PCB\DIR\DIR1 | One
  )" + listing +
         " | Another\n";
}

// A path that leaves the board by "..", and a folder link inside the board
// that leads out of it (a symbolic link; on Windows a reparse point): the
// menu there and the missing listing there are neither written nor made,
// and listpage-check says why.
TEST(BoardFoldersRun, NoPathOutOfTheBoardIsWritten) {
  const struct {
    const char* What;
    const char* Menu;
    const char* Listing;
    bool LinkOut;              // pcb/out is a link to the folder outside the board
    const char* Why;           // listpage-check's reason for the menu
    const char* ListingWords;  // and its words on the listing
  } cases[] = {
#ifdef _WIN32
      // The board is drive C:'s root (LISTPAGE_DRIVE_C), and ".." in a
      // drive's root stays there, as DOS has it: C:\OUTSIDE is no folder.
      {"a relative path", "..\\OUTSIDE\\DIRMENU", "..\\OUTSIDE\\NEW", false,
       "the menu's folder does not exist", "is in a folder that does not exist"},
#else
      {"a relative path", "..\\OUTSIDE\\DIRMENU", "..\\OUTSIDE\\NEW", false,
       "the menu path lies outside the board's folders", "; listpage makes nothing"},
#endif
      {"a folder link on the way", "C:\\PCB\\OUT\\DIRMENU", "C:\\PCB\\OUT\\NEW", true,
       "on the menu's way leads outside the board's folders", "; listpage makes nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempFolder top;
    const std::string board = top.Path() + "/board";
    const std::string outside = top.Path() + "/outside";
    std::string error;
    ASSERT_TRUE(BuildBoard(BoardText(c.Menu, c.Listing), board, error)) << error;
    WriteFile(outside + "/DIRMENU", "someone else's file\r\n");
    if (c.LinkOut) {
      std::error_code linked;
      std::filesystem::create_directory_symlink(outside, board + "/pcb/out", linked);
      if (linked) {
        std::cout << "no folder links here: " << linked.message() << "\n";
        continue;
      }
    }

    const ProgramResult report = RunProgram(CheckBinary, Conference0, board);
    EXPECT_EQ(report.ExitStatus, 2);
    EXPECT_NE(report.Output.find(c.Why), std::string::npos) << report.Output;
    EXPECT_NE(report.Output.find(c.ListingWords), std::string::npos) << report.Output;
    const TreeSnapshot before = SnapshotTree(top.Path());
    const ProgramResult result = RunProgram(ListpageBinary, Conference0, board);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    EXPECT_TRUE(TreeChanges(before, SnapshotTree(top.Path())).empty());
  }
}

TEST(BoardFoldersRun, MenuOverAnInputIsLeft) {
  const struct {
    const char* What;
    const char* Menu;
    const char* HardLinkOf;  // the menu is made a hard link of this input, or null
    const char* Input;
  } cases[] = {
      {"the conference file in another case", "c:\\pcb\\Cnames.Dat", nullptr, "pcb/cnames.dat"},
      {"a hard link of the directory list", "C:\\PCB\\GEN\\DIRMENU", "pcb/gen/dir.lst",
       "pcb/gen/dir.lst"},
      // The scan reads a listing it found in another case without a look
      // after the open only where the listing cannot be the menu's file.
      {"a listing in another case", "C:\\PCB\\DIR\\DIR1", nullptr, "pcb/dir/dir1"},
      {"a hard link of a listing", "C:\\PCB\\GEN\\DIRMENU", "pcb/dir/dir1", "pcb/dir/dir1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempFolder board;
    std::string error;
    ASSERT_TRUE(BuildBoard(BoardText(c.Menu, "C:\\PCB\\DIR\\DIR1"), board.Path(), error)) << error;
    if (c.HardLinkOf != nullptr) {
      std::error_code linked;
      std::filesystem::create_hard_link(board.Path() + "/" + c.HardLinkOf,
                                        board.Path() + "/pcb/gen/DIRMENU", linked);
      if (linked) GTEST_SKIP() << "no hard links here";
    }
    const std::string before = ReadWholeFile(board.Path() + "/" + c.Input);
    const ProgramResult report = RunProgram(CheckBinary, Conference0, board.Path());
    EXPECT_EQ(report.ExitStatus, 2);
    EXPECT_NE(report.Output.find("a file the run reads"), std::string::npos) << report.Output;
    const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    EXPECT_EQ(ReadWholeFile(board.Path() + "/" + c.Input), before);
  }
}

// A conference of more pages, whose menu is written while its rows are
// scanned: a menu that names one of its listings, one there and one the
// run makes, is left all the same, and no new file is left beside it.
TEST(BoardFoldersRun, MenuOverAListingOfALongConferenceIsLeft) {
  for (const std::string menu : {"C:\\PCB\\DIR\\DIR5", "C:\\PCB\\DIR\\MADE"}) {
    SCOPED_TRACE(menu);
    std::string text =
        "board-title Board Folders\nconference-file pcb/cnames.dat\nconference 0\n"
        "  name Folders\n  upload-listing C:\\PCB\\DIR\\UP\n  menu-file " +
        menu + "\n  directory-list C:\\PCB\\GEN\\DIR.LST\nlisting pcb/dir/up\n";
    std::string list = "directory-list pcb/gen/dir.lst\n";
    for (int i = 1; i <= 14; ++i) {
      const std::string n = std::to_string(i);
      text += "listing pcb/dir/dir" + n + "\n  + F" + n + ".ZIP 100 06-01-95 File\n";
      list += "  C:\\PCB\\DIR\\DIR" + n + " | Directory " + n + "\n";
    }
    list += "  C:\\PCB\\DIR\\MADE | Made\n";
    TempFolder board;
    std::string error;
    ASSERT_TRUE(BuildBoard(text + list, board.Path(), error)) << error;
    const std::string before = ReadWholeFile(board.Path() + "/pcb/dir/dir5");
    const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    EXPECT_EQ(ReadWholeFile(board.Path() + "/pcb/dir/dir5"), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(board.Path() + "/pcb/dir")) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names.size(), 16u) << "the listings, the upload listing and the one made";
    EXPECT_EQ(ReadWholeFile(board.Path() + "/pcb/dir/MADE"), "");
  }
}

#ifdef _WIN32
// A board kept in a folder of drive C's own root, run from there with C:
// unmapped: the menu is written and the missing listing made, while a path
// into another folder of the root stays outside.
TEST(BoardFoldersRun, BoardAtTheDriveRootIsABoardLikeAnyOther) {
  const std::string tag = "LP" + std::to_string(GetCurrentProcessId() % 100000);
  const std::string folder = "C:/" + tag;
  std::error_code ec;
  if (std::filesystem::exists(folder, ec)) GTEST_SKIP() << folder << " is there already";
  std::string text = BoardText("C:\\" + tag + "\\GEN\\DIRMENU", "C:\\" + tag + "\\DIR\\NEW");
  for (size_t at = text.find("C:\\PCB\\"); at != std::string::npos; at = text.find("C:\\PCB\\")) {
    text.replace(at, 7, "C:\\" + tag + "\\");
  }
  for (size_t at = text.find(" pcb/"); at != std::string::npos; at = text.find(" pcb/")) {
    text.replace(at, 5, " ");
  }
  std::string error;
  ASSERT_TRUE(BuildBoard(text, folder, error)) << error;
  // Quotes alone leave the drive unmapped: C: is the machine's own.
  SetEnvironmentVariableW(L"LISTPAGE_DRIVE_C", L"\"\"");
  const std::vector<std::string> words = {"0", "C:\\" + tag + "\\CNAMES.DAT"};
  const ProgramResult report = RunProgram(CheckBinary, words, folder);
  const ProgramResult result = RunProgram(ListpageBinary, words, folder);
  SetEnvironmentVariableW(L"LISTPAGE_DRIVE_C", nullptr);
  EXPECT_NE(report.Output.find("listpage would write the menu"), std::string::npos)
      << report.Output;
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_NE(ReadWholeFile(folder + "/gen/DIRMENU").find("[        1]"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder + "/dir/NEW", ec)) << "the missing listing is made";
  std::filesystem::remove_all(folder, ec);
}
#endif

}  // namespace
