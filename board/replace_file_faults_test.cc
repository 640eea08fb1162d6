// The replacement protocol against failures that a real folder cannot be
// made to show on demand, on the in-memory host: whatever fails, the old
// file is whole afterwards, no temporary file is left and nothing stays open.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "board/replace_file.h"
#include "tests/support/memory_host.h"

namespace {

// At 51 bytes this is far shorter than the new menu, so putting it back after a failed in-place
// write must also bring the file back to its old length.
const std::string OldMenu = "the old menu, which a failed write must leave whole";
// Its 5000 bytes go out in five pieces, which leaves room for a fault to strike between the first
// piece and the last.
const std::string NewMenu(5000, 'n');

// One run against one fault. The fault is a plain function pointer, so the lambdas in the table
// can capture nothing and act only on the host they are handed.
struct Case {
  const char* Name;
  bool HardLinked;  // written in place rather than renamed
  void (*Fault)(MemoryHost& host);
  bool Replaced;  // the new content is in place afterwards
  // The way the run ended up taking, read from the FileReplacement and not from the plan: a
  // planned Replace that falls back reports InPlace, and one that never began reports Leave.
  ReplacementWay Way;
};

// Plans, begins, writes and finishes in the order a real run does. The caller owns `file` so that
// it can look at Way afterwards. When the beginning is refused, nothing is written or finished, so
// BeginFileReplacement itself must have closed whatever it opened.
void Replace(MemoryHost& host, FileReplacement& file) {
  const ReplacementPlan plan = PlanFileReplacement(host, "/board/MENU");
  if (!BeginFileReplacement(host, plan, file)) return;
  // Each piece is a fixed 1000 bytes, so the length of NewMenu must stay a multiple of 1000;
  // otherwise the last piece would read past its end.
  for (size_t at = 0; at < NewMenu.size(); at += 1000) {
    WriteReplacement(file, NewMenu.data() + at, 1000);
  }
  FinishFileReplacement(file);
}

TEST(ReplaceFileFaults, TheOldFileStaysWholeWhateverFails) {
  // The limits of 3000 and 2500 bytes both lie below the 5000 of the new menu, so neither lets the
  // whole of it through; 2500 also falls inside the third piece rather than between two. Each is
  // tried with a rename and in place, because the old bytes survive differently: untouched beside
  // a temporary file, or written back from memory.
  const Case cases[] = {
      {"nothing", false, [](MemoryHost&) {}, true, ReplacementWay::Replace},
      {"nothing, in place", true, [](MemoryHost&) {}, true, ReplacementWay::InPlace},
      {"full disk", false, [](MemoryHost& h) { h.Faults.DiskRoom = 3000; }, false,
       ReplacementWay::Replace},
      {"full disk, in place", true, [](MemoryHost& h) { h.Faults.DiskRoom = 3000; }, false,
       ReplacementWay::InPlace},
      {"write stops", false, [](MemoryHost& h) { h.Faults.WriteStopsAfter = 2500; }, false,
       ReplacementWay::Replace},
      {"write stops, in place", true, [](MemoryHost& h) { h.Faults.WriteStopsAfter = 2500; }, false,
       ReplacementWay::InPlace},
      {"sync fails", false, [](MemoryHost& h) { h.Faults.SyncFails = true; }, false,
       ReplacementWay::Replace},
      {"too many open files", false, [](MemoryHost& h) { h.Faults.OpenFilesLimit = 0; }, false,
       ReplacementWay::Leave},
      // No temporary file may be made: the old one is written over instead.
      {"temporary file refused", false,
       [](MemoryHost& h) { h.Faults.Refused.insert("/board/.MENU.4242.0.tmp"); }, true,
       ReplacementWay::InPlace},
      {"everything refused", false,
       [](MemoryHost& h) {
         // Refusing the menu as well closes the way out that the case before relies on, writing
         // over the old file, so nothing can begin.
         h.Faults.Refused = {"/board/.MENU.4242.0.tmp", "/board/MENU"};
       },
       false, ReplacementWay::Leave},
  };
  for (const Case& c : cases) {
    // A new host for each case keeps one fault from carrying over into the next.
    MemoryHost host;
    host.AddFile("/board/MENU", OldMenu);
    std::set<std::string> names = {"MENU"};
    if (c.HardLinked) {
      host.AddHardLink("/board/MENU", "/board/OTHER");
      names.insert("OTHER");
    }
    // Set only after the files exist, so that the fault meets the replacement and not the building
    // of the folder.
    c.Fault(host);
    FileReplacement file;
    Replace(host, file);
    EXPECT_EQ(file.Way, c.Way) << c.Name;
    EXPECT_EQ(host.FileBytes("/board/MENU"), c.Replaced ? NewMenu : OldMenu) << c.Name;
    if (c.HardLinked) {
      // Both names must still show one file. A rename would have put a new file at MENU and left
      // the old bytes under OTHER.
      EXPECT_EQ(host.FileBytes("/board/OTHER"), host.FileBytes("/board/MENU")) << c.Name;
    }
    // Comparing the whole set of names makes a forgotten temporary file show up as one too many.
    EXPECT_EQ(host.NamesIn("/board"), names) << c.Name;
    EXPECT_EQ(host.OpenFiles(), 0) << c.Name;
  }
}

// A run killed outright leaves its temporary file; the next write removes
// those of its naming beside the file whose process has ended, and no
// other. A file that is not written leaves its folder as it is.
TEST(ReplaceFileFaults, TemporaryFilesOfEndedRunsGo) {
  // No process 77 is added to the host, so its run counts as ended. The two counters, 0 and 31,
  // show that the number after the process does not matter.
  const std::set<std::string> stale = {".MENU.77.0.tmp", ".MENU.77.31.tmp"};
  // Apart from the two with a reason beside them, each name misses the pattern in one respect: no
  // counter or an empty one, another case, something after the ending, no leading dot, another
  // file's name, a process that is not a number, or no "tmp".
  const std::set<std::string> others = {".MENU.78.0.tmp",    // a run that still runs
                                        ".MENU.4242.0.tmp",  // this process's own
                                        ".MENU.77.tmp",     ".menu.77.0.tmp",  ".MENU.77.0.tmp.old",
                                        "MENU.77.0.tmp",    ".OTHER.77.0.tmp", ".MENU.7x.0.tmp",
                                        ".MENU.77.0.",      ".MENU.77..tmp"};
  const struct {
    const char* Name;
    void (*Setting)(MemoryHost& host);
    ReplacementWay Way;
  } cases[] = {
      {"replaced", [](MemoryHost&) {}, ReplacementWay::Replace},
      {"in place", [](MemoryHost& h) { h.AddHardLink("/board/MENU", "/board/OTHER"); },
       ReplacementWay::InPlace},
      {"read-only", [](MemoryHost& h) { h.SetMode("/board/MENU", 0444); }, ReplacementWay::Leave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    MemoryHost host;
    host.AddProcess(78);
    host.AddFile("/board/MENU", OldMenu);
    c.Setting(host);
    for (const std::string& name : stale) host.AddFile("/board/" + name, "half a menu");
    for (const std::string& name : others) host.AddFile("/board/" + name, "not ours");
    // The name fits the pattern and its process has ended, but it is a folder, so it has to stay.
    host.AddFolder("/board/.MENU.77.1.tmp");
    // Taken once everything is set up, so it also holds OTHER in the hard link case. As
    // .MENU.4242.0.tmp is already there and must remain, the replacing run has to use another name
    // for its own temporary file.
    std::set<std::string> expected = host.NamesIn("/board");
    FileReplacement file;
    Replace(host, file);
    EXPECT_EQ(file.Way, c.Way);
    // A run that writes nothing also cleans up nothing, so the read-only case keeps its stale
    // files.
    if (c.Way != ReplacementWay::Leave) {
      for (const std::string& name : stale) expected.erase(name);
    }
    EXPECT_EQ(host.NamesIn("/board"), expected);
    EXPECT_EQ(host.FileBytes("/board/MENU"), c.Way == ReplacementWay::Leave ? OldMenu : NewMenu);
  }
}

// One host serves the whole table, which works because planning changes nothing.
TEST(ReplaceFileFaults, PlansFollowKindsAndRights) {
  MemoryHost host;
  host.AddFile("/board/plain", "x");
  host.AddFile("/board/locked", "x", 0444);
  host.AddFile("/board/theirs", "x", 0666);
  // Mode 0666 lets this user write the file, but a new file could not be given owner 2000, so a
  // rename would lose it.
  host.SetOwner("/board/theirs", 2000, 2000);
  host.AddFile("/board/secret", "x", 0222);
  // The second name rules out a rename, and mode 0222 rules out reading the old bytes that an
  // in-place write must keep; together they leave no way to write.
  host.AddHardLink("/board/secret", "/board/secret2");
  host.AddSpecial("/board/fifo", FileType::Fifo);
  host.AddSpecial("/board/disk", FileType::Device);
  host.AddFolder("/board/folder");
  host.AddLink("/board/link", "plain");
  host.AddLink("/board/dangling", "nowhere");
  // The closed folder takes no new file, yet menu in it can still be written in place, while new,
  // which does not exist, cannot be made.
  host.AddFolder("/board/shut", 0555);
  host.AddFile("/board/shut/menu", "x");
  const struct {
    const char* Path;
    ReplacementWay Way;
    ReplacementReason Reason;
    // A link that is followed gives the file it leads to; a dangling one keeps its own path.
    const char* Target;
  } cases[] = {
      {"/board/plain", ReplacementWay::Replace, ReplacementReason::None, "/board/plain"},
      {"/board/new", ReplacementWay::Replace, ReplacementReason::None, "/board/new"},
      {"/board/locked", ReplacementWay::Leave, ReplacementReason::ReadOnly, "/board/locked"},
      {"/board/theirs", ReplacementWay::InPlace, ReplacementReason::OwnerOrGroup, "/board/theirs"},
      {"/board/secret", ReplacementWay::Leave, ReplacementReason::Unreadable, "/board/secret"},
      {"/board/fifo", ReplacementWay::Direct, ReplacementReason::None, "/board/fifo"},
      {"/board/disk", ReplacementWay::Leave, ReplacementReason::Device, "/board/disk"},
      {"/board/folder", ReplacementWay::Leave, ReplacementReason::Folder, "/board/folder"},
      {"/board/link", ReplacementWay::Replace, ReplacementReason::None, "/board/plain"},
      {"/board/dangling", ReplacementWay::Leave, ReplacementReason::DanglingLink,
       "/board/dangling"},
      {"/board/none/menu", ReplacementWay::Leave, ReplacementReason::MissingFolder,
       "/board/none/menu"},
      {"/board/shut/menu", ReplacementWay::InPlace, ReplacementReason::FolderNotWritable,
       "/board/shut/menu"},
      {"/board/shut/new", ReplacementWay::Leave, ReplacementReason::NoNewFile, "/board/shut/new"},
  };
  for (const auto& c : cases) {
    const ReplacementPlan plan = PlanFileReplacement(host, c.Path);
    EXPECT_EQ(plan.Way, c.Way) << c.Path;
    EXPECT_EQ(plan.Reason, c.Reason) << c.Path;
    EXPECT_EQ(plan.TargetPath, c.Target) << c.Path;
  }
}

// A run ended before it put its temporary file in place (SIGKILL, a power
// cut) leaves it beside the menu; later ones find it by its name, and tell
// it from names that only look like one.
TEST(ReplaceFileFaults, TemporaryFilesOfEndedRunsAreFound) {
  MemoryHost host;
  host.AddFile("/board/MENU", OldMenu);
  FileReplacement ended;
  ASSERT_TRUE(BeginFileReplacement(host, PlanFileReplacement(host, "/board/MENU"), ended));
  WriteReplacement(ended, NewMenu.data(), 1000);
  // Neither finished nor abandoned, since either would take the temporary file away; it stays with
  // the 1000 bytes written so far.
  host.Close(ended.Fd);  // and the run is gone
  SetInterruptRemovePath(nullptr);
  host.AddFile("/board/.MENU.77.3.tmp", "0123456789");
  for (const char* other : {"/board/.MENU.x.0.tmp", "/board/.MENU.77.tmp", "/board/.MENU.77.0.tmpx",
                            "/board/.MENU..0.tmp", "/board/.menu.5.0.tmp", "/board/MENU.5.0.tmp",
                            "/board/.MENUS.5.0.tmp", "/board/.OTHER.1.0.tmp"}) {
    host.AddFile(other, "");
  }
  // A set, so that the test does not depend on the order in which the folder lists its names.
  std::set<std::tuple<std::string, long, int64_t>> found;
  for (const LeftTemporary& left : FindLeftTemporaries(host, "/board/MENU")) {
    found.insert({left.HostPath, left.ProcessId, left.Length});
  }
  const std::set<std::tuple<std::string, long, int64_t>> expected = {
      {"/board/.MENU.4242.0.tmp", 4242, 1000}, {"/board/.MENU.77.3.tmp", 77, 10}};
  EXPECT_EQ(found, expected);
  // OTHER itself does not exist: temporary files are found by name alone, here .OTHER.1.0.tmp.
  EXPECT_EQ(FindLeftTemporaries(host, "/board/OTHER").size(), 1u);
  // A missing folder gives an empty list.
  EXPECT_TRUE(FindLeftTemporaries(host, "/nowhere/MENU").empty());

  // A replacement that ends leaves none.
  MemoryHost clean;
  clean.AddFile("/board/MENU", OldMenu);
  FileReplacement file;
  Replace(clean, file);
  EXPECT_TRUE(FindLeftTemporaries(clean, "/board/MENU").empty());
}

}  // namespace
