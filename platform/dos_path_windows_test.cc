/*
 * Checks how DOS paths resolve on Windows: a path on an unmapped drive, or without a drive, comes
 * back as written, while a mapped drive's root is the folder its environment variable names. Each
 * test sets its mappings first and then makes a folder index to resolve through. The mappings live
 * in the process's environment, so they hold for the whole process until their scope ends.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/dos_path.h"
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
  // An empty value removes the variable, so later tests do not inherit the mapping.
  ~DriveMapping() { _putenv((Name + "=").c_str()); }
};

// The expected paths are compared as text, so the temporary folder must be spelled with the
// separator that resolving puts between names.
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
  // The length 20 in the NUL case is 14 characters of path, the NUL, "junk" and the literal's own
  // terminator. In "C:\PCB\..\..\DIR" the first ".." removes PCB and the second stays in the root,
  // which leaves "\DIR", a name the board does not hold.
  const struct {
    Text DosPath;
    Text HostPath;
    PathRoute Route;
    bool Found;
  } cases[] = {
      {"", "", PathRoute::Relative, false},
      {"pcb\\gen\\dir", "pcb\\gen\\dir", PathRoute::Relative, false},
      {"\\PCB\\DIR", "\\PCB\\DIR", PathRoute::HostAbsolute, false},
      {"D:\\PCB\\GEN\\DIR", "D:\\PCB\\GEN\\DIR", PathRoute::HostAbsolute, false},
      {"C:\\PCB\\GEN\\DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"c:\\pcb\\gen\\dir", c + "\\pcb\\gen\\dir", PathRoute::DriveMapping, true},
      {Text("C:\\PCB\\GEN\\DIR\0junk", 20), c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"C:/PCB//GEN/./DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"C:PCB\\GEN\\DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"C:\\..\\..\\PCB\\GEN\\DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
      {"C:\\PCB\\..\\..\\DIR", c + "\\DIR", PathRoute::DriveMapping, false},
      {"C:\\", c + "\\", PathRoute::DriveMapping, true},
      {"E:\\PCB\\GEN\\DIR", c + "\\PCB\\GEN\\DIR", PathRoute::DriveMapping, true},
  };
  // Made after both mappings, because an index asks for them only once.
  FolderIndex folders(SystemHost());
  for (const auto& k : cases) {
    const ResolvedPath resolved = ResolveDosPath(folders, k.DosPath);
    EXPECT_EQ(resolved.HostPath, k.HostPath) << k.DosPath;
    EXPECT_EQ(resolved.Route, k.Route) << k.DosPath;
    EXPECT_EQ(resolved.Found, k.Found) << k.DosPath;
    EXPECT_EQ(ResolveHostPath(folders, k.DosPath), k.HostPath) << k.DosPath;
  }
}

// The route and DriveMissing tell this empty result from that of an empty path, which is Relative.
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
