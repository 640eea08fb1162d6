/*
 * Shows screen images on a POSIX terminal as ANSI bytes. Opening or attaching registers the
 * interrupt reset, and the first frame arms it. Each frame is compared with the image and size
 * kept in the display, and the difference is written whole. After a failed write the display is
 * Broken and later frames return at once; closing withdraws the reset.
 */
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/interrupt.h"
#include "platform/terminal_frame.h"

namespace {

// The terminal's size, or 25 by 80 when it does not say.
void ReadTerminalSize(int fd, int& rows, int& columns) {
  struct winsize size;
  std::memset(&size, 0, sizeof size);
  // A terminal may report success with a size of zero, which counts as not knowing.
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  } else {
    rows = ScreenRows;
    columns = ScreenColumns;
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // Once the run is interrupted the reset must be the terminal's last
    // bytes: no frame, nor the rest of one, follows it.
    if (!BeginTerminalWrite()) return false;
    const ssize_t written = write(fd, data, left);
    EndTerminalWrite();
    // A retry passes through BeginTerminalWrite again, so an interrupt that came meanwhile stops
    // the rest of the frame.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool OpenTerminalDisplay(TerminalDisplay& display) {
  const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  AttachTerminalDisplay(display, fd);
  return true;
}

void AttachTerminalDisplay(TerminalDisplay& display, int fd) {
  display = TerminalDisplay();
  display.Fd = fd;
  // The 1 taken off is the literal's closing NUL, which must not reach the terminal.
  SetInterruptTerminalReset(fd, TerminalResetBytes, sizeof TerminalResetBytes - 1);
}

void ShowTerminalFrame(TerminalDisplay& display, const ScreenImage& frame) {
  if (display.Fd < 0 || display.Broken) return;
  int rows = 0;
  int columns = 0;
  ReadTerminalSize(display.Fd, rows, columns);
  display.Bytes.clear();
  const bool repaint = !display.Started || rows != display.Rows || columns != display.Columns;
  if (repaint) {
    // Armed before the first byte goes out, so that an interrupt halfway through the first frame
    // still resets the terminal.
    if (!display.Started) ArmInterruptTerminalReset();
    display.Bytes += TerminalClearBytes;
    AppendFrameUpdate(nullptr, frame, rows, columns, display.Bytes);
  } else {
    AppendFrameUpdate(&display.Shown, frame, rows, columns, display.Bytes);
  }
  // This is recorded before the write. Should the write fail, Broken keeps later frames from
  // relying on it.
  display.Started = true;
  display.Rows = rows;
  display.Columns = columns;
  display.Shown = frame;
  if (!display.Bytes.empty() && !WriteAll(display.Fd, display.Bytes)) display.Broken = true;
}

void CloseTerminalDisplay(TerminalDisplay& display) {
  if (display.Fd < 0) return;
  // Withdrawn before the close, or an interrupt could write to a descriptor that is closed or
  // already reused.
  SetInterruptTerminalReset(-1, nullptr, 0);
  close(display.Fd);
  display.Fd = -1;
}

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

void WriteLineEnd(int fd) {
  const char lineEnd[] = "\r\n";
  size_t written = 0;
  while (written < 2) {
    const ssize_t n = write(fd, lineEnd + written, 2 - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<size_t>(n);
  }
}
