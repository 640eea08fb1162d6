// For tests: a screen as readable text. Each row of characters is shown with
// its code page 437 glyphs; each row of attributes one letter a cell:
//   .  7 light grey on black      b  1 blue on black      d  8 dark grey on black
//   -  112 black on light grey    B  113 blue on light grey
//   C  123 light cyan on grey     Y  126 yellow on grey   W  127 white on grey
//   ?  any other attribute
#ifndef LISTPAGE_TESTS_SCREEN_PICTURE_H_
#define LISTPAGE_TESTS_SCREEN_PICTURE_H_

#include <string>
#include <vector>

#include "console/screen.h"
#include "text/code_page.h"

// The glyphs of columns first to last of a row.
inline std::string GlyphsAt(const Screen& screen, int row, int first, int last) {
  std::string out;
  for (int column = first; column <= last; ++column) {
    AppendGlyph(CellAt(screen, row, column).Character, out);
  }
  return out;
}

inline std::string CharacterRow(const Screen& screen, int row) {
  return GlyphsAt(screen, row, 1, ScreenColumns);
}

inline std::string AttributeRow(const Screen& screen, int row) {
  std::string out;
  for (int column = 1; column <= ScreenColumns; ++column) {
    switch (CellAt(screen, row, column).Attribute) {
      case 7:
        out += '.';
        break;
      case 1:
        out += 'b';
        break;
      case 8:
        out += 'd';
        break;
      case 112:
        out += '-';
        break;
      case 113:
        out += 'B';
        break;
      case 123:
        out += 'C';
        break;
      case 126:
        out += 'Y';
        break;
      case 127:
        out += 'W';
        break;
      default:
        out += '?';
        break;
    }
  }
  return out;
}

inline std::vector<std::string> CharacterPicture(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= ScreenRows; ++row) rows.push_back(CharacterRow(screen, row));
  return rows;
}

inline std::vector<std::string> AttributePicture(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= ScreenRows; ++row) rows.push_back(AttributeRow(screen, row));
  return rows;
}

// The bytes of cells (row, column) onwards, `count` of them, in cell order.
inline Text CharactersAt(const Screen& screen, int row, int column, int count) {
  Text out;
  for (int k = 0; k < count; ++k) {
    const int number = (row - 1) * ScreenColumns + (column - 1) + k;
    out.push_back(static_cast<char>(
        CellAt(screen, number / ScreenColumns + 1, number % ScreenColumns + 1).Character));
  }
  return out;
}

#endif  // LISTPAGE_TESTS_SCREEN_PICTURE_H_
