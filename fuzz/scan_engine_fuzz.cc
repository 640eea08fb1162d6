// The scan engine against the one-pass scan, on random listings of any size
// around the 8192-byte chunk: a kernel, with a random read size and range
// cuts, counts what the one-pass scan counts for each listing (split in
// memory: the listing scan target holds the line reader to the same
// splitting), and a scan of up to three rows with one to four threads, cut
// into ranges of a random length and counted a random number of rows ahead,
// gives the same counts in order, with the workers' files their own or the
// process's, and no worker reads or closes another's files. The workers are
// pools kept from one input to the next.
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "board/file_access.h"
#include "fuzz/fuzz_input.h"
#include "listing/listing_count.h"
#include "listing/scan_engine.h"
#include "tests/listing_ranges.h"
#include "tests/one_pass_scan.h"

namespace {

constexpr size_t LargestListing = 20000;  // more than two chunks
constexpr int64_t MostRanges = 8;         // per listing, so that an input stays quick

bool Same(ListingCount a, ListingCount b) {
  return a.Files == b.Files && a.Bytes == b.Bytes;
}

// The workers of a scan with `threads` threads, started once.
ScanPool& PoolOf(int threads) {
  static ScanPool pools[5];
  ScanPool& pool = pools[threads];
  if (threads > 1 && ScanPoolThreads(pool) == 0) StartScanPool(pool, threads);
  return pool;
}

// One scan after another; its run's read buffer stays too.
ListingScan scan;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBoard board;
  FuzzInput in{data, size};
  const int threads = in.Small(1, 4);
  board.Memory.OwnFilesForThreads = in.Small(0, 1) == 1;
  const int64_t readSize = in.Small(64, 9000);
  const CountKernel kernels[] = {CountKernel::Portable, CountKernel::Sse2, CountKernel::Avx2};
  const CountKernel kernel = kernels[in.Small(0, 2)];
  std::vector<int64_t> cutPoints;
  for (int n = in.Small(0, 4); n > 0; --n) cutPoints.push_back(in.Small(0, LargestListing));
  ScanOptions options;
  options.SplitLength = in.Small(1, 9000);
  options.RowsAhead = in.Small(1, 4);
  std::vector<std::string> listings = SplitAt(in.Rest(), '\xf1');
  if (listings.size() > 3) listings.resize(3);

  DirectoryTable table;
  SizeDirectoryTable(table, static_cast<int>(listings.size()));
  for (size_t i = 0; i < listings.size(); ++i) {
    listings[i] = ExpandRuns(listings[i], LargestListing);
    const int64_t least = static_cast<int64_t>(listings[i].size()) / MostRanges + 1;
    options.SplitLength = std::max(options.SplitLength, least);
    const Text path = "L" + std::to_string(i + 1);
    WriteFuzzFile(board, path, listings[i]);
    SetListingPath(table, static_cast<int>(i) + 1, path);
  }

  std::vector<ListingCount> expected;
  for (size_t i = 0; i < listings.size(); ++i) {
    const Text path(table.ListingPath(static_cast<int>(i) + 1));
    expected.push_back(OnePassCountOf(listings[i]));

    // The kernels on ranges cut where the input says.
    const int64_t length = static_cast<int64_t>(listings[i].size());
    std::vector<int64_t> cuts;
    for (int64_t c : cutPoints) {
      if (c > 0 && c < length) cuts.push_back(c);
    }
    std::sort(cuts.begin(), cuts.end());
    const int fd = OpenFileForReading(board.Files, path);
    if (CountKernelRuns(kernel)) {
      const ListingCount sum = CountInRanges(board.Files, kernel, fd, length, readSize, cuts);
      if (!Same(sum, expected[i])) abort();
    }
    CloseFile(board.Files, fd);
  }

  // The engine's counts, rows in order.
  StartListingScan(scan, board.Files, table, PoolOf(threads), options);
  for (int r = 1; r <= table.RowCount; ++r) {
    if (!Same(TakeListingCount(scan, r), expected[static_cast<size_t>(r - 1)])) abort();
  }
  FinishListingScan(scan);
  if (board.Memory.ForeignFileUses() != 0 || board.Memory.OpenFiles() != 0) abort();
  return 0;
}
