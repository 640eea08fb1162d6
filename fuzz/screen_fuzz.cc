// The screen primitives and the scan-screen operations with random
// arguments on a screen of the fuzzer's own. Arguments inside the ranges
// that the operations allow are checked against a second screen changed by
// the rules written out plainly (cell numbers, rectangles, frames); wild
// arguments (any 32-bit value) must only leave the screen whole and the
// cursor on it, and the model is then taken over as it stands.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/scan_screen.h"
#include "console/screen.h"
#include "fuzz/fuzz_input.h"

namespace {

// --- The rules, on a plain screen ---

void PutCell(Screen& s, int64_t number, unsigned char character, unsigned char attribute) {
  // A number off the screen is dropped here, so text running past the last cell is clipped, while
  // text running past column 80 simply goes on in the next row.
  if (number < 0 || number >= ScreenCellCount) return;
  s.Cells[static_cast<size_t>(number)] = ScreenCell{character, attribute};
}

// Rows and columns count from 1: (1, 1) is cell 0 and (25, 80) is cell 24 * 80 + 79 = 1999.
// Nothing is range-checked, so callers must pass positions on the screen.
ScreenCell& At(Screen& s, int row, int column) {
  return s.Cells[static_cast<size_t>((row - 1) * ScreenColumns + (column - 1))];
}

void RuleWriteAt(Screen& s, const Text& text, int row, int column, int attribute) {
  // Text is placed by cell number, not by row: from row 24, column 47 it starts at cell 23 * 80 +
  // 46 = 1886, and its 35th character lands in row 25, column 1. The cursor stays where it was.
  const int64_t start = (int64_t{row} - 1) * 80 + (column - 1);
  for (size_t k = 0; k < text.size(); ++k) {
    PutCell(s, start + static_cast<int64_t>(k), static_cast<unsigned char>(text[k]),
            static_cast<unsigned char>(attribute));
  }
}

void RuleWriteCentered(Screen& s, const Text& text, int row, int left, int right, int attribute) {
  const int width = right - left + 1;
  const int length = static_cast<int>(text.size());
  // Text that does not fit is left out whole, not cut. With left beyond right the width is 0 or
  // less, so every non-empty text ends here too.
  if (length > width || length == 0) return;
  // An odd blank goes to the right: 5 characters in columns 3 to 78 leave 71 blanks, 35 before the
  // text and 36 after it.
  RuleWriteAt(s, text, row, left + (width - length) / 2, attribute);
}

void RuleDrawBox(Screen& s, int top, int left, int bottom, int right, int frameAttribute, int style,
                 int fillAttribute, int shadow) {
  // Each style lists the side, the horizontal edge, then the top-left, top-right, bottom-left and
  // bottom-right corners.
  static const unsigned char FrameStyles[9][6] = {
      {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9}, {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9},
      {0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC}, {0xBA, 0xC4, 0xD6, 0xB7, 0xD3, 0xBD},
      {0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE}, {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
      {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2}, {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
      {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0}};
  // Styles outside 2 to 8 fall back to row 1, the single-line frame.
  const unsigned char* f = FrameStyles[style >= 2 && style <= 8 ? style : 1];
  // The fill covers the frame's cells as well and so must come first. With a frame attribute of 0
  // the frame then keeps the fill's attribute, or the old one when the fill is 0 too.
  if (fillAttribute != 0) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        At(s, row, column) = ScreenCell{0x20, static_cast<unsigned char>(fillAttribute)};
      }
    }
  }
  auto frame = [&](int row, int column, unsigned char character) {
    At(s, row, column).Character = character;
    if (frameAttribute != 0)
      At(s, row, column).Attribute = static_cast<unsigned char>(frameAttribute);
  };
  for (int column = left; column <= right; ++column) {
    const bool first = column == left;
    const bool last = column == right;
    frame(top, column, first ? f[2] : last ? f[3] : f[1]);
    frame(bottom, column, first ? f[4] : last ? f[5] : f[1]);
  }
  // The top and bottom rows are left out, or the sides would overwrite the corners.
  for (int row = top + 1; row < bottom; ++row) {
    frame(row, left, f[0]);
    frame(row, right, f[0]);
  }
  // The shadow changes attributes but keeps the characters beneath. A box over rows 5 to 10 and
  // columns 10 to 20 shades row 11 from column 11 to 22, and columns 21 and 22 from row 6 to 11.
  if (shadow != 0) {
    for (int column = left + 1; column <= right + 2; ++column)
      At(s, bottom + 1, column).Attribute = 8;
    for (int row = top + 1; row <= bottom + 1; ++row) {
      At(s, row, right + 1).Attribute = 8;
      At(s, row, right + 2).Attribute = 8;
    }
    // A shadow also leaves the cursor on its bottom-right cell; without one the cursor does not
    // move.
    s.Cursor.Row = bottom + 1;
    s.Cursor.Column = right + 2;
  }
}

