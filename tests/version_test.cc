// Every program names its version when asked with --version alone; for
// listpage no other command line prints anything but its screen's line ends.
#include <gtest/gtest.h>

#include "listpage_version.h"
#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "tools/board_builder.h"

namespace {

struct ProgramCase {
  const char* Name;
  const char* Binary;
};

const ProgramCase Programs[] = {
    {"listpage", LISTPAGE_BINARY},
    {"listpage-view", LISTPAGE_VIEW_BINARY},
    {"listpage-board", LISTPAGE_BOARD_BINARY},
    {"listpage-check", LISTPAGE_CHECK_BINARY},
};

TEST(Version, EveryProgramPrintsItsNameAndTheVersion) {
  TempFolder folder;
  for (const ProgramCase& program : Programs) {
    SCOPED_TRACE(program.Name);
    const ProgramResult result = RunProgram(program.Binary, {"--version"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Output, std::string(program.Name) + " " + ListpageVersion + "\n");
    EXPECT_EQ(result.Errors, "");
  }
}

// --help is a usage on standard output and exit 0, for every program.
TEST(Version, EveryProgramPrintsAUsageWithHelp) {
  TempFolder folder;
  for (const ProgramCase& program : Programs) {
    SCOPED_TRACE(program.Name);
    const ProgramResult result = RunProgram(program.Binary, {"--help"}, folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_NE(result.Output.find(program.Name), std::string::npos) << result.Output;
    EXPECT_EQ(result.Errors, "");
  }
  const ProgramResult board = RunProgram(LISTPAGE_BOARD_BINARY, {"--help"}, folder.Path());
  EXPECT_EQ(board.Output.rfind("usage: listpage-board DESCRIPTION FOLDER\n", 0), 0u);
}

TEST(Version, ListpageStaysSilentOnEveryOtherCommandLine) {
  TempFolder board;
  std::string error;
  ASSERT_TRUE(BuildBoard(R"(board-title Version Test BBS
conference-file pcb/cnames.dat
conference 0
  name Main
  menu-file C:\PCB\DIRMENU
  directory-list C:\PCB\DIR.LST
directory-list pcb/dir.lst
  C:\PCB\DIR1 | Files
)",
                         board.Path(), error))
      << error;
  const std::vector<std::vector<std::string>> commandLines = {
      {"--version", "C:\\PCB\\CNAMES.DAT"},
      {"0", "--version"},
      {"0", "C:\\PCB\\CNAMES.DAT", "--version"},
      {"--VERSION"},
      {"-v"},
      {"--version="},
  };
  for (const std::vector<std::string>& arguments : commandLines) {
    SCOPED_TRACE(arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : ""));
    const ProgramResult result = RunProgram(LISTPAGE_BINARY, arguments, board.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Output.find_first_not_of("\r\n"), std::string::npos) << result.Output;
    EXPECT_EQ(result.Errors, "");
  }
}

}  // namespace
