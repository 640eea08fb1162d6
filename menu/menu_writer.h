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
