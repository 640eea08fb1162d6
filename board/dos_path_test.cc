#include "board/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/folder_index.h"
#include "tests/support/memory_host.h"
#include "tests/temp_folder.h"

namespace {

// A board folder with a few files, the test run from a folder below it.
struct DosPathTest : ::testing::Test {
  TempFolder temp;
  InFolder inFolder{temp.Path()};
  std::string board;  // temp.Path() as the current folder spells it

  void SetUp() override {
    char buffer[PATH_MAX];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    board = buffer;
  }

  // The run's index; a fresh one sees the tree as the test changed it.
  std::unique_ptr<FolderIndex> folders = std::make_unique<FolderIndex>(SystemHost());
  void FreshIndex() { folders = std::make_unique<FolderIndex>(SystemHost()); }
  ResolvedPath ResolveDosPath(const Text& path) { return ::ResolveDosPath(*folders, path); }
  Text ResolveHostPath(const Text& path) { return ::ResolveHostPath(*folders, path); }
  // Creates `hostPath` as a run does, through its index.
  void Create(const std::string& hostPath) {
    HostError error = HostError::None;
    const int fd = CreateFileForReading(*folders, hostPath, error);
    ASSERT_GE(fd, 0) << hostPath;
    SystemHost().Close(fd);
  }

  void Folder(const std::string& relative) {
    ASSERT_EQ(mkdir((board + "/" + relative).c_str(), 0777), 0) << relative;
    FreshIndex();
  }
  void File(const std::string& relative) {
    std::ofstream(board + "/" + relative, std::ios::binary) << "x";
    FreshIndex();
  }
  void Enter(const std::string& relative) {
    ASSERT_EQ(chdir((board + "/" + relative).c_str()), 0) << relative;
    FreshIndex();
  }
};

TEST_F(DosPathTest, EmptyAndNulEndedPaths) {
  EXPECT_EQ(ResolveHostPath(""), "");
  File("LIST");
  EXPECT_EQ(ResolveHostPath(Text("list\0junk", 9)), "LIST");
  EXPECT_EQ(ResolveHostPath(Text("\0LIST", 5)), "");
}

TEST_F(DosPathTest, RelativeAndHostPathsMatchLetterCase) {
  Folder("Sub");
  File("Sub/File.Txt");
  EXPECT_EQ(ResolveHostPath("sub\\FILE.TXT"), "Sub/File.Txt");
  EXPECT_EQ(ResolveHostPath("SUB/file.txt"), "Sub/File.Txt");
  // "." and a separator twice are worked out from the text, as DOS does.
  EXPECT_EQ(ResolveHostPath("./SUB//file.txt"), "Sub/File.Txt");
  // An absolute host path is a path from the drive's root to DOS ("/" is
  // DOS's separator too); the conference file's path as typed on the host
  // is taken from the host's root.
  EXPECT_EQ(ResolveDosPath(board + "/SUB/FILE.TXT").Route, PathRoute::AncestorRule);
  TakeBoardDrive(*folders, board + "/SUB/FILE.TXT");
  EXPECT_EQ(ResolveHostPath(board + "/SUB/FILE.TXT"), board + "/Sub/File.Txt");
  EXPECT_EQ(ResolveDosPath(board + "/SUB/FILE.TXT").Route, PathRoute::HostAbsolute);
  // Letters only: other bytes must match exactly.
  File("\xe9t\xe9");
  EXPECT_EQ(ResolveHostPath("\xc9T\xc9"), "\xc9T\xc9");
  EXPECT_EQ(ResolveHostPath("\xe9T\xe9"), "\xe9t\xe9");
}

TEST_F(DosPathTest, FirstMatchInBytewiseOrderUnlessSpelledExactly) {
  File("readme");
  File("ReadMe");
  File("README");
  EXPECT_EQ(ResolveHostPath("Readme"), "README");
  EXPECT_EQ(ResolveHostPath("ReadMe"), "ReadMe");
  EXPECT_EQ(ResolveHostPath("readme"), "readme");
}

TEST_F(DosPathTest, MissingNamesKeepTheirSpelling) {
  Folder("pcb");
  EXPECT_EQ(ResolveHostPath("PCB\\NewList"), "pcb/NewList");
  EXPECT_EQ(ResolveHostPath("PCB\\NoDir\\pcb\\New.Lst"), "pcb/NoDir/pcb/New.Lst");
  // A separator at the end parts nothing (DOS opens the file DIR\DIR1\ names).
  EXPECT_EQ(ResolveHostPath("a\\b\\"), "a/b");
}

TEST_F(DosPathTest, DriveRootIsTheNearestFolderHoldingTheFirstComponent) {
  Folder("PCB");
  Folder("PCB/MAIN");
  File("PCB/MAIN/CNAMES.@@@");
  Folder("work");
  Folder("work/deep");
  Enter("work/deep");
  const std::string cnames = board + "/PCB/MAIN/CNAMES.@@@";
  EXPECT_EQ(ResolveHostPath("C:\\PCB\\MAIN\\CNAMES.@@@"), cnames);
  EXPECT_EQ(ResolveHostPath("c:\\pcb\\main\\cnames.@@@"), cnames);
  EXPECT_EQ(ResolveHostPath("\\Pcb\\Main\\Cnames.@@@"), cnames);
  EXPECT_EQ(ResolveHostPath("D:pcb\\main\\cnames.@@@"), cnames);  // a drive makes it rooted
  EXPECT_EQ(ResolveHostPath("C:/PCB/MAIN/CNAMES.@@@"), cnames);
  EXPECT_EQ(ResolveHostPath("C:\\\\PCB\\MAIN\\CNAMES.@@@"), cnames);
  // Without drive or backslash the path is relative to the current folder.
  EXPECT_EQ(ResolveHostPath("PCB\\MAIN\\CNAMES.@@@"), "PCB/MAIN/CNAMES.@@@");
  // "." and ".." work as under DOS, and ".." in the drive's root stays there:
  // a path from the board's files does not climb out of its drive.
  EXPECT_EQ(ResolveHostPath("C:\\PCB\\.\\GEN\\..\\MAIN\\CNAMES.@@@"), cnames);
  EXPECT_EQ(ResolveHostPath("C:\\..\\..\\PCB\\MAIN\\CNAMES.@@@"), cnames);
  EXPECT_EQ(ResolveHostPath("C:\\PCB\\..\\..\\..\\PCB\\MAIN\\CNAMES.@@@"), cnames);
  // A single name from the root is its own first component.
  EXPECT_EQ(ResolveHostPath("C:\\pcb"), board + "/PCB");
  // The board's own drive without a separator goes from the current folder.
  EXPECT_EQ(ResolveHostPath("C:pcb"), "pcb");

  // The nearest folder wins, even when the rest of the path exists only in
  // a farther one.
  Folder("work/pcb");
  EXPECT_EQ(ResolveHostPath("C:\\PCB\\MAIN\\CNAMES.@@@"), board + "/work/pcb/MAIN/CNAMES.@@@");
  // A file counts as an entry too.
  File("work/deep/Pcb");
  EXPECT_EQ(ResolveHostPath("C:\\PCB\\MAIN"), board + "/work/deep/Pcb/MAIN");
}

TEST_F(DosPathTest, DriveRootIsTheHostRootWhereNoFolderHoldsTheName) {
  const std::string name = "Q" + std::to_string(getpid() % 10000000);
  EXPECT_EQ(ResolveHostPath("C:\\" + name + "\\File"), "/" + name + "/File");
  EXPECT_EQ(ResolveHostPath("C:\\"), "/");
  // The drive alone is its current folder, the run's own on the board's drive.
  EXPECT_EQ(ResolveHostPath("C:"), ".");
}

TEST_F(DosPathTest, ALookupNeverMakesANamePresent) {
  Folder("PCB");
  File("PCB/Other");
  for (int i = 0; i < 2; ++i) {
    const ResolvedPath missing = ResolveDosPath("C:\\PCB\\NEW.LST");
    EXPECT_EQ(missing.HostPath, board + "/PCB/NEW.LST");
    EXPECT_FALSE(missing.Found);
  }
  EXPECT_TRUE(ResolveDosPath("C:\\PCB\\OTHER").Found);
}

TEST_F(DosPathTest, AFileTheRunCreatesIsFoundInAnyCase) {
  Folder("pcb");
  File("pcb/dir1");
  // The folder's names are read here, before the new file exists.
  EXPECT_EQ(ResolveHostPath("PCB\\DIR1"), "pcb/dir1");
  Create("pcb/New.Lst");
  EXPECT_EQ(ResolveHostPath("PCB\\NEW.LST"), "pcb/New.Lst");
  // A bare name in the current folder takes the same way.
  Enter("pcb");
  EXPECT_EQ(ResolveHostPath("DIR1"), "dir1");
  EXPECT_EQ(ResolveHostPath("made"), "made");
  Create("Made");
  EXPECT_EQ(ResolveHostPath("made"), "Made");
}

// A name that its folder holds in several letter cases (an empty DIR13 that
// a run made, dir13 restored from a backup) is named with every entry it
// matches and the one the run takes: the name as written, else the first in
// bytewise order. A folder on the way counts as much as the last name; the
// folders looked in for the drive root do not.
TEST_F(DosPathTest, NamesInSeveralCasesAndTheOneTaken) {
  Folder("pcb");
  std::ofstream(board + "/pcb/DIR13") << "";
  std::ofstream(board + "/pcb/dir13") << "12345";
  std::ofstream(board + "/pcb/dir1") << "1";
  Folder("GEN");
  Folder("gen");
  File("gen/MENU");
  Folder("work");
  constexpr FileType Regular = FileType::RegularFile;
  constexpr FileType Directory = FileType::Folder;
  const struct {
    const char* DosPath;
    std::string HostPath;              // the one taken
    std::vector<std::string> Entries;  // every entry matched, of one name
    std::vector<FileType> Kinds;
  } cases[] = {
      {"..\\PCB\\DIR13", "../pcb/DIR13", {"../pcb/DIR13", "../pcb/dir13"}, {Regular, Regular}},
      {"..\\PCB\\dir13", "../pcb/dir13", {"../pcb/DIR13", "../pcb/dir13"}, {Regular, Regular}},
      {"..\\PCB\\Dir13", "../pcb/DIR13", {"../pcb/DIR13", "../pcb/dir13"}, {Regular, Regular}},
      {"..\\PCB\\DIR1", "../pcb/dir1", {}, {}},
      {"..\\gen\\menu", "../gen/MENU", {"../GEN", "../gen"}, {Directory, Directory}},
      {"..\\Gen\\menu", "../GEN/menu", {"../GEN", "../gen"}, {Directory, Directory}},
      {"C:\\PCB\\DIR13",
       board + "/pcb/DIR13",
       {board + "/pcb/DIR13", board + "/pcb/dir13"},
       {Regular, Regular}},
  };
  Enter("work");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.DosPath);
    std::vector<SeveralCases> several;
    const ResolvedPath resolved = ::ResolveDosPath(*folders, c.DosPath, several);
    EXPECT_EQ(resolved.HostPath, c.HostPath);
    // The run, which reads no folder where it need not, takes the same.
    FolderIndex run(SystemHost());
    EXPECT_EQ(::ResolveHostPath(run, c.DosPath), c.HostPath);
    if (c.Entries.empty()) {
      EXPECT_TRUE(several.empty());
      continue;
    }
    ASSERT_EQ(several.size(), 1u);
    std::vector<std::string> entries;
    std::vector<FileType> kinds;
    for (const NameInCase& entry : several[0].Entries) {
      entries.push_back(entry.HostPath);
      kinds.push_back(entry.Facts.Kind);
    }
    EXPECT_EQ(entries, c.Entries);
    EXPECT_EQ(kinds, c.Kinds);
    EXPECT_EQ(c.HostPath.rfind(several[0].Entries[several[0].Taken].HostPath, 0), 0u);
    if (kinds[0] == FileType::RegularFile) {
      EXPECT_EQ(several[0].Entries[0].Facts.Length, 0);
      EXPECT_EQ(several[0].Entries[1].Facts.Length, 5);
    }
  }
}

