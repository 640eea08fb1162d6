#include "console/scan_screen.h"

#include <cstdint>

namespace {

constexpr int BlueOnBlack = 1;
constexpr int BlackOnGrey = 112;
constexpr int BlueOnGrey = 113;
constexpr int CyanOnGrey = 123;
constexpr int YellowOnGrey = 126;
constexpr int WhiteOnGrey = 127;

constexpr unsigned char FullBlock = 0xDB;

// Every box of the scan screen: a single frame, light grey inside.
void DrawPlainBox(Screen& screen, int top, int left, int bottom, int right) {
  DrawBox(screen, top, left, bottom, right, BlackOnGrey, 1, BlackOnGrey, 0);
}

// A bar of `width` cells: a full block at each end, blanks between.
Text BarText(int width) {
  Text bar(static_cast<size_t>(width), ' ');
  bar.front() = bar.back() = static_cast<char>(FullBlock);
  return bar;
}

// A box lit from the bottom right: its right edge and the bottom edge after
// the corner in white.
void LightBoxEdges(Screen& screen, int top, int left, int bottom, int right) {
  PaintAttribute(screen, top, right, bottom, right, WhiteOnGrey);
  PaintAttribute(screen, bottom, left + 1, bottom, right, WhiteOnGrey);
}

// The table's columns: the interior of each column box, rows 8-17.
struct TableColumn {
  int Left, Right;
};
constexpr TableColumn NumberColumn = {5, 8};
constexpr TableColumn DescriptionColumn = {11, 44};
constexpr TableColumn FilesColumn = {47, 57};
constexpr TableColumn BytesColumn = {60, 76};
constexpr int FirstTableRow = 8;
constexpr int LastTableRow = 17;

// The row number as four digits: zeros in front, only the last four of a
// longer number.
Text ScreenNumberText(int r) {
  int64_t n = r;
  if (n < 0) n = -n;
  Text digits(4, '0');
  for (int k = 3; k >= 0; --k) {
    digits[static_cast<size_t>(k)] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return digits;
}

}  // namespace

void DrawScanScreen(Screen& screen, const Text& conferenceName, const Text& boardTitle) {
  ClearScreen(screen);
  // The title bar.
  WriteAt(screen, BarText(78), 1, 2, BlueOnBlack);
  PaintAttribute(screen, 1, 3, 1, 78, BlackOnGrey);
  WriteCentered(screen, TrimBlanks(boardTitle), 1, 2, 79, CyanOnGrey);
  // The status bar.
  WriteAt(screen, BarText(78), 24, 2, BlueOnBlack);
  PaintAttribute(screen, 24, 3, 24, 78, BlackOnGrey);
  WriteAt(screen, "Conference: [" + Text(14, ' ') + "]", 24, 4, BlueOnGrey);
  WriteAt(screen, conferenceName, 24, 17, YellowOnGrey);
  WriteAt(screen, "Scanning: [" + Text(30, ' ') + "]", 24, 36, BlueOnGrey);
  // The outer frame, lit from the top left.
  DrawPlainBox(screen, 3, 2, 22, 79);
  PaintAttribute(screen, 3, 2, 3, 78, WhiteOnGrey);
  PaintAttribute(screen, 3, 2, 22, 2, WhiteOnGrey);
  // The heading boxes.
  DrawPlainBox(screen, 4, 4, 6, 9);
  WriteAt(screen, "-##-", 5, 5, BlueOnGrey);
  LightBoxEdges(screen, 4, 4, 6, 9);
  DrawPlainBox(screen, 4, 10, 6, 45);
  WriteAt(screen, "Conference Directory Descriptions", 5, 11, BlueOnGrey);
  LightBoxEdges(screen, 4, 10, 6, 45);
  DrawPlainBox(screen, 4, 46, 6, 58);
  WriteAt(screen, "Num Files", 5, 48, BlueOnGrey);
  LightBoxEdges(screen, 4, 46, 6, 58);
  DrawPlainBox(screen, 4, 59, 6, 77);
  WriteAt(screen, "Number of Bytes", 5, 61, BlueOnGrey);
  LightBoxEdges(screen, 4, 59, 6, 77);
  // The column boxes.
  for (const TableColumn& column : {NumberColumn, DescriptionColumn, FilesColumn, BytesColumn}) {
    DrawPlainBox(screen, 7, column.Left - 1, 18, column.Right + 1);
    LightBoxEdges(screen, 7, column.Left - 1, 18, column.Right + 1);
  }
  // The totals box.
  DrawPlainBox(screen, 19, 4, 21, 77);
  WriteAt(screen, "Current Conference Directory Totals      [         ]  [               ]", 20, 6,
          YellowOnGrey);
  PaintAttribute(screen, 20, 47, 20, 76, BlueOnGrey);
  LightBoxEdges(screen, 19, 4, 21, 77);
  SetCursor(screen, FirstTableRow, 1, 0);
}

void ShowListingPath(Screen& screen, const Text& listingPath) {
  WriteAt(screen, listingPath, 24, 47, YellowOnGrey);
}

void ShowDirectoryRow(Screen& screen, int r, const DirectoryRow& row) {
  const Text texts[4] = {ScreenNumberText(r), LeftPart(row.Description, 34), row.FilesText,
                         row.BytesText};
  const TableColumn columns[4] = {NumberColumn, DescriptionColumn, FilesColumn, BytesColumn};
  if (r <= 10) {
    // The first ten rows go where the cursor is; each line end moves it down.
    for (int k = 0; k < 4; ++k) {
      WriteAt(screen, texts[k], CursorRow(screen), columns[k].Left, WhiteOnGrey);
    }
    ConsoleNewLine(screen);
    return;
  }
  for (int k = 0; k < 4; ++k) {
    ScrollUp(screen, FirstTableRow, columns[k].Left, LastTableRow, columns[k].Right, 1, -1);
    WriteAt(screen, texts[k], LastTableRow, columns[k].Left, WhiteOnGrey);
  }
}

void ShowRunningTotals(Screen& screen, const Text& totalFilesField, const Text& totalBytesField) {
  WriteAt(screen, totalFilesField, 20, 48, YellowOnGrey);
  WriteAt(screen, totalBytesField, 20, 61, YellowOnGrey);
}

void ShowMenuHeading(Screen& screen, const Text& conferenceName) {
  WriteAt(screen, BarText(80), 24, 1, BlueOnBlack);
  ClearRect(screen, 24, 2, 24, 79, BlackOnGrey);
  for (int step = 0; step < 22; ++step) ScrollUp(screen, 2, 1, 25, 80, 1, -1);
  ScrollUp(screen, 1, 1, 3, 80, 1, -1);
  SetCursor(screen, 1, 80, 0);
  WriteCentered(
      screen,
      "Conference: [" + conferenceName + "]    [Creating Multi-Page PCBoard Directory Menu]", 1, 3,
      78, BlueOnGrey);
  PaintAttribute(screen, 1, 16, 1, 29, WhiteOnGrey);
  PaintAttribute(screen, 1, 36, 1, 77, WhiteOnGrey);
}

void CloseScanScreen(Screen& screen) {
  SetCursor(screen, 5, 1, 1);
  ConsoleNewLine(screen);
}
