// The drives a run needs: a board may keep its files on several, and one
// that is not ready (a CD-ROM not mounted, a share that is down) would be
// counted as empty. DOS stops with "not ready" there, and so does a run:
// before it creates or writes anything, so that every file, the old menu
// included, stays as it was.
#ifndef LISTPAGE_BBSDATA_BOARD_DRIVES_H_
#define LISTPAGE_BBSDATA_BOARD_DRIVES_H_

#include "bbsdata/conference_record.h"
#include "board/dos_path.h"
#include "board/file_access.h"
#include "records/directory_table.h"
#include "text/text.h"

struct DriveStop {
  bool Stops = false;
  Text Path;         // the first path on a drive that is not ready, trimmed
  DriveFacts Drive;  // that drive
};

// Whether the run stops: when the directory list, the upload listing, the
// menu or the listing of a row of `table` (in this order) is on a drive
// that is not ready. Each drive is asked once, so that a table of 32,767
// rows costs one folder test a mapped drive.
DriveStop PlanDriveStop(BoardFiles& files, const ConferenceRecord& conference,
                        const DirectoryTable& table);

#endif  // LISTPAGE_BBSDATA_BOARD_DRIVES_H_
