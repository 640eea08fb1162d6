// The bytes that make an ANSI terminal show an 80x25 PC text screen: code
// page 437 glyphs as UTF-8 (text/code_page.h), PC text attributes as SGR
// colours, and the difference between two frames as the few cursor moves and
// cells that turn the one into the other. Pure functions over screen images;
// the terminal itself is in terminal_display.h.
#ifndef LISTPAGE_PLATFORM_TERMINAL_FRAME_H_
#define LISTPAGE_PLATFORM_TERMINAL_FRAME_H_

#include <string>

#include "records/screen_image.h"

// The ANSI colour number of a PC colour number (0-7): the PC order black,
// blue, green, cyan, red, magenta, brown, light grey becomes ANSI colours 0,
// 4, 2, 6, 1, 5, 3, 7. The mapping is its own inverse, so the same table
// turns an ANSI colour back into the PC one.
constexpr int AnsiColours[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int AnsiColour(int pcColour) {
  return AnsiColours[pcColour & 7];
}
constexpr int PcColour(int ansiColour) {
  return AnsiColours[ansiColour & 7];
}

// The SGR sequence that selects a PC attribute: all attributes reset, then
// foreground 30-37 (90-97 with bit 3), background 40-47, and 5 for bit 7.
void AppendAttributeSelection(unsigned char attribute, std::string& out);

// The bytes that turn a terminal showing `last` into one showing `next`,
// for a terminal of `rows` by `columns` cells (the frame is clipped to it).
// With `last` null the terminal's content is unknown and every cell is
// sent. When any cell is sent, the cursor is hidden while the cells are
// written and the colours are reset after them, so between frames the
// terminal is left in its default colours. The cursor then goes to the
// frame's cursor (kept inside the terminal) and is shown or hidden as the
// frame says. Nothing at all is appended when nothing changed.
void AppendFrameUpdate(const ScreenImage* last, const ScreenImage& next, int rows, int columns,
                       std::string& out);

// Colours back to the terminal's defaults, home, and the whole terminal
// cleared: what the display sends before its first frame.
constexpr char TerminalClearBytes[] = "\x1b[0m\x1b[H\x1b[2J";

// What leaves a terminal usable whatever was sent before: colours reset and
// the cursor shown.
constexpr char TerminalResetBytes[] = "\x1b[0m\x1b[?25h";

#endif  // LISTPAGE_PLATFORM_TERMINAL_FRAME_H_
