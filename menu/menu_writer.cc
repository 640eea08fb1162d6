#include "menu/menu_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "board/file_access.h"
#include "menu/menu_templates.h"
#include "text/code_page.h"

namespace {

// The templates' bytes, made once.
struct MenuBytes {
  Text TitleBarLine = MenuTemplate(menu_template::TitleBarLine);
  Text ColourResetLine = MenuTemplate(menu_template::ColourResetLine);
  Text OuterBoxTop = MenuTemplate(menu_template::OuterBoxTop);
  Text ColumnBoxTop = MenuTemplate(menu_template::ColumnBoxTop);
  Text ColumnHeadings = MenuTemplate(menu_template::ColumnHeadings);
  Text ColumnBoxBottom = MenuTemplate(menu_template::ColumnBoxBottom);
  Text RowStart = MenuTemplate(menu_template::RowStart);
  Text CellJoin = MenuTemplate(menu_template::CellJoin);
  Text RowEnd = MenuTemplate(menu_template::RowEnd);
  Text TotalsBoxTop = MenuTemplate(menu_template::TotalsBoxTop);
  Text TotalsStart = MenuTemplate(menu_template::TotalsStart);
  Text TotalsMiddle = MenuTemplate(menu_template::TotalsMiddle);
  Text TotalsEnd = MenuTemplate(menu_template::TotalsEnd);
  Text TotalsBoxBottom = MenuTemplate(menu_template::TotalsBoxBottom);
  Text OuterBoxBottom = MenuTemplate(menu_template::OuterBoxBottom);
  Text MorePageBreak = MenuTemplate(menu_template::MorePageBreak);
  Text BlankRow = MenuTemplate(menu_template::BlankRow);
  Text PageRestart = MenuTemplate(menu_template::PageRestart);
  Text MenuEnd = MenuTemplate(menu_template::MenuEnd);
  Text FillerRow = MenuTemplate(menu_template::FillerRow);
  // Closes a cell before CellJoin opens the next; the last cell needs none, as RowEnd brings its
  // own.
  Text Bar = MenuTemplate("│");
};

const MenuBytes& Bytes() {
  static const MenuBytes bytes;
  return bytes;
}

constexpr char LineEnd[] = "\r\n";
constexpr char CtrlZ = '\x1a';
constexpr size_t FlushSize = 64 * 1024;
constexpr int FirstPageRows = 10;
// The files a run may open beside its own for a menu to be written while it
// scans (MenuStream).
constexpr int StreamFilesLeft = 64;

// Collects the file's lines; with a replacement attached, hands them on in
// large writes so that memory stays small however many rows there are.
struct MenuOutput {
  Text Buffer;
  FileReplacement* File = nullptr;
  int64_t Offset = -1;  // where the next write goes, for writes at an offset

