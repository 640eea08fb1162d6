// The order of one run: configuration, command line, conference record,
// directory list, listing scan, menu file.
#ifndef LISTPAGE_APP_RUN_H_
#define LISTPAGE_APP_RUN_H_

#include <cstdint>

#include "bbsdata/conference_record.h"
#include "console/screen.h"
#include "board/file_access.h"
#include "records/directory_table.h"
#include "text/text.h"

// Everything a run produces, alive until the program ends.
struct RunState {
  Text BoardTitle;
  int32_t ConferenceNumber = 0;
  Text ConferenceFilePath;
  ConferenceRecord Conference;
  DirectoryTable Table;
  ScanTotals Totals;
};

// Runs the whole job for the conference that the command tail names, in the
// current folder. Never fails: a missing input makes the run skip what needs it.
void RunListpage(BoardFiles& files, const Text& commandTail, RunState& state, Screen& screen);

#endif  // LISTPAGE_APP_RUN_H_
