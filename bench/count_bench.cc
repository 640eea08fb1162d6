// Micro-benchmarks of the counting kernel: an 8 MiB listing counted whole
// with each line-end search the processor runs, and the one-pass scan's
// ReadLine loop over the same bytes beside them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "board/file_access.h"
#include "listing/listing_count.h"
#include "listing/listing_scan.h"
#include "tools/board_builder.h"

namespace {

// The listing lines of the benchmark boards: three entries in four carry a
// continuation line.
Text SampleListing(size_t bytes) {
  Text listing;
  unsigned n = 0;
  // The length is tested only before a line is added, so the text always ends with a whole line
  // and may run past `bytes` by part of one.
  while (listing.size() < bytes) {
    if (n % 4 == 3) {
      listing += Text(31, ' ') + "| Continued description of the file above, line two.\r\n";
    } else {
      char date[16];
      std::snprintf(date, sizeof date, "%02u-%02u-%02u", 1 + n % 12, 1 + n % 28, 80 + n % 20);
      listing += MakeListingEntry("FILE" + std::to_string(n % 10000) + ".ZIP",
                                  std::to_string((n * 7919u) % 9999999u), date,
                                  "A useful program for the sysop, shareware") +
                 "\r\n";
    }
    ++n;
  }
  return listing;
}

// Owns a temporary folder with one listing in it, from construction to destruction. `mkdtemp`
// replaces the X's inside `Folder` itself, so `Path` can be built only after it.
struct SampleFile {
  std::string Folder = "/tmp/listpage-bench-XXXXXX";
  std::string Path;
  int64_t Length = 0;
  SampleFile() {
    if (mkdtemp(Folder.data()) == nullptr) return;
    Path = Folder + "/LISTING";
    const Text listing = SampleListing(8 << 20);
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before a benchmark opens the file.
    std::ofstream(Path, std::ios::binary) << listing;
    Length = static_cast<int64_t>(listing.size());
  }
  ~SampleFile() {
    unlink(Path.c_str());
    rmdir(Folder.c_str());
  }
};

// The sample opened by its host path (which the board's path rules would
// read as a DOS path).
int OpenSample(const SampleFile& sample) {
  HostError error = HostError::None;
  return SystemHost().Open(sample.Path, OpenFor::Reading, error);
}

void BM_CountListing(benchmark::State& state, CountKernel kernel) {
  if (!CountKernelRuns(kernel)) {
    state.SkipWithError("not on this processor");
    return;
  }
  const SampleFile sample;
  BoardFiles files(SystemHost());
  const int fd = OpenSample(sample);
  if (fd < 0) {
    state.SkipWithError("the sample listing cannot be opened");
    return;
  }
  std::vector<char> buffer(static_cast<size_t>(CountReadSize + CountPadding));
  for (auto _ : state) {
    CountRequest request;
    request.Files = &files;
    request.Fd = fd;
    request.End = sample.Length;
    request.Length = sample.Length;
    request.Buffer = buffer.data();
    benchmark::DoNotOptimize(CountListingRangeWith(kernel, request));
  }
  CloseFile(files, fd);
  state.SetBytesProcessed(state.iterations() * sample.Length);
}
BENCHMARK_CAPTURE(BM_CountListing, portable, CountKernel::Portable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountListing, sse2, CountKernel::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CountListing, avx2, CountKernel::Avx2)->Unit(benchmark::kMillisecond);

// Reading alone, in the kernel's reads: the floor under the kernel.
void BM_ReadListing(benchmark::State& state) {
  const SampleFile sample;
  BoardFiles files(SystemHost());
  const int fd = OpenSample(sample);
  std::vector<char> buffer(static_cast<size_t>(CountReadSize));
  for (auto _ : state) {
    for (int64_t at = 0; at < sample.Length; at += CountReadSize) {
      benchmark::DoNotOptimize(ReadFileAt(files, fd, at, buffer.data(), CountReadSize));
    }
  }
  CloseFile(files, fd);
  state.SetBytesProcessed(state.iterations() * sample.Length);
}
BENCHMARK(BM_ReadListing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
