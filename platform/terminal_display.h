// The controlling terminal as the screen of a PC: images of the 80x25 text
// screen are shown in the terminal's top-left cells, each frame sending only
// the cells that changed since the one before. This is the one way to the
// host's terminal: the screen's display (console/screen_display.h) paints
// through it, and so does the previewer. The POSIX form, in
// terminal_display.cc, sends ANSI sequences (terminal_frame.h); the Windows
// form, in terminal_display_windows.cc, writes the console's cells.
//
// Opening the terminal sends nothing. The first frame clears the terminal
// and paints every cell; from then on an interrupt (see interrupt.h) resets
// the terminal's colours and shows its cursor before the process ends.
#ifndef LISTPAGE_PLATFORM_TERMINAL_DISPLAY_H_
#define LISTPAGE_PLATFORM_TERMINAL_DISPLAY_H_

#include <string>

#include "records/screen_image.h"

// What every form keeps of its terminal; Bytes is room for one frame's
// output, kept from frame to frame so that painting does not allocate.
struct TerminalDisplay {
  int Fd = -1;                        // the terminal's descriptor
  void* Console = nullptr;            // Windows: the console screen buffer
  unsigned short ConsoleColours = 7;  // Windows: its colours before the first frame
  bool Started = false;               // the terminal has been cleared and painted
  bool Broken = false;                // a write failed; nothing more is sent
  int Rows = 0;                       // the terminal's size when the last frame was sent
  int Columns = 0;
  ScreenImage Shown;  // what the terminal shows once Started
  std::string Bytes;
};

// Opens the process's controlling terminal (/dev/tty; on Windows the
// console that standard output is, none when it is redirected) for writing
// and registers its reset for interrupts. False, and nothing to show frames on,
// when the process has none. Open and close in the main thread (interrupt.h);
// frames may be shown from another thread, one frame at a time.
bool OpenTerminalDisplay(TerminalDisplay& display);

// The same for a terminal that is open already (a pseudo-terminal); the
// display closes `fd` when it is closed.
void AttachTerminalDisplay(TerminalDisplay& display, int fd);

// Makes the terminal show `frame`. The first frame, and the first after the
// terminal changed its size, clears the terminal and paints every cell.
void ShowTerminalFrame(TerminalDisplay& display, const ScreenImage& frame);

// Closes the terminal, leaving on it what the last frame showed; an
// interrupt no longer writes to it.
void CloseTerminalDisplay(TerminalDisplay& display);

// True when the process's standard output is a terminal: then a console line
// end lands on the screen itself.
bool StandardOutputIsTerminal();

// Writes the console line end CR LF to `fd`, all of it unless a write fails;
// a failed write is ignored.
void WriteLineEnd(int fd);

#endif  // LISTPAGE_PLATFORM_TERMINAL_DISPLAY_H_
