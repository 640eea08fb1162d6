#include "board/made_file_owner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/memory_host.h"
#include "tests/temp_folder.h"

namespace {

// Root makes a file in folders of other owners: each file gets its folder's
// owner and group and keeps the mode it was made with; a file whose name no
// longer leads to it by the time its folder is asked stays as it was made.
TEST(MadeFileOwnerTest, RootGivesTheFolderOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: only root gives a file to another user";
  Host& host = SystemHost();
  const struct {
    const char* What;
    uint32_t Owner;
    uint32_t Group;
    bool MovedAway;  // the file's name leads elsewhere when its folder is asked
    const char* Expected;
  } cases[] = {
      {"another user's folder", 4321, 4322, false, "4321:4322"},
      {"another user's folder in root's group", 4321, 0, false, "4321:0"},
      {"root's own folder", 0, 0, false, "0:0"},
      {"a name that leads elsewhere by then", 4321, 4322, true, "0:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempFolder folder;
    ASSERT_EQ(chown(folder.Path().c_str(), c.Owner, c.Group), 0);
    const std::string path = folder.Path() + "/DIR1";
    HostError error = HostError::None;
    const int file = host.Open(path, OpenFor::CreateBeside, error);
    ASSERT_GE(file, 0);
    struct stat made;
    ASSERT_EQ(fstat(file, &made), 0);
    const MadeFileOwner plan = PlanMadeFileOwner(host, path);
    EXPECT_TRUE(plan.FolderOwner);
    EXPECT_EQ(plan.Owner, c.Owner);
    EXPECT_EQ(plan.Group, c.Group);
    if (c.MovedAway) {
      ASSERT_EQ(rename(path.c_str(), (path + ".moved").c_str()), 0);
    }
    EXPECT_EQ(GiveFolderOwnerToMadeFile(host, file, path), !c.MovedAway);
    struct stat after;
    ASSERT_EQ(fstat(file, &after), 0);
    EXPECT_EQ(std::to_string(after.st_uid) + ":" + std::to_string(after.st_gid), c.Expected);
    EXPECT_EQ(after.st_mode & 07777, made.st_mode & 07777);
    host.Close(file);
  }
}

// A user who is not root may give a file only to itself, in a group it
// belongs to: in another user's folder the file stays its own.
TEST(MadeFileOwnerTest, OtherUsersKeepTheFileTheHostMade) {
  MemoryHost host;
  host.SetUser(1000, 1000);
  host.AddFolder("/board/other", 0777);
  host.SetOwner("/board/other", 2000, 2000);
  HostError error = HostError::None;
  const int file = host.Open("/board/other/DIR1", OpenFor::CreateBeside, error);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(PlanMadeFileOwner(host, "/board/other/DIR1").FolderOwner);
  EXPECT_TRUE(GiveFolderOwnerToMadeFile(host, file, "/board/other/DIR1"));
  const EntryFacts facts = host.Describe(file);
  EXPECT_EQ(facts.Owner, 1000u);
  EXPECT_EQ(facts.Group, 1000u);
  host.Close(file);
}

}  // namespace
