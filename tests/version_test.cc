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
    EXPECT_EQ(result.Output, std::string(program.Name) + " " + ListpageVersion + TextLineEnd);
    EXPECT_EQ(result.Errors, "");
  }
}

// --help, -h and /? give every program's usage on standard output, on every
// host (listpage's usage rules are its own: see the end-to-end tests).
TEST(Usage, EveryProgramShowsItsUsageWhenAsked) {
  TempFolder folder;
  for (const ProgramCase& program : Programs) {
    for (const char* ask : {"--help", "-h", "/?"}) {
      SCOPED_TRACE(std::string(program.Name) + " " + ask);
      const ProgramResult result = RunProgram(program.Binary, {ask}, folder.Path());
      EXPECT_EQ(result.ExitStatus, 0);
      EXPECT_NE(result.Output.find(std::string("usage: ") + program.Name + " "), std::string::npos)
          << result.Output;
      EXPECT_EQ(result.Errors, "");
    }
  }
}

// The example of listpage's usage is typed as the host's shell wants it:
// cmd.exe keeps single quotes as part of the word, a POSIX shell needs them
// to keep the backslashes. Each help names the documents of the host: on
// Windows the text files beside the programs.
TEST(Usage, ExampleAndDocumentsAreTheHostsOwn) {
  TempFolder folder;
  ProgramResult listpage = RunProgram(LISTPAGE_BINARY, {}, folder.Path());
  listpage.Output = TextRead(listpage.Output);
#ifdef _WIN32
  EXPECT_EQ(listpage.Output.find("'C:"), std::string::npos) << listpage.Output;
  EXPECT_EQ(listpage.Output.find("@@@'"), std::string::npos) << listpage.Output;
  EXPECT_NE(listpage.Output.find("       listpage 0 C:\\PCB\\MAIN\\CNAMES.@@@\n"),
            std::string::npos)
      << listpage.Output;
  const ProgramCase documented[] = {{"listpage.txt", LISTPAGE_BINARY},
                                    {"listpage-check.txt", LISTPAGE_CHECK_BINARY},
                                    {"listpage-view.txt", LISTPAGE_VIEW_BINARY}};
#else
  EXPECT_NE(listpage.Output.find("       listpage 0 'C:\\PCB\\MAIN\\CNAMES.@@@'\n"),
            std::string::npos)
      << listpage.Output;
  const ProgramCase documented[] = {{"listpage(1)", LISTPAGE_BINARY},
                                    {"listpage-check(1)", LISTPAGE_CHECK_BINARY},
                                    {"listpage-view(1)", LISTPAGE_VIEW_BINARY}};
#endif
  for (const ProgramCase& program : documented) {
    SCOPED_TRACE(program.Binary);
    const ProgramResult help = RunProgram(program.Binary, {"--help"}, folder.Path());
    EXPECT_NE(help.Output.find(program.Name), std::string::npos) << help.Output;
  }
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
