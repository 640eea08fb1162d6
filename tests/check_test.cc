// Runs the real listpage-check on boards built in temporary folders: every
// way a listpage run can come to nothing is named, nothing is ever changed,
// and the counts are those of the menu that listpage then writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "menu/menu_templates.h"
#include "menu/menu_writer.h"
#include "platform/host.h"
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
  ProgramResult Report;  // the text report, its Output as read (TextRead)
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
  run.Report.Output = TextRead(run.Report.Output);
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

// A host path as a report spells it: with backslashes on Windows.
std::string AsReported(const std::string& path) {
  return std::filesystem::path(path).make_preferred().string();
}

std::string LastLine(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  // Without a line end in the text rfind gives npos, and npos + 1 wraps to 0, so the whole text is
  // the last line. "a\nb\n\n" loses its two closing line ends first and gives "b".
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

// Each test gets a fresh object of this fixture and so a board of its own, which it may add to or
// overwrite without regard to the others. A fatal failure in SetUp keeps the test body from
// running on half a board.
struct CheckTest : ::testing::Test {
  TempFolder board;
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(BuildBoard(CheckBoard, board.Path(), error)) << error;
    // The second name gives pcb/gen/linked two hard links, which conference 8 needs: replacing
    // such a file would part the names, and its case expects the report to say that the menu is
    // written in place.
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
      {"a quoted path with a blank is one word",
       "",
       {"0", "C:\\MY BOARD\\CNAMES.@@@"},
       "the conference file \"C:\\MY BOARD\\CNAMES.@@@\" (",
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

// The options' "/" forms are Windows's; on a POSIX host a word that begins
// with "/" is a path, and "/?" alone asks for the usage there too.
TEST_F(CheckTest, SlashOptionsOnWindowsOnly) {
  const std::string cnames = "C:\\PCB\\MAIN\\CNAMES.@@@";
  const ProgramResult dash = RunProgram(CheckBinary, {"-q", "1", cnames}, board.Path());
  const ProgramResult slash = RunProgram(CheckBinary, {"/Q", "1", cnames}, board.Path());
  const ProgramResult json = RunProgram(CheckBinary, {"1", cnames, "/json"}, board.Path());
  EXPECT_EQ(dash.ExitStatus, 1);
#ifdef _WIN32
  EXPECT_EQ(slash.Output, dash.Output);
  EXPECT_EQ(slash.ExitStatus, 1);
  EXPECT_EQ(Json::parse(json.Output, nullptr, false).value("exit_status", -1), 1);
#else
  // "/Q" is the conference word, "1" the conference file.
  EXPECT_EQ(slash.ExitStatus, 2);
  EXPECT_NE(slash.Output.find("the conference file \"1\" ("), std::string::npos) << slash.Output;
  EXPECT_NE(json.Output.find("listpage ignores everything after the second word (\"/json\")"),
            std::string::npos)
      << json.Output;
#endif
  const ProgramResult usage = RunProgram(CheckBinary, {"/?"}, board.Path());
  EXPECT_EQ(usage.ExitStatus, 0);
  EXPECT_NE(usage.Output.find("usage: listpage-check"), std::string::npos);
}

TEST_F(CheckTest, ReportNamesWhatItFound) {
  const CheckRun run = RunCheck(board.Path(), board.Path(), {"3", "C:\\PCB\\MAIN\\CNAMES.@@@"});
  const Json& json = run.Document;
  EXPECT_EQ(json["configuration"]["board_title"], "The Check Board");
  EXPECT_EQ(json["configuration"]["host_path"], AsReported(board.Path() + "/LISTPAGE.CNF"));
  EXPECT_EQ(json["conference_file"]["host_path"],
            AsReported(board.Path() + "/pcb/main/cnames.@@@"));
  EXPECT_EQ(json["conference_file"]["record_size"], 548);
  EXPECT_EQ(json["conference_file"]["conferences"], 9);
  EXPECT_EQ(json["conference"]["name"], "Old Dates");
  EXPECT_EQ(json["conference"]["menu_file"]["kind"], "missing");
  ASSERT_EQ(json["directories"].size(), 2u);
  const Json& dates = json["directories"][0];
  EXPECT_EQ(dates["listing"]["host_path"], AsReported(board.Path() + "/pcb/dir/dates"));
  EXPECT_EQ(dates["files"], 1);
  EXPECT_EQ(dates["bytes"], 100);
  EXPECT_EQ(dates["lines"], 4);
  ASSERT_EQ(dates["line_warnings"].size(), 3u);
  EXPECT_EQ(dates["line_warnings"][0]["kind"], "date-before-1980");
  EXPECT_EQ(dates["line_warnings"][0]["first_lines"], Json::array({2}));
  EXPECT_EQ(json["directories"][1]["upload_listing"], true);
  EXPECT_EQ(json["menu"]["action"], "replace");
  // A fixed sum, 1504, for a menu of these two rows. ExpectCountsOfTheMenu compares the same field
  // with the length of a menu that listpage has really written.
  EXPECT_EQ(json["menu"]["size"], 669 + 2 * 140 + 545 + 10);
}

// A menu that another run writes just now, holding its lock (as the test
// does here, through the host), is named as such; a run then waits for it.
TEST_F(CheckTest, MenuLockedByAnotherRun) {
  const std::vector<std::string> arguments = {"8", "C:\\PCB\\MAIN\\CNAMES.@@@"};
  const std::string line = "another run of listpage is writing it just now";
  const CheckRun free = RunCheck(board.Path(), board.Path(), arguments);
  EXPECT_EQ(free.Report.Output.find(line), std::string::npos) << free.Report.Output;
  EXPECT_EQ(free.Document["menu"]["locked_by_another_run"], false);
  Host& host = SystemHost();
  HostError error = HostError::None;
  const int held = host.Open(board.Path() + "/pcb/gen/linked", OpenFor::Rewriting, error);
  ASSERT_EQ(host.LockFile(held), LockOutcome::Locked);
  const CheckRun locked = RunCheck(board.Path(), board.Path(), arguments);
  host.Close(held);
  EXPECT_NE(locked.Report.Output.find(line), std::string::npos) << locked.Report.Output;
  EXPECT_EQ(locked.Document["menu"]["locked_by_another_run"], true);
  EXPECT_EQ(locked.Report.ExitStatus, free.Report.ExitStatus);
}

// A report spells host paths as the disk does, whatever letter case the
// board's files and LISTPAGE.CNF's own name use, on every host.
TEST_F(CheckTest, ReportSpellsPathsAsOnDisk) {
  // Written anew: a rename to another case of the same name may keep the old one.
  const std::string configuration = ReadWholeFile(board.Path() + "/LISTPAGE.CNF");
  ASSERT_TRUE(std::filesystem::remove(board.Path() + "/LISTPAGE.CNF"));
  WriteFile(board.Path() + "/ListPage.Cnf", configuration);
  const CheckRun run = RunCheck(board.Path(), board.Path(), {"0", "C:\\PCB\\MAIN\\CNAMES.@@@"});
  EXPECT_EQ(run.Report.ExitStatus, 0) << run.Report.Output;
  const std::string found = AsReported(board.Path() + "/ListPage.Cnf");
  EXPECT_EQ(run.Document["configuration"]["host_path"], found);
  EXPECT_NE(run.Report.Output.find("found           " + found + "\n"), std::string::npos)
      << run.Report.Output;
  EXPECT_NE(run.Report.Output.find(" -> " + AsReported("pcb/main/cnames.@@@")), std::string::npos)
      << run.Report.Output;
  // The menu does not exist yet, so the disk has no spelling for its last name: the folders are
  // spelled as on disk and DIR as the record has it.
  EXPECT_EQ(run.Document["conference"]["menu_file"]["host_path"],
            AsReported(board.Path() + "/pcb/gen/DIR"));
}

// A drive that is not mapped while another is names no file (exit 1); one
// whose mapping names a folder that does not exist is not ready, and
// listpage would write nothing at all (exit 2). Each names the drive, the
// variable, its value as set and the folder it names, in the text and in
// the JSON; the report lists the mappings in effect.
TEST_F(CheckTest, DrivesThatAreNotMappedOrNotReady) {
  std::string error;
  ASSERT_TRUE(
      BuildBoard("drive D cdrom\nlisting D:files/dir1\n  + PROG1.ZIP 12345 05-17-94 A program\n",
                 board.Path(), error))
      << error;
  const std::string cdrom = board.Path() + "/cdrom";
  const std::string noCdrom = board.Path() + "/no-cdrom";
  // A CD-ROM's mount point without the disc.
  const std::string emptyCdrom = board.Path() + "/empty-cdrom";
  ASSERT_TRUE(std::filesystem::create_directory(emptyCdrom));
  const struct {
    const char* What;
    const char* Variable;  // set to Value for the run
    std::string Value;
    int ExitStatus;
    std::string Cause;  // a line of the report
    const char* Kind;   // the listing's kind in the JSON
  } cases[] = {
#ifdef _WIN32
      {"a drive this machine does not have", "LISTPAGE_DRIVE_E", cdrom, 1,
       "directory 1: listing \"D:\\FILES\\DIR1\" is on drive D:, which this machine does not "
       "have: it names no file; it counts 0 files",
       "no-such-drive"},
#else
      {"a drive neither mapped nor the board's own", "LISTPAGE_DRIVE_E", cdrom, 1,
       "directory 1: listing \"D:\\FILES\\DIR1\" is on drive D:, which is neither mapped nor "
       "the board's own drive (C:) while LISTPAGE_DRIVE_E is set: it names no file; it counts 0 "
       "files",
       "no-such-drive"},
#endif
      {"a mapped drive, as a batch file quotes it", "LISTPAGE_DRIVE_D", "\"" + cdrom + "\" ", 0,
       "(drive D: mapped by LISTPAGE_DRIVE_D=\"" + cdrom + "\"  (the folder " + cdrom + "))",
       "regular-file"},
      {"a mapped drive that is not ready", "LISTPAGE_DRIVE_D", noCdrom, 2,
       "listpage would do nothing: \"D:\\FILES\\DIR1\" is on drive D:, which is not ready "
       "(LISTPAGE_DRIVE_D=" +
           noCdrom + " names a folder that does not exist); every file stays as it was",
       "drive-not-ready"},
      {"a mapped drive whose folder is empty", "LISTPAGE_DRIVE_D", emptyCdrom, 2,
       "listpage would do nothing: \"D:\\FILES\\DIR1\" is on drive D:, which is not ready "
       "(LISTPAGE_DRIVE_D=" +
           emptyCdrom +
           " names an empty folder: a drive with nothing on it, a disc not in); every file stays "
           "as it was",
       "drive-not-ready"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    setenv(c.Variable, c.Value.c_str(), 1);
    const CheckRun run = RunCheck(board.Path(), board.Path(), {"2", "C:\\PCB\\MAIN\\CNAMES.@@@"});
    unsetenv(c.Variable);
    // Host paths, the variables' values among them, as the host writes them.
    std::string cause = c.Cause;
    std::string mapping = c.Variable + std::string("=") + c.Value;
#ifdef _WIN32
    for (std::string* text : {&cause, &mapping}) {
      for (char& ch : *text) {
        if (ch == '/') ch = '\\';
      }
    }
#endif
    EXPECT_NE(run.Report.Output.find(cause), std::string::npos) << run.Report.Output;
    EXPECT_NE(run.Report.Output.find(mapping), std::string::npos) << run.Report.Output;
    EXPECT_EQ(run.Report.ExitStatus, c.ExitStatus) << run.Report.Output;
    EXPECT_EQ(run.JsonStatus, c.ExitStatus);
    const Json& json = run.Document;
    const Json& listing = json["directories"][0]["listing"];
    EXPECT_EQ(listing["kind"], c.Kind);
    EXPECT_EQ(listing["drive"]["letter"], "D");
    bool listed = false;
    for (const Json& entry : json["drives"]["mappings"]) {
      if (entry["variable"] != c.Variable) continue;
      listed = true;
      EXPECT_EQ(entry["value"], c.Value);
    }
    EXPECT_TRUE(listed) << json["drives"].dump();
    EXPECT_EQ(json["drives"]["board_drive"], "C");
    if (c.ExitStatus == 2) {
      EXPECT_EQ(json["drives"]["not_ready"]["letter"], "D");
      EXPECT_EQ(json["drives"]["not_ready"]["variable"], c.Variable);
      EXPECT_EQ(json["drives"]["not_ready"]["folder"], c.Value);
      EXPECT_EQ(json["drives"]["not_ready_path"], "D:\\FILES\\DIR1");
      EXPECT_EQ(json["outcome"], "do-nothing");
    } else {
      EXPECT_TRUE(json["drives"]["not_ready"].is_null());
    }
  }
}

// One story when a drive is not ready: nothing is made, the missing listing
// on the board's own drive included.
TEST(CheckSources, NothingIsMadeWhileADriveIsNotReady) {
  TempFolder board;
  std::string error;
  ASSERT_TRUE(BuildBoard(R"(board-title Not Ready
conference-file pcb/cnames.dat
conference 0
  name Not Ready
  upload-listing C:\PCB\DIR\UP
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\DIR.LST
listing pcb/dir/up
  + NEW.ZIP 42 06-01-95 New upload
directory-list pcb/gen/dir.lst
  D:\FILES\CD1 | On the CD-ROM
  C:\PCB\DIR\GONE | Missing
)",
                         board.Path(), error))
      << error;
  setenv("LISTPAGE_DRIVE_D", (board.Path() + "/no-cdrom").c_str(), 1);
  const CheckRun run = RunCheck(board.Path(), board.Path(), {"0", "C:\\PCB\\CNAMES.DAT"});
  unsetenv("LISTPAGE_DRIVE_D");
  EXPECT_EQ(run.Report.ExitStatus, 2);
  EXPECT_NE(run.Report.Output.find("directory 2: listing \"C:\\PCB\\DIR\\GONE\" ("),
            std::string::npos)
      << run.Report.Output;
  EXPECT_NE(run.Report.Output.find(") is missing; listpage would create it empty, once the drive "
                                   "that is not ready is back"),
            std::string::npos)
      << run.Report.Output;
  EXPECT_EQ(run.Report.Output.find("listpage creates it"), std::string::npos) << run.Report.Output;
  EXPECT_NE(LastLine(run.Report.Output).find("every file stays as it was"), std::string::npos);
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
  // Conference 7 names a listing that is not on disk, so paths of missing files are among those
  // checked; the second run, without a conference number, adds the paths of the conference list.
  const CheckRun run = RunCheck(board.Path(), board.Path(), {"7", "C:\\PCB\\MAIN\\CNAMES.@@@"});
  const CheckRun list = RunCheck(board.Path(), board.Path(), {"C:\\PCB\\MAIN\\CNAMES.@@@"});
#ifdef _WIN32
  unsetenv("LISTPAGE_DRIVE_C");
  // The board's texts and DOS paths hold no "/": the whole report holds none.
  EXPECT_EQ(run.Report.Output.find('/'), std::string::npos) << run.Report.Output;
  EXPECT_EQ(list.Report.Output.find('/'), std::string::npos) << list.Report.Output;
  EXPECT_EQ(run.Report.Output.find("host"), std::string::npos) << run.Report.Output;
#endif
  // The two folder fields are added by hand because their key is not "host_path" and the search
  // below would pass them by.
  std::vector<std::string> hostPaths = {run.Document["folder"], list.Document["folder"],
                                        run.Document["configuration"]["host_path"]};
  for (const Json* document : {&run.Document, &list.Document}) {
    // std::function gives the lambda a name that it can call itself by, captured by reference. The
    // key "host_path" counts at any depth. A value under it that is not a string throws in the
    // conversion and so fails the test.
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
  // Three paths are there before the search starts, so more than ten shows that it really found
  // some; without this, a search that finds nothing would pass.
  EXPECT_GT(hostPaths.size(), 10u);
  for (const std::string& path : hostPaths) {
    EXPECT_FALSE(path.empty());
    EXPECT_EQ(path.find(foreign), std::string::npos) << path;
  }
}

TEST_F(CheckTest, LinesCutAtTheChunkSize) {
  std::string error;
  // DIR1 is written anew with 9000 characters on its first line, 808 more than the 8192 at which a
  // line is cut. The entry on the second line must still be recognised, so the expected count is
  // 1, and the exit status 1 comes from the cut alone.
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
  // MISSING.LST does not exist, so conference 1 has no directory list. Its menu NODIRS does not
  // exist either, yet has_menu_path is true: that flag speaks of the path in the record, not of a
  // file.
  EXPECT_EQ(conferences[1]["has_directory_list"], false);
  EXPECT_EQ(conferences[1]["has_menu_path"], true);
  EXPECT_EQ(conferences[7]["directory_list"]["host_path"],
            AsReported(board.Path() + "/pcb/gen/typo.lst"));

  const CheckRun missing = RunCheck(board.Path(), board.Path(), {"C:\\PCB\\NONE.@@@"});
  EXPECT_EQ(missing.Report.ExitStatus, 2);
  EXPECT_EQ(missing.Document["conferences"].size(), 0u);
}

TEST_F(CheckTest, HelpAndCommandLineErrors) {
  // RunProgram is used directly here: RunCheck demands an empty error stream and a JSON document,
  // and the two wrong command lines below answer on the error stream.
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

// One board with a conference for every surprise that a run takes in
// silence. Listing lines written with "|" stand as they are: 1 to 12 the
// name, 15 to 21 the size, 24 to 31 the date.
const char WarningBoard[] =
    "board-title The Warning Board\n"
    "conference-file cnames\n"
    "conference 0\n"
    "  name Clean\n"
    "  upload-listing UPLOADS\n"
    "  menu-file MENU0\n"
    "  directory-list CLEAN.LST\n"
    "conference 1\n"
    "  name Big Sizes\n"
    "  upload-listing UPLOADS\n"
    "  menu-file MENU1\n"
    "  directory-list BIG.LST\n"
    "conference 2\n"
    "  name Codes\n"
    "  upload-listing UPLOADS\n"
    "  menu-file MENU2\n"
    "  directory-list CODES.LST\n"
    "conference 3\n"
    "  name Cut List\n"
    "  upload-listing UPLOADS\n"
    "  menu-file MENU3\n"
    "  directory-list CUT.LST\n"
    "directory-list clean.lst\n"
    "  CLEAN | Clean\n"
    "directory-list big.lst\n"
    "  BIG | Big sizes\n"
    "directory-list codes.lst\n"
    "  CLEAN | @X0FHot@X07 games and @USER@\n"
    "  CLEAN | Text\x1a"
    "files\n"
    "  CLEAN | \x1b[1mBold\x1b[0m tools\n"
    "directory-list cut.lst\n"
    "  CLEAN | Clean\n"
    "listing clean\n"
    "  | ============================================================\n"
    "  |  Utilities\n"
    "  | ------------------------------------------------------------\n"
    "  | Filename       Size    Date    Description\n"
    "  | -------------------------------\n"
    "  |\n"
    "  + PROG1.ZIP 12345 05-17-94 A program\n"
    "  |                                 its description goes on\n"
    "  + PROG2.ZIP 100 01-01-80 Another\n"
    "listing big\n"
    "  | DVD.ISO    4700372992  05-17-04 A DVD image\n"
    "  + CD.ISO 65000 05-17-97 A CD image\n"
    "listing uploads\n"
    "  + NEW.ZIP 42 06-01-95 New upload\n";

struct CheckWarningTest : ::testing::Test {
  TempFolder board;
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(BuildBoard(WarningBoard, board.Path(), error)) << error;
  }
  void Append(const std::string& file, const std::string& bytes) {
    // Binary mode keeps the bytes as given on Windows too. The stream is a temporary that closes
    // at the end of the statement, so the bytes are written out before a program is started.
    std::ofstream(board.Path() + "/" + file, std::ios::binary | std::ios::app) << bytes;
  }
};

TEST_F(CheckWarningTest, EverySurpriseIsAWarning) {
  // 999 directories and the upload row make 1000 rows.
  std::string many =
      "conference-file many.@@@\nconference 0\n  name Many\n"
      "  upload-listing UPLOADS\n  menu-file MENUM\n  directory-list MANY.LST\n"
      "directory-list many.lst\n";
  for (int d = 1; d <= 999; ++d) many += "  CLEAN | Directory " + std::to_string(d) + "\n";
  std::string error;
  ASSERT_TRUE(BuildBoard(many, board.Path(), error)) << error;
  Append("cut.lst", std::string(40, ' '));
  {
    std::ofstream out(board.Path() + "/small.@@@", std::ios::binary);
    out << MakeConferenceFile(500, {{0, "Small", "UPLOADS", "MENUS", "CLEAN.LST"}});
  }
  std::ofstream(board.Path() + "/tail.@@@", std::ios::binary)
      << ReadWholeFile(board.Path() + "/cnames") + std::string(100, 'x');
  ASSERT_TRUE(std::filesystem::create_directories(board.Path() + "/sub/deeper"));
  // A board restored from a backup in lower case over the names that runs
  // made as their records spell them; a run killed while it wrote a menu.
  ASSERT_TRUE(
      BuildBoard("conference-file twins.@@@\nconference 0\n  name Twins\n"
                 "  upload-listing UPLOADS\n  menu-file MENUT\n  directory-list TWINS\n"
                 "directory-list twins\n  TWIN | Restored\n  FOLDER\\LIST | Restored\n"
                 "listing twin\n  + A.ZIP 100 05-17-94 A\n"
                 "listing folder/list\n  + B.ZIP 7 05-17-94 B\n"
                 "file menut\n  | the old menu\n",
                 board.Path(), error))
      << error;
#ifndef _WIN32
  WriteFile(board.Path() + "/TWIN", "");
  WriteFile(board.Path() + "/MENUT", "");
  ASSERT_TRUE(std::filesystem::create_directory(board.Path() + "/FOLDER"));
#endif
  WriteFile(board.Path() + "/.MENUT.99999999.0.tmp", "the new me");
#ifndef _WIN32
  // Listings named by the aliases DOSBox gives long names, two of which
  // alias alike; and a DOSBox file with a line that DOSBox does not take.
  ASSERT_TRUE(
      BuildBoard("conference-file alike.@@@\nconference 0\n  name Alike\n"
                 "  upload-listing UPLOADS\n  menu-file MENUA\n  directory-list ALIKE\n"
                 "directory-list alike\n  SHAREW~2 | Games\n  LONGLI~1 | Long\n",
                 board.Path(), error))
      << error;
  WriteFile(board.Path() + "/Shareware Other", "");
  WriteFile(board.Path() + "/Shareware Games", "");
  WriteFile(board.Path() + "/LONGLISTING", "");
  const std::string dosboxFile = board.Path() + "/dosbox.conf";
  WriteFile(dosboxFile, "[autoexec]\nmount c \"" + board.Path() + "\"\nmount c /other\nc:\n");
#endif
  const std::string leftTemporary =
      AsReported(std::filesystem::canonical(board.Path()).string() + "/.MENUT.99999999.0.tmp");

  const struct {
    const char* What;
    const char* Folder;
    std::vector<std::string> Arguments;
    std::string Cause;    // a line of the report names it
    const char* Pointer;  // a fact of the JSON document
    Json Fact;
    int ExitStatus;
  } cases[] = {
      {"headings, separators and continuation lines",
       "",
       {"0", "cnames"},
       "listpage would write the menu: 2 rows, 3 files, 12,487 bytes",
       "/directories/0/other_lines",
       7,
       0},
      {"a size cut at column 13",
       "",
       {"1", "cnames"},
       "directory 1 (" /* host path */,
       "/directories/0/line_warnings/0/kind",
       "size-may-be-cut",
       1},
      {"a size cut at column 13, its line",
       "",
       {"1", "cnames"},
       "1 entry with size digits in column 12 is counted with only the digits from column 13: "
       "line 1 \"DVD.ISO    4700372992  05-17-04\"",
       "/directories/0/bytes",
       700372992 + 65000,
       1},
      {"@-codes in a description",
       "",
       {"2", "cnames"},
       "directory 1: its description holds 1 @-code or escape sequence other than colour codes "
       "(column 23 \"@USER@\")",
       "/directories/0/description_codes/1",
       Json({{"column", 8}, {"code", "@X07"}}),
       1},
      {"a Ctrl-Z in a description",
       "",
       {"2", "cnames"},
       "directory 2: its description holds a Ctrl-Z at column 5, which the menu shows as a blank",
       "/directories/1/description_ctrl_z_column",
       5,
       1},
      {"escape sequences in a description",
       "",
       {"2", "cnames"},
       "directory 3: its description holds 2 @-codes or escape sequences other than colour codes "
       "(column 1 \"ESC[1m\", column 9 \"ESC[0m\")",
       "/directories/2/description_codes/0/code",
       "ESC[1m",
       1},
      {"a directory list of no whole records",
       "",
       {"3", "cnames"},
       "is 136 bytes, not whole records of 96: listpage drops the last 40 bytes",
       "/conference/directory_list/tail_bytes",
       40,
       1},
      {"a record size smaller than the fields",
       "",
       {"0", "small.@@@"},
       "the conference file gives a record size of 500 bytes, which no conference file has: the "
       "fields that listpage reads take 515 bytes of a record, so they run into the next record",
       "/conference_file/record_size_holds_fields",
       false,
       1},
      {"bytes after the last conference record",
       "",
       {"0", "tail.@@@"},
       "the conference file's 2294 bytes are not the 2-byte header and whole records of 548 "
       "bytes: listpage reads the last 100 bytes as conference 4, a record cut short",
       "/conference_file/tail_bytes",
       100,
       1},
      {"row numbers past 999",
       "",
       {"0", "many.@@@"},
       "the menu has 1000 rows: from row 1000 on its numbers keep only their last three digits "
       "(1000 shows \"000\")",
       "/directories/999/number_text",
       "000",
       1},
      {"a conference word of a letter O",
       "",
       {"1O", "cnames"},
       "the conference word \"1O\" is not plain decimal digits: listpage takes conference 1",
       "/command_line/number_is_plain",
       false,
       1},
      {"a conference word in hexadecimal",
       "",
       {"0x1", "cnames"},
       "the conference word \"0x1\" is not plain decimal digits: listpage takes conference 0",
       "/command_line/conference_number",
       0,
       1},
      {"a conference number that wraps around",
       "",
       {"4294967297", "cnames"},
       "the conference number 4294967297 is too large for listpage, which reads it as a 32-bit "
       "number: it wraps around and names conference 1",
       "/command_line/conference_number",
       1,
       1},
#ifndef _WIN32
      {"a listing in two letter cases",
       "",
       {"0", "twins.@@@"},
       "directory 1: listing \"TWIN\" answers to 2 names that differ only in letter case: TWIN "
       "(0 bytes), twin (36 bytes); listpage reads TWIN",
       "/directories/0/listing/several_cases/0/names/1",
       Json({{"host_path", "twin"}, {"kind", "regular-file"}, {"size", 36}}),
       1},
      {"a listing's folder in two letter cases",
       "",
       {"0", "twins.@@@"},
       "directory 2: listing \"FOLDER\\LIST\" answers to 2 names that differ only in letter "
       "case: FOLDER (a folder), folder (a folder); listpage goes through FOLDER",
       "/directories/1/listing/several_cases/0/taken",
       "FOLDER",
       1},
      {"a menu in two letter cases",
       "",
       {"0", "twins.@@@"},
       "the menu file \"MENUT\" answers to 2 names that differ only in letter case: MENUT (0 "
       "bytes), menut (",
       "/conference/menu_file/several_cases/0/taken",
       "MENUT",
       1},
#endif
      // Named where the run writes: the menu's folder with every link followed.
      {"a temporary file of a run that never finished",
       "",
       {"0", "twins.@@@"},
       "beside the menu lies a temporary file of a run that never finished: " + leftTemporary +
           " (10 bytes, process 99999999, gone: listpage removes it)",
       "/menu/left_temporaries/0",
       Json({{"host_path", leftTemporary},
             {"process_id", 99999999},
             {"size", 10},
             {"run_removes", true}}),
       1},
#ifndef _WIN32
      {"names that alias alike",
       "",
       {"0", "alike.@@@"},
       "\"Shareware Other\" and \"Shareware Games\" alias alike, and which gets which number "
       "hangs on the order their folder lists them",
       "/directories/0/listing/aliases_alike/0/dos_name",
       "SHAREW~2",
       1},
      {"the drives of a DOSBox file",
       "",
       {"--dosbox-conf", dosboxFile, "0", "cnames"},
       "  not taken       line 3 (mount c /other): drive C: is mounted already (line 2), and "
       "DOSBox keeps it\n",
       "/drives/mappings/0/dosbox_line",
       2,
       0},
#endif
      {"no LISTPAGE.CNF here",
       "sub/deeper",
       {"0", "cnames"},
       "holds one, so run it there (a LISTPAGE.CNF here needs the board title as its first line)",
       "/configuration/nearest_above",
       Json(AsReported(board.Path())),
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const CheckRun run = RunCheck(board.Path(), board.Path() + "/" + c.Folder, c.Arguments);
    EXPECT_NE(run.Report.Output.find(c.Cause), std::string::npos) << run.Report.Output;
    EXPECT_EQ(run.Report.ExitStatus, c.ExitStatus) << run.Report.Output;
    EXPECT_EQ(run.JsonStatus, c.ExitStatus);
    const Json::json_pointer pointer(c.Pointer);
    ASSERT_TRUE(run.Document.contains(pointer)) << run.Document.dump(1);
    EXPECT_EQ(run.Document[pointer], c.Fact);
  }
}

// -q says only what needs a look: the warnings and the closing line, or
// nothing at all; the exit status is the full report's.
TEST_F(CheckWarningTest, QuietReportsOnlyWhatNeedsALook) {
  ASSERT_TRUE(std::filesystem::create_directories(board.Path() + "/sub"));
  const struct {
    const char* Folder;
    std::vector<std::string> Arguments;
    const char* FirstLine;  // before the folder; "" for no output at all
    const char* Rest;       // in the lines after the first
    int ExitStatus;
  } cases[] = {
      {"", {"-q", "0", "cnames"}, "", "", 0},
      {"",
       {"-q", "1", "cnames"},
       "listpage-check 1 cnames in ",
       "): 1 entry with size digits in column 12 is counted with only the digits from column 13: "
       "line 1 \"DVD.ISO    4700372992  05-17-04\"\nlistpage would write the menu (2 rows, 3 "
       "files, 700,438,034 bytes), with 1 warning\n",
       1},
      {"sub",
       {"-q", "0", "cnames"},
       "listpage-check 0 cnames in ",
       " holds one, so run it there (a LISTPAGE.CNF here needs the board title as its first "
       "line)\n",
       2},
      {"", {"-q", "cnames"}, "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments[1]);
    const TreeSnapshot before = SnapshotTree(board.Path(), true);
    ProgramResult run = RunProgram(CheckBinary, c.Arguments, board.Path() + "/" + c.Folder);
    run.Output = TextRead(run.Output);
    if (*c.FirstLine == '\0') {
      EXPECT_EQ(run.Output, "");
    } else {
      EXPECT_EQ(run.Output.rfind(c.FirstLine, 0), 0u) << run.Output;
      const size_t lineEnd = run.Output.find('\n');
      EXPECT_NE(run.Output.find(c.Rest, lineEnd), std::string::npos) << run.Output;
      // The warnings and the closing line, and nothing else.
      EXPECT_EQ(run.Output.find("\nDirectories"), std::string::npos);
    }
    EXPECT_EQ(run.Errors, "");
    EXPECT_EQ(run.ExitStatus, c.ExitStatus);
    EXPECT_TRUE(TreeChanges(before, SnapshotTree(board.Path(), true)).empty());
  }
}

#ifndef _WIN32
// The access times of every file and folder below `root`, asked of the host
// without reading anything.
std::map<std::string, int64_t> AccessTimes(const std::vector<std::string>& paths) {
  std::map<std::string, int64_t> times;
  for (const std::string& path : paths) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
      times[path] = static_cast<int64_t>(info.st_atim.tv_sec) * 1000000000 + info.st_atim.tv_nsec;
    }
  }
  return times;
}

// A check leaves even the access times as they were: under relatime a read
// of a file or folder whose access time lies before its modification time
// would update it.
TEST_F(CheckWarningTest, AccessTimesStay) {
  // Collected before the times are set, because this walk itself reads the folders.
  std::vector<std::string> paths = {board.Path()};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board.Path())) {
    paths.push_back(entry.path().string());
  }
  // The first entry is the access time, set to a moment in 2001; UTIME_OMIT leaves the
  // modification time alone, which is recent because the board was just built. In that state
  // relatime updates the access time on a read, so a read that leaves a trace shows up.
  const timespec longAgo[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
  for (const std::string& path : paths) {
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), longAgo, AT_SYMLINK_NOFOLLOW), 0) << path;
  }
  const std::map<std::string, int64_t> before = AccessTimes(paths);
  for (const char* conference : {"0", "1", "2"}) {
    // With 0 or 1 the check got through to the menu; with 2 it might have stopped before it read
    // the files, and unchanged times would then say little.
    EXPECT_LE(RunProgram(CheckBinary, {conference, "cnames"}, board.Path()).ExitStatus, 1);
  }
  EXPECT_EQ(AccessTimes(paths), before);
}
#endif

