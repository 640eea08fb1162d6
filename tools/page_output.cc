/*
 * Turns finished screens into text in three forms, reading cells row by row and passing their
 * characters through AppendGlyph. The plain form drops attributes; the ANSI and HTML forms emit a
 * colour change only where the attribute differs from the cell before, restarting on every row.
 * The functions share no state and leave the pages unchanged.
 */
#include "tools/page_output.h"

#include <cstdio>

#include "platform/terminal_frame.h"
#include "text/code_page.h"

namespace {

// The PC's sixteen text colours (VGA palette).
constexpr const char* Palette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Escapes what would be read as markup in element text. Quotes get no escape, so the result is not
// meant for attribute values.
void AppendHtmlGlyph(unsigned char c, std::string& out) {
  if (c == '<')
    out += "&lt;";
  else if (c == '>')
    out += "&gt;";
  else if (c == '&')
    out += "&amp;";
  else
    AppendGlyph(c, out);
}

}  // namespace

std::string PlainPage(const Screen& page) {
  std::string out;
  for (int row = 1; row <= ScreenRows; ++row) {
    std::string line;
    // Column of the last glyph written, 0 for none. Blanks are added only once a later glyph needs
    // them: with glyphs in columns 1 and 4, two spaces are written on reaching column 4. An empty
    // row gives just a line end.
    int lastVisible = 0;
    for (int column = 1; column <= ScreenColumns; ++column) {
      const unsigned char c = CellAt(page, row, column).Character;
      if (c != 0x20 && c != 0x00 && c != 0xFF) {
        // Keep the blanks before a visible glyph, drop the ones after the last.
        for (; lastVisible < column - 1; ++lastVisible) line += ' ';
        AppendGlyph(c, line);
        lastVisible = column;
      }
    }
    out += line + "\n";
  }
  return out;
}

std::string AnsiPage(const Screen& page) {
  std::string out;
  for (int row = 1; row <= ScreenRows; ++row) {
    // No cell has attribute -1, so each row selects its colours at its first cell. That is needed
    // because the row before ended in a reset.
    int attribute = -1;
    for (int column = 1; column <= ScreenColumns; ++column) {
      const ScreenCell cell = CellAt(page, row, column);
      if (cell.Attribute != attribute) {
        attribute = cell.Attribute;
        AppendAttributeSelection(cell.Attribute, out);
      }
      AppendGlyph(cell.Character, out);
    }
    out += "\x1b[0m\n";
  }
  return out;
}

std::string HtmlPages(const std::vector<Screen>& pages, const std::string& title) {
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
  // The title is taken byte by byte as code page characters, like the cells.
  for (unsigned char c : title) AppendHtmlGlyph(c, out);
  out +=
      "</title>\n<style>\n"
      "body { background: #222; color: #ccc; font-family: sans-serif; margin: 0; }\n"
      "h2 { margin: 0.5em; font-size: 1em; }\n"
      "pre.page { display: block; margin: 0 0 1em 0; padding: 0;\n"
      "  font: 16px/18px 'DejaVu Sans Mono', 'Liberation Mono', monospace; background: #000; }\n"
      "pre.page span { white-space: pre; }\n"
      "</style></head><body>\n";
  int number = 0;
  for (const Screen& page : pages) {
    if (pages.size() > 1) {
      char heading[64];
      // The number advances only here, so a single page gets no heading.
      std::snprintf(heading, sizeof heading, "<h2>Page %d of %zu</h2>\n", ++number, pages.size());
      out += heading;
    }
    out += "<pre class=\"page\">";
    for (int row = 1; row <= ScreenRows; ++row) {
      int column = 1;
      while (column <= ScreenColumns) {
        const unsigned char attribute = CellAt(page, row, column).Attribute;
        char span[96];
        // Bit 0x80 is blink, not colour, so the background keeps three bits: 0xCE gives foreground
        // 14 on background 4.
        std::snprintf(span, sizeof span, "<span style=\"color:%s;background:%s\">",
                      Palette[attribute & 0x0F], Palette[(attribute >> 4) & 0x07]);
        out += span;
        // The first cell always matches the attribute just read from it, so column advances on
        // every pass and the outer loop ends.
        for (; column <= ScreenColumns && CellAt(page, row, column).Attribute == attribute;
             ++column) {
          AppendHtmlGlyph(CellAt(page, row, column).Character, out);
        }
        out += "</span>";
      }
      out += "\n";
    }
    out += "</pre>\n";
  }
  out += "</body></html>\n";
  return out;
}
