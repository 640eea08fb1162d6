#include "bbsdata/board_drives.h"

namespace {

// Notes `path` when its drive is not ready and nothing was noted before.
void NoteDrive(BoardFiles& files, const Text& path, DriveStop& stop) {
  if (stop.Stops) return;
  DriveFacts drive = DriveOfPath(files.Folders, path);
  if (drive.Reach != DriveReach::NotReady) return;
  stop.Stops = true;
  stop.Path = TrimBlanks(path);
  stop.Drive = std::move(drive);
}

}  // namespace

DriveStop PlanDriveStop(BoardFiles& files, const ConferenceRecord& conference,
                        const DirectoryTable& table) {
  DriveStop stop;
  NoteDrive(files, conference.DirectoryListPath, stop);
  NoteDrive(files, conference.UploadListingPath, stop);
  NoteDrive(files, conference.MenuFilePath, stop);
  for (int r = 1; r <= table.RowCount && !stop.Stops; ++r) {
    NoteDrive(files, Text(table.ListingPath(r)), stop);
  }
  return stop;
}
