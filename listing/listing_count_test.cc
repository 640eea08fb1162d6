#include "listing/listing_count.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/file_access.h"
#include "tests/listing_ranges.h"
#include "tests/one_pass_scan.h"
#include "tests/support/memory_host.h"
#include "tests/temp_folder.h"

namespace {

// A listing line: name in columns 1-14, size right-aligned in 15-21, the
// date in 24-31, then the description.
Text Entry(const Text& size = "100", const Text& date = "05-17-94", const Text& name = "A.ZIP") {
  // With an eight-character date the line has 44 columns. A size longer than seven characters
  // keeps its first seven, so "123456789" goes in as 1234567.
  return SetFieldLeft(name, 14) + SetFieldRight(size, 7) + "  " + date + "  Description";
}

// A listing in a folder of its own, which is the current folder meanwhile:
// a listing path has at most 30 characters.
struct Listing {
  // Member order matters: `here` needs the path of `folder`, and destruction in reverse leaves the
  // folder before `folder` itself goes.
  TempFolder folder;
  InFolder here{folder.Path()};
  BoardFiles files{SystemHost()};
  std::string path = "LISTING";
  int fd = -1;
  explicit Listing(const std::string& content) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is opened for reading.
    std::ofstream(path, std::ios::binary) << content;
    fd = OpenFileForReading(files, path);
  }
  // Runs before the members are destroyed, so `files` is still there to close the descriptor.
  ~Listing() { CloseFile(files, fd); }
};

// CountListingRangeWith must only be given a kernel that runs here. Portable always does, so the
// list is never empty.
std::vector<CountKernel> KernelsHere() {
  std::vector<CountKernel> kernels;
  for (CountKernel k : {CountKernel::Portable, CountKernel::Sse2, CountKernel::Avx2}) {
    if (CountKernelRuns(k)) kernels.push_back(k);
  }
  return kernels;
}

// Every kernel, several read sizes and range cuts give the one-pass count.
ListingCount ExpectCountsAgree(const std::string& content, const std::string& what) {
  Listing listing(content);
  const int64_t length = static_cast<int64_t>(content.size());
  static LineReader reader;
  const ListingCount expected = OnePassCount(listing.files, listing.path, reader);
  // The count of the same bytes split in memory, which the engine's fuzz
  // target compares with, is the same.
  const ListingCount inMemory = OnePassCountOf(content);
  EXPECT_EQ(inMemory.Files, expected.Files) << what;
  EXPECT_EQ(inMemory.Bytes, expected.Bytes) << what;
  // Seeding with the length makes a failing listing get the same cuts on the next run.
  std::mt19937 random(static_cast<unsigned>(content.size()));
  for (CountKernel kernel : KernelsHere()) {
    // 64 is the smallest read a request allows; 65 and 100 are no multiples of the 64-byte block,
    // so reads end at shifting places within lines and CR LF pairs.
    for (int64_t readSize :
         {int64_t{64}, int64_t{65}, int64_t{100}, int64_t{4096}, CountReadSize}) {
      // The empty list of cuts stands for the whole listing as one range.
      std::vector<std::vector<int64_t>> splits = {{}};
      // Every single cut of a short listing; random cuts of a long one.
      if (length <= 300) {
        for (int64_t a = 1; a < length; ++a) splits.push_back({a});
      } else {
        for (int n = 0; n < 20; ++n) {
          std::vector<int64_t> cuts;
          for (int c = 0; c < 3; ++c)
            cuts.push_back(1 + static_cast<int64_t>(random() % (length - 1)));
          // Ranges follow one another upwards, so the cuts must ascend. Two equal cuts may occur
          // and make an empty range, which must add nothing.
          std::sort(cuts.begin(), cuts.end());
          splits.push_back(cuts);
        }
      }
      for (const std::vector<int64_t>& cuts : splits) {
        const ListingCount got =
            CountInRanges(listing.files, kernel, listing.fd, length, readSize, cuts);
        EXPECT_EQ(got.Files, expected.Files)
            << what << ", kernel " << static_cast<int>(kernel) << ", reads of " << readSize
            << ", first cut " << (cuts.empty() ? -1 : cuts[0]);
        EXPECT_EQ(got.Bytes, expected.Bytes) << what << ", reads of " << readSize;
        // EXPECT_EQ does not stop the test, so this return keeps one fault from being reported
        // again for every remaining cut.
        if (got.Files != expected.Files || got.Bytes != expected.Bytes) return expected;
      }
    }
  }
  return expected;
}

