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

// What the one-pass scan counts in a listing of `content`, split in memory
// as the line reader splits a file: at CR LF, at a CR that no LF follows and
// at an LF, the text after the last line end being a line too, less one
// final Ctrl-Z. (The reader cuts lines longer than a chunk, far beyond the
// columns that decide a line.)
ListingCount OnePassCountOf(std::string_view content);

#endif  // LISTPAGE_TESTS_ONE_PASS_SCAN_H_
