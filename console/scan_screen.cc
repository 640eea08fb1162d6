#include "console/scan_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

namespace {

// The scan backlog on the screen, if it has one.
ScanScreenBacklog* ScanBacklogOf(Screen& screen) {
  return dynamic_cast<ScanScreenBacklog*>(screen.Backlog.Backlog);
}

// Where the scanning field starts: row 24, column 47.
constexpr int PathRow = 24;
constexpr int PathColumn = 47;

constexpr int TotalFilesColumn = 48;
constexpr int TotalBytesColumn = 61;
constexpr int TotalsRow = 20;

}  // namespace

void ShowListingPath(Screen& screen, std::string_view listingPath) {
  if (ScanScreenBacklog* backlog = ScanBacklogOf(screen)) {
    BeginScreenBacklogChange(screen);
    // Only what falls on the screen: the cells up to its end.
    const size_t n = std::min(listingPath.size(), ScanScreenBacklog::PathCells);
    std::memcpy(backlog->Path, listingPath.data(), n);
    backlog->PathLength = std::max(backlog->PathLength, n);
    backlog->Pending = backlog->Pending || n > 0;
    EndScreenChange(screen);
    return;
  }
  WriteAt(screen, listingPath, PathRow, PathColumn, YellowOnGrey);
}

void ShowDirectoryRow(Screen& screen, int r, const DirectoryRow& row) {
  ScanScreenBacklog* backlog = ScanBacklogOf(screen);
  if (backlog != nullptr && r > 10 && row.Description.size() >= 34 && row.FilesText.size() == 11 &&
      row.BytesText.size() == 17) {
    // A row whose texts fill its columns: the table's last ten such rows
    // are all that a drawing of it needs.
    BeginScreenBacklogChange(screen);
    ScanScreenBacklog::TableLine& line = backlog->Lines[backlog->NextLine];
    line.Row = r;
    std::memcpy(line.Description, row.Description.data(), sizeof line.Description);
    std::memcpy(line.Files, row.FilesText.data(), sizeof line.Files);
    std::memcpy(line.Bytes, row.BytesText.data(), sizeof line.Bytes);
    backlog->NextLine = (backlog->NextLine + 1) % 10;
    backlog->LineCount = std::min(backlog->LineCount + 1, 10);
    backlog->Pending = true;
    EndScreenChange(screen);
    return;
  }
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
  ScanScreenBacklog* backlog = ScanBacklogOf(screen);
  if (backlog != nullptr && totalFilesField.size() == sizeof backlog->TotalFiles &&
      totalBytesField.size() == sizeof backlog->TotalBytes) {
    BeginScreenBacklogChange(screen);
    std::memcpy(backlog->TotalFiles, totalFilesField.data(), sizeof backlog->TotalFiles);
    std::memcpy(backlog->TotalBytes, totalBytesField.data(), sizeof backlog->TotalBytes);
    backlog->TotalsShown = true;
    backlog->Pending = true;
    EndScreenChange(screen);
    return;
  }
  WriteAt(screen, totalFilesField, TotalsRow, TotalFilesColumn, YellowOnGrey);
  WriteAt(screen, totalBytesField, TotalsRow, TotalBytesColumn, YellowOnGrey);
}

// The three parts of the backlog change cells that none of the others
// touches (the scanning field, the table's columns, the totals line), so
// each is drawn as a whole. The paths leave the field as the last of them
// over the others; n rows, each filling its columns' last line after a
// scroll of one line, leave what one scroll of n lines and the n rows in
// its last n lines leave.
void ScanScreenBacklog::Draw(Screen& screen) {
  if (PathLength > 0) {
    WriteAt(screen, std::string_view(Path, PathLength), PathRow, PathColumn, YellowOnGrey);
    PathLength = 0;
  }
  if (LineCount > 0) {
    const TableColumn columns[4] = {NumberColumn, DescriptionColumn, FilesColumn, BytesColumn};
    for (const TableColumn& column : columns) {
      ScrollUp(screen, FirstTableRow, column.Left, LastTableRow, column.Right, LineCount, -1);
    }
    for (int i = 0; i < LineCount; ++i) {
      const TableLine& line = Lines[(NextLine - LineCount + i + 10) % 10];
      const int row = LastTableRow - LineCount + 1 + i;
      WriteAt(screen, ScreenNumberText(line.Row), row, NumberColumn.Left, WhiteOnGrey);

      WriteAt(screen, std::string_view(line.Description, sizeof line.Description), row,
              DescriptionColumn.Left, WhiteOnGrey);
      WriteAt(screen, std::string_view(line.Files, sizeof line.Files), row, FilesColumn.Left,
              WhiteOnGrey);
      WriteAt(screen, std::string_view(line.Bytes, sizeof line.Bytes), row, BytesColumn.Left,
              WhiteOnGrey);
    }
    LineCount = 0;
  }
  if (TotalsShown) {
    WriteAt(screen, std::string_view(TotalFiles, sizeof TotalFiles), TotalsRow, TotalFilesColumn,
            YellowOnGrey);
    WriteAt(screen, std::string_view(TotalBytes, sizeof TotalBytes), TotalsRow, TotalBytesColumn,
            YellowOnGrey);
    TotalsShown = false;
  }
}

void StartScanBacklog(Screen& screen, ScanScreenBacklog& backlog) {
  SetScreenBacklog(screen, &backlog);
}

void FinishScanBacklog(Screen& screen) {
  SetScreenBacklog(screen, nullptr);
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
