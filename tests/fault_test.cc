// Faults around a run of the real listpage program: a menu that cannot be
// written in full (a file-size limit, a full device), a run interrupted by
// SIGINT or SIGTERM while it scans and while it writes the menu, a menu
// folder without write permission, and a listing that shrinks, grows or
// disappears while the line reader is in the middle of it.
//
// The old menu must stay byte for byte, no temporary file may remain, an
// interrupted run must end by its signal with the terminal usable again, and
// the reader must reach the end of whatever is left of its file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "bbsdata/line_reader.h"
#include "platform/terminal_frame.h"
#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "tests/terminal_replay.h"
#include "tests/tree_snapshot.h"
#include "tools/board_builder.h"

namespace {

const std::string ListpageBinary = LISTPAGE_BINARY;
const char OldMenu[] = "the old menu\r\n";

// A board whose conference 0 has the directory list pcb/gen/dir.lst, the
// upload listing pcb/dir/up and the old menu pcb/gen/dirmenu; `records`
// is the directory list's text for the board builder.
struct Board {
  TempFolder Folder;
  explicit Board(const std::string& records) {
    const std::string text = std::string(R"(board-title Fault Board
conference-file pcb/cnames.dat
conference 0
  name Faults
  upload-listing C:\PCB\DIR\UP
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\DIR.LST
listing pcb/dir/up
  + NEW.ZIP 42 06-01-95 New upload
file pcb/gen/dirmenu
  | the old menu
directory-list pcb/gen/dir.lst
)") + records;
    std::string error;
    EXPECT_TRUE(BuildBoard(text, Folder.Path(), error)) << error;
  }
  std::string Path(const std::string& relative) const { return Folder.Path() + "/" + relative; }
  std::string Menu() const { return ReadWholeFile(Path("pcb/gen/dirmenu")); }
};

// Twenty-three directories: a menu of 8,399 bytes on three pages.
std::string TwentyTwoRecords() {
  std::string records;
  for (int i = 1; i <= 22; ++i)
    records += "  C:\\PCB\\DIR\\UP | Directory " + std::to_string(i) + "\n";
  return records;
}

// The names below `folder` that end in ".tmp": what a half-written menu
// would leave.
std::vector<std::string> TemporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) found.push_back(name);
  }
  return found;
}

// --- A menu that cannot be written in full ---

TEST(MenuWriteFaults, FileSizeLimitKeepsTheOldMenu) {
  Board board(TwentyTwoRecords());
  const TreeSnapshot before = SnapshotTree(board.Folder.Path());
  // Limits that stop the write in its first byte, after the header, inside
  // a later write, and one byte short.
  for (const long limit : {1L, 669L, 4096L, 8398L}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const ProgramResult result =
        RunProgram(ListpageBinary, {"0", "C:\\PCB\\CNAMES.DAT"}, board.Folder.Path(), limit);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    EXPECT_EQ(board.Menu(), OldMenu);
    EXPECT_TRUE(TreeChanges(before, SnapshotTree(board.Folder.Path())).empty());
  }
  // With room for every byte the new menu takes the old one's place.
  const ProgramResult result =
      RunProgram(ListpageBinary, {"0", "C:\\PCB\\CNAMES.DAT"}, board.Folder.Path(), 8399);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(board.Menu().size(), 8399u);
  EXPECT_TRUE(TemporaryFiles(board.Folder.Path()).empty());
}

TEST(MenuWriteFaults, FullDeviceAsMenuIsIgnored) {
  // A device takes the bytes directly, without a temporary file; /dev/full
  // refuses every one of them.
  Board board(TwentyTwoRecords());
  std::string error;
  ASSERT_TRUE(
      BuildBoard("conference-file pcb/full.dat\nconference 0\n  menu-file /dev/full\n"
                 "  directory-list C:\\PCB\\GEN\\DIR.LST\n",
                 board.Folder.Path(), error))
      << error;
  const TreeSnapshot before = SnapshotTree(board.Folder.Path());
  const ProgramResult result =
      RunProgram(ListpageBinary, {"0", "pcb/full.dat"}, board.Folder.Path());
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Errors, "");
  // The upload listing was read, the old menu not touched: nothing changed.
  EXPECT_TRUE(TreeChanges(before, SnapshotTree(board.Folder.Path())).empty());
}

// --- Out of memory, too many open files, and runs killed outright ---

