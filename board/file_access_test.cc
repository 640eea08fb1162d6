#include "board/file_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "tests/support/memory_host.h"
#include "tests/temp_folder.h"

namespace {

struct FileAccessTest : ::testing::Test {
  TempFolder temp;
  InFolder inFolder{temp.Path()};
  BoardFiles files{SystemHost()};

  static bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
  }
};

TEST_F(FileAccessTest, FileExistsOnlyForRegularFiles) {
  WriteFile("Plain", "x");
  WriteFile("ReadOnly", "x");
  ASSERT_EQ(chmod("ReadOnly", 0444), 0);
  WriteFile("Empty", "");
  ASSERT_EQ(mkdir("Folder", 0777), 0);
  ASSERT_EQ(mkfifo("Fifo", 0666), 0);
  ASSERT_EQ(symlink("Plain", "LinkFile"), 0);
  ASSERT_EQ(symlink("Folder", "LinkDir"), 0);
  ASSERT_EQ(symlink("Nowhere", "Dangling"), 0);
  const std::string longName(200, 'N');
  WriteFile(longName, "x");

  const struct {
    Text Name;
    bool Exists;
  } cases[] = {
      {"Plain", true},      {"PLAIN", true},     {"ReadOnly", true}, {"Empty", true},
      {"LinkFile", true},   {"NNNNNN~1", true},  {"Folder", false},  {"Fifo", false},
      {"LinkDir", false},   {"Dangling", false}, {"", false},        {"Missing", false},
      {"/dev/null", false}, {"Plain/", true},    {longName, false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(files, c.Name), c.Exists) << c.Name;
  // The conference file's path as typed on the host is the host's own.
  TakeBoardDrive(files.Folders, temp.Path() + "/PLAIN");
  EXPECT_TRUE(FileExists(files, temp.Path() + "/PLAIN"));
}

// A name with a wildcard names no file, not even one spelled so; it is
// never opened or made.
TEST_F(FileAccessTest, WildcardsNameNoFile) {
  WriteFile("A.LST", "x");
  WriteFile("*", "x");
  for (const Text name : {"*", "?.LST", "*.*", "?", "*.?"}) {
    EXPECT_FALSE(FileExists(files, name)) << name;
    EXPECT_EQ(OpenFileForReading(files, name), -1) << name;
    EXPECT_EQ(OpenOrCreateFileForReading(files, name), -1) << name;
    EXPECT_EQ(PlanListingOpen(files, name).Kind, ListingKind::NoPath) << name;
    EXPECT_EQ(PlanMenuReplacement(files, name).Way, ReplacementWay::Leave) << name;
  }
  EXPECT_FALSE(Exists("?"));
  EXPECT_FALSE(Exists("*.?"));
}

TEST_F(FileAccessTest, ReadsAtOffsets) {
  WriteFile("Data", "0123456789");
  const int fd = OpenFileForReading(files, "DATA");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(FileLength(files, fd), 10);
  char bytes[16] = {};
  EXPECT_EQ(ReadFileAt(files, fd, 7, bytes, 16), 3);
  EXPECT_EQ(std::string(bytes, 3), "789");
  EXPECT_EQ(ReadFileAt(files, fd, 10, bytes, 4), 0);
  EXPECT_EQ(ReadFileAt(files, fd, 4294967296, bytes, 4), 0);
  CloseFile(files, fd);

  EXPECT_EQ(FileLength(files, -1), 0);
  EXPECT_EQ(ReadFileAt(files, -1, 0, bytes, 4), 0);
}

TEST_F(FileAccessTest, OnlyRegularFilesAreOpened) {
  ASSERT_EQ(mkdir("Folder", 0777), 0);
  // No writer: opening this FIFO for reading in the ordinary way would block.
  ASSERT_EQ(mkfifo("Fifo", 0666), 0);
  for (const Text name : {"", "Folder", "Fifo", "/dev/zero"}) {
    EXPECT_EQ(OpenFileForReading(files, name), -1) << name;
    EXPECT_EQ(OpenOrCreateFileForReading(files, name), -1) << name;
  }
  // Only OpenOrCreateFileForReading makes a missing file.
  EXPECT_EQ(OpenFileForReading(files, "Missing"), -1);
  EXPECT_FALSE(Exists("Missing"));
  struct stat info;
  ASSERT_EQ(stat("Fifo", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A name that the lookup saw as a regular file is opened without a second
// look at it first: whatever has taken its place since its folder was read
// must still read as no file, never block, and a name gone meanwhile is made
// like any missing one.
TEST_F(FileAccessTest, RegularFileReplacedSinceItsFolderWasRead) {
  const struct {
    const char* Name;
    int Replacement;  // 0 removed, 1 folder, 2 FIFO, 3 link to a FIFO
    bool Made;        // OpenOrCreateFileForReading opens an empty file
  } cases[] = {
      {"removed", 0, true},
      {"folder", 1, false},
      {"fifo", 2, false},
      {"link to a fifo", 3, false},
  };
  for (const auto& c : cases) {
    TempFolder board;
    InFolder in(board.Path());
    BoardFiles boardFiles(SystemHost());
    ASSERT_EQ(mkdir("pcb", 0777), 0);
    WriteFile("pcb/list", "entries");
    ASSERT_EQ(mkfifo("pcb/fifo", 0666), 0);
    // Reached through a name in another case, the folder's names are read
    // now, with what each of them is.
    ASSERT_TRUE(FileExists(boardFiles, "PCB\\LIST")) << c.Name;
    ASSERT_EQ(unlink("pcb/list"), 0);
    if (c.Replacement == 1) {
      ASSERT_EQ(mkdir("pcb/list", 0777), 0);
    }
    if (c.Replacement == 2) {
      ASSERT_EQ(mkfifo("pcb/list", 0666), 0);
    }
    if (c.Replacement == 3) {
      ASSERT_EQ(symlink("fifo", "pcb/list"), 0);
    }
    int64_t length = -1;
    EXPECT_EQ(OpenFileForReading(boardFiles, "PCB\\LIST", length), -1) << c.Name;
    EXPECT_EQ(length, 0) << c.Name;
    const int fd = OpenOrCreateFileForReading(boardFiles, "PCB\\LIST", length);
    EXPECT_EQ(fd >= 0, c.Made) << c.Name;
    EXPECT_EQ(length, 0) << c.Name;
    CloseFile(boardFiles, fd);
    struct stat info;
    ASSERT_EQ(lstat("pcb/list", &info), 0) << c.Name;
    EXPECT_EQ(S_ISREG(info.st_mode), c.Made) << c.Name;
  }
}

// The scan opens a listing that the lookup saw as a regular file and asks
// the host nothing more before its first read: whatever has taken the
// file's place since its folder was read still reads as no file and never
// blocks, a link there is followed only as by any other open, and a file
// that may be the menu's is looked at after the open as before (it stays an
// input of the run, which no menu is written over).
TEST_F(FileAccessTest, ListingOpenedWithNoLookAfterTheOpen) {
  const struct {
    const char* Name;
    int Replacement;   // 0 none, 1 folder, 2 FIFO, 3 link to a FIFO, 4 link to a file, 5 renamed
                       // over
    const char* Read;  // what the listing reads as, or null for no file
  } cases[] = {
      {"unchanged", 0, "entries"},
      {"folder", 1, nullptr},
      {"fifo", 2, nullptr},
      {"link to a fifo", 3, nullptr},
      {"link to a file", 4, "other file"},
      {"renamed over", 5, "renamed"},
  };
  for (const auto& c : cases) {
    TempFolder board;
    InFolder in(board.Path());
    BoardFiles boardFiles(SystemHost());
    ASSERT_EQ(mkdir("pcb", 0777), 0);
    WriteFile("pcb/list", "entries");
    WriteFile("pcb/other", "other file");
    ASSERT_EQ(mkfifo("pcb/fifo", 0666), 0);
    NoteMenuFile(boardFiles, "PCB\\MENU");
    ASSERT_TRUE(FileExists(boardFiles, "PCB\\LIST")) << c.Name;  // its folder read
    if (c.Replacement >= 1 && c.Replacement <= 4) {
      ASSERT_EQ(unlink("pcb/list"), 0);
    }
    if (c.Replacement == 1) {
      ASSERT_EQ(mkdir("pcb/list", 0777), 0);
    }
    if (c.Replacement == 2) {
      ASSERT_EQ(mkfifo("pcb/list", 0666), 0);
    }
    if (c.Replacement == 3) {
      ASSERT_EQ(symlink("fifo", "pcb/list"), 0);
    }
    if (c.Replacement == 4) {
      ASSERT_EQ(symlink("other", "pcb/list"), 0);
    }
    if (c.Replacement == 5) {
      WriteFile("pcb/new", "renamed");
      ASSERT_EQ(rename("pcb/new", "pcb/list"), 0);
    }
    OpenedFile opened;
    HostError error = HostError::None;
    const int fd = OpenListingForReading(boardFiles, "PCB\\LIST", opened, error);
    bool file = fd >= 0;
    std::string text;
    if (fd >= 0) {
      if (c.Replacement == 0) {
        EXPECT_EQ(opened.Length, -1) << "asked nothing more";
      }
      std::vector<char> buffer(4096);
      int64_t got = 0;
      if (opened.Length >= 0) {
        got = ReadFileAt(boardFiles, fd, 0, buffer.data(), opened.Length);
      } else if (ReadListingStart(boardFiles, opened, buffer.data(), 4096, got) < 0) {
        file = false;
      }
      if (file) {
        EXPECT_EQ(got, opened.Length) << c.Name;
      }
      text.assign(buffer.data(), static_cast<size_t>(got));
      CloseFile(boardFiles, fd);
    }
    EXPECT_EQ(file, c.Read != nullptr) << c.Name;
    if (c.Read != nullptr) {
      EXPECT_EQ(text, c.Read) << c.Name;
    }
  }

  // The menu's own file, by its name or by another name of it, is looked at.
  for (const bool hardLink : {false, true}) {
    TempFolder board;
    InFolder in(board.Path());
    BoardFiles boardFiles(SystemHost());
    ASSERT_EQ(mkdir("pcb", 0777), 0);
    WriteFile("pcb/list", "entries");
    if (hardLink) {
      ASSERT_EQ(link("pcb/list", "pcb/menu"), 0);
    }
    const Text menu = hardLink ? "PCB\\MENU" : "PCB\\LIST";
    NoteMenuFile(boardFiles, menu);
    OpenedFile opened;
    HostError error = HostError::None;
    ASSERT_GE(OpenListingForReading(boardFiles, "PCB\\LIST", opened, error), 0) << hardLink;
    EXPECT_EQ(opened.Length, 7) << hardLink;
    CloseFile(boardFiles, opened.Fd);
    EXPECT_EQ(PlanMenuReplacement(boardFiles, menu).Reason, ReplacementReason::NamesAnInput)
        << hardLink;
  }
}

// A file opened again (by a thread that may not use the first descriptor)
// is the same file or none: one that has taken the name's place since, a
// hard link's other name, and nothing at all read as none.
TEST_F(FileAccessTest, FileOpenedAgainIsTheSameFileOrNone) {
  const struct {
    const char* Name;
    int Change;  // 0 none, 1 another file renamed over it, 2 removed, 3 a folder there
    bool Same;
  } cases[] = {
      {"unchanged", 0, true}, {"replaced", 1, false}, {"removed", 2, false}, {"folder", 3, false}};
  for (const auto& c : cases) {
    TempFolder board;
    InFolder in(board.Path());
    BoardFiles boardFiles(SystemHost());
    WriteFile("list", "entries");
    OpenedFile opened;
    HostError error = HostError::None;
    ASSERT_GE(OpenFileForReading(boardFiles, "LIST", opened, error), 0) << c.Name;
    EXPECT_EQ(opened.Length, 7) << c.Name;
    EXPECT_EQ(opened.HostPath, "list") << c.Name;
    if (c.Change == 1) {
      WriteFile("other", "entries");
      ASSERT_EQ(rename("other", "list"), 0);
    }
    if (c.Change >= 2) {
      ASSERT_EQ(unlink("list"), 0);
    }
    if (c.Change == 3) {
      ASSERT_EQ(mkdir("list", 0777), 0);
    }
    const int again = OpenSameFile(boardFiles, opened);
    EXPECT_EQ(again >= 0, c.Same) << c.Name;
    if (again >= 0) {
      char bytes[8] = {};
      EXPECT_EQ(ReadFileAt(boardFiles, again, 0, bytes, 7), 7) << c.Name;
      EXPECT_STREQ(bytes, "entries") << c.Name;
    }
    CloseFile(boardFiles, again);
    CloseFile(boardFiles, opened.Fd);
  }
}

TEST_F(FileAccessTest, MissingFileIsCreatedEmptyAsSpelled) {
  ASSERT_EQ(mkdir("dir", 0777), 0);
  const auto mask = umask(022);
  const int fd = OpenOrCreateFileForReading(files, "C:\\DIR\\New.Lst");
  umask(mask);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(FileLength(files, fd), 0);
  CloseFile(files, fd);
  struct stat info;
  ASSERT_EQ(stat("dir/New.Lst", &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_size, 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  // Into a missing folder nothing is made; a dangling link is not followed.
  EXPECT_EQ(OpenOrCreateFileForReading(files, "NoDir\\New.Lst"), -1);
  EXPECT_FALSE(Exists("NoDir"));
  ASSERT_EQ(symlink("Target", "Dangling"), 0);
  EXPECT_EQ(OpenOrCreateFileForReading(files, "Dangling"), -1);
  EXPECT_FALSE(Exists("Target"));
}

TEST_F(FileAccessTest, FilesTheRunMakesAreFoundInAnyCase) {
  ASSERT_EQ(mkdir("pcb", 0777), 0);
  WriteFile("pcb/dir1", "x");
  // Reached through a name in another case, the folder's names are read now.
  ASSERT_TRUE(FileExists(files, "PCB\\DIR1"));
  const int fd = OpenOrCreateFileForReading(files, "PCB\\Up.Lst");
  ASSERT_GE(fd, 0);
  CloseFile(files, fd);
  FileReplacement menu;
  ASSERT_TRUE(BeginMenuReplacement(files, "PCB\\DirMenu", menu));
  EXPECT_EQ(menu.Way, ReplacementWay::Replace);
  WriteReplacement(menu, "menu", 4);
  FinishMenuReplacement(files, menu);
  ASSERT_TRUE(Exists("pcb/DirMenu"));
  for (const Text name : {"PCB\\UP.LST", "PCB\\DIRMENU", "pcb\\dirmenu"}) {
    EXPECT_TRUE(FileExists(files, name)) << name;
  }
}

TEST_F(FileAccessTest, ReadOnlyFileIsRead) {
  WriteFile("Listing", "ABC");
  ASSERT_EQ(chmod("Listing", 0444), 0);
  const int fd = OpenOrCreateFileForReading(files, "LISTING");
  ASSERT_GE(fd, 0);
  char bytes[3];
  EXPECT_EQ(ReadFileAt(files, fd, 0, bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "ABC");
  CloseFile(files, fd);
}

// The plan that the run's open of a listing follows, and the checker reports.
TEST(PlanListingOpen, KindsRightsAndWhatIsMade) {
  MemoryHost host;
  host.AddFile("pcb/List", "x");
  host.AddFile("pcb/Secret", "x", 0200);
  host.AddFolder("pcb/Folder");
  host.AddSpecial("pcb/Fifo", FileType::Fifo);
  host.AddLink("pcb/Dangling", "nowhere");
  host.AddFolder("shut", 0555);
  host.SetEnvironment("LISTPAGE_DRIVE_Q", "/nowhere");
  // Folders of the host that no folder of the board holds a name of.
  host.AddFile("/etc/Passwd", "root:x:0:0");
  host.AddFolder("/tmp");
  const struct {
    const char* Name;
    ListingKind Kind;
    bool WouldCreate;
    ListingRefusal WhyNot;
    const char* HostPath;
  } cases[] = {
      {"", ListingKind::NoPath, false, ListingRefusal::NoPath, ""},
      {"PCB\\LIST", ListingKind::RegularFile, false, ListingRefusal::None, "pcb/List"},
      {"PCB\\SECRET", ListingKind::Unreadable, false, ListingRefusal::Unreadable, "pcb/Secret"},
      {"PCB\\FOLDER", ListingKind::Folder, false, ListingRefusal::NoFile, "pcb/Folder"},
      {"PCB\\FIFO", ListingKind::Device, false, ListingRefusal::NoFile, "pcb/Fifo"},
      {"PCB\\DANGLING", ListingKind::BrokenLink, false, ListingRefusal::NoFile, "pcb/Dangling"},
      {"PCB\\New", ListingKind::Missing, true, ListingRefusal::None, "pcb/New"},
      {"NONE\\New", ListingKind::MissingFolder, false, ListingRefusal::MissingFolder, "NONE/New"},
      {"SHUT\\New", ListingKind::Missing, false, ListingRefusal::FolderTakesNoFile, "shut/New"},
      // Q: is mapped to a folder that does not exist; D: is neither mapped
      // nor the board's own while Q: is; C: is the board's own.
      {"Q:\\New", ListingKind::DriveNotReady, false, ListingRefusal::DriveNotReady, ""},
      {"D:\\PCB\\LIST", ListingKind::NoSuchDrive, false, ListingRefusal::NoSuchDrive, ""},
      {"D:\\PCB\\New", ListingKind::NoSuchDrive, false, ListingRefusal::NoSuchDrive, ""},
      {"C:\\PCB\\LIST", ListingKind::RegularFile, false, ListingRefusal::None, "/board/pcb/List"},
      {"C:\\PCB\\Newer", ListingKind::Missing, true, ListingRefusal::None, "/board/pcb/Newer"},
      // Taken from the host's own root: read as it is, but nothing is made.
      {"C:\\ETC\\PASSWD", ListingKind::RegularFile, false, ListingRefusal::None, "/etc/Passwd"},
      {"C:\\ETC\\New", ListingKind::Missing, false, ListingRefusal::OutsideBoard, "/etc/New"},
      {"C:\\TMP\\New", ListingKind::Missing, false, ListingRefusal::OutsideBoard, "/tmp/New"},
      {"C:\\New", ListingKind::Missing, false, ListingRefusal::OutsideBoard, "/New"},
      {"C:\\PCB\\..\\..\\TMP\\New", ListingKind::Missing, false, ListingRefusal::OutsideBoard,
       "/tmp/New"},
      {"\\TMP\\New", ListingKind::Missing, false, ListingRefusal::OutsideBoard, "/tmp/New"},
  };
  for (const auto& c : cases) {
    BoardFiles files(host);
    const ListingOpenPlan plan = PlanListingOpen(files, c.Name);
    EXPECT_EQ(plan.Kind, c.Kind) << c.Name;
    EXPECT_EQ(plan.WouldCreate, c.WouldCreate) << c.Name;
    EXPECT_EQ(plan.WhyNot, c.WhyNot) << c.Name;
    EXPECT_EQ(plan.Resolved.HostPath, c.HostPath) << c.Name;
    // The run's open does what the plan says, and nothing else.
    const int fd = OpenOrCreateFileForReading(files, c.Name);
    EXPECT_EQ(fd >= 0, c.Kind == ListingKind::RegularFile || c.WouldCreate) << c.Name;
    CloseFile(files, fd);
  }
  EXPECT_TRUE(host.Exists("pcb/New"));
  EXPECT_TRUE(host.Exists("pcb/Newer"));
  EXPECT_FALSE(host.Exists("shut/New"));
  for (const char* outside : {"/etc/New", "/tmp/New", "/New"}) EXPECT_FALSE(host.Exists(outside));
  EXPECT_EQ(host.OpenFiles(), 0);
}

// A menu path that no folder of the board holds the first name of is looked
// up from the host's own root; the run writes nothing there, whoever its
// user (the in-memory host lets this one write anywhere).
TEST(PlanMenuReplacement, NothingIsWrittenFromTheHostRoot) {
  MemoryHost host;
  host.AddFile("pcb/Menu", "old");
  host.AddFile("/etc/Passwd", "root:x:0:0");
  const struct {
    const char* Name;
    ReplacementWay Way;
    ReplacementReason Reason;
  } cases[] = {
      {"C:\\PCB\\MENU", ReplacementWay::Replace, ReplacementReason::None},
      {"C:\\PCB\\NEWMENU", ReplacementWay::Replace, ReplacementReason::None},
      {"C:\\ETC\\PASSWD", ReplacementWay::Leave, ReplacementReason::OutsideBoard},
      {"C:\\PCB\\..\\..\\ETC\\PASSWD", ReplacementWay::Leave, ReplacementReason::OutsideBoard},
      {"\\ETC\\PASSWD", ReplacementWay::Leave, ReplacementReason::OutsideBoard},
      {"C:\\MENU", ReplacementWay::Leave, ReplacementReason::OutsideBoard},
  };
  for (const auto& c : cases) {
    BoardFiles files(host);
    const ReplacementPlan plan = PlanMenuReplacement(files, c.Name);
    EXPECT_EQ(plan.Way, c.Way) << c.Name;
    EXPECT_EQ(plan.Reason, c.Reason) << c.Name;
    if (c.Way != ReplacementWay::Leave) continue;
    FileReplacement file;
    EXPECT_FALSE(BeginMenuReplacement(files, c.Name, file)) << c.Name;
  }
  EXPECT_EQ(host.FileBytes("/etc/Passwd"), "root:x:0:0");
  EXPECT_FALSE(host.Exists("/MENU"));
  EXPECT_EQ(host.OpenFiles(), 0);
}

// A folder read that fails for a reason that passes (too many open files,
// no memory, a signal) says nothing about the folder: nothing is made beside
// its names, and the next lookup reads it again. One that may not be read
// at all is taken as it is: its names are found as spelled.
TEST(FolderReadFailures, OnlyLastingOnesAreKept) {
  const struct {
    HostError Failure;
    bool Passes;
  } cases[] = {{HostError::TooManyOpen, true},
               {HostError::NoMemory, true},
               {HostError::Interrupted, true},
               {HostError::Refused, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Failure));
    MemoryHost host;
    host.AddFile("PCB/DIR/list1", "x");
    BoardFiles files(host);
    host.Faults.FolderReadFails = c.Failure;
    int64_t length = 0;
    HostError error = HostError::None;
    int fd = OpenOrCreateFileForReading(files, "PCB\\DIR\\LIST1", length, error);
    EXPECT_EQ(fd >= 0, !c.Passes);
    EXPECT_EQ(error, c.Passes ? c.Failure : HostError::None);
    CloseFile(files, fd);
    EXPECT_EQ(host.NamesIn("/board/PCB/DIR"), (c.Passes ? std::set<std::string>{"list1"}
                                                        : std::set<std::string>{"LIST1", "list1"}));

    host.Faults.FolderReadFails = HostError::None;
    fd = OpenOrCreateFileForReading(files, "PCB\\DIR\\LIST1", length, error);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(length, c.Passes ? 1 : 0);  // list1 itself, or the LIST1 made before
    CloseFile(files, fd);
    EXPECT_EQ(host.OpenFiles(), 0);
  }
}

}  // namespace

#ifndef _WIN32
// A folder on the way swapped for a link after the plan judged it (a race
// with the board's user): the write and the file made fail rather than land
// where the link leads. (A kernel without openat2 opens as ever; the test
// then only shows that the plan was made.)
TEST_F(FileAccessTest, FolderMadeALinkAfterThePlanTakesNoWrite) {
  WriteFile("LISTPAGE.CNF", "Board\r\n");
  WriteFile("gen/dir.lst", "");
  WriteFile("gen/DIRMENU", "the old menu");
  TempFolder elsewhere;
  WriteFile(elsewhere.Path() + "/DIRMENU", "not the board's");
  SettleBoardFolders(files, "LISTPAGE.CNF", "GEN\\DIR.LST");

  const ReplacementPlan plan = PlanMenuReplacement(files, "GEN\\DIRMENU");
  ASSERT_EQ(plan.Way, ReplacementWay::Replace);
  ASSERT_TRUE(plan.NoLinks);
  const ListingOpenPlan listing = PlanListingOpen(files, "GEN\\NEW");
  ASSERT_TRUE(listing.WouldCreate);

  ASSERT_EQ(rename("gen", "gen.old"), 0);
  ASSERT_EQ(symlink(elsewhere.Path().c_str(), "gen"), 0);
  HostError error = HostError::None;
  const int probe = SystemHost().OpenWithoutLinks("gen/DIRMENU", OpenFor::Reading, error);
  if (probe >= 0) {
    SystemHost().Close(probe);
    GTEST_SKIP() << "this kernel has no openat2";
  }
  FileReplacement file;
  if (BeginFileReplacement(SystemHost(), plan, file)) {
    WriteReplacement(file, "the new menu", 12);
    FinishFileReplacement(file);
  }
  EXPECT_EQ(ReadWholeFile(elsewhere.Path() + "/DIRMENU"), "not the board's");
  EXPECT_EQ(ReadWholeFile("gen.old/DIRMENU"), "the old menu");
  EXPECT_LT(
      CreateFileForReading(files.Folders, listing.Resolved.HostPath, listing.JudgedPath, error), 0);
  EXPECT_FALSE(Exists(elsewhere.Path() + "/NEW"));
}
#endif
