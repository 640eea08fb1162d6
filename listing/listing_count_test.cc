#include "listing/listing_count.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/file_access.h"
#include "tests/listing_ranges.h"
#include "tests/one_pass_scan.h"
#include "tests/temp_folder.h"

namespace {

// A listing line: name in columns 1-14, size right-aligned in 15-21, the
// date in 24-31, then the description.
Text Entry(const Text& size = "100", const Text& date = "05-17-94", const Text& name = "A.ZIP") {
  return SetFieldLeft(name, 14) + SetFieldRight(size, 7) + "  " + date + "  Description";
}

// A listing in a folder of its own, which is the current folder meanwhile:
// a listing path has at most 30 characters.
struct Listing {
  TempFolder folder;
  InFolder here{folder.Path()};
  BoardFiles files{SystemHost()};
  std::string path = "LISTING";
  int fd = -1;
  explicit Listing(const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
    fd = OpenFileForReading(files, path);
  }
  ~Listing() { CloseFile(files, fd); }
};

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
  std::mt19937 random(static_cast<unsigned>(content.size()));
  for (CountKernel kernel : KernelsHere()) {
    for (int64_t readSize :
         {int64_t{64}, int64_t{65}, int64_t{100}, int64_t{4096}, CountReadSize}) {
      std::vector<std::vector<int64_t>> splits = {{}};
      // Every single cut of a short listing; random cuts of a long one.
      if (length <= 300) {
        for (int64_t a = 1; a < length; ++a) splits.push_back({a});
      } else {
        for (int n = 0; n < 20; ++n) {
          std::vector<int64_t> cuts;
          for (int c = 0; c < 3; ++c)
            cuts.push_back(1 + static_cast<int64_t>(random() % (length - 1)));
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
  request.Length = 1 << 20;
  request.End = request.Length;
  request.Buffer = buffer.data();
  EXPECT_EQ(CountListingRange(request).Files, 2);
  request.Begin = 200;
  EXPECT_EQ(CountListingRange(request).Files, 0);
}

}  // namespace
