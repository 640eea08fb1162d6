// The counting kernel of the listing scan: the file entries of a listing,
// or of one byte range of it, counted straight from large reads. It finds
// the CRs and LFs of 64 bytes at a time as a bitmask, and so where each line
// starts, and looks at each line's first 31 columns in place; no line is
// ever copied or handed out.
//
// A line ends at CR LF, at a CR that no LF follows, or at an LF; a Ctrl-Z
// that is the listing's last byte is no part of it, and a last line without
// a line end is looked at like the others. The counts are those of the
// listing rules': IsFileEntry and FileEntrySize decide every line that the
// kernel's own reading of the common "MM-DD-YY" form does not. The holes of
// a sparse listing (Host::FindData) are passed over unread and count as the
// NULs they hold: no line starts inside a run of NULs, and one that starts
// at its first byte is no entry.
#ifndef LISTPAGE_LISTING_LISTING_COUNT_H_
#define LISTPAGE_LISTING_LISTING_COUNT_H_

#include <cstddef>
#include <cstdint>

#include "board/file_access.h"
#include "listing/listing_scan.h"

// The bytes read at a time (they stay in the second-level cache while they
// are counted); a caller's buffer holds CountPadding more, so that the
// kernel may align its reads to 64 bytes and look at whole 64-byte blocks
// past the bytes read.
constexpr int64_t CountReadSize = 256 * 1024;
constexpr int64_t CountPadding = 512;

struct CountRequest {
  BoardFiles* Files = nullptr;
  int Fd = -1;        // the open listing
  int64_t Begin = 0;  // the range: the lines that start at an offset in [Begin, End)
  int64_t End = 0;
  int64_t Length = 0;  // the listing's length when it was opened; nothing beyond is read
  char* Buffer = nullptr;
  // At least 64 (reads are whole 64-byte blocks, at least 256 bytes); Buffer
  // holds ReadSize + CountPadding bytes.
  int64_t ReadSize = CountReadSize;
  // A whole listing (Begin 0, End its Length) whose bytes, all Length of
  // them, were read into CountArea(Buffer) already; -1 for none.
  int64_t Preread = -1;
};

// Where in a count buffer the kernel's reads go: its first 64-byte boundary.
inline char* CountArea(char* buffer) {
  return buffer + (-reinterpret_cast<uintptr_t>(buffer) & 63);
}

// Counts the file entries among the lines that start in the request's
// range. A line that starts in the range is judged by its first 31 columns,
// read past End if they must be (no more of it is read); a line that starts
// before Begin belongs to the range before, so ranges [0, a), [a, b), ...,
// [z, Length) count every line once, and a CR LF that a range boundary cuts
// is one line end. A listing that turns out shorter than Length ends where
// a read ends; nothing past Length is read, so a listing that grows is
// counted as it was when opened.
ListingCount CountListingRange(const CountRequest& request);

// The instruction sets the kernel is built for: AVX2 finds line ends 32
// bytes a step and tests a line's columns in one vector, SSE2 16 bytes a
// step, plain 64-bit words 8. CountListingRange picks the best the processor
// runs; all count the same.
enum class CountKernel { Portable, Sse2, Avx2 };

bool CountKernelRuns(CountKernel kernel);
CountKernel ChosenCountKernel();

// As CountListingRange with the given search, which must run here (tests
// compare them).
ListingCount CountListingRangeWith(CountKernel kernel, const CountRequest& request);

#endif  // LISTPAGE_LISTING_LISTING_COUNT_H_