// The menu is the old one or the whole new one, and every other entry of the
// tree is as it was before or as a run without the fault leaves it.
void ExpectOldOrWholeNew(const TreeSnapshot& before, const TreeSnapshot& done,
                         const TreeSnapshot& after) {
  for (const auto& [path, entry] : after) {
    const auto old = before.find(path);
    const auto full = done.find(path);
    EXPECT_TRUE((old != before.end() && old->second == entry) ||
                (full != done.end() && full->second == entry))
        << path << " is neither as it was nor as a whole run leaves it";
  }
  for (const auto& [path, entry] : before) {
    EXPECT_TRUE(after.count(path) != 0 || done.count(path) == 0) << path << " is gone";
  }
}

// Runs listpage on `board` with LISTPAGE_THREADS=`threads` under `limits`.
ProgramResult RunWithThreads(const Board& board, const char* threads,
                             const std::vector<ChildLimit>& limits = {}) {
  setenv("LISTPAGE_THREADS", threads, 1);
  ProgramResult result =
      RunProgramLimited(ListpageBinary, {"0", "C:\\PCB\\CNAMES.DAT"}, board.Folder.Path(), limits);
  unsetenv("LISTPAGE_THREADS");
  return result;
}

// The least address space (in steps of 16 KiB from 1 MiB) in which the C
// library lets listpage reach its own code at all: below it the process
// ends before main (glibc's start-up takes SIGSEGV without memory).
rlim_t LeastAddressSpace(const Board& board) {
  for (rlim_t limit = rlim_t{1} << 20; limit < (rlim_t{256} << 20); limit += 16 << 10) {
    const ProgramResult result =
        RunProgramLimited(ListpageBinary, {"--version"}, board.Folder.Path(), {{RLIMIT_AS, limit}});
    if (result.ExitStatus == 0 && result.Output.rfind("listpage ", 0) == 0) return limit;
  }
  return 0;
}

// The sanitizers' shadow memory needs terabytes of address space, and their
// runtime opens files of its own (a report under a descriptor limit is its
// own, not the program's).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

TEST(OutOfMemory, InPlaceWriteLeavesTheOldOrTheWholeNewMenu) {
  if (Sanitized) GTEST_SKIP() << "a sanitized program cannot run under an address-space limit";
  // Five hundred rows and a menu with a second name, written in place over
  // an old menu of about the same length; one thread, so that the limits
  // land in the write rather than in the workers' stacks.
  std::string records;
  for (int i = 1; i <= 500; ++i) {
    records += "  C:\\PCB\\DIR\\UP | Directory " + std::to_string(i) + "\n";
  }
  Board board(records);
  const std::string menu = board.Path("pcb/gen/dirmenu");
  ASSERT_EQ(link(menu.c_str(), board.Path("pcb/gen/menu-too").c_str()), 0);
  ASSERT_EQ(RunWithThreads(board, "1").ExitStatus, 0);
  const TreeSnapshot done = SnapshotTree(board.Folder.Path());
  const std::string newMenu = board.Menu();
  std::string oldMenu = newMenu;
  for (size_t at = oldMenu.find("Directory"); at != std::string::npos;
       at = oldMenu.find("Directory", at)) {
    oldMenu.replace(at, 9, "Folder   ");
  }
  WriteFile(menu, oldMenu);  // written over: the second name stays
  const TreeSnapshot before = SnapshotTree(board.Folder.Path());

  const rlim_t least = LeastAddressSpace(board);
  ASSERT_NE(least, 0u);
  int oldKept = 0;
  bool whole = false;
  for (rlim_t limit = least; !whole && limit < least + (rlim_t{64} << 20); limit += 16 << 10) {
    SCOPED_TRACE("address space " + std::to_string(limit / 1024) + " KiB");
    WriteFile(menu, oldMenu);
    const ProgramResult result = RunWithThreads(board, "1", {{RLIMIT_AS, limit}});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    const std::string after = board.Menu();
    EXPECT_TRUE(after == oldMenu || after == newMenu) << "a menu of " << after.size() << " bytes";
    ExpectOldOrWholeNew(before, done, SnapshotTree(board.Folder.Path()));
    if (after == oldMenu) ++oldKept;
    whole = after == newMenu;
    if (HasFailure()) break;
  }
  EXPECT_TRUE(whole) << "no limit let the run write its menu";
  EXPECT_GT(oldKept, 0) << "no limit stopped the run";
}

// Two hundred listings, each in a folder of its own, both named in upper
// case on the directory list and in lower case on disk; every twenty-fifth
// row names a listing that is not there yet, which a run creates.
std::string ListingsInOtherCase(bool withMissing) {
  std::string listings;
  std::string records;
  for (int i = 1; i <= 200; ++i) {
    const std::string n = std::to_string(i);
    const bool missing = withMissing && i % 25 == 0;
    records +=
        "  C:\\PCB\\D" + n + "\\" + (missing ? "NEW" : "LIST") + n + " | Directory " + n + "\n";
    listings += "listing pcb/d" + n + "/list" + n + "\n";
    for (int f = 0; f <= i % 7; ++f) {
      listings += "  + F" + std::to_string(f) + ".ZIP " + std::to_string(i * 100 + f) +
                  " 06-01-95 A file\n";
    }
  }
  return records + listings;
}

