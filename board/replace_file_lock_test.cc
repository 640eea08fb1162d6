// One run at a time per file, on the in-memory host: a run that finds the
// file's lock held by another run waits for it, in pauses that pass no real
// time, and writes once it is let go, or leaves the file as it is when the
// wait runs out. The other run is the test itself, holding a lock as a run
// would: a file opened and locked through the host. The system's own host
// is asked the same on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "board/replace_file.h"
#include "tests/support/memory_host.h"
#include "tests/temp_folder.h"

namespace {

const std::string OldMenu = "the menu before either run";
const std::string OtherMenu = "the other run's menu, renamed over the old one";
const std::string NewMenu(5000, 'n');
constexpr int Wait = 10 * LockPollPause;

// What the other run does with its lock while this one waits.
enum class Other {
  None,              // holds no lock
  Holds,             // holds it throughout
  LetsGo,            // lets go of it after three pauses
  RenamesAndLetsGo,  // renames its menu over the file after three pauses, then lets go
  RenamesAndHolds,   // renames its menu over the file after three pauses, locked before
};

struct Case {
  const char* Name;
  bool HardLinked;  // written in place rather than renamed
  bool NoLocks;     // the file system keeps none
  Other Does;
  std::string Menu;  // afterwards
  int64_t Paused;    // milliseconds this run paused
  bool LockedOut;
};

struct OtherRun {
  MemoryHost* Host = nullptr;
  int Fd = -1;

