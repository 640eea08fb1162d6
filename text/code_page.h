// Code page 437 as a PC screen shows it: the Unicode character of every
// byte, control bytes included, and the way back from a character to its
// byte. The terminal display, the previewer, the menu templates and the tests
// all read characters through this one table.
#ifndef LISTPAGE_TEXT_CODE_PAGE_H_
#define LISTPAGE_TEXT_CODE_PAGE_H_

#include <cstddef>
#include <string>
#include <string_view>

// The character that `character` shows as, always one UTF-16 unit: 0x00 and
// 0x20 are a space, 0xFF is U+00A0, and the control bytes are their pictures
// (0x01 U+263A ... 0x1F U+25BC, 0x7F U+2302).
char16_t GlyphOf(unsigned char character);

// The UTF-8 of GlyphOf(character).
void AppendGlyph(unsigned char character, std::string& out);

// Reads the UTF-8 character at `at` and moves `at` past it: the lead byte
// says how many bytes belong to it, cut at the end of `text`. Gives the byte
// that shows as that character (a space gives 0x20), or -1 when no byte
// does. An ASCII control byte gives -1 too: it is not the picture that its
// byte shows as.
int ReadGlyph(std::string_view text, size_t& at);

// The UTF-16 of a name written in code page 437, as a file system that keeps
// Unicode names spells it (Windows): bytes below 0x80 stay as they are
// (control bytes are no pictures in a name), the rest are their code page
// 437 letters.
std::u16string NameToUtf16(std::string_view name);

// The way back: the code page 437 bytes of a UTF-16 name, each character
// that NameToUtf16 makes of one byte. False when a character has none.
bool NameFromUtf16(std::u16string_view wide, std::string& name);

#endif  // LISTPAGE_TEXT_CODE_PAGE_H_
