#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <cctype>
#include <string>

#include "board/dos_path.h"
#include "platform/windows_path.h"
#include "tests/temp_folder.h"

namespace {

// Sets a drive mapping for the length of a test, in the process's own
// environment (which getenv reads).
struct DriveMapping {
  std::string Name;
  DriveMapping(const std::string& letter, const std::string& folder)
      : Name("LISTPAGE_DRIVE_" + letter) {
    _putenv((Name + "=" + folder).c_str());
  }
  ~DriveMapping() { _putenv((Name + "=").c_str()); }
};

std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

TEST(DosPathWindowsTest, PathsAreNativeUnlessTheirDriveIsMapped) {
  TempFolder board;
  const std::string c = Backslashed(board.Path());
  WriteFile(board.Path() + "/PCB/GEN/DIR", "menu");
  DriveMapping mapC("C", c);
  DriveMapping mapE("e", c + "\\");  // the lower-case letter, a trailing separator
  const struct {
    Text DosPath;
    Text HostPath;
    PathRoute Route;
    bool Found;
  } cases[] = {
      {"", "", PathRoute::Relative, false},
      {"pcb\\gen\\dir", "pcb\\gen\\dir", PathRoute::Relative, false},
      // A path from the root without a drive is on the board's own (C:), mapped.
      {"\\PCB\\DIR", c + "\\PCB\\DIR", PathRoute::DriveMapping, false},
      {"C:\\PCB\\GEN\\DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      // The names that exist as the disk spells them; the mapping's folder as set.
      {"c:\\pcb\\gen\\dir", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"c:\\pcb\\gen\\new\\x", c + "\\PCB\\GEN\\new\\x", PathRoute::DriveMapping, false},
      {Text("C:\\PCB\\GEN\\DIR\0junk", 20), c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"C:/PCB//GEN/./DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"C:PCB\\GEN\\DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"C:\\..\\..\\PCB\\GEN\\DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"C:\\PCB\\..\\..\\DIR", c + "\\DIR", PathRoute::DriveMapping, false},
      {"C:\\", c + "\\", PathRoute::DriveMapping, true},
      {"E:\\PCB\\GEN\\DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
  };
  FolderIndex folders(SystemHost());
  for (const auto& k : cases) {
    const ResolvedPath resolved = ResolveDosPath(folders, k.DosPath);
    EXPECT_EQ(resolved.HostPath, k.HostPath) << k.DosPath;
    EXPECT_EQ(resolved.Route, k.Route) << k.DosPath;
    EXPECT_EQ(resolved.Found, k.Found) << k.DosPath;
    EXPECT_EQ(ResolveHostPath(folders, k.DosPath), k.HostPath) << k.DosPath;
  }
}

// A path is spelled as the disk spells what exists of it, however the
// board's files write it; what does not exist keeps its spelling.
TEST(DosPathWindowsTest, PathsAreSpelledAsOnDisk) {
  TempFolder board;
  WriteFile(board.Path() + "/ListPage.Cnf", "The Board");
  WriteFile(board.Path() + "/Pcb/Gen/Dir.Lst", "");
  {
    InFolder inFolder(board.Path());
    const struct {
      Text DosPath;
      Text HostPath;
    } cases[] = {
        {"LISTPAGE.CNF", "ListPage.Cnf"},
        {"pcb\\GEN\\dir.lst", "Pcb\\Gen\\Dir.Lst"},
        // "/" parts names as "\\" does; "." and ".." go by the text.
        {"PCB/GEN/DIR.LST", "Pcb\\Gen\\Dir.Lst"},
        {"pcb\\.\\gen\\..\\GEN\\DIR.LST", "Pcb\\Gen\\Dir.Lst"},
        {"PCB\\NEW\\DIR.LST", "Pcb\\NEW\\DIR.LST"},
    };
    FolderIndex folders(SystemHost());
    for (const auto& k : cases) {
      EXPECT_EQ(ResolveHostPath(folders, k.DosPath), k.HostPath) << k.DosPath;
      // A folder is asked for once, and answers the same the next time.
      EXPECT_EQ(ResolveHostPath(folders, k.DosPath), k.HostPath) << k.DosPath;
    }
  }
  // The conference file's path as typed, a Windows path of its own: the
  // drive as written, the rest as on disk.
  const std::string folder = Backslashed(board.Path());
  std::string lower = folder;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  FolderIndex folders(SystemHost());
  TakeBoardDrive(folders, lower + "\\pcb\\gen\\DIR.LST");
  EXPECT_EQ(ResolveHostPath(folders, lower + "\\pcb\\gen\\DIR.LST"),
            lower.substr(0, 2) + folder.substr(2) + "\\Pcb\\Gen\\Dir.Lst");
}

// An unmapped drive is the machine's own: a letter it has names its own
// paths, one it does not have (under wine, also a letter with no folder
// behind it) names no file at all.
TEST(DosPathWindowsTest, UnmappedDrivesAreTheMachinesOwn) {
  const DWORD drives = GetLogicalDrives();
  char present = '\0';
  char absent = '\0';
  for (char letter = 'Z'; letter > 'C'; --letter) {
    const bool there = (drives & (1u << (letter - 'A'))) != 0;
    if (there && present == '\0') present = letter;
    if (!there && absent == '\0') absent = letter;
  }
  ASSERT_NE(present, '\0');
  ASSERT_NE(absent, '\0');
  FolderIndex folders(SystemHost());
  const Text onPresent = std::string(1, present) + ":\\NO-SUCH\\DIR";
  const ResolvedPath there = ResolveDosPath(folders, onPresent);
  EXPECT_EQ(there.HostPath, onPresent);
  EXPECT_EQ(there.Route, PathRoute::HostAbsolute);
  EXPECT_EQ(there.Drive.Reach, DriveReach::HostDrive);
  EXPECT_FALSE(there.Found);
  const ResolvedPath gone = ResolveDosPath(folders, std::string(1, absent) + ":\\PCB\\DIR");
  EXPECT_EQ(gone.HostPath, "");
  EXPECT_EQ(gone.Route, PathRoute::NoSuchDrive);
  EXPECT_EQ(gone.Drive.Reach, DriveReach::NoSuchDrive);
  EXPECT_EQ(gone.Drive.Letter, absent);
  EXPECT_FALSE(gone.DriveMissing);
}

// "\\?\" and "\\.\" before a path of the machine's own are Windows's
// spellings of that path: the file is found, spelled as on disk. Of those
// namespaces a device is no file.
TEST(DosPathWindowsTest, NamespacePrefixesNameThePathTheySpell) {
  TempFolder board;
  WriteFile(board.Path() + "/Pcb/Gen/Dir.Lst", "");
  const std::string folder = Backslashed(board.Path());
  FolderIndex folders(SystemHost());
  const std::string expected = folder + "\\Pcb\\Gen\\Dir.Lst";
  for (const std::string prefix : {"\\\\?\\", "\\\\.\\"}) {
    const ResolvedPath resolved = ResolveDosPath(folders, prefix + folder + "\\PCB\\GEN\\DIR.LST");
    EXPECT_EQ(resolved.HostPath, expected) << prefix;
    EXPECT_EQ(resolved.Route, PathRoute::HostAbsolute) << prefix;
    EXPECT_TRUE(resolved.Found) << prefix;
  }
  for (const Text device : {"\\\\.\\COM1", "\\\\.\\PIPE\\X"}) {
    const ResolvedPath resolved = ResolveDosPath(folders, device);
    EXPECT_EQ(resolved.HostPath, device);
    EXPECT_FALSE(resolved.Found);
    std::wstring wide;
    EXPECT_FALSE(WindowsPath(resolved.HostPath, wide)) << device;  // never opened
  }
}

TEST(DosPathWindowsTest, AMappingToNoFolderResolvesToNothing) {
  TempFolder board;
  DriveMapping mapC("C", Backslashed(board.Path()) + "\\NOWHERE");
  FolderIndex folders(SystemHost());
  const ResolvedPath resolved = ResolveDosPath(folders, "C:\\PCB\\GEN\\DIR");
  EXPECT_EQ(resolved.HostPath, "");
  EXPECT_EQ(resolved.Route, PathRoute::DriveMapping);
  EXPECT_TRUE(resolved.DriveMissing);
}

}  // namespace
