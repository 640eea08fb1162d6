// The 80x25 colour text screen as a model in memory: cells of a code page
// 437 character and a PC text attribute, and a cursor. Every operation
// changes the model only; showing it on a terminal is the job of
// screen_display.h, which mirrors the model while the program runs.
//
// Positions are 1-based, row first. Cell (row, column) is cell number
// (row - 1) * 80 + (column - 1); texts step through these numbers, so a text
// that runs past column 80 goes on at column 1 of the next row. A write to a
// cell number outside the screen, or to a rectangle cell outside it, is
// dropped. Attribute arguments are bytes: only their low eight bits count.
// The cursor always stays on the screen: a position outside it is moved to
// the nearest row and column.
#ifndef LISTPAGE_CONSOLE_SCREEN_H_
#define LISTPAGE_CONSOLE_SCREEN_H_

#include <string_view>

#include "records/screen_image.h"
#include "text/text.h"

struct ScreenDisplay;  // screen_display.cc

// The display a screen is shown on. A copy of a screen is a new screen that
// nothing shows, so copying leaves the link behind.
struct ScreenDisplayLink {
  ScreenDisplay* Display = nullptr;
  ScreenDisplayLink() = default;
  ScreenDisplayLink(const ScreenDisplayLink&) {}
  ScreenDisplayLink& operator=(const ScreenDisplayLink&) { return *this; }
};

struct Screen;

// Drawing that the screen's owner has put off until the screen is seen: the
// cells it would change, and nothing else, are drawn when a display is about
// to show the model, before any other operation changes the screen, and when
// the backlog is taken off the screen. So every frame a display shows, and
// the model once the backlog is drawn, is the screen as it would be had
// every operation drawn at once. The owner changes a backlog only inside
// BeginScreenBacklogChange and EndScreenChange.
struct ScreenBacklog {
  bool Pending = false;  // there is something to draw
  // Draws what was put off, with the screen's operations; Pending is false
  // by then. Called with the screen held (BeginScreenChange).
  virtual void Draw(Screen& screen) = 0;

 protected:
  ~ScreenBacklog() = default;
};

// The backlog of a screen. A copy of a screen has none (nor the cells that
// its backlog would draw).
struct ScreenBacklogLink {
  ScreenBacklog* Backlog = nullptr;
  ScreenBacklogLink() = default;
  ScreenBacklogLink(const ScreenBacklogLink&) {}
  ScreenBacklogLink& operator=(const ScreenBacklogLink&) { return *this; }
};

// The model is a screen image (records/screen_image.h) and starts blank:
// spaces in attribute 7, the cursor visible at row 1, column 1.
struct Screen : ScreenImage {
  // Where ConsoleNewLine's line end goes, as the display decided when it
  // started (screen_display.h). When standard output is the screen
  // (LineEndMovesCursor), the line end moves the cursor and no byte is
  // written. Otherwise CR LF goes to LineEndFd, or nowhere when it is -1, and
  // the cursor stays. A screen made by a test is neither: its line ends go
  // nowhere unless the test gives it a descriptor.
  bool LineEndMovesCursor = false;
  int LineEndFd = -1;
  ScreenDisplayLink Link;
  ScreenBacklogLink Backlog;
};

// The program's one screen.
Screen& TheScreen();

// The cell at (row, column); a blank cell outside the screen.
ScreenCell CellAt(const Screen& screen, int row, int column);

// The k-th byte of `text` goes into cell number (row - 1) * 80 + (column - 1)
// + k with `attribute`; every byte is stored as it is. The cursor stays.
void WriteAt(Screen& screen, std::string_view text, int row, int column, int attribute);

// WriteAt at column left + (width - length) / 2 of the span left..right;
// a text longer than the span writes nothing.
void WriteCentered(Screen& screen, std::string_view text, int row, int left, int right,
                   int attribute);

// A frame of `frameStyle` (1 single, 2 double, 3 double sides, 4 double top
// and bottom, 5-8 full, dark, medium and light shade blocks; any other value
// is 1). A fill attribute other than 0 first clears the whole rectangle to
// spaces in it; a frame attribute of 0 keeps the frame cells' attributes. A
// shadow other than 0 darkens (attribute 8) the row below the box and the two
// columns to its right, offset by one, and leaves the cursor at row
// bottom + 1, column right + 2.
void DrawBox(Screen& screen, int top, int left, int bottom, int right, int frameAttribute,
             int frameStyle, int fillAttribute, int shadow);

// Every cell of the rectangle gets `attribute`; characters stay.
void PaintAttribute(Screen& screen, int top, int left, int bottom, int right, int attribute);

// Every cell of the rectangle becomes a space in `attribute`; attribute 255
// keeps each cell's attribute.
void ClearRect(Screen& screen, int top, int left, int bottom, int right, int attribute);

// Moves the rectangle's cells up by `lines` rows; the freed rows at its
// bottom get spaces and keep their attributes. Cells outside the rectangle
// are untouched. The rectangle is first cut to the screen; lines of 0 or less
// do nothing, lines of the rectangle's height or more blank it all. There is
// one display page: `page` is not looked at.
void ScrollUp(Screen& screen, int top, int left, int bottom, int right, int lines, int page);

// Every cell a space in attribute 7, the cursor at row 1, column 1 with its
// visibility kept.
void ClearScreen(Screen& screen);

// The cursor goes to (row, column); visible 1 shows it, any other value hides it.
void SetCursor(Screen& screen, int row, int column, int visible);

// The cursor's row, 1 to 25.
int CursorRow(const Screen& screen);

// Ends a console line where the screen's line ends go (see
// Screen::LineEndMovesCursor); the display sends the ones that leave the
// program (screen_display.cc).
void ConsoleNewLine(Screen& screen);

// What a line end that lands on the screen does: the cursor goes to column 1
// of the next row, and on row 25 the whole screen scrolls up one row, as a
// console does.
void MoveCursorToNextLine(Screen& screen);

// Called by every operation around its change of the cells or the cursor:
// the display that shows the screen, if any, holds off while the model
// changes and learns that there is something new to show (screen_display.cc).
// Begin draws the screen's backlog first. A thread may begin again inside
// its own change of the same screen (the backlog's drawing does); only the
// outermost end lets the display go on.
void BeginScreenChange(Screen& screen);
void EndScreenChange(Screen& screen);

// As BeginScreenChange, but the backlog is left as it is: for its owner's
// changes of it.
void BeginScreenBacklogChange(Screen& screen);

// Puts `backlog` on the screen, or takes the screen's backlog off (nullptr)
// once it is drawn.
void SetScreenBacklog(Screen& screen, ScreenBacklog* backlog);

// Draws the screen's backlog, if it has anything to draw, in the calling
// thread, which holds the screen already (or is the only one that uses it).
void DrawScreenBacklog(Screen& screen);

#endif  // LISTPAGE_CONSOLE_SCREEN_H_