TEST(ListingCount, LineEnds) {
  const Text e = Entry("123");
  const struct {
    const char* What;
    std::string Content;
    // Worked out by hand: in "Ctrl-Z inside a line" the byte replaces a month digit in column 25,
    // so only the second line counts.
    int32_t Files;
  } cases[] = {
      {"empty", "", 0},
      {"CR LF", e + "\r\n" + e + "\r\n", 2},
      {"LF", e + "\n" + e + "\n" + e + "\n", 3},
      {"lone CR", e + "\r" + e + "\r" + e, 3},
      {"mixed", e + "\r\n" + e + "\n" + e + "\r" + e + "\r\n", 4},
      {"unterminated last entry", e + "\r\n" + e, 2},
      {"CR CR LF is a blank line", e + "\r\r\n" + e, 2},
      {"LF CR is two line ends", "\n\r" + e + "\n\r" + e, 2},
      {"final Ctrl-Z", e + "\r\n" + e + "\x1a", 2},
      {"Ctrl-Z inside a line", e.substr(0, 24) + "\x1a" + e.substr(25) + "\r\n" + e, 1},
      {"only line ends", "\r\n\r\n\n\r\r", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpectCountsAgree(c.Content, c.What).Files, c.Files) << c.What;
}

// No counts are given here, only agreement is checked. Among the dates, 12-31-79 is day 0 and does
// not count, while 01-01-80 is day 1 and does.
TEST(ListingCount, UnusualLines) {
  const Text e = Entry("123");
  const struct {
    const char* What;
    std::string Content;
  } cases[] = {
      {"29 and 30 columns", e.substr(0, 29) + "\r\n" + e.substr(0, 30) + "\n" + e.substr(0, 29)},
      {"short last line before Ctrl-Z", e + "\n" + e.substr(0, 30) + "\x1a"},
      {"31 columns before Ctrl-Z", e.substr(0, 31) + "\x1a"},
      {"dates", Entry("1", "12-31-79") + "\n" + Entry("2", "01-01-80") + "\n" +
                    Entry("3", "12-31-99") + "\n" + Entry("4", "01-01-00") + "\n" +
                    Entry("5", "06-15-24") + "\n" + Entry("6", "02-29-00") + "\n" +
                    Entry("7", "12-31-68") + "\n" + Entry("8", "01-01-69") + "\n" +
                    Entry("9", "13-01-05") + "\n" + Entry("10", "01-15-1995") + "\n" +
                    Entry("11", "00-10-95") + "\n" + Entry("12", "01-32-95") + "\n" +
                    Entry("13", "1/15/95 ") + "\n" + Entry("14", "01-15-9x") + "\n"},
      {"sizes", Entry("1234567") + "\n" + Entry("12345678") + "\n" + Entry("123456789") + "\n" +
                    Entry("12 34") + "\n" + Entry("-5") + "\n" + Entry("") + "\n" +
                    Entry("7", "05-17-94", "LONGFILENAME.ZIP") + "\n" +
                    Entry("99", "05-17-94", "NAME12345678") + "\n"},
      {"blanks and NULs in the size",
       SetFieldLeft("A", 14) + Text("  \0 12\0", 7) + "  05-17-94\n"},
      {"heading", Text(79, '-') + "\r\n" + e + "\r\n"},
  };
  for (const auto& c : cases) ExpectCountsAgree(c.Content, c.What);
}

// Only the first 31 columns decide, so an entry behind 300 other characters on the same line must
// not be counted, even when a read begins near it.
TEST(ListingCount, LongLines) {
  const Text e = Entry("42");
  const struct {
    const char* What;
    std::string Content;
  } cases[] = {
      {"entry of 8192+ columns", e + Text(9000, 'x') + "\r\n" + e + "\r\n"},
      {"long line without a line end", e + Text(20000, 'y')},
      {"long lines, LF", Text(8191, 'z') + "\n" + e + Text(8200, 'w') + "\n" + e},
      {"no line end at all, longer than a read", Text(300, 'q') + e},
  };
  for (const auto& c : cases) ExpectCountsAgree(c.Content, c.What);
}

TEST(ListingCount, RandomListings) {
  // Entries, near-entries and every kind of line end, in random order: each
  // kernel at each read size and cut must agree with the one-pass scan.
  std::mt19937 random(12345);
  // Pieces are joined without separators, so two entries in a row form one line and a "\r" may
  // meet a "\n" to become a single line end.
  const std::vector<std::string> pieces = {Entry("1"),
                                           Entry("77", "02-29-00"),
                                           Entry("5", "01-01-70"),
                                           "\r",
                                           "\n",
                                           "\r\n",
                                           "\x1a",
                                           Text(40, ' '),
                                           "  -  -  ",
                                           Entry("123456789"),
                                           Text(70, '-')};
  for (int n = 0; n < 30; ++n) {
    std::string content;
    const int parts = 1 + static_cast<int>(random() % 200);
    for (int p = 0; p < parts; ++p) content += pieces[random() % pieces.size()];
    ExpectCountsAgree(content, "random listing " + std::to_string(n));
  }
}

// Lines near the common entry form, each of which the AVX2 kernel must
// either read itself as the listing rules do or leave to them, each ended by
// `lineEnd`.
std::string NearEntries(const std::string& lineEnd) {
  const Text name = SetFieldLeft("NAME.ZIP", 14);
  std::vector<std::string> lines = {
      Entry(),
      Entry("9999999"),
      Entry("1"),
      Entry(""),
      Entry("12 34"),
      SetFieldLeft("A", 14) + "1234   " + "  05-17-94",
      SetFieldLeft("EIGHT", 13) + "12345678" + "  05-17-94",
      SetFieldLeft("NINE", 12) + "123456789" + "  05-17-94",
      SetFieldLeft("FOURTEENCHARSX", 14) + SetFieldRight("42", 7) + "  05-17-94  D",
      SetFieldLeft("NAME1234567891", 14) + SetFieldRight("42", 7) + "  05-17-94",
      name + Text("  \0 12\0", 7) + "  05-17-94",
      Text("N\tA\0E", 5) + Text(9, ' ') + SetFieldRight("7", 7) + "  05-17-94",
      Entry("5", "00-17-94"),
      Entry("5", "13-17-94"),
      Entry("5", "12-31-94"),
      Entry("5", "01-00-94"),
      Entry("5", "01-32-94"),
      Entry("5", "01-01-68"),
      Entry("5", "01-01-69"),
      Entry("5", "12-31-79"),
      Entry("5", "01-01-80"),
      Entry("5", "01-01-99"),
      Entry("5", "01-01-00"),
      Entry("5", " 1-15-95"),
      Entry("5", "1/15/95 "),
      Entry("5", "01-15-1995"),
      Entry("5", "01-15-9:"),
      Entry("5", "01-15-9"),
      Entry("5", "01-15-"),
      Entry("5", "01-1"),
      Entry("5", "01-15-95").substr(0, 31),
      Entry("5", "01-15-95").substr(0, 32),
      name + SetFieldRight("3", 7) + "  0\r-15-95",
      name + SetFieldRight("3", 7) + "\r 01-15-95",
      "  -  -  ",
      Text(25, ' ') + "-  -",
      Text(79, '-'),
  };
  // A short line that an entry's columns follow in the bytes after it, as
  // if its line end had taken the place of some of the entry's bytes.
  const Text entry = Entry("5", "05-17-94");
  for (size_t shortLength : {1, 5, 12, 13, 14, 20, 21, 22, 23, 28, 29, 30}) {
    lines.push_back(entry.substr(0, shortLength) + lineEnd +
                    entry.substr(shortLength + lineEnd.size()));
  }
  std::string content;
  for (const std::string& line : lines) content += line + lineEnd;
  return content;
}

TEST(ListingCount, EntryFormsAtEveryBlockOffset) {
  // Every near-entry line with each line end, starting at each of the 64
  // offsets of a block (a line before it takes up the rest), so that its
  // columns fall on both sides of every block edge; the listing is long
  // enough that reads and ranges cut lines too.
  for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
    std::string content;
    for (int shift = 0; shift < 64; ++shift) {
      content += Text(static_cast<size_t>(shift), 'p') + lineEnd + NearEntries(lineEnd);
    }
    ExpectCountsAgree(content, "near entries, line end of " + std::to_string(lineEnd.size()) +
                                   " bytes, " + (lineEnd[0] == '\n' ? "LF" : "CR"));
  }
}

