// The plan's rules for links, attributes and devices, on the in-memory host,
// where owners, attributes and a FIFO that is never read are set at will.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/replace_file.h"
#include "tests/support/memory_host.h"

namespace {

const std::string OldMenu = "the old menu";
const std::string NewMenu(5000, 'n');
const std::vector<std::string> BoardFolders = {"/board", "/cdrom"};

// Writes the new menu at /board/MENU as the plan says; false when it did not
// begin.
bool Replace(MemoryHost& host, ReplacementPlan& plan) {
  plan = PlanFileReplacement(host, "/board/MENU", BoardFolders);
  FileReplacement file;
  if (!BeginFileReplacement(host, plan, file)) return false;
  for (size_t at = 0; at < NewMenu.size(); at += 1000) {
    WriteReplacement(file, NewMenu.data() + at, 1000);
  }
  FinishFileReplacement(file);
  return true;
}

TEST(ReplaceFileLinks, LinksAttributesAndDevices) {
  const struct {
    const char* What;
    std::function<void(MemoryHost&)> Make;
    ReplacementWay Way;
    ReplacementReason Reason;
    const char* Written;  // the file that ends with the new menu, "" for none
    const char* Target;   // the plan's TargetPath
  } cases[] = {
      {"a link to a file of the link's owner in the board",
       [](MemoryHost& h) {
         h.AddFile("/board/gen/menu", OldMenu);
         h.AddLink("/board/MENU", "gen/menu");
       },
       ReplacementWay::Replace, ReplacementReason::None, "/board/gen/menu", "/board/gen/menu"},
      {"a link into a mapped drive's folder",
       [](MemoryHost& h) {
         h.AddFile("/cdrom/menu", OldMenu);
         h.AddLink("/board/MENU", "/cdrom/menu");
       },
       ReplacementWay::Replace, ReplacementReason::None, "/cdrom/menu", "/cdrom/menu"},
      {"a link to root's file",
       [](MemoryHost& h) {
         h.AddFile("/board/gen/menu", OldMenu);
         h.SetOwner("/board/gen/menu", 0, 0);
         h.AddLink("/board/MENU", "gen/menu");
       },
       ReplacementWay::Leave, ReplacementReason::LinkToOtherOwner, "", "/board/gen/menu"},
      {"a link out of the board, to a file of the link's owner",
       [](MemoryHost& h) {
         h.AddFile("/etc/profile.d/lp.sh", OldMenu);
         h.AddLink("/board/MENU", "/etc/profile.d/lp.sh");
       },
       ReplacementWay::Leave, ReplacementReason::LinkOutsideFolders, "", "/etc/profile.d/lp.sh"},
      {"a folder whose name begins like the board's is outside it",
       [](MemoryHost& h) {
         h.AddFile("/board2/menu", OldMenu);
         h.AddLink("/board/MENU", "/board2/menu");
       },
       ReplacementWay::Leave, ReplacementReason::LinkOutsideFolders, "", "/board2/menu"},
      {"user attributes and an ACL go over to the new file",
       [](MemoryHost& h) {
         h.AddFile("/board/MENU", OldMenu);
         h.AddAttribute("/board/MENU", "user.note", "kept");
         h.AddAttribute("/board/MENU", "system.posix_acl_access", "acl");
       },
       ReplacementWay::Replace, ReplacementReason::None, "/board/MENU", "/board/MENU"},
      {"a security label is the system's to give: written in place",
       [](MemoryHost& h) {
         h.AddFile("/board/MENU", OldMenu);
         h.AddAttribute("/board/MENU", "security.selinux", "label");
       },
       ReplacementWay::InPlace, ReplacementReason::Attributes, "/board/MENU", "/board/MENU"},
      {"a FIFO whose reader never reads is given up",
       [](MemoryHost& h) {
         h.AddSpecial("/board/MENU", FileType::Fifo);
         h.Faults.FifoReaderStalls = true;
       },
       ReplacementWay::Direct, ReplacementReason::None, "", "/board/MENU"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryHost host;
    c.Make(host);
    const std::map<std::string, std::string> attributes = host.AttributesOf(c.Target);
    ReplacementPlan plan;
    Replace(host, plan);
    EXPECT_EQ(plan.Way, c.Way);
    EXPECT_EQ(plan.Reason, c.Reason);
    EXPECT_EQ(plan.TargetPath, c.Target);
    EXPECT_EQ(plan.ThroughLink, plan.TargetPath != "/board/MENU");
    const std::string written = c.Written;
    if (!written.empty()) {
      EXPECT_EQ(host.FileBytes(written), NewMenu);
      EXPECT_EQ(host.AttributesOf(written), attributes);
    } else if (host.Exists(c.Target)) {
      EXPECT_NE(host.FileBytes(c.Target), NewMenu);
    }
    EXPECT_EQ(host.OpenFiles(), 0);
    EXPECT_FALSE(host.Exists("/board/.MENU.4242.0.tmp"));
  }
}

// The plan expected a new file to take the old one's attributes; when the
// host refuses one after all, the old file is written in place.
TEST(ReplaceFileLinks, RefusedAttributeWritesInPlace) {
  MemoryHost host;
  host.AddFile("/board/MENU", OldMenu);
  host.AddAttribute("/board/MENU", "user.note", "kept");
  const ReplacementPlan plan = PlanFileReplacement(host, "/board/MENU");
  ASSERT_EQ(plan.Way, ReplacementWay::Replace);
  host.Faults.AttributesRefused = true;
  FileReplacement file;
  ASSERT_TRUE(BeginFileReplacement(host, plan, file));
  EXPECT_EQ(file.Way, ReplacementWay::InPlace);
  WriteReplacement(file, NewMenu.data(), NewMenu.size());
  FinishFileReplacement(file);
  EXPECT_EQ(host.FileBytes("/board/MENU"), NewMenu);
  EXPECT_EQ(host.AttributesOf("/board/MENU").at("user.note"), "kept");
  EXPECT_EQ(host.NamesIn("/board"), std::set<std::string>({"MENU"}));
}

// A file system that gives every file one owner and mode refuses a change
// even to them: the new file, which has them already, still takes the old
// one's place, as the plan says.
TEST(ReplaceFileLinks, FileSystemOfOneOwnerStillReplaces) {
  MemoryHost host;
  host.Faults.OwnersFixed = true;
  host.AddFile("/board/MENU", OldMenu, 0644);
  const ReplacementPlan plan = PlanFileReplacement(host, "/board/MENU");
  ASSERT_EQ(plan.Way, ReplacementWay::Replace);
  FileReplacement file;
  ASSERT_TRUE(BeginFileReplacement(host, plan, file));
  EXPECT_EQ(file.Way, ReplacementWay::Replace);
  WriteReplacement(file, NewMenu.data(), NewMenu.size());
  FinishFileReplacement(file);
  EXPECT_EQ(host.FileBytes("/board/MENU"), NewMenu);
  EXPECT_EQ(host.NamesIn("/board"), std::set<std::string>({"MENU"}));
  // Another mode than the new file's cannot be given there: the old file is
  // written in place.
  host.SetMode("/board/MENU", 0600);
  ASSERT_TRUE(BeginFileReplacement(host, PlanFileReplacement(host, "/board/MENU"), file));
  EXPECT_EQ(file.Way, ReplacementWay::InPlace);
  WriteReplacement(file, NewMenu.data(), NewMenu.size());
  FinishFileReplacement(file);
  EXPECT_EQ(host.FileBytes("/board/MENU"), NewMenu);
}

}  // namespace
