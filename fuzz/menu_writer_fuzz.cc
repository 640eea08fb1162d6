// The menu writer on random tables: the file's size always follows from the
// row count, whatever the texts hold.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "menu/menu_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  DirectoryTable table;
  const int rows = in.Small(0, 45);
  SizeDirectoryTable(table, rows);
  for (int r = 1; r <= rows; ++r) {
    DirectoryRow& row = table.Row(r);
    row.NumberText = SetFieldLeft(in.Bytes(3), 3);
    row.Description = SetFieldLeft(in.Bytes(36), 36);
    row.FilesText = SetFieldLeft(in.Bytes(11), 11);
    row.BytesText = SetFieldLeft(in.Bytes(17), 17);
  }
  const Text menu = MakeMenuText(table, SetFieldLeft(in.Bytes(9), 9), SetFieldLeft(in.Bytes(15), 15));
  size_t expected = 669;
  if (rows > 0) {
    const int pages = (rows + 9) / 10;
    expected += static_cast<size_t>(rows) * 140 + 545 + static_cast<size_t>(pages - 1) * 1429;
    if (rows <= 10) {
      expected += 10;  // ESC [nn;1H, Ctrl-Z, CR LF
    } else {
      expected += 15 + static_cast<size_t>((10 - rows % 10) % 10) * 156;
    }
  }
  if (menu.size() != expected) abort();
  return 0;
}