  void Line(const Text& text) {
    Buffer += text;
    Buffer += LineEnd;
    FlushWhenFull();
  }
  void FlushWhenFull() {
    if (File != nullptr && Buffer.size() >= FlushSize) Flush();
  }
  void Flush() {
    if (File != nullptr && Offset >= 0) {
      WriteReplacementAt(*File, Offset, Buffer.data(), Buffer.size());
      Offset += static_cast<int64_t>(Buffer.size());
    } else if (File != nullptr) {
      WriteReplacement(*File, Buffer.data(), Buffer.size());
    }
    Buffer.clear();
  }
};

// The parts of a row's line around its four texts: the start, the bar and
// join between two texts, and the end with the line end.
struct RowLineParts {
  Text Start = Bytes().RowStart;
  Text Join = Bytes().Bar + Bytes().CellJoin;
  Text End = Bytes().RowEnd + LineEnd;
};

const RowLineParts& RowParts() {
  static const RowLineParts parts;
  return parts;
}

// Copies `text` to `at` and returns the end of the copy.
char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Row r's line, with its line end, at the end of `out`'s buffer.
void WriteRowLine(MenuOutput& out, const DirectoryRow& row) {
  const RowLineParts& parts = RowParts();
  char line[512];
  char* at = Put(line, parts.Start);
  at = Put(at, row.NumberText);
  at = Put(at, parts.Join);
  // The host stops showing a display file at its first Ctrl-Z, so one in a
  // description would end the menu there for every caller: a space stands
  // in its place.
  char* const description = at;
  at = Put(at, row.Description);
  if (std::memchr(description, CtrlZ, static_cast<size_t>(at - description)) != nullptr) {
    std::replace(description, at, CtrlZ, ' ');
  }
  at = Put(at, parts.Join);
  at = Put(at, row.FilesText);
  at = Put(at, parts.Join);
  at = Put(at, row.BytesText);
  at = Put(at, parts.End);
  out.Buffer.append(line, static_cast<size_t>(at - line));
  out.FlushWhenFull();
}

void WriteTotalsBox(MenuOutput& out, const Text& totalFilesField, const Text& totalBytesField) {
  const MenuBytes& b = Bytes();
  out.Line(b.ColumnBoxBottom);
  out.Line(b.TotalsBoxTop);
  out.Line(b.TotalsStart + totalFilesField + b.TotalsMiddle + totalBytesField + b.TotalsEnd);
  out.Line(b.TotalsBoxBottom);
  out.Line(b.OuterBoxBottom);
}

// The lines between two pages: the pause, ten blank rows over the last
// page's, and the return to the first row; made once.
Text PageBreakLines() {
  const MenuBytes& b = Bytes();
  Text lines = b.MorePageBreak + LineEnd;
  for (int i = 0; i < 10; ++i) lines += b.BlankRow + LineEnd;
  return lines + b.PageRestart + LineEnd;
}

void WritePageBreak(MenuOutput& out) {
  static const Text lines = PageBreakLines();
  out.Buffer += lines;
  out.FlushWhenFull();
}

void WriteMultiPageEnd(MenuOutput& out) {
  out.Line(Bytes().MenuEnd + CtrlZ);
}

void WriteMenuHead(MenuOutput& out) {
  const MenuBytes& b = Bytes();
  out.Line(b.TitleBarLine);
  out.Line(b.ColourResetLine);
  out.Line(b.OuterBoxTop);
  out.Line(b.ColumnBoxTop);
  out.Line(b.ColumnHeadings);
  out.Line(b.ColumnBoxBottom);
  out.Line(b.ColumnBoxTop);  // opens the boxes around the table rows
}

// Row r of a table of `rowCount` rows (its texts in `row`), with what
// follows it: the totals box after the first page's last row, a page break
// after a page's, the end of the menu after the last row. Only the first
// page's last row shows the totals.
void WriteMenuRow(MenuOutput& out, int rowCount, int r, const DirectoryRow& row,
                  const Text& totalFilesField, const Text& totalBytesField) {
  const MenuBytes& b = Bytes();
  WriteRowLine(out, row);
  if (r == 10 || (rowCount <= 10 && r == rowCount)) {
    // The end of the first page: the totals box, drawn once.
    WriteTotalsBox(out, totalFilesField, totalBytesField);
    if (r == rowCount) {
      char end[16];
      std::snprintf(end, sizeof end, "\x1b[%d;1H", rowCount + 13);
      out.Line(end + Text(1, CtrlZ));
    } else {
      WritePageBreak(out);
    }
  } else if (r % 10 == 0) {
    if (r == rowCount) {
      WriteMultiPageEnd(out);
    } else {
      WritePageBreak(out);
    }
  } else if (r == rowCount) {
    // The last page is padded to ten rows.
    for (int i = 0; i < 10 - rowCount % 10; ++i) out.Line(b.FillerRow);
    WriteMultiPageEnd(out);
  }
}

void WriteMenuRows(MenuOutput& out, const DirectoryTable& table, int first, int last,
                   const Text& totalFilesField, const Text& totalBytesField) {
  for (int r = first; r <= last; ++r) {
    WriteMenuRow(out, table.RowCount, r, table.Row(r), totalFilesField, totalBytesField);
  }
}

void WriteMenu(MenuOutput& out, const DirectoryTable& table, const Text& totalFilesField,
               const Text& totalBytesField) {
  WriteMenuHead(out);
  WriteMenuRows(out, table, 1, table.RowCount, totalFilesField, totalBytesField);
}

// The menu's first page: its head, its rows and the totals box, and the
// page break after it; the totals as given.
Text FirstPageText(const DirectoryTable& table, const Text& totalFilesField,
                   const Text& totalBytesField) {
  MenuOutput out;
  WriteMenuHead(out);
  WriteMenuRows(out, table, 1, FirstPageRows, totalFilesField, totalBytesField);
  return out.Buffer;
}

bool SamePlace(const ReplacementPlan& a, const ReplacementPlan& b) {
  return a.Way == b.Way && a.HostPath == b.HostPath && a.TargetPath == b.TargetPath &&
         a.NoLinks == b.NoLinks;
}

}  // namespace

