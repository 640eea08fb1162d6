// The Windows console as the screen: the frame's cells go straight into the
// console's cells with WriteConsoleOutputW, the changed span of each row
// only. A PC text attribute is a console attribute bit for bit, except that
// bit 7 shows as a bright background rather than blinking.
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/interrupt.h"
#include "platform/terminal_display.h"
#include "text/code_page.h"

namespace {

// What the interrupt restores: the console's colours for the text that
// follows, and its cursor.
HANDLE restoreConsole = INVALID_HANDLE_VALUE;
WORD restoreColours = 7;

void RestoreConsole() {
  SetConsoleTextAttribute(restoreConsole, restoreColours);
  CONSOLE_CURSOR_INFO cursor;
  if (GetConsoleCursorInfo(restoreConsole, &cursor)) {
    cursor.bVisible = TRUE;
    SetConsoleCursorInfo(restoreConsole, &cursor);
  }
}

HANDLE ConsoleOf(const TerminalDisplay& display) {
  return static_cast<HANDLE>(display.Console);
}

// Writes cells [first, last] of frame row `row` at the console's `origin`.
bool WriteSpan(HANDLE console, COORD origin, const ScreenImage& frame, int row, int first,
               int last) {
  CHAR_INFO cells[ScreenColumns];
  for (int column = first; column <= last; ++column) {
    const ScreenCell& cell = frame.Cells[static_cast<size_t>(row * ScreenColumns + column)];
    cells[column - first].Char.UnicodeChar = static_cast<WCHAR>(GlyphOf(cell.Character));
    cells[column - first].Attributes = cell.Attribute;
  }
  SMALL_RECT area;
  area.Left = static_cast<SHORT>(origin.X + first);
  area.Right = static_cast<SHORT>(origin.X + last);
  area.Top = static_cast<SHORT>(origin.Y + row);
  area.Bottom = area.Top;
  const COORD size = {static_cast<SHORT>(last - first + 1), 1};
  if (!BeginTerminalWrite()) return false;
  const bool ok = WriteConsoleOutputW(console, cells, size, COORD{0, 0}, &area);
  EndTerminalWrite();
  return ok;
}

// Blanks the console window in its colours from before the first frame.
bool ClearWindow(HANDLE console, COORD origin, int rows, int columns, WORD colours) {
  for (int row = 0; row < rows; ++row) {
    const COORD at = {origin.X, static_cast<SHORT>(origin.Y + row)};
    DWORD done = 0;
    if (!BeginTerminalWrite()) return false;
    const bool ok =
        FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(columns), at, &done) &&
        FillConsoleOutputAttribute(console, colours, static_cast<DWORD>(columns), at, &done);
    EndTerminalWrite();
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool OpenTerminalDisplay(TerminalDisplay& display) {
  // The screen is the console that standard output is: output redirected to
  // a file or a pipe, or no console at all (a scheduled task), means no
  // screen.
  HANDLE console = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode) ||
      !DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &console, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return false;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) {
    CloseHandle(console);
    return false;
  }
  display = TerminalDisplay();
  display.Console = console;
  display.ConsoleColours = info.wAttributes;
  restoreConsole = console;
  restoreColours = info.wAttributes;
  SetInterruptConsoleRestore(RestoreConsole);
  return true;
}

void AttachTerminalDisplay(TerminalDisplay& display, int fd) {
  display = TerminalDisplay();
  display.Fd = fd;
  display.Console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(ConsoleOf(display), &info))
    display.ConsoleColours = info.wAttributes;
  restoreConsole = ConsoleOf(display);
  restoreColours = display.ConsoleColours;
  SetInterruptConsoleRestore(RestoreConsole);
}

void ShowTerminalFrame(TerminalDisplay& display, const ScreenImage& frame) {
  const HANDLE console = ConsoleOf(display);
  if (console == nullptr || console == INVALID_HANDLE_VALUE || display.Broken) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) {
    display.Broken = true;
    return;
  }
  // The frame stands in the window's top-left cells, as in a terminal.
  const COORD origin = {info.srWindow.Left, info.srWindow.Top};
  const int rows = std::max(info.srWindow.Bottom - info.srWindow.Top + 1, 1);
  const int columns = std::max(info.srWindow.Right - info.srWindow.Left + 1, 1);
  const bool repaint = !display.Started || rows != display.Rows || columns != display.Columns;
  if (repaint) {
    if (!display.Started) ArmInterruptTerminalReset();
    if (!ClearWindow(console, origin, rows, columns, display.ConsoleColours)) {
      display.Broken = true;
      return;
    }
  }
  const int shownRows = std::min(rows, ScreenRows);
  const int shownColumns = std::min(columns, ScreenColumns);
  for (int row = 0; row < shownRows; ++row) {
    int first = -1;
    int last = -1;
    for (int column = 0; column < shownColumns; ++column) {
      const size_t number = static_cast<size_t>(row * ScreenColumns + column);
      if (!repaint && display.Shown.Cells[number] == frame.Cells[number]) continue;
      if (first < 0) first = column;
      last = column;
    }
    if (first >= 0 && !WriteSpan(console, origin, frame, row, first, last)) {
      display.Broken = true;
      return;
    }
  }
  const bool cursorMoved = repaint || display.Shown.Cursor.Row != frame.Cursor.Row ||
                           display.Shown.Cursor.Column != frame.Cursor.Column;
  const bool cursorShown = repaint || display.Shown.Cursor.Visible != frame.Cursor.Visible;
  display.Started = true;
  display.Rows = rows;
  display.Columns = columns;
  display.Shown = frame;
  if (!BeginTerminalWrite()) return;
  if (cursorMoved) {
    const COORD at = {
        static_cast<SHORT>(origin.X + std::clamp(frame.Cursor.Column, 1, columns) - 1),
        static_cast<SHORT>(origin.Y + std::clamp(frame.Cursor.Row, 1, rows) - 1)};
    SetConsoleCursorPosition(console, at);
  }
  if (cursorShown) {
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleCursorInfo(console, &cursor)) {
      cursor.bVisible = frame.Cursor.Visible ? TRUE : FALSE;
      SetConsoleCursorInfo(console, &cursor);
    }
  }
  EndTerminalWrite();
}

void CloseTerminalDisplay(TerminalDisplay& display) {
  const HANDLE console = ConsoleOf(display);
  if (console == nullptr) return;
  SetInterruptConsoleRestore(nullptr);
  // What is written after the run comes in the console's own colours.
  SetConsoleTextAttribute(console, display.ConsoleColours);
  if (display.Fd >= 0) {
    _close(display.Fd);
  } else {
    CloseHandle(console);
  }
  display.Console = nullptr;
  display.Fd = -1;
}

bool StandardOutputIsTerminal() {
  // A console, not merely a character device: NUL and COM ports are those too.
  DWORD mode = 0;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  return output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode);
}

void WriteLineEnd(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return;
  const char lineEnd[] = "\r\n";
  DWORD written = 0;
  for (DWORD at = 0; at < 2; at += written) {
    if (!WriteFile(handle, lineEnd + at, 2 - at, &written, nullptr) || written == 0) return;
  }
}
