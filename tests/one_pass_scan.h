// The one-pass scan: a row's listing read line by line with the line reader,
// every line judged by the listing rules. The scan engine counts its own way
// (large reads, ranges, threads); tests and fuzz targets hold its counts
// against these.
#ifndef LISTPAGE_TESTS_ONE_PASS_SCAN_H_
#define LISTPAGE_TESTS_ONE_PASS_SCAN_H_

#include <algorithm>
#include <cstring>
#include <string_view>

#include "bbsdata/line_reader.h"
#include "listing/listing_scan.h"
#include "board/file_access.h"
#include "records/directory_table.h"

// Scans the listing of row r (creating a missing one empty, as the reader
// does) and fills the row's NumberText, FilesText and BytesText and the
// totals.
void ScanDirectoryRow(BoardFiles& files, int r, DirectoryTable& table, ScanTotals& totals,
                      LineReader& reader);

// What the one-pass scan counts in the listing at `path`.
ListingCount OnePassCount(BoardFiles& files, const Text& path, LineReader& reader);

// Calls `line(text, last)` for each line of a listing held in memory, split
// as the line reader splits a file: at CR LF, at a CR that no LF follows and
// at an LF; last (with `last` true) for the text after the last line end,
// "" when the listing ends with one. Line ends are found with memchr, which
// the fuzz build does not trace byte by byte.
template <typename LineCall>
void ForEachListingLine(std::string_view content, LineCall&& line) {
  const auto nextOf = [&](size_t from, char c) {
    const void* found = std::memchr(content.data() + from, c, content.size() - from);
    return found == nullptr ? content.size()
                            : static_cast<size_t>(static_cast<const char*>(found) - content.data());
  };
  // The next CR and the next LF from the line's start on, each searched for once.
  size_t nextCr = nextOf(0, '\r');
  size_t nextLf = nextOf(0, '\n');
  for (size_t start = 0;;) {
    const size_t end = std::min(nextCr, nextLf);
    const bool last = end == content.size();
    line(content.substr(start, end - start), last);
    if (last) return;
    const bool crLf = end == nextCr && nextLf == end + 1 && nextLf < content.size();
    start = end + (crLf ? 2 : 1);
    if (nextCr < start) nextCr = nextOf(start, '\r');
    if (nextLf < start) nextLf = nextOf(start, '\n');
  }
}

// What the one-pass scan counts in a listing of `content`, split in memory
// as the line reader splits a file, less one final Ctrl-Z. (The reader also
// cuts lines longer than a chunk, far beyond the columns that decide a line.)
ListingCount OnePassCountOf(std::string_view content);

#endif  // LISTPAGE_TESTS_ONE_PASS_SCAN_H_
