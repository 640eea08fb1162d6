// The directory menu display file: a boxed table of every directory of the
// conference, ten rows to a page, with the totals box drawn once.
#ifndef LISTPAGE_MENU_MENU_WRITER_H_
#define LISTPAGE_MENU_MENU_WRITER_H_

#include <vector>

#include "board/file_access.h"
#include "records/directory_table.h"
#include "text/text.h"

// The whole display file for the table and the two totals texts (9 and 15
// characters, written byte for byte).
Text MakeMenuText(const DirectoryTable& table, const Text& totalFilesField,
                  const Text& totalBytesField);

// Writes the display file at MenuFilePath (a DOS path), the way
// PlanMenuReplacement decides: the new menu replaces the old one only once
// every byte of it is on disk, or, where a rename would lose the old file's
// links or owner, is written over it; any failure leaves the old file as it
// was. Nothing is reported.
void WriteMenuFile(BoardFiles& files, const Text& menuFilePath, const DirectoryTable& table,
                   const Text& totalFilesField, const Text& totalBytesField);

// A menu written while the scan runs. The rows after the first page go to
// the new file as soon as they are final, the first page, which shows the
// totals, last: so a large menu is on its way to the disk while the scan
// still reads, and the run's end waits for little more than the first
// page. Only a menu that a new file replaces is written so, where no other
// run holds the old file's lock at the start; the new file is put in place
// only where the plan at the end is the plan at the start (the menu names
// no file that the scan read or made), and is removed otherwise, or when
// the run stops without a menu, as WriteMenuFile would not have made it.
struct MenuStream {
  ~MenuStream();
  bool Streaming = false;
  ReplacementPlan Plan;
  FileReplacement File;
  int RowsWritten = 0;  // the rows whose lines are in the file or in Buffer
  int64_t FirstPageLength = 0;
  int64_t Offset = -1;  // where Buffer goes in the file
  Text Buffer;
};

// Begins `stream` for a table whose rows are about to be scanned (nothing
// to do for one page).
void BeginMenuStream(BoardFiles& files, const Text& menuFilePath, const DirectoryTable& table,
                     MenuStream& stream);

// Rows 1 to `finished` of the table are final: their lines after the
// first page go to the file; row `finished` as `finishedRow` has it where
// given (the texts the table makes of it, made once).
void StreamMenuRows(MenuStream& stream, const DirectoryTable& table, int finished,
                    const DirectoryRow* finishedRow = nullptr);

// Writes the menu at the run's end: the streamed one finished where it may
// be, else as WriteMenuFile writes it.
void WriteStreamedMenuFile(BoardFiles& files, const Text& menuFilePath, const DirectoryTable& table,
                           const Text& totalFilesField, const Text& totalBytesField,
                           MenuStream& stream);

// Gives the stream up: its new file goes, the old menu stays as it was.
void AbandonMenuStream(MenuStream& stream);

// The directory rows of a menu as WriteMenuFile writes them (`menu`, its
// bytes): the New Uploads row among them, the blank rows that fill a last
// page not. 0 for anything else.
int CountMenuRows(const Text& menu);

// The texts of one directory row of a menu on disk.
struct MenuRowTexts {
  Text NumberText;   // 3 characters
  Text Description;  // 36 characters
  Text FilesText;    // 11 characters: "[", the files field, "]"
  Text BytesText;    // 17 characters
};

// The directory rows of a menu as WriteMenuFile writes them, in order:
// every line that has a row line's frame and widths; any other line is
// passed over.
std::vector<MenuRowTexts> ReadMenuRows(const Text& menu);

#endif  // LISTPAGE_MENU_MENU_WRITER_H_
