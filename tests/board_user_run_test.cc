// Runs the real listpage and listpage-check as root on boards whose folder
// belongs to another user: the run acts as that user (what it creates is
// that user's, what that user may not write stays untouched), a board of
// root's and LISTPAGE_RUN_AS=root keep root, and a run that cannot stop
// being root does nothing at all. Every test here needs root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_user.h"
#include "tests/file_attributes.h"
#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "tests/tree_snapshot.h"
#include "tools/board_builder.h"

namespace {

const std::string ListpageBinary = LISTPAGE_BINARY;
const std::string CheckBinary = LISTPAGE_CHECK_BINARY;
const char OldMenu[] = "the old menu\r\n";
const std::vector<std::string> Conference0 = {"0", "C:\\PCB\\CNAMES.DAT"};
const std::vector<std::string> Conference1 = {"1", "C:\\PCB\\CNAMES.DAT"};

// Conference 0 has no menu yet, conference 1 a menu of root's that nobody
// else may write. DIR1 is missing; DIR2 is missing in a folder that only
// root's group may write; DIR3 is missing in pcb/group, which a test makes
// where it needs it.
const char BoardText[] = R"(board-title Board User
conference-file pcb/cnames.dat
conference 0
  name Created Menu
  upload-listing C:\PCB\DIR\UP
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\DIR.LST
conference 1
  name Root's Menu
  upload-listing C:\PCB\DIR\UP
  menu-file C:\PCB\GEN\ROOTMENU
  directory-list C:\PCB\GEN\DIR.LST
listing pcb/dir/up
  + NEW.ZIP 42 06-01-95 New upload
file pcb/gen/rootmenu
  | the old menu
directory-list pcb/gen/dir.lst
  C:\PCB\DIR\DIR1 | Missing
  C:\PCB\ROOTS\DIR2 | Only root's group may write here
  C:\PCB\GROUP\DIR3 | Only one group may write here
)";

// The board that `text` describes (BoardText unless a test says otherwise),
// every entry owned by `uid`:`gid`; BoardText's pcb/gen/rootmenu is root's
// (mode 0644), and so is pcb/roots (mode 0770).
struct Board {
  TempFolder Folder;
  Board(uint32_t uid, uint32_t gid, const char* text = BoardText) {
    std::string error;
    EXPECT_TRUE(BuildBoard(text, Folder.Path(), error)) << error;
    EXPECT_EQ(lchown(Folder.Path().c_str(), uid, gid), 0);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(Folder.Path(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      EXPECT_EQ(lchown(it->path().c_str(), uid, gid), 0);
    }
    if (text != BoardText) return;
    EXPECT_EQ(lchown(Path("pcb/gen/rootmenu").c_str(), 0, 0), 0);
    EXPECT_EQ(chmod(Path("pcb/gen/rootmenu").c_str(), 0644), 0);
    EXPECT_EQ(mkdir(Path("pcb/roots").c_str(), 0770), 0);
    EXPECT_EQ(chmod(Path("pcb/roots").c_str(), 0770), 0);
  }
  std::string Path(const std::string& relative) const { return Folder.Path() + "/" + relative; }
};

// "uid:gid" of what `path` names, "missing" when nothing.
std::string OwnerOf(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return "missing";
  return std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid);
}

std::string Owner(int64_t uid, int64_t gid) {
  return std::to_string(uid) + ":" + std::to_string(gid);
}

// The user that the rules make of a folder of `uid`:`folderGid` for a run
// started as root, with this host's /etc/passwd and /etc/group.
RunUser BoardUserOf(uint32_t uid, uint32_t folderGid) {
  RunUserFacts facts;
  facts.StartedAsRoot = true;
  facts.FolderKnown = true;
  facts.FolderUid = uid;
  facts.FolderGid = folderGid;
  facts.PasswdText = ReadWholeFile("/etc/passwd");
  facts.GroupText = ReadWholeFile("/etc/group");
  return ChooseRunUser(facts);
}

// The first uid from 1234 on without an entry in /etc/passwd.
uint32_t UidWithoutEntry() {
  uint32_t uid = 1234;
  while (!BoardUserOf(uid, uid).Name.empty()) ++uid;
  return uid;
}

// Sets an environment variable for the programs that a test runs.
struct ScopedVariable {
  std::string Name;
  ScopedVariable(const std::string& name, const char* value) : Name(name) {
    if (value != nullptr) setenv(name.c_str(), value, 1);
  }
  ~ScopedVariable() { unsetenv(Name.c_str()); }
};

// listpage-check's --json report, and the line of its text report that
// names the user.
struct CheckedUser {
  nlohmann::json User;
  std::string Line;
  std::string Verdict;
  int ExitStatus = -1;
};

