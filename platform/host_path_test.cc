/*
 * Checks both halves of a host path under conventions set by hand, so the Windows spelling is
 * tested without any Windows call.
 */
#include "platform/host_path.h"

#include <gtest/gtest.h>

namespace {

// Both separators count here, and "C:DIR" is cut after the colon though no separator stands there.
TEST(HostPathTest, FolderAndNameOnWindows) {
  HostConventions windows;
  windows.Separator = '\\';
  windows.DriveLetters = true;
  const struct {
    std::string path, folder, name;
  } cases[] = {
      {"C:\\PCB\\GEN\\DIR", "C:\\PCB\\GEN", "DIR"},
      {"C:\\DIR", "C:\\", "DIR"},
      {"C:DIR", "C:", "DIR"},
      {"\\DIR", "\\", "DIR"},
      {"DIR", ".", "DIR"},
      {"pcb/gen/dir", "pcb/gen", "dir"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOfHostPath(windows, c.path), c.folder) << c.path;
    EXPECT_EQ(NameOfHostPath(windows, c.path), c.name) << c.path;
  }
}

// The default conventions have "/" alone and no drive letters, so "C:DIR" and "a\b" are whole
// names in ".".
TEST(HostPathTest, FolderAndNameOnPosix) {
  const HostConventions posix;
  const struct {
    std::string path, folder, name;
  } cases[] = {
      {"/pcb/gen/dir", "/pcb/gen", "dir"},
      {"/dir", "/", "dir"},
      {"dir", ".", "dir"},
      {"C:DIR", ".", "C:DIR"},
      {"a\\b", ".", "a\\b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOfHostPath(posix, c.path), c.folder) << c.path;
    EXPECT_EQ(NameOfHostPath(posix, c.path), c.name) << c.path;
  }
}

}  // namespace
