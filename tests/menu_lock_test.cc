// Two real runs of listpage at once on one menu: whatever the order their
// writes come in, the menu afterwards is the whole menu of one of them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "tools/board_builder.h"

namespace {

const std::string ListpageBinary = LISTPAGE_BINARY;

// Two conferences whose menus share one path but differ in length and in
// every row, so that a menu cut short, or one run's menu over the other's
// tail, is told from both.
std::string TwoConferenceBoard() {
  std::string board = R"(board-title   The Lock Test BBS
conference-file pcb/cnames.dat
conference 0
  name Long Menu
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\LONG.LST
conference 1
  name Short Menu
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\SHORT.LST
file pcb/gen/dirmenu
  | the old menu
)";
  for (const auto& [list, rows, word] :
       {std::tuple{"long.lst", 1500, "Long"}, std::tuple{"short.lst", 700, "Short"}}) {
    board += std::string("directory-list pcb/gen/") + list + "\n";
    for (int r = 1; r <= rows; ++r) {
      board += std::string("  C:\\PCB\\DIR\\") + word + std::to_string(r) + " | " + word +
               " directory " + std::to_string(r) + "\n";
    }
  }
  return board;
}

TEST(MenuLock, TwoRunsAtOnceLeaveTheWholeMenuOfOne) {
  TempFolder board;
  std::string error;
  ASSERT_TRUE(BuildBoard(TwoConferenceBoard(), board.Path(), error)) << error;
  const std::string menu = board.Path() + "/pcb/gen/dirmenu";
  const std::string link = board.Path() + "/pcb/gen/dirmenu.v2";
  // A second hard link: the menu is written in place, over its own bytes.
  std::filesystem::create_hard_link(menu, link);

  // Each menu alone first; the runs also make the missing listings, so
  // that the rounds below change nothing but the menu.
  std::string alone[2];
  for (int conference : {0, 1}) {
    const ProgramResult result =
        RunProgram(ListpageBinary, {std::to_string(conference), "pcb/cnames.dat"}, board.Path());
    ASSERT_EQ(result.ExitStatus, 0);
    alone[conference] = ReadWholeFile(menu);
  }
  ASSERT_NE(alone[0], alone[1]);
  ASSERT_GT(alone[0].size(), alone[1].size());

  for (int round = 0; round < 200; ++round) {
    StartedProgram runs[2];
    for (int conference : {0, 1}) {
      // The order of the starts alternates, so each run is now the first,
      // now the second to reach the menu.
      const int which = (round + conference) % 2;
      StartProgram(runs[which], ListpageBinary, {std::to_string(which), "pcb/cnames.dat"},
                   board.Path());
    }
    for (StartedProgram& run : runs) {
      const ProgramResult result = WaitForProgram(run);
      ASSERT_EQ(result.ExitStatus, 0) << "round " << round;
      ASSERT_EQ(result.Errors, "") << "round " << round;
    }
    const std::string after = ReadWholeFile(menu);
    ASSERT_TRUE(after == alone[0] || after == alone[1])
        << "round " << round << ": a menu of " << after.size() << " bytes";
    struct stat facts;
    ASSERT_EQ(stat(menu.c_str(), &facts), 0);
    ASSERT_EQ(facts.st_nlink, 2u);
    ASSERT_EQ(ReadWholeFile(link), after);
  }
}

}  // namespace
