// Runs the real listpage program on a board whose records name two drives:
// the board's own (C:) and a second one (D:) kept in another host folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "menu/menu_writer.h"
#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "tests/tree_snapshot.h"
#include "tools/board_builder.h"

namespace {

const std::string kListpage = LISTPAGE_BINARY;

// The records name both drives in upper case; on disk the names are in
// lower or mixed case. Drive D's root is the folder cdrom.
const char kBoard[] = R"(board-title Two Drives BBS
drive D cdrom
conference-file pcb/main/cnames.dat
conference 0
  name Main Board
  upload-listing C:\PCB\UPLOADS.LST
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\DIR.LST
directory-list pcb/Gen/dir.lst
  C:\PCB\DIR\DIR1 | On the board's disk
  D:\FILES\CD1 | On the CD-ROM
  d:\Files\Gone | Missing from the CD-ROM
listing pcb/dir/Dir1
  + PROG1.ZIP 12345 05-17-94 A program
listing D:Files/cd1
  + CDGAME.ZIP 5000 12-31-95 A game
  + CDTOOL.ZIP 300 01-02-95 A tool
listing pcb/uploads.lst
  + NEW.ZIP 42 06-01-95 New upload
file pcb/Gen/dirmenu
  | the old menu
)";

struct Counts {
  const char* Files;
  const char* Bytes;
};

Text ExpectedMenu(const Counts& onCdrom, const char* totalFiles, const char* totalBytes) {
  const struct {
    const char* Description;
    Counts Row;
  } rows[] = {{"On the board's disk", {"1", "12,345"}},
              {"On the CD-ROM", onCdrom},
              {"Missing from the CD-ROM", {"0", "0"}},
              {"New Uploads", {"1", "42"}}};
  DirectoryTable table;
  SizeDirectoryTable(table, 4);
  for (int r = 1; r <= 4; ++r) {
    DirectoryRow row;
    row.NumberText = "00" + std::to_string(r);
    const Text description = rows[r - 1].Description;
    row.Description = description + RepeatChar(36 - static_cast<int>(description.size()), 0xFA);
    row.FilesText = "[" + SetFieldRight(rows[r - 1].Row.Files, 9) + "]";
    row.BytesText = "[" + SetFieldRight(rows[r - 1].Row.Bytes, 15) + "]";
    SetDirectoryRow(table, r, row);
  }
  return MakeMenuText(table, SetFieldRight(totalFiles, 9), SetFieldRight(totalBytes, 15));
}

TEST(DriveMapping, SecondDriveCountsOnlyWhereItsFolderIsNamed) {
  const std::map<std::string, std::string> menuOnly = {{"/pcb/Gen/dirmenu", "changed"}};
  const struct {
    const char* Name;
    const char* MappingC;  // LISTPAGE_DRIVE_C and _D under the board's folder; null: unset
    const char* MappingD;
    bool MenuWritten;  // false: the run leaves every file as it was
    Counts OnCdrom;
    const char* TotalFiles;
    const char* TotalBytes;
    std::map<std::string, std::string> Changes;
    bool ByDosboxFile = false;  // the drives by a DOSBox file: C: the board, D: a CD-ROM
  } cases[] = {
      // The missing listing is made empty under the mapped folder, found in
      // its own case, with its name as written.
      {"D: mapped",
       nullptr,
       "cdrom",
       true,
       {"2", "5,300"},
       "4",
       "17,687",
       {{"/cdrom/Files/Gone", "added"}, {"/pcb/Gen/dirmenu", "changed"}}},
#ifndef _WIN32
      // With no mapping at all, every drive is found by the ancestor rule:
      // D:\FILES is the board's files folder, where the listings are made.
      {"nothing mapped",
       nullptr,
       nullptr,
       true,
       {"0", "0"},
       "2",
       "12,387",
       {{"/files/CD1", "added"}, {"/files/Gone", "added"}, {"/pcb/Gen/dirmenu", "changed"}}},
#endif
      // Once C: is mapped, D: (neither mapped nor the board's own) names no
      // file: nothing is made for it anywhere, and its rows count 0.
      {"C: mapped, D: not", ".", nullptr, true, {"0", "0"}, "2", "12,387", menuOnly},
      // A mapped drive whose folder is missing is not ready: the run stops
      // before it creates or writes anything, the old menu included.
      {"D: not ready", nullptr, "no-cdrom", false, {"0", "0"}, "", "", {}},
      // So is one whose folder is empty: a CD-ROM's mount point without the
      // disc. Nothing is made in it.
      {"D: an empty folder", nullptr, "empty", false, {"0", "0"}, "", "", {}},
      {"C: not ready", "no-board", "cdrom", false, {"0", "0"}, "", "", {}},
#ifndef _WIN32
      // A CD-ROM of the DOSBox file takes no file: the missing listing is
      // not made, and counts 0.
      {"D: a CD-ROM of the DOSBox file",
       nullptr,
       nullptr,
       true,
       {"2", "5,300"},
       "4",
       "17,687",
       menuOnly,
       true},
#endif
  };
  for (const auto& c : cases) {
    TempFolder board;
    std::string error;
    ASSERT_TRUE(BuildBoard(kBoard, board.Path(), error)) << error;
    // Drive C: has a folder FILES too, where the ancestor rule finds D:\FILES.
    ASSERT_TRUE(std::filesystem::create_directory(board.Path() + "/files"));
    ASSERT_TRUE(std::filesystem::create_directory(board.Path() + "/empty"));
    const struct {
      const char* Name;
      const char* Folder;
    } mappings[] = {{"LISTPAGE_DRIVE_C", c.MappingC}, {"LISTPAGE_DRIVE_D", c.MappingD}};
    for (const auto& m : mappings) {
      if (m.Folder != nullptr) {
        setenv(m.Name, (board.Path() + "/" + m.Folder).c_str(), 1);
      } else {
        unsetenv(m.Name);
      }
    }
    TempFolder dosbox;
    if (c.ByDosboxFile) {
      WriteFile(dosbox.Path() + "/dosbox.conf", "[autoexec]\nmount c \"" + board.Path() +
                                                    "\"\nmount d \"" + board.Path() +
                                                    "/cdrom\" -t cdrom\nc:\n");
      setenv("LISTPAGE_DOSBOX_CONF", (dosbox.Path() + "/dosbox.conf").c_str(), 1);
    }
    const TreeSnapshot before = SnapshotTree(board.Path());
    const TreeSnapshot beforeWithTimes = SnapshotTree(board.Path(), true);
    const ProgramResult result =
        RunProgram(kListpage, {"0", "C:\\PCB\\MAIN\\CNAMES.DAT"}, board.Path());
    for (const auto& m : mappings) unsetenv(m.Name);
    unsetenv("LISTPAGE_DOSBOX_CONF");
    EXPECT_EQ(result.ExitStatus, 0) << c.Name;
    EXPECT_EQ(result.Errors, "") << c.Name;
    if (c.MenuWritten) {
      EXPECT_EQ(ReadWholeFile(board.Path() + "/pcb/Gen/dirmenu"),
                ExpectedMenu(c.OnCdrom, c.TotalFiles, c.TotalBytes))
          << c.Name;
      EXPECT_EQ(TreeChanges(before, SnapshotTree(board.Path())), c.Changes) << c.Name;
    } else {
      // Every entry byte for byte, with its times: the old menu stays.
      EXPECT_EQ(SnapshotTree(board.Path(), true), beforeWithTimes) << c.Name;
    }
  }
}