// Sets an environment variable for the length of a test.
struct EnvironmentVariable {
  std::string Name;
  EnvironmentVariable(const std::string& name, const std::string& value) : Name(name) {
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~EnvironmentVariable() { unsetenv(Name.c_str()); }
};

TEST_F(DosPathTest, MappedDrivesResolveUnderTheirFolder) {
  Folder("PCB");
  File("PCB/DIR1");
  Folder("cdrom");
  Folder("cdrom/Files");
  File("cdrom/Files/list1");
  Folder("Files");  // in the board's folder too, where unmapped drives find it
  Folder("work");
  Enter("work");
  const std::string cdrom = board + "/cdrom";
  const EnvironmentVariable d("LISTPAGE_DRIVE_D", cdrom);
  const EnvironmentVariable e("LISTPAGE_DRIVE_e", cdrom + "/");
  const EnvironmentVariable f("LISTPAGE_DRIVE_F", board + "/no-such-folder");
  const EnvironmentVariable g("LISTPAGE_DRIVE_G", "");
  const struct {
    const char* DosPath;
    std::string HostPath;
    PathRoute Route;
    bool Found;
  } cases[] = {
      {"D:\\FILES\\LIST1", cdrom + "/Files/list1", PathRoute::DriveMapping, true},
      {"d:\\files\\..\\..\\FILES\\.\\List1", cdrom + "/Files/list1", PathRoute::DriveMapping, true},
      {"D:FILES\\NEW", cdrom + "/Files/NEW", PathRoute::DriveMapping, false},
      {"D:\\", cdrom + "/", PathRoute::DriveMapping, true},
      {"D:", cdrom + "/", PathRoute::DriveMapping, true},
      {"E:\\Files\\LIST1", cdrom + "/Files/list1", PathRoute::DriveMapping, true},
      {"e:\\FILES", cdrom + "/Files", PathRoute::DriveMapping, true},
      // A mapping to a missing folder names nothing at all.
      {"F:\\FILES\\LIST1", "", PathRoute::DriveMapping, false},
      {"F:", "", PathRoute::DriveMapping, false},
      // An empty mapping is no mapping, and while others are mapped, G: is
      // neither mapped nor the board's own (C:): it names no file.
      {"G:\\PCB\\DIR1", "", PathRoute::NoSuchDrive, false},
      // The board's own drive, and a path without a letter, keep the
      // ancestor rule.
      {"C:\\PCB\\DIR1", board + "/PCB/DIR1", PathRoute::AncestorRule, true},
      {"C:\\FILES\\LIST1", board + "/Files/LIST1", PathRoute::AncestorRule, false},
      {"\\FILES\\LIST1", board + "/Files/LIST1", PathRoute::AncestorRule, false},
      {"..\\cdrom\\FILES\\LIST1", "../cdrom/Files/list1", PathRoute::Relative, true},
      // "/" parts names as "\\" does: from the board's drive's root.
      {"/NoRoot/x", "/NoRoot/x", PathRoute::AncestorRule, false},
  };
  for (const auto& c : cases) {
    const ResolvedPath resolved = ResolveDosPath(c.DosPath);
    EXPECT_EQ(resolved.HostPath, c.HostPath) << c.DosPath;
    EXPECT_EQ(resolved.Route, c.Route) << c.DosPath;
    EXPECT_EQ(resolved.Found, c.Found) << c.DosPath;
    EXPECT_EQ(resolved.DriveMissing, c.DosPath[0] == 'F') << c.DosPath;
  }
  EXPECT_EQ(ResolveDosPath("D:\\X").DriveFolder, cdrom);
}

// A board whose own drive is another than C: keeps the ancestor rule for
// that drive alone once a drive is mapped; with no mapping, every drive has it.
TEST(DriveRules, TheAncestorRuleServesTheBoardsOwnDrive) {
  const struct {
    const char* ConferenceFile;  // as the command line names it
    bool Mapped;                 // LISTPAGE_DRIVE_D set
    const char* DosPath;
    PathRoute Route;
    const char* HostPath;
  } cases[] = {
      {"C:\\PCB\\CNAMES", false, "E:\\PCB\\DIR1", PathRoute::AncestorRule, "/board/pcb/dir1"},
      {"C:\\PCB\\CNAMES", true, "C:\\PCB\\DIR1", PathRoute::AncestorRule, "/board/pcb/dir1"},
      {"C:\\PCB\\CNAMES", true, "E:\\PCB\\DIR1", PathRoute::NoSuchDrive, ""},
      {"C:\\PCB\\CNAMES", true, "D:\\DIR1", PathRoute::DriveMapping, "/cdrom/dir1"},
      {"e:\\PCB\\CNAMES", true, "E:\\PCB\\DIR1", PathRoute::AncestorRule, "/board/pcb/dir1"},
      {"e:\\PCB\\CNAMES", true, "C:\\PCB\\DIR1", PathRoute::NoSuchDrive, ""},
      // A conference file without a drive leaves C: the board's own.
      {"pcb/cnames", true, "c:\\PCB\\DIR1", PathRoute::AncestorRule, "/board/pcb/dir1"},
      {"pcb/cnames", true, "E:\\PCB\\DIR1", PathRoute::NoSuchDrive, ""},
      // Paths without a drive letter are on no drive of their own.
      {"pcb/cnames", true, "\\PCB\\DIR1", PathRoute::AncestorRule, "/board/pcb/dir1"},
      {"pcb/cnames", true, "pcb/dir1", PathRoute::Relative, "pcb/dir1"},
  };
  for (const auto& c : cases) {
    MemoryHost host;
    host.AddFile("/board/pcb/dir1", "");
    host.AddFile("/cdrom/dir1", "");
    if (c.Mapped) host.SetEnvironment("LISTPAGE_DRIVE_D", "/cdrom");
    FolderIndex folders(host);
    TakeBoardDrive(folders, c.ConferenceFile);
    const ResolvedPath resolved = ResolveDosPath(folders, c.DosPath);
    EXPECT_EQ(resolved.Route, c.Route) << c.ConferenceFile << " " << c.DosPath;
    EXPECT_EQ(resolved.HostPath, c.HostPath) << c.ConferenceFile << " " << c.DosPath;
  }
}

// Drive values as batch files write them: surrounding double quotes and
// trailing blanks are no part of the folder; the report still has the value.
TEST(DriveRules, QuotesAndTrailingBlanksAreNoPartOfTheFolder) {
  const struct {
    const char* Variable;
    const char* Value;
    const char* Folder;  // "" for no mapping
  } cases[] = {
      {"LISTPAGE_DRIVE_D", "/cdrom", "/cdrom"},
      {"LISTPAGE_DRIVE_D", "\"/cdrom\"", "/cdrom"},
      {"LISTPAGE_DRIVE_D", "/cdrom/ ", "/cdrom/"},
      {"LISTPAGE_DRIVE_D", "/cdrom \t ", "/cdrom"},
      {"LISTPAGE_DRIVE_D", "\"/cdrom \" ", "/cdrom"},
      {"LISTPAGE_DRIVE_d", "\"/cdrom\"", "/cdrom"},
      {"LISTPAGE_DRIVE_D", " /cdrom", " /cdrom"},  // a leading blank is cmd's too
      {"LISTPAGE_DRIVE_D", "\"/cdrom", "\"/cdrom"},
      {"LISTPAGE_DRIVE_D", "\"\"", ""},
      {"LISTPAGE_DRIVE_D", "   ", ""},
  };
  for (const auto& c : cases) {
    MemoryHost host;
    host.AddFile("/cdrom/dir1", "");
    host.SetEnvironment(c.Variable, c.Value);
    FolderIndex folders(host);
    const std::vector<DriveFacts> mappings = DriveMappings(folders);
    const ResolvedPath resolved = ResolveDosPath(folders, "D:\\DIR1");
    if (*c.Folder == '\0') {
      EXPECT_TRUE(mappings.empty()) << c.Value;
      EXPECT_EQ(resolved.Route, PathRoute::AncestorRule) << c.Value;
      continue;
    }
    ASSERT_EQ(mappings.size(), 1u) << c.Value;
    EXPECT_EQ(mappings[0].Letter, 'D');
    EXPECT_EQ(mappings[0].Variable, c.Variable);
    EXPECT_EQ(mappings[0].Value, c.Value);
    EXPECT_EQ(mappings[0].Folder, c.Folder);
    EXPECT_EQ(resolved.Drive.Folder, c.Folder);
    EXPECT_EQ(resolved.Drive.Variable, c.Variable);
    const bool folderExists = c.Folder[0] == '/';
    EXPECT_EQ(resolved.HostPath, folderExists ? "/cdrom/dir1" : "") << c.Value;
    EXPECT_EQ(mappings[0].Reach, folderExists ? DriveReach::Mapped : DriveReach::NotReady)
        << c.Value;
  }
}

// Names of every length up to 255 bytes, more than the index keeps in one
// block, each found from its upper-case spelling; a created file that
// differs from a read name only in case joins it.
// DOS drops the dots and blanks at the end of every name, and a name with
// a wildcard names no file at all.
TEST_F(DosPathTest, NamesAsDosReadsThem) {
  Folder("pcb");
  File("pcb/dir1");
  const struct {
    Text Dos;
    Text Host;
  } cases[] = {
      {"PCB\\DIR1.", "pcb/dir1"},
      {"PCB\\DIR1 .", "pcb/dir1"},
      // Blanks squeezed out first: "DIR1.." is a name DOS refuses, taken as
      // the host name it is.
      {"PCB\\DIR1. . ", "pcb/DIR1.."},
      {"PCB.\\DIR1", "pcb/dir1"},
      {"PCB \\DIR1", "pcb/dir1"},
      {"C:\\PCB..\\DIR1", "/PCB../DIR1"},
      {"PCB\\NEW. ", "pcb/NEW"},
      {"*.?", ""},
      {"PCB\\*", ""},
      {"PC?\\DIR1", ""},
      {"PCB\\DIR1\\*.*", ""},
      {"PCB\\..\\PCB\\DIR1", "pcb/dir1"},
      {"NOPE\\..\\PCB\\DIR1\\.", "pcb/dir1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveHostPath(c.Dos), c.Host) << c.Dos;
}

// A thread's path written as its last one was up to a plain name takes
// the last one's folder as it was resolved, and looks up the name alone:
// every such path resolves as it does in a fresh index.
TEST_F(DosPathTest, APathAfterOneWrittenAlikeResolvesAsAlone) {
  Folder("pcb");
  Folder("pcb/dir");
  for (const char* name : {"list", "list.txt", "Mixed", "multi", "MULTI", "19999.", "longlisti"}) {
    File(std::string("pcb/dir/") + name);
  }
  ASSERT_EQ(symlink("list", (board + "/pcb/dir/link").c_str()), 0);
  const struct {
    Text First;
    Text Then;
  } cases[] = {
      {"PCB\\DIR\\LIST", "PCB\\DIR\\MIXED"},      {"PCB\\DIR\\LIST", "PCB\\DIR\\MULTI"},
      {"PCB\\DIR\\LIST", "PCB\\DIR\\multi"},      {"PCB\\DIR\\LIST", "PCB\\DIR\\NEW"},
      {"PCB\\DIR\\LIST", "PCB\\DIR\\19999"},      {"C:\\PCB\\DIR\\LIST", "C:\\PCB\\DIR\\LINK"},
      {"PCB\\DIR\\LIST", "PCB\\DIR\\LIST.TXT"},   {"PCB\\DIR\\LIST", "PCB\\DIR\\LONGLISTING"},
      {"PCB\\DIR\\LIST", "PCB\\DIR\\DIR1."},      {"PCB\\DIR\\NOPE\\X", "PCB\\DIR\\NOPE\\Y"},
      {"\\PCB\\DIR\\LIST", "C:\\PCB\\DIR\\LIST"}, {"PCB/DIR/LIST", "PCB/DIR/MIXED"},
  };
  for (const auto& c : cases) {
    for (const bool reversed : {false, true}) {
      const Text& first = reversed ? c.Then : c.First;
      const Text& then = reversed ? c.First : c.Then;
      SCOPED_TRACE(first + " then " + then);
      FreshIndex();
      const ResolvedPath alone = ResolveDosPath(then);
      FreshIndex();
      ResolveDosPath(first);
      const ResolvedPath after = ResolveDosPath(then);
      EXPECT_EQ(after.HostPath, alone.HostPath);
      EXPECT_EQ(after.Found, alone.Found);
      EXPECT_EQ(after.RegularFile, alone.RegularFile);
      EXPECT_EQ(after.Route, alone.Route);
      EXPECT_EQ(after.DriveRoot, alone.DriveRoot);
      // Twice in a row, as the rows of one folder come.
      EXPECT_EQ(ResolveDosPath(then).HostPath, alone.HostPath);
    }
  }
}

// Windows's namespace spellings of a path name that path; of those
// namespaces nothing else names a file.
TEST_F(DosPathTest, NamespacePrefixesReadAsThePathTheySpell) {
  Folder("PCB");
  Folder("PCB/MAIN");
  File("PCB/MAIN/CNAMES.@@@");
  const std::string cnames = board + "/PCB/MAIN/CNAMES.@@@";
  const struct {
    Text Dos;
    Text Host;
  } cases[] = {
      {"\\\\?\\C:\\PCB\\MAIN\\CNAMES.@@@", cnames},
      {"\\\\.\\c:\\pcb\\main\\cnames.@@@", cnames},
      // A Windows path: its names stand as written, less a trailing dot.
      {"\\\\?\\C:\\PCB\\MAIN\\CNAMES.@@@.", cnames},
      {"\\\\?\\C:", ResolveHostPath("C:\\")},  // a Windows path is absolute
      {"\\\\?\\C:\\PCB\\*", ""},               // a wildcard after the prefix
      {"\\\\?\\PIPE\\X", ""},                  // no drive: "?" is a wildcard
      {"\\\\?\\C:PCB\\MAIN\\CNAMES.@@@", ""},  // no path Windows has
      {"\\?\\C:\\PCB\\MAIN\\CNAMES.@@@", ""},  // one backslash: no prefix
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveHostPath(c.Dos), c.Host) << c.Dos;
  // The drive is the one the path spells.
  EXPECT_EQ(DriveLetterOfPath("\\\\?\\d:\\FILES\\CD1"), 'D');
  EXPECT_EQ(DriveLetterOfPath("\\\\.\\UNC\\SERVER\\SHARE\\X"), '\0');
}

TEST_F(DosPathTest, LargeFoldersAreFoundInAnyCase) {
  Folder("big");
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    std::string name = "n" + std::to_string(i) + "_";
    name.resize(std::max<size_t>(name.size(), 1 + i % 255), 'x');
    std::ofstream(board + "/big/" + name) << "";
    names.push_back(name);
  }
  std::ofstream(board + "/big/Twin") << "";
  FreshIndex();
  // DOS reads no name longer than 8.3, so the index is asked itself.
  FolderCachePointer cache = MakeFolderCache();
  FolderLookup at(*cache, SystemHost(), board);
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string entry;
    ASSERT_TRUE(FindEntry(at, "big/", upper, entry)) << upper;
    ASSERT_EQ(entry, name);
  }
  std::string entry;
  EXPECT_FALSE(FindEntry(at, "big/", "N2000_", entry));
  // Through the path rules a long name is cut to 8.3, and found by its alias.
  EXPECT_EQ(ResolveHostPath("BIG\\N999_XXXXXXXX"), "big/N999_XXX");
  EXPECT_EQ(ResolveHostPath("BIG\\N999_X~1"), "big/" + names[999]);
  Create("big/TWIN");
  EXPECT_EQ(ResolveHostPath("BIG\\twin"), "big/TWIN");
  EXPECT_EQ(ResolveHostPath("BIG\\Twin"), "big/Twin");
}

// One folder reached as pcb/dir, through the link pcb/link and through
// pcb/gen/..: the index knows it by its identity, so a file made through
// one spelling is found through the others, and its names are read once,
// whichever threads look at once.
TEST(FolderIndexTest, OneFolderWhateverTheSpelling) {
  for (int threads : {1, 8}) {
    MemoryHost host;
    host.AddFile("pcb/dir/Other", "x");
    host.AddFolder("pcb/gen");
    host.AddLink("pcb/link", "dir");
    FolderIndex folders(host);
    std::vector<std::thread> lookers;
    for (int t = 0; t < threads; ++t) {
      lookers.emplace_back([&folders, t] {
        const Text spelling = t % 2 == 0 ? "PCB\\LINK\\OTHER" : "PCB\\GEN\\..\\DIR\\OTHER";
        for (int i = 0; i < 100; ++i) {
          if (!ResolveDosPath(folders, spelling).Found) std::abort();
        }
      });
    }
    for (std::thread& looker : lookers) looker.join();
    const int reads = host.FolderReadCount();
    // The board's folder, pcb, and the one folder behind three spellings.
    EXPECT_EQ(reads, 3) << threads;

    HostError error = HostError::None;
    const int fd = CreateFileForReading(folders, "pcb/dir/NEWA", error);
    ASSERT_GE(fd, 0);
    host.Close(fd);
    EXPECT_EQ(ResolveHostPath(folders, "PCB\\LINK\\newa"), "pcb/link/NEWA") << threads;
    // DOS works ".." out from the text.
    EXPECT_EQ(ResolveHostPath(folders, "PCB\\GEN\\..\\DIR\\newa"), "pcb/dir/NEWA") << threads;
    EXPECT_EQ(ResolveHostPath(folders, "pcb\\dir\\other"), "pcb/dir/Other") << threads;
    EXPECT_EQ(host.FolderReadCount(), reads) << threads;
  }
}

// A board in matching case reads no folder at all.
TEST(FolderIndexTest, NamesAsSpelledReadNoFolder) {
  MemoryHost host;
  host.AddFile("PCB/DIR/LIST1", "x");
  host.AddFile("PCB/DIR/LIST2", "x");
  FolderIndex folders(host);
  EXPECT_TRUE(ResolveDosPath(folders, "PCB\\DIR\\LIST1").Found);
  EXPECT_TRUE(ResolveDosPath(folders, "PCB\\DIR\\LIST2").Found);
  EXPECT_FALSE(ResolveDosPath(folders, "PCB\\DIR\\LIST3").Found);
  EXPECT_EQ(host.FolderReadCount(), 1);  // LIST3 is looked for in another case
}

// Names without letters in a folder reached through a name in another case
// are looked at themselves: the first lookup leaves the folder to be read
// later rather than wait for its names, and once it is read the lookups
// after find theirs in it, with the same answers, also where a name is
// missing, a folder or a link.
TEST(FolderIndexTest, NamesWithoutLettersLeaveTheirFolderToBeReadLater) {
  MemoryHost host;
  for (int i = 1; i <= 30; ++i) host.AddFile("pcb/l/" + std::to_string(10000 + i), "x");
  host.AddFolder("pcb/l/20000");
  host.AddLink("pcb/l/30000", "10001");
  FolderIndex folders(host);
  const struct {
    Text Name;
    Text HostPath;
    bool Found;
    bool RegularFile;
  } cases[] = {{"PCB\\L\\10001", "pcb/l/10001", true, true},
               {"PCB\\L\\10030", "pcb/l/10030", true, true},
               {"PCB\\L\\20000", "pcb/l/20000", true, false},
               {"PCB\\L\\30000", "pcb/l/30000", true, false}};
  int reads = 0;  // the folders on the way to pcb/l
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      const ResolvedPath resolved = ResolveDosPath(folders, c.Name);
      EXPECT_EQ(resolved.HostPath, c.HostPath) << c.Name << ", pass " << pass;
      EXPECT_EQ(resolved.Found, c.Found) << c.Name << ", pass " << pass;
      EXPECT_EQ(resolved.RegularFile, c.RegularFile) << c.Name << ", pass " << pass;
    }
    if (pass == 0) {
      ASSERT_TRUE(FoldersLeftToRead(folders));
      reads = host.FolderReadCount();
      ReadFoldersLeft(folders);
      EXPECT_FALSE(FoldersLeftToRead(folders));
      EXPECT_EQ(host.FolderReadCount(), reads + 1);  // pcb/l, not read before
    }
  }
  EXPECT_EQ(host.FolderReadCount(), reads + 1);
  EXPECT_FALSE(FoldersLeftToRead(folders));
  // A name that is not there is looked for among the folder's names (a host
  // name "19999." is served as "19999"), which are known by now.
  const ResolvedPath missing = ResolveDosPath(folders, "PCB\\L\\19999");
  EXPECT_EQ(missing.HostPath, "pcb/l/19999");
  EXPECT_FALSE(missing.Found);
  EXPECT_EQ(host.FolderReadCount(), reads + 1);
}

