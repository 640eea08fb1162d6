// Runs the real listpage-check on boards built in temporary folders: every
// way a listpage run can come to nothing is named, nothing is ever changed,
// and the counts are those of the menu that listpage then writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "menu/menu_templates.h"
#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "tests/tree_snapshot.h"
#include "tools/board_builder.h"

namespace {

const std::string CheckBinary = LISTPAGE_CHECK_BINARY;
const std::string ListpageBinary = LISTPAGE_BINARY;
const std::string SampleBoardPath = LISTPAGE_SAMPLE_BOARD;

using Json = nlohmann::json;

struct CheckRun {
  ProgramResult Report;  // the text report
  Json Document;         // the --json report
  int JsonStatus = -1;
};

// Runs listpage-check in `folder` with and without --json; neither run may
// change anything under `root`, not even a time stamp.
CheckRun RunCheck(const std::string& root, const std::string& folder,
                  const std::vector<std::string>& arguments) {
  CheckRun run;
  const TreeSnapshot before = SnapshotTree(root, true);
  run.Report = RunProgram(CheckBinary, arguments, folder);
  std::vector<std::string> withJson = {"--json"};
  withJson.insert(withJson.end(), arguments.begin(), arguments.end());
  const ProgramResult json = RunProgram(CheckBinary, withJson, folder);
  EXPECT_TRUE(TreeChanges(before, SnapshotTree(root, true)).empty());
  EXPECT_EQ(run.Report.Errors, "");
  EXPECT_EQ(json.Errors, "");
  run.JsonStatus = json.ExitStatus;
  run.Document = Json::parse(json.Output, nullptr, false);
  EXPECT_FALSE(run.Document.is_discarded()) << json.Output;
  return run;
}

std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

// One board with a conference for every way a run goes wrong. Records name
// DOS paths in upper case, the files on disk are in lower case.
const char CheckBoard[] = R"(board-title The Check Board
conference-file pcb/main/cnames.@@@
conference 0
  name Main Board
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN\DIR
  directory-list C:\PCB\GEN\DIR.LST
conference 1
  name No Dirs
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN\NODIRS
  directory-list C:\PCB\GEN\MISSING.LST
conference 2
  name Far Away
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN\FAR
  directory-list C:\PCB\GEN\FAR.LST
conference 3
  name Old Dates
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN\DATES
  directory-list C:\PCB\GEN\DATES.LST
conference 4
  name Locked Menu
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN\LOCKED
  directory-list C:\PCB\GEN\DIR.LST
conference 5
  name Lost Menu
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\NOWHERE\DIR
  directory-list C:\PCB\GEN\DIR.LST
conference 6
  name Folder Menu
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN
  directory-list C:\PCB\GEN\DIR.LST
conference 7
  name Typo Listing
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN\TYPO
  directory-list C:\PCB\GEN\TYPO.LST
conference 8
  name Linked Menu
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN\LINKED
  directory-list C:\PCB\GEN\DIR.LST
directory-list pcb/gen/dir.lst
  C:\PCB\DIR\DIR1 | Utilities
directory-list pcb/gen/far.lst
  D:\FILES\DIR1 | On drive D
directory-list pcb/gen/dates.lst
  C:\PCB\DIR\DATES | Old and odd dates
directory-list pcb/gen/typo.lst
  C:\PCB\DIR\DIRR1 | Utilities
listing pcb/dir/dir1
  | Utilities
  + PROG1.ZIP 12345 05-17-94 A program
  + PROG2.ZIP 100 01-01-80 Another
listing pcb/dir/dates
  + NEW.ZIP 100 01-01-80 Counted
  + OLD.ZIP 200 12-31-79 Before 1980
  + BAD.ZIP 300 13-01-95 No month 13
  | SHORT.ZIP         400  05-17-9
listing pcb/uploads/main.upl
  + NEW.ZIP 42 06-01-95 New upload
file pcb/gen/locked read-only
  | the old menu
file pcb/gen/linked
  | the old menu, with a second name
)";

struct CheckTest : ::testing::Test {
  TempFolder board;
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(BuildBoard(CheckBoard, board.Path(), error)) << error;
    ASSERT_EQ(link((board.Path() + "/pcb/gen/linked").c_str(),
                   (board.Path() + "/pcb/linked-too").c_str()),
              0);
  }
};

// What the report says of a drive with no folder behind it, and of a path in
// single quotes, in the words of the host.
#ifdef _WIN32
const char UnmappedDriveCause[] =
    "it counts 0 files; if drive D: is a folder of this machine, map it: set "
    "LISTPAGE_DRIVE_D=FOLDER";