TEST(OutOfMemory, ThreadsThatFindNoMemoryEndTheRunNormally) {
  if (Sanitized) GTEST_SKIP() << "a sanitized program cannot run under an address-space limit";
  // With eight threads the workers' stacks take most of 10 to 26 MiB: a
  // thread that cannot start is not started, a worker without memory leaves
  // its row to the run, and a run without memory ends as one that could not
  // read what it needed.
  Board board(ListingsInOtherCase(false));
  const TreeSnapshot before = SnapshotTree(board.Folder.Path());
  ASSERT_EQ(RunWithThreads(board, "1").ExitStatus, 0);
  const TreeSnapshot done = SnapshotTree(board.Folder.Path());
  int whole = 0;
  for (rlim_t limit = rlim_t{10} << 20; limit <= (rlim_t{26} << 20); limit += 128 << 10) {
    SCOPED_TRACE("address space " + std::to_string(limit / 1024) + " KiB");
    WriteFile(board.Path("pcb/gen/dirmenu"), OldMenu);
    const ProgramResult result = RunWithThreads(board, "8", {{RLIMIT_AS, limit}});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    const TreeSnapshot after = SnapshotTree(board.Folder.Path());
    ExpectOldOrWholeNew(before, done, after);
    whole += after == done;
    if (HasFailure()) break;
  }
  EXPECT_GT(whole, 0) << "no limit let the run write its menu";
}

TEST(TooManyOpenFiles, ThreadsLeaveTheTreeOfOneThread) {
  if (Sanitized) GTEST_SKIP() << "a sanitized program needs descriptors of its own";
  // Eight workers and a run share a few descriptors: a folder read that
  // fails for want of one is not taken for an unreadable folder, so no
  // listing is created beside its name in another case, and every listing
  // is counted as by one thread.
  Board reference(ListingsInOtherCase(true));
  ASSERT_EQ(RunWithThreads(reference, "1").ExitStatus, 0);
  const TreeSnapshot oneThread = SnapshotTree(reference.Folder.Path());
  ASSERT_EQ(oneThread.count("/pcb/d25/NEW25"), 1u);
  for (const rlim_t files : {6, 7, 8, 10}) {
    for (int round = 1; round <= 3; ++round) {
      SCOPED_TRACE(std::to_string(files) + " open files, round " + std::to_string(round));
      Board board(ListingsInOtherCase(true));
      const ProgramResult result = RunWithThreads(board, "8", {{RLIMIT_NOFILE, files}});
      EXPECT_EQ(result.ExitStatus, 0);
      EXPECT_EQ(result.Errors, "");
      const auto changes = TreeChanges(oneThread, SnapshotTree(board.Folder.Path()));
      EXPECT_TRUE(changes.empty()) << changes.size() << " entries differ, the first "
                                   << (changes.empty() ? "" : changes.begin()->first);
    }
  }
}

// A process number that no process has: a child's, once it has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(KilledRuns, TheirTemporaryMenusAreRemovedByTheNextRun) {
  // A run killed outright leaves its temporary menu. The next run removes
  // those of its own naming whose process has ended, and nothing else: not
  // a live run's, nor any other file or folder that looks alike.
  const std::string ended = std::to_string(EndedProcess());
  const std::string live = std::to_string(getpid());
  const std::vector<std::string> stale = {".dirmenu." + ended + ".0.tmp",
                                          ".dirmenu." + ended + ".12.tmp"};
  const std::vector<std::string> kept = {
      ".dirmenu." + live + ".0.tmp",   ".dirmenu." + ended + ".tmp",   ".dirmenu.x1.0.tmp",
      ".dirmenu." + ended + ".0.tmp~", ".dirmenu." + ended + ".0.TMP", ".other." + ended + ".0.tmp",
      "dirmenu." + ended + ".0.tmp",   ".dirmenu.." + ended + ".0.tmp"};
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "written in place" : "replaced");
    Board board(TwentyTwoRecords());
    if (inPlace) {
      ASSERT_EQ(link(board.Path("pcb/gen/dirmenu").c_str(), board.Path("pcb/gen/menu-too").c_str()),
                0);
    }
    for (const auto& name : stale) WriteFile(board.Path("pcb/gen/" + name), "half a menu");
    for (const auto& name : kept) WriteFile(board.Path("pcb/gen/" + name), "not ours");
    const std::string folder = ".dirmenu." + ended + ".3.tmp";
    ASSERT_EQ(mkdir(board.Path("pcb/gen/" + folder).c_str(), 0755), 0);
    const TreeSnapshot before = SnapshotTree(board.Folder.Path());
    const ProgramResult result =
        RunProgram(ListpageBinary, {"0", "C:\\PCB\\CNAMES.DAT"}, board.Folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    std::map<std::string, std::string> expected = {{"/pcb/gen/dirmenu", "changed"}};
    if (inPlace) expected["/pcb/gen/menu-too"] = "changed";
    for (const auto& name : stale) expected["/pcb/gen/" + name] = "removed";
    EXPECT_EQ(TreeChanges(before, SnapshotTree(board.Folder.Path())), expected);
    EXPECT_EQ(board.Menu().size(), 8399u);
  }
}