// The same names, found the same, in a folder of a few names (searched in
// turn) and in one of many (sorted): the written spelling where it exists,
// else the first in bytewise order; letters alone match in another case.
TEST(FolderIndexTest, NamesInAnyCaseWhateverTheFolderSize) {
  // Each group in a folder of its own.
  const std::vector<std::vector<std::string>> groups = {
      {"readme", "ReadMe", "README"},     // several spellings of one name
      {"a`z{", "@[Z", "\xe1x", "\xc1x"},  // the bytes beside the letters, and past ASCII
      {"Listing.For.The.Board.1", "LISTING.FOR.THE.BOARD.2"},  // alike up to the end
  };
  const struct {
    int Group;
    const char* Name;
    const char* Found;  // "" for none
  } cases[] = {
      {0, "Readme", "README"},
      {0, "ReadMe", "ReadMe"},
      {0, "readme", "readme"},
      {0, "README2", ""},
      {1, "A`Z{", "a`z{"},
      {1, "@[z", "@[Z"},
      {1, "\xe1X", "\xe1x"},
      {1, "\xc1X", "\xc1x"},
      {1, "\xe1\xc1", ""},
      {2, "listing.for.the.board.1", "Listing.For.The.Board.1"},
      {2, "listing.for.the.board.2", "LISTING.FOR.THE.BOARD.2"},
      {2, "LISTING.FOR.THE.BOARD.3", ""},
  };
  for (const int others : {0, 300, 2000}) {  // 2000: sorted a byte at a time
    MemoryHost host;
    for (size_t g = 0; g < groups.size(); ++g) {
      const std::string folder = "dir" + std::to_string(g) + "/";
      for (const std::string& name : groups[g]) host.AddFile(folder + name, "x");
      for (int i = 0; i < others; ++i) host.AddFile(folder + "n" + std::to_string(i), "x");
    }
    FolderIndex folders(host);
    for (int pass = 0; pass < 2; ++pass) {  // the folder read, then as kept
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " among " + std::to_string(others) + " others");
        const std::string folder = "DIR" + std::to_string(c.Group);
        const ResolvedPath resolved = ResolveDosPath(folders, folder + "\\" + c.Name);
        EXPECT_EQ(resolved.Found, *c.Found != '\0');
        EXPECT_EQ(resolved.HostPath,
                  "dir" + std::to_string(c.Group) + "/" + (*c.Found != '\0' ? c.Found : c.Name));
      }
    }
    for (int i = 0; i < others; ++i) {
      ASSERT_EQ(ResolveHostPath(folders, "DIR2\\N" + std::to_string(i)),
                "dir2/n" + std::to_string(i));
    }
  }
}

