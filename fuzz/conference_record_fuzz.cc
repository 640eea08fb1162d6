// The conference record on random conference files and conference numbers:
// the image is the 548 bytes at 2 + number x size (32-bit arithmetic, an
// unsigned position, zeros past the end), and the four values follow from it.
#include <cstdlib>
#include <cstring>

#include "bbsdata/conference_record.h"
#include "fuzz/fuzz_input.h"

namespace {

Text Field(const uint8_t* image, size_t offset, size_t size) {
  return Text(reinterpret_cast<const char*>(image) + offset, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBoard board;
  FuzzInput in{data, size};
  const uint8_t how = in.Byte();
  int32_t number = in.Int32();
  // Small numbers are the interesting ones; the fuzzer reaches them faster so.
  if (how & 1) number = static_cast<int8_t>(number);
  const std::string file = ExpandRuns(in.Rest(), 1 << 20);
  WriteFuzzFile(board, "CNAMES.DAT", file);

  // The same file by its DOS names.
  static const char* const ConferenceFileNames[] = {"CNAMES.DAT", "cnames.dat", "C:CNAMES.DAT",
                                                    ".\\Cnames.Dat"};
  ConferenceRecord record;
  record.ConferenceName = "stale";
  LoadConferenceRecord(board.Files, ConferenceFileNames[(how >> 1) & 3], number, record);

  uint8_t image[ConferenceRecordSize] = {};
  const int16_t recordSize =
      static_cast<int16_t>((file.size() > 0 ? static_cast<uint8_t>(file[0]) : 0) |
                           (file.size() > 1 ? static_cast<uint8_t>(file[1]) << 8 : 0));
  const uint32_t offset =
      2u + static_cast<uint32_t>(number) * static_cast<uint32_t>(int32_t{recordSize});
  if (offset < file.size()) {
    std::memcpy(image, file.data() + offset,
                std::min<size_t>(ConferenceRecordSize, file.size() - offset));
  }
  if (std::memcmp(image, record.Image, sizeof image) != 0) abort();

  const Text name = TrimBlanks(Field(image, 0, 14)) + Text(14, '\xfa');
  if (record.ConferenceName != name.substr(0, 14)) abort();
  if (record.UploadListingPath != TrimLeading(Field(image, 156, 29))) abort();
  if (record.MenuFilePath != TrimBlanks(Field(image, 453, 29))) abort();
  if (record.DirectoryListPath != TrimBlanks(Field(image, 482, 33))) abort();
  return 0;
}
