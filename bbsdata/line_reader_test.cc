#include "bbsdata/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <vector>

#include "tests/temp_folder.h"

namespace {

// What one call of ReadLine gave.
struct Call {
  Text Line;
  int16_t EndFlag;
  bool operator==(const Call& other) const {
    return Line == other.Line && EndFlag == other.EndFlag;
  }
};

void PrintTo(const Call& call, std::ostream* out) {
  *out << "{" << call.Line.size() << " bytes \"" << call.Line.substr(0, 24)
       << (call.Line.size() > 24 ? "...\"" : "\"") << ", " << call.EndFlag << "}";
}

using Calls = std::vector<Call>;

// The calls that return `lines`, then the one that ends the file with `last`.
Calls Lines(const std::vector<Text>& lines, const Text& last) {
  Calls calls;
  for (const Text& line : lines) calls.push_back({line, 0});
  calls.push_back({last, -1});
  return calls;
}

struct LineReaderTest : ::testing::Test {
  TempFolder temp;
  InFolder here{temp.Path()};
  BoardFiles files{SystemHost()};
  LineReader reader;

  // Calls ReadLine for `path` until it reports the end (or far too often).
  Calls ReadAll(const Text& path) {
    Calls calls;
    int16_t endFlag = 7;
    do {
      const std::string_view line = ReadLine(files, reader, path, endFlag);
      calls.push_back({Text(line), endFlag});
    } while (endFlag == 0 && calls.size() < 100000);
    return calls;
  }
  Calls ReadContent(const Text& content) {
    WriteFile("LISTING", content);
    return ReadAll("LISTING");
  }
};

TEST_F(LineReaderTest, LinesEndAtCrLfCrOrLf) {
  const struct {
    Text Content;
    Calls Expected;
  } cases[] = {
      {"ONE\r\nTWO\r\n\r\nEND\x1a", Lines({"ONE", "TWO", ""}, "END")},
      {"A\r\nB\r\n", Lines({"A", "B"}, "")},
      {"A\r\nB\r\n\x1a", Lines({"A", "B"}, "")},
      {"X\r\n\x1a\x1a", Lines({"X"}, "\x1a")},
      {"", Lines({}, "")},
      {"\x1a", Lines({}, "")},
      {"\r\n", Lines({""}, "")},
      {"A\r", Lines({"A"}, "")},
      {"no line end", Lines({}, "no line end")},
      {"X\r\nlast", Lines({"X"}, "last")},
      {"in\x1aside\r\n", Lines({"in\x1aside"}, "")},
      // LF line ends, as Linux tools write them.
      {"one\ntwo\n", Lines({"one", "two"}, "")},
      {"one\n\ntwo", Lines({"one", ""}, "two")},
      {"\n", Lines({""}, "")},
      {"A\n\x1a", Lines({"A"}, "")},
      // CR line ends: the byte after a CR is skipped only when it is an LF.
      {"AB\rCD\rEF\r", Lines({"AB", "CD", "EF"}, "")},
      {"A\r\rB\r", Lines({"A", "", "B"}, "")},
      {"A\rB", Lines({"A"}, "B")},
      {"A\r\x1a", Lines({"A"}, "")},
      // Mixed: lines a Linux tool appended to a DOS listing, and the reverse.
      {"DOS\r\nUNIX\nMAC\rDOS\r\n", Lines({"DOS", "UNIX", "MAC", "DOS"}, "")},
      {"A\n\rB\r\r\nC", Lines({"A", "", "B", ""}, "C")},
      {"A\n\r\n", Lines({"A", ""}, "")},
      {Text("N\0L\r\n", 5), Lines({Text("N\0L", 3)}, "")},
      // Up to a whole chunk without a line end comes back whole.
      {Text(8192, 'x'), Lines({}, Text(8192, 'x'))},
      {Text(8191, 'x') + "\x1a", Lines({}, Text(8191, 'x'))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadContent(c.Content), c.Expected) << c.Content;
  }
}

// Lines shorter than a chunk come back as written wherever the chunk
// boundaries fall, whatever their line ends.
TEST_F(LineReaderTest, ChunkBoundariesDoNotShow) {
  std::vector<std::vector<size_t>> layouts = {
      {8090, 500}, {100, 8090}, {8190}, {8191}, {100, 8089, 5}};
  for (size_t first = 8180; first <= 8191; ++first) {
    for (size_t second : {0, 1, 2, 8000, 8190, 8191}) layouts.push_back({first, second, 3});
  }
  std::vector<size_t> varied;
  for (size_t i = 0; i < 300; ++i) varied.push_back((i * 2654435761u) % 8192);
  layouts.push_back(varied);

  // Mixed ends cycle so that no lone CR comes right before an LF.
  const std::vector<std::vector<Text>> endings = {{"\r\n"}, {"\n"}, {"\r"}, {"\r\n", "\n", "\r"}};
  for (const auto& ends : endings) {
    for (const auto& layout : layouts) {
      Text content;
      std::vector<Text> lines;
      for (size_t i = 0; i < layout.size(); ++i) {
        lines.push_back(Text(layout[i], static_cast<char>('a' + i % 26)));
        content += lines.back() + ends[i % ends.size()];
      }
      EXPECT_EQ(ReadContent(content), Lines(lines, ""))
          << layout[0] << " " << layout.size() << " " << ends.size() << ends[0].size();
    }
  }
}

TEST_F(LineReaderTest, CrAtTheEndOfAChunk) {
  const Text x8191(8191, 'x');
  // A CR LF split between two chunks is one line end; a CR that no LF
  // follows leaves the next chunk's first byte to the next line.
  EXPECT_EQ(ReadContent(x8191 + "\r\nNEXT\r\n"), Lines({x8191, "NEXT"}, ""));
  EXPECT_EQ(ReadContent(x8191 + "\r\n\nNEXT"), Lines({x8191, ""}, "NEXT"));
  EXPECT_EQ(ReadContent(x8191 + "\rZNEXT\r\n"), Lines({x8191, "ZNEXT"}, ""));
  EXPECT_EQ(ReadContent(x8191 + "\rZ"), Lines({x8191}, "Z"));
  EXPECT_EQ(ReadContent(x8191 + "\r\r\n"), Lines({x8191, ""}, ""));
  EXPECT_EQ(ReadContent(x8191 + "\nNEXT"), Lines({x8191}, "NEXT"));
  EXPECT_EQ(ReadContent(Text(8190, 'x') + "\r\nNEXT"), Lines({Text(8190, 'x')}, "NEXT"));
  // A file whose last byte is the CR of its last line.
  EXPECT_EQ(ReadContent(x8191 + "\r"), Lines({x8191}, ""));
  const Text x8090(8090, 'y');
  EXPECT_EQ(ReadContent(Text(100, 'a') + "\r\n" + x8090 + "\r"),
            Lines({Text(100, 'a'), x8090}, ""));
}

// A line of a whole chunk or more before its CR comes back cut to a chunk,
// and reading goes on after its CR.
TEST_F(LineReaderTest, LongLinesAreCut) {
  const Text cut(8192, 'L');
  const struct {
    Text Content;
    Calls Expected;
  } cases[] = {
      {cut + "\r\nNEXT\r\n", Lines({cut, "NEXT"}, "")},
      {Text(10000, 'L') + "\r\nNEXT\r\n", Lines({cut, "NEXT"}, "")},
      {Text(16383, 'L') + "\r\nNEXT\r\n", Lines({cut, "NEXT"}, "")},  // CR ends a read
      {Text(16383, 'L') + "\rZNEXT\r\n", Lines({cut, "ZNEXT"}, "")},
      {Text(16383, 'L') + "\r\n\nNEXT", Lines({cut, ""}, "NEXT")},
      {Text(10000, 'L') + "\nNEXT\n", Lines({cut, "NEXT"}, "")},
      {Text(10000, 'L') + "\rNEXT\r", Lines({cut, "NEXT"}, "")},
      {Text(10000, 'L') + "\n\r\nNEXT", Lines({cut, ""}, "NEXT")},
      {Text(8192, 'L') + "\nNEXT", Lines({cut}, "NEXT")},
      {Text(16384, 'L') + "\r\nNEXT\r\n", Lines({cut, "NEXT"}, "")},
      {Text(40000, 'L') + "\r\nNEXT", Lines({cut}, "NEXT")},
      {cut + "\r", Lines({cut}, "")},
      {Text(8193, 'L') + "\r", Lines({cut}, "")},
      {Text(8193, 'L') + "\r\n", Lines({cut}, "")},
      {Text(20000, 'L'), Lines({}, cut)},
      {Text(9000, 'L') + "\x1a", Lines({}, cut)},
      {Text(100, 'a') + "\r\n" + Text(9000, 'L') + "\r\nEND", Lines({Text(100, 'a'), cut}, "END")},
      {Text(9000, 'L') + "\r\n" + Text(9000, 'L') + "\r\n" + Text(9000, 'L') + "\r\n",
       Lines({cut, cut, cut}, "")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadContent(c.Content), c.Expected) << c.Content.size();
  }
  // Text without any line end: one long line, cut, that reaches the end.
  Text run;
  while (run.size() < 10000) run += "line\t";
  EXPECT_EQ(ReadContent(run), Lines({}, run.substr(0, 8192)));
}

TEST_F(LineReaderTest, EmptyPathEndsAtOnce) {
  EXPECT_EQ(ReadAll(""), Lines({}, ""));
  // In the middle of a file it closes the file; the next call starts over.
  WriteFile("LISTING", "ONE\r\nTWO\r\n");
  int16_t endFlag = 7;
  EXPECT_EQ(ReadLine(files, reader, "LISTING", endFlag), "ONE");
  EXPECT_EQ(endFlag, 0);
  EXPECT_EQ(ReadLine(files, reader, "", endFlag), "");
  EXPECT_EQ(endFlag, -1);
  EXPECT_FALSE(reader.Active);
  EXPECT_EQ(reader.Fd, -1);
  EXPECT_EQ(ReadAll("LISTING"), Lines({"ONE", "TWO"}, ""));
}

TEST_F(LineReaderTest, OneFileAtATime) {
  WriteFile("FIRST", "1A\r\n1B\r\n");
  WriteFile("SECOND", "2A\r\n");
  int16_t endFlag = 7;
  EXPECT_EQ(ReadLine(files, reader, "FIRST", endFlag), "1A");
  // While a file is open another path goes on with it.
  EXPECT_EQ(ReadLine(files, reader, "SECOND", endFlag), "1B");
  EXPECT_EQ(ReadLine(files, reader, "SECOND", endFlag), "");
  EXPECT_EQ(endFlag, -1);
  EXPECT_EQ(ReadAll("SECOND"), Lines({"2A"}, ""));
  EXPECT_EQ(ReadAll("FIRST"), Lines({"1A", "1B"}, ""));
}

TEST_F(LineReaderTest, MissingListingIsCreatedEmpty) {
  ASSERT_EQ(mkdir("dirs", 0777), 0);
  const auto mask = umask(027);
  EXPECT_EQ(ReadAll("C:\\DIRS\\New.Lst"), Lines({}, ""));
  umask(mask);
  struct stat info;
  ASSERT_EQ(stat("dirs/New.Lst", &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_size, 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // Into a missing folder: nothing is made.
  EXPECT_EQ(ReadAll("NODIR\\New.Lst"), Lines({}, ""));
  EXPECT_NE(stat("NODIR", &info), 0);
}

TEST_F(LineReaderTest, ReaderThatNeverCreatesLeavesMissingListingsMissing) {
  reader.NeverCreate = true;
  WriteFile("OLD.LST", "ONE\r\n");
  struct stat info;
  EXPECT_EQ(ReadAll("New.Lst"), Lines({}, ""));
  EXPECT_NE(stat("New.Lst", &info), 0);
  EXPECT_EQ(ReadAll("old.lst"), Lines({"ONE"}, ""));
}

TEST_F(LineReaderTest, ListingsThatAreNoFilesReadAsEmpty) {
  ASSERT_EQ(mkdir("FOLDER", 0777), 0);
  ASSERT_EQ(mkfifo("FIFO", 0666), 0);  // no writer: a blocking open would hang
  EXPECT_EQ(ReadAll("FOLDER"), Lines({}, ""));
  EXPECT_EQ(ReadAll("FIFO"), Lines({}, ""));
  EXPECT_EQ(ReadAll("/dev/zero"), Lines({}, ""));
}

TEST_F(LineReaderTest, ReadOnlyListingIsRead) {
  WriteFile("CDROM.LST", "ONE\r\nTWO\r\n");
  ASSERT_EQ(chmod("CDROM.LST", 0444), 0);
  EXPECT_EQ(ReadAll("CDROM.LST"), Lines({"ONE", "TWO"}, ""));
}

TEST_F(LineReaderTest, DosPathInAnotherLetterCase) {
  ASSERT_EQ(mkdir("pcb", 0777), 0);
  WriteFile("pcb/Dir1", "ONE\r\n");
  EXPECT_EQ(ReadAll("C:\\PCB\\DIR1"), Lines({"ONE"}, ""));
}

TEST_F(LineReaderTest, ListingOfMoreThanTwoGigabytes) {
  // A sparse file: a line at the start, a run of NULs without a CR, and
  // lines at the end past 2 GiB.
  const int fd = open("BIG", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0);
  const Text head = "HEAD\r\n";
  const Text tail = "\r\nTAIL\r\nEND";
  const off_t tailOffset = (off_t{1} << 31) + 10;
  ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), tailOffset), static_cast<ssize_t>(tail.size()));
  close(fd);
  EXPECT_EQ(ReadAll("BIG"), Lines({"HEAD", Text(8192, '\0'), "TAIL"}, "END"));
}

}  // namespace