  void Lock(const std::string& path) {
    HostError error = HostError::None;
    Fd = Host->Open(path, OpenFor::Rewriting, error);
    ASSERT_EQ(Host->LockFile(Fd), LockOutcome::Locked);
  }
  void LetGo() {
    Host->Close(Fd);
    Fd = -1;
  }
  // As a Replace run finishes: its new file, made with a mode of its own,
  // takes the name; the run lets go of the old file's lock only then.
  void Rename(bool keepLock) {
    Host->AddFile("/board/.MENU.77.0.tmp", OtherMenu, 0600);
    Host->Rename("/board/.MENU.77.0.tmp", "/board/MENU");
    const int old = Fd;
    Fd = -1;
    if (keepLock) Lock("/board/MENU");
    Host->Close(old);
  }
};

TEST(ReplaceFileLock, ARunWaitsForTheOtherRunsLockThenWritesOrLeaves) {
  const Case cases[] = {
      {"no other run", false, false, Other::None, NewMenu, 0, false},
      {"no other run, in place", true, false, Other::None, NewMenu, 0, false},
      {"held throughout", false, false, Other::Holds, OldMenu, Wait, true},
      {"held throughout, in place", true, false, Other::Holds, OldMenu, Wait, true},
      {"let go", false, false, Other::LetsGo, NewMenu, 3 * LockPollPause, false},
      {"let go, in place", true, false, Other::LetsGo, NewMenu, 3 * LockPollPause, false},
      // The file locked at last is no longer the menu: the new one is
      // locked, after one more pause, and its mode kept.
      {"renamed over, let go", false, false, Other::RenamesAndLetsGo, NewMenu, 4 * LockPollPause,
       false},
      {"renamed over, held", false, false, Other::RenamesAndHolds, OtherMenu, Wait, true},
      {"no locks", false, true, Other::Holds, NewMenu, 0, false},
      {"no locks, in place", true, true, Other::Holds, NewMenu, 0, false},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.AddFile("/board/MENU", OldMenu);
    std::set<std::string> names = {"MENU"};
    if (c.HardLinked) {
      host.AddHardLink("/board/MENU", "/board/OTHER");
      names.insert("OTHER");
    }
    host.Faults.NoLocks = c.NoLocks;
    OtherRun other;
    other.Host = &host;
    if (c.Does != Other::None && !c.NoLocks) other.Lock("/board/MENU");
    host.WhilePaused = [&](int pauses) {
      if (pauses != 3) return;
      if (c.Does == Other::LetsGo) other.LetGo();
      if (c.Does == Other::RenamesAndLetsGo) other.Rename(false);
      if (c.Does == Other::RenamesAndHolds) other.Rename(true);
    };
    const ReplacementPlan plan = PlanFileReplacement(host, "/board/MENU");
    FileReplacement file;
    const bool began = BeginFileReplacement(host, plan, file, Wait);
    EXPECT_EQ(began, !c.LockedOut) << c.Name;
    EXPECT_EQ(file.LockedOut, c.LockedOut) << c.Name;
    for (size_t at = 0; at < NewMenu.size(); at += 1000) {
      WriteReplacement(file, NewMenu.data() + at, 1000);
    }
    FinishFileReplacement(file);
    EXPECT_EQ(host.FileBytes("/board/MENU"), c.Menu) << c.Name;
    if (c.HardLinked) {
      EXPECT_EQ(host.FileBytes("/board/OTHER"), c.Menu) << c.Name;
    }
    EXPECT_EQ(host.PausedFor(), c.Paused) << c.Name;
    EXPECT_EQ(host.NamesIn("/board"), names) << c.Name;
    // Only the other run's lock is still open.
    EXPECT_EQ(host.OpenFiles(), other.Fd >= 0 ? 1 : 0) << c.Name;
    if (c.Does == Other::RenamesAndLetsGo) {
      EXPECT_EQ(host.Look("/board/MENU", LookAt::Target).Mode, 0600u) << c.Name;
    }
  }
}

// A menu that is not there yet takes no lock (the rename that makes it is
// atomic), and the replacement holds the lock from before it reads the old
// file to the end of its rename: another run asking meanwhile finds it
// busy, and after the rename finds the new file free.
TEST(ReplaceFileLock, TheLockIsHeldFromTheReadToTheRename) {
  for (const bool hardLinked : {false, true}) {
    MemoryHost host;
    host.AddFile("/board/MENU", OldMenu);
    if (hardLinked) host.AddHardLink("/board/MENU", "/board/OTHER");
    FileReplacement file;
    ASSERT_TRUE(BeginFileReplacement(host, PlanFileReplacement(host, "/board/MENU"), file, 0));
    HostError error = HostError::None;
    const int other = host.Open("/board/MENU", OpenFor::Rewriting, error);
    EXPECT_EQ(host.LockFile(other), LockOutcome::Busy) << hardLinked;
    WriteReplacement(file, NewMenu.data(), NewMenu.size());
    EXPECT_EQ(host.LockFile(other), LockOutcome::Busy) << hardLinked;
    FinishFileReplacement(file);
    const int again = host.Open("/board/MENU", OpenFor::Rewriting, error);
    EXPECT_EQ(host.LockFile(again), LockOutcome::Locked) << hardLinked;
    host.Close(other);
    host.Close(again);
  }
  MemoryHost host;
  FileReplacement file;
  ASSERT_TRUE(BeginFileReplacement(host, PlanFileReplacement(host, "/board/MENU"), file, 0));
  EXPECT_EQ(file.LockFd, -1);
  WriteReplacement(file, NewMenu.data(), NewMenu.size());
  FinishFileReplacement(file);
  EXPECT_EQ(host.FileBytes("/board/MENU"), NewMenu);
  EXPECT_EQ(host.OpenFiles(), 0);
}

// The system's lock, held by another open file of the same process as
// another run would hold it: the run leaves the menu, and writes it once
// the lock is let go.
TEST(ReplaceFileLock, TheSystemHostsLockKeepsASecondRunOut) {
  Host& host = SystemHost();
  for (const bool hardLinked : {false, true}) {
    TempFolder folder;
    const std::string menu = folder.Path() + "/MENU";
    std::ofstream(menu, std::ios::binary) << OldMenu;
    if (hardLinked) {
      std::error_code error;
      std::filesystem::create_hard_link(menu, folder.Path() + "/OTHER", error);
      if (error) continue;  // a file system without hard links
    }
    HostError error = HostError::None;
    const int other = host.Open(menu, OpenFor::Rewriting, error);
    ASSERT_EQ(host.LockFile(other), LockOutcome::Locked) << hardLinked;
    const ReplacementPlan plan = PlanFileReplacement(host, menu);
    EXPECT_EQ(plan.Way, hardLinked ? ReplacementWay::InPlace : ReplacementWay::Replace);
    EXPECT_TRUE(HeldByAnotherRun(host, plan)) << hardLinked;
    FileReplacement file;
    EXPECT_FALSE(BeginFileReplacement(host, plan, file, LockPollPause)) << hardLinked;
    EXPECT_TRUE(file.LockedOut) << hardLinked;
    FinishFileReplacement(file);
    EXPECT_EQ(ReadWholeFile(menu), OldMenu) << hardLinked;
    host.Close(other);
    EXPECT_FALSE(HeldByAnotherRun(host, plan)) << hardLinked;
    ASSERT_TRUE(BeginFileReplacement(host, plan, file, 0)) << hardLinked;
    WriteReplacement(file, NewMenu.data(), NewMenu.size());
    FinishFileReplacement(file);
    EXPECT_EQ(ReadWholeFile(menu), NewMenu) << hardLinked;
    size_t names = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      static_cast<void>(entry);
      ++names;
    }
    EXPECT_EQ(names, hardLinked ? 2u : 1u) << hardLinked;
  }
}

}  // namespace
