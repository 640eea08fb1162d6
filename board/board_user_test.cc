#include "board/board_user.h"

#include <gtest/gtest.h>

namespace {

const char Passwd[] =
    "root:x:0:0:root:/root:/bin/bash\n"
    "# a comment\n"
    "+nisuser:x:1500:1500::/home/nisuser:/bin/sh\n"
    "bbs:x:1234:100:The board:/srv/bbs:/bin/sh\n"
    "again:x:1234:200:a second name for 1234:/:/bin/sh\n"
    "odd:x:12x4:100::/:/bin/sh\n"
    "short:x:1300\n"
    "sysop:x:1000:1000::/home/sysop:/bin/bash";  // no line end after the last

const char Group[] =
    "root:x:0:\n"
    "users:x:100:\n"
    "dialout:x:20:sysop,bbs\n"
    "uploads:x:300:bbsx,bbs\n"
    "other:x:301:bbsx\n"
    "again:x:100:bbs\n"
    "sysop:x:1000:\n";

RunUserFacts RootIn(uint32_t folderUid, uint32_t folderGid) {
  RunUserFacts facts;
  facts.StartedAsRoot = true;
  facts.FolderKnown = true;
  facts.FolderUid = folderUid;
  facts.FolderGid = folderGid;
  facts.Uid = 0;
  facts.Gid = 0;
  facts.Groups = {0};
  facts.PasswdText = Passwd;
  facts.GroupText = Group;
  return facts;
}

TEST(BoardUserTest, RootInAnotherUsersFolderTakesThatUser) {
  const struct {
    const char* What;
    uint32_t FolderUid;
    uint32_t FolderGid;
    int64_t Gid;
    std::vector<uint32_t> Groups;
    const char* Name;
  } cases[] = {
      // The passwd entry's gid, whatever the folder's, and every group that
      // names the user ("bbsx" is another), each once; its first entry wins.
      {"user with groups", 1234, 777, 100, {100, 20, 300}, "bbs"},
      {"last line without a line end", 1000, 1000, 1000, {1000, 20}, "sysop"},
      // No entry (a "+" line is none, nor a malformed one): the folder's
      // gid alone.
      {"uid without an entry", 4321, 555, 555, {555}, ""},
      {"NIS line is no entry", 1500, 600, 600, {600}, ""},
      {"malformed entry", 1300, 601, 601, {601}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const RunUser user = ChooseRunUser(RootIn(c.FolderUid, c.FolderGid));
    EXPECT_EQ(user.Kind, RunUserKind::BoardUser);
    EXPECT_EQ(user.Uid, c.FolderUid);
    EXPECT_EQ(user.Gid, c.Gid);
    EXPECT_EQ(user.Groups, c.Groups);
    EXPECT_EQ(user.Name, c.Name);
    EXPECT_EQ(user.FolderUid, c.FolderUid);
  }
}

// Taken from root, the board's user has neither root's gid nor root's group
// as one of its groups, whichever fact would have given it them.
TEST(BoardUserTest, BoardUserNeverKeepsRootsGroup) {
  const char passwd[] =
      "root:x:0:0:root:/root:/bin/bash\n"
      "operator:x:11:0:operator:/root:/sbin/nologin\n"
      "wheelie:x:1400:100::/home/wheelie:/bin/sh\n"
      "nobodyish:x:1401:0::/:/bin/sh\n";
  const char withNogroup[] =
      "root:x:0:wheelie\n"
      "users:x:100:\n"
      "dialout:x:20:operator,wheelie\n"
      "nogroup:x:65533:nobodyish\n";
  const char withoutNogroup[] = "root:x:0:wheelie\ndialout:x:20:operator\n";
  const char rootNogroup[] = "nogroup:x:0:\n";
  const struct {
    const char* What;
    const char* GroupText;
    const char* OverflowGidText;  // /proc/sys/kernel/overflowgid
    uint32_t FolderUid;
    uint32_t FolderGid;
    int64_t Gid;
    std::vector<uint32_t> Groups;
    bool OverflowGroup;
  } cases[] = {
      // A uid without an entry in a folder of root's group: nogroup's gid,
      // else the kernel's overflow gid, else 65534.
      {"no entry, folder group 0: nogroup", withNogroup, "65530\n", 5555, 0, 65533, {65533}, true},
      {"no entry, folder group 0, no nogroup: the kernel's",
       withoutNogroup,
       "65530\n",
       5555,
       0,
       65530,
       {65530},
       true},
      {"no entry, folder group 0, nothing to ask: 65534",
       withoutNogroup,
       "",
       5555,
       0,
       65534,
       {65534},
       true},
      {"a nogroup or kernel gid of 0 is none", rootNogroup, "0\n", 5555, 0, 65534, {65534}, true},
      {"kernel gid that is no number", "", "lots\n", 5555, 0, 65534, {65534}, true},
      {"no entry, folder of another group stays",
       withNogroup,
       "65530\n",
       5555,
       300,
       300,
       {300},
       false},
      // A passwd entry with gid 0 is not kept either, nor is a membership
      // in root's group.
      {"entry with gid 0", withNogroup, "", 11, 0, 65533, {65533, 20}, true},
      {"member of root's group", withNogroup, "", 1400, 0, 100, {100, 20}, false},
      {"entry with gid 0, member of nogroup: once", withNogroup, "", 1401, 0, 65533, {65533}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    RunUserFacts facts = RootIn(c.FolderUid, c.FolderGid);
    facts.PasswdText = passwd;
    facts.GroupText = c.GroupText;
    facts.OverflowGidText = c.OverflowGidText;
    const RunUser user = ChooseRunUser(facts);
    EXPECT_EQ(user.Kind, RunUserKind::BoardUser);
    EXPECT_EQ(user.Uid, c.FolderUid);
    EXPECT_EQ(user.Gid, c.Gid);
    EXPECT_EQ(user.Groups, c.Groups);
    EXPECT_EQ(user.OverflowGroup, c.OverflowGroup);
  }
}

TEST(BoardUserTest, OtherRunsStayWhoTheyAre) {
  RunUserFacts rootFolder = RootIn(0, 0);
  RunUserFacts requested = RootIn(1234, 100);
  requested.RootRequested = true;
  RunUserFacts sysop = RootIn(1234, 100);
  sysop.StartedAsRoot = false;
  sysop.Uid = 1000;
  sysop.Gid = 1000;
  sysop.Groups = {1000, 20};
  const struct {
    const char* What;
    RunUserFacts Facts;
    RunUserKind Kind;
    int64_t Uid;
    std::vector<uint32_t> Groups;
    const char* Name;
  } cases[] = {
      {"root in root's folder", rootFolder, RunUserKind::Root, 0, {0}, "root"},
      {"LISTPAGE_RUN_AS=root", requested, RunUserKind::RootByRequest, 0, {0}, "root"},
      // Only root switches: any other user is never made another.
      {"not started as root", sysop, RunUserKind::AsStarted, 1000, {1000, 20}, "sysop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const RunUser user = ChooseRunUser(c.Facts);
    EXPECT_EQ(user.Kind, c.Kind);
    EXPECT_EQ(user.Uid, c.Uid);
    EXPECT_EQ(user.Groups, c.Groups);
    EXPECT_EQ(user.Name, c.Name);
    EXPECT_TRUE(TakeRunUser(user)) << "a run that keeps its user goes on";
  }
}

TEST(BoardUserTest, RootWhereTheFolderOwnerCannotBeToldDoesNothing) {
  RunUserFacts facts = RootIn(0, 0);
  facts.FolderKnown = false;
  const RunUser user = ChooseRunUser(facts);
  EXPECT_EQ(user.Kind, RunUserKind::Unknown);
  EXPECT_EQ(user.FolderUid, -1);
  EXPECT_FALSE(TakeRunUser(user));
  // Not started as root, an unknown folder owner changes nothing.
  facts.StartedAsRoot = false;
  EXPECT_EQ(ChooseRunUser(facts).Kind, RunUserKind::AsStarted);
}

}  // namespace
