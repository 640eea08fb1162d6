#include "bbsdata/conference_record.h"

#include <cstring>

#include "board/file_access.h"

namespace {

// The fields of the image that the run uses: offset and size.
struct ImageField {
  size_t Offset;
  size_t Size;
};
constexpr ImageField NameField = {0, 14};
constexpr ImageField UploadListingField = {156, 29};
constexpr ImageField MenuFileField = {453, 29};
constexpr ImageField DirectoryListField = {482, 33};

constexpr int ConferenceNameWidth = 14;

Text FieldText(const ConferenceRecord& record, ImageField field) {
  return Text(reinterpret_cast<const char*>(record.Image) + field.Offset, field.Size);
}

// A file of fewer than two bytes gives what is there: one byte as the low
// byte, none as 0.
int16_t ReadRecordSize(BoardFiles& files, int fd) {
  uint8_t sizeBytes[2] = {0, 0};
  ReadFileAt(files, fd, 0, sizeBytes, 2);
  return static_cast<int16_t>(sizeBytes[0] | (sizeBytes[1] << 8));
}

}  // namespace

uint32_t ConferenceRecordOffset(int16_t recordSize, int32_t number) {
  // 32-bit two's-complement arithmetic, then an unsigned position: a
  // negative offset lies far beyond the end of any conference file.
  return 2u +
         static_cast<uint32_t>(number) * static_cast<uint32_t>(static_cast<int32_t>(recordSize));
}

void ReadConferenceFileHeader(BoardFiles& files, const Text& conferenceFilePath,
                              ConferenceFileHeader& header) {
  header = ConferenceFileHeader();
  const int fd = OpenFileForReading(files, conferenceFilePath);
  if (fd < 0) return;
  header.Readable = true;
  header.FileLength = FileLength(files, fd);
  header.RecordSize = ReadRecordSize(files, fd);
  CloseFile(files, fd);
}

void LoadConferenceRecord(BoardFiles& files, const Text& conferenceFilePath,
                          int32_t conferenceNumber, ConferenceRecord& record) {
  std::memset(record.Image, 0, sizeof record.Image);
  const int fd = OpenFileForReading(files, conferenceFilePath);
  if (fd >= 0) {
    const uint32_t offset = ConferenceRecordOffset(ReadRecordSize(files, fd), conferenceNumber);
    ReadFileAt(files, fd, static_cast<int64_t>(offset), record.Image, ConferenceRecordSize);
    CloseFile(files, fd);
  }

  record.ConferenceName =
      LeftPart(TrimBlanks(FieldText(record, NameField)) + RepeatChar(ConferenceNameWidth, 0xFA),
               ConferenceNameWidth);
  record.UploadListingPath = TrimLeading(FieldText(record, UploadListingField));
  record.MenuFilePath = TrimBlanks(FieldText(record, MenuFileField));
  record.DirectoryListPath = TrimBlanks(FieldText(record, DirectoryListField));
}
