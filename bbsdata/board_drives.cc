#include "bbsdata/board_drives.h"

namespace {

// Notes `path` when its drive is not ready and nothing was noted before.
void NoteDrive(BoardFiles& files, const Text& path, DriveStop& stop) {
  // The three conference paths are checked unconditionally, so this keeps a later one from
  // replacing the first finding.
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
  // A drive gives the same answer every time it is asked (the folder index
  // keeps it): once a row's drive was found ready, the rows after it on the
  // same drive letter are not asked again.
  bool ready[256] = {};
  for (int r = 1; r <= table.RowCount && !stop.Stops; ++r) {
    const FixedText<30> path = table.ListingPath(r);
    const auto letter = static_cast<unsigned char>(DriveLetterOfPath(path.View()));
    const bool named = letter != 0;
    if (named && ready[letter]) continue;
    NoteDrive(files, Text(path), stop);
    if (named && !stop.Stops) ready[letter] = true;
  }
  return stop;
}