TEST(ListingCount, EntriesAcrossBlockAndReadEdges) {
  // Short listings, cut at every offset: entries that start anywhere
  // around the first block edges, the edge of the first read (the kernel
  // reads at least 256 bytes and keeps the last 128 for the next) and the
  // listing's end.
  const Text e = Entry("77", "06-30-99");
  for (int lead = 20; lead <= 140; lead += 3) {
    for (const char* lineEnd : {"\r\n", "\n"}) {
      const std::string content = Text(static_cast<size_t>(lead), 'x') + lineEnd + e + lineEnd + e +
                                  lineEnd + Text(31, ' ') + "| more" + lineEnd + e;
      ExpectCountsAgree(content, "lead " + std::to_string(lead));
    }
  }
}

TEST(ListingCount, ShrunkListingEndsWhereTheReadEnds) {
  // The length given is longer than the file: the count is that of what is there.
  const std::string content = Entry() + "\r\n" + Entry();
  Listing listing(content);
  std::vector<char> buffer(static_cast<size_t>(CountReadSize + CountPadding));
  CountRequest request;
  request.Files = &listing.files;
  request.Fd = listing.fd;
  // 1 MiB, against a file of 90 bytes.
  request.Length = 1 << 20;
  request.End = request.Length;
  request.Buffer = buffer.data();
  EXPECT_EQ(CountListingRange(request).Files, 2);
  // This range begins past the 90 bytes, so no line starts in it.
  request.Begin = 200;
  EXPECT_EQ(CountListingRange(request).Files, 0);
}

