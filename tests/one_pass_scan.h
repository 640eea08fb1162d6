// The one-pass scan: a row's listing read line by line with the line reader,
// every line judged by the listing rules. The scan engine counts its own way
// (large reads, ranges, threads); tests and fuzz targets hold its counts
// against these.
#ifndef LISTPAGE_TESTS_ONE_PASS_SCAN_H_
#define LISTPAGE_TESTS_ONE_PASS_SCAN_H_

#include "bbsdata/line_reader.h"
#include "listing/listing_scan.h"
#include "records/directory_table.h"

// Scans the listing of row r (creating a missing one empty, as the reader
// does) and fills the row's NumberText, FilesText and BytesText and the
// totals.
void ScanDirectoryRow(int r, DirectoryTable& table, ScanTotals& totals, LineReader& reader);

// What the one-pass scan counts in the listing at `path`.
ListingCount OnePassCount(const Text& path, LineReader& reader);

#endif  // LISTPAGE_TESTS_ONE_PASS_SCAN_H_
