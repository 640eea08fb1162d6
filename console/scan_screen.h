// The scan screen: what the program shows while it runs. The layout with a
// title bar, the framed four-column table, the totals line and the status
// bar; then a row of the table and the running totals per directory; then the
// heading shown while the menu is written; and last the cursor placed for
// the command prompt.
#ifndef LISTPAGE_CONSOLE_SCAN_SCREEN_H_
#define LISTPAGE_CONSOLE_SCAN_SCREEN_H_

#include <cstddef>
#include <string_view>

#include "console/screen.h"
#include "records/directory_table.h"
#include "text/text.h"

// Clears the screen and draws the layout; leaves the cursor hidden on row 8,
// column 1, where the first table row goes. The title is shown trimmed of
// blanks and NULs, centred in the title bar.
void DrawScanScreen(Screen& screen, const Text& conferenceName, const Text& boardTitle);

// Writes the listing path into the status bar's scanning field as it is:
// a shorter path leaves the tail of an earlier, longer one.
void ShowListingPath(Screen& screen, std::string_view listingPath);

// Shows row r of the table. Rows 1 to 10 go on the cursor's row, and a line
// end then moves the cursor down; later rows scroll the table's columns up
// one line and go on its last line, row 17.
void ShowDirectoryRow(Screen& screen, int r, const DirectoryRow& row);

// Writes the conference totals into the totals line.
void ShowRunningTotals(Screen& screen, const Text& totalFilesField, const Text& totalBytesField);

// Turns the status bar into an empty bar, slides it up to row 1 while the rest
// of the screen scrolls away, and writes the conference heading into it.
void ShowMenuHeading(Screen& screen, const Text& conferenceName);

// Shows the cursor again at row 5, column 1, and ends the line, so that the
// command prompt comes on row 6.
void CloseScanScreen(Screen& screen);

// What the scan shows of its rows, put off while a ScanScreenBacklog is on
// the screen (StartScanBacklog): the listing paths, the table rows from row
// 11 on and the running totals are drawn only when the screen is to be seen
// (screen.h), so that a scan of many directories draws the table a few
// times a second, not once a row. A row is still drawn at once where that
// is what it takes to show it exactly: one of the first ten rows, which go
// where the cursor is and end a line, and one whose texts do not fill their
// columns; then what was put off before it is drawn first.
struct ScanScreenBacklog final : ScreenBacklog {
  // The status bar's scanning field from column 47 to the end of the screen
  // as the paths shown since the last drawing leave it, each over the last:
  // its first PathLength cells are to be drawn.
  static constexpr size_t PathCells = 2 * 80 - 46;
  char Path[PathCells] = {};
  size_t PathLength = 0;
  // The last rows shown, up to the ten that the table holds, oldest first
  // from Lines[(NextLine - LineCount) mod 10]: each scrolls the table up a
  // line and fills its last line.
  struct TableLine {
    int Row;
    char Description[34];
    char Files[11];
    char Bytes[17];
  };
  TableLine Lines[10] = {};
  int NextLine = 0;
  int LineCount = 0;
  // The running totals, once shown.
  char TotalFiles[9] = {};
  char TotalBytes[15] = {};
  bool TotalsShown = false;

  void Draw(Screen& screen) override;
};

// Puts `backlog` on the screen for the scan's rows; FinishScanBacklog draws
// what it still holds and takes it off again.
void StartScanBacklog(Screen& screen, ScanScreenBacklog& backlog);
void FinishScanBacklog(Screen& screen);

// Takes the backlog off the screen when it ends, drawn, whatever way the
// scan ends.
struct ScanBacklogScope {
  Screen& Shown;
  ScanScreenBacklog Backlog;
  explicit ScanBacklogScope(Screen& screen) : Shown(screen) { StartScanBacklog(screen, Backlog); }
  ~ScanBacklogScope() { FinishScanBacklog(Shown); }
  ScanBacklogScope(const ScanBacklogScope&) = delete;
  ScanBacklogScope& operator=(const ScanBacklogScope&) = delete;
};

#endif  // LISTPAGE_CONSOLE_SCAN_SCREEN_H_
