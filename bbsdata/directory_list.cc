#include "bbsdata/directory_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "board/file_access.h"

namespace {

constexpr size_t ListingPathOffset = 0;
constexpr size_t ListingPathSize = 30;
constexpr size_t DescriptionOffset = 60;
constexpr size_t DescriptionSize = 35;
constexpr size_t DescriptionWidth = 36;

// Records are read this many at a time.
constexpr int64_t RecordsPerRead = 256;

// Whether all eight bytes of `word` are blanks (spaces and NULs): no bit
// but the space's is set in any of them.
bool AllBlank(uint64_t word) {
  return (word & ~uint64_t{0x2020202020202020}) == 0;
}

// The description trimmed of blanks (spaces and NULs) at both ends; the
// table pads it with 0xFA to 36 characters. The blanks after it, most of
// the field in most records, are passed over eight at a time.
std::string_view TrimmedDescription(const char* field) {
  std::string_view text(field, DescriptionSize);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
  while (text.size() >= 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + text.size() - 8, 8);
    if (!AllBlank(word)) break;
    text.remove_suffix(8);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// `description` filled with 0xFA to 36 characters, in `filled`.
std::string_view FilledDescription(std::string_view description, char* filled) {
  const size_t length = std::min<size_t>(description.size(), DescriptionWidth);
  std::memcpy(filled, description.data(), length);
  std::memset(filled + length, '\xfa', DescriptionWidth - length);
  return std::string_view(filled, DescriptionWidth);
}

// The listing path field with its leading blanks removed.
std::string_view LeftTrimmedPath(const char* field) {
  std::string_view text(field, ListingPathSize);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
  return text;
}

}  // namespace

bool LoadDirectoryList(BoardFiles& files, const Text& directoryListPath,
                       const Text& uploadListingPath, DirectoryTable& table) {
  // Whether the list is there matters only when it cannot be opened.
  const int fd = OpenFileForReading(files, directoryListPath);
  if (fd < 0 && !FileExists(files, directoryListPath)) return false;
  const int64_t records =
      std::min<int64_t>(FileLength(files, fd) / DirectoryListRecordSize, MaxDirectoryListRecords);
  const int n = static_cast<int>(records);
  // Room for every row's texts at once, so that the texts are never moved
  // while they grow: only what the rows fill of it is ever touched.
  SizeDirectoryTable(table, n + 1,
                     static_cast<size_t>(n + 1) * (ListingPathSize + DescriptionWidth));

  std::vector<char> block(static_cast<size_t>(RecordsPerRead * DirectoryListRecordSize));
  for (int64_t first = 0; first < records; first += RecordsPerRead) {
    const int64_t count = std::min(RecordsPerRead, records - first);
    const int64_t wanted = count * DirectoryListRecordSize;
    const int64_t got =
        ReadFileAt(files, fd, first * DirectoryListRecordSize, block.data(), wanted);
    // A list that shrank meanwhile leaves its missing records blank.
    const int64_t kept = std::clamp<int64_t>(got, 0, wanted);
    std::fill(block.begin() + kept, block.begin() + wanted, '\0');
    for (int64_t i = 0; i < count; ++i) {
      const char* record = block.data() + i * DirectoryListRecordSize;
      char filled[DescriptionWidth];
      SetListingTexts(table, static_cast<int>(first + i) + 1,
                      LeftTrimmedPath(record + ListingPathOffset),
                      FilledDescription(TrimmedDescription(record + DescriptionOffset), filled));
    }
  }
  CloseFile(files, fd);

  char filled[DescriptionWidth];
  SetListingTexts(table, n + 1, uploadListingPath, FilledDescription("New Uploads", filled));
  return true;
}