// The row counts and totals of a menu, as the texts between its brackets.
struct MenuCounts {
  std::vector<std::pair<std::string, std::string>> Rows;  // files, bytes
  std::string TotalFiles, TotalBytes;
};

// Strips brackets, padding and thousands separators: "[   12,487]" gives "12487". A field without
// a digit gives "0".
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
    // The start of a row is not enough: position 22 must hold a digit, which passes over lines
    // that open alike but have no row number. More than 119 characters are asked for because the
    // last field read, 17 characters from 102, ends at 118.
    if (line.rfind(rowStart, 0) == 0 && line.size() > 119 && line[22] >= '0' && line[22] <= '9') {
      // RowStart, number, bar, CellJoin, description, bar, CellJoin, files...
      counts.Rows.push_back({Digits(line.substr(81, 11)), Digits(line.substr(102, 17))});
    } else if (line.rfind(totalsStart, 0) == 0) {
      // The 9 characters right after the start are the file total; 12 more lie between it and the
      // 15 of the byte total. The widths are those of TotalFilesField and TotalBytesField.
      counts.TotalFiles = Digits(line.substr(totalsStart.size(), 9));
      counts.TotalBytes = Digits(line.substr(totalsStart.size() + 9 + 12, 15));
    }
  }
  return counts;
}