Text MenuTemplate(std::string_view shown) {
  Text bytes;
  size_t i = 0;
  while (i < shown.size()) {
    const size_t start = i;
    const int character = static_cast<unsigned char>(shown[i]) < 0x80 ? -1 : ReadGlyph(shown, i);
    if (character >= 0) {
      bytes.push_back(static_cast<char>(character));
    } else {
      // ReadGlyph may have moved i before it gave up, so the position is set again from start and
      // exactly one byte is copied.
      i = start + 1;
      bytes.push_back(shown[start]);
    }
  }
  return bytes;
}

Text MakeMenuText(const DirectoryTable& table, const Text& totalFilesField,
                  const Text& totalBytesField) {
  MenuOutput out;
  WriteMenu(out, table, totalFilesField, totalBytesField);
  return out.Buffer;
}

void WriteMenuFile(BoardFiles& files, const Text& menuFilePath, const DirectoryTable& table,
                   const Text& totalFilesField, const Text& totalBytesField) {
  FileReplacement file;
  if (!BeginMenuReplacement(files, menuFilePath, file)) return;
  try {
    MenuOutput out;
    out.File = &file;
    // Room for a whole write and the line that fills it.
    out.Buffer.reserve(FlushSize + 4096);
    WriteMenu(out, table, totalFilesField, totalBytesField);
    out.Flush();
  } catch (const std::bad_alloc&) {
    // Out of memory half way: the old menu stays, as after any failed write.
    file.Failed = true;
  }
  FinishMenuReplacement(files, file);
}

MenuStream::~MenuStream() {
  AbandonMenuStream(*this);
}

void BeginMenuStream(BoardFiles& files, const Text& menuFilePath, const DirectoryTable& table,
                     MenuStream& stream) {
  AbandonMenuStream(stream);
  if (table.RowCount <= FirstPageRows) return;
  // The new file and the old one's lock stay open for the whole scan: only
  // where that leaves the scan files enough.
  if (files.OnHost.FilesLeftToOpen(StreamFilesLeft) < StreamFilesLeft) return;
  stream.Plan = PlanMenuReplacement(files, menuFilePath);
  if (stream.Plan.Way != ReplacementWay::Replace) return;
  // Another run's lock is not waited for here: that wait comes at the end.
  if (!BeginFileReplacement(files.OnHost, stream.Plan, stream.File, 0)) return;
  if (stream.File.Way != ReplacementWay::Replace) {
    AbandonFileReplacement(stream.File);
    return;
  }
  stream.Streaming = true;
  stream.RowsWritten = 0;
  stream.Offset = -1;
}

