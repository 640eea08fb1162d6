/*
 * Checks how the text of a DOSBox configuration becomes a `DosboxSetup`: which drives end up
 * mounted, which `cd` lines are recorded, and which lines are reported as not taken. The first two
 * tests parse text directly, with no host involved; the last goes through an in-memory host to
 * cover reading the file and failing to. Expected line numbers count from 1 over the whole text,
 * sections before [autoexec] included, so adding a line to a sample shifts every number after it.
 */
#include "board/dosbox_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_host.h"

namespace {

// The home folder is fixed here, so "~/dos/e" in a sample must come out as "/home/bbs/dos/e".
DosboxSetup Read(const std::string& text) {
  DosboxSetup setup;
  ReadDosboxAutoexec(text, "/home/bbs", setup);
  return setup;
}

// `letter` must be a capital from A to Z: 'C' gives index 2, while 'c' would give 34, past the 26
// drives. The reference points into `setup`, which must outlive it.
const DosboxDrive& Drive(const DosboxSetup& setup, char letter) {
  return setup.Drives[static_cast<size_t>(letter - 'A')];
}

// The lines as DOSBox 0.74 carried them out (each mount checked with `type`
// of a file on the drive, a CD-ROM with `echo x >` a new file).
TEST(DosboxSetup, MountLinesMakeTheDrives) {
  const DosboxSetup setup = Read(
      "[sdl]\n"
      "output=surface\n"
      "mount z /not/autoexec\n"
      "[AutoExec]\r\n"
      "# mount q /comment\n"
      "rem mount r /remark\n"
      "REM mount s /remark\n"
      "   mount c /srv/dos/c\n"
      "mount c /srv/dos/other\n"
      "@MOUNT D \"/srv/dos/with blank\" -t cdrom\n"
      "mount -t floppy a /srv/dos/a\n"
      "mount e: ~/dos/e -freesize 100\n"
      "mount -label X f /srv/dos/f\n"
      "mount g /srv/dos/g -t iso\n"
      "imgmount h /srv/dos/h.img -t hdd\n"
      "mount i /srv/dos/i\n"
      "mount -u i\n"
      "mount -u c\n"
      "mount c /srv/dos/c2\n"
      "mount\tj\t/srv/dos/j\n"
      "[sdl]\n"
      "mount k /after/the/section\n");
  EXPECT_TRUE(setup.HasAutoexec);
  const struct {
    char Letter;
    DosboxDriveKind Kind;
    const char* Folder;
    int Line;
  } drives[] = {
      {'A', DosboxDriveKind::Folder, "/srv/dos/a", 11},
      {'C', DosboxDriveKind::Folder, "/srv/dos/c2", 19},
      {'D', DosboxDriveKind::CdRom, "/srv/dos/with blank", 10},
      {'E', DosboxDriveKind::Folder, "/home/bbs/dos/e", 12},
      {'F', DosboxDriveKind::None, "", 0},
      {'G', DosboxDriveKind::None, "", 0},
      {'H', DosboxDriveKind::Image, "/srv/dos/h.img", 15},
      {'I', DosboxDriveKind::None, "", 0},
      {'J', DosboxDriveKind::None, "", 0},
      {'K', DosboxDriveKind::None, "", 0},
      {'Q', DosboxDriveKind::None, "", 0},
      {'R', DosboxDriveKind::None, "", 0},
      {'Z', DosboxDriveKind::None, "", 0},
  };
  for (const auto& d : drives) {
    SCOPED_TRACE(std::string(1, d.Letter));
    EXPECT_EQ(Drive(setup, d.Letter).Kind, d.Kind);
    EXPECT_EQ(Drive(setup, d.Letter).Folder, d.Folder);
    EXPECT_EQ(Drive(setup, d.Letter).Line, d.Line);
  }
  EXPECT_EQ(Drive(setup, 'C').LineText, "mount c /srv/dos/c2");
  // The lines that mount otherwise than they read, each with why.
  std::vector<int> notTaken;
  for (const DosboxLineNotTaken& line : setup.NotTaken) notTaken.push_back(line.Line);
  EXPECT_EQ(notTaken, (std::vector<int>{9, 13, 14}));
}

TEST(DosboxSetup, CdLinesMoveTheirDrive) {
  const DosboxSetup setup = Read(
      "[autoexec]\n"
      "cd \\LOST\n"  // on DOSBox's own drive Z:
      "mount c /c\n"
      "mount d /d\n"
      "c:\n"
      "cd\\pcb\n"
      "cd..\n"
      "CD PCB\\MAIN\n"
      "cd d:\\files\n"
      "cd d:\n"
      "x:\n"
      "d:\n"
      "chdir /CD1\n");
  EXPECT_EQ(setup.CurrentDrive, 'D');
  const struct {
    char Letter;
    bool Rooted;
    const char* Path;
    int Line;
  } moves[] = {
      {'C', true, "\\pcb", 6},   {'C', false, "..", 7},   {'C', false, "PCB\\MAIN", 8},
      {'D', true, "\\files", 9}, {'D', true, "/CD1", 13},
  };
  // Stops the test on a mismatch, since the loop indexes `FolderMoves` by the size of the expected
  // table.
  ASSERT_EQ(setup.FolderMoves.size(), std::size(moves));
  for (size_t i = 0; i < std::size(moves); ++i) {
    EXPECT_EQ(setup.FolderMoves[i].Letter, moves[i].Letter) << i;
    EXPECT_EQ(setup.FolderMoves[i].Rooted, moves[i].Rooted) << i;
    EXPECT_EQ(setup.FolderMoves[i].Path, moves[i].Path) << i;
    EXPECT_EQ(setup.FolderMoves[i].Line, moves[i].Line) << i;
  }
  ASSERT_EQ(setup.NotTaken.size(), 1u);  // x: is not mounted
  EXPECT_EQ(setup.NotTaken[0].Line, 11);
}

TEST(DosboxSetup, TheFileIsReadThroughTheHost) {
  MemoryHost host;
  host.AddFile("/home/bbs/.dosbox/dosbox.conf", "[autoexec]\nmount c ~/dos\n");
  DosboxSetup setup;
  ReadDosboxSetup(host, "/home/bbs/.dosbox/dosbox.conf", "/home/bbs", setup);
  EXPECT_TRUE(setup.Read);
  EXPECT_EQ(Drive(setup, 'C').Folder, "/home/bbs/dos");
  DosboxSetup missing;
  ReadDosboxSetup(host, "/home/bbs/none.conf", "/home/bbs", missing);
  EXPECT_FALSE(missing.Read);
  EXPECT_EQ(missing.Error, HostError::NotFound);
  // A path that exists but is a folder must also count as not read; which error it gives is left
  // open.
  host.AddFolder("/home/bbs/folder.conf");
  DosboxSetup folder;
  ReadDosboxSetup(host, "/home/bbs/folder.conf", "/home/bbs", folder);
  EXPECT_FALSE(folder.Read);
}

}  // namespace
