// Shows the program's screen on the controlling terminal while it runs, the
// way a display adapter keeps painting its text memory onto the tube.
//
// A painter thread copies the model when it has changed and sends the
// terminal the cells that differ from the last frame, at most one frame per
// FrameInterval; the program's own thread only marks the model changed.
// Nothing is sent until the first operation changes the model: then the
// terminal is cleared and the whole model painted. The bytes sent per second
// are bounded by the frame rate, not by the number of screen operations.
#ifndef LISTPAGE_CONSOLE_SCREEN_DISPLAY_H_
#define LISTPAGE_CONSOLE_SCREEN_DISPLAY_H_

#include <chrono>

#include "console/screen.h"

constexpr std::chrono::milliseconds FrameInterval{20};

// Attaches the display to `screen` when the process has a controlling
// terminal, without writing to it yet, and decides where the screen's line
// ends go: standard output is the screen when it is a terminal; otherwise
// ConsoleNewLine writes CR LF to it. The display sends every byte that
// leaves the program for the screen, the line ends included; the model
// itself does no output.
void StartScreenDisplay(Screen& screen);

// Attaches the display to a terminal that is open already (a test's
// pseudo-terminal), which it closes when it finishes. Leaves the line ends
// as they are.
void StartScreenDisplayOn(Screen& screen, int terminalFd);

// Sends the final frame, if the model ever changed: the terminal then shows
// exactly the model, with its cursor at the model's cursor, shown or hidden
// as the model says, and the colours reset. Detaches the display. Does
// nothing to a terminal that was never written to.
void FinishScreenDisplay(Screen& screen);

#endif  // LISTPAGE_CONSOLE_SCREEN_DISPLAY_H_