CheckedUser CheckUser(const std::string& folder, const std::string& program,
                      const std::vector<std::string>& leading) {
  CheckedUser checked;
  std::vector<std::string> text = leading;
  text.insert(text.end(), Conference0.begin(), Conference0.end());
  std::vector<std::string> json = leading;
  json.push_back("--json");
  json.insert(json.end(), Conference0.begin(), Conference0.end());
  const ProgramResult report = RunProgram(program, text, folder);
  checked.ExitStatus = report.ExitStatus;
  std::istringstream lines(report.Output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("runs as ", 0) == 0) checked.Line = line;
    if (!line.empty()) checked.Verdict = line;
  }
  const nlohmann::json document =
      nlohmann::json::parse(RunProgram(program, json, folder).Output, nullptr, false);
  if (document.is_object() && document.contains("user")) checked.User = document["user"];
  return checked;
}

#define SKIP_UNLESS_ROOT() \
  if (geteuid() != 0)      \
  GTEST_SKIP() << "needs root: the run switches to the board's user only from root"

TEST(BoardUserRun, RunActsAsTheOwnerOfTheBoardFolder) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  // nobody's gid comes from its passwd entry, not from the folder.
  const RunUser nobody = BoardUserOf(65534, stranger);
  const struct {
    const char* What;
    uint32_t FolderUid;
    uint32_t FolderGid;
    const char* RunAs;  // LISTPAGE_RUN_AS, or none
    int64_t Uid;        // whom the run acts as
    int64_t Gid;
    const char* Kind;
    std::string Made;  // the owner of what the run makes: its folder's, where it may give it
  } cases[] = {
      {"uid without a passwd entry: the folder's gid", stranger, stranger, nullptr, stranger,
       stranger, "board user", Owner(stranger, stranger)},
      // nobody is no member of the folder's group, so cannot give it.
      {"nobody: the gid of its passwd entry", 65534, stranger, nullptr, 65534, nobody.Gid,
       "board user", Owner(65534, nobody.Gid)},
      {"a board of root's stays root's", 0, 0, nullptr, 0, 0, "root", Owner(0, 0)},
      {"LISTPAGE_RUN_AS=root keeps root", stranger, stranger, "root", 0, 0, "root by request",
       Owner(stranger, stranger)},
      {"another value of LISTPAGE_RUN_AS does not", stranger, stranger, "ROOT", stranger, stranger,
       "board user", Owner(stranger, stranger)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    if (c.FolderUid == 65534 && nobody.Name != "nobody") {
      ADD_FAILURE() << "no user nobody (65534) in /etc/passwd";
      continue;
    }
    Board board(c.FolderUid, c.FolderGid);
    ScopedVariable runAs("LISTPAGE_RUN_AS", c.RunAs);
    const std::string owner = Owner(c.Uid, c.Gid);

    // What listpage-check says, and then what the run does.
    const CheckedUser checked = CheckUser(board.Folder.Path(), CheckBinary, {});
    EXPECT_EQ(checked.User["kind"], c.Kind);
    EXPECT_EQ(checked.User["acts"], true);
    EXPECT_EQ(checked.User["uid"], c.Uid);
    EXPECT_EQ(checked.User["gid"], c.Gid);
    EXPECT_NE(checked.Line.find("uid " + std::to_string(c.Uid)), std::string::npos) << checked.Line;
    EXPECT_NE(checked.Line.find(", gid " + std::to_string(c.Gid) + ","), std::string::npos)
        << checked.Line;

    const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    EXPECT_EQ(OwnerOf(board.Path("pcb/dir/DIR1")), c.Made);
    EXPECT_EQ(OwnerOf(board.Path("pcb/gen/DIRMENU")), c.Made);
    // Only root may create in root's folder of mode 0770: the board's user
    // has none of root's groups.
    EXPECT_EQ(OwnerOf(board.Path("pcb/roots/DIR2")), c.Uid == 0 ? owner : "missing");

    // A menu of root's that its folder's owner may not write: root replaces
    // it, the board's user leaves it alone.
    EXPECT_EQ(RunProgram(ListpageBinary, Conference1, board.Folder.Path()).ExitStatus, 0);
    const std::string menu = ReadWholeFile(board.Path("pcb/gen/rootmenu"));
    if (c.Uid == 0) {
      EXPECT_NE(menu, OldMenu);
    } else {
      EXPECT_EQ(menu, OldMenu);
      EXPECT_EQ(OwnerOf(board.Path("pcb/gen/rootmenu")), "0:0");
    }
  }
}