const char SingleQuoteCause[] =
    "begins with a single quote: cmd.exe keeps single quotes as part of the word, so listpage "
    "finds no file of that name and does nothing; write the path without them (in double quotes "
    "where it holds a blank), as in listpage 0 C:\\PCB\\MAIN\\CNAMES.@@@";
#else
const char UnmappedDriveCause[] =
    "it counts 0 files; if drive D: is elsewhere on this host, map it: LISTPAGE_DRIVE_D=FOLDER";
const char SingleQuoteCause[] =
    "begins with a single quote: the quotes reached listpage as part of the word (quoted "
    "twice?), so listpage finds no file of that name and does nothing; quote the path once";
#endif

TEST_F(CheckTest, EveryFailureIsNamed) {
  const std::string cnames = "C:\\PCB\\MAIN\\CNAMES.@@@";
  const struct {
    const char* What;
    const char* Folder;  // where it runs, below the board
    std::vector<std::string> Arguments;
    const char* Cause;  // a line of the report names it
    int ExitStatus;
  } cases[] = {
      {"a sound run",
       "",
       {"0", cnames},
       "listpage would write the menu: 2 rows, 3 files, 12,487 bytes",
       0},
      {"the wrong folder",
       "pcb",
       {"0", cnames},
       "listpage finds no LISTPAGE.CNF in this folder",
       2},
      {"a typo in the conference file", "", {"0", "C:\\PCB\\MAIN\\CNAMES.@@"}, "is no file", 2},
      {"backslashes eaten by the shell",
       "",
       {"0", "C:PCBMAINCNAMES.@@@"},
       "looks like a DOS path whose backslashes the shell removed",
       2},
      {"a path in single quotes", "", {"0", "'" + cnames + "'"}, SingleQuoteCause, 2},
      {"a path in single quotes cut at a blank",
       "",
       {"0", "'C:\\MY", "BOARD\\CNAMES.@@@'"},
       "the conference file \"'C:\\MY\" begins with a single quote",
       2},
      {"a path cut at a blank",
       "",
       {"0", "C:\\PCB\\MAIN", "FILES\\CNAMES.@@@"},
       "listpage ignores everything after the second word",
       2},
      {"no conference file", "", {"0"}, "no conference file after the conference number", 2},
      {"a conference beyond the file",
       "",
       {"12", cnames},
       "conference 12 lies beyond the end of the conference file, which holds 9 conferences",
       2},
      {"a missing directory list", "", {"1", cnames}, "is no file: the menu has no directories", 1},
      {"listings on an unmapped drive", "", {"2", cnames}, UnmappedDriveCause, 1},
      {"a date before 1980",
       "",
       {"3", cnames},
       "1 line with a date before 1980 is not counted: line 2",
       1},
      {"an invalid date",
       "",
       {"3", cnames},
       "1 line with an invalid date is not counted: line 3",
       1},
      {"a short line",
       "",
       {"3", cnames},
       "1 line shorter than 31 columns is not counted: line 4",
       1},
      {"a read-only menu",
       "",
       {"4", cnames},
       "listpage would write no menu: the menu file is read-only",
       2},
      {"a missing menu folder", "", {"5", cnames}, "the menu's folder does not exist", 2},
      {"a menu path that is a folder", "", {"6", cnames}, "the menu path names a folder", 2},
      {"a typo in a listing path", "", {"7", cnames}, "is missing; listpage creates it empty", 1},
      {"a menu with two names",
       "",
       {"8", cnames},
       "listpage writes it in place: it has more than one hard link",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const CheckRun run = RunCheck(board.Path(), board.Path() + "/" + c.Folder, c.Arguments);
    EXPECT_NE(run.Report.Output.find(c.Cause), std::string::npos) << run.Report.Output;
    EXPECT_EQ(run.Report.ExitStatus, c.ExitStatus);
    EXPECT_EQ(run.JsonStatus, c.ExitStatus);
    EXPECT_EQ(run.Document.value("exit_status", -1), c.ExitStatus);
    EXPECT_EQ(run.Document.value("verdict", ""), LastLine(run.Report.Output));
  }
}

TEST_F(CheckTest, ReportNamesWhatItFound) {
  const CheckRun run = RunCheck(board.Path(), board.Path(), {"3", "C:\\PCB\\MAIN\\CNAMES.@@@"});
  const Json& json = run.Document;
  EXPECT_EQ(json["configuration"]["board_title"], "The Check Board");
  EXPECT_EQ(json["configuration"]["host_path"], board.Path() + "/LISTPAGE.CNF");
  EXPECT_EQ(json["conference_file"]["host_path"], board.Path() + "/pcb/main/cnames.@@@");
  EXPECT_EQ(json["conference_file"]["record_size"], 548);
  EXPECT_EQ(json["conference_file"]["conferences"], 9);
  EXPECT_EQ(json["conference"]["name"], "Old Dates");
  EXPECT_EQ(json["conference"]["menu_file"]["kind"], "missing");
  ASSERT_EQ(json["directories"].size(), 2u);
  const Json& dates = json["directories"][0];
  EXPECT_EQ(dates["listing"]["host_path"], board.Path() + "/pcb/dir/dates");
  EXPECT_EQ(dates["files"], 1);
  EXPECT_EQ(dates["bytes"], 100);
  EXPECT_EQ(dates["lines"], 4);
  ASSERT_EQ(dates["line_warnings"].size(), 3u);
  EXPECT_EQ(dates["line_warnings"][0]["kind"], "date-before-1980");
  EXPECT_EQ(dates["line_warnings"][0]["first_lines"], Json::array({2}));
  EXPECT_EQ(json["directories"][1]["upload_listing"], true);
  EXPECT_EQ(json["menu"]["action"], "replace");
  EXPECT_EQ(json["menu"]["size"], 669 + 2 * 140 + 545 + 10);
}

// Every host path of a report is written with the host's separator alone:
// on Windows a backslash, also where the drive mapping was set with "/".
TEST_F(CheckTest, HostPathsUseTheHostSeparator) {
#ifdef _WIN32
  const char foreign = '/';
  ASSERT_EQ(setenv("LISTPAGE_DRIVE_C", board.Path().c_str(), 1), 0);  // "Z:/tmp/..."
#else
  const char foreign = '\\';
#endif
  const CheckRun run = RunCheck(board.Path(), board.Path(), {"7", "C:\\PCB\\MAIN\\CNAMES.@@@"});
  const CheckRun list = RunCheck(board.Path(), board.Path(), {"C:\\PCB\\MAIN\\CNAMES.@@@"});
#ifdef _WIN32
  unsetenv("LISTPAGE_DRIVE_C");
  // The board's texts and DOS paths hold no "/": the whole report holds none.
  EXPECT_EQ(run.Report.Output.find('/'), std::string::npos) << run.Report.Output;
  EXPECT_EQ(list.Report.Output.find('/'), std::string::npos) << list.Report.Output;
  EXPECT_EQ(run.Report.Output.find("host"), std::string::npos) << run.Report.Output;
#endif
  std::vector<std::string> hostPaths = {run.Document["folder"], list.Document["folder"],
                                        run.Document["configuration"]["host_path"]};
  for (const Json* document : {&run.Document, &list.Document}) {
    const std::function<void(const Json&)> collect = [&](const Json& value) {
      if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
          if (it.key() == "host_path") hostPaths.push_back(it.value());
          collect(it.value());
        }
      } else if (value.is_array()) {
        for (const Json& element : value) collect(element);
      }
    };
    collect(*document);
  }
  EXPECT_GT(hostPaths.size(), 10u);
  for (const std::string& path : hostPaths) {
    EXPECT_FALSE(path.empty());
    EXPECT_EQ(path.find(foreign), std::string::npos) << path;
  }
}

