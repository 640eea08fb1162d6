/*
 * Checks which literal host paths are accepted and how their bytes become UTF-16. The first test
 * runs accepted near misses, such as COM10 and NULL.TXT, beside refused names; the second compares
 * a whole converted path.
 */
#include "platform/windows_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WindowsPathTest, DeviceNamesAndNamesWindowsWouldChangeAreRefused) {
  const struct {
    std::string path;
    bool opened;
  } cases[] = {
      {"C:\\PCB\\GEN\\DIR", true},
      {"pcb/dir/dir1.lst", true},
      {"C:\\PCB\\..\\GEN\\.\\DIR", true},
      {"C:DIR", true},
      {"\\\\SERVER\\SHARE\\DIR", true},
      {"C:\\PCB\\CONSOLE", true},
      {"C:\\PCB\\COM10", true},
      {"C:\\PCB\\LPT0", true},
      {"C:\\PCB\\NULL.TXT", true},
      {"", false},
      {"CON", false},
      {"C:\\PCB\\nul", false},
      {"C:\\PCB\\Aux.Lst", false},
      {"C:\\PCB\\PRN.", false},
      {"C:\\PCB\\COM1", false},
      {"C:\\PCB\\lpt9.txt.bak", false},
      {"C:\\PCB\\CON .TXT", false},
      {"C:\\PCB\\CONIN$", false},
      {"C:\\PCB\\conout$", false},
      {"C:\\PCB\\COM\xFD", false},  // superscript two
      {"C:\\NUL\\DIR", false},
      {"C:\\PCB\\DIR.", false},
      {"C:\\PCB\\DIR ", false},
      {"C:\\PCB.\\DIR", false},
      {"\\\\.\\PIPE\\X", false},
      {"\\\\?\\C:\\PCB\\DIR", false},
  };
  for (const auto& c : cases) {
    std::wstring wide;
    EXPECT_EQ(WindowsPath(c.path, wide), c.opened) << c.path;
    // A refused path has to leave the output empty, an accepted one has to fill it.
    EXPECT_EQ(wide.empty(), !c.opened) << c.path;
  }
}

TEST(WindowsPathTest, BytesAreCodePage437) {
  std::wstring wide;
  ASSERT_TRUE(WindowsPath("C:\\M\x81LLER\\\xE1.LST", wide));
  // Byte 0x81 is U+00FC and byte 0xE1 is U+00DF in code page 437.
  EXPECT_EQ(wide, L"C:\\M\u00FCLLER\\\u00DF.LST");
}

}  // namespace