// What a run makes (a missing listing created empty, a menu that was not
// there) belongs to the folder it is made in, as far as the run may give
// it; its mode is 0666 less the umask, as for any new file. listpage-check
// says whose each would be.
TEST(BoardUserRun, MadeFilesBelongToTheirFolderOwner) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  const uint32_t group = stranger + 1;  // a group that is not the stranger's own
  const uint32_t other = stranger + 2;  // another user, whose folders the stranger may write
  const mode_t mask = umask(0);
  umask(mask);
  const struct {
    const char* What;
    uint32_t BoardUid;   // of the board folder
    uint32_t FolderUid;  // of pcb/dir and pcb/gen, where the run makes its files
    uint32_t FolderGid;
    std::string Made;   // the owner of both made files
    std::string Words;  // what listpage-check says of them
  } cases[] = {
      {"root's board, folders of another user", 0, stranger, group, Owner(stranger, group),
       ", owned by uid " + std::to_string(stranger) + " and gid " + std::to_string(group) +
           ", its folder's owner and group"},
      // The stranger may give a file to no one else: its own, as ever.
      {"the board user in another user's folders", stranger, other, group,
       Owner(stranger, stranger), ", owned by the user it runs as"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Board board(c.BoardUid, stranger);
    for (const char* folder : {"pcb/dir", "pcb/gen"}) {
      ASSERT_EQ(lchown(board.Path(folder).c_str(), c.FolderUid, c.FolderGid), 0);
      ASSERT_EQ(chmod(board.Path(folder).c_str(), 0777), 0);
    }

    const ProgramResult report = RunProgram(CheckBinary, Conference0, board.Folder.Path());
    EXPECT_NE(report.Output.find("is missing; listpage creates it empty" + c.Words),
              std::string::npos)
        << report.Output;
    EXPECT_NE(report.Output.find("\n  a new file" + c.Words + "\n"), std::string::npos)
        << report.Output;
    std::vector<std::string> json = {"--json"};
    json.insert(json.end(), Conference0.begin(), Conference0.end());
    const nlohmann::json document = nlohmann::json::parse(
        RunProgram(CheckBinary, json, board.Folder.Path()).Output, nullptr, false);
    ASSERT_TRUE(document.is_object());
    const bool given = c.BoardUid == 0;
    EXPECT_EQ(document["menu"]["made_owner"]["folder_owner"], given);
    EXPECT_EQ(document["directories"][0]["made_owner"]["folder_owner"], given);
    if (given) {
      EXPECT_EQ(document["menu"]["made_owner"]["uid"], c.FolderUid);
      EXPECT_EQ(document["menu"]["made_owner"]["gid"], c.FolderGid);
    }

    const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    for (const char* made : {"pcb/dir/DIR1", "pcb/gen/DIRMENU"}) {
      SCOPED_TRACE(made);
      EXPECT_EQ(OwnerOf(board.Path(made)), c.Made);
      struct stat info;
      ASSERT_EQ(stat(board.Path(made).c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
    }
    // The board's own run then appends to and rewrites them as it may.
    EXPECT_EQ(RunProgram(ListpageBinary, Conference0, board.Folder.Path()).ExitStatus, 0);
    EXPECT_EQ(OwnerOf(board.Path("pcb/gen/DIRMENU")), c.Made);
  }
}

// The gid of nogroup in /etc/group, else the kernel's overflow gid, else
// 65534, read here as a sysop would look them up.
uint32_t OverflowGidOfThisHost() {
  std::istringstream groups(ReadWholeFile("/etc/group"));
  std::string line;
  while (std::getline(groups, line)) {
    if (line.rfind("nogroup:", 0) != 0) continue;
    const size_t gid = line.find(':', line.find(':') + 1) + 1;
    const unsigned long value = std::stoul(line.substr(gid));
    if (value != 0) return static_cast<uint32_t>(value);
  }
  const std::string kernel = ReadWholeFile("/proc/sys/kernel/overflowgid");
  if (!kernel.empty() && std::stoul(kernel) != 0) return static_cast<uint32_t>(std::stoul(kernel));
  return 65534;
}

// A uid without an entry whose folder's group is root's runs in the
// overflow group, with none of root's: a root:root 0664 file of the board
// stays as it was, and listpage-check's runs-as line says so.
TEST(BoardUserRun, UidWithoutEntryInRootsGroupRunsInTheOverflowGroup) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  const uint32_t overflow = OverflowGidOfThisHost();
  Board board(stranger, 0);
  // Root's group may write this menu; the board's user must not.
  ASSERT_EQ(chmod(board.Path("pcb/gen/rootmenu").c_str(), 0664), 0);

  const CheckedUser checked = CheckUser(board.Folder.Path(), CheckBinary, {});
  EXPECT_EQ(checked.User["kind"], "board user");
  EXPECT_EQ(checked.User["gid"], overflow);
  EXPECT_EQ(checked.User["groups"], nlohmann::json(std::vector<uint32_t>{overflow}));
  EXPECT_EQ(checked.User["overflow_group"], true);
  EXPECT_NE(checked.Line.find("uid " + std::to_string(stranger) + " (not in /etc/passwd), gid " +
                              std::to_string(overflow) +
                              " (the overflow group: never root's group 0), groups " +
                              std::to_string(overflow) + " ("),
            std::string::npos)
      << checked.Line;

  const ProgramResult result = RunProgram(ListpageBinary, Conference1, board.Folder.Path());
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Errors, "");
  EXPECT_EQ(ReadWholeFile(board.Path("pcb/gen/rootmenu")), OldMenu);
  EXPECT_EQ(OwnerOf(board.Path("pcb/gen/rootmenu")), "0:0");
  // What it makes is no file of root's group either: the stranger may not
  // give its folder's group 0.
  EXPECT_EQ(OwnerOf(board.Path("pcb/dir/DIR1")), Owner(stranger, overflow));
}