std::string Number(const Json& value) {
  // A value that is no integer becomes "?", which Digits cannot produce, so a null count does not
  // match the menu by accident.
  return value.is_number_integer() ? std::to_string(value.get<int64_t>()) : "?";
}

// listpage-check's counts, then listpage's menu on the same board.
void ExpectCountsOfTheMenu(const std::string& folder, const std::vector<std::string>& arguments,
                           const std::string& menuPath) {
  // The order matters: the check sees the board before listpage creates missing listings and
  // writes the menu, and its forecast is then held against the result. With exit status 2 there
  // would be no menu to compare, so the test stops.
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
    // In the order of conference numbers. DIR is in upper case because listpage names a menu that
    // it makes anew as the record spells it.
    const char* menus[] = {"pcb/gen/DIR", "pcb/prog/DIR", "pcb/ham/DIR"};
    ExpectCountsOfTheMenu(folder.Path(), {std::to_string(conference), "C:\\PCB\\MAIN\\CNAMES.@@@"},
                          menus[conference]);
  }
}

// The sample board, once listpage has made its missing listing, needs no
// look: its headings, separators, blank and continuation lines are no
// warning, in any conference.
TEST(CheckCounts, SampleBoardNeedsNothing) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(BuildBoard(ReadWholeFile(SampleBoardPath), folder.Path(), error)) << error;
  setenv("LISTPAGE_DRIVE_D", (folder.Path() + "/cdrom").c_str(), 1);
  const std::vector<std::string> mainConference = {"0", "C:\\PCB\\MAIN\\CNAMES.@@@"};
  EXPECT_EQ(RunProgram(ListpageBinary, mainConference, folder.Path()).ExitStatus, 0);
  for (int conference = 0; conference < 3; ++conference) {
    SCOPED_TRACE(conference);
    const CheckRun run = RunCheck(folder.Path(), folder.Path(),
                                  {std::to_string(conference), "C:\\PCB\\MAIN\\CNAMES.@@@"});
    EXPECT_EQ(run.Report.ExitStatus, 0) << run.Report.Output;
    int64_t otherLines = 0;
    for (const Json& row : run.Document["directories"]) otherLines += row.value("other_lines", 0);
    EXPECT_GT(otherLines, 0);
    // -q has nothing to say.
    const ProgramResult quiet =
        RunProgram(CheckBinary, {"-q", std::to_string(conference), "C:\\PCB\\MAIN\\CNAMES.@@@"},
                   folder.Path());
    EXPECT_EQ(quiet.ExitStatus, 0);
    EXPECT_EQ(quiet.Output, "");
  }
  unsetenv("LISTPAGE_DRIVE_D");
}

