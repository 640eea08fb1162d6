// The conference's directory list: records of 96 bytes, each with the path
// of a directory's listing file (offset 0, 30 bytes) and its description
// (offset 60, 35 bytes). No header; bytes after the last whole record are
// ignored.
#ifndef LISTPAGE_BBSDATA_DIRECTORY_LIST_H_
#define LISTPAGE_BBSDATA_DIRECTORY_LIST_H_

#include "board/file_access.h"
#include "records/directory_table.h"
#include "text/text.h"

constexpr int DirectoryListRecordSize = 96;

// The most records a list contributes: with the upload row the table then
// holds MaxRowCount rows. Records after these are not loaded.
constexpr int MaxDirectoryListRecords = MaxRowCount - 1;

// Fills `table` with one row per record of the directory list (ListingPath
// left-trimmed, Description trimmed and filled with 0xFA to 36 characters),
// then the upload row ("New Uploads", `uploadListingPath`); RowCount becomes
// the number of records plus 1. When the list does not exist the table is
// left as it is and the result is false; a list that cannot be read gives
// the upload row alone.
bool LoadDirectoryList(BoardFiles& files, const Text& directoryListPath,
                       const Text& uploadListingPath, DirectoryTable& table);

#endif  // LISTPAGE_BBSDATA_DIRECTORY_LIST_H_