TEST(BoardUserRun, RunHasTheSupplementaryGroupsOfTheBoardsUser) {
  SKIP_UNLESS_ROOT();
  // A user of this host with a group besides its own, and none of root's.
  RunUser member;
  std::istringstream passwd(ReadWholeFile("/etc/passwd"));
  std::string line;
  while (member.Groups.size() < 2 && std::getline(passwd, line)) {
    std::istringstream fields(line);
    std::string name, password, uid;
    if (!std::getline(fields, name, ':') || !std::getline(fields, password, ':') ||
        !std::getline(fields, uid, ':') || uid.empty() ||
        uid.find_first_not_of("0123456789") != std::string::npos || uid == "0") {
      continue;
    }
    const RunUser user = BoardUserOf(static_cast<uint32_t>(std::stoul(uid)), 0);
    if (std::find(user.Groups.begin(), user.Groups.end(), 0u) == user.Groups.end()) member = user;
  }
  if (member.Groups.size() < 2) {
    GTEST_SKIP() << "no user in /etc/passwd has a group in /etc/group besides its own";
  }
  const uint32_t uid = static_cast<uint32_t>(member.Uid);
  const uint32_t gid = static_cast<uint32_t>(member.Gid);
  const uint32_t group = member.Groups.back();
  SCOPED_TRACE(member.Name + " and its group " + std::to_string(group));

  Board board(uid, gid);
  // A folder that only root and the members of `group` may write.
  ASSERT_EQ(mkdir(board.Path("pcb/group").c_str(), 0770), 0);
  ASSERT_EQ(chown(board.Path("pcb/group").c_str(), 0, group), 0);
  ASSERT_EQ(chmod(board.Path("pcb/group").c_str(), 0770), 0);

  const CheckedUser checked = CheckUser(board.Folder.Path(), CheckBinary, {});
  EXPECT_EQ(checked.User["name"], member.Name);
  EXPECT_EQ(checked.User["groups"], nlohmann::json(member.Groups));

  EXPECT_EQ(RunProgram(ListpageBinary, Conference0, board.Folder.Path()).ExitStatus, 0);
  EXPECT_EQ(OwnerOf(board.Path("pcb/group/DIR3")), Owner(uid, gid));
  EXPECT_EQ(OwnerOf(board.Path("pcb/roots/DIR2")), "missing");
}

TEST(BoardUserRun, RunThatCannotStopBeingRootDoesNothing) {
  SKIP_UNLESS_ROOT();
  const std::string setpriv = "/usr/bin/setpriv";
  if (access(setpriv.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << setpriv << " here";
  const uint32_t stranger = UidWithoutEntry();
  // Without CAP_SETGID root cannot set the groups; without CAP_SETUID it
  // gets as far as the gid, and the uid fails.
  for (const char* capability : {"-setgid", "-setuid"}) {
    SCOPED_TRACE(capability);
    Board board(stranger, stranger);
    const TreeSnapshot before = SnapshotTree(board.Folder.Path(), true);
    std::vector<std::string> arguments = {"--bounding-set", capability, "--", ListpageBinary};
    arguments.insert(arguments.end(), Conference0.begin(), Conference0.end());
    const ProgramResult result = RunProgram(setpriv, arguments, board.Folder.Path());
    if (result.Errors.rfind("setpriv", 0) == 0) GTEST_SKIP() << result.Errors;
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Output, "") << "not even the line ends of a screen";
    EXPECT_EQ(result.Errors, "");
    EXPECT_TRUE(TreeChanges(before, SnapshotTree(board.Folder.Path(), true)).empty());
    EXPECT_EQ(OwnerOf(board.Path("pcb/dir/DIR1")), "missing");

    const CheckedUser checked =
        CheckUser(board.Folder.Path(), setpriv, {"--bounding-set", capability, "--", CheckBinary});
    EXPECT_EQ(checked.ExitStatus, 2);
    EXPECT_EQ(checked.User["acts"], false);
    EXPECT_EQ(checked.Verdict, "listpage would do nothing: started as root, it cannot become uid " +
                                   std::to_string(stranger) + ", who owns " + board.Folder.Path());
  }
}

// A board of one conference, its menu pcb/gen/dirmenu, whose listing DIR1
// is named as spelled, with a trailing dot, with a blank and a dot, and
// whose fourth row names wildcards; `moreRows` rows of DIR1 follow, for a
// menu of more bytes than a pipe holds.
std::string SafetyBoardText(int moreRows) {
  std::string text = R"(board-title Safe As Root
conference-file pcb/cnames.dat
conference 0
  name Safety
  upload-listing C:\PCB\DIR\UP
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\DIR.LST
listing pcb/dir/up
  + NEW.ZIP 42 06-01-95 New upload
listing pcb/dir/dir1
  + ONE.ZIP 100 06-01-95 One
  + TWO.ZIP 200 06-01-95 Two
file pcb/gen/dirmenu
  | the old menu
directory-list pcb/gen/dir.lst
  C:\PCB\DIR\DIR1 | As spelled
  C:\PCB\DIR\DIR1. | A trailing dot
  C:\PCB\DIR\DIR1 . | A blank and a dot
  C:\PCB\DIR\*.? | Wildcards
)";
  for (int i = 0; i < moreRows; ++i) text += "  C:\\PCB\\DIR\\DIR1 | More\n";
  return text;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// DOS reads "DIR1." and "DIR1 ." as DIR1, and a name with a wildcard names
// no file: nothing is made for either, and the wildcard row counts 0.
TEST(BoardUserRun, DosNamesCountTheFileTheyNameAndWildcardsNone) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  const std::string text = SafetyBoardText(0);
  Board board(stranger, stranger, text.c_str());
  const TreeSnapshot before = SnapshotTree(board.Folder.Path());
  const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Folder.Path());
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Errors, "");
  std::set<std::string> changed;
  for (const auto& [name, change] : TreeChanges(before, SnapshotTree(board.Folder.Path()))) {
    changed.insert(name);
  }
  EXPECT_EQ(changed, std::set<std::string>({"/pcb/gen/dirmenu"}));
  const std::string menu = ReadWholeFile(board.Path("pcb/gen/dirmenu"));
  EXPECT_EQ(CountOf(menu, "[        2]"), 3u) << "DIR1 in its three spellings";
  EXPECT_EQ(CountOf(menu, "[        0]"), 1u) << "the wildcards";
}

