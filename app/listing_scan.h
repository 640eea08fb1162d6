// The listing scan: counts the file entries of one directory's listing and
// their sizes, and keeps the conference totals.
#ifndef LISTPAGE_APP_LISTING_SCAN_H_
#define LISTPAGE_APP_LISTING_SCAN_H_

#include <string_view>

#include "bbsdata/line_reader.h"
#include "console/screen.h"
#include "records/directory_table.h"

// True when the first 31 columns of a listing line describe a file: "-" in
// columns 26 and 29 and a date from 01-01-80 on in columns 24-31.
bool IsFileEntry(std::string_view line);

// The size in columns 15-21 of a file entry.
int32_t FileEntrySize(std::string_view line);

// Scans the listing of row r, fills the row's NumberText, FilesText and
// BytesText and the totals, and shows the row on the scan screen.
void ScanDirectoryRow(int r, DirectoryTable& table, ScanTotals& totals, LineReader& reader,
                      Screen& screen);

#endif  // LISTPAGE_APP_LISTING_SCAN_H_
