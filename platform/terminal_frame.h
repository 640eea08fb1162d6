// The bytes that make an ANSI terminal show an 80x25 PC text screen: code
// page 437 glyphs as UTF-8, PC text attributes as SGR colours, and the
// difference between two frames as the few cursor moves and cells that turn
// the one into the other. Pure functions over plain frames; the terminal
// itself is in terminal_display.h.
#ifndef LISTPAGE_PLATFORM_TERMINAL_FRAME_H_
#define LISTPAGE_PLATFORM_TERMINAL_FRAME_H_

#include <array>
#include <string>

constexpr int FrameRows = 25;
constexpr int FrameColumns = 80;
constexpr int FrameCellCount = FrameRows * FrameColumns;

struct FrameCell {
  unsigned char Character = 0x20;  // code page 437
  unsigned char Attribute = 7;     // PC text attribute
  bool operator==(const FrameCell&) const = default;
};

// One picture of the screen: cell number (row - 1) * 80 + (column - 1), and
// the cursor, 1-based.
struct TerminalFrame {
  std::array<FrameCell, FrameCellCount> Cells;
  int CursorRow = 1;
  int CursorColumn = 1;
  bool CursorVisible = true;
};

// The UTF-8 of a code page 437 glyph: 0x00 and 0x20 are a space, 0xFF is
// U+00A0, and the control bytes are their pictures (0x01 U+263A ... 0x1F
// U+25BC, 0x7F U+2302).
void AppendGlyph(unsigned char character, std::string& out);

// The SGR sequence that selects a PC attribute: all attributes reset, then
// foreground 30-37 (90-97 with bit 3), background 40-47, and 5 for bit 7.
// The PC colour order black, blue, green, cyan, red, magenta, brown, light
// grey becomes ANSI colours 0, 4, 2, 6, 1, 5, 3, 7.
void AppendAttributeSelection(unsigned char attribute, std::string& out);

// The bytes that turn a terminal showing `last` into one showing `next`,
// for a terminal of `rows` by `columns` cells (the frame is clipped to it).
// With `last` null the terminal's content is unknown and every cell is
// sent. When any cell is sent, the cursor is hidden while the cells are
// written and the colours are reset after them, so between frames the
// terminal is left in its default colours. The cursor then goes to the
// frame's cursor (kept inside the terminal) and is shown or hidden as the
// frame says. Nothing at all is appended when nothing changed.
void AppendFrameUpdate(const TerminalFrame* last, const TerminalFrame& next, int rows, int columns,
                       std::string& out);

// Colours back to the terminal's defaults, home, and the whole terminal
// cleared: what the display sends before its first frame.
constexpr char TerminalClearBytes[] = "\x1b[0m\x1b[H\x1b[2J";

// What leaves a terminal usable whatever was sent before: colours reset and
// the cursor shown.
constexpr char TerminalResetBytes[] = "\x1b[0m\x1b[?25h";

#endif  // LISTPAGE_PLATFORM_TERMINAL_FRAME_H_
