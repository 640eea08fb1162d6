#include "app/run.h"

#include "bbsdata/board_drives.h"
#include "bbsdata/command_line.h"
#include "bbsdata/configuration.h"
#include "bbsdata/directory_list.h"
#include "board/file_access.h"
#include "console/scan_screen.h"
#include "listing/listing_scan.h"
#include "listing/scan_engine.h"
#include "menu/menu_writer.h"

void RunListpage(BoardFiles& files, const Text& commandTail, RunState& state, Screen& screen) {
  // Without the configuration file the command line is never looked at.
  if (!FileExists(files, "LISTPAGE.CNF")) return;
  ReadConfiguration(files, state.BoardTitle);
  SplitCommandLine(commandTail, state.ConferenceNumber, state.ConferenceFilePath);
  TakeBoardDrive(files.Folders, state.ConferenceFilePath);
  if (!FileExists(files, state.ConferenceFilePath)) return;

  // From here on a file that is there and cannot be read is no empty file:
  // the run stops (before it shows, creates or writes anything, where it
  // can), and the old menu stays as it was.
  WatchUnreadableInputs(files);
  ConferenceRecord& conference = state.Conference;
  LoadConferenceRecord(files, state.ConferenceFilePath, state.ConferenceNumber, conference);
  if (files.AnyUnreadable) return;
  // Where the run may make or write files, from the files it takes its
  // paths from.
  SettleBoardFolders(files, state.ConferenceFilePath, conference.DirectoryListPath);
  NoteMenuFile(files, conference.MenuFilePath);

  const bool listed = LoadDirectoryList(files, conference.DirectoryListPath,
                                        conference.UploadListingPath, state.Table);
  // With workers to come, the first listing's folder is read while the run
  // makes ready for the scan.
  const int threads = ScanThreadCount();
  EarlyFolderRead early;
  if (listed && threads > 1) StartEarlyFolderRead(early, files, state.Table);
  // A drive that is not ready would count as empty and make a menu of
  // zeros: the run stops, as DOS does, before it shows, creates or writes
  // anything.
  if (PlanDriveStop(files, conference, state.Table).Stops) return;
  if (files.AnyUnreadable) return;
  // The scan screen appears only for a conference that has a directory list.
  if (listed) DrawScanScreen(screen, conference.ConferenceName, state.BoardTitle);

  // The workers count ahead; the screen follows the rows in order, and a
  // listing that is slow to read holds it at its row with its path shown.
  // What the rows show is drawn when the screen is seen: a terminal shows
  // a few frames a second, and without one only the last screen counts.
  // Where workers count the rows, the run, which mostly waits for their
  // counts, writes the menu's rows after its first page as they are final
  // (its files open before the scan shares out what is left); a run that
  // counts alone writes the menu at its end, in one go.
  MenuStream menu;
  if (threads > 1) BeginMenuStream(files, conference.MenuFilePath, state.Table, menu);
  {
    ListingScan scan;
    StartListingScan(scan, files, state.Table, threads);
    const ScanBacklogScope backlog(screen);
    for (int r = 1; r <= state.Table.RowCount; ++r) {
      ShowListingPath(screen, state.Table.ListingPath(r));
      const ListingCount count = TakeListingCount(scan, r);
      state.Totals.DirFiles = count.Files;
      state.Totals.DirBytes = count.Bytes;
      const DirectoryRow row = FinishDirectoryRow(r, state.Table, state.Totals);
      ShowDirectoryRow(screen, r, row);
      ShowRunningTotals(screen, state.Totals.TotalFilesField, state.Totals.TotalBytesField);
      StreamMenuRows(menu, state.Table, r, &row);
    }
    FinishListingScan(scan);
  }

  ShowMenuHeading(screen, conference.ConferenceName);
  // A listing that could not be read would count as empty.
  if (files.AnyUnreadable) {
    AbandonMenuStream(menu);
  } else {
    WriteStreamedMenuFile(files, conference.MenuFilePath, state.Table, state.Totals.TotalFilesField,
                          state.Totals.TotalBytesField, menu);
  }
  CloseScanScreen(screen);
}
