// Asks DOSBox (Debian's dosbox, headless) which file it opens for each path
// of a table, on a board whose drives are folders of this host, and
// compares with the file that listpage's path rules resolve the path to:
// with the drives mapped by the DOSBox file that DOSBox ran
// (LISTPAGE_DOSBOX_CONF), and by LISTPAGE_DRIVE_C and LISTPAGE_DRIVE_D. A
// second session makes files, and the names it makes are compared with
// those listpage would make. Skips where DOSBox is not installed or cannot
// start; each session is bounded.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "board/dos_path.h"
#include "platform/host.h"
#include "tests/temp_folder.h"

namespace {

// The longest a session may take: DOSBox is done in about a second.
constexpr int SessionSeconds = 60;

const char* const Dosbox = "/usr/bin/dosbox";

// Sets an environment variable for the length of a test, or unsets it.
struct Variable {
  std::string Name;
  Variable(const std::string& name, const std::string& value) : Name(name) {
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~Variable() { unsetenv(Name.c_str()); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;
};

// A DOSBox configuration: no sound, no window, and an [autoexec] of `lines`
// that ends with `exit`.
std::string Configuration(const std::vector<std::string>& lines) {
  std::string text =
      "[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n[midi]\n"
      "mpu401=none\nmididevice=none\n[sblaster]\nsbtype=none\n[speaker]\npcspeaker=false\n"
      "tandy=off\n[autoexec]\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "exit\r\n";
}

// Runs DOSBox on `configuration` (a file in `session`, which is its home
// folder too), at most SessionSeconds.
void RunDosbox(const std::string& session, const std::string& configuration) {
  const std::string command = "cd '" + session + "' && HOME='" + session +
                              "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
                              std::to_string(SessionSeconds) + " " + Dosbox + " -conf '" +
                              configuration + "' -noconsole >'" + session + "/dosbox.log' 2>&1";
  // DOSBox's own exit status tells nothing: the files it leaves do.
  if (std::system(command.c_str()) == -1) return;
}

// The board: every file holds its own path below `root`, so that what
// DOSBox types tells which file it opened. Names in several cases, with
// trailing dots and blanks, long and with blanks, as a board set up on the
// host side holds them.
void MakeBoard(const std::string& root) {
  const char* const files[] = {
      "c/ROOTFILE",
      "c/PCB/DIR/DIR1",
      "c/PCB/DIR/DIR1.TXT",
      "c/PCB/DIR/LONGLIST",
      "c/PCB/DIR/LONGLISTING",
      "c/PCB/DIR/Shareware Other",
      "c/PCB/DIR/Shareware Games",
      "c/PCB/DIR/Shareware Music",
      "c/PCB/DIR/MYFILES",
      "c/PCB/DIR/MY FILES",
      "c/PCB/DIR/dir2.",
      "c/PCB/DIR/dir3 ",
      "c/PCB/DIR/lower",
      "c/PCB/DIR/Long Name.text",
      "c/PCB/DIR/my.long.name.txt",
      "c/PCB/DIR/.hidden",
      "c/PCB/DIR/twin",
      "c/PCB/DIR/TWIN",
      "c/PCB/LONGFOLD/X",
      "c/gen./X",
      "d/FILES/CD1",
      "d/FILES/SUB/CD2",
  };
  for (const char* file : files) {
    const std::string path = root + "/" + file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "@" << file;
  }
  std::filesystem::create_directories(root + "/out");
}

// The paths asked, from C:\PCB, with D: left in \FILES.
const char* const AskedPaths[] = {
    "DIR\\DIR1",
    "C:DIR\\DIR1",
    "NOPE\\..\\DIR\\DIR1",
    "DIR\\DIR1\\.",
    "DIR\\.\\DIR1",
    "DIR\\DIR1\\",
    "DIR\\\\DIR1",
    "..\\..\\ROOTFILE",
    "C:\\..\\..\\ROOTFILE",
    "..\\..\\PCB\\DIR\\DIR1",
    "/PCB/DIR/DIR1",
    "DIR/DIR1",
    "\\PCB\\DIR\\DIR1",
    "\\GEN\\X",
    "\\GEN.\\X",
    "\\PCB\\LONGFOLDERNAME\\X",
    "DIR\\LONGLISTING",
    "DIR\\LONGLIST",
    "DIR\\LONGLI~1",
    "DIR\\SHAREW~1",
    "DIR\\SHAREW~2",
    "DIR\\SHAREW~3",
    "DIR\\SHAREW~4",
    "DIR\\MYFILES",
    "DIR\\MYFILE~1",
    "\"DIR\\MY FILES\"",
    "\"DIR\\DIR1 .TXT\"",
    "DIR\\DIR2",
    "DIR\\DIR2.",
    "DIR\\DIR3",
    "DIR\\DIR3~1",
    "DIR\\LOWER",
    "dir\\Lower",
    "DIR\\LONGNA~1.TEX",
    "DIR\\MY~1.TXT",
    "DIR\\HIDDEN~1",
    // Of two names in different cases the later in the folder's order.
    "DIR\\TWIN~1",
    "DIR\\DIR1.TXTX",
    "DIR\\NOFILE",
    "D:CD1",
    "D:SUB\\CD2",
    "D:..\\FILES\\CD1",
    "D:\\FILES\\CD1",
    "E:\\FILES\\CD1",
};

// What the path names to DOS: the quotes of the shell are no part of it.
std::string DosPathOf(const std::string& asked) {
  return asked.size() >= 2 && asked.front() == '"' ? asked.substr(1, asked.size() - 2) : asked;
}

// The board file that a file's content names; "" for none (a message of
// DOSBox's, or nothing).
std::string FileNamed(const std::string& content) {
  if (content.empty() || content[0] != '@') return std::string();
  std::string named = content.substr(1);
  while (!named.empty() && (named.back() == '\r' || named.back() == '\n')) named.pop_back();
  return named;
}

struct DosboxBoard {
  TempFolder Temp;
  std::string Root;
  std::vector<std::string> Setup;  // the lines that set up the drives

  DosboxBoard() : Root(Temp.Path()) {
    MakeBoard(Root);
    Setup = {"mount c '" + Root + "/c'",
             "mount d '" + Root + "/d'",
             "d:",
             "cd \\FILES",
             "c:",
             "cd \\PCB"};
    // DOSBox takes a quoted folder in double quotes.
    for (std::string& line : Setup) {
      for (char& c : line) {
        if (c == '\'') c = '"';
      }
    }
  }

  // Writes the configuration of a session of `lines` after the drives'
  // lines, with O: its output folder.
  std::string Configure(const std::vector<std::string>& lines) {
    std::vector<std::string> all = Setup;
    all.insert(all.begin(), "mount o \"" + Root + "/out\"");
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back("echo done > O:\\DONE.TXT");
    const std::string configuration = Root + "/dosbox.conf";
    std::ofstream(configuration, std::ios::binary) << Configuration(all);
    return configuration;
  }

  // Runs the session; false where DOSBox did not start (it left no file in O:).
  bool Session(const std::string& configuration) {
    RunDosbox(Root, configuration);
    return std::filesystem::exists(Root + "/out/DONE.TXT");
  }

  std::string Log() { return ReadWholeFile(Root + "/dosbox.log"); }
};

// The file listpage resolves `dosPath` to, as FileNamed gives it: "" for
// none. Run from C:\PCB, as the DOSBox session is.
std::string ListpageOpens(const std::string& root, const std::string& dosPath) {
  const InFolder inBoard(root + "/c/PCB");
  FolderIndex folders(SystemHost());
  TakeBoardDrive(folders, "C:\\PCB\\CNAMES.@@@");
  const ResolvedPath resolved = ResolveDosPath(folders, dosPath);
  if (!resolved.Found || resolved.HostPath.empty()) return std::string();
  return FileNamed(ReadWholeFile(resolved.HostPath));
}

bool DosboxCanRun() {
  return access(Dosbox, X_OK) == 0;
}

TEST(DosboxTest, ListpageOpensTheFileDosboxOpens) {
  if (!DosboxCanRun()) {
    GTEST_SKIP() << Dosbox << " is not installed (make test installs Debian's dosbox)";
  }
  DosboxBoard board;
  std::vector<std::string> lines;
  for (size_t i = 0; i < std::size(AskedPaths); ++i) {
    lines.push_back("type " + std::string(AskedPaths[i]) + " > O:\\R" + std::to_string(i) + ".TXT");
  }
  const std::string configuration = board.Configure(lines);
  if (!board.Session(configuration)) {
    GTEST_SKIP() << "DOSBox did not start here (headless, bounded to " << SessionSeconds
                 << " seconds); its output:\n"
                 << board.Log();
  }
  // Most of the paths name a file to DOSBox: the answers are DOSBox's.
  int named = 0;
  for (size_t i = 0; i < std::size(AskedPaths); ++i) {
    named += !FileNamed(ReadWholeFile(board.Root + "/out/R" + std::to_string(i) + ".TXT")).empty();
  }
  EXPECT_GE(named, 30);
  for (const bool byVariables : {false, true}) {
    SCOPED_TRACE(byVariables ? "drives by LISTPAGE_DRIVE_C and LISTPAGE_DRIVE_D"
                             : "drives by LISTPAGE_DOSBOX_CONF");
    const Variable file("LISTPAGE_DOSBOX_CONF", byVariables ? "" : configuration);
    const Variable c("LISTPAGE_DRIVE_C", byVariables ? board.Root + "/c" : "");
    const Variable d("LISTPAGE_DRIVE_D", byVariables ? board.Root + "/d" : "");
    for (size_t i = 0; i < std::size(AskedPaths); ++i) {
      const std::string asked = AskedPaths[i];
      // The variables say nothing of D:'s current folder.
      if (byVariables && asked.rfind("D:", 0) == 0 && asked[2] != '\\') continue;
      SCOPED_TRACE(asked);
      const std::string dosbox =
          FileNamed(ReadWholeFile(board.Root + "/out/R" + std::to_string(i) + ".TXT"));
      EXPECT_EQ(ListpageOpens(board.Root, DosPathOf(asked)), dosbox);
    }
  }
}

// The names that DOSBox makes for a missing file, and where, are those
// listpage makes.
TEST(DosboxTest, ListpageMakesTheFileDosboxMakes) {
  if (!DosboxCanRun()) {
    GTEST_SKIP() << Dosbox << " is not installed (make test installs Debian's dosbox)";
  }
  const char* const made[] = {
      "DIR\\NEWLISTING",        "DIR\\NEW.TEXT",     "..\\..\\NEWROOT",
      "NOPE\\..\\DIR\\NEWDOT.", "/PCB/DIR/NEWSLASH", "\\GEN\\NEWGEN",
  };
  DosboxBoard board;
  std::vector<std::string> lines;
  for (const char* path : made) lines.push_back("echo x > " + std::string(path));
  const std::string configuration = board.Configure(lines);
  // Asked before DOSBox makes them.
  const Variable file("LISTPAGE_DOSBOX_CONF", configuration);
  std::set<std::string> predicted;
  for (const char* path : made) {
    SCOPED_TRACE(path);
    const InFolder inBoard(board.Root + "/c/PCB");
    FolderIndex folders(SystemHost());
    TakeBoardDrive(folders, "C:\\PCB\\CNAMES.@@@");
    const ResolvedPath resolved = ResolveDosPath(folders, DosPathOf(path));
    EXPECT_FALSE(resolved.Found);
    const std::filesystem::path absolute =
        std::filesystem::absolute(resolved.HostPath).lexically_normal();
    predicted.insert(std::filesystem::relative(absolute, board.Root + "/c").string());
  }
  if (!board.Session(configuration)) {
    GTEST_SKIP() << "DOSBox did not start here (headless, bounded to " << SessionSeconds
                 << " seconds); its output:\n"
                 << board.Log();
  }
  // What DOSBox made, where the DOSBox file's drives are.
  std::set<std::string> found;
  const std::string boardRoot = board.Root + "/c";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(boardRoot)) {
    if (!entry.is_regular_file()) continue;
    if (FileNamed(ReadWholeFile(entry.path().string())).empty()) {
      found.insert(std::filesystem::relative(entry.path(), boardRoot).string());
    }
  }
  EXPECT_EQ(predicted, found);
}

}  // namespace