TEST_F(CheckTest, LinesCutAtTheChunkSize) {
  std::string error;
  ASSERT_TRUE(BuildBoard("listing pcb/dir/dir1\n  | " + std::string(9000, 'x') +
                             "\n  + PROG1.ZIP 12345 05-17-94 A program\n",
                         board.Path(), error));
  const CheckRun run = RunCheck(board.Path(), board.Path(), {"0", "C:\\PCB\\MAIN\\CNAMES.@@@"});
  EXPECT_NE(run.Report.Output.find("1 line of 8192 characters or more is cut there: line 1"),
            std::string::npos)
      << run.Report.Output;
  EXPECT_EQ(run.Report.ExitStatus, 1);
  EXPECT_EQ(run.Document["directories"][0]["files"], 1);
}

TEST_F(CheckTest, ConferenceList) {
  const CheckRun run = RunCheck(board.Path(), board.Path(), {"C:\\PCB\\MAIN\\CNAMES.@@@"});
  EXPECT_EQ(run.Report.ExitStatus, 0);
  EXPECT_NE(run.Report.Output.find("      0 Main Board      C:\\PCB\\GEN\\DIR.LST (file)"),
            std::string::npos)
      << run.Report.Output;
  const Json& conferences = run.Document["conferences"];
  ASSERT_EQ(conferences.size(), 9u);
  EXPECT_EQ(conferences[1]["name"], "No Dirs");
  EXPECT_EQ(conferences[1]["has_directory_list"], false);
  EXPECT_EQ(conferences[1]["has_menu_path"], true);
  EXPECT_EQ(conferences[7]["directory_list"]["host_path"], board.Path() + "/pcb/gen/typo.lst");

  const CheckRun missing = RunCheck(board.Path(), board.Path(), {"C:\\PCB\\NONE.@@@"});
  EXPECT_EQ(missing.Report.ExitStatus, 2);
  EXPECT_EQ(missing.Document["conferences"].size(), 0u);
}

