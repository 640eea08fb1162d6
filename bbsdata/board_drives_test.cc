#include "bbsdata/board_drives.h"

#include <gtest/gtest.h>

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
    host.AddFolder("/cdrom");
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