#ifndef _WIN32
// The sample board with the DOSBox file that make demo writes beside it
// (C: the board's folder, D: its CD-ROM) gives the same menu as with the
// variable the demo sets, and makes nothing more.
TEST(DriveMapping, TheSampleBoardsDosboxFileGivesTheSameMenu) {
  std::string menus[2];
  std::map<std::string, std::string> changes[2];
  for (int byFile = 0; byFile < 2; ++byFile) {
    TempFolder board;
    std::string error;
    ASSERT_TRUE(BuildBoard(ReadWholeFile(LISTPAGE_SAMPLE_BOARD), board.Path(), error)) << error;
    TempFolder dosbox;
    WriteFile(dosbox.Path() + "/dosbox.conf", "[autoexec]\nmount c \"" + board.Path() +
                                                  "\"\nmount d \"" + board.Path() +
                                                  "/cdrom\" -t cdrom\nc:\n");
    if (byFile == 1) {
      setenv("LISTPAGE_DOSBOX_CONF", (dosbox.Path() + "/dosbox.conf").c_str(), 1);
    } else {
      setenv("LISTPAGE_DRIVE_D", (board.Path() + "/cdrom").c_str(), 1);
    }
    const TreeSnapshot before = SnapshotTree(board.Path());
    const ProgramResult result =
        RunProgram(kListpage, {"0", "C:\\PCB\\MAIN\\CNAMES.@@@"}, board.Path());
    unsetenv("LISTPAGE_DOSBOX_CONF");
    unsetenv("LISTPAGE_DRIVE_D");
    EXPECT_EQ(result.ExitStatus, 0);
    menus[byFile] = ReadWholeFile(board.Path() + "/pcb/gen/DIR");
    changes[byFile] = TreeChanges(before, SnapshotTree(board.Path()));
  }
  EXPECT_FALSE(menus[0].empty());
  EXPECT_EQ(menus[1], menus[0]);
  EXPECT_EQ(changes[1], changes[0]);
}
#endif

#ifdef _WIN32
// A drive the machine still lists whose folder has gone (a subst to a
// removed folder): not ready, so the run leaves every file as it was rather
// than count its rows as empty.
TEST(DriveMapping, DriveOfTheMachineWhoseFolderHasGoneIsNotReady) {
  TempFolder board;
  std::string error;
  ASSERT_TRUE(BuildBoard(kBoard, board.Path(), error)) << error;
  TempFolder gone;
  std::string target = gone.Path();
  for (char& c : target) {
    if (c == '/') c = '\\';
  }
  const std::wstring wide(target.begin(), target.end());
  // The first letter the machine has no drive for.
  wchar_t letter = L'Q';
  while (letter <= L'Y' && ((GetLogicalDrives() >> (letter - L'A')) & 1) != 0) ++letter;
  const wchar_t device[] = {letter, L':', L'\0'};
  if (letter > L'Y' || !DefineDosDeviceW(0, device, wide.c_str()))
    GTEST_SKIP() << "no drive to define";
  std::filesystem::remove_all(gone.Path());
  std::string text = ReadWholeFile(board.Path() + "/pcb/Gen/dir.lst");
  const std::string listing = std::string(1, static_cast<char>(letter)) + ":\\FILES\\CD1";
  text.replace(text.find("D:\\FILES\\CD1"), listing.size(), listing);
  WriteFile(board.Path() + "/pcb/Gen/dir.lst", text);
  const TreeSnapshot before = SnapshotTree(board.Path(), true);
  const ProgramResult result =
      RunProgram(kListpage, {"0", "C:\\PCB\\MAIN\\CNAMES.DAT"}, board.Path());
  DefineDosDeviceW(DDD_REMOVE_DEFINITION, device, nullptr);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(SnapshotTree(board.Path(), true), before);
}
#endif

}  // namespace
