// The menu writer on random tables: the file's size follows from the row
// count whatever the texts hold, every row line and the totals line stand
// at their places byte for byte, and the file written to disk is the same
// text, with no temporary file left beside it (on the in-memory host).
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "menu/menu_templates.h"
#include "menu/menu_writer.h"

namespace {

size_t ExpectedSize(int rows) {
  if (rows == 0) return 669;
  const size_t pages = static_cast<size_t>(rows + 9) / 10;
  size_t size = 669 + static_cast<size_t>(rows) * 140 + 545 + (pages - 1) * 1429;
  if (rows <= 10) return size + 10;  // ESC [nn;1H, Ctrl-Z, CR LF
  return size + 15 + static_cast<size_t>((10 - rows % 10) % 10) * 156;
}

// Where row r's line starts: after the header, the rows before it, the
// totals box after row 10 and a page break after every tenth row.
size_t RowOffset(int r, int rows) {
  size_t offset = 669 + static_cast<size_t>(r - 1) * 140;
  if (r > 10) offset += 545;
  const int breaks = (r - 1) / 10;
  if (breaks > 0 && rows > 10) offset += static_cast<size_t>(breaks) * 1429;
  return offset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const bool toDisk = (in.Byte() & 1) != 0;
  DirectoryTable table;
  const int rows = in.Small(0, 45);
  SizeDirectoryTable(table, rows);
  for (int r = 1; r <= rows; ++r) {
    DirectoryRow row;
    row.NumberText = SetFieldLeft(in.Bytes(3), 3);
    row.Description = SetFieldLeft(in.Bytes(36), 36);
    row.FilesText = SetFieldLeft(in.Bytes(11), 11);
    row.BytesText = SetFieldLeft(in.Bytes(17), 17);
    SetDirectoryRow(table, r, row);
  }
  const Text files = SetFieldLeft(in.Bytes(9), 9);
  const Text bytes = SetFieldLeft(in.Bytes(15), 15);
  const Text menu = MakeMenuText(table, files, bytes);
  if (menu.size() != ExpectedSize(rows)) abort();

  const Text bar = MenuTemplate("│");
  const Text join = MenuTemplate(menu_template::CellJoin);
  for (int r = 1; r <= rows; ++r) {
    const DirectoryRow row = table.Row(r);
    // A Ctrl-Z in a description is written as a space.
    Text description = row.Description;
    for (char& c : description) {
      if (c == '\x1a') c = ' ';
    }
    const Text line = MenuTemplate(menu_template::RowStart) + row.NumberText + bar + join +
                      description + bar + join + row.FilesText + bar + join + row.BytesText +
                      MenuTemplate(menu_template::RowEnd) + "\r\n";
    if (menu.compare(RowOffset(r, rows), line.size(), line) != 0) abort();
  }
  if (rows > 0) {
    const Text totals = MenuTemplate(menu_template::TotalsStart) + files +
                        MenuTemplate(menu_template::TotalsMiddle) + bytes +
                        MenuTemplate(menu_template::TotalsEnd) + "\r\n";
    const size_t offset = 669 + static_cast<size_t>(std::min(rows, 10)) * 140 + 125 + 101;
    if (menu.compare(offset, totals.size(), totals) != 0) abort();
  }

  if (toDisk) {
    FuzzBoard board;
    WriteMenuFile(board.Files, "MENU", table, files, bytes);
    if (ReadFuzzFile(board, "MENU") != menu || board.Memory.NamesIn("/board").size() != 1) abort();
  }
  return 0;
}