// --- Holes ---

// A stretch of a sparse listing: bytes, or a hole of so many NULs.
struct Piece {
  std::string Bytes;
  int64_t Hole = 0;
};

Piece Hole(int64_t length) {
  return Piece{"", length};
}

// A run of NULs longer than this counts as one of this length: no line
// starts inside it, and a line that runs into it is judged by its first 31
// columns. Holes of terabytes are held against a full read of the same
// bytes with their holes this long.
constexpr int64_t HoleAsRead = 4096;

struct SparseLayout {
  int64_t Length = 0;
  std::map<int64_t, std::string> Stored;
  std::vector<int64_t> Edges;  // where each piece starts
  std::string Dense;           // the same bytes in full, long holes shortened
};

SparseLayout LayOut(const std::vector<Piece>& pieces) {
  SparseLayout layout;
  for (const Piece& piece : pieces) {
    layout.Edges.push_back(layout.Length);
    if (piece.Hole > 0) {
      layout.Dense.append(static_cast<size_t>(std::min(piece.Hole, HoleAsRead)), '\0');
      layout.Length += piece.Hole;
    } else {
      layout.Stored[layout.Length] = piece.Bytes;
      layout.Dense += piece.Bytes;
      layout.Length += static_cast<int64_t>(piece.Bytes.size());
    }
  }
  return layout;
}

