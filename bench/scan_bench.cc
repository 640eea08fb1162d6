// Micro-benchmarks of the hot paths: the line reader over a listing, the
// file-entry test, and the menu writer.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "bbsdata/line_reader.h"
#include "listing/listing_scan.h"
#include "menu/menu_writer.h"
#include "tools/board_builder.h"

namespace {

// A listing of `bytes` bytes, its lines ended by `lineEnd`.
Text SampleListing(size_t bytes, const Text& lineEnd) {
  Text listing;
  unsigned n = 0;
  while (listing.size() < bytes) {
    if (n % 4 == 3) {
      listing += Text(31, ' ') + "| Continued description of the file above, line two." + lineEnd;
    } else {
      listing += MakeListingEntry("FILE" + std::to_string(n % 10000) + ".ZIP",
                                  std::to_string((n * 7919u) % 9999999u), "05-17-94",
                                  "A useful program for the sysop, shareware") +
                 lineEnd;
    }
    ++n;
  }
  return listing;
}

// Argument 0: CR LF line ends; 1: LF line ends, which a listing written on
// Linux has.
void BM_ReadLine(benchmark::State& state) {
  char folder[] = "/tmp/listpage-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  const std::string path = std::string(folder) + "/LISTING";
  const Text listing = SampleListing(8 << 20, state.range(0) == 0 ? "\r\n" : "\n");
  std::ofstream(path, std::ios::binary) << listing;
  static LineReader reader;
  // Read from its own folder, by the name the board's path rules read as it
  // is (they would cut the folder's long name to 8.3).
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr || chdir(folder) != 0) return;
  BoardFiles files(SystemHost());
  for (auto _ : state) {
    int16_t endFlag = 0;
    size_t lines = 0;
    do {
      benchmark::DoNotOptimize(ReadLine(files, reader, "LISTING", endFlag));
      ++lines;
    } while (endFlag == 0);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * listing.size()));
  if (chdir(here) != 0) state.SkipWithError("the first folder is gone");
  unlink(path.c_str());
  rmdir(folder);
}
BENCHMARK(BM_ReadLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Times one line of each kind per iteration, an entry and a continuation, hence two items for each
// iteration below.
void BM_IsFileEntry(benchmark::State& state) {
  const Text entry = MakeListingEntry("PROG1.ZIP", "12345", "05-17-94", "A program");
  const Text continuation = Text(31, ' ') + "| more text";
  for (auto _ : state) {
    benchmark::DoNotOptimize(IsFileEntry(entry));
    benchmark::DoNotOptimize(IsFileEntry(continuation));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_IsFileEntry);

void BM_MakeMenuText(benchmark::State& state) {
  DirectoryTable table;
  SizeDirectoryTable(table, static_cast<int>(state.range(0)));
  for (int r = 1; r <= table.RowCount; ++r) {
    DirectoryRow row;
    row.NumberText = "001";
    row.Description = RepeatChar(36, 0xFA);
    row.FilesText = "[        1]";
    row.BytesText = "[         12,345]";
    SetDirectoryRow(table, r, row);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(MakeMenuText(table, "        1", "         12,345"));
  }
  state.SetItemsProcessed(state.iterations() * table.RowCount);
}
BENCHMARK(BM_MakeMenuText)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