// More threads than the index keeps memos for, all at once on folders none
// of them has read: each finds its names, and each folder is read once.
TEST(FolderIndexTest, ManyThreadsOnFreshFolders) {
  constexpr int Folders = 10;
  constexpr int Names = 20;
  MemoryHost host;
  for (int f = 0; f < Folders; ++f) {
    for (int n = 0; n < Names; ++n) {
      host.AddFile("pcb/d" + std::to_string(f) + "/list" + std::to_string(n), "x");
    }
  }
  FolderIndex folders(host);
  std::mutex lock;
  std::condition_variable started;
  bool go = false;
  std::vector<std::thread> lookers;
  std::vector<int> wrong(40, 0);
  for (int t = 0; t < 40; ++t) {
    lookers.emplace_back([&, t] {
      {
        std::unique_lock<std::mutex> wait(lock);
        started.wait(wait, [&go] { return go; });
      }
      for (int i = 0; i < Folders * Names; ++i) {
        // Each thread its own order: mostly the same folder as the last.
        const int f = (i / Names + t) % Folders;
        const int n = (i + t) % Names;
        const std::string tail = std::to_string(f) + "\\LIST" + std::to_string(n);
        const ResolvedPath resolved = ResolveDosPath(folders, "PCB\\D" + tail);
        if (!resolved.Found ||
            resolved.HostPath != "pcb/d" + std::to_string(f) + "/list" + std::to_string(n)) {
          ++wrong[t];
        }
      }
    });
  }
  {
    const std::lock_guard<std::mutex> hold(lock);
    go = true;
  }
  started.notify_all();
  for (std::thread& looker : lookers) looker.join();
  EXPECT_EQ(wrong, std::vector<int>(40, 0));
  // The board's folder, pcb, and each of its folders.
  EXPECT_EQ(host.FolderReadCount(), 2 + Folders);
}

