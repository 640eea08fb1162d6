// The directory list on random files, up to and past the 32,766 records that
// the table's signed 16-bit row count allows: one row per whole record, the
// upload row last, every Description 36 characters.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "bbsdata/directory_list.h"
#include "fuzz/fuzz_input.h"

namespace {

// Most inputs make a list of up to a few hundred records: each row costs
// several allocations, and a list of thousands only repeats what a few
// hundred show.
constexpr size_t SmallList = 1 << 13;
constexpr size_t LargestList = 3200000;  // a little over 32,767 records

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBoard board;
  FuzzInput in{data, size};
  const uint8_t how = in.Byte();
  const Text upload = in.Bytes(in.Byte() % 30);  // the field holds 29
  std::string list = ExpandRuns(in.Rest(), SmallList);
  // Repeated, a few records make a long list; now and then one of more
  // records than the table can hold. That one costs a thousand small ones,
  // so one input in a thousand at most gets it (always the first one run).
  static int sinceLargest = 1000;
  ++sinceLargest;
  if ((how & 1) && !list.empty()) {
    const bool largest = (how & 0x1C) == 0x1C && sinceLargest >= 1000;
    if (largest) sinceLargest = 0;
    const size_t wanted = largest ? LargestList : list.size() * (1 + ((how >> 2) & 7) * 5);
    const size_t copies =
        (std::min(wanted, largest ? LargestList : SmallList * 2) + list.size() - 1) / list.size();
    std::string repeated;
    repeated.reserve(copies * list.size());
    for (size_t i = 0; i < copies; ++i) repeated += list;
    list = std::move(repeated);
  }
  WriteFuzzFile(board, "DIR.LST", list);

  DirectoryTable table;
  if ((how & 0xC0) == 0xC0) {
    // A list that does not exist leaves the table alone.
    SizeDirectoryTable(table, 2);
    LoadDirectoryList(board.Files, "NO-SUCH.LST", upload, table);
    if (table.RowCount != 2 || table.Kept.size() != 2 || !table.Row(1).Description.empty()) abort();
    return 0;
  }
  LoadDirectoryList(board.Files, (how & 2) ? "dir.lst" : "DIR.LST", upload, table);

  const size_t records = std::min<size_t>(list.size() / 96, MaxDirectoryListRecords);
  if (table.RowCount != static_cast<int>(records) + 1 || table.Kept.size() != records + 1) abort();
  for (size_t i = 0; i < records; ++i) {
    const DirectoryRow row = table.Row(static_cast<int>(i) + 1);
    const std::string_view record(list.data() + i * 96, 96);
    // The path with blanks and NULs at its start dropped, the description
    // with both ends trimmed and filled out with dots to 36 characters.
    std::string_view path = record.substr(0, 30);
    path.remove_prefix(std::min(path.find_first_not_of(std::string_view(" \0", 2)), path.size()));
    std::string_view description = record.substr(60, 35);
    description.remove_prefix(
        std::min(description.find_first_not_of(std::string_view(" \0", 2)), description.size()));
    const size_t end = description.find_last_not_of(std::string_view(" \0", 2));
    description = description.substr(0, end == std::string_view::npos ? 0 : end + 1);
    if (std::string_view(row.ListingPath) != path) abort();
    const std::string_view shown(row.Description);
    if (shown.size() != 36 || shown.substr(0, description.size()) != description ||
        shown.find_first_not_of('\xfa', description.size()) != std::string_view::npos) {
      abort();
    }
  }
  const DirectoryRow last = table.Row(static_cast<int>(records) + 1);
  if (last.ListingPath != upload) abort();
  if (last.Description != "New Uploads" + Text(25, '\xfa')) abort();
  for (int r = 1; r <= table.RowCount; ++r) {
    const DirectoryRow row = table.Row(r);
    if (!row.NumberText.empty() || !row.FilesText.empty() || !row.BytesText.empty()) abort();
  }
  return 0;
}
