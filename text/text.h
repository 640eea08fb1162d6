// Text and fixed-width field helpers.
//
// A Text is a byte string in code page 437 in which every byte value may
// occur, NUL included. Positions count from 1. Position and length arguments
// may be zero, negative or past the end; each helper says what that gives.
#ifndef LISTPAGE_TEXT_TEXT_H_
#define LISTPAGE_TEXT_TEXT_H_

#include <string>

using Text = std::string;

// Removes NUL (0x00) and space (0x20) bytes from both ends. Any other byte,
// TAB and 0xFF included, stays.
Text TrimBlanks(const Text& text);

// Removes NUL and space bytes from the start only.
Text TrimLeading(const Text& text);

// A field of exactly `width` bytes holding `value` left-justified: padded
// with spaces on the right, or cut to its first `width` bytes.
Text SetFieldLeft(const Text& value, int width);

// A field of exactly `width` bytes holding `value` right-justified: padded
// with spaces on the left. A value as long as the field or longer keeps its
// FIRST `width` bytes, exactly as SetFieldLeft would store it.
Text SetFieldRight(const Text& value, int width);

// `count` copies of `byte`; a count of 0 or less gives "".
Text RepeatChar(int count, unsigned char byte);

// At most `length` bytes from position `start` on. Start 0 counts as 1;
// a start past the end or negative gives ""; a length past what remains, or
// negative, takes the rest; length 0 gives "".
Text Substring(const Text& text, int start, int length);

// As Substring, except that start 0 gives "".
Text SubstringStrict(const Text& text, int start, int length);

// The byte value 0..255 at `position`, or -1 outside the text.
int CharCodeAt(const Text& text, int position);

// The first / last `count` bytes; a count past the length or negative gives
// the whole text, 0 gives "".
Text LeftPart(const Text& text, int count);
Text RightPart(const Text& text, int count);

// The position of the first occurrence of `pattern` that begins at or after
// `start`, or 0. A start of 0, negative or past the end gives 0; an empty
// pattern gives `start` when start is within the text.
int FindText(int start, const Text& text, const Text& pattern);

// Bytewise comparison as unsigned values: negative, 0 or positive. Where the
// common length agrees, the shorter text is the lesser.
int CompareText(const Text& a, const Text& b);

#endif  // LISTPAGE_TEXT_TEXT_H_