// A host whose read of one folder, once it has the names, waits until a
// file has been made: the read began before the file was there, and ends
// after.
class FolderReadBeforeMadeHost : public MemoryHost {
 public:
  std::string SlowFolder;
  bool ReadFolder(const std::string& folder, std::string& names, EntryFacts& facts,
                  HostError& error, const FolderSeen& seen) override {
    const bool read = MemoryHost::ReadFolder(folder, names, facts, error, seen);
    if (folder == SlowFolder) {
      std::unique_lock<std::mutex> wait(Lock);
      NamesRead = true;
      Changed.notify_all();
      Changed.wait(wait, [this] { return FileMade; });
    }
    return read;
  }
  int Open(const std::string& path, OpenFor what, HostError& error) override {
    const int fd = MemoryHost::Open(path, what, error);
    if (what == OpenFor::CreateForReading) {
      const std::lock_guard<std::mutex> hold(Lock);
      FileMade = true;
      Changed.notify_all();
    }
    return fd;
  }
  void WaitForNames() {
    std::unique_lock<std::mutex> wait(Lock);
    Changed.wait(wait, [this] { return NamesRead; });
  }

 private:
  std::mutex Lock;
  std::condition_variable Changed;
  bool NamesRead = false;
  bool FileMade = false;
};

// A file that the run makes while another thread reads its folder is found
// by later lookups in any case, whichever spelling of the folder it was
// made through.
TEST(FolderIndexTest, AFileMadeWhileItsFolderIsReadIsFound) {
  for (const char* madeAs : {"pcb/dir/NEWA", "pcb/link/NEWA"}) {
    SCOPED_TRACE(madeAs);
    FolderReadBeforeMadeHost host;
    host.AddFile("pcb/dir/Other", "x");
    host.AddLink("pcb/link", "dir");
    host.SlowFolder = "pcb/dir/";
    FolderIndex folders(host);
    std::thread reader([&folders] {
      if (ResolveHostPath(folders, "PCB\\DIR\\OTHER") != "pcb/dir/Other") std::abort();
    });
    host.WaitForNames();
    std::thread maker([&folders, madeAs] {
      HostError error = HostError::None;
      const int fd = CreateFileForReading(folders, madeAs, error);
      if (fd < 0) std::abort();
    });
    reader.join();
    maker.join();
    EXPECT_EQ(ResolveHostPath(folders, "PCB\\DIR\\newa"), "pcb/dir/NEWA");
    EXPECT_EQ(ResolveHostPath(folders, "PCB\\LINK\\newa"), "pcb/link/NEWA");
  }
}

}  // namespace
