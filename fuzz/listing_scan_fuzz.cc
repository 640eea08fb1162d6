// The line reader fed through the listing scan, on random listings of any
// size around the 8192-byte chunk. The lines that ReadLine hands out are
// checked one by one against the rules applied to the whole file in memory
// (chunk boundaries must not show); then ScanDirectoryRow scans up to three
// listings in a row, and every count, field and total must follow from
// those lines.

#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tests/one_pass_scan.h"
#include "text/numbers.h"

namespace {

constexpr size_t LargestListing = 20000;  // more than two chunks

struct Call {
  std::string_view Line;
  int16_t EndFlag;
};

// What successive ReadLine calls give for `content`: the text up to each
// line end (CR LF, a CR without an LF after it, or an LF), and last the text
// after the last line end, less one final Ctrl-Z, with the end flag. A line
// of ChunkSize characters or more comes back as its first ChunkSize. The
// views point into `content`; the vector is the same one for every call.
const std::vector<Call>& LinesByTheRules(std::string_view content) {
  static std::vector<Call> calls;
  calls.clear();
  ForEachListingLine(content, [](std::string_view line, bool last) {
    if (line.size() > ChunkSize) {
      line = line.substr(0, ChunkSize);
    } else if (last && !line.empty() && line.back() == '\x1a') {
      line.remove_suffix(1);
    }
    calls.push_back({line, static_cast<int16_t>(last ? -1 : 0)});
  });
  return calls;
}

struct Expected {
  int32_t Files = 0;
  int64_t Bytes = 0;
};

bool IsDigitAt(const Text& text, int column) {
  const int c = CharCodeAt(text, column);
  return c >= '0' && c <= '9';
}

// The counts of every line, the last one too, column by column. A two-digit
// year whose positions read 00-68 is 20YY: the date check reads 19YY, 100
// years of 36525 days earlier. Any other year keeps the date check's number.
Expected CountByTheRules(const std::vector<Call>& calls) {
  Expected expected;
  for (const Call& call : calls) {
    // Most lines are told apart by columns 26 and 29 alone.
    if (call.Line.size() < 29 || call.Line[25] != '-' || call.Line[28] != '-') continue;
    const Text kept = Substring(Text(call.Line), 1, 31);
    const DateReading date = ReadDateText(Substring(kept, 24, 8));
    int day = date.DayNumber;
    if (date.TwoDigitYear >= 0 && date.TwoDigitYear <= 68) day += 36525;
    if (day <= 0) continue;
    ++expected.Files;
    int start = 15;
    while (start > 13 && IsDigitAt(kept, start - 1) && IsDigitAt(kept, start)) --start;
    expected.Bytes += ParseInteger(TrimBlanks(Substring(kept, start, 22 - start)));
  }
  return expected;
}

LineReader reader;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBoard board;
  FuzzInput in{data, size};
  const uint8_t how = in.Byte();
  std::vector<std::string> listings = SplitAt(in.Rest(), '\xf1');
  if (listings.size() > 3) listings.resize(3);
  const int rows = static_cast<int>(listings.size());
  std::vector<Text> paths;
  for (int r = 1; r <= rows; ++r) {
    std::string& listing = listings[static_cast<size_t>(r - 1)];
    listing = ExpandRuns(listing, LargestListing);
    paths.push_back("L" + std::to_string(r));
    WriteFuzzFile(board, paths.back(), listing);
  }
  // The last listing may be missing: it is then created empty.
  const bool lastMissing = (how & 4) != 0;
  if (lastMissing) {
    board.Memory.Remove(paths.back());
    listings.back().clear();
  }

  // The reader alone, on the first listing.
  if (!lastMissing || rows > 1) {
    const std::vector<Call>& calls = LinesByTheRules(listings[0]);
    int16_t endFlag = 5;
    for (const Call& call : calls) {
      const std::string_view line = ReadLine(board.Files, reader, paths[0], endFlag);
      if (line != call.Line || endFlag != call.EndFlag) abort();
    }
    if (reader.Active) abort();
  }

  // The scan, row after row, on listing paths as a directory list holds
  // them: left-trimmed, with the rest of their field after them.
  DirectoryTable table;
  SizeDirectoryTable(table, rows);
  ScanTotals totals;
  const Text tail = (how & 1) ? Text("  \0\0 ", 5) : Text();
  for (int r = 1; r <= rows; ++r) {
    SetListingTexts(table, r, paths[static_cast<size_t>(r - 1)] + tail, Text(36, '\xfa'));
  }
  // A blank path reads as an empty listing.
  const bool blankSecond = (how & 8) != 0 && rows >= 2;
  if (blankSecond) {
    SetListingPath(table, 2, tail);
    listings[1].clear();
  }
  int32_t totalFiles = 0;
  double totalBytes = 0;
  for (int r = 1; r <= rows; ++r) {
    ScanDirectoryRow(board.Files, r, table, totals, reader);
    if (reader.Active) abort();
    const Expected expected =
        CountByTheRules(LinesByTheRules(listings[static_cast<size_t>(r - 1)]));
    totalFiles += expected.Files;
    totalBytes += static_cast<double>(expected.Bytes);
    const DirectoryRow row = table.Row(r);
    if (row.NumberText != "00" + std::to_string(r)) abort();
    if (row.FilesText != "[" + SetNumberField(GroupedNumber(expected.Files), 9) + "]") abort();
    if (row.BytesText !=
        "[" + SetNumberField(GroupedNumber(static_cast<double>(expected.Bytes)), 15) + "]")
      abort();
    if (totals.DirFiles != 0 || totals.DirBytes != 0) abort();
    if (totals.DirFilesField.size() != 9 || totals.DirBytesField.size() != 15) abort();
    if (totals.TotalFiles != totalFiles || totals.TotalBytes != totalBytes) abort();
    if (totals.TotalFilesField != SetNumberField(GroupedNumber(totalFiles), 9)) abort();
    if (totals.TotalBytesField != SetNumberField(GroupedNumber(totalBytes), 15)) abort();
  }
  // A missing listing is created, empty.
  const bool lastScanned = !(blankSecond && rows == 2);
  if (lastMissing && lastScanned && !board.Memory.Exists(paths.back())) abort();
  return 0;
}
