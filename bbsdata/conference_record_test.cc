/*
 * Builds conference files byte by byte, loads one conference from each and checks the raw image
 * and the four values derived from it. Record and SizeHeader compose the content, and the
 * fixture's Load writes it and runs LoadConferenceRecord into the shared `record`, which the tests
 * then inspect. Tests load into that same member several times over, so their checks also depend
 * on the loader clearing what the previous load left there.
 */
#include "bbsdata/conference_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "bbsdata/command_line.h"
#include "tests/temp_folder.h"

namespace {

// The name that a blank or zeroed name field gives: nothing is left after trimming, so the fill
// takes all 14 places.
const Text Dots14(14, '\xfa');

// A conference record of `size` bytes (548 unless told) with its four fields
// filled, blanks elsewhere in the fields.
Text Record(const Text& name, const Text& upload = "", const Text& menu = "",
            const Text& directoryList = "", size_t size = 548) {
  // Built with at least 548 bytes so that every replace stays in range (the last field ends at
  // 515); a smaller record is cut at the return. The filler is neither blank nor NUL, so trimming
  // cannot hide a field that is read too far.
  Text record(std::max<size_t>(size, 548), 'r');
  record.replace(0, 14, SetFieldLeft(name, 14));
  record.replace(156, 29, SetFieldLeft(upload, 29));
  record.replace(453, 29, SetFieldLeft(menu, 29));
  record.replace(482, 33, SetFieldLeft(directoryList, 33));
  return record.substr(0, size);
}

// Low byte first: 548 is 0x0224 and gives the bytes 0x24, 0x02. The parameter is unsigned so that
// tests can write negative sizes as their bit pattern, such as 0xFFFF for -1.
Text SizeHeader(uint16_t size) {
  return Text{static_cast<char>(size & 0xFF), static_cast<char>(size >> 8)};
}

// The order of the members matters: `here` is built from the path of `temp`, and destruction runs
// in reverse, so `here` goes while `temp` still exists.
struct ConferenceRecordTest : ::testing::Test {
  TempFolder temp;
  InFolder here{temp.Path()};
  BoardFiles files{SystemHost()};
  ConferenceRecord record;

