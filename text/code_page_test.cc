#include "text/code_page.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::string Glyph(unsigned char character) {
  std::string out;
  AppendGlyph(character, out);
  return out;
}

TEST(CodePage, GlyphsAreCodePage437) {
  const struct {
    unsigned char Character;
    const char* Utf8;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x07, "•"},      {0x0A, "◙"}, {0x0D, "♪"},
      {0x1A, "→"}, {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "},      {'A', "A"},  {'~', "~"},
      {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0x9F, "ƒ"},      {0xA9, "⌐"}, {0xB0, "░"},
      {0xB3, "│"}, {0xBA, "║"}, {0xBF, "┐"}, {0xC0, "└"},      {0xC4, "─"}, {0xD9, "┘"},
      {0xDA, "┌"}, {0xDB, "█"}, {0xE0, "α"}, {0xE1, "ß"},      {0xE6, "µ"}, {0xF9, "∙"},
      {0xFA, "·"}, {0xFC, "ⁿ"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Glyph(c.Character), c.Utf8) << int{c.Character};
}

TEST(CodePage, EveryByteHasItsOwnGlyph) {
  // Only NUL and the space look alike; every other byte is one distinct
  // character, so a slip in the table shows as a duplicate.
  std::set<std::string> seen;
  for (int b = 1; b < 256; ++b) {
    const std::string glyph = Glyph(static_cast<unsigned char>(b));
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " repeats " << glyph;
  }
}

TEST(CodePage, EveryGlyphReadsBackAsItsByte) {
  for (int b = 0; b < 256; ++b) {
    const std::string glyph = Glyph(static_cast<unsigned char>(b)) + "x";
    size_t at = 0;
    EXPECT_EQ(ReadGlyph(glyph, at), b == 0 ? 0x20 : b) << "byte " << b;
    EXPECT_EQ(at, glyph.size() - 1) << "byte " << b;
  }
}

TEST(CodePage, WhatNoByteShowsReadsAsNone) {
  const struct {
    const char* Text;
    size_t Read;  // how far the read moves
  } cases[] = {
      {"\x1b[", 1},             // a control byte is not its picture
      {"\x7f", 1},              // nor is DEL
      {"\x80\x80", 1},          // a stray continuation byte
      {"\xe2\x94", 2},          // cut short by the end of the text
      {"\xe2\x41\x80", 3},      // a lead byte without its continuation
      {"\xe2\x82\xac", 3},      // the euro sign is not in the code page
      {"\xc0\xba", 2},          // an overlong ':'
      {"\xe0\x81\x81", 3},      // an overlong 'A'
      {"\xf0\x82\x94\x82", 4},  // an overlong box character
      {"\xf0\x9f\x98\x80", 4},
      {"", 0},
  };
  for (const auto& c : cases) {
    size_t at = 0;
    EXPECT_EQ(ReadGlyph(c.Text, at), -1) << c.Text;
    EXPECT_EQ(at, c.Read) << c.Text;
  }
}

TEST(CodePage, NamesAboveAsciiAreTheirCodePageLetters) {
  const struct {
    std::string Name;
    std::u16string Expected;
  } cases[] = {
      {"DIR1.TXT", u"DIR1.TXT"},
      {"", u""},
      {"M\x81LLER", u"M\u00FCLLER"},
      {"\x8E\x99\x9A", u"\u00C4\u00D6\u00DC"},
      {"\xE1", u"\u00DF"},
      {"\xFF", u"\u00A0"},
      {"\xB3", u"\u2502"},
      // A control byte in a name stays a control byte: the file system
      // refuses it, rather than finding a file named after its picture.
      {"A\x01"
       "B",
       u"A\u0001B"},
      {"\x7F", u"\u007F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameToUtf16(c.Name), c.Expected) << c.Name;
    std::string back;
    EXPECT_TRUE(NameFromUtf16(c.Expected, back)) << c.Name;
    EXPECT_EQ(back, c.Name);
  }
}

// Every byte comes back from its name's UTF-16; a character that no byte
// stands for in a name (a control picture, a letter outside the code page)
// has no way back.
TEST(CodePage, NamesComeBackFromUtf16) {
  std::string every;
  for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
  std::string back;
  ASSERT_TRUE(NameFromUtf16(NameToUtf16(every), back));
  EXPECT_EQ(back, every);
  for (const char16_t* name : {u"\u263A", u"A\u0151", u"\u4E2D"}) {
    EXPECT_FALSE(NameFromUtf16(name, back));
  }
}

}  // namespace