TEST_F(CheckTest, HelpAndCommandLineErrors) {
  ProgramResult help = RunProgram(CheckBinary, {"--help"}, board.Path());
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_NE(help.Output.find("Exit status: 0"), std::string::npos);
  const ProgramResult none = RunProgram(CheckBinary, {}, board.Path());
  EXPECT_EQ(none.ExitStatus, 2);
  EXPECT_NE(none.Errors.find("usage: listpage-check"), std::string::npos);
  const ProgramResult unknown = RunProgram(CheckBinary, {"--jsn", "0", "x"}, board.Path());
  EXPECT_EQ(unknown.ExitStatus, 2);
  EXPECT_NE(unknown.Errors.find("unknown option --jsn"), std::string::npos);
  // A negative conference number is no option.
  const CheckRun negative =
      RunCheck(board.Path(), board.Path(), {"-1", "C:\\PCB\\MAIN\\CNAMES.@@@"});
  EXPECT_EQ(negative.Document["command_line"]["conference_number"], -1);
}

// The row counts and totals of a menu, as the texts between its brackets.
struct MenuCounts {
  std::vector<std::pair<std::string, std::string>> Rows;  // files, bytes
  std::string TotalFiles, TotalBytes;
};

std::string Digits(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits.empty() ? "0" : digits;
}

MenuCounts CountsInMenu(const std::string& menu) {
  MenuCounts counts;
  const Text rowStart = MenuTemplate(menu_template::RowStart);
  const Text totalsStart = MenuTemplate(menu_template::TotalsStart);
  std::istringstream lines(menu);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(rowStart, 0) == 0 && line.size() > 119 && line[22] >= '0' && line[22] <= '9') {
      // RowStart, number, bar, CellJoin, description, bar, CellJoin, files...
      counts.Rows.push_back({Digits(line.substr(81, 11)), Digits(line.substr(102, 17))});
    } else if (line.rfind(totalsStart, 0) == 0) {
      counts.TotalFiles = Digits(line.substr(totalsStart.size(), 9));
      counts.TotalBytes = Digits(line.substr(totalsStart.size() + 9 + 12, 15));
    }
  }
  return counts;
}

std::string Number(const Json& value) {
  return value.is_number_integer() ? std::to_string(value.get<int64_t>()) : "?";
}

// listpage-check's counts, then listpage's menu on the same board.
void ExpectCountsOfTheMenu(const std::string& folder, const std::vector<std::string>& arguments,
                           const std::string& menuPath) {
  const CheckRun run = RunCheck(folder, folder, arguments);
  ASSERT_LE(run.Report.ExitStatus, 1) << run.Report.Output;
  EXPECT_EQ(RunProgram(ListpageBinary, arguments, folder).ExitStatus, 0);
  const MenuCounts menu = CountsInMenu(ReadWholeFile(folder + "/" + menuPath));
  const Json& rows = run.Document["directories"];
  ASSERT_EQ(menu.Rows.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(Number(rows[i]["files"]), menu.Rows[i].first) << "row " << i + 1;
    EXPECT_EQ(Number(rows[i]["bytes"]), menu.Rows[i].second) << "row " << i + 1;
  }
  EXPECT_EQ(Number(run.Document["totals"]["files"]), menu.TotalFiles);
  EXPECT_EQ(Number(run.Document["totals"]["bytes"]), menu.TotalBytes);
  EXPECT_EQ(run.Document["menu"]["size"], ReadWholeFile(folder + "/" + menuPath).size());
}

TEST(CheckCounts, SampleBoard) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(BuildBoard(ReadWholeFile(SampleBoardPath), folder.Path(), error)) << error;
  for (int conference = 0; conference < 3; ++conference) {
    SCOPED_TRACE(conference);
    const char* menus[] = {"pcb/gen/DIR", "pcb/prog/DIR", "pcb/ham/DIR"};
    ExpectCountsOfTheMenu(folder.Path(), {std::to_string(conference), "C:\\PCB\\MAIN\\CNAMES.@@@"},
                          menus[conference]);
  }
}

