// The paths of a board that runs in a DOS emulator, whose drives are
// folders of this host: each resolves to the file that DOSBox 0.74 opens
// for it (tests/dosbox_test.cc asks DOSBox itself for the same forms).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/dos_path.h"
#include "board/file_access.h"
#include "tests/support/memory_host.h"

namespace {

// Drive C: is /dos/c and D: /dos/d, the board runs in C:\PCB; the host lists
// a folder's names in the order they were made.
void AddBoard(MemoryHost& host) {
  host.ListsInOrderMade = true;
  host.AddFile("/dos/c/PCB/DIR/DIR1", "dir1");
  host.AddFile("/dos/c/PCB/DIR/LONGLIST", "longlist");
  host.AddFile("/dos/c/PCB/DIR/LONGLISTING", "longlisting");
  host.AddFile("/dos/c/PCB/DIR/Shareware Other", "other");
  host.AddFile("/dos/c/PCB/DIR/Shareware Games", "games");
  host.AddFile("/dos/c/PCB/DIR/MYFILES", "myfiles");
  host.AddFile("/dos/c/PCB/DIR/MY FILES", "my files");
  host.AddFile("/dos/c/PCB/DIR/dir2.", "dir2");
  host.AddFile("/dos/c/gen./X", "x");
  host.AddFile("/dos/d/FILES/CD1", "cd1");
  host.AddFile("/dos/c/PCB/TWINS/readme", "");
  host.AddFile("/dos/c/PCB/TWINS/ReadMe", "");
  host.AddFile("/dos/c/PCB/TWINS/A.B.C", "");
  host.AddFile("/dos/c/PCB/TWINS/NAME..", "");
  host.AddFile("/dos/c/PCB/TWINS/*", "");
  host.SetCurrentFolder("/dos/c/PCB");
}

struct Case {
  const char* DosPath;
  const char* HostPath;  // as the lookup spells it
  bool Found;
};

// The forms of the first table of the issue, and DOS's rules of names, with
// the drives mapped as DOSBox mounts them: by the variables, and by a
// DOSBox file that says the same.
const Case BoardCases[] = {
    // A drive without a separator: from the drive's current folder.
    {"C:DIR\\DIR1", "DIR/DIR1", true},
    {"C:", ".", true},
    {"D:FILES\\CD1", "/dos/d/FILES/CD1", true},
    // "." and ".." from the text, never above the drive's root.
    {"NOPE\\..\\DIR\\DIR1", "DIR/DIR1", true},
    {"DIR\\DIR1\\.", "DIR/DIR1", true},
    {"..\\..\\NEWLIST", "../NEWLIST", false},
    {"C:\\..\\PCB\\DIR\\DIR1", "/dos/c/PCB/DIR/DIR1", true},
    // "/" parts names; a rooted path without a drive is on the board's.
    {"/PCB/DIR/DIR1", "/dos/c/PCB/DIR/DIR1", true},
    {"\\GEN\\X", "/dos/c/gen./X", true},
    {"DIR\\DIR1\\", "DIR/DIR1", true},
    // Names as DOS reads them.
    {"DIR\\LONGLISTING", "DIR/LONGLIST", true},
    {"DIR\\NEWLISTING", "DIR/NEWLISTI", false},
    {"C:\\PCB\\DIR\\SHAREW~1", "/dos/c/PCB/DIR/Shareware Other", true},
    {"DIR\\SHAREW~2", "DIR/Shareware Games", true},
    {"DIR\\LONGLI~1", "DIR/LONGLISTING", true},
    {"DIR\\MY FILES", "DIR/MYFILES", true},
    {"DIR\\MYFILE~1", "DIR/MY FILES", true},
    {"dir\\dir2", "DIR/dir2.", true},
    {"DIR\\DIR2.", "DIR/dir2.", true},
    // The choices that stay: of names in several cases the one written,
    // else the bytewise first; names DOS refuses as the host names they are;
    // a wildcard names no file.
    {"TWINS\\ReadMe", "TWINS/ReadMe", true},
    {"TWINS\\README", "TWINS/ReadMe", true},
    {"TWINS\\A.B.C", "TWINS/A.B.C", true},
    {"TWINS\\NAME..", "TWINS/NAME..", true},
    {"TWINS\\*", "", false},
};

void ExpectBoardCases(FolderIndex& folders) {
  for (const Case& c : BoardCases) {
    SCOPED_TRACE(c.DosPath);
    const ResolvedPath resolved = ResolveDosPath(folders, c.DosPath);
    EXPECT_EQ(resolved.HostPath, c.HostPath);
    EXPECT_EQ(resolved.Found, c.Found);
  }
}

TEST(DosEmulator, PathsResolveAsDosOpensThem) {
  MemoryHost host;
  AddBoard(host);
  host.SetEnvironment("LISTPAGE_DRIVE_C", "/dos/c");
  host.SetEnvironment("LISTPAGE_DRIVE_D", "/dos/d");
  FolderIndex folders(host);
  TakeBoardDrive(folders, "C:\\PCB\\CNAMES.@@@");
  ExpectBoardCases(folders);
}

TEST(DosEmulator, TheDosboxFileMapsTheSameDrives) {
  MemoryHost host;
  AddBoard(host);
  host.AddFile("/home/bbs/dosbox.conf",
               "[sdl]\noutput=surface\n[autoexec]\nmount c /dos/c\nmount d /dos/d\nc:\n"
               "cd \\PCB\npcboard\n");
  host.SetEnvironment("LISTPAGE_DOSBOX_CONF", "/home/bbs/dosbox.conf");
  FolderIndex folders(host);
  TakeBoardDrive(folders, "C:\\PCB\\CNAMES.@@@");
  ExpectBoardCases(folders);
  const std::vector<DriveFacts> drives = DriveMappings(folders);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].Source, DriveSource::Dosbox);
  EXPECT_EQ(drives[0].DosboxLine, 4);
  EXPECT_EQ(drives[1].Folder, "/dos/d");
  // Once a letter is mapped, one that the file does not mount is no drive.
  EXPECT_EQ(ResolveDosPath(folders, "E:\\X").Route, PathRoute::NoSuchDrive);
}