// A FIFO menu whose reader never reads takes what its buffer holds; the run
// gives it up after a few seconds and ends normally.
TEST(BoardUserRun, FifoMenuThatIsNeverReadEndsTheRun) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  const std::string text = SafetyBoardText(40);
  Board board(stranger, stranger, text.c_str());
  const std::string fifo = board.Path("pcb/gen/dirmenu");
  ASSERT_EQ(unlink(fifo.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(lchown(fifo.c_str(), stranger, stranger), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
#ifdef F_SETPIPE_SZ
  fcntl(reader, F_SETPIPE_SZ, 4096);
#endif
  const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Folder.Path());
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Errors, "");
  close(reader);
}

// A menu that is a link is followed only to a file of the link's owner
// within the board's folders; listpage-check shows where it leads and why
// it is left.
TEST(BoardUserRun, MenuLinkOutOfTheBoardIsLeftAlone) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  const struct {
    const char* What;
    uint32_t Owner;     // of the board and the link
    const char* RunAs;  // LISTPAGE_RUN_AS, or none
    const char* Why;
  } cases[] = {
      {"the board's user", stranger, nullptr,
       "the menu path is a link to a file of another owner than the link's"},
      {"root by request", stranger, "root",
       "the menu path is a link to a file of another owner than the link's"},
      {"a board of root's", 0, nullptr,
       "the menu path is a link that leads out of the board's folders ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempFolder outside;
    ASSERT_EQ(chmod(outside.Path().c_str(), 0755), 0);
    const std::string target = outside.Path() + "/profile.sh";
    WriteFile(target, "root's own file\n");
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    const std::string text = SafetyBoardText(0);
    Board board(c.Owner, c.Owner, text.c_str());
    const std::string menu = board.Path("pcb/gen/dirmenu");
    ASSERT_EQ(unlink(menu.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), menu.c_str()), 0);
    ASSERT_EQ(lchown(menu.c_str(), c.Owner, c.Owner), 0);
    ScopedVariable runAs("LISTPAGE_RUN_AS", c.RunAs);

    const ProgramResult report = RunProgram(CheckBinary, Conference0, board.Folder.Path());
    EXPECT_NE(
        report.Output.find("\n  a link to       " + target + "\n  listpage leaves it: " + c.Why),
        std::string::npos)
        << report.Output;
    std::vector<std::string> json = {"--json"};
    json.insert(json.end(), Conference0.begin(), Conference0.end());
    const nlohmann::json document = nlohmann::json::parse(
        RunProgram(CheckBinary, json, board.Folder.Path()).Output, nullptr, false);
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document["menu"]["link_target"], target);
    EXPECT_EQ(document["menu"]["action"], "leave");

    const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(ReadWholeFile(target), "root's own file\n");
    EXPECT_EQ(OwnerOf(target), "0:0");
    struct stat info;
    ASSERT_EQ(lstat(menu.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
  }
}