#ifdef _WIN32
// `wide` in the OEM code page, as a report redirected to a file holds it
// (the programs that RunProgram starts have no console).
std::string InOemCodePage(const std::wstring& wide) {
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// One encoding per output: the text report in a file is in the console's
// code page throughout, descriptions and host paths alike, with CR LF; the
// JSON report is UTF-8, host paths too.
TEST(CheckOutputWindows, EachOutputInOneEncoding) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(BuildBoard(R"(board-title The Music Board
conference-file pcb/main/cnames.@@@
conference 0
  name Main
  upload-listing C:\PCB\UPLOADS\MAIN.UPL
  menu-file C:\PCB\GEN\DIR
  directory-list C:\PCB\GEN\DIR.LST
directory-list pcb/gen/dir.lst
  C:\PCB\DIR\M~SIK | M~SIK F~R ALLE
listing pcb/dir/musik
  + SONG.MOD 1000 05-17-94 A song
listing pcb/uploads/main.upl
  + NEW.ZIP 42 06-01-95 New upload
)",
                         folder.Path(), error))
      << error;
  // The board's files in code page 437: "~" is its U with diaeresis (0x9A),
  // and the listing's name on disk is that letter.
  std::string list = ReadWholeFile(folder.Path() + "/pcb/gen/dir.lst");
  for (char& c : list) {
    if (c == '~') c = '\x9A';
  }
  WriteFile(folder.Path() + "/pcb/gen/dir.lst", list);
  std::filesystem::rename(std::filesystem::path(folder.Path() + "/pcb/dir/musik"),
                          std::filesystem::path(folder.Path() + "/pcb/dir") / L"M\u00DCSIK");

  const std::vector<std::string> arguments = {"0", "C:\\PCB\\MAIN\\CNAMES.@@@"};
  const ProgramResult text = RunProgram(CheckBinary, arguments, folder.Path());
  EXPECT_EQ(text.ExitStatus, 0) << text.Output;
  EXPECT_NE(text.Output.find(InOemCodePage(L"M\u00DCSIK F\u00DCR ALLE")), std::string::npos)
      << text.Output;
  EXPECT_NE(text.Output.find(InOemCodePage(L"pcb\\dir\\M\u00DCSIK")), std::string::npos)
      << text.Output;
  size_t lines = 0;
  for (size_t i = 0; i < text.Output.size(); ++i) {
    if (text.Output[i] != '\n') continue;
    ++lines;
    EXPECT_TRUE(i > 0 && text.Output[i - 1] == '\r') << "line " << lines;
  }
  EXPECT_GT(lines, 10u);

  std::vector<std::string> withJson = {"--json"};
  withJson.insert(withJson.end(), arguments.begin(), arguments.end());
  const ProgramResult json = RunProgram(CheckBinary, withJson, folder.Path());
  EXPECT_EQ(json.Output.find('\r'), std::string::npos);
  const Json document = Json::parse(json.Output, nullptr, false);
  ASSERT_TRUE(document.is_object()) << json.Output;
  const Json& row = document["directories"][0];
  EXPECT_EQ(row["description"], "M\u00DCSIK F\u00DCR ALLE");
  EXPECT_EQ(row["listing"]["dos_path"], "C:\\PCB\\DIR\\M\u00DCSIK");
  const std::string hostPath = row["listing"]["host_path"];
  EXPECT_EQ(hostPath.substr(hostPath.size() - 11), "\\dir\\M\u00DCSIK") << hostPath;
  EXPECT_EQ(row["files"], 1);
}
#endif

