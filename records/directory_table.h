// The records that the stages of a run hand to one another: the
// DirectoryTable (one DirectoryRow per directory of the conference, the
// upload listing last) and the ScanTotals of the listing scan.
#ifndef LISTPAGE_RECORDS_DIRECTORY_TABLE_H_
#define LISTPAGE_RECORDS_DIRECTORY_TABLE_H_

#include <cstdint>
#include <vector>

#include "records/fixed_text.h"
#include "text/text.h"

// The texts of one directory, kept in the row itself: a table of 32,766 rows
// takes about 3 MiB.
struct DirectoryRow {
  FixedText<30> ListingPath;  // left-trimmed as loaded; may keep trailing blanks or NULs
  FixedText<36> Description;  // exactly 36 characters, padded with 0xFA
  FixedText<3> NumberText;    // 3 characters, empty until the row is scanned
  FixedText<11> FilesText;    // 11 characters, "[" DirFilesField "]"
  FixedText<17> BytesText;    // 17 characters, "[" DirBytesField "]"
};

// The most rows a table holds: RowCount is a signed 16-bit count.
constexpr int MaxRowCount = 32767;

struct DirectoryTable {
  int16_t RowCount = 0;
  std::vector<DirectoryRow> Rows;  // Rows[r - 1] is row r

  DirectoryRow& Row(int r) { return Rows[static_cast<size_t>(r - 1)]; }
  const DirectoryRow& Row(int r) const { return Rows[static_cast<size_t>(r - 1)]; }
};

// Makes the table hold rows 1 to n, all columns empty.
inline void SizeDirectoryTable(DirectoryTable& table, int n) {
  table.Rows.assign(static_cast<size_t>(n), DirectoryRow());
  table.RowCount = static_cast<int16_t>(n);
}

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
