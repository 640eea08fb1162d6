// The board builder: writes a complete board (LISTPAGE.CNF, the binary
// conference file, directory lists and listings) from a readable text
// description, so that boards for tests, benchmarks and the demo are
// reproducible and reviewable.
//
// The description, line by line ("#" starts a comment line; a block's
// content lines are indented by two spaces; paths of files to write are host
// paths relative to the board's folder, values are written as given):
//
//   board-title Example BBS           LISTPAGE.CNF holding this one line
//   conference-file PCB/CNAMES.DAT    the conference file; optional
//     record-size 548                   "record-size N" (default 548)
//   conference 0                      a record of that file, then its fields
//                                     (a text longer than its field is an
//                                     error):
//     name Main Board                   NameField (14 bytes)
//     upload-listing C:\PCB\UPLOADS     UploadListingField (29 bytes)
//     menu-file C:\PCB\GEN\DIRMENU      MenuFileField (29 bytes)
//     directory-list C:\PCB\GEN\DIR.LST DirectoryListField (33 bytes)
//   directory-list PCB/GEN/DIR.LST    a directory list of 96-byte records:
//     C:\PCB\DIR\DIR1 | Utilities       listing path | description
//   listing PCB/DIR/DIR1 [read-only] [ctrl-z] [lf] [open-end]
//                                     a listing, CR LF line ends ("lf": LF
//                                     line ends; "open-end": no line end
//                                     after the last line):
//     + PROG1.ZIP 12345 05-17-94 A program     a file entry in its columns
//                                              (a size of up to 9 digits)
//     | any text                               a line as it stands
//     |                                        a blank line
//   file NAME [read-only]             any other text file, "|" lines only
//   drive D cdrom                     the folder (relative to the board's
//                                     folder) that holds drive D's root: a
//                                     file path "D:files/cd1" is written to
//                                     cdrom/files/cd1 (for LISTPAGE_DRIVE_D)
#ifndef LISTPAGE_TOOLS_BOARD_BUILDER_H_
#define LISTPAGE_TOOLS_BOARD_BUILDER_H_

#include <string>
#include <vector>

#include "text/text.h"

struct ConferenceEntry {
  int Number = 0;
  Text Name;
  Text UploadListing;
  Text MenuFile;
  Text DirectoryList;
};

struct DirectoryEntry {
  Text ListingPath;
  Text Description;
};

// The bytes of a conference file with the given record size.
Text MakeConferenceFile(int recordSize, const std::vector<ConferenceEntry>& conferences);

// The bytes of a directory list.
Text MakeDirectoryList(const std::vector<DirectoryEntry>& directories);

// The widest size of a listing entry: right-aligned at column 21, a size
// of 8 or 9 digits runs left into columns 14 and 13, as listpage reads it.
constexpr size_t MaxEntrySizeWidth = 9;

// A listing line for one file: the name from column 1, the size
// right-aligned in 15-21 (13-21 for a longer one), the date in 24-31, the
// description from column 34. A name longer than the columns before the
// size, or a size longer than MaxEntrySizeWidth, is cut.
Text MakeListingEntry(const Text& name, const Text& size, const Text& date,
                      const Text& description);

// Writes the board that `description` describes below `folder`, creating
// folders as needed. The description is UTF-8; every text it gives for a
// file is written in code page 437. False, with a message in `error` that
// names the line, when a line cannot be understood, a text has no code page
// 437 form or does not fit its record field or its listing columns; or when
// a file cannot be written.
bool BuildBoard(const std::string& description, const std::string& folder, std::string& error);

#endif  // LISTPAGE_TOOLS_BOARD_BUILDER_H_
