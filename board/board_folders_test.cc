// Where a run may make and write files, on the in-memory host: one rule for
// every form of path, folder links on the way judged as a link at the
// file's own name is, and no output over an input.
#include "board/board_folders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/file_access.h"
#include "tests/support/memory_host.h"

namespace {

// A board whose conference file and directory list lie below the current
// folder's parent: /board is the current folder unless a case moves it.
void MakeBoard(MemoryHost& host) {
  // SettleBoardFolders takes the folders of these two files, /board/main and /board/gen, together
  // with the current folder /board, and their smallest common folder is /board.
  host.AddFile("/board/main/cnames", "conferences");
  host.AddFile("/board/gen/dir.lst", "directories");
  host.AddFolder("/board/dir");
  host.AddFolder("/etc");
  // The folder exists, so a row that leads to it is refused for where it lies and not because it
  // is missing.
  host.SetOwner("/etc", 0, 0);
}

// Each row gets a host of its own and puts one path to both planners, for a menu and for a missing
// listing, so the two cannot come to judge the same place differently.
TEST(BoardFolders, OneRuleForEveryFormOfPath) {
  const struct {
    const char* What;
    std::function<void(MemoryHost&)> Make;
    const char* Path;  // of the menu, and of a listing that is missing
    ReplacementReason MenuReason;
    bool ListingMade;
  } cases[] = {
      // The host's root holds the board itself: its first name takes the
      // board's folder, which holds the current folder.
      {"a board at the host's root, DOS-rooted", [](MemoryHost&) {}, "C:\\BOARD\\GEN\\NEW",
       ReplacementReason::None, true},
      {"a board at the host's root, relative", [](MemoryHost&) {}, "GEN\\NEW",
       ReplacementReason::None, true},
      {"a board at the host's root, from the drive's root", [](MemoryHost&) {}, "\\BOARD\\DIR\\NEW",
       ReplacementReason::None, true},
      {"DOS-rooted out of the board", [](MemoryHost&) {}, "C:\\ETC\\NEW",
       ReplacementReason::OutsideBoard, false},
      {"relative out of the board", [](MemoryHost&) {}, "..\\..\\..\\ETC\\NEW",
       ReplacementReason::OutsideBoard, false},
      {"back in through a name that is no folder", [](MemoryHost&) {}, "..\\BOARD\\GEN\\NEW",
       ReplacementReason::None, true},
      {"host path out of the board", [](MemoryHost&) {}, "/etc/NEW",
       ReplacementReason::OutsideBoard, false},
      {"a folder link to another owner's folder",
       [](MemoryHost& h) {
         // The target is outside the board as well, but CheckBoardWrite compares the owners of
         // link and target first, so the reason expected is the other owner.
         h.AddFolder("/home/alice/gen");
         h.SetOwner("/home/alice/gen", 2000, 2000);
         h.AddLink("/board/alice", "/home/alice/gen");
       },
       "C:\\BOARD\\ALICE\\NEW", ReplacementReason::FolderLinkToOtherOwner, false},
      {"a folder link of the same owner out of the board",
       [](MemoryHost& h) {
         // No owner is set here, so link and target share one. The owner check passes and the
         // refusal comes from the next check, that /srv/gen lies in none of the board's folders.
         h.AddFolder("/srv/gen");
         h.AddLink("/board/srv", "/srv/gen");
       },
       "C:\\BOARD\\SRV\\NEW", ReplacementReason::FolderLinkOutsideBoard, false},
      {"a folder link of the same owner inside the board",
       [](MemoryHost& h) { h.AddLink("/board/alt", "gen"); }, "C:\\BOARD\\ALT\\NEW",
       ReplacementReason::None, true},
      {"a link above the board is the host's own",
       [](MemoryHost& h) {
         // The link /pcb sits in the host's root, which is not within the board folder /data/pcb,
         // so CheckBoardWrite follows it without comparing owners. That is why giving the link to
         // owner 0 must change nothing.
         h.AddFolder("/data/pcb/main");
         h.AddFile("/data/pcb/main/cnames", "conferences");
         h.AddFolder("/data/pcb/gen");
         h.AddFile("/data/pcb/gen/dir.lst", "directories");
         h.AddLink("/pcb", "/data/pcb");
         h.SetOwner("/pcb", 0, 0);
         h.SetCurrentFolder("/data/pcb");
       },
       "C:\\PCB\\GEN\\NEW", ReplacementReason::None, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryHost host;
    MakeBoard(host);
    // A row may move the current folder, which has to happen before SettleBoardFolders: the run
    // asks for that folder once and keeps the answer in BoardFiles.
    c.Make(host);
    BoardFiles files(host);
    const Text conference =
        host.CurrentFolder() == "/board" ? "C:\\BOARD\\MAIN\\CNAMES" : "C:\\PCB\\MAIN\\CNAMES";
    const Text list =
        host.CurrentFolder() == "/board" ? "C:\\BOARD\\GEN\\DIR.LST" : "C:\\PCB\\GEN\\DIR.LST";
    // Settling comes before both plans, since until then the board is just the current folder and
    // the mapped drives.
    SettleBoardFolders(files, conference, list);

    const ReplacementPlan menu = PlanMenuReplacement(files, c.Path);
    EXPECT_EQ(menu.Reason, c.MenuReason) << menu.HostPath;
    // A menu is left alone exactly when a reason is given, so neither may appear without the
    // other.
    EXPECT_EQ(menu.Way == ReplacementWay::Leave, c.MenuReason != ReplacementReason::None);
    const ListingOpenPlan listing = PlanListingOpen(files, c.Path);
    EXPECT_EQ(listing.WouldCreate, c.ListingMade) << listing.Resolved.HostPath;
    // The table does not say which refusal a listing gets: a row refused for its place and one
    // refused for a folder link both pass here.
    if (!c.ListingMade) {
      EXPECT_TRUE(listing.WhyNot == ListingRefusal::OutsideBoard ||
                  listing.WhyNot == ListingRefusal::LinkOnTheWay);
    }
  }
}

TEST(BoardFolders, BoardFoldersAreTheSmallestThatHoldTheRunsPlaces) {
  MemoryHost host;
  host.AddFile("/home/bbs/pcb/main/cnames", "conferences");
  host.AddFile("/home/bbs/pcb/gen/dir.lst", "directories");
  host.AddFolder("/home/bbs/pcb/run");
  host.AddFolder("/home/alice");
  host.SetCurrentFolder("/home/bbs/pcb/run");
  BoardFiles files(host);
  // Until the run knows its files: the current folder alone.
  EXPECT_EQ(BoardFolderList(files), std::vector<std::string>{"/home/bbs/pcb/run"});
  // The common folder shrinks place by place: /home/bbs/pcb/run, then with /home/bbs/pcb/main it
  // becomes /home/bbs/pcb, which also holds gen. A file whose folder was not found would be
  // skipped, leaving a narrower board.
  SettleBoardFolders(files, "..\\MAIN\\CNAMES", "..\\GEN\\DIR.LST");
  EXPECT_EQ(BoardFolderList(files), std::vector<std::string>{"/home/bbs/pcb"});
  EXPECT_EQ(PlanMenuReplacement(files, "..\\GEN\\DIRMENU").Way, ReplacementWay::Replace);
  // Three steps up from /home/bbs/pcb/run reach /home, so the path ends in /home/alice, beside the
  // board and not in it.
  EXPECT_EQ(PlanMenuReplacement(files, "..\\..\\..\\ALICE\\DIRMENU").Reason,
            ReplacementReason::OutsideBoard);

  // Files far apart make no board of the host's root: each folder alone.
  MemoryHost apart;
  apart.AddFile("/srv/conf/cnames", "conferences");
  apart.AddFile("/var/lists/dir.lst", "directories");
  apart.AddFolder("/board");
  BoardFiles far(apart);
  SettleBoardFolders(far, "/srv/conf/cnames", "/var/lists/dir.lst");
  // The order counts in this comparison: the current folder first, then the conference file's
  // folder, then the directory list's.
  EXPECT_EQ(BoardFolderList(far), (std::vector<std::string>{"/board", "/srv/conf", "/var/lists"}));
}

TEST(BoardFolders, MenuLinkLeadsBesideItself) {
  MemoryHost host;
  host.AddFile("/top/main/cnames", "conferences");
  host.AddFile("/top/gen/dir.lst", "directories");
  host.AddFile("/top/gen/DIRMENU.V2", "old menu");
  host.AddLink("/top/gen/DIRMENU", "DIRMENU.V2");
  host.AddFolder("/top/run");
  host.SetCurrentFolder("/top/run");
  BoardFiles files(host);
  SettleBoardFolders(files, "..\\MAIN\\CNAMES", "..\\GEN\\DIR.LST");
  const ReplacementPlan plan = PlanMenuReplacement(files, "..\\GEN\\DIRMENU");
  EXPECT_EQ(plan.Way, ReplacementWay::Replace);
  // The plan has to name the file the link leads to, not the link, here in the link's own folder.
  EXPECT_EQ(plan.TargetPath, "/top/gen/DIRMENU.V2");
}

TEST(BoardFolders, MenuOverAnInputIsLeft) {
  const struct {
    const char* What;
    const char* Menu;
    const char* Input;  // the name the clash gives
  } cases[] = {
      {"the conference file", "C:\\BOARD\\MAIN\\CNAMES", "C:\\BOARD\\MAIN\\CNAMES"},
      {"the directory list in another spelling", "GEN\\.\\DIR.LST", "C:\\BOARD\\GEN\\DIR.LST"},
      {"a hard link of a listing", "GEN\\SAME", "C:\\BOARD\\DIR\\DIR1"},
      {"LISTPAGE.CNF", "C:\\BOARD\\LISTPAGE.CNF", "LISTPAGE.CNF"},
      {"a listing the run made empty", "DIR\\MADE", "C:\\BOARD\\DIR\\MADE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryHost host;
    MakeBoard(host);
    host.AddFile("/board/LISTPAGE.CNF", "Board\r\n");
    host.AddFile("/board/dir/DIR1", "listing");
    // One file under two names: comparing paths would not find this clash, and the row expects it
    // reported under the listing's name.
    host.AddHardLink("/board/dir/DIR1", "/board/gen/SAME");
    BoardFiles files(host);
    SettleBoardFolders(files, "C:\\BOARD\\MAIN\\CNAMES", "C:\\BOARD\\GEN\\DIR.LST");
    for (const Text& input : {Text("LISTPAGE.CNF"), Text("C:\\BOARD\\MAIN\\CNAMES"),
                              Text("C:\\BOARD\\GEN\\DIR.LST"), Text("C:\\BOARD\\DIR\\DIR1")}) {
      // Opening is what makes a file an input of the run. It stays one after the close, so the
      // plan below still finds it.
      CloseFile(files, OpenFileForReading(files, input));
    }
    // MADE does not exist yet, so this call creates it, and it counts as an input although nothing
    // was read from it.
    CloseFile(files, OpenOrCreateFileForReading(files, "C:\\BOARD\\DIR\\MADE"));
    const ReplacementPlan plan = PlanMenuReplacement(files, c.Menu);
    EXPECT_EQ(plan.Way, ReplacementWay::Leave);
    EXPECT_EQ(plan.Reason, ReplacementReason::NamesAnInput);
    // The clash carries the spelling the input was opened by, not the menu's: GEN\.\DIR.LST is
    // reported as C:\BOARD\GEN\DIR.LST.
    EXPECT_EQ(plan.Clash, c.Input);
  }

  // A checking tool makes nothing: the listing it would make is an input too.
  MemoryHost host;
  MakeBoard(host);
  BoardFiles files(host);
  SettleBoardFolders(files, "C:\\BOARD\\MAIN\\CNAMES", "C:\\BOARD\\GEN\\DIR.LST");
  const ListingOpenPlan listing = PlanListingOpen(files, "C:\\BOARD\\DIR\\NEW");
  // The rest rests on a listing that would be made, so the test stops here if the plan says
  // otherwise.
  ASSERT_TRUE(listing.WouldCreate);
  NoteListingToBeMade(files, "C:\\BOARD\\DIR\\NEW", listing);
  EXPECT_EQ(PlanMenuReplacement(files, "DIR\\NEW").Reason, ReplacementReason::NamesAnInput);
  // A neighbour in the same folder may still be replaced, which shows that the refusal above comes
  // from the noted listing and not from the folder.
  EXPECT_EQ(PlanMenuReplacement(files, "DIR\\OTHER").Way, ReplacementWay::Replace);
}

}  // namespace