// A DOS path whose first folder no folder of the board holds is looked up
// from the host's own root: as root, on a board of root's, the run writes
// no menu and makes no listing there (the host's root is a board's folder
// only as the folder that holds the current folder), and listpage-check
// says why.
TEST(BoardUserRun, NothingIsWrittenFromTheHostRoot) {
  SKIP_UNLESS_ROOT();
  struct stat info;
  if (stat("/var/tmp", &info) != 0 || !S_ISDIR(info.st_mode)) GTEST_SKIP() << "no /var/tmp";
  // Short names: the record's fields are short.
  const std::string tag = "LP" + std::to_string(getpid());
  const std::string menu = "/var/tmp/" + tag + "M";
  const std::string listing = "/var/tmp/" + tag + "U";
  std::string text = SafetyBoardText(0);
  const auto replace = [&](const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
  };
  replace("upload-listing C:\\PCB\\DIR\\UP", "upload-listing C:\\VAR\\TMP\\" + tag + "U");
  replace("menu-file C:\\PCB\\GEN\\DIRMENU", "menu-file C:\\VAR\\TMP\\" + tag + "M");
  Board board(0, 0, text.c_str());
  if (board.Folder.Path().rfind("/var/", 0) == 0) GTEST_SKIP() << "the board lies under /var";
  // Not a board with a "var" folder of its own, which the rule would find.
  ASSERT_NE(stat((board.Folder.Path() + "/var").c_str(), &info), 0);

  const ProgramResult report = RunProgram(CheckBinary, Conference0, board.Folder.Path());
  EXPECT_NE(
      report.Output.find("listpage leaves it: the menu path lies outside the board's folders (" +
                         board.Folder.Path() + "), and listpage writes nothing outside them"),
      std::string::npos)
      << report.Output;
  EXPECT_NE(report.Output.find("it lies outside the board's folders (" + board.Folder.Path() +
                               "); listpage makes nothing outside them and counts 0 files"),
            std::string::npos)
      << report.Output;

  const TreeSnapshot before = SnapshotTree(board.Folder.Path());
  const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Folder.Path());
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Errors, "");
  EXPECT_TRUE(TreeChanges(before, SnapshotTree(board.Folder.Path())).empty());
  for (const std::string& outside : {menu, listing}) {
    EXPECT_NE(lstat(outside.c_str(), &info), 0) << outside << " was made";
    unlink(outside.c_str());
  }
}

// The new menu takes the old one's place with its ACL, its extended
// attributes, its mode and its owner.
TEST(BoardUserRun, MenuKeepsItsAclAndAttributes) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  const std::string text = SafetyBoardText(0);
  Board board(stranger, stranger, text.c_str());
  const std::string menu = board.Path("pcb/gen/dirmenu");
  if (!SetAttribute(menu, "user.note", "the sysop's note")) {
    GTEST_SKIP() << "this file system (" << board.Folder.Path() << ") takes no user attributes";
  }
  if (!SetAttribute(menu, "system.posix_acl_access", AclWithUserWriting(65534))) {
    GTEST_SKIP() << "this file system (" << board.Folder.Path() << ") takes no ACLs";
  }
  struct stat before;
  ASSERT_EQ(stat(menu.c_str(), &before), 0);
  ASSERT_EQ(before.st_mode & 07777, 0660u);
  const std::map<std::string, std::string> attributes = AttributesOf(menu);

  EXPECT_EQ(RunProgram(ListpageBinary, Conference0, board.Folder.Path()).ExitStatus, 0);
  struct stat after;
  ASSERT_EQ(stat(menu.c_str(), &after), 0);
  EXPECT_NE(ReadWholeFile(menu), OldMenu);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
  EXPECT_EQ(after.st_mode & 07777, 0660u);
  EXPECT_EQ(OwnerOf(menu), Owner(stranger, stranger));
  EXPECT_EQ(AttributesOf(menu), attributes);
}

}  // namespace