// The DOSBox file's cd lines leave each drive in a folder, from which a
// path on that drive without a separator goes; a cd to a folder that is not
// there leaves the drive where it was, as DOS does.
TEST(DosEmulator, DriveRelativePathsGoFromTheFilesCurrentFolders) {
  MemoryHost host;
  AddBoard(host);
  host.AddFolder("/dos/d/FILES/SUB");
  host.AddFile("/home/bbs/dosbox.conf",
               "[autoexec]\nmount c /dos/c\nmount d /dos/d\nd:\ncd \\FILES\ncd NOPE\ncd sub\n"
               "cd ..\nc:\ncd \\PCB\\DIR\n");
  host.SetEnvironment("LISTPAGE_DOSBOX_CONF", "/home/bbs/dosbox.conf");
  FolderIndex folders(host);
  TakeBoardDrive(folders, "C:\\PCB\\CNAMES.@@@");
  EXPECT_EQ(ResolveHostPath(folders, "D:CD1"), "/dos/d/FILES/CD1");
  EXPECT_EQ(ResolveHostPath(folders, "D:..\\..\\FILES\\CD1"), "/dos/d/FILES/CD1");
  const DriveCurrentFolder d = CurrentFolderOfDrive(folders, 'D');
  EXPECT_EQ(d.Folder, "\\FILES");
  EXPECT_EQ(d.Line, 8);
  // The board's own drive goes from the run's current folder, where that
  // lies on it.
  EXPECT_EQ(ResolveHostPath(folders, "C:DIR\\DIR1"), "DIR/DIR1");
  // From elsewhere, from the file's folder of that drive.
  host.SetCurrentFolder("/home/bbs");
  FolderIndex elsewhere(host);
  TakeBoardDrive(elsewhere, "C:\\PCB\\CNAMES.@@@");
  EXPECT_EQ(ResolveHostPath(elsewhere, "C:DIR1"), "/dos/c/PCB/DIR/DIR1");
  EXPECT_EQ(ResolveHostPath(elsewhere, "..\\X"), "../X");
}

