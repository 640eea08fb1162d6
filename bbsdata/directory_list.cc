/*
 * Turns the fixed-size records of a directory list into table rows and adds a last row for the
 * uploads. The table is sized once from the file length, then filled from blocks of records, so
 * memory for raw data stays the same however long the list is.
 */
#include "bbsdata/directory_list.h"

#include <algorithm>
#include <vector>

#include "platform/file_access.h"

namespace {

constexpr size_t ListingPathOffset = 0;
constexpr size_t ListingPathSize = 30;
constexpr size_t DescriptionOffset = 60;
constexpr size_t DescriptionSize = 35;
// One more than the field holds, so even a description of 35 characters is followed by one 0xFA.
constexpr int DescriptionWidth = 36;

// Records are read this many at a time.
constexpr int64_t RecordsPerRead = 256;

Text DescriptionText(const Text& description) {
  return description + RepeatChar(DescriptionWidth - static_cast<int>(description.size()), 0xFA);
}

}  // namespace

bool LoadDirectoryList(BoardFiles& files, const Text& directoryListPath,
                       const Text& uploadListingPath, DirectoryTable& table) {
  // Whether the list is there matters only when it cannot be opened.
  const int fd = OpenFileForReading(files, directoryListPath);
  if (fd < 0 && !FileExists(files, directoryListPath)) return false;
  // The division drops a partial record at the end: 191 bytes give 1. The limit is applied in 64
  // bits, before the count is narrowed to int.
  const int64_t records =
      std::min<int64_t>(FileLength(files, fd) / DirectoryListRecordSize, MaxDirectoryListRecords);
  const int n = static_cast<int>(records);
  SizeDirectoryTable(table, n + 1);

  std::vector<char> block(static_cast<size_t>(RecordsPerRead * DirectoryListRecordSize));
  for (int64_t first = 0; first < records; first += RecordsPerRead) {
    const int64_t count = std::min(RecordsPerRead, records - first);
    // A list that shrank meanwhile leaves its missing records blank.
    std::fill(block.begin(), block.end(), '\0');
    ReadFileAt(files, fd, first * DirectoryListRecordSize, block.data(),
               count * DirectoryListRecordSize);
    for (int64_t i = 0; i < count; ++i) {
      const char* record = block.data() + i * DirectoryListRecordSize;
      // Rows count from 1: the first record of the second block, with `first` at 256, goes to row
      // 257.
      DirectoryRow& row = table.Row(static_cast<int>(first + i) + 1);
      row.ListingPath = TrimLeading(Text(record + ListingPathOffset, ListingPathSize));
      row.Description =
          DescriptionText(TrimBlanks(Text(record + DescriptionOffset, DescriptionSize)));
    }
  }
  CloseFile(files, fd);

  DirectoryRow& upload = table.Row(n + 1);
  upload.ListingPath = uploadListingPath;
  upload.Description = DescriptionText("New Uploads");
  return true;
}
