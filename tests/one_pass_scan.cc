#include "tests/one_pass_scan.h"

#include <algorithm>
#include <cstring>

void ScanDirectoryRow(int r, DirectoryTable& table, ScanTotals& totals, LineReader& reader) {
  // The reader looks at the path only when it opens the listing, so it is
  // trimmed once for the whole listing.
  const Text path = TrimBlanks(table.Row(r).ListingPath);
  ListingCount count{totals.DirFiles, totals.DirBytes};
  int16_t endFlag = 0;
  for (;;) {
    // The text that comes with the end of the listing is a last line without
    // its line end, examined like every other ("" when the listing ended
    // with a line end).
    CountListingLine(ReadLine(reader, path, endFlag), count);
    if (endFlag != 0) break;
  }
  totals.DirFiles = count.Files;
  totals.DirBytes = count.Bytes;
  FinishDirectoryRow(r, table, totals);
}

ListingCount OnePassCount(const Text& path, LineReader& reader) {
  DirectoryTable table;
  SizeDirectoryTable(table, 1);
  table.Row(1).ListingPath = path;
  ScanTotals totals;
  ScanDirectoryRow(1, table, totals, reader);
  ListingCount count;
  count.Files = totals.TotalFiles;
  count.Bytes = static_cast<int64_t>(totals.TotalBytes);
  return count;
}

namespace {

// The offset of the first `c` in `text` from `from` on, or its size.
size_t NextOf(std::string_view text, size_t from, char c) {
  const void* found = std::memchr(text.data() + from, c, text.size() - from);
  return found == nullptr ? text.size() : static_cast<const char*>(found) - text.data();
}

}  // namespace

ListingCount OnePassCountOf(std::string_view content) {
  if (!content.empty() && content.back() == '\x1a') content.remove_suffix(1);
  ListingCount count;
  // The next CR and LF from the line's start on, each searched for once
  // (memchr: the fuzz build does not trace its comparisons).
  size_t nextCr = NextOf(content, 0, '\r');
  size_t nextLf = NextOf(content, 0, '\n');
  for (size_t start = 0;;) {
    const size_t end = std::min(nextCr, nextLf);
    CountListingLine(content.substr(start, end - start), count);
    if (end == content.size()) return count;
    const bool crLf = end == nextCr && nextLf == end + 1 && nextLf < content.size();
    start = end + (crLf ? 2 : 1);
    if (nextCr < start) nextCr = NextOf(content, start, '\r');
    if (nextLf < start) nextLf = NextOf(content, start, '\n');
  }
}
