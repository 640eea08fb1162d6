#include "listing/scan_engine.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/file_access.h"
#include "tests/support/memory_host.h"
#include "tests/temp_folder.h"

namespace {

Text Entry(int size) {
  return SetFieldLeft("FILE.ZIP", 14) + SetFieldRight(std::to_string(size), 7) +
         "  05-17-94  Description";
}

// `n` entries of sizes 1..n with the given line end.
std::string Listing(int n, const std::string& lineEnd = "\r\n") {
  std::string content;
  for (int i = 1; i <= n; ++i) content += Entry(i) + lineEnd;
  return content;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct Row {
  Text ListingPath;
  int32_t Files;
  int64_t Bytes;
};

DirectoryTable TableOf(const std::vector<Row>& rows) {
  DirectoryTable table;
  SizeDirectoryTable(table, static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    SetListingPath(table, static_cast<int>(i) + 1, rows[i].ListingPath);
  }
  return table;
}

// Takes every row's count from a started scan and finishes it.
void ExpectRowCounts(ListingScan& scan, const DirectoryTable& table, const std::vector<Row>& rows,
                     const std::string& how) {
  for (int r = 1; r <= table.RowCount; ++r) {
    const ListingCount count = TakeListingCount(scan, r);
    EXPECT_EQ(count.Files, rows[static_cast<size_t>(r - 1)].Files) << "row " << r << ", " << how;
    EXPECT_EQ(count.Bytes, rows[static_cast<size_t>(r - 1)].Bytes) << "row " << r << ", " << how;
  }
  FinishListingScan(scan);
}

// A board folder with the listings of `rows`; each row's counts come from
// the scan with every thread count, and the folder holds the same names
// after each.
void ExpectScanCounts(const std::vector<Row>& rows,
                      const std::function<void(const std::string&)>& makeListings,
                      const ScanOptions& options = ScanOptions()) {
  std::set<std::string> namesAfterOneThread;
  for (int threads : {1, 2, 3, 8}) {
    TempFolder folder;
    InFolder here(folder.Path());
    makeListings(folder.Path());
    BoardFiles files(SystemHost());
    const DirectoryTable table = TableOf(rows);
    ListingScan scan;
    StartListingScan(scan, files, table, threads, options);
    ExpectRowCounts(scan, table, rows, std::to_string(threads) + " threads");
    const std::set<std::string> names = FolderNames(folder.Path());
    if (threads == 1) {
      namesAfterOneThread = names;
    } else {
      EXPECT_EQ(names, namesAfterOneThread) << threads << " threads";
    }
  }
}

TEST(ScanEngine, RowsInOrderWhateverTheThreads) {
  // Many small listings, some missing (created empty, in row order, as the
  // first row to name them spells them), a blank path, a folder.
  std::vector<Row> rows;
  for (int i = 1; i <= 300; ++i) {
    const int n = i % 7;
    // Some rows name their listing in another case, and one in a folder of
    // its own: the workers read folders while the run creates files.
    const bool lower = i % 5 == 0;
    const Text name = Text(lower ? "l" : "L") + std::to_string(i) + (lower ? ".lst" : ".LST");
    const Text folder = i % 50 == 0 ? "SUB2\\" : "";
    rows.push_back({folder + name + "  ", n, n * (n + 1) / 2});
  }
  rows.push_back({"new.lst", 0, 0});
  rows.push_back({"NEW.LST", 0, 0});
  rows.push_back({"   ", 0, 0});
  rows.push_back({"SUB", 0, 0});
  rows.push_back({"Missing.Lst", 0, 0});
  rows.push_back({"L6.LST", 6, 21});
  ExpectScanCounts(rows, [](const std::string& folder) {
    std::filesystem::create_directory(folder + "/sub2");
    for (int i = 1; i <= 300; ++i) {
      WriteFile(folder + (i % 50 == 0 ? "/sub2/L" : "/L") + std::to_string(i) + ".LST",
                Listing(i % 7, i % 2 ? "\r\n" : "\n"));
    }
    std::filesystem::create_directory(folder + "/SUB");
  });
}

TEST(ScanEngine, LongListingsInRanges) {
  // Listings longer than a range, between short ones; one with LF line ends
  // and a last line without one.
  static constexpr int many = 300;
  static constexpr int64_t splitLength = 4000;
  const int64_t bytes = int64_t{many} * (many + 1) / 2;
  std::vector<Row> rows = {{"SHORT", 3, 6},
                           {"LONG1", many, bytes},
                           {"SHORT", 3, 6},
                           {"LONG2", many, bytes},
                           {"LONG1", many, bytes}};
  ScanOptions options;
  options.SplitLength = splitLength;
  ASSERT_GT(Listing(many, "\n").size(), 3 * splitLength);
  ExpectScanCounts(
      rows,
      [](const std::string& folder) {
        WriteFile(folder + "/SHORT", Listing(3));
        WriteFile(folder + "/LONG1", Listing(many));
        std::string lf = Listing(many, "\n");
        lf.pop_back();
        WriteFile(folder + "/LONG2", lf);
      },
      options);
}

TEST(ScanEngine, DefaultRangesOfALongListing) {
  // The split length that a run uses, on a listing of three ranges and a bit.
  static constexpr int many = static_cast<int>(3 * ScanOptions().SplitLength / 46) + 100;
  const int64_t bytes = int64_t{many} * (many + 1) / 2;
  ExpectScanCounts({{"SHORT", 3, 6}, {"LONG", many, bytes}}, [](const std::string& folder) {
    WriteFile(folder + "/SHORT", Listing(3));
    WriteFile(folder + "/LONG", Listing(many));
  });
}

// Every range ends where the next begins, whatever the split length: each
// line that starts in a range is counted once, by the range it starts in,
// also the line that starts on a range's last byte or its first, and a CR LF
// cut between two ranges is one line end. Pools of workers serve one scan
// after another.
TEST(ScanEngine, RangesMeetWhateverTheSplitLength) {
  TempFolder folder;
  InFolder here(folder.Path());
  const std::string line = Entry(1) + "\r\n";  // every line as long
  const int n = 12;
  WriteFile(folder.Path() + "/CRLF", Listing(n));
  std::string mixed = Listing(n / 3, "\n") + Listing(n / 3, "\r") + Listing(n / 3);
  mixed.resize(mixed.size() - 2);  // the last line without its line end
  WriteFile(folder.Path() + "/MIXED", mixed);
  const int32_t third = n / 3;
  const int64_t thirdBytes = int64_t{third} * (third + 1) / 2;
  const std::vector<Row> rows = {{"CRLF", n, int64_t{n} * (n + 1) / 2},
                                 {"MIXED", n, 3 * thirdBytes},
                                 {"CRLF", n, int64_t{n} * (n + 1) / 2}};
  BoardFiles files(SystemHost());
  const DirectoryTable table = TableOf(rows);
  for (const int threads : {2, 4}) {
    ScanPool pool;
    StartScanPool(pool, threads);
    ASSERT_EQ(ScanPoolThreads(pool), threads);
    for (int64_t split = 1; split <= static_cast<int64_t>(2 * line.size() + 2); ++split) {
      for (const int rowsAhead : {1, 2, 256}) {
        ScanOptions options;
        options.SplitLength = split;
        options.RowsAhead = rowsAhead;
        ListingScan scan;
        StartListingScan(scan, files, table, pool, options);
        ExpectRowCounts(scan, table, rows,
                        std::to_string(threads) + " threads, ranges of " + std::to_string(split) +
                            ", " + std::to_string(rowsAhead) + " rows ahead");
      }
    }
  }
}

TEST(ScanEngine, FifoIsReadAsEmptyWithoutWaiting) {
  std::vector<Row> rows = {{"PIPE", 0, 0}, {"A", 2, 3}};
  ExpectScanCounts(rows, [](const std::string& folder) {
    mkfifo((folder + "/PIPE").c_str(), 0600);
    WriteFile(folder + "/A", Listing(2));
  });
}

// However few files the host lets the process open, the workers take no
// more than it allows beside what the run keeps for itself: no open and no
// folder read is refused, and every count is the one thread's. The listings
// are named in another case than on disk, half each in a folder of its own
// and half in one folder (which the threads hold open where there is room),
// and some are missing (made by the run). Where each worker's files are its
// own (and the limit counts them apart), no worker reads or closes
// another's, also when it helps with another's long listing.
TEST(ScanEngine, WorkersKeepWithinTheFilesTheHostAllows) {
  std::vector<Row> rows;
  for (int i = 1; i <= 100; ++i) {
    const bool missing = i % 10 == 0;
    const Text folder = i % 2 == 0 ? "ONE\\" : "D" + std::to_string(i) + "\\";
    const Text name = missing ? "NEW" + std::to_string(i) : "LIST" + std::to_string(i);
    rows.push_back({folder + name, missing ? 0 : i % 7, missing ? 0 : (i % 7) * (i % 7 + 1) / 2});
  }
  for (const bool ownFiles : {false, true}) {
    for (const int threads : {1, 8}) {
      for (const int allowed : {1, 2, 3, 4, 6, 20, 40}) {
        SCOPED_TRACE(std::to_string(allowed) + " open files, " + std::to_string(threads) +
                     " threads" + (ownFiles ? ", each worker's own files" : ""));
        MemoryHost host;
        host.OwnFilesForThreads = ownFiles;
        for (int i = 1; i <= 100; ++i) {
          const std::string folder = i % 2 == 0 ? "one/" : "d" + std::to_string(i) + "/";
          host.AddFile(folder + "list" + std::to_string(i), Listing(i % 7));
        }
        host.Faults.OpenFilesLimit = allowed;
        BoardFiles files(host);
        const DirectoryTable table = TableOf(rows);
        // Short ranges keep the listings open while several workers count them.
        ScanOptions options;
        options.SplitLength = 64;
        ListingScan scan;
        StartListingScan(scan, files, table, threads, options);
        ExpectRowCounts(scan, table, rows, std::to_string(threads) + " threads");
        EXPECT_EQ(host.RefusedForOpenFiles(), 0);
        EXPECT_EQ(host.NamesIn("/board/d11"), (std::set<std::string>{"list11"}));
        EXPECT_EQ(host.NamesIn("/board/one").count("NEW10"), 1u);
        EXPECT_EQ(host.OpenFiles(), 0);
        EXPECT_EQ(host.ForeignFileUses(), 0);
      }
    }
  }
}

TEST(ScanEngine, SparseListingInRangesCountsItsDataAlone) {
  // A listing of a tebibyte on the in-memory host, entries at its start,
  // across a range edge in its middle and before a hole at its end: with
  // any split the ranges that a hole holds whole are done at once, and the
  // counts are those of the data with the holes read as NULs. Counted
  // range by range, the holes alone would be millions of ranges.
  const int64_t length = int64_t{1} << 40;
  // Stretches after a hole start with a line end: their first line is no
  // part of the hole's.
  const std::string data = "\r\n" + Listing(40);
  const int64_t middle = length / 2 - 100;
  MemoryHost host;
  host.AddSparseFile("/board/d3/huge", length,
                     {{0, data}, {middle, data}, {length - 4096 - 64, data.substr(0, 500)}});
  // The entries whose first 31 columns the stored bytes hold; the last
  // stretch ends in the middle of an entry's description.
  const int lastEntries = 498 / 46 + (498 % 46 >= 31 ? 1 : 0);
  const int32_t entries = 40 + 40 + lastEntries;
  const int64_t bytes = 2 * (40 * 41 / 2) + lastEntries * (lastEntries + 1) / 2;
  const std::vector<Row> rows = {{"D3\\HUGE", entries, bytes}, {"D3\\NEW", 0, 0}};
  for (const int64_t split : {int64_t{4096}, int64_t{1000}, ScanOptions().SplitLength}) {
    for (const int threads : {1, 2, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, ranges of " + std::to_string(split));
      host.OwnFilesForThreads = threads == 8;
      BoardFiles files(host);
      const DirectoryTable table = TableOf(rows);
      ScanOptions options;
      options.SplitLength = split;
      ListingScan scan;
      StartListingScan(scan, files, table, threads, options);
      ExpectRowCounts(scan, table, rows, std::to_string(threads) + " threads");
      EXPECT_EQ(host.OpenFiles(), 0);
      EXPECT_EQ(host.ForeignFileUses(), 0);
    }
  }
}

TEST(ScanEngine, ThreadCount) {
  const struct {
    const char* Value;
    int Threads;
  } cases[] = {{"1", 1}, {"3", 3},   {"8", 8},  {"64", MaxScanThreads}, {"0", -1}, {"x", -1},
               {"", -1}, {"-2", -1}, {"2 ", -1}};
  for (const auto& c : cases) {
    setenv("LISTPAGE_THREADS", c.Value, 1);
    const int got = ScanThreadCount();
    if (c.Threads > 0) {
      EXPECT_EQ(got, c.Threads) << c.Value;
    } else {
      EXPECT_GE(got, 1) << c.Value;
      EXPECT_LE(got, MaxScanThreads) << c.Value;
    }
  }
  unsetenv("LISTPAGE_THREADS");
}

}  // namespace
