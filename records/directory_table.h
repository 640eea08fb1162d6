// The records that the stages of a run hand to one another: the
// DirectoryTable (one row per directory of the conference, the upload
// listing last) and the ScanTotals of the listing scan.
#ifndef LISTPAGE_RECORDS_DIRECTORY_TABLE_H_
#define LISTPAGE_RECORDS_DIRECTORY_TABLE_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "records/fixed_text.h"
#include "text/text.h"

// The texts of one directory, as the stages read them.
struct DirectoryRow {
  FixedText<30> ListingPath;  // left-trimmed as loaded; may keep trailing blanks or NULs
  FixedText<36> Description;  // exactly 36 characters, padded with 0xFA
  FixedText<3> NumberText;    // 3 characters, empty until the row is scanned
  FixedText<11> FilesText;    // 11 characters, "[" DirFilesField "]"
  FixedText<17> BytesText;    // 17 characters, "[" DirBytesField "]"
};

// The most rows a table holds: RowCount is a signed 16-bit count.
constexpr int MaxRowCount = 32767;

// What the table keeps of one row; its texts are made from it when they are
// asked for. The listing path and the description lie in the table's
// KeptTexts, each without the run of one byte that ends it (the blanks after
// a path, the 0xFA after a description), which is kept as its byte and
// length. A scanned row keeps its counts, from which its three scan texts
// are made as the scan makes them; a row whose scan texts were set as they
// are keeps them in GivenTexts. A row takes 24 bytes and its texts' heads,
// where its DirectoryRow takes 102.
struct KeptRow {
  uint32_t TextStart = 0;  // the path's head, then the description's
  uint8_t PathLength = 0;
  uint8_t PathTailLength = 0;
  char PathTail = 0;
  uint8_t DescriptionLength = 0;
  uint8_t DescriptionTailLength = 0;
  char DescriptionTail = 0;
  enum : uint8_t { NotScanned, Counted, Given } Scan = NotScanned;
  int32_t Files = 0;  // Counted: DirFiles; Given: the texts' place in GivenTexts
  int64_t Bytes = 0;  // Counted: DirBytes
};

// The three scan texts of a row, as they were set.
struct GivenScanTexts {
  FixedText<3> NumberText;
  FixedText<11> FilesText;
  FixedText<17> BytesText;
};

struct DirectoryTable {
  int16_t RowCount = 0;
  std::vector<KeptRow> Kept;  // Kept[r - 1] is row r
  Text KeptTexts;
  std::vector<GivenScanTexts> GivenTexts;

  // Row r's texts, made from what the table keeps.
  const DirectoryRow Row(int r) const;
  // Row r's listing path alone, and with its blanks (spaces and NULs) at
  // both ends trimmed, as TrimBlanks leaves it.
  FixedText<30> ListingPath(int r) const;
  Text TrimmedListingPath(int r) const;
};

// Makes the table hold rows 1 to n, all columns empty. `textBytes` is room
// made at once for the rows' listing paths and descriptions.
void SizeDirectoryTable(DirectoryTable& table, int n, size_t textBytes = 0);

// Sets row r's listing path and description (cut to 30 and 36 bytes). The
// listing paths must not change while a scan reads them.
void SetListingTexts(DirectoryTable& table, int r, std::string_view listingPath,
                     std::string_view description);
void SetListingPath(DirectoryTable& table, int r, std::string_view listingPath);
void SetDescription(DirectoryTable& table, int r, std::string_view description);

// Row r is scanned with these counts: its NumberText is the last three
// digits of r, zeros in front, its FilesText "[" DirFilesField "]" and its
// BytesText "[" DirBytesField "]", the fields made from `files` and
// `bytes` as the scan makes DirFilesField and DirBytesField.
void SetScannedCounts(DirectoryTable& table, int r, int32_t files, int64_t bytes);

// Row r's three scan texts as they are given.
void SetScannedTexts(DirectoryTable& table, int r, std::string_view numberText,
                     std::string_view filesText, std::string_view bytesText);

// Sets all five texts of row r as `row` holds them.
void SetDirectoryRow(DirectoryTable& table, int r, const DirectoryRow& row);

// The fields of a scanned row's counts, as the scan makes them: the grouped
// count right-justified in 9 characters, the grouped bytes in 15 (grouped
// like the conference total, so a directory of more than 2 GiB shows its
// true size).
void WriteDirFilesField(int32_t files, char* field);
void WriteDirBytesField(int64_t bytes, char* field);

// Puts the scan texts of row r into `row`, made from the row's two fields
// (9 and 15 characters): the last three digits of r, zeros in front, then
// "[" and each field and "]".
void PutScannedTexts(DirectoryRow& row, int r, std::string_view dirFilesField,
                     std::string_view dirBytesField);

struct ScanTotals {
  int32_t DirFiles = 0;
  // A 64-bit sum: a directory of more than 2 GiB shows its true size.
  int64_t DirBytes = 0;
  int32_t TotalFiles = 0;
  double TotalBytes = 0;
  Text DirFilesField;    // 9 characters once set
  Text DirBytesField;    // 15 characters once set
  Text TotalFilesField;  // 9 characters once set
  Text TotalBytesField;  // 15 characters once set
};

#endif  // LISTPAGE_RECORDS_DIRECTORY_TABLE_H_