#ifndef _WIN32
// The nightly job of the package's examples, on the sample board: the first
// night reports the listing that listpage then creates and writes every
// menu; the next night has nothing to say.
TEST(CheckCounts, NightlyJob) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(BuildBoard(ReadWholeFile(SampleBoardPath), folder.Path(), error)) << error;
  // An unused slot after the board's conferences (a record of NUL bytes),
  // as a board keeps for conferences to come: listed as unused, and
  // skipped by the job.
  const std::string cnames = folder.Path() + "/pcb/main/cnames.@@@";
  const std::string conferences = ReadWholeFile(cnames);
  ASSERT_GE(conferences.size(), 2u);
  const size_t recordSize = static_cast<unsigned char>(conferences[0]) |
                            static_cast<size_t>(static_cast<unsigned char>(conferences[1])) << 8;
  WriteFile(cnames, conferences + std::string(recordSize, '\0'));
  const ProgramResult list = RunProgram(CheckBinary, {"C:\\PCB\\MAIN\\CNAMES.@@@"}, folder.Path());
  EXPECT_NE(list.Output.find("(unused: no directory list, no menu path)\n"), std::string::npos)
      << list.Output;
  const Json listed = Json::parse(
      RunProgram(CheckBinary, {"--json", "C:\\PCB\\MAIN\\CNAMES.@@@"}, folder.Path()).Output,
      nullptr, false);
  ASSERT_TRUE(listed.is_object());
  EXPECT_EQ(listed["conferences"].back()["unused"], true);
  EXPECT_EQ(listed["conferences"][0]["unused"], false);
  const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin";
  const auto folderOf = [](const std::string& binary) {
    return binary.substr(0, binary.rfind('/'));
  };
  setenv("PATH", (folderOf(ListpageBinary) + ":" + folderOf(CheckBinary) + ":" + path).c_str(), 1);
  setenv("LISTPAGE_DRIVE_D", (folder.Path() + "/cdrom").c_str(), 1);
  const std::vector<std::string> arguments = {LISTPAGE_NIGHTLY_SCRIPT, folder.Path(),
                                              "C:\\PCB\\MAIN\\CNAMES.@@@"};
  const ProgramResult first = RunProgram("/bin/sh", arguments, "/");
  EXPECT_EQ(first.ExitStatus, 1);
  EXPECT_NE(first.Output.find("directory 13: listing \"C:\\PCB\\DIR\\DIR13\""), std::string::npos)
      << first.Output;
  EXPECT_EQ(first.Errors, "");
  for (const char* menu : {"/pcb/gen/DIR", "/pcb/prog/DIR", "/pcb/ham/DIR"}) {
    EXPECT_FALSE(ReadWholeFile(folder.Path() + menu).empty()) << menu;
  }
  const ProgramResult second = RunProgram("/bin/sh", arguments, "/");
  EXPECT_EQ(second.ExitStatus, 0);
  EXPECT_EQ(second.Output, "");
  EXPECT_EQ(second.Errors, "");
  unsetenv("LISTPAGE_DRIVE_D");
  setenv("PATH", path.c_str(), 1);
}
#endif