// Cuts of a listing of `length` bytes at each of `edges` and around it, one
// at a time and all at once.
std::vector<std::vector<int64_t>> CutsAround(const std::vector<int64_t>& edges, int64_t length) {
  std::set<int64_t> all;
  for (const int64_t edge : edges) {
    for (const int64_t d : {-65, -64, -33, -32, -1, 0, 1, 31, 32, 63, 64, 65}) {
      if (edge + d > 0 && edge + d < length) all.insert(edge + d);
    }
  }
  std::vector<std::vector<int64_t>> cuts = {{}, std::vector<int64_t>(all.begin(), all.end())};
  for (const int64_t cut : all) cuts.push_back({cut});
  return cuts;
}

TEST(ListingCount, HolesCountAsTheNulsTheyHold) {
  // Sparse listings on the in-memory host, counted by every kernel at every
  // read size and cut around each edge between data and hole, against the
  // one-pass count of the same bytes read in full.
  const Text e = Entry("77", "06-30-99");
  const std::string lines = e + "\r\n" + Entry("5") + "\r\n" + e + "\r\n";
  const int64_t tebibyte = int64_t{1} << 40;
  const struct {
    const char* What;
    std::vector<Piece> Pieces;
  } layouts[] = {
      {"hole first", {Hole(100000), {lines}}},
      {"hole first, data from mid-line", {Hole(100000), {"ription\r\n" + lines}}},
      {"an entry's bytes at a block edge after a hole, mid-line", {Hole(65536), {lines}}},
      {"an entry's bytes after a line end and a hole", {{lines}, Hole(65536 - 138), {lines}}},
      {"hole last: the listing ends in a hole", {{lines}, Hole(100000)}},
      {"hole last after a line without its end", {{lines + e}, Hole(100000)}},
      {"hole last after a Ctrl-Z", {{lines + "\x1a"}, Hole(70000)}},
      {"Ctrl-Z after a hole", {Hole(70000), {"\r\n" + lines + "\x1a"}}},
      {"only a hole", {Hole(200000)}},
      {"between lines", {{lines}, Hole(70000), {lines}}},
      {"between a CR and its LF", {{lines + e + "\r"}, Hole(70000), {"\n" + lines}}},
      {"inside a line, after its 31 columns",
       {{lines + e.substr(0, 33)}, Hole(9000), {"\r\n" + lines}}},
      {"inside a line, at column 31", {{lines + e.substr(0, 30)}, Hole(9000), {"\r\n" + lines}}},
      {"inside a line's columns",
       {{lines + e.substr(0, 12)}, Hole(9000), {e.substr(12) + "\r\n" + lines}}},
      {"short holes inside a line's columns",
       {{lines + e.substr(0, 12)},
        Hole(3),
        {e.substr(15) + "\r\n"},
        Hole(63),
        {lines},
        Hole(64),
        {lines},
        Hole(65),
        {"\n" + lines},
        Hole(127),
        {"\r\n" + lines},
        Hole(129),
        {lines}}},
      {"holes across the engine's ranges",
       {{lines},
        Hole((int64_t{2} << 20) - 40),
        {e + "\r\n" + lines},
        Hole(int64_t{4} << 20),
        {lines}}},
      {"many holes of a block",
       {{lines}, Hole(4096), {lines}, Hole(4096), {e}, Hole(4096), {"\r\n" + lines}, Hole(4096)}},
      {"a terabyte hole between lines", {{lines}, Hole(tebibyte), {lines}}},
      {"a terabyte hole inside a line",
       {{lines + e.substr(0, 40)}, Hole(tebibyte), {"\r\n" + lines}}},
      {"a listing that ends in a terabyte hole", {{lines}, Hole(tebibyte)}},
  };
  int64_t entries = 0;
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.What);
    const SparseLayout sparse = LayOut(layout.Pieces);
    MemoryHost host;
    host.AddSparseFile("/board/LISTING", sparse.Length, sparse.Stored);
    BoardFiles files(host);
    const int fd = OpenFileForReading(files, "LISTING");
    ASSERT_GE(fd, 0);
    const ListingCount expected = OnePassCountOf(sparse.Dense);
    entries += expected.Files;
    // The line reader, which the checker reads with, passes over the holes
    // too and splits the lines as a full read does.
    static LineReader reader;
    const ListingCount read = OnePassCount(files, "LISTING", reader);
    EXPECT_EQ(read.Files, expected.Files) << "line reader";
    EXPECT_EQ(read.Bytes, expected.Bytes) << "line reader";
    for (CountKernel kernel : KernelsHere()) {
      for (int64_t readSize : {int64_t{64}, int64_t{100}, int64_t{4096}, CountReadSize}) {
        for (const std::vector<int64_t>& cuts : CutsAround(sparse.Edges, sparse.Length)) {
          const ListingCount got = CountInRanges(files, kernel, fd, sparse.Length, readSize, cuts);
          EXPECT_EQ(got.Files, expected.Files)
              << "kernel " << static_cast<int>(kernel) << ", reads of " << readSize << ", "
              << cuts.size() << " cuts, the first at " << (cuts.empty() ? -1 : cuts[0]);
          EXPECT_EQ(got.Bytes, expected.Bytes) << "reads of " << readSize;
        }
      }
    }
    CloseFile(files, fd);
  }
  EXPECT_GT(entries, 0);
}

