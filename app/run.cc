#include "app/run.h"

#include "app/listing_scan.h"
#include "bbsdata/command_line.h"
#include "bbsdata/configuration.h"
#include "bbsdata/directory_list.h"
#include "console/scan_screen.h"
#include "menu/menu_writer.h"
#include "platform/file_access.h"

void RunListpage(const Text& commandTail, RunState& state, LineReader& reader, Screen& screen) {
  // Without the configuration file the command line is never looked at.
  if (!FileExists("LISTPAGE.CNF")) return;
  ReadConfiguration(state.BoardTitle);
  SplitCommandLine(commandTail, state.ConferenceNumber, state.ConferenceFilePath);
  if (!FileExists(state.ConferenceFilePath)) return;

  ConferenceRecord& conference = state.Conference;
  LoadConferenceRecord(state.ConferenceFilePath, state.ConferenceNumber, conference);

  // The scan screen appears only for a conference that has a directory list.
  if (LoadDirectoryList(conference.DirectoryListPath, conference.UploadListingPath, state.Table)) {
    DrawScanScreen(screen, conference.ConferenceName, state.BoardTitle);
  }

  for (int r = 1; r <= state.Table.RowCount; ++r) {
    // The scan draws nothing; the screen shows each stage of a row here.
    ShowListingPath(screen, state.Table.Row(r).ListingPath);
    ScanDirectoryRow(r, state.Table, state.Totals, reader);
    ShowDirectoryRow(screen, r, state.Table.Row(r));
    ShowRunningTotals(screen, state.Totals.TotalFilesField, state.Totals.TotalBytesField);
  }

  ShowMenuHeading(screen, conference.ConferenceName);
  WriteMenuFile(conference.MenuFilePath, state.Table, state.Totals.TotalFilesField,
                state.Totals.TotalBytesField);
  CloseScanScreen(screen);
}