  // Writes a conference file and loads conference `number` from it.
  void Load(const Text& content, int32_t number) {
    WriteFile("CNAMES.@@@", content);
    LoadConferenceRecord(files, "CNAMES.@@@", number, record);
  }
  // The conference file of five 548-byte records, names CONF0 to CONF4.
  static Text FiveConferences() {
    Text file = SizeHeader(548);
    // The digit in all four fields tells the records apart, so a read at a wrong offset shows in
    // whichever field is checked. The file is 2 + 5 * 548 = 2742 bytes long.
    for (int i = 0; i < 5; ++i) {
      const Text n = std::to_string(i);
      file += Record("CONF" + n, "UP" + n, "MENU" + n, "DIRS" + n);
    }
    return file;
  }
  // The length is given explicitly because the image may hold NULs and has no terminator.
  Text ImageText() const { return Text(reinterpret_cast<const char*>(record.Image), 548); }
  // What a load gives when no byte of the record could be read. The paths come out empty because
  // trimming takes NULs as well as blanks.
  void ExpectEmpty() {
    EXPECT_EQ(ImageText(), Text(548, '\0'));
    EXPECT_EQ(record.ConferenceName, Dots14);
    EXPECT_EQ(record.UploadListingPath, "");
    EXPECT_EQ(record.MenuFilePath, "");
    EXPECT_EQ(record.DirectoryListPath, "");
  }
};

TEST_F(ConferenceRecordTest, ReadsTheRecordAtItsOffset) {
  const Text file = FiveConferences();
  Load(file, 3);
  // 1646 is 2 + 3 * 548.
  EXPECT_EQ(ImageText(), file.substr(1646, 548));
  EXPECT_EQ(record.ConferenceName, "CONF3" + Text(9, '\xfa'));
  // This path is trimmed only on the left, so the 26 blanks that fill "UP3" to 29 characters stay.
  EXPECT_EQ(record.UploadListingPath, "UP3" + Text(26, ' '));
  EXPECT_EQ(record.MenuFilePath, "MENU3");
  EXPECT_EQ(record.DirectoryListPath, "DIRS3");
  Load(file, 0);
  EXPECT_EQ(ImageText(), file.substr(2, 548));
  // The last record; then the numbers past it.
  Load(file, 4);
  EXPECT_EQ(record.MenuFilePath, "MENU4");
  // Number 5 gives offset 2742, exactly the end of the file. Number -1 gives 2 - 548 = -546, which
  // as an unsigned position is 4294966750.
  for (int32_t number : {5, 100, -1, -1000000}) {
    Load(file, number);
    ExpectEmpty();
  }
  // The offset wraps: 2 + 1073741827 * 548 is 2 + 3 * 548, and
  // 2 + (-2^31) * 548 is 2.
  Load(file, 1073741827);
  // 1073741827 is 2^30 + 3, and 2^30 * 548 is 137 * 2^32, which vanishes in 32 bits and leaves 3 *
  // 548.
  EXPECT_EQ(record.MenuFilePath, "MENU3");
  Load(file, INT32_MIN);
  EXPECT_EQ(record.MenuFilePath, "MENU0");
}

TEST_F(ConferenceRecordTest, NumberFromTheCommandLineWraps) {
  int32_t number = 0;
  Text path;
  SplitCommandLine("4294967301 CNAMES.@@@", number, path);
  // 4294967301 is 2^32 + 5 and arrives as 5, one past the five standard conferences, so a sixth
  // record is added for it to find.
  Text file = FiveConferences() + Record("CONF5", "", "MENU5");
  Load(file, number);
  EXPECT_EQ(record.MenuFilePath, "MENU5");
}

TEST_F(ConferenceRecordTest, RecordSizeIsSigned) {
  // Records of 300 bytes: the image runs into the next record.
  const Text small = SizeHeader(300) + Record("A", "", "", "", 300) + Record("B", "", "", "", 300) +
                     Record("C", "", "", "", 300);
  // Offset 302 plus 548 is 850, within the 902 bytes of the file, so the image is filled
  // completely although the record itself has only 300 bytes.
  Load(small, 1);
  EXPECT_EQ(ImageText(), small.substr(302, 548));
  EXPECT_EQ(record.ConferenceName, "B" + Text(13, '\xfa'));

  // Size 0: every conference is read at offset 2.
  const Text zero = SizeHeader(0) + Record("ZERO", "", "MZ");
  for (int32_t number : {0, 1, 7, -3}) {
    Load(zero, number);
    EXPECT_EQ(record.MenuFilePath, "MZ") << number;
  }

  // Size -1 (0xFFFF): conference 1 at offset 1, 2 at 0, 3 at 0xFFFFFFFF.
  const Text minusOne = SizeHeader(0xFFFF) + Record("M1");
  // The file has 550 bytes, so the reads at offsets 1 and 0 are both complete. Their images begin
  // with one or both bytes of the size itself.
  Load(minusOne, 1);
  EXPECT_EQ(ImageText(), minusOne.substr(1, 548));
  Load(minusOne, 2);
  EXPECT_EQ(ImageText(), minusOne.substr(0, 548));
  Load(minusOne, 3);
  ExpectEmpty();

  // 0x8000 and more count as negative: conference 0 still reads at 2, 1
  // lies below 0 and so beyond the end.
  for (int size : {0x8000, 0x8224, 0xFDDC}) {
    // The second record is there to be missed. 0x8224 without its sign bit is 548, and 0xFDDC is
    // -548, so code that dropped the sign would find "MNEXT" for conference 1.
    const Text big = SizeHeader(static_cast<uint16_t>(size)) + Record("BIG", "", "MBIG") +
                     Record("NEXT", "", "MNEXT");
    Load(big, 0);
    EXPECT_EQ(record.MenuFilePath, "MBIG") << size;
    Load(big, 1);
    ExpectEmpty();
  }
}

TEST_F(ConferenceRecordTest, ShortFiles) {
  Load("", 0);
  ExpectEmpty();
  Load("\x05", 0);  // record size 5, no record
  ExpectEmpty();
  Load(SizeHeader(548), 0);
  ExpectEmpty();

  // A record cut by the end of the file keeps what was read.
  const Text full = SizeHeader(548) + Record("CUT NAME", "C:\\PCB\\UPLOADS", "C:\\PCB\\MENU");
  // Of the 160 record bytes, four belong to the upload field at 156. The other 25 stay NUL and are
  // kept at its end, while the menu field at 453 is not reached.
  Load(full.substr(0, 2 + 160), 0);
  EXPECT_EQ(ImageText(), full.substr(2, 160) + Text(388, '\0'));
  EXPECT_EQ(record.ConferenceName, "CUT NAME" + Text(6, '\xfa'));
  EXPECT_EQ(record.UploadListingPath, "C:\\P" + Text(25, '\0'));
  EXPECT_EQ(record.MenuFilePath, "");
  // 460 - 453 leaves seven characters of the menu path; the NULs after them are trimmed.
  Load(full.substr(0, 2 + 460), 0);
  EXPECT_EQ(record.MenuFilePath, "C:\\PCB\\");
  EXPECT_EQ(record.DirectoryListPath, "");
}

TEST_F(ConferenceRecordTest, HeaderTellsRecordSizeAndLength) {
  const struct {
    Text Content;
    int16_t RecordSize;
  } cases[] = {
      {"", 0}, {"\x05", 5}, {SizeHeader(548) + Record("A"), 548}, {SizeHeader(0xFFFF) + "xyz", -1}};
  for (const auto& c : cases) {
    WriteFile("CNAMES.@@@", c.Content);
    ConferenceFileHeader header;
    // The file was written in upper case and is opened in lower case, so this also covers the
    // lookup in any letter case.
    ReadConferenceFileHeader(files, "cnames.@@@", header);
    EXPECT_TRUE(header.Readable);
    EXPECT_EQ(header.RecordSize, c.RecordSize) << c.Content.size();
    EXPECT_EQ(header.FileLength, static_cast<int64_t>(c.Content.size()));
  }
  ConferenceFileHeader header;
  ReadConferenceFileHeader(files, "MISSING.@@@", header);
  EXPECT_FALSE(header.Readable);
  EXPECT_EQ(ConferenceRecordOffset(548, 3), 1646u);
  EXPECT_EQ(ConferenceRecordOffset(-1, 3), 0xFFFFFFFFu);
}

TEST_F(ConferenceRecordTest, DerivedNamesAndPaths) {
  // Blanks and NULs are trimmed in any mixture at both ends, while the blank inside "My Conf"
  // stays. A name of 14 characters leaves no room for fill.
  const struct {
    Text NameField;
    Text ConferenceName;
  } names[] = {
      {"Seven77" + Text(7, ' '), "Seven77" + Text(7, '\xfa')},
      {"  TwelveLetter", "TwelveLetter" + Text(2, '\xfa')},
      {"FourteenLetter", "FourteenLetter"},
      {Text(14, ' '), Dots14},
      {Text(14, '\0'), Dots14},
      {Text("\0 My Conf\0\0  \0", 14), "My Conf" + Text(7, '\xfa')},
  };
  for (const auto& n : names) {
    Text image = Record("");
    image.replace(0, 14, SetFieldLeft(n.NameField, 14));
    Load(SizeHeader(548) + image, 0);
    EXPECT_EQ(record.ConferenceName, n.ConferenceName) << n.NameField;
  }

  Text image = Record("", " C:\\PCB\\UP.LST  ");
  image.replace(482, 33, SetFieldLeft(Text("\0\0C:\\PCB\\DIR.LST \0 ", 19), 33));
  image.replace(453, 29, Text("\0 C:\\PCB\\MENU FILE\0\0", 20) + Text(9, '\0'));
  Load(SizeHeader(548) + image, 0);
  // One leading blank goes from the 29 characters, leaving 13 of path and 15 blanks.
  EXPECT_EQ(record.UploadListingPath, "C:\\PCB\\UP.LST" + Text(15, ' '));
  EXPECT_EQ(record.MenuFilePath, "C:\\PCB\\MENU FILE");
  EXPECT_EQ(record.DirectoryListPath, "C:\\PCB\\DIR.LST");

  // An upload field with NULs at its end keeps them.
  image = Record("");
  image.replace(156, 29, Text("\0UP", 3) + Text(26, '\0'));
  Load(SizeHeader(548) + image, 0);
  EXPECT_EQ(record.UploadListingPath, "UP" + Text(26, '\0'));
}

TEST_F(ConferenceRecordTest, FileThatIsNoRegularFileReadsAsZero) {
  // Stale bytes show that the image is cleared even when nothing can be read into it.
  std::memset(record.Image, 0xAA, sizeof record.Image);
  ASSERT_EQ(mkfifo("FIFO", 0666), 0);
  LoadConferenceRecord(files, "FIFO", 0, record);
  ExpectEmpty();
}

TEST_F(ConferenceRecordTest, DosPathInAnotherLetterCase) {
  ASSERT_EQ(mkdir("pcb", 0777), 0);
  WriteFile("pcb/cnames.@@@", FiveConferences());
  // The drive and folder of the DOS path lead to "pcb" in the test's own folder.
  LoadConferenceRecord(files, "C:\\PCB\\CNAMES.@@@", 2, record);
  EXPECT_EQ(record.MenuFilePath, "MENU2");
}

}  // namespace