TEST(ListingCount, SparseFileCountsAsTheSameBytesWrittenInFull) {
  // A real sparse file, its holes as the file system makes them, and the
  // same bytes written densely: the same counts from the kernel, whole and
  // in ranges cut inside the holes and at their edges.
  const Text e = Entry("1234", "01-02-03");
  std::string data;
  for (int i = 0; i < 3000; ++i) data += e + "\r\n";
  const int64_t holeLength = int64_t{8} << 20;
  // Data, a hole, data from mid-line, a hole to the end.
  const int64_t secondAt = static_cast<int64_t>(data.size()) + holeLength;
  const int64_t length = secondAt + static_cast<int64_t>(data.size()) + holeLength;
  std::string content(static_cast<size_t>(length), '\0');
  content.replace(0, data.size(), data);
  content.replace(static_cast<size_t>(secondAt) + 10, data.size() - 10, data.substr(10));
  Listing dense(content);
  Listing sparse("");
  {
    std::fstream file(sparse.path, std::ios::binary | std::ios::in | std::ios::out);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    file.seekp(secondAt + 10);
    file.write(data.data() + 10, static_cast<std::streamsize>(data.size() - 10));
  }
  std::filesystem::resize_file(sparse.path, static_cast<uintmax_t>(length));
  CloseFile(sparse.files, sparse.fd);
  sparse.fd = OpenFileForReading(sparse.files, sparse.path);
  DataRange stretch;
  if (!sparse.files.OnHost.FindData(sparse.fd, 0, stretch) || stretch.End >= length) {
    GTEST_SKIP() << "the file system here keeps no holes";
  }
  for (const std::vector<int64_t>& cuts : {std::vector<int64_t>{},
                                           {secondAt},
                                           {4096, secondAt - 1, secondAt + 11},
                                           {length / 4, length / 2, length - 100}}) {
    const auto count = [&](Listing& listing) {
      return CountInRanges(listing.files, ChosenCountKernel(), listing.fd, length, CountReadSize,
                           cuts);
    };
    const ListingCount expected = count(dense);
    const ListingCount got = count(sparse);
    EXPECT_GE(expected.Files, 2 * 3000 - 1);
    EXPECT_EQ(got.Files, expected.Files) << cuts.size() << " cuts";
    EXPECT_EQ(got.Bytes, expected.Bytes) << cuts.size() << " cuts";
  }
}

}  // namespace
