#include "platform/replace_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>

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
    _exit((began ? 64 : 0) | static_cast<int>(plan.Way) << 4 | static_cast<int>(plan.Reason));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == CannotDropPrivileges) return false;
  const int code = WEXITSTATUS(status);
  outcome.Began = (code & 64) != 0;
  outcome.Way = static_cast<ReplacementWay>((code >> 4) & 3);
  outcome.Reason = static_cast<ReplacementReason>(code & 15);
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
  };
  RunCases(cases, Nobody);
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