void RulePaint(Screen& s, int top, int left, int bottom, int right, int attribute) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      At(s, row, column).Attribute = static_cast<unsigned char>(attribute);
    }
  }
}

void RuleClearRect(Screen& s, int top, int left, int bottom, int right, int attribute) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      At(s, row, column).Character = 0x20;
      // 255 means that the attributes stay and just the characters are blanked.
      if (attribute != 255) At(s, row, column).Attribute = static_cast<unsigned char>(attribute);
    }
  }
}

void RuleScrollUp(Screen& s, int top, int left, int bottom, int right, int lines) {
  if (lines == 0) return;
  // Row by row: a heading scrolls the whole screen 23 times, and cell by
  // cell that would be most of what an input costs.
  for (int row = top; row <= bottom - lines; ++row) {
    // Going down from the top reads each source row before it is overwritten. When `lines` is the
    // full height, this loop does nothing and the next one blanks the whole rectangle.
    std::copy_n(&At(s, row + lines, left), right - left + 1, &At(s, row, left));
  }
  // The freed rows lose their characters but keep their attributes, so the bottom row's colours
  // stay in place.
  for (int row = bottom - lines + 1; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) At(s, row, column).Character = 0x20;
  }
}

void RuleNewLine(Screen& s) {
  // With the switch off, even the column stays as it is.
  if (!s.LineEndMovesCursor) return;
  if (s.Cursor.Row < 25) {
    ++s.Cursor.Row;
  } else {
    RuleScrollUp(s, 1, 1, 25, 80, 1);
  }
  s.Cursor.Column = 1;
}

void RuleShowDirectoryRow(Screen& s, int r, const DirectoryRow& row) {
  Text number = std::to_string(r);
  number =
      number.size() >= 4 ? number.substr(number.size() - 4) : Text(4 - number.size(), '0') + number;
  // The number is the last four digits, zero-filled: 7 gives "0007" and 12345 gives "2345". The
  // description is cut to the 34 columns from 11 to 44; the other two texts are written at full
  // length.
  const Text texts[4] = {number, Text(row.Description).substr(0, 34), row.FilesText, row.BytesText};
  const int lefts[4] = {5, 11, 47, 60};
  const int rights[4] = {8, 44, 57, 76};
  // The first ten rows go to the cursor's row, which the line end then moves down. From row 8,
  // where the scan screen leaves the cursor, they fill rows 8 to 17.
  if (r <= 10) {
    for (int k = 0; k < 4; ++k) RuleWriteAt(s, texts[k], s.Cursor.Row, lefts[k], 127);
    RuleNewLine(s);
    return;
  }
  // From the eleventh row on, the four fields scroll separately, so what stands between them does
  // not move. Each field scrolls before its text goes into row 17, and the cursor is left alone.
  for (int k = 0; k < 4; ++k) {
    RuleScrollUp(s, 8, lefts[k], 17, rights[k], 1);
    RuleWriteAt(s, texts[k], 17, lefts[k], 127);
  }
}

void RuleShowMenuHeading(Screen& s, const Text& name) {
  RuleWriteAt(s, "\xdb" + Text(78, ' ') + "\xdb", 24, 1, 1);
  RuleClearRect(s, 24, 2, 24, 79, 112);
  // These 22 scrolls carry the bar from row 24 to row 2, and the next one takes it to row 1. What
  // stood in row 25 ends up in row 2.
  for (int step = 0; step < 22; ++step) RuleScrollUp(s, 2, 1, 25, 80, 1);
  RuleScrollUp(s, 1, 1, 3, 80, 1);
  s.Cursor = ScreenCursor{1, 80, false};
  // The fixed text takes 62 of the 76 columns, so a name longer than 14 characters leaves the bar
  // blank. The painting below happens either way, and must come after this write, which sets
  // attribute 113.
  RuleWriteCentered(s, "Conference: [" + name + "]    [Creating Multi-Page PCBoard Directory Menu]",
                    1, 3, 78, 113);
  RulePaint(s, 1, 16, 1, 29, 127);
  RulePaint(s, 1, 36, 1, 77, 127);
}

// --- Arguments ---

struct Rect {
  int Top, Left, Bottom, Right;
};

// A rectangle on the screen, top-left first, at least `minRows` by `minColumns`.
Rect RectOnScreen(FuzzInput& in, int minRows = 1, int minColumns = 1) {
  Rect r;
  // Each upper limit leaves room for the smallest rectangle: with two rows, Top is at most 24 and
  // Bottom at least Top + 1.
  r.Top = in.Small(1, 26 - minRows);
  r.Bottom = in.Small(r.Top + minRows - 1, 25);
  r.Left = in.Small(1, 81 - minColumns);
  r.Right = in.Small(r.Left + minColumns - 1, 80);
  return r;
}

