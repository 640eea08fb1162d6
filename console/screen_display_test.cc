#include "console/screen_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "console/scan_screen.h"
#include "tests/screen_picture.h"
#include "tests/terminal_replay.h"

namespace {

// A pseudo-terminal of the given size: the display writes to its terminal
// side, the test reads what arrives at the other.
struct PseudoTerminal {
  int Master = -1;
  int Terminal = -1;
  std::string Received;
  std::mutex ReceivedLock;  // guards Received while the reader runs
  // Appends to Received without a lock, so a test may look at Received only after this thread is
  // joined.
  std::thread Reader;

  PseudoTerminal(int rows, int columns) {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return;
    Terminal = open(ptsname(Master), O_RDWR | O_NOCTTY);
    if (Terminal < 0) return;
    struct termios modes;
    tcgetattr(Terminal, &modes);
    cfmakeraw(&modes);
    tcsetattr(Terminal, TCSANOW, &modes);
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(Terminal, TIOCSWINSZ, &size);
    // Reads until the display has closed the terminal side.
    Reader = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t n = read(Master, buffer, sizeof buffer);
        if (n <= 0) return;
        const std::lock_guard<std::mutex> lock(ReceivedLock);
        Received.append(buffer, static_cast<size_t>(n));
      }
    });
  }
  // What the display has sent so far.
  std::string ReceivedSoFar() {
    const std::lock_guard<std::mutex> lock(ReceivedLock);
    return Received;
  }
  // Everything the display sent, once it has finished.
  const std::string& AllReceived() {
    if (Reader.joinable()) Reader.join();
    return Received;
  }
  ~PseudoTerminal() {
    if (Reader.joinable()) Reader.join();
    if (Master >= 0) close(Master);
  }
};

TEST(ScreenDisplay, UntouchedScreenSendsNothing) {
  PseudoTerminal terminal(25, 80);
  ASSERT_GE(terminal.Terminal, 0);
  Screen screen;
  StartScreenDisplayOn(screen, terminal.Terminal);
  EXPECT_EQ(CursorRow(screen), 1);
  FinishScreenDisplay(screen);
  EXPECT_EQ(terminal.AllReceived(), "");
}

// A whole run's screen, drawn while the painter sends frames: at the end the
// terminal shows exactly the model.
void RunScanScreen(Screen& screen, int rows) {
  DrawScanScreen(screen, "MAIN BOARD\xfa\xfa\xfa\xfa", SetFieldLeft("Test Board", 63));
  DirectoryRow row;
  row.FilesText = "[        1]";
  row.BytesText = "[         12,345]";
  for (int r = 1; r <= rows; ++r) {
    row.ListingPath = "C:\\PCB\\DIR\\DIR" + std::to_string(r);
    row.Description = SetFieldLeft("Directory " + std::to_string(r), 36);
    ShowListingPath(screen, row.ListingPath);
    ShowDirectoryRow(screen, r, row);
    // The largest total is 20000 x 12345 = 246,900,000, which still fits an int.
    ShowRunningTotals(screen, SetFieldRight(std::to_string(r), 9),
                      SetFieldRight(std::to_string(r * 12345), 15));
  }
}

TEST(ScreenDisplay, TerminalEndsShowingTheModel) {
  // One terminal of the model's own size, one larger and one smaller in both directions.
  const struct { int Rows, Columns; } sizes[] = {{25, 80}, {40, 120}, {20, 60}};
  for (const auto& size : sizes) {
    PseudoTerminal terminal(size.Rows, size.Columns);
    ASSERT_GE(terminal.Terminal, 0);
    Screen screen;
    screen.LineEndMovesCursor = true;
    StartScreenDisplayOn(screen, terminal.Terminal);
    RunScanScreen(screen, 20000);
    ShowMenuHeading(screen, "MAIN BOARD\xfa\xfa\xfa\xfa");
    CloseScanScreen(screen);
    FinishScreenDisplay(screen);
    EXPECT_EQ(screen.Link.Display, nullptr);

    const std::string& bytes = terminal.AllReceived();
    EXPECT_EQ(bytes.substr(0, sizeof TerminalClearBytes - 1), TerminalClearBytes);
    TerminalReplay replay = StartReplay(size.Rows, size.Columns);
    ReplayBytes(replay, bytes);
    std::string difference;
    EXPECT_TRUE(ReplayShows(replay, screen, &difference))
        << size.Rows << "x" << size.Columns << ": " << difference;
    EXPECT_EQ(ReplayAttribute(replay), -1) << "colours are reset at the end";
    EXPECT_TRUE(replay.CursorVisible);
    EXPECT_EQ(replay.Unknown, "");
  }
}

// Rows that the scan puts off reach the terminal while the program does
// nothing more to the screen, as while it waits for a slow listing: the
// display draws them when it takes its next frame.
TEST(ScreenDisplay, PutOffRowsReachTheTerminalWhileTheProgramWaits) {
  PseudoTerminal terminal(25, 80);
  ASSERT_GE(terminal.Terminal, 0);
  Screen atOnce;
  atOnce.LineEndMovesCursor = true;
  RunScanScreen(atOnce, 500);
  Screen screen;
  screen.LineEndMovesCursor = true;
  StartScreenDisplayOn(screen, terminal.Terminal);
  {
    ScanBacklogScope backlog(screen);
    RunScanScreen(screen, 500);
    bool shown = false;
    for (int tries = 0; tries < 500 && !shown; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      TerminalReplay replay = StartReplay(25, 80);
      ReplayBytes(replay, terminal.ReceivedSoFar());
      shown = ReplayShows(replay, atOnce, nullptr);
    }
    EXPECT_TRUE(shown) << "the terminal never showed the last row";
  }
  FinishScreenDisplay(screen);
  EXPECT_EQ(CharacterPicture(screen), CharacterPicture(atOnce));
  EXPECT_EQ(AttributePicture(screen), AttributePicture(atOnce));
}

TEST(ScreenDisplay, FinishedScreenIsAPlainModelAgain) {
  PseudoTerminal terminal(25, 80);
  ASSERT_GE(terminal.Terminal, 0);
  Screen screen;
  StartScreenDisplayOn(screen, terminal.Terminal);
  WriteAt(screen, "hello", 1, 1, 7);
  Screen copy = screen;
  EXPECT_EQ(copy.Link.Display, nullptr) << "a copy is a screen that nothing shows";
  copy = screen;
  EXPECT_EQ(copy.Link.Display, nullptr);
  FinishScreenDisplay(screen);
  const size_t sent = terminal.AllReceived().size();
  EXPECT_GT(sent, 0u);
  WriteAt(screen, "later", 2, 1, 7);  // shown nowhere, and no lock is left to take
  // A second finish finds no display attached and must leave the model usable.
  FinishScreenDisplay(screen);
  EXPECT_EQ(CharactersAt(screen, 2, 1, 5), "later");
}

}  // namespace
