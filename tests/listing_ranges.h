// Counting a listing in pieces, for the checks that compare a count made in
// ranges with the one-pass count.
#ifndef LISTPAGE_TESTS_LISTING_RANGES_H_
#define LISTPAGE_TESTS_LISTING_RANGES_H_

#include <cstdint>
#include <vector>

#include "listing/listing_count.h"

// The sum of the ranges that `cuts` (sorted offsets inside the listing) make,
// each counted by `kernel` in reads of `readSize` bytes.
inline ListingCount CountInRanges(BoardFiles& files, CountKernel kernel, int fd, int64_t length,
                                  int64_t readSize, const std::vector<int64_t>& cuts) {
  std::vector<char> buffer(static_cast<size_t>(readSize + CountPadding));
  ListingCount sum;
  int64_t begin = 0;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    CountRequest request;
    request.Files = &files;
    request.Fd = fd;
    request.Begin = begin;
    request.End = k < cuts.size() ? cuts[k] : length;
    request.Length = length;
    request.Buffer = buffer.data();
    request.ReadSize = readSize;
    sum = AddListingCounts(sum, CountListingRangeWith(kernel, request));
    begin = request.End;
  }
  return sum;
}

#endif  // LISTPAGE_TESTS_LISTING_RANGES_H_