// Any value at all, most often a small one a little off the screen.
int Wild(FuzzInput& in) {
  const uint8_t how = in.Byte();
  // An odd byte takes four more bytes for a full 32-bit value; an even one takes a single byte,
  // read as -128 to 127.
  if (how & 1) return in.Int32();
  return static_cast<int8_t>(in.Byte());
}

static_assert(sizeof(ScreenCell) == 2, "cells compare as bytes");

bool SameScreen(const Screen& a, const Screen& b) {
  // As bytes: compared cell by cell, each comparison is traced for the fuzzer.
  return std::memcmp(a.Cells.data(), b.Cells.data(), sizeof a.Cells) == 0 &&
         a.Cursor.Row == b.Cursor.Row && a.Cursor.Column == b.Cursor.Column &&
         a.Cursor.Visible == b.Cursor.Visible;
}

// LineEndMovesCursor is neither compared nor copied, since operation 15 sets it on both screens at
// once.
void TakeOver(Screen& rules, const Screen& screen) {
  rules.Cells = screen.Cells;
  rules.Cursor = screen.Cursor;
}

Screen screen;
Screen rules;

// Operations an input runs at most: a few dozen reach every state that
// longer sequences do, and a scan screen or a heading costs as much as a
// thousand cells written.
constexpr int MostSteps = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  // Both screens outlive a call, so they start afresh here; otherwise a result would depend on the
  // inputs run before.
  screen = Screen();
  rules = Screen();
  for (int steps = 0; !in.Empty() && steps < MostSteps; ++steps) {
    const uint8_t op = in.Byte();
    // The low four bits pick the operation and the top three, all set, ask for wild arguments:
    // 0x05 is a scroll in range, 0xE5 a wild one. Operations without a wild form ignore them.
    const bool wild = (op & 0xE0) == 0xE0;
    bool followed = true;  // the rules screen did the same
    switch (op & 0x0F) {
      case 0: {
        const Text text = in.Bytes(in.Byte() % 100);
        const int row = wild ? Wild(in) : in.Small(1, 25);
        const int column = wild ? Wild(in) : in.Small(1, 80);
        const int attribute = in.Byte();
        WriteAt(screen, text, row, column, attribute);
        if (wild)
          followed = false;
        else
          RuleWriteAt(rules, text, row, column, attribute);
        break;
      }
      case 1: {
        const Text text = in.Bytes(in.Byte() % 90);
        const int row = wild ? Wild(in) : in.Small(1, 25);
        // The two ends are drawn independently, so reversed ones occur and must write nothing.
        const int left = wild ? Wild(in) : in.Small(1, 80);
        const int right = wild ? Wild(in) : in.Small(1, 80);
        const int attribute = in.Byte();
        WriteCentered(screen, text, row, left, right, attribute);
        if (wild)
          followed = false;
        else
          RuleWriteCentered(rules, text, row, left, right, attribute);
        break;
      }
      case 2: {
        const int frameAttribute = in.Byte();
        // Runs from -2 to 253, so the fallback for unknown styles is tried on both sides.
        const int style = static_cast<int>(in.Byte()) - 2;
        const int fillAttribute = in.Byte();
        int shadow = static_cast<int8_t>(in.Byte());
        if (wild) {
          const int top = Wild(in), left = Wild(in), bottom = Wild(in), right = Wild(in);
          DrawBox(screen, top, left, bottom, right, Wild(in), Wild(in), Wild(in), shadow);
          followed = false;
          break;
        }
        const Rect r = RectOnScreen(in, 2, 2);
        // A shadow needs a free row below and two free columns to the right.
        if (r.Bottom > 24 || r.Right > 78) shadow = 0;
        DrawBox(screen, r.Top, r.Left, r.Bottom, r.Right, frameAttribute, style, fillAttribute,
                shadow);
        RuleDrawBox(rules, r.Top, r.Left, r.Bottom, r.Right, frameAttribute, style, fillAttribute,
                    shadow);
        break;
      }
      case 3:
      case 4: {
        const int attribute = in.Byte();
        if (wild) {
          const int top = Wild(in), left = Wild(in), bottom = Wild(in), right = Wild(in);
          if ((op & 0x0F) == 3)
            PaintAttribute(screen, top, left, bottom, right, Wild(in));
          else
            ClearRect(screen, top, left, bottom, right, Wild(in));
          followed = false;
          break;
        }
        const Rect r = RectOnScreen(in);
        if ((op & 0x0F) == 3) {
          PaintAttribute(screen, r.Top, r.Left, r.Bottom, r.Right, attribute);
          RulePaint(rules, r.Top, r.Left, r.Bottom, r.Right, attribute);
        } else {
          ClearRect(screen, r.Top, r.Left, r.Bottom, r.Right, attribute);
          RuleClearRect(rules, r.Top, r.Left, r.Bottom, r.Right, attribute);
        }
        break;
      }
      case 5: {
        // The page is wild even for a scroll in range. The rules take no page, so its value must
        // make no difference.
        const int page = Wild(in);
        if (wild) {
          const int top = Wild(in), left = Wild(in), bottom = Wild(in), right = Wild(in);
          ScrollUp(screen, top, left, bottom, right, Wild(in), page);
          followed = false;
          break;
        }
        const Rect r = RectOnScreen(in);
        const int lines = in.Small(0, r.Bottom - r.Top + 1);
        ScrollUp(screen, r.Top, r.Left, r.Bottom, r.Right, lines, page);
        RuleScrollUp(rules, r.Top, r.Left, r.Bottom, r.Right, lines);
        break;
      }
      case 6:
        ClearScreen(screen);
        // The cursor's visibility is not reset.
        rules.Cells.fill(ScreenCell{0x20, 7});
        rules.Cursor.Row = rules.Cursor.Column = 1;
        break;
      case 7: {
        const int row = wild ? Wild(in) : in.Small(1, 25);
        const int column = wild ? Wild(in) : in.Small(1, 80);
        // Gives -1 to 2, of which 1 alone shows the cursor.
        const int visible = static_cast<int8_t>(in.Byte() % 4) - 1;
        SetCursor(screen, row, column, visible);
        if (wild)
          followed = false;
        else
          rules.Cursor = ScreenCursor{row, column, visible == 1};
        break;
      }
      case 8:
        ConsoleNewLine(screen);
        RuleNewLine(rules);
        break;
      case 9: {
        const Text name = in.Bytes(in.Byte() % 20);
        const Text title = in.Bytes(in.Byte() % 90);
        DrawScanScreen(screen, name, title);
        // The layout does not depend on what the screen showed before.
        Screen fresh;
        DrawScanScreen(fresh, name, title);
        if (fresh.Cells != screen.Cells) abort();
        if (screen.Cursor.Row != 8 || screen.Cursor.Column != 1 || screen.Cursor.Visible) abort();
        // There is no plain rule for this layout, so the model copies the result.
        followed = false;
        break;
      }
      case 10: {
        const Text path = in.Bytes(in.Byte() % 40);
        ShowListingPath(screen, path);
        RuleWriteAt(rules, path, 24, 47, 126);
        break;
      }
      case 11: {
        DirectoryRow row;
        row.Description = in.Bytes(in.Byte() % 40);
        row.FilesText = in.Bytes(in.Byte() % 14);
        row.BytesText = in.Bytes(in.Byte() % 20);
        // Going past 9999 exercises the cut to four digits.
        const int r = wild ? Wild(in) : in.Small(1, 40000);
        ShowDirectoryRow(screen, r, row);
        if (wild)
          followed = false;
        else
          RuleShowDirectoryRow(rules, r, row);
        break;
      }
      case 12: {
        const Text files = in.Bytes(in.Byte() % 12);
        const Text bytes = in.Bytes(in.Byte() % 18);
        ShowRunningTotals(screen, files, bytes);
        RuleWriteAt(rules, files, 20, 48, 126);
        RuleWriteAt(rules, bytes, 20, 61, 126);
        break;
      }
      case 13: {
        const Text name = in.Bytes(in.Byte() % 20);
        ShowMenuHeading(screen, name);
        RuleShowMenuHeading(rules, name);
        break;
      }
      case 14:
        CloseScanScreen(screen);
        // The line end then takes the cursor to row 6, unless LineEndMovesCursor is off.
        rules.Cursor = ScreenCursor{5, 1, true};
        RuleNewLine(rules);
        break;
      case 15:
        screen.LineEndMovesCursor = rules.LineEndMovesCursor = !screen.LineEndMovesCursor;
        break;
    }
    // This comes before the model is taken over, so a cursor off the screen aborts even after wild
    // arguments.
    if (screen.Cursor.Row < 1 || screen.Cursor.Row > ScreenRows || screen.Cursor.Column < 1 ||
        screen.Cursor.Column > ScreenColumns)
      abort();
    if (followed) {
      if (!SameScreen(screen, rules)) abort();
    } else {
      // Copying the state lets the next step be compared from an equal start.
      TakeOver(rules, screen);
    }
  }
  return 0;
}
