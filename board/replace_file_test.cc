#include "board/replace_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/file_attributes.h"
#include "tests/temp_folder.h"
#include "tests/tree_snapshot.h"

namespace {

const std::string kOld = "the old bytes\r\n";
constexpr uid_t Nobody = 65534;

std::string NewContent() {
  std::string content;
  for (int i = 0; content.size() < 3000; ++i) content += std::to_string(i) + "\r\n";
  return content.substr(0, 3000);
}

struct Outcome {
  ReplacementWay Way = ReplacementWay::Leave;
  ReplacementReason Reason = ReplacementReason::None;
  bool Began = false;
};

constexpr int CannotDropPrivileges = 125;

// Plans and writes the new content over `hostPath` in three writes, in a
// child process: as the user `uid` unless it is -1, under a file-size limit
// when `sizeLimit` is positive (a write refused part way, as on a full disk).
// False when the child could not become that user.
bool ReplaceInChild(const std::string& hostPath, uid_t uid, long sizeLimit, Outcome& outcome) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    if (uid != static_cast<uid_t>(-1) &&
        (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) {
      _exit(CannotDropPrivileges);
    }
    if (sizeLimit > 0) {
      const struct rlimit limit = {static_cast<rlim_t>(sizeLimit), static_cast<rlim_t>(sizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const ReplacementPlan plan = PlanFileReplacement(SystemHost(), hostPath);
    FileReplacement file;
    const bool began = BeginFileReplacement(SystemHost(), plan, file);
    const std::string content = NewContent();
    for (size_t at = 0; at < content.size(); at += 1000) {
      WriteReplacement(file, content.data() + at, 1000);
    }
    FinishFileReplacement(file);
    // Way, reason and start in one status; Leave never begins, so the code
    // for dropped privileges cannot occur here.
    _exit((began ? 128 : 0) | static_cast<int>(plan.Way) << 5 | static_cast<int>(plan.Reason));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == CannotDropPrivileges) return false;
  const int code = WEXITSTATUS(status);
  outcome.Began = (code & 128) != 0;
  outcome.Way = static_cast<ReplacementWay>((code >> 5) & 3);
  outcome.Reason = static_cast<ReplacementReason>(code & 31);
  return true;
}

// Every case works in the folder "gen" of a fresh folder, which `Make`
// fills; `Name` is replaced (relative to the fresh folder unless absolute).
struct Case {
  const char* What;
  std::function<void(const std::string& gen)> Make;
  std::string Name;
  long SizeLimit;
  ReplacementWay Way;
  ReplacementReason Reason;
  bool Began;
  std::set<std::string> Changed;  // the entries that the write changes
  mode_t Mode = 0;                // the permissions the written file ends with, 0 unchecked
};

void MakeOld(const std::string& path, mode_t mode, uid_t owner = 0) {
  WriteFile(path, kOld);
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
  ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
}

void RunCases(const std::vector<Case>& cases, uid_t uid) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempFolder folder;
    const std::string gen = folder.Path() + "/gen";
    ASSERT_EQ(mkdir(gen.c_str(), 0755), 0);
    // An unprivileged user must be able to reach the folder.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    c.Make(gen);
    const std::string path =
        c.Name.empty() || c.Name[0] == '/' ? c.Name : folder.Path() + "/" + c.Name;
    struct stat before;
    const bool existed = stat(path.c_str(), &before) == 0;
    const TreeSnapshot snapshot = SnapshotTree(folder.Path());

    Outcome outcome;
    if (!ReplaceInChild(path, uid, c.SizeLimit, outcome)) {
      GTEST_SKIP() << "cannot run as user " << uid;
    }
    EXPECT_EQ(outcome.Way, c.Way);
    EXPECT_EQ(outcome.Reason, c.Reason);
    EXPECT_EQ(outcome.Began, c.Began);

    // Nothing else changes: no temporary file stays, a link stays a link.
    std::set<std::string> changed;
    for (const auto& [name, change] : TreeChanges(snapshot, SnapshotTree(folder.Path()))) {
      changed.insert(name.substr(1));
    }
    EXPECT_EQ(changed, c.Changed);
    for (const std::string& name : c.Changed) {
      const std::string written = folder.Path() + "/" + name;
      EXPECT_TRUE(ReadWholeFile(written) == NewContent()) << name << " lacks the new content";
      struct stat after;
      ASSERT_EQ(stat(written.c_str(), &after), 0);
      if (c.Mode != 0) {
        EXPECT_EQ(after.st_mode & 07777, c.Mode) << name;
      }
      if (!existed) continue;
      // Written in place, every name and the owner stay with the same file;
      // replaced, the old owner goes over to the new file.
      EXPECT_EQ(after.st_ino == before.st_ino, c.Way == ReplacementWay::InPlace) << name;
      EXPECT_EQ(after.st_uid, before.st_uid) << name;
      EXPECT_EQ(after.st_gid, before.st_gid) << name;
    }
  }
}

using W = ReplacementWay;
using R = ReplacementReason;

TEST(ReplaceFile, EveryKindOfTarget) {
  const auto nothing = [](const std::string&) {};
  const auto oldMenu = [](const std::string& gen) { MakeOld(gen + "/menu", 0640, getuid()); };
  const std::vector<Case> cases = {
      {"no file yet", nothing, "gen/menu", 0, W::Replace, R::None, true, {"gen/menu"}},
      {"a regular file keeps its mode 0640",
       oldMenu,
       "gen/menu",
       0,
       W::Replace,
       R::None,
       true,
       {"gen/menu"},
       0640},
      {"a symlink: the file it names is replaced, the link stays",
       [](const std::string& gen) {
         MakeOld(gen + "/real", 0600, getuid());
         ASSERT_EQ(symlink("real", (gen + "/menu").c_str()), 0);
       },
       "gen/menu",
       0,
       W::Replace,
       R::None,
       true,
       {"gen/real"},
       0600},
      {"a dangling link is not followed",
       [](const std::string& gen) { ASSERT_EQ(symlink("nowhere", (gen + "/menu").c_str()), 0); },
       "gen/menu",
       0,
       W::Leave,
       R::DanglingLink,
       false,
       {}},
      {"a missing folder", nothing, "gen/none/menu", 0, W::Leave, R::MissingFolder, false, {}},
      {"a folder",
       [](const std::string& gen) { ASSERT_EQ(mkdir((gen + "/menu").c_str(), 0755), 0); },
       "gen/menu",
       0,
       W::Leave,
       R::Folder,
       false,
       {}},
      {"a read-only file, also for root",
       [](const std::string& gen) { MakeOld(gen + "/menu", 0444, getuid()); },
       "gen/menu",
       0,
       W::Leave,
       R::ReadOnly,
       false,
       {}},
      {"a FIFO without a reader refuses at once",
       [](const std::string& gen) { ASSERT_EQ(mkfifo((gen + "/menu").c_str(), 0644), 0); },
       "gen/menu",
       0,
       W::Direct,
       R::None,
       false,
       {}},
      {"/dev/full refuses every byte, and no temporary file is made",
       nothing,
       "/dev/full",
       0,
       W::Direct,
       R::None,
       true,
       {}},
      {"a write refused part way leaves the old bytes",
       oldMenu,
       "gen/menu",
       1000,
       W::Replace,
       R::None,
       true,
       {}},
      {"a hard-linked file is written in place",
       [](const std::string& gen) {
         MakeOld(gen + "/menu", 0640, getuid());
         ASSERT_EQ(link((gen + "/menu").c_str(), (gen + "/other").c_str()), 0);
       },
       "gen/menu",
       0,
       W::InPlace,
       R::HardLinks,
       true,
       {"gen/menu", "gen/other"},
       0640},
      {"a write in place refused part way puts the old bytes back, its tail too",
       [](const std::string& gen) {
         WriteFile(gen + "/menu", std::string(5000, 'o'));
         ASSERT_EQ(link((gen + "/menu").c_str(), (gen + "/other").c_str()), 0);
       },
       "gen/menu",
       1000,
       W::InPlace,
       R::HardLinks,
       true,
       {}},
      {"an empty path", nothing, "", 0, W::Leave, R::EmptyPath, false, {}},
  };
  RunCases(cases, static_cast<uid_t>(-1));
}

// Permission bits do not stop root: these run as the unprivileged user
// "nobody" on files that root gives to it or to root.
TEST(ReplaceFile, AsAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make files for another user";
  const auto folderOf = [](mode_t mode, uid_t owner) {
    return [=](const std::string& gen) {
      ASSERT_EQ(chown(gen.c_str(), owner, owner), 0);
      ASSERT_EQ(chmod(gen.c_str(), mode), 0);
    };
  };
  const auto menuAndFolder = [&](mode_t menuMode, uid_t menuOwner, mode_t folderMode) {
    return [=](const std::string& gen) {
      MakeOld(gen + "/menu", menuMode, menuOwner);
      folderOf(folderMode, 0)(gen);
    };
  };
  const std::vector<Case> cases = {
      {"its own file in its own folder is replaced",
       [&](const std::string& gen) {
         MakeOld(gen + "/menu", 0644, Nobody);
         folderOf(0755, Nobody)(gen);
       },
       "gen/menu",
       0,
       W::Replace,
       R::None,
       true,
       {"gen/menu"},
       0644},
      {"a writable file in a read-only folder is written in place",
       menuAndFolder(0644, Nobody, 0555),
       "gen/menu",
       0,
       W::InPlace,
       R::FolderNotWritable,
       true,
       {"gen/menu"},
       0644},
      {"another user's writable file is written in place, its owner kept",
       menuAndFolder(0666, 0, 0777),
       "gen/menu",
       0,
       W::InPlace,
       R::OwnerOrGroup,
       true,
       {"gen/menu"},
       0666},
      {"another user's file without write permission for this one",
       menuAndFolder(0644, 0, 0777),
       "gen/menu",
       0,
       W::Leave,
       R::ReadOnly,
       false,
       {}},
      {"a file that must be written in place but cannot be read back",
       menuAndFolder(0200, Nobody, 0555),
       "gen/menu",
       0,
       W::Leave,
       R::Unreadable,
       false,
       {}},
      {"no file yet in a read-only folder",
       folderOf(0555, 0),
       "gen/menu",
       0,
       W::Leave,
       R::NoNewFile,
       false,
       {}},
      {"root's link to a file of this user's is not followed",
       [&](const std::string& gen) {
         MakeOld(gen + "/real", 0644, Nobody);
         ASSERT_EQ(symlink("real", (gen + "/menu").c_str()), 0);
         folderOf(0777, Nobody)(gen);
       },
       "gen/menu",
       0,
       W::Leave,
       R::LinkToOtherOwner,
       false,
       {}},
  };
  RunCases(cases, Nobody);
}

// A FIFO whose reader never reads takes what its buffer holds and then
// nothing: the write gives up after a while, and the run goes on.
TEST(ReplaceFile, FifoThatIsNeverReadIsGivenUp) {
  TempFolder folder;
  const std::string fifo = folder.Path() + "/menu";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
#ifdef F_SETPIPE_SZ
  fcntl(reader, F_SETPIPE_SZ, 4096);
#endif
  const ReplacementPlan plan = PlanFileReplacement(SystemHost(), fifo);
  EXPECT_EQ(plan.Way, ReplacementWay::Direct);
  FileReplacement file;
  ASSERT_TRUE(BeginFileReplacement(SystemHost(), plan, file));
  // More than any pipe buffer holds.
  const std::string content = NewContent();
  for (int i = 0; i < 1000 && !file.Failed; ++i) {
    WriteReplacement(file, content.data(), content.size());
  }
  EXPECT_TRUE(file.Failed);
  FinishFileReplacement(file);
  EXPECT_EQ(file.Fd, -1);
  close(reader);
}

const std::string NobodyMayWrite = AclWithUserWriting(Nobody);

// The new menu keeps the old one's ACL and extended attributes, and only
// those: not an ACL that its folder would give a new file. An attribute
// that a new file cannot be given makes the plan write in place.
TEST(ReplaceFile, AclAndAttributesGoOverToTheNewFile) {
  TempFolder probe;
  const std::string test = probe.Path() + "/probe";
  WriteFile(test, "");
  if (!SetAttribute(test, "user.probe", "1")) {
    GTEST_SKIP() << "this file system (" << probe.Path() << ") takes no user attributes";
  }
  if (!SetAttribute(test, "system.posix_acl_access", NobodyMayWrite)) {
    GTEST_SKIP() << "this file system (" << probe.Path() << ") takes no ACLs";
  }
  const struct {
    const char* What;
    std::map<std::string, std::string> Old;  // the old menu's attributes
    bool FolderAcl;                          // its folder gives new files an ACL
    ReplacementWay Way;
    ReplacementReason Reason;
    bool NeedsRoot;
  } cases[] = {
      {"an ACL and a user attribute",
       {{"system.posix_acl_access", NobodyMayWrite}, {"user.note", "keep me"}},
       false,
       ReplacementWay::Replace,
       ReplacementReason::None,
       false},
      {"no ACL, in a folder whose new files get one",
       {},
       true,
       ReplacementWay::Replace,
       ReplacementReason::None,
       false},
      {"a trusted attribute, which only the system gives",
       {{"trusted.note", "keep me"}},
       false,
       ReplacementWay::InPlace,
       ReplacementReason::Attributes,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    if (c.NeedsRoot && geteuid() != 0) {
      std::printf("skipped (needs root): %s\n", c.What);
      continue;
    }
    TempFolder folder;
    const std::string menu = folder.Path() + "/menu";
    if (c.FolderAcl) {
      ASSERT_TRUE(SetAttribute(folder.Path(), "system.posix_acl_default", NobodyMayWrite));
    }
    MakeOld(menu, 0640, geteuid());
    for (const auto& [name, value] : c.Old) ASSERT_TRUE(SetAttribute(menu, name, value)) << name;
    struct stat before;
    ASSERT_EQ(stat(menu.c_str(), &before), 0);
    const std::map<std::string, std::string> old = AttributesOf(menu);

    const ReplacementPlan plan = PlanFileReplacement(SystemHost(), menu);
    EXPECT_EQ(plan.Way, c.Way);
    EXPECT_EQ(plan.Reason, c.Reason);
    FileReplacement file;
    ASSERT_TRUE(BeginFileReplacement(SystemHost(), plan, file));
    const std::string content = NewContent();
    WriteReplacement(file, content.data(), content.size());
    FinishFileReplacement(file);

    struct stat after;
    ASSERT_EQ(stat(menu.c_str(), &after), 0);
    EXPECT_EQ(ReadWholeFile(menu), content);
    EXPECT_EQ(after.st_ino != before.st_ino, c.Way == ReplacementWay::Replace);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(AttributesOf(menu), old);
  }
}

TEST(ReplaceFile, BlockDeviceIsLeft) {
  // Writing a disk could destroy far more than a menu; the plan alone tells,
  // so the node is never opened.
  TempFolder folder;
  const std::string disk = folder.Path() + "/disk";
  if (mknod(disk.c_str(), S_IFBLK | 0666, makedev(7, 0)) != 0) {
    GTEST_SKIP() << "no device nodes can be made here";
  }
  const ReplacementPlan plan = PlanFileReplacement(SystemHost(), disk);
  EXPECT_EQ(plan.Way, ReplacementWay::Leave);
  EXPECT_EQ(plan.Reason, ReplacementReason::Device);
  FileReplacement file;
  EXPECT_FALSE(BeginFileReplacement(SystemHost(), plan, file));
}

}  // namespace