// --- A menu folder without write permission ---

// Runs listpage in `folder` without a terminal, as the unprivileged user
// `uid` when it is not -1, with standard input and output on /dev/null and
// the descriptors `closed` closed.
ProgramResult RunAs(uid_t uid, const std::vector<std::string>& arguments, const std::string& folder,
                    const std::vector<int>& closed = {}) {
  ProgramResult result;
  const std::string errors =
      folder + "/../" + std::filesystem::path(folder).filename().string() + ".errors";
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int nullFd = open("/dev/null", O_RDWR);
    const int errFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(nullFd, 0);
    dup2(nullFd, 1);
    dup2(errFd, 2);
    for (const int fd : closed) close(fd);
    if (uid != static_cast<uid_t>(-1) &&
        (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) {
      _exit(125);
    }
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv = {const_cast<char*>(ListpageBinary.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ListpageBinary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  result.Errors = ReadWholeFile(errors);
  unlink(errors.c_str());
  return result;
}

TEST(MenuWriteFaults, MenuFolderWithoutWritePermission) {
  // Permission bits do not stop root, so root runs the program as the
  // unprivileged user "nobody" (65534), on a board everybody may read.
  const uid_t uid = geteuid() == 0 ? 65534 : static_cast<uid_t>(-1);
  const struct {
    const char* What;
    mode_t MenuMode;
    bool MenuExists;
    bool Written;  // else nothing changes
  } cases[] = {{"read-only menu", 0644, true, false},
               {"writable menu in a read-only folder, written in place", 0666, true, true},
               {"no menu yet", 0644, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Board board(TwentyTwoRecords());
    const std::string menu = board.Path("pcb/gen/dirmenu");
    if (!c.MenuExists) unlink(menu.c_str());
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(board.Folder.Path(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);
    }
    chmod(board.Folder.Path().c_str(), 0755);
    if (c.MenuExists) chmod(menu.c_str(), c.MenuMode);
    chmod(board.Path("pcb/gen").c_str(), 0555);
    if (uid == static_cast<uid_t>(-1) && access(board.Path("pcb/gen").c_str(), W_OK) == 0) {
      GTEST_SKIP() << "a folder without write permission is still writable here";
    }
    const TreeSnapshot before = SnapshotTree(board.Folder.Path());
    const ProgramResult result = RunAs(uid, {"0", "C:\\PCB\\CNAMES.DAT"}, board.Folder.Path());
    if (result.ExitStatus == 125 || result.ExitStatus == 127) {
      GTEST_SKIP() << "user " << uid << " cannot run " << ListpageBinary;
    }
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    const auto changes = TreeChanges(before, SnapshotTree(board.Folder.Path()));
    if (c.Written) {
      EXPECT_EQ(changes, (std::map<std::string, std::string>{{"/pcb/gen/dirmenu", "changed"}}));
      EXPECT_EQ(board.Menu().size(), 8399u);
    } else {
      EXPECT_TRUE(changes.empty());
      if (c.MenuExists) {
        EXPECT_EQ(board.Menu(), OldMenu);
      }
    }
  }
}

// --- Standard streams that are not there ---

TEST(MenuWriteFaults, ClosedStandardStreamsChangeNothingElse) {
  // With standard output closed the first file the run opens gets its
  // number; the line ends must not end up in any file, the menu least of all.
  Board board(TwentyTwoRecords());
  ASSERT_EQ(
      RunProgram(ListpageBinary, {"0", "C:\\PCB\\CNAMES.DAT"}, board.Folder.Path()).ExitStatus, 0);
  const std::string menu = board.Menu();
  ASSERT_EQ(menu.size(), 8399u);
  WriteFile(board.Path("pcb/gen/dirmenu"), OldMenu);
  const TreeSnapshot before = SnapshotTree(board.Folder.Path());
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{1}, {0, 1}, {0, 1, 2}}) {
    SCOPED_TRACE("closed: " + std::to_string(closed.size()) + " of 0, 1, 2");
    const ProgramResult result =
        RunAs(static_cast<uid_t>(-1), {"0", "C:\\PCB\\CNAMES.DAT"}, board.Folder.Path(), closed);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(board.Menu(), menu);
    const auto changes = TreeChanges(before, SnapshotTree(board.Folder.Path()));
    EXPECT_EQ(changes, (std::map<std::string, std::string>{{"/pcb/gen/dirmenu", "changed"}}));
    WriteFile(board.Path("pcb/gen/dirmenu"), OldMenu);
  }
}

// --- Interrupted runs, in a pseudo-terminal ---

// listpage running with a new pseudo-terminal as its controlling terminal
// and as its standard input and output; standard error goes to a file.
struct TerminalRun {
  pid_t Pid = -1;
  int Master = -1;
  std::string Shown;  // every byte the program sent to the terminal
  std::string ErrorsPath;
  int Status = 0;
};

// Traced, the program stops before its first instruction for the test to
// trace it (TraceToTheFirstWrite).
bool StartInTerminal(TerminalRun& run, const std::string& folder,
                     const std::vector<std::string>& arguments, bool traced = false) {
  run.Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (run.Master < 0 || grantpt(run.Master) != 0 || unlockpt(run.Master) != 0) return false;
  const std::string slave = ptsname(run.Master);
  struct winsize size = {25, 80, 0, 0};
  ioctl(run.Master, TIOCSWINSZ, &size);
  run.ErrorsPath = folder + ".errors";
  run.Pid = fork();
  if (run.Pid == 0) {
    // The run must take the interrupts as a terminal's program does, even
    // when the test itself was started with them ignored (a background job).
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, SIG_DFL);
    setsid();
    // The first terminal a session leader opens becomes its controlling one.
    const int terminal = open(slave.c_str(), O_RDWR);
    const int errFd = open(run.ErrorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (terminal < 0 || errFd < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(errFd, 2);
    std::vector<char*> argv = {const_cast<char*>(ListpageBinary.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
    execv(ListpageBinary.c_str(), argv.data());
    _exit(127);
  }
  if (run.Pid <= 0) return false;
  if (traced) {
    // The program stops as its new image starts.
    int status = 0;
    if (waitpid(run.Pid, &status, 0) != run.Pid || !WIFSTOPPED(status)) return false;
    ptrace(PTRACE_SETOPTIONS, run.Pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  }
  return true;
}

// Reads what the terminal has for at most `waitMs`; false once the program
// has closed it (it has ended).
bool ReadTerminal(TerminalRun& run, int waitMs) {
  struct pollfd p = {run.Master, POLLIN, 0};
  if (poll(&p, 1, waitMs) <= 0) return true;
  char buffer[65536];
  const ssize_t n = read(run.Master, buffer, sizeof buffer);
  if (n > 0) {
    run.Shown.append(buffer, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && errno == EINTR;
}

// Reads the terminal until the program has closed it, and reaps the
// program. One that has not ended after a minute or two is killed, which the
// test reports.
void WaitForEnd(TerminalRun& run) {
  for (int rounds = 0; rounds < 600 && ReadTerminal(run, 100); ++rounds) {
  }
  close(run.Master);
  for (int rounds = 0; rounds < 6000; ++rounds) {
    const pid_t done = waitpid(run.Pid, &run.Status, WNOHANG);
    if (done != 0) return;  // ended (or reaped already, when it ended before it could be stopped)
    usleep(10000);
  }
  kill(run.Pid, SIGKILL);
  waitpid(run.Pid, &run.Status, 0);
  ADD_FAILURE() << "the interrupted run did not end";
}

// The terminal is usable again: its cursor shown and its colours the
// defaults, whatever the frames before the interrupt left.
void ExpectTerminalUsable(const TerminalRun& run) {
  ASSERT_FALSE(run.Shown.empty()) << "nothing was shown before the interrupt";
  TerminalReplay replay = StartReplay();
  ReplayBytes(replay, run.Shown);
  EXPECT_TRUE(replay.CursorVisible);
  EXPECT_EQ(ReplayAttribute(replay), -1) << "the terminal is left in PC colours";
  const size_t reset = run.Shown.rfind(TerminalResetBytes);
  ASSERT_NE(reset, std::string::npos) << "no reset was sent";
  // Nothing that sets colours or hides the cursor comes after the reset.
  EXPECT_EQ(run.Shown.find('\x1b', reset + sizeof TerminalResetBytes - 1), std::string::npos);
}

void ExpectEndedBy(const TerminalRun& run, int signalNumber) {
  EXPECT_TRUE(WIFSIGNALED(run.Status)) << "status " << run.Status;
  if (WIFSIGNALED(run.Status)) {
    EXPECT_EQ(WTERMSIG(run.Status), signalNumber);
  }
  EXPECT_EQ(ReadWholeFile(run.ErrorsPath), "");
  unlink(run.ErrorsPath.c_str());
}

// The path of the open file `fd` of process `pid`.
std::string OpenFilePath(pid_t pid, uint64_t fd) {
  char link[PATH_MAX];
  const std::string name = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t n = readlink(name.c_str(), link, sizeof link);
  return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
}

bool IsWriteCall(uint64_t number) {
  for (const long call : {SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev, SYS_pwritev2}) {
    if (number == static_cast<uint64_t>(call)) return true;
  }
  return false;
}

bool IsReadCall(uint64_t number) {
  for (const long call : {SYS_read, SYS_pread64, SYS_readv, SYS_preadv, SYS_preadv2}) {
    if (number == static_cast<uint64_t>(call)) return true;
  }
  return false;
}

// Lets a program started traced run, system call by system call, until its
// main thread is about to write into (or, with `reads`, read from) an open
// file whose path `isTarget` accepts; then sends it `signalNumber` and lets
// it go on untraced, the call first. Reads the terminal all the while, so
// that the program never waits for it. False when the program ends first.
bool SignalAtFirstWrite(TerminalRun& run, const std::function<bool(const std::string&)>& isTarget,
                        int signalNumber, bool reads = false) {
  // Each stop of the program comes as a SIGCHLD, read here from a descriptor.
  sigset_t childSignal, saved;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  sigprocmask(SIG_BLOCK, &childSignal, &saved);
  const int stops = signalfd(-1, &childSignal, SFD_NONBLOCK | SFD_CLOEXEC);
  bool signalled = false;
  bool going = stops >= 0 && ptrace(PTRACE_SYSCALL, run.Pid, nullptr, nullptr) == 0;
  for (int rounds = 0; going && !signalled && rounds < 100000; ++rounds) {
    struct pollfd p[2] = {{run.Master, POLLIN, 0}, {stops, POLLIN, 0}};
    if (poll(p, 2, 100) < 0 && errno != EINTR) break;
    if (p[0].revents != 0) ReadTerminal(run, 0);
    signalfd_siginfo info;
    while (read(stops, &info, sizeof info) > 0) {
    }
    int status = 0;
    while (going && !signalled && waitpid(run.Pid, &status, WNOHANG) == run.Pid) {
      if (!WIFSTOPPED(status)) {
        run.Status = status;  // it has ended
        going = false;
        break;
      }
      int passOn = 0;
      if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
        __ptrace_syscall_info call;
        if (ptrace(PTRACE_GET_SYSCALL_INFO, run.Pid, sizeof call, &call) > 0 &&
            call.op == PTRACE_SYSCALL_INFO_ENTRY &&
            (reads ? IsReadCall(call.entry.nr) : IsWriteCall(call.entry.nr)) &&
            isTarget(OpenFilePath(run.Pid, call.entry.args[0]))) {
          // Held at the listing's read, the scan has begun; the screen's
          // painter, a thread of its own, goes on and shows it: the signal
          // comes once the terminal has something (or after five seconds).
          for (int wait = 0; reads && run.Shown.empty() && wait < 50; ++wait) {
            ReadTerminal(run, 100);
          }
          kill(run.Pid, signalNumber);
          ptrace(PTRACE_DETACH, run.Pid, nullptr, nullptr);
          signalled = true;
          break;
        }
      } else {
        passOn = WSTOPSIG(status);  // a signal for the program
      }
      going = ptrace(PTRACE_SYSCALL, run.Pid, nullptr, passOn) == 0;
    }
  }
  if (stops >= 0) close(stops);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  return signalled;
}

const char* SignalName(int signalNumber) {
  return signalNumber == SIGINT ? "SIGINT" : "SIGTERM";
}

TEST(InterruptedRun, DuringTheScan) {
  // The signal comes as the run is about to read the listing, with the scan
  // in the run's own thread (which alone is traced), whatever the
  // machine's speed: the scan has begun, though the screen may not show it
  // yet. (A sparse listing of gigabytes once made the scan
  // long; its holes are passed over unread now.)
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(SignalName(signalNumber));
    Board board("  C:\\PCB\\DIR\\HUGE | A listing that takes long to read\n");
    WriteFile(board.Path("pcb/dir/HUGE"),
              MakeListingEntry("A.ZIP", "100", "05-17-94", "A") + "\r\n");
    const std::string listing = std::filesystem::canonical(board.Path("pcb/dir/HUGE")).string();
    setenv("LISTPAGE_THREADS", "1", 1);
    TerminalRun run;
    const bool started =
        StartInTerminal(run, board.Folder.Path(), {"0", "C:\\PCB\\CNAMES.DAT"}, true);
    unsetenv("LISTPAGE_THREADS");
    ASSERT_TRUE(started);
    const bool caught = SignalAtFirstWrite(
        run, [&](const std::string& path) { return path == listing; }, signalNumber, true);
    WaitForEnd(run);
    ASSERT_TRUE(caught) << "the listing's read was not seen";
    ExpectEndedBy(run, signalNumber);
    ExpectTerminalUsable(run);
    EXPECT_EQ(board.Menu(), OldMenu);
    EXPECT_TRUE(TemporaryFiles(board.Folder.Path()).empty());
  }
}

// Every directory of a list as long as the table allows, so that the menu
// takes a while to write.
void WriteLongestDirectoryList(const Board& board) {
  const std::vector<DirectoryEntry> directories(32766, DirectoryEntry{"", "A directory"});
  WriteFile(board.Path("pcb/gen/dir.lst"), MakeDirectoryList(directories));
}

TEST(InterruptedRun, DuringTheMenuWrite) {
  // The signal comes as the run is about to write its first bytes into the
  // temporary menu (while it scans, for a menu of many pages), or into the
  // menu itself. Replaced through a temporary file, the old menu stays and
  // the temporary file goes. Written in place
  // (a menu with a second name), the interrupt waits for the write to end:
  // the whole new menu stays, never a mix.
  const struct {
    const char* What;
    bool InPlace;
  } ways[] = {{"replaced", false}, {"in place", true}};
  for (const auto& way : ways) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(way.What) + ", " + SignalName(signalNumber));
      Board board("");
      WriteLongestDirectoryList(board);
      const std::string folder = std::filesystem::canonical(board.Path("pcb/gen")).string();
      const std::string menu = folder + "/dirmenu";
      if (way.InPlace) {
        ASSERT_EQ(link(menu.c_str(), board.Path("pcb/gen/menu-too").c_str()), 0);
      }
      const auto isTarget = [&](const std::string& path) {
        if (way.InPlace) return path == menu;
        return path.rfind(folder + "/", 0) == 0 && path.size() > 4 &&
               path.compare(path.size() - 4, 4, ".tmp") == 0;
      };

      TerminalRun run;
      ASSERT_TRUE(StartInTerminal(run, board.Folder.Path(), {"0", "C:\\PCB\\CNAMES.DAT"}, true));
      const bool caught = SignalAtFirstWrite(run, isTarget, signalNumber);
      WaitForEnd(run);
      ASSERT_TRUE(caught) << "the menu write was not seen";
      ExpectEndedBy(run, signalNumber);
      // A replaced menu's rows go to the temporary file from early in the
      // scan on, maybe before the first frame: a terminal that was shown
      // nothing is as it was.
      if (way.InPlace || !run.Shown.empty()) ExpectTerminalUsable(run);
      if (way.InPlace) {
        // A run to the end writes the same menu: the interrupted one was whole.
        const std::string interrupted = board.Menu();
        const ProgramResult again =
            RunProgram(ListpageBinary, {"0", "C:\\PCB\\CNAMES.DAT"}, board.Folder.Path());
        EXPECT_EQ(again.ExitStatus, 0);
        EXPECT_NE(interrupted, OldMenu);
        EXPECT_TRUE(interrupted == board.Menu())
            << "a menu of " << interrupted.size() << " bytes, not " << board.Menu().size();
        EXPECT_TRUE(ReadWholeFile(board.Path("pcb/gen/menu-too")) == interrupted);
      } else {
        EXPECT_EQ(board.Menu(), OldMenu);
      }
      EXPECT_TRUE(TemporaryFiles(board.Folder.Path()).empty());
    }
  }
}

// --- A listing that changes while it is read ---

struct Call {
  std::string Line;
  int16_t EndFlag;
};

// The lines of `content` as the reader hands them out (lines of ChunkSize
// characters or more cut to their first ChunkSize).
std::vector<std::string> LinesOf(const std::string& content) {
  std::vector<std::string> lines;
  size_t position = 0;
  for (;;) {
    const size_t cr = content.find('\r', position);
    if (cr == std::string::npos) return lines;
    lines.push_back(content.substr(position, std::min<size_t>(cr - position, ChunkSize)));
    position = cr + 2;
  }
}

// Reads `path` with ReadLine to its end; after the first call, `change`
// is done to the file. Gives the calls, or stops after far too many.
template <typename Change>
std::vector<Call> ReadChanging(const std::string& path, Change change) {
  // The listing by its name in its folder, as a board names one.
  const InFolder inFolder(path.substr(0, path.rfind('/')));
  const std::string name = path.substr(path.rfind('/') + 1);
  BoardFiles files(SystemHost());
  LineReader reader;
  std::vector<Call> calls;
  int16_t endFlag = 7;
  do {
    const std::string_view line = ReadLine(files, reader, name, endFlag);
    calls.push_back({std::string(line), endFlag});
    if (calls.size() == 1) change();
  } while (endFlag == 0 && calls.size() < 100000);
  return calls;
}

std::string ListingOfLines(size_t lineLength, size_t total) {
  std::string content;
  for (int i = 0; content.size() < total; ++i) {
    content += std::string(lineLength, static_cast<char>('a' + i % 26)) + "\r\n";
  }
  return content;
}

// Every line handed out before the end was a line of the file as it was,
// in its order; the text that came with the end is the start of the next.
void ExpectLinesOfTheOriginal(const std::vector<Call>& calls, const std::string& original) {
  const std::vector<std::string> lines = LinesOf(original);
  ASSERT_FALSE(calls.empty());
  ASSERT_EQ(calls.back().EndFlag, -1) << "the reader never reached the end";
  ASSERT_LE(calls.size() - 1, lines.size());
  for (size_t i = 0; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].EndFlag, 0);
    EXPECT_EQ(calls[i].Line, lines[i]) << "line " << i + 1;
  }
  const std::string& last = calls.back().Line;
  if (calls.size() - 1 < lines.size()) {
    EXPECT_EQ(lines[calls.size() - 1].compare(0, last.size(), last), 0);
  }
}

TEST(ChangingListing, ShrinkingListingEndsWhereTheFileNowEnds) {
  TempFolder folder;
  const std::string path = folder.Path() + "/LISTING";
  // Short lines, lines that straddle chunks, and lines longer than a chunk.
  for (const size_t lineLength : {100, 8190, 9000}) {
    const std::string original = ListingOfLines(lineLength, 40000);
    for (const long newSize : {0L, 1L, 100L, 8191L, 8192L, 8193L, 12000L, 30000L}) {
      SCOPED_TRACE("lines of " + std::to_string(lineLength) + ", cut to " +
                   std::to_string(newSize));
      WriteFile(path, original);
      const std::vector<Call> calls =
          ReadChanging(path, [&] { ASSERT_EQ(truncate(path.c_str(), newSize), 0); });
      ExpectLinesOfTheOriginal(calls, original);
    }
  }
}

TEST(ChangingListing, ListingThatDisappearsOrIsReplacedIsReadAsItWas) {
  TempFolder folder;
  const std::string path = folder.Path() + "/LISTING";
  const std::string original = ListingOfLines(1000, 50000);
  const std::string other = folder.Path() + "/OTHER";
  const struct {
    const char* What;
    std::function<void()> Change;
  } changes[] = {
      {"removed", [&] { unlink(path.c_str()); }},
      {"replaced",
       [&] {
         WriteFile(other, ListingOfLines(10, 500));
         rename(other.c_str(), path.c_str());
       }},
      {"grown",
       [&] { std::ofstream(path, std::ios::app | std::ios::binary) << std::string(20000, 'X'); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.What);
    WriteFile(path, original);
    const std::vector<Call> calls = ReadChanging(path, c.Change);
    // The open file is read to the length it had when it was opened.
    ASSERT_EQ(calls.size(), LinesOf(original).size() + 1);
    ExpectLinesOfTheOriginal(calls, original);
  }
}

TEST(ChangingListing, ListingCutAndRefilledStillEnds) {
  // Cut short and then written again with other bytes: whatever the reader
  // then hands out, it reaches the end, and a line is never longer than a
  // chunk nor holds a CR.
  TempFolder folder;
  const std::string path = folder.Path() + "/LISTING";
  for (const std::string& refill :
       {std::string(50000, 'X'), std::string(50000, '\r'), ListingOfLines(8191, 50000)}) {
    WriteFile(path, ListingOfLines(9000, 40000));
    const std::vector<Call> calls = ReadChanging(path, [&] {
      ASSERT_EQ(truncate(path.c_str(), 100), 0);
      std::ofstream(path, std::ios::app | std::ios::binary) << refill;
    });
    ASSERT_EQ(calls.back().EndFlag, -1);
    for (const Call& call : calls) {
      EXPECT_LE(call.Line.size(), static_cast<size_t>(ChunkSize));
      EXPECT_EQ(call.Line.find('\r'), std::string::npos);
    }
  }
}

}  // namespace
