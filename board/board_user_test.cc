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
