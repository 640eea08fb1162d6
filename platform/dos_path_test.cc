#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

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

  void Folder(const std::string& relative) {
    ASSERT_EQ(mkdir((board + "/" + relative).c_str(), 0777), 0) << relative;
    ForgetFolderLookups();
  }
  void File(const std::string& relative) {
    std::ofstream(board + "/" + relative, std::ios::binary) << "x";
    ForgetFolderLookups();
  }
  void Enter(const std::string& relative) {
    ASSERT_EQ(chdir((board + "/" + relative).c_str()), 0) << relative;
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
  EXPECT_EQ(ResolveHostPath("./SUB//file.txt"), "./Sub//File.Txt");
  // An absolute host path is taken from the host's root, not the drive root.
  EXPECT_EQ(ResolveHostPath(board + "/SUB/FILE.TXT"), board + "/Sub/File.Txt");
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
  EXPECT_EQ(ResolveHostPath("a\\b\\"), "a/b/");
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
  EXPECT_EQ(ResolveHostPath("C:pcb"), board + "/PCB");

  // The nearest folder wins, even when the rest of the path exists only in
  // a farther one.
  Folder("work/pcb");
  EXPECT_EQ(ResolveHostPath("C:\\PCB\\MAIN\\CNAMES.@@@"), board + "/work/pcb/MAIN/CNAMES.@@@");
  // A file counts as an entry too.
  File("work/deep/Pcb");
  EXPECT_EQ(ResolveHostPath("C:\\PCB\\MAIN"), board + "/work/deep/Pcb/MAIN");
}

TEST_F(DosPathTest, DriveRootIsTheHostRootWhereNoFolderHoldsTheName) {
  const std::string name = "NoSuchBoardFolder-" + std::to_string(getpid());
  EXPECT_EQ(ResolveHostPath("C:\\" + name + "\\File"), "/" + name + "/File");
  EXPECT_EQ(ResolveHostPath("C:"), "/");
  EXPECT_EQ(ResolveHostPath("C:\\"), "/");
}

}  // namespace
