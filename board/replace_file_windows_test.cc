/*
 * Runs whole replacements through the system's host on real files in a fresh temporary folder,
 * then checks the plan chosen, the bytes on disk and the names left in the folder. The helpers
 * write and read files byte for byte, carry one replacement from plan to finish, and hold a file
 * open as another program would. What a holder shares decides whether the menu is rewritten in
 * place or left alone, so those handles stay open across the plan and the write.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "board/replace_file.h"
#include "tests/temp_folder.h"

namespace {

// The stream is a temporary, closed at the end of the statement, so no handle of the test's own is
// left to disturb the plan.
void Put(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string Content(const std::string& path) {
  // Text mode would turn "\r\n" into "\n" and end at the byte 0x1a, hiding just what the tests
  // compare.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in `folder`, so that a test sees both the menu's spelling and any
// temporary file left behind.
std::string Names(const std::string& folder) {
  // Directory iteration has no set order; sorting lets a test compare against one fixed string.
  std::set<std::string> sorted;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    sorted.insert(entry.path().filename().string());
  }
  std::string names;
  for (const std::string& name : sorted) names += (names.empty() ? "" : " ") + name;
  return names;
}

// False means only that the replacement did not begin. A write that fails later is not reported
// here, so callers read the file back.
bool Replace(const std::string& path, const std::string& content) {
  FileReplacement file;
  if (!BeginFileReplacement(SystemHost(), PlanFileReplacement(SystemHost(), path), file))
    return false;
  WriteReplacement(file, content.data(), content.size());
  FinishFileReplacement(file);
  return true;
}

// `sharing` is what other opens may do while this handle lives: 0 refuses them all. The caller
// closes the handle.
HANDLE Hold(const std::string& path, DWORD sharing) {
  return CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(ReplaceFileWindowsTest, NewAndExistingMenus) {
  TempFolder folder;
  const std::string menu = folder.Path() + "\\dirmenu";
  ASSERT_TRUE(Replace(folder.Path() + "\\NEWMENU", "new\r\n"));
  EXPECT_EQ(Content(folder.Path() + "\\NEWMENU"), "new\r\n");

  // An existing menu keeps its name as the folder spells it.
  Put(menu, "old\r\n");
  ASSERT_TRUE(Replace(folder.Path() + "\\DIRMENU", "the new menu\r\n\x1a"));
  EXPECT_EQ(Content(menu), "the new menu\r\n\x1a");
  // The order is by byte value, so capitals come before small letters.
  EXPECT_EQ(Names(folder.Path()), "NEWMENU dirmenu");
}

TEST(ReplaceFileWindowsTest, Plans) {
  TempFolder folder;
  const std::string menu = folder.Path() + "\\DIRMENU";
  const std::string readOnly = folder.Path() + "\\READONLY";
  const std::string linked = folder.Path() + "\\LINKED";
  Put(menu, "old\r\n");
  Put(readOnly, "old\r\n");
  Put(linked, "old\r\n");
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  const bool hardLinks =
      CreateHardLinkA((folder.Path() + "\\OTHER").c_str(), linked.c_str(), nullptr) != 0;
  // Device names count in any folder, in any case and with an extension, hence "Com1.Txt". Windows
  // drops a trailing dot or blank, so "MENU." would end up as another name.
  const struct {
    std::string path;
    ReplacementWay way;
    ReplacementReason reason;
  } cases[] = {
      {menu, ReplacementWay::Replace, ReplacementReason::None},
      {folder.Path() + "\\NEWMENU", ReplacementWay::Replace, ReplacementReason::None},
      {"", ReplacementWay::Leave, ReplacementReason::EmptyPath},
      {readOnly, ReplacementWay::Leave, ReplacementReason::ReadOnly},
      {folder.Path() + "\\NO\\DIRMENU", ReplacementWay::Leave, ReplacementReason::MissingFolder},
      {folder.Path(), ReplacementWay::Leave, ReplacementReason::Folder},
      {folder.Path() + "\\NUL", ReplacementWay::Leave, ReplacementReason::Device},
      {folder.Path() + "\\Com1.Txt", ReplacementWay::Leave, ReplacementReason::Device},
      {folder.Path() + "\\MENU.", ReplacementWay::Leave, ReplacementReason::AlteredName},
      {folder.Path() + "\\MENU ", ReplacementWay::Leave, ReplacementReason::AlteredName},
  };
  for (const auto& c : cases) {
    const ReplacementPlan plan = PlanFileReplacement(SystemHost(), c.path);
    EXPECT_EQ(plan.Way, c.way) << c.path;
    EXPECT_EQ(plan.Reason, c.reason) << c.path;
  }
  EXPECT_FALSE(Replace(readOnly, "new\r\n"));
  EXPECT_FALSE(Replace(folder.Path() + "\\NUL", "new\r\n"));
  EXPECT_EQ(Content(readOnly), "old\r\n");
  if (hardLinks) {
    // A replacement would part the two names.
    EXPECT_EQ(PlanFileReplacement(SystemHost(), linked).Way, ReplacementWay::InPlace);
    EXPECT_TRUE(Replace(linked, "new\r\n"));
    // Written through one name and read through the other: both still belong to one file.
    EXPECT_EQ(Content(folder.Path() + "\\OTHER"), "new\r\n");
  }
  // Windows refuses to delete a read-only file, so the attribute comes off before the folder goes.
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ReplaceFileWindowsTest, MenuHeldOpenByAnotherProgram) {
  TempFolder folder;
  const std::string menu = folder.Path() + "\\DIRMENU";
  // Held without delete sharing, the menu cannot be replaced but can be
  // written: it takes the new bytes in place.
  Put(menu, "the old menu, longer than the new one\r\n");
  HANDLE held = Hold(menu, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const ReplacementPlan plan = PlanFileReplacement(SystemHost(), menu);
  EXPECT_EQ(plan.Way, ReplacementWay::InPlace);
  EXPECT_EQ(plan.Reason, ReplacementReason::HeldOpen);
  // The old menu has 39 bytes and the new one 5: unless the file is cut, 34 old bytes would follow
  // the new ones.
  EXPECT_TRUE(Replace(menu, "new\r\n"));
  CloseHandle(held);
  EXPECT_EQ(Content(menu), "new\r\n");
  EXPECT_EQ(Names(folder.Path()), "DIRMENU");

  // Held without any sharing, it stays as it was.
  held = Hold(menu, 0);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Replace(menu, "newer\r\n"));
  // Closed before the read below, which this handle would refuse as well.
  CloseHandle(held);
  EXPECT_EQ(Content(menu), "new\r\n");
  EXPECT_EQ(Names(folder.Path()), "DIRMENU");
}

}  // namespace
