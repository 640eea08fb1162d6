#include "tests/one_pass_scan.h"

void ScanDirectoryRow(BoardFiles& files, int r, DirectoryTable& table, ScanTotals& totals,
                      LineReader& reader) {
  // The reader looks at the path only when it opens the listing, so it is
  // trimmed once for the whole listing.
  const Text path = TrimBlanks(table.Row(r).ListingPath);
  ListingCount count{totals.DirFiles, totals.DirBytes};
  int16_t endFlag = 0;
  for (;;) {
    // The text that comes with the end of the listing is a last line without
    // its line end, examined like every other ("" when the listing ended
    // with a line end).
    CountListingLine(ReadLine(files, reader, path, endFlag), count);
    if (endFlag != 0) break;
  }
  totals.DirFiles = count.Files;
  totals.DirBytes = count.Bytes;
  FinishDirectoryRow(r, table, totals);
}

ListingCount OnePassCount(BoardFiles& files, const Text& path, LineReader& reader) {
  DirectoryTable table;
  SizeDirectoryTable(table, 1);
  SetListingPath(table, 1, path);
  ScanTotals totals;
  ScanDirectoryRow(files, 1, table, totals, reader);
  ListingCount count;
  count.Files = totals.TotalFiles;
  count.Bytes = static_cast<int64_t>(totals.TotalBytes);
  return count;
}

ListingCount OnePassCountOf(std::string_view content) {
  if (!content.empty() && content.back() == '\x1a') content.remove_suffix(1);
  ListingCount count;
  ForEachListingLine(content, [&](std::string_view line, bool) { CountListingLine(line, count); });
  return count;
}