void StreamMenuRows(MenuStream& stream, const DirectoryTable& table, int finished,
                    const DirectoryRow* finishedRow) {
  if (!stream.Streaming || stream.File.Failed || finished < FirstPageRows) return;
  MenuOutput out;
  out.File = &stream.File;
  out.Buffer.swap(stream.Buffer);
  try {
    if (stream.Offset < 0) {
      // The rows after the first page go after it; the totals it shows
      // have their widths already.
      stream.FirstPageLength =
          static_cast<int64_t>(FirstPageText(table, Text(9, ' '), Text(15, ' ')).size());
      stream.Offset = stream.FirstPageLength;
      stream.RowsWritten = FirstPageRows;
      out.Buffer.reserve(FlushSize + 4096);
    }
    out.Offset = stream.Offset;
    const int last = std::min<int>(finished, table.RowCount);
    if (last > stream.RowsWritten) {
      const bool given = finishedRow != nullptr && last == finished;
      WriteMenuRows(out, table, stream.RowsWritten + 1, given ? last - 1 : last, Text(), Text());
      if (given) WriteMenuRow(out, table.RowCount, last, *finishedRow, Text(), Text());
      stream.RowsWritten = last;
    }
  } catch (const std::bad_alloc&) {
    stream.File.Failed = true;
  }
  stream.Offset = out.Offset;
  out.Buffer.swap(stream.Buffer);
}

void AbandonMenuStream(MenuStream& stream) {
  if (stream.Streaming) AbandonFileReplacement(stream.File);
  stream.Streaming = false;
  Text().swap(stream.Buffer);
}

void WriteStreamedMenuFile(BoardFiles& files, const Text& menuFilePath, const DirectoryTable& table,
                           const Text& totalFilesField, const Text& totalBytesField,
                           MenuStream& stream) {
  if (stream.Streaming && !stream.File.Failed && stream.RowsWritten == table.RowCount &&
      SamePlace(PlanMenuReplacement(files, menuFilePath), stream.Plan)) {
    try {
      MenuOutput out;
      out.File = &stream.File;
      out.Offset = stream.Offset;
      out.Buffer.swap(stream.Buffer);
      out.Flush();
      const Text first = FirstPageText(table, totalFilesField, totalBytesField);
      // The totals have fixed widths: the first page fills the room left
      // before the rows after it.
      if (static_cast<int64_t>(first.size()) == stream.FirstPageLength) {
        WriteReplacementAt(stream.File, 0, first.data(), first.size());
        stream.Streaming = false;
        FinishMenuReplacement(files, stream.File);
        return;
      }
    } catch (const std::bad_alloc&) {
      // Written as ever below, which an out-of-memory run gives up too.
    }
  }
  // The plan has changed since (the menu names a file the scan read or
  // made), or the new file could not be made whole: the menu is written, or
  // left, as a run writes it at its end.
  AbandonMenuStream(stream);
  WriteMenuFile(files, menuFilePath, table, totalFilesField, totalBytesField);
}

int CountMenuRows(const Text& menu) {
  const Text& start = Bytes().RowStart;
  const Text& blank = Bytes().BlankRow;
  int rows = 0;
  size_t at = 0;
  while (at < menu.size()) {
    size_t end = menu.find(LineEnd, at);
    if (end == Text::npos) end = menu.size();
    if (menu.compare(at, start.size(), start) == 0 && menu.compare(at, end - at, blank) != 0) {
      ++rows;
    }
    at = end + 2;
  }
  return rows;
}

std::vector<MenuRowTexts> ReadMenuRows(const Text& menu) {
  const MenuBytes& b = Bytes();
  const Text join = b.Bar + b.CellJoin;
  // The four texts and what stands before each, in order.
  const size_t number = b.RowStart.size();
  const size_t description = number + 3 + join.size();
  const size_t files = description + 36 + join.size();
  const size_t bytes = files + 11 + join.size();
  const size_t length = bytes + 17 + b.RowEnd.size();
  std::vector<MenuRowTexts> rows;
  size_t at = 0;
  while (at < menu.size()) {
    size_t end = menu.find(LineEnd, at);
    if (end == Text::npos) end = menu.size();
    const std::string_view line(menu.data() + at, end - at);
    const auto has = [&](size_t from, const Text& part) {
      return line.compare(from, part.size(), part) == 0;
    };
    if (line.size() == length && has(0, b.RowStart) && has(number + 3, join) &&
        has(description + 36, join) && has(files + 11, join) && has(bytes + 17, b.RowEnd)) {
      rows.push_back({Text(line.substr(number, 3)), Text(line.substr(description, 36)),
                      Text(line.substr(files, 11)), Text(line.substr(bytes, 17))});
    }
    at = end + 2;
  }
  return rows;
}
