#include "app/listing_scan.h"

#include "console/scan_screen.h"
#include "text/numbers.h"

namespace {

// The scan looks at no more than the first 31 columns of a line.
constexpr size_t kScannedColumns = 31;

// At most `length` bytes from 1-based column `start`; empty past the end.
std::string_view Columns(std::string_view line, size_t start, size_t length) {
  if (line.size() < start) return std::string_view();
  return line.substr(start - 1, length);
}

bool IsBlank(char c) { return c == ' ' || c == '\0'; }

}  // namespace

bool IsFileEntry(std::string_view line) {
  line = line.substr(0, std::min(line.size(), kScannedColumns));
  // The two dashes are tested first: the day number is only asked of lines
  // that could be entries, which leaves the result the same.
  if (line.size() < 29 || line[25] != '-' || line[28] != '-') return false;
  return DateDayNumber(Columns(line, 24, 8)) > 0;
}

int32_t FileEntrySize(std::string_view line) {
  line = line.substr(0, std::min(line.size(), kScannedColumns));
  // Columns 15-21 with the blanks (spaces and NULs) at both ends removed.
  std::string_view size = Columns(line, 15, 7);
  while (!size.empty() && IsBlank(size.front())) size.remove_prefix(1);
  while (!size.empty() && IsBlank(size.back())) size.remove_suffix(1);
  // Nothing but digits, as in nearly every entry: the value is plain.
  int32_t value = 0;
  for (char c : size) {
    if (c < '0' || c > '9') return ParseInteger(size);
    value = value * 10 + (c - '0');
  }
  return value;
}

void ScanDirectoryRow(int r, DirectoryTable& table, ScanTotals& totals, LineReader& reader,
                      Screen& screen) {
  DirectoryRow& row = table.Row(r);
  ShowListingPath(screen, row.ListingPath);
  // The reader looks at the path only when it opens the listing, so it is
  // trimmed once for the whole listing.
  const Text path = TrimBlanks(row.ListingPath);
  int16_t endFlag = 0;
  for (;;) {
    const std::string_view line = ReadLine(reader, path, endFlag);
    // The text that comes with the end of the listing is never counted: a
    // last line without its line end is not a complete entry.
    if (endFlag != 0) break;
    if (!IsFileEntry(line)) continue;
    totals.DirFiles = static_cast<int32_t>(static_cast<uint32_t>(totals.DirFiles) + 1u);
    totals.DirBytes += FileEntrySize(line);
  }

  totals.DirFilesField = SetFieldRight(GroupedNumber(totals.DirFiles), 9);
  // A directory's bytes are grouped like the conference total, so a
  // directory of more than 2 GiB shows its true size.
  totals.DirBytesField = SetFieldRight(GroupedNumber(static_cast<double>(totals.DirBytes)), 15);
  totals.TotalFiles = static_cast<int32_t>(static_cast<uint32_t>(totals.TotalFiles) +
                                           static_cast<uint32_t>(totals.DirFiles));
  totals.DirFiles = 0;
  totals.TotalBytes += static_cast<double>(totals.DirBytes);
  totals.DirBytes = 0;
  totals.TotalFilesField = SetFieldRight(GroupedNumber(totals.TotalFiles), 9);
  totals.TotalBytesField = SetFieldRight(GroupedNumber(totals.TotalBytes), 15);

  row.NumberText = RightPart("000" + TrimLeading(IntegerText(r)), 3);
  row.FilesText = "[" + RightPart(RepeatChar(9, ' ') + TrimBlanks(totals.DirFilesField), 9) + "]";
  row.BytesText = "[" + RightPart(RepeatChar(15, ' ') + TrimBlanks(totals.DirBytesField), 15) + "]";

  ShowDirectoryRow(screen, r, row);
  ShowRunningTotals(screen, totals.TotalFilesField, totals.TotalBytesField);
}
