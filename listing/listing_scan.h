// The listing rules: what a line of a directory's listing adds to the
// directory's counts, and how a row's counts become its texts and the
// conference totals.
//
// The rules for one listing line (is it a file entry, its size, how its date
// is read) are pure functions of the line, so that the engine that counts
// listings, and any tool that checks them, calls them and can be checked
// against them.
#ifndef LISTPAGE_LISTING_LISTING_SCAN_H_
#define LISTPAGE_LISTING_LISTING_SCAN_H_

#include <cstdint>
#include <string_view>

#include "records/directory_table.h"

// What a listing, or a range of it, adds to its directory's counts.
struct ListingCount {
  int32_t Files = 0;  // wraps modulo 2^32, as DirFiles does
  int64_t Bytes = 0;
};

// One more file entry of `size` bytes. The file count is signed 32-bit and
// wraps past its largest value, as two's-complement sums do; signed overflow
// is undefined in C++, so it is added as unsigned and converted back.
inline void AddFileEntry(ListingCount& count, int32_t size) {
  count.Files = static_cast<int32_t>(static_cast<uint32_t>(count.Files) + 1u);
  count.Bytes += size;
}

// The counts of two ranges of one listing together.
ListingCount AddListingCounts(ListingCount a, ListingCount b);

// The day number of a listing line's date text (columns 24-31; a longer text
// is cut to its first 8 characters): the date check's number, 1 for
// 01-01-80, except that a two-digit year 00-68 means 2000-2068 (the window
// in which the C library reads two-digit years) where the date check reads
// 1900-1968. So 01-01-80 is 1, 12-31-79 is 0, 01-01-00 is 7306 and 12-31-68
// is 32508; a text that is no date gives -32768.
int32_t ListingDayNumber(std::string_view date);

// True when columns 26 and 29 hold the dashes of a date, as every file
// entry's do; nearly every other line is told apart by them alone.
bool HasEntryDashes(std::string_view line);

// True when the first 31 columns of a listing line describe a file: "-" in
// columns 26 and 29 and a date from 01-01-80 on in columns 24-31, read by
// ListingDayNumber.
bool IsFileEntry(std::string_view line);

// The size of a file entry: the text from column 15 to column 21, where the
// start moves left over digits that run on from column 15 (while the column
// before the start and the start itself both hold digits) as far as column
// 13, so that sizes of 8 and 9 digits count whole. Read as a signed integer
// after trimming blanks.
int32_t FileEntrySize(std::string_view line);

// Adds `line` to `count` when it is a file entry; true when it is one.
bool CountListingLine(std::string_view line, ListingCount& count);

// The end of a row's scan: makes row r's texts and the totals from the
// DirFiles and DirBytes counted for it, and sets both back to 0; returns
// the row's texts, as table.Row (r) gives them from now on. It draws
// nothing: the caller shows the row. A tool that reads a listing its own way
// (to say more about its lines) ends each row with it, so that its texts and
// totals are the scan's own.
DirectoryRow FinishDirectoryRow(int r, DirectoryTable& table, ScanTotals& totals);

#endif  // LISTPAGE_LISTING_LISTING_SCAN_H_
