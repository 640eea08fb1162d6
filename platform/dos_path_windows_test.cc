#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/dos_path.h"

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

TEST(DosPathWindowsTest, PathsAreNativeUnlessTheirDriveIsMapped) {
  DriveMapping c("C", "D:\\DOSBOX\\C");
  DriveMapping e("E", "Z:\\");
  const struct {
    Text dosPath, hostPath;
  } cases[] = {
      {"", ""},
      {"D:\\PCB\\GEN\\DIR", "D:\\PCB\\GEN\\DIR"},  // drive D is not mapped
      {"pcb\\gen\\dir", "pcb\\gen\\dir"},
      {"\\PCB\\DIR", "\\PCB\\DIR"},
      {Text("C:\\PCB\\DIR\0junk", 16), "D:\\DOSBOX\\C\\PCB\\DIR"},
      {"C:\\PCB\\GEN\\DIR", "D:\\DOSBOX\\C\\PCB\\GEN\\DIR"},
      {"c:\\pcb\\gen\\dir", "D:\\DOSBOX\\C\\pcb\\gen\\dir"},
      {"C:/PCB//GEN/./DIR", "D:\\DOSBOX\\C\\PCB\\GEN\\DIR"},
      {"C:PCB\\DIR", "D:\\DOSBOX\\C\\PCB\\DIR"},
      {"C:\\..\\..\\WINDOWS\\WIN.INI", "D:\\DOSBOX\\C\\WINDOWS\\WIN.INI"},
      {"C:\\PCB\\..\\..\\DIR", "D:\\DOSBOX\\C\\DIR"},
      {"C:\\", "D:\\DOSBOX\\C\\"},
      {"E:\\PCB\\DIR", "Z:\\PCB\\DIR"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(ResolveHostPath(k.dosPath), k.hostPath) << k.dosPath;
  }
}

TEST(DosPathWindowsTest, WithoutAMappingTheDriveIsTheDrive) {
  DriveMapping c("C", "");
  EXPECT_EQ(ResolveHostPath("C:\\PCB\\DIR"), "C:\\PCB\\DIR");
}

}  // namespace
