// The scan engine against the one-pass scan, on random listings of any size
// around the 8192-byte chunk: every kernel, with random read sizes and range
// cuts, counts what ScanDirectoryRow counts for each listing, and a scan of
// up to three rows with one to four threads gives the same counts in order.
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "listing/listing_count.h"
#include "listing/scan_engine.h"
#include "platform/file_access.h"
#include "tests/listing_ranges.h"
#include "tests/one_pass_scan.h"

namespace {

constexpr size_t LargestListing = 40000;  // almost five chunks

LineReader reader;

bool Same(ListingCount a, ListingCount b) {
  return a.Files == b.Files && a.Bytes == b.Bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InFuzzFolder here;
  FuzzInput in{data, size};
  const int threads = in.Small(1, 4);
  const int64_t readSize = in.Small(64, 9000);
  std::vector<int64_t> cutPoints;
  for (int n = in.Small(0, 4); n > 0; --n) cutPoints.push_back(in.Small(0, LargestListing));
  std::vector<std::string> listings = SplitAt(in.Rest(), '\xf1');
  if (listings.size() > 3) listings.resize(3);

  DirectoryTable table;
  SizeDirectoryTable(table, static_cast<int>(listings.size()));
  std::vector<ListingCount> expected;
  for (size_t i = 0; i < listings.size(); ++i) {
    listings[i] = ExpandRuns(listings[i], LargestListing);
    const Text path = "L" + std::to_string(i + 1);
    WriteFuzzFile(path, listings[i]);
    table.Rows[i].ListingPath = path;
    expected.push_back(OnePassCount(path, reader));

    // The kernels on ranges cut where the input says.
    const int64_t length = static_cast<int64_t>(listings[i].size());
    std::vector<int64_t> cuts;
    for (int64_t c : cutPoints) {
      if (c > 0 && c < length) cuts.push_back(c);
    }
    std::sort(cuts.begin(), cuts.end());
    const int fd = OpenFileForReading(path);
    for (CountKernel kernel : {CountKernel::Portable, CountKernel::Sse2, CountKernel::Avx2}) {
      if (!CountKernelRuns(kernel)) continue;
      const ListingCount sum = CountInRanges(kernel, fd, length, readSize, cuts);
      if (!Same(sum, expected[i])) abort();
    }
    CloseFile(fd);
  }

  // The engine, rows in order.
  ListingScan scan;
  StartListingScan(scan, table, threads);
  for (int r = 1; r <= table.RowCount; ++r) {
    if (!Same(TakeListingCount(scan, r), expected[static_cast<size_t>(r - 1)])) abort();
  }
  FinishListingScan(scan);
  return 0;
}
