#include "listing/listing_scan.h"

#include <algorithm>

#include "text/numbers.h"

namespace {

// The scan looks at no more than the first 31 columns of a line.
constexpr size_t ScannedColumns = 31;

// The date check counts every year divisible by 4 as a leap year, so any
// 100 years hold 25 of them: a date in 20YY lies this many days after the
// same date in 19YY.
constexpr int32_t DaysInHundredYears = 100 * 365 + 25;

// At most `length` bytes from 1-based column `start`; empty past the end.
std::string_view Columns(std::string_view line, size_t start, size_t length) {
  if (line.size() < start) return std::string_view();
  return line.substr(start - 1, length);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\0';
}

bool IsDigitAt(std::string_view line, size_t column) {
  return column <= line.size() && line[column - 1] >= '0' && line[column - 1] <= '9';
}

std::string_view FirstColumns(std::string_view line, size_t count) {
  return line.substr(0, std::min(line.size(), count));
}

}  // namespace

int32_t ListingDayNumber(std::string_view date) {
  const DateReading reading = ReadDateText(FirstColumns(date, 8));
  // Only a year whose two positions read 00-68 is moved: a four-digit year
  // is meant as written, and a year of other bytes ("H6" reads 246) keeps
  // the date check's number, however it wraps.
  if (reading.TwoDigitYear < 0 || reading.TwoDigitYear > 68) return reading.DayNumber;
  return reading.DayNumber + DaysInHundredYears;
}

bool HasEntryDashes(std::string_view line) {
  return line.size() >= 29 && line[25] == '-' && line[28] == '-';
}

bool IsFileEntry(std::string_view line) {
  line = FirstColumns(line, ScannedColumns);
  // The two dashes are tested first: the day number is only asked of lines
  // that could be entries, which leaves the result the same.
  if (!HasEntryDashes(line)) return false;
  return ListingDayNumber(Columns(line, 24, 8)) > 0;
}

int32_t FileEntrySize(std::string_view line) {
  line = FirstColumns(line, ScannedColumns);
  size_t start = 15;
  while (start > 13 && IsDigitAt(line, start - 1) && IsDigitAt(line, start)) --start;
  // Columns start-21 with the blanks (spaces and NULs) at both ends removed.
  std::string_view size = Columns(line, start, 22 - start);
  while (!size.empty() && IsBlank(size.front())) size.remove_prefix(1);
  while (!size.empty() && IsBlank(size.back())) size.remove_suffix(1);
  // Nothing but digits, as in nearly every entry: the value is plain, and
  // nine digits at most fit.
  int32_t value = 0;
  for (char c : size) {
    if (c < '0' || c > '9') return ParseInteger(size);
    value = value * 10 + (c - '0');
  }
  return value;
}

bool CountListingLine(std::string_view line, ListingCount& count) {
  if (!IsFileEntry(line)) return false;
  AddFileEntry(count, FileEntrySize(line));
  return true;
}

ListingCount AddListingCounts(ListingCount a, ListingCount b) {
  a.Files = static_cast<int32_t>(static_cast<uint32_t>(a.Files) + static_cast<uint32_t>(b.Files));
  a.Bytes += b.Bytes;
  return a;
}

namespace {

// A number field of `width` bytes (at most 15, which a text holds without
// an allocation of its own), written over the last one.
template <typename Value>
void SetField(Text& field, Value value, int width) {
  const auto size = static_cast<size_t>(width);
  if (field.size() != size) field.assign(size, ' ');
  WriteNumberField(value, width, field.data());
}

}  // namespace

DirectoryRow FinishDirectoryRow(int r, DirectoryTable& table, ScanTotals& totals) {
  // The fields as the table makes them again from the row's counts.
  totals.DirFilesField.resize(9);
  WriteDirFilesField(totals.DirFiles, totals.DirFilesField.data());
  totals.DirBytesField.resize(15);
  WriteDirBytesField(totals.DirBytes, totals.DirBytesField.data());
  // The row keeps its counts; its texts, "[" and each field and "]", are
  // made from them as the fields above are.
  DirectoryRow row = table.Row(r);
  PutScannedTexts(row, r, totals.DirFilesField, totals.DirBytesField);
  SetScannedCounts(table, r, totals.DirFiles, totals.DirBytes);
  totals.TotalFiles = static_cast<int32_t>(static_cast<uint32_t>(totals.TotalFiles) +
                                           static_cast<uint32_t>(totals.DirFiles));
  totals.DirFiles = 0;
  totals.TotalBytes += static_cast<double>(totals.DirBytes);
  totals.DirBytes = 0;
  SetField(totals.TotalFilesField, totals.TotalFiles, 9);
  SetField(totals.TotalBytesField, totals.TotalBytes, 15);
  return row;
}
