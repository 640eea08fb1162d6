// The scan screen: what the program shows while it runs. The layout with a
// title bar, the framed four-column table, the totals line and the status
// bar; then a row of the table and the running totals per directory; then the
// heading shown while the menu is written; and last the cursor placed for
// the command prompt.
#ifndef LISTPAGE_CONSOLE_SCAN_SCREEN_H_
#define LISTPAGE_CONSOLE_SCAN_SCREEN_H_

#include "console/screen.h"
#include "records/directory_table.h"
#include "text/text.h"

// Clears the screen and draws the layout; leaves the cursor hidden on row 8,
// column 1, where the first table row goes. The title is shown trimmed of
// blanks and NULs, centred in the title bar.
void DrawScanScreen(Screen& screen, const Text& conferenceName, const Text& boardTitle);

// Writes the listing path into the status bar's scanning field as it is:
// a shorter path leaves the tail of an earlier, longer one.
void ShowListingPath(Screen& screen, const Text& listingPath);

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

#endif  // LISTPAGE_CONSOLE_SCAN_SCREEN_H_
