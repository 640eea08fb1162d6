#include "bbsdata/board_drives.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/memory_host.h"

namespace {

// A conference with a list of three directories, each path in its place.
struct Paths {
  const char* DirectoryList;
  const char* Upload;
  const char* Menu;
  const char* Listing;  // row 2's; rows 1 and 3 are on C:
};

TEST(PlanDriveStop, StopsForTheFirstPathOnADriveThatIsNotReady) {
  const struct {
    const char* Name;
    Paths Board;
    const char* Mapping;  // LISTPAGE_DRIVE_D; null for none
    bool Stops;
    const char* Path;  // the path named
  } cases[] = {
      {"all on C:",
       {"C:\\GEN\\DIR.LST", "C:\\UP.LST", "C:\\GEN\\MENU", "C:\\D2"},
       "/cdrom",
       false,
       ""},
      {"D: ready",
       {"C:\\GEN\\DIR.LST", "C:\\UP.LST", "C:\\GEN\\MENU", "D:\\D2"},
       "/cdrom",
       false,
       ""},
      // Neither mapped nor the board's own: names no file, which is no stop.
      {"D: not there",
       {"C:\\GEN\\DIR.LST", "C:\\UP.LST", "C:\\GEN\\MENU", "D:\\D2"},
       nullptr,
       false,
       ""},
      {"a listing",
       {"C:\\GEN\\DIR.LST", "C:\\UP.LST", "C:\\GEN\\MENU", "d:\\D2  "},
       "/no-cdrom",
       true,
       "d:\\D2"},
      {"the menu",
       {"C:\\GEN\\DIR.LST", "C:\\UP.LST", "D:\\MENU", "D:\\D2"},
       "/no-cdrom",
       true,
       "D:\\MENU"},
      {"the upload listing",
       {"C:\\GEN\\DIR.LST", "D:\\UP.LST", "C:\\GEN\\MENU", "C:\\D2"},
       "/no-cdrom",
       true,
       "D:\\UP.LST"},
      {"the directory list",
       {"D:\\DIR.LST", "C:\\UP.LST", "D:\\MENU", "C:\\D2"},
       "/no-cdrom",
       true,
       "D:\\DIR.LST"},
  };
  for (const auto& c : cases) {
    MemoryHost host;
    host.AddFile("/cdrom/FILES.TXT", "");
    if (c.Mapping != nullptr) host.SetEnvironment("LISTPAGE_DRIVE_D", c.Mapping);
    BoardFiles files(host);
    TakeBoardDrive(files.Folders, "C:\\PCB\\CNAMES");
    ConferenceRecord conference;
    conference.DirectoryListPath = c.Board.DirectoryList;
    conference.UploadListingPath = c.Board.Upload;
    conference.MenuFilePath = c.Board.Menu;
    DirectoryTable table;
    SizeDirectoryTable(table, 4);
    SetListingPath(table, 1, "C:\\D1");
    SetListingPath(table, 2, c.Board.Listing);
    SetListingPath(table, 3, "C:\\D3");
    SetListingPath(table, 4, c.Board.Upload);
    const DriveStop stop = PlanDriveStop(files, conference, table);
    EXPECT_EQ(stop.Stops, c.Stops) << c.Name;
    EXPECT_EQ(stop.Path, c.Path) << c.Name;
    if (!c.Stops) continue;
    EXPECT_EQ(stop.Drive.Letter, 'D') << c.Name;
    EXPECT_EQ(stop.Drive.Reach, DriveReach::NotReady) << c.Name;
    EXPECT_EQ(stop.Drive.Variable, "LISTPAGE_DRIVE_D") << c.Name;
    EXPECT_EQ(stop.Drive.Folder, "/no-cdrom") << c.Name;
  }
}

// Only a host with drive letters of its own is asked for their state.
// A mapped folder that holds no drive the board can use: its rows would
// count as empty, so the drive is not ready and the run stops.
TEST(PlanDriveStop, AMappedFolderThatHoldsNoDriveIsNotReady) {
  const struct {
    const char* What;
    std::function<void(MemoryHost&)> Make;
    NotReadyReason Why;
  } cases[] = {
      {"no folder", [](MemoryHost&) {}, NotReadyReason::NoFolder},
      {"an empty folder (a CD-ROM's mount point without its disc)",
       [](MemoryHost& h) { h.AddFolder("/mnt/cdrom"); }, NotReadyReason::Empty},
      {"a mount point with nothing mounted on it",
       [](MemoryHost& h) {
         h.AddFile("/mnt/cdrom/README", "the folder under the mount");
         h.AddUnmountedMountPoint("/mnt/cdrom");
       },
       NotReadyReason::NotMounted},
      {"a folder the run's user may not read",
       [](MemoryHost& h) {
         h.AddFile("/mnt/cdrom/FILES/LIST", "");
         h.SetOwner("/mnt/cdrom", 0, 0);
         h.SetMode("/mnt/cdrom", 0700);
       },
       NotReadyReason::Unreadable},
      {"a folder the run's user may read but not search",
       [](MemoryHost& h) {
         h.AddFile("/mnt/cdrom/FILES/LIST", "");
         h.SetOwner("/mnt/cdrom", 0, 0);
         h.SetMode("/mnt/cdrom", 0744);
       },
       NotReadyReason::Unreadable},
      {"a folder that holds the drive's files",
       [](MemoryHost& h) { h.AddFile("/mnt/cdrom/FILES/LIST", ""); }, NotReadyReason::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryHost host;
    c.Make(host);
    host.SetEnvironment("LISTPAGE_DRIVE_D", "/mnt/cdrom");
    BoardFiles files(host);
    ConferenceRecord conference;
    DirectoryTable table;
    SizeDirectoryTable(table, 1);
    SetListingPath(table, 1, "D:\\FILES\\LIST");
    const DriveStop stop = PlanDriveStop(files, conference, table);
    EXPECT_EQ(stop.Stops, c.Why != NotReadyReason::None);
    EXPECT_EQ(DriveOfPath(files.Folders, "D:\\FILES\\LIST").WhyNotReady, c.Why);
  }
}

TEST(PlanDriveStop, AHostWithoutDriveLettersIsNotAskedForThem) {
  MemoryHost host;
  host.SetDriveState('E', DriveState::NotReady);
  BoardFiles files(host);
  ConferenceRecord conference;
  DirectoryTable table;
  SizeDirectoryTable(table, 1);
  SetListingPath(table, 1, "E:\\CD\\LIST");
  // On a host without drive letters of its own, E: is reached by the
  // ancestor rule (no drive is mapped), never asked of the host.
  EXPECT_FALSE(PlanDriveStop(files, conference, table).Stops);
}

}  // namespace