namespace board_folders {

// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A board kept in a folder of the host's own root, run from there, its
// records naming it from the drive's root ("C:\LP123\GEN\DIR.LST"): a board
// like any other, whose menu is written and whose missing listing is made.
TEST(BoardUserRun, BoardAtTheHostRootIsABoardLikeAnyOther) {
  SKIP_UNLESS_ROOT();
  const std::string tag = "LP" + std::to_string(getpid() % 100000);
  const std::string folder = "/" + tag;
  struct stat info;
  if (lstat(folder.c_str(), &info) == 0) GTEST_SKIP() << folder << " is there already";
  std::string text = Replaced(SafetyBoardText(0), "C:\\PCB\\", "C:\\" + tag + "\\");
  text = Replaced(text, " pcb/", " ");
  text += "  C:\\" + tag + "\\DIR\\NEW | Missing\n";
  std::string error;
  ASSERT_TRUE(BuildBoard(text, folder, error)) << error;
  const std::vector<std::string> words = {"0", "C:\\" + tag + "\\CNAMES.DAT"};

  const ProgramResult report = RunProgram(CheckBinary, words, folder);
  EXPECT_NE(report.Output.find("listpage would write the menu"), std::string::npos)
      << report.Output;
  const ProgramResult result = RunProgram(ListpageBinary, words, folder);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Errors, "");
  EXPECT_NE(ReadWholeFile(folder + "/gen/dirmenu").find("[        2]"), std::string::npos);
  EXPECT_EQ(lstat((folder + "/dir/NEW").c_str(), &info), 0) << "the missing listing is made";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Paths that leave the board by "..", and folder links on the way that
// lead to another user's folder: whatever the form, nothing is written or
// made there, and listpage-check says why (exit 2 for the menu).
TEST(BoardUserRun, NoPathFormWritesOutsideTheBoard) {
  SKIP_UNLESS_ROOT();
  struct stat info;
  if (stat("/var/tmp", &info) != 0 || !S_ISDIR(info.st_mode)) GTEST_SKIP() << "no /var/tmp";
  const uint32_t stranger = UidWithoutEntry();
  TempFolder others;
  ASSERT_EQ(chown(others.Path().c_str(), stranger, stranger), 0);
  WriteFile(others.Path() + "/dirmenu", OldMenu);
  ASSERT_EQ(chown((others.Path() + "/dirmenu").c_str(), stranger, stranger), 0);
  const std::string tag = "LP" + std::to_string(getpid() % 100000);
  const struct {
    const char* What;
    std::string Menu;     // the record's menu path
    std::string Listing;  // a missing listing's path, "" for none
    std::string Written;  // the file that must stay as it is, or not be made
    const char* Why;      // listpage-check's reason for the menu
  } cases[] = {
      {"a relative path", "..\\..\\..\\VAR\\TMP\\" + tag + "M",
       "..\\..\\..\\VAR\\TMP\\" + tag + "L", "/var/tmp/" + tag + "M",
       "the menu path lies outside the board's folders"},
      {"a folder link to another user's folder", "C:\\PCB\\OTHER\\DIRMENU", "C:\\PCB\\OTHER\\NEW",
       others.Path() + "/dirmenu", "on the menu's way leads to a folder of another owner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::string text =
        Replaced(SafetyBoardText(0), "menu-file C:\\PCB\\GEN\\DIRMENU", "menu-file " + c.Menu);
    text += "  " + c.Listing + " | Outside\n";
    Board board(0, 0, text.c_str());
    ASSERT_EQ(symlink(others.Path().c_str(), board.Path("pcb/other").c_str()), 0);
    const std::string before = lstat(c.Written.c_str(), &info) == 0 ? ReadWholeFile(c.Written) : "";

    const ProgramResult report = RunProgram(CheckBinary, Conference0, board.Folder.Path());
    EXPECT_EQ(report.ExitStatus, 2);
    EXPECT_NE(report.Output.find(c.Why), std::string::npos) << report.Output;
    const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    if (before.empty()) {
      EXPECT_NE(lstat(c.Written.c_str(), &info), 0) << c.Written << " was made";
    } else {
      EXPECT_EQ(ReadWholeFile(c.Written), before);
    }
    EXPECT_NE(lstat(("/var/tmp/" + tag + "L").c_str(), &info), 0);
    EXPECT_NE(lstat((others.Path() + "/NEW").c_str(), &info), 0);
    unlink(("/var/tmp/" + tag + "M").c_str());
    unlink(("/var/tmp/" + tag + "L").c_str());
  }
}

// A menu path that names a file the run reads, in any spelling: the input
// is kept, and listpage-check exits 2 naming the clash.
TEST(BoardUserRun, MenuThatNamesAnInputIsLeft) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  const struct {
    const char* What;
    const char* Menu;
    const char* File;  // the input, in the board's folder
  } cases[] = {
      {"the conference file", "C:\\PCB\\CNAMES.DAT", "pcb/cnames.dat"},
      {"the directory list", "\\PCB\\GEN\\.\\DIR.LST", "pcb/gen/dir.lst"},
      {"a listing", "PCB\\DIR\\DIR1", "pcb/dir/dir1"},
      {"the upload listing", "C:\\PCB\\DIR\\UP", "pcb/dir/up"},
      {"LISTPAGE.CNF", "LISTPAGE.CNF", "LISTPAGE.CNF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string text = Replaced(SafetyBoardText(0), "menu-file C:\\PCB\\GEN\\DIRMENU",
                                      std::string("menu-file ") + c.Menu);
    Board board(stranger, stranger, text.c_str());
    const std::string before = ReadWholeFile(board.Path(c.File));
    const ProgramResult report = RunProgram(CheckBinary, Conference0, board.Folder.Path());
    EXPECT_EQ(report.ExitStatus, 2);
    EXPECT_NE(report.Output.find("a file the run reads"), std::string::npos) << report.Output;
    const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(ReadWholeFile(board.Path(c.File)), before);
  }
}

// Run from a folder beside the board's, the menu "..\PCB\GEN\DIRMENU" is a
// link to DIRMENU.V2 beside it, of the same owner: the file it points to
// gets the menu, and the link stays.
TEST(BoardUserRun, MenuLinkBesideItGetsTheMenu) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  std::string text = Replaced(SafetyBoardText(0), "menu-file C:\\PCB\\GEN\\DIRMENU",
                              "menu-file ..\\PCB\\GEN\\DIRMENU");
  text += "file run/LISTPAGE.CNF\n  | Safe As Root\nfile pcb/gen/DIRMENU.V2\n  | the old menu\n";
  Board board(stranger, stranger, text.c_str());
  const std::string menu = board.Path("pcb/gen/dirmenu");
  ASSERT_EQ(unlink(menu.c_str()), 0);
  ASSERT_EQ(symlink("DIRMENU.V2", menu.c_str()), 0);
  ASSERT_EQ(lchown(menu.c_str(), stranger, stranger), 0);
  const std::vector<std::string> words = {"0", "..\\PCB\\CNAMES.DAT"};
  const ProgramResult result = RunProgram(ListpageBinary, words, board.Path("run"));
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_NE(ReadWholeFile(board.Path("pcb/gen/DIRMENU.V2")).find("[        2]"), std::string::npos);
  struct stat info;
  ASSERT_EQ(lstat(menu.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

}  // namespace board_folders

namespace sources {

// A file that is there and cannot be read by the board's user is no empty
// file: the run stops (for the conference file and the directory list
// before it shows or makes anything; for a listing it leaves the menu), and
// listpage-check exits 2 naming the file, its owner and mode, and the user.
// A mapped drive whose folder that user may not read is not ready.
TEST(BoardUserRun, WhatCannotBeReadIsNoEmptyFile) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  const struct {
    const char* What;
    const char* File;  // made root's, mode 0600 (a folder: 0700)
    bool Listing;      // a listing: the run scans the rest and leaves the menu
    const char* Cause;
  } cases[] = {
      {"the conference file", "pcb/cnames.dat", false,
       "the conference file \"C:\\PCB\\CNAMES.DAT\""},
      {"the directory list", "pcb/gen/dir.lst", false,
       "the directory list \"C:\\PCB\\GEN\\DIR.LST\""},
      {"a listing", "pcb/dir/dir1", true, "directory 1: listing \"C:\\PCB\\DIR\\DIR1\""},
      {"a mapped drive's folder", "cdrom", false, "names a folder that uid "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::string text = SafetyBoardText(0);
    text +=
        "  D:\\FILES\\CD1 | On the CD-ROM\nlisting cdrom/files/cd1\n  + CD.ZIP 5 06-01-95 On CD\n";
    Board board(stranger, stranger, text.c_str());
    const std::string file = board.Path(c.File);
    ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    ASSERT_EQ(chmod(file.c_str(), S_ISDIR(info.st_mode) ? 0700 : 0600), 0);
    ScopedVariable drive("LISTPAGE_DRIVE_D", board.Path("cdrom").c_str());

    const ProgramResult report = RunProgram(CheckBinary, Conference0, board.Folder.Path());
    EXPECT_EQ(report.ExitStatus, 2) << report.Output;
    EXPECT_NE(report.Output.find(c.Cause), std::string::npos) << report.Output;
    if (!S_ISDIR(info.st_mode)) {
      EXPECT_NE(report.Output.find("cannot be read by uid " + std::to_string(stranger) +
                                   " (it is owned by uid 0 gid 0, mode 0600)"),
                std::string::npos)
          << report.Output;
    }
    const TreeSnapshot before = SnapshotTree(board.Folder.Path(), true);
    const ProgramResult result = RunProgram(ListpageBinary, Conference0, board.Folder.Path());
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Errors, "");
    if (c.Listing) {
      EXPECT_EQ(ReadWholeFile(board.Path("pcb/gen/dirmenu")), "the old menu\r\n");
    } else {
      EXPECT_EQ(SnapshotTree(board.Folder.Path(), true), before);
    }
  }
}

// A folder on a listing's way that the board's user may not search is said
// to be that: listpage cannot tell whether the listing is there, and the
// check names the folder, its owner and mode, and the user.
TEST(BoardUserRun, FolderTheRunMayNotSearchIsNamed) {
  SKIP_UNLESS_ROOT();
  const uint32_t stranger = UidWithoutEntry();
  Board board(stranger, stranger);
  ASSERT_EQ(chown(board.Path("pcb/dir").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(board.Path("pcb/dir").c_str(), 0700), 0);
  const ProgramResult report = RunProgram(CheckBinary, Conference0, board.Folder.Path());
  const std::string folder = std::filesystem::canonical(board.Path("pcb/dir")).string();
  EXPECT_NE(report.Output.find("directory 1: listing \"C:\\PCB\\DIR\\DIR1\" (" + folder +
                               "/DIR1): the folder " + folder + " cannot be searched by uid " +
                               std::to_string(stranger) +
                               " (it is owned by uid 0 gid 0, mode 0700), so listpage cannot tell "
                               "whether the listing is there; it counts 0 files"),
            std::string::npos)
      << report.Output;
  EXPECT_EQ(report.Output.find("listpage cannot create it"), std::string::npos) << report.Output;
}

}  // namespace sources