// A CD-ROM of the DOSBox file takes no file: a missing listing there is
// not made, and no menu is written there. A disk image is a drive listpage
// cannot read: not ready. The variables win over the file, and a file that
// cannot be read leaves no drive known.
TEST(DosEmulator, CdRomsDiskImagesAndTheVariables) {
  MemoryHost host;
  AddBoard(host);
  host.AddFile("/home/bbs/dosbox.conf",
               "[autoexec]\nmount c /dos/c\nmount d /dos/d -t cdrom\nimgmount e /dos/e.img\n"
               "mount f /dos/d\n");
  host.SetEnvironment("LISTPAGE_DOSBOX_CONF", "\"/home/bbs/dosbox.conf\" ");
  host.SetEnvironment("LISTPAGE_DRIVE_F", "/dos/c");
  BoardFiles files(host);
  TakeBoardDrive(files.Folders, "C:\\PCB\\CNAMES.@@@");
  const ListingOpenPlan cdrom = PlanListingOpen(files, "D:\\FILES\\NEW");
  EXPECT_EQ(cdrom.Kind, ListingKind::Missing);
  EXPECT_FALSE(cdrom.WouldCreate);
  EXPECT_EQ(cdrom.WhyNot, ListingRefusal::ReadOnlyDrive);
  EXPECT_LT(OpenOrCreateFileForReading(files, "D:\\FILES\\NEW"), 0);
  EXPECT_FALSE(host.Exists("/dos/d/FILES/NEW"));
  EXPECT_EQ(PlanMenuReplacement(files, "D:\\FILES\\MENU").Reason, ReplacementReason::ReadOnlyDrive);
  const int fd = OpenFileForReading(files, "D:\\FILES\\CD1");
  EXPECT_GE(fd, 0);
  CloseFile(files, fd);

  const DriveFacts image = DriveOfPath(files.Folders, "E:\\LIST");
  EXPECT_EQ(image.Reach, DriveReach::NotReady);
  EXPECT_EQ(image.WhyNotReady, NotReadyReason::DiskImage);
  EXPECT_EQ(PlanListingOpen(files, "E:\\LIST").Kind, ListingKind::DriveNotReady);

  const DriveFacts f = DriveOfPath(files.Folders, "F:\\X");
  EXPECT_EQ(f.Source, DriveSource::Variable);
  EXPECT_EQ(ResolveHostPath(files.Folders, "F:\\GEN\\X"), "/dos/c/gen./X");

  // Made on a drive of the file that is no CD-ROM, in the case written.
  EXPECT_GE(OpenOrCreateFileForReading(files, "DIR\\NewListing"), 0);
  EXPECT_TRUE(host.Exists("/dos/c/PCB/DIR/NewListi"));

  MemoryHost unread;
  AddBoard(unread);
  unread.SetEnvironment("LISTPAGE_DOSBOX_CONF", "/home/bbs/none.conf");
  unread.SetEnvironment("LISTPAGE_DRIVE_D", "/dos/d");
  FolderIndex folders(unread);
  EXPECT_EQ(DriveOfPath(folders, "C:\\PCB\\DIR\\DIR1").WhyNotReady, NotReadyReason::NoDosboxFile);
  EXPECT_TRUE(ResolveDosPath(folders, "D:\\FILES\\CD1").Found);
  EXPECT_TRUE(ResolveDosPath(folders, "DIR\\DIR1").Found);
}

// A checking tool is told where the emulator may answer otherwise: an
// alias whose number hangs on the folder's order, or a name that two
// answer to.
TEST(DosEmulator, AliasesThatHangOnTheFoldersOrderAreNamed) {
  MemoryHost host;
  AddBoard(host);
  host.AddFile("/dos/c/PCB/ALIKE/SHAREW~1", "");
  host.AddFile("/dos/c/PCB/ALIKE/Shareware X", "");
  FolderIndex folders(host);
  const struct {
    const char* DosPath;
    const char* Taken;
    std::vector<std::string> Names;
    bool Several;
  } cases[] = {
      {"DIR\\SHAREW~2", "DIR/Shareware Games", {"Shareware Other", "Shareware Games"}, false},
      {"ALIKE\\SHAREW~1", "ALIKE/SHAREW~1", {"SHAREW~1", "Shareware X"}, true},
      {"DIR\\LONGLI~1", "", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.DosPath);
    std::vector<SeveralCases> several;
    std::vector<AliasAnswer> aliases;
    const ResolvedPath resolved = ResolveDosPath(folders, c.DosPath, several, aliases);
    EXPECT_TRUE(resolved.Found);
    if (*c.Taken == '\0') {
      EXPECT_TRUE(aliases.empty());
      continue;
    }
    ASSERT_EQ(aliases.size(), 1u);
    EXPECT_EQ(aliases[0].HostPath, c.Taken);
    EXPECT_EQ(aliases[0].Names, c.Names);
    EXPECT_EQ(aliases[0].Several, c.Several);
  }
}

// A board in matching case reads no folder, whatever the DOS rules add;
// a name with a "~" reads its folder once.
TEST(DosEmulator, NamesAsSpelledStillReadNoFolder) {
  MemoryHost host;
  AddBoard(host);
  FolderIndex folders(host);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(ResolveDosPath(folders, "DIR\\DIR1").Found);
    EXPECT_TRUE(ResolveDosPath(folders, "C:DIR\\LONGLIST").Found);
  }
  EXPECT_EQ(host.FolderReadCount(), 0);
  EXPECT_TRUE(ResolveDosPath(folders, "DIR\\SHAREW~1").Found);
  EXPECT_TRUE(ResolveDosPath(folders, "DIR\\SHAREW~2").Found);
  EXPECT_EQ(host.FolderReadCount(), 1);
}

}  // namespace