// A board of random directories whose listings mix entries with every kind
// of line that is not one.
std::string RandomBoard(unsigned seed) {
  // A fixed seed repeats the same board with the same build, so a failure can be run again by the
  // seed that the trace shows.
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string board =
      "board-title Random\nconference-file cnames\nconference 0\n  name Random\n"
      "  upload-listing UPLOADS\n  menu-file MENU\n  directory-list DIRS\ndirectory-list DIRS\n";
  const int directories = 1 + pick(25);
  std::string listings;
  for (int d = 1; d <= directories; ++d) {
    board += "  LIST" + std::to_string(d) + " | Directory " + std::to_string(d) + "\n";
    // The row is already in the directory list when its listing is left out, so the check has to
    // forecast the counts of a file that is not on disk yet. About one directory in eight ends
    // here.
    if (pick(8) == 0) continue;  // a listing that is missing
    listings += "listing list" + std::to_string(d) + (pick(3) == 0 ? " ctrl-z" : "") + "\n";
    const int lines = pick(60);
    for (int l = 0; l < lines; ++l) {
      char date[16];
      // Months run from 00 to 13, days from 00 to 32 and years from 00 to 99, so impossible dates
      // turn up among good ones. The eight characters and the closing zero fit in the 16 bytes.
      std::snprintf(date, sizeof date, "%02d-%02d-%02d", pick(14), pick(33), pick(100));
      // 0 and 1 give a blank line and a continuation line; 2, 3 and 4 give an entry, so about
      // three lines in five are entries.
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
      // Listings that are too short or that end in anything but a line end are passed over. The
      // size is tested first, since size() - 2 would wrap for fewer than two bytes.
      if (content.size() < 2 || content.substr(content.size() - 2) != "\r\n") continue;
      content.resize(content.size() - 2);
      // The text is written back without its last two bytes, so the final line stops at the end of
      // the file and both programs still have to count it alike.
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
  C:\PCB\GONE\NEW | Missing, in a missing folder
  C:\PCB\LOCKED\NEW | Missing, in a folder not writable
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

// A directory list renamed away while it is edited: the run keeps its rule
// and writes a menu of no directories, but the check exits 2 saying what the
// menu on disk would lose, so that a gated nightly job leaves it.
TEST(CheckSources, MissingDirectoryListOverAMenuOfRowsIsExitTwo) {
  TempFolder board;
  std::string error;
  ASSERT_TRUE(BuildBoard(R"(board-title Sources
conference-file pcb/cnames.dat
conference 0
  name Sources
  upload-listing C:\PCB\DIR\UP
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\DIR.LST
listing pcb/dir/up
  + NEW.ZIP 42 06-01-95 New upload
listing pcb/dir/dir1
  + ONE.ZIP 100 06-01-95 One
directory-list pcb/gen/dir.lst
  C:\PCB\DIR\DIR1 | One
  C:\PCB\DIR\DIR1 | One again
)",
                         board.Path(), error))
      << error;
  const std::vector<std::string> words = {"0", "C:\\PCB\\CNAMES.DAT"};
  ASSERT_EQ(RunProgram(ListpageBinary, words, board.Path()).ExitStatus, 0);
  EXPECT_EQ(RunCheck(board.Path(), board.Path(), words).Report.ExitStatus, 0);
  std::filesystem::rename(board.Path() + "/pcb/gen/dir.lst", board.Path() + "/pcb/gen/dir.old");

  const CheckRun run = RunCheck(board.Path(), board.Path(), words);
  EXPECT_EQ(run.Report.ExitStatus, 2);
  EXPECT_EQ(run.JsonStatus, 2);
  EXPECT_NE(run.Report.Output.find("the menu would lose its 3 rows"), std::string::npos)
      << run.Report.Output;
  EXPECT_EQ(run.Document["outcome"], "write-worse-menu");
  // The run itself writes the menu of no directories, as its rule asks.
  ASSERT_EQ(RunProgram(ListpageBinary, words, board.Path()).ExitStatus, 0);
  EXPECT_EQ(CountMenuRows(ReadWholeFile(board.Path() + "/pcb/gen/DIRMENU")), 0);
}

// The board of the nightly report: rows whose listings a night may lose or
// empty, a listing with a DOS editor's Ctrl-Z and an upload appended after
// it, dates the calendar has not, and descriptions coloured as boards do.
const char NightlyBoard[] =
    "board-title Nightly\n"
    "conference-file cnames\n"
    "conference 0\n"
    "  name Nightly\n"
    "  upload-listing UPLOADS\n"
    "  menu-file MENU\n"
    "  directory-list DIRS\n"
    "directory-list dirs\n"
    "  DIR1 | @X0CGames@X07 of all kinds\n"
    "  DIR2 | Utilities\n"
    "  DIR3 | Appended after a Ctrl-Z\n"
    "  DIR4 | Odd dates\n"
    "listing dir1\n"
    "  + A.ZIP 100 05-17-94 A\n"
    "  + B.ZIP 200 05-17-94 B\n"
    "  + C.ZIP 300 05-17-94 C\n"
    "  + D.ZIP 400 05-17-94 D\n"
    "listing dir2\n"
    "  + E.ZIP 1000 05-17-94 E\n"
    "  + F.ZIP 1000 05-17-94 F\n"
    "  + G.ZIP 1000 05-17-94 G\n"
    "  + H.ZIP 1000 05-17-94 H\n"
    "listing dir3\n"
    "  + OLD.ZIP 100 05-17-94 Before the Ctrl-Z\n"
    "  | \x1aNEW.ZIP           200  06-01-95 Appended by an upload\n"
    "  + LATER.ZIP 300 06-02-95 Later still\n"
    "listing dir4\n"
    "  + LEAP2001.ZIP 1001 02-29-01 Not a leap year\n"
    "  + FEB30.ZIP 10 02-30-97 No such day\n"
    "  + APR31.ZIP 10 04-31-95 No such day\n"
    "  + LEAP96.ZIP 10 02-29-96 A leap day\n"
    "listing uploads\n"
    "  + UP.ZIP 42 06-01-95 An upload\n";

// What a nightly job hears: colour codes are the board's style, a Ctrl-Z
// inside a listing and a date the calendar has not are warned of once, a
// board accepts what it knows and is quiet until something new appears, and
// a row that falls is loud: to 0 from a listing gone is exit 2.
TEST(NightlyReport, QuietOnAGoodBoardLoudOnAWorseMenu) {
  TempFolder board;
  std::string error;
  ASSERT_TRUE(BuildBoard(NightlyBoard, board.Path(), error)) << error;
  const std::vector<std::string> words = {"0", "cnames"};
  ASSERT_EQ(RunProgram(ListpageBinary, words, board.Path()).ExitStatus, 0);
  const auto quiet = [&](std::vector<std::string> extra = {}) {
    extra.insert(extra.end(), {"-q", "0", "cnames"});
    return RunProgram(CheckBinary, extra, board.Path());
  };

  CheckRun run = RunCheck(board.Path(), board.Path(), words);
  const std::string& report = run.Report.Output;
  EXPECT_EQ(run.Report.ExitStatus, 1) << report;
  EXPECT_EQ(report.find("directory 1: its description"), std::string::npos) << report;
  EXPECT_NE(report.find("(dir3): line 2 holds a Ctrl-Z at column 1, where programs of DOS stop "
                        "reading: the board shows callers nothing of the 2 lines after it (1 "
                        "entry that listpage counts), and the entry it stands in (\"NEW.ZIP"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("(dir4): 3 entries are counted with dates the calendar does not have "
                        "(such as 02-30 or 04-31): lines 1, 2, 3 \"LEAP2001.ZIP"),
            std::string::npos)
      << report;
  // Each warning a document of its own: kind, row, file and facts.
  const Json& warnings = run.Document["warnings"];
  ASSERT_EQ(warnings.size(), 2u) << warnings.dump(1);
  EXPECT_EQ(warnings[0]["kind"], "ctrl-z-in-listing");
  EXPECT_EQ(warnings[0]["row"], 3);
  EXPECT_EQ(warnings[0]["file"], "DIR3");
  EXPECT_EQ(warnings[0]["line"], 2);
  EXPECT_EQ(warnings[0]["entries_after"], 1);
  EXPECT_EQ(warnings[1]["kind"], "date-not-in-calendar");
  EXPECT_EQ(warnings[1]["count"], 3);
  EXPECT_EQ(warnings[1]["first_lines"], Json::array({1, 2, 3}));
  EXPECT_EQ(run.Document["directories"][0]["description_codes"][0]["code"], "@X0C");

  // Accepted, the same warnings say nothing; the file is the board's own.
  const ProgramResult accept = quiet({"--accept"});
  EXPECT_EQ(accept.ExitStatus, 0) << accept.Output << accept.Errors;
  EXPECT_EQ(accept.Output, "");
  const std::string accepted = ReadWholeFile(board.Path() + "/LISTPAGE.ACK");
  EXPECT_NE(accepted.find("0\tctrl-z-in-listing\tdirectory 3 ("), std::string::npos) << accepted;
  EXPECT_EQ(quiet().Output, "");
  EXPECT_EQ(quiet().ExitStatus, 0);
  run = RunCheck(board.Path(), board.Path(), words);
  EXPECT_NE(run.Report.Output.find("\nAccepted warnings (2, by "), std::string::npos);
  EXPECT_EQ(run.Document["warnings"][0]["accepted"], true);

  // A listing renamed away: the row would fall to 0, which a nightly job
  // must not write; accepting cannot quiet it.
  std::filesystem::rename(board.Path() + "/dir1", board.Path() + "/DIR1.OLD");
  ProgramResult night = quiet();
  EXPECT_EQ(night.ExitStatus, 2);
  EXPECT_NE(night.Output.find("directory 1 (\"@X0CGames@X07 of all kinds\") would fall from 4 "
                              "files and 1,000 bytes in the menu on disk to 0 files and 0 bytes: "
                              "its listing \"DIR1\" ("),
            std::string::npos)
      << night.Output;
  EXPECT_NE(night.Output.find(") is missing; listpage would write the row with 0 files"),
            std::string::npos);
  EXPECT_EQ(quiet({"--accept"}).ExitStatus, 2);
  run = RunCheck(board.Path(), board.Path(), words);
  EXPECT_EQ(run.Document["outcome"], "write-worse-menu");
  EXPECT_EQ(run.Document["directories"][0]["menu_on_disk"], Json({{"files", 4}, {"bytes", 1000}}));
  std::filesystem::rename(board.Path() + "/DIR1.OLD", board.Path() + "/dir1");

  // A listing that keeps one entry of four: less than half is a warning.
  WriteFile(board.Path() + "/dir2", "E.ZIP            1000  05-17-94 E\r\n");
  night = quiet();
  EXPECT_EQ(night.ExitStatus, 1);
  EXPECT_NE(night.Output.find("directory 2 (\"Utilities\") would fall from 4 files and 4,000 "
                              "bytes in the menu on disk to 1 file and 1,000 bytes: its listing "
                              "\"DIR2\" ("),
            std::string::npos)
      << night.Output;
  // Emptied (as a run makes a listing it finds missing): exit 2.
  WriteFile(board.Path() + "/dir2", "");
  night = quiet();
  EXPECT_EQ(night.ExitStatus, 2);
  EXPECT_NE(night.Output.find(") is empty (0 bytes), as listpage makes a listing that it finds "
                              "missing"),
            std::string::npos)
      << night.Output;
  // The upload listing empties as the sysop moves uploads on: no warning.
  WriteFile(board.Path() + "/uploads", "");
  EXPECT_EQ(quiet().ExitStatus, 2);  // still dir2
  EXPECT_EQ(quiet().Output.find("New Uploads"), std::string::npos);
  // Once listpage has written the new menu, its rows are what the next
  // night compares with.
  ASSERT_EQ(RunProgram(ListpageBinary, words, board.Path()).ExitStatus, 0);
  EXPECT_EQ(quiet().Output, "");
}

}  // namespace
