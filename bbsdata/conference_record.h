// The record of one conference in the board's conference file, and the four
// values that the run takes from it.
//
// The conference file: a signed 16-bit record size (low byte first) at
// offset 0, then the records, conference N at offset 2 + N * size.
#ifndef LISTPAGE_BBSDATA_CONFERENCE_RECORD_H_
#define LISTPAGE_BBSDATA_CONFERENCE_RECORD_H_

#include <cstdint>

#include "board/file_access.h"
#include "text/text.h"

// The bytes of a record image, whatever size the file gives its records.
constexpr int ConferenceRecordSize = 548;

struct ConferenceRecord {
  uint8_t Image[ConferenceRecordSize] = {};
  Text ConferenceName;     // exactly 14 characters, the name followed by 0xFA
  Text UploadListingPath;  // left-trimmed: blanks and NULs at its end stay
  Text MenuFilePath;       // trimmed
  Text DirectoryListPath;  // trimmed
};

// Reads the record of conference `conferenceNumber` into `record.Image` and
// derives the four values. The offset 2 + number * size wraps as a 32-bit
// value and is then taken as an unsigned file position; what lies beyond
// the end of the file stays zero, so a record past it gives a name of
// fourteen 0xFA and three empty paths. The same holds for a file that
// cannot be read.
void LoadConferenceRecord(BoardFiles& files, const Text& conferenceFilePath,
                          int32_t conferenceNumber, ConferenceRecord& record);

// The file position of the record of conference `number`.
uint32_t ConferenceRecordOffset(int16_t recordSize, int32_t number);

// What the start of a conference file says, for tools that describe one.
struct ConferenceFileHeader {
  bool Readable = false;  // the file could be opened
  int64_t FileLength = 0;
  int16_t RecordSize = 0;  // as LoadConferenceRecord reads it
};

void ReadConferenceFileHeader(BoardFiles& files, const Text& conferenceFilePath,
                              ConferenceFileHeader& header);

#endif  // LISTPAGE_BBSDATA_CONFERENCE_RECORD_H_