// A board of random directories whose listings mix entries with every kind
// of line that is not one.
std::string RandomBoard(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string board =
      "board-title Random\nconference-file cnames\nconference 0\n  name Random\n"
      "  upload-listing UPLOADS\n  menu-file MENU\n  directory-list DIRS\ndirectory-list DIRS\n";
  const int directories = 1 + pick(25);
  std::string listings;
  for (int d = 1; d <= directories; ++d) {
    board += "  LIST" + std::to_string(d) + " | Directory " + std::to_string(d) + "\n";
    if (pick(8) == 0) continue;  // a listing that is missing
    listings += "listing list" + std::to_string(d) + (pick(3) == 0 ? " ctrl-z" : "") + "\n";
    const int lines = pick(60);
    for (int l = 0; l < lines; ++l) {
      char date[16];
      std::snprintf(date, sizeof date, "%02d-%02d-%02d", pick(14), pick(33), pick(100));
      switch (pick(5)) {
        case 0:
          listings += "  |\n";
          break;
        case 1:
          listings += "  |                                 a description goes on\n";
          break;
        default:
          listings += "  + FILE" + std::to_string(l) + ".ZIP " +
                      std::to_string(random() % 99999999) + " " + date + " A file\n";
      }
    }
  }
  return board + "listing uploads\n  + UP.ZIP 1234 01-02-96 An upload\n" + listings;
}

TEST(CheckCounts, RandomBoards) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(BuildBoard(RandomBoard(seed), folder.Path(), error)) << error;
    // Every third listing loses its last line end.
    for (int d = 3; d <= 25; d += 3) {
      const std::string path = folder.Path() + "/list" + std::to_string(d);
      std::string content = ReadWholeFile(path);
      if (content.size() < 2 || content.substr(content.size() - 2) != "\r\n") continue;
      content.resize(content.size() - 2);
      std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    ExpectCountsOfTheMenu(folder.Path(), {"0", "cnames"}, "MENU");
  }
}

// The report says of each missing listing whether listpage creates it, and
// listpage then creates exactly those: a listing in a folder it can write,
// none in a folder that does not exist or that it cannot write, none of the
// listings that are there.
TEST(CheckCreates, WouldCreateIsWhatTheRunCreates) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(BuildBoard(R"(board-title Creates
conference-file pcb/cnames
conference 0
  name Creates
  upload-listing C:\PCB\UPLOADS
  menu-file C:\PCB\MENU
  directory-list C:\PCB\DIRS
directory-list pcb/dirs
  C:\PCB\THERE | A listing that is there
  C:\PCB\NEW | A missing listing
  C:\PCB\GONE\NEW | A missing listing in a missing folder
  C:\PCB\LOCKED\NEW | A missing listing in a folder without write permission
  C:\PCB\SUB\NEW | A missing listing in a folder below
listing pcb/there
  + PROG.ZIP 100 05-17-94 A program
listing pcb/uploads
  + UP.ZIP 42 06-01-95 An upload
listing pcb/sub/other
  + OTHER.ZIP 7 06-01-95 Another
)",
                         folder.Path(), error))
      << error;
  const std::filesystem::path locked = folder.Path() + "/pcb/locked";
  ASSERT_TRUE(std::filesystem::create_directory(locked));
  std::filesystem::permissions(locked,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  const std::vector<std::string> arguments = {"0", "C:\\PCB\\CNAMES"};
  const CheckRun run = RunCheck(folder.Path(), folder.Path(), arguments);
  const TreeSnapshot before = SnapshotTree(folder.Path());
  EXPECT_EQ(RunProgram(ListpageBinary, arguments, folder.Path()).ExitStatus, 0);
  const auto changes = TreeChanges(before, SnapshotTree(folder.Path()));

  // Where each row's listing would be; the upload row comes last.
  const char* listings[] = {"/pcb/there",      "/pcb/NEW",     "/pcb/gone/NEW",
                            "/pcb/locked/NEW", "/pcb/sub/NEW", "/pcb/uploads"};
  const Json& rows = run.Document["directories"];
  ASSERT_EQ(rows.size(), std::size(listings));
  int created = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool added = changes.count(listings[i]) != 0 && changes.at(listings[i]) == "added";
    EXPECT_EQ(rows[i].value("would_create", !added), added) << "row " << i + 1;
    created += added;
  }
  // The run can write the board's folder and the one below, whoever runs it.
  EXPECT_GE(created, 2);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

}  // namespace
