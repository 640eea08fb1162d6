#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// The text as GoogleTest prints it, with unprintable bytes escaped.
std::string Shown(const Text& text) {
  return testing::PrintToString(text);
}

struct TrimCase {
  Text input;
  Text blanks;   // TrimBlanks
  Text leading;  // TrimLeading
};

TEST(TrimTest, DropsNulAndSpaceOnly) {
  const TrimCase cases[] = {
      {"", "", ""},
      {"abc", "abc", "abc"},
      {"  A B  ", "A B", "A B  "},
      // NUL padding and space padding trim alike.
      {"\0 \0  \0"s, "", ""},
      {"\0\0x\0\0"s, "x", "x\0\0"s},
      {"\0 x "s, "x", "x "},
      // Blanks inside the text stay.
      {" a \0 b "s, "a \0 b"s, "a \0 b "s},
      // TAB, 0xFF and other control bytes are not blanks.
      {"\tA\t", "\tA\t", "\tA\t"},
      {" \t ", "\t", "\t "},
      {"\xFF \xFF", "\xFF \xFF", "\xFF \xFF"},
      {"\r\nx\x01", "\r\nx\x01", "\r\nx\x01"},
      {" \xFF\0"s, "\xFF", "\xFF\0"s},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(TrimBlanks(c.input), c.blanks) << Shown(c.input);
    EXPECT_EQ(TrimLeading(c.input), c.leading) << Shown(c.input);
  }
}

struct FieldCase {
  Text value;
  int width;
  Text left;   // SetFieldLeft
  Text right;  // SetFieldRight
};

TEST(FieldTest, HoldsExactlyItsWidth) {
  const Text seventy(70, 'x');
  const FieldCase cases[] = {
      {"", 10, "          ", "          "},
      {"abc", 5, "abc  ", "  abc"},
      {"abcde", 5, "abcde", "abcde"},
      // A value longer than the field keeps its first bytes, right-justified too.
      {"abcdef", 5, "abcde", "abcde"},
      {seventy + "tail", 63, seventy.substr(0, 63), seventy.substr(0, 63)},
      {"1,234", 9, "1,234    ", "    1,234"},
      {"9,999,999", 9, "9,999,999", "9,999,999"},
      {"10,000,000", 9, "10,000,00", "10,000,00"},
      {"123,456,789,012", 15, "123,456,789,012", "123,456,789,012"},
      {"1,000,000,000,000", 15, "1,000,000,000,0", "1,000,000,000,0"},
      // Padding is always a space; NULs and other bytes of the value stay.
      {"a\0"s, 3, "a\0 "s, " a\0"s},
      {"\0"s, 2, "\0 "s, " \0"s},
      {"\xFA\xFF", 4, "\xFA\xFF  ", "  \xFA\xFF"},
      {"abc", 0, "", ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(Shown(c.value) + " width " + std::to_string(c.width));
    const Text left = SetFieldLeft(c.value, c.width);
    const Text right = SetFieldRight(c.value, c.width);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(left.size(), static_cast<size_t>(c.width));
    EXPECT_EQ(right.size(), static_cast<size_t>(c.width));
  }
}

TEST(RepeatCharTest, GivesCountCopies) {
  const struct {
    int count;
    unsigned char byte;
    Text expected;
  } cases[] = {
      {0, 'x', ""},      {-1, 'x', ""},         {1, 'x', "x"},      {3, ' ', "   "},
      {5, '0', "00000"}, {2, 0xFA, "\xFA\xFA"}, {2, 0x00, "\0\0"s}, {1, 0xFF, "\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RepeatChar(c.count, c.byte), c.expected) << c.count << " x " << int{c.byte};
  }
  EXPECT_EQ(RepeatChar(1000, '-'), Text(1000, '-'));
}

struct SubstringCase {
  Text text;
  int start;
  int length;
  Text loose;   // Substring
  Text strict;  // SubstringStrict
};

TEST(SubstringTest, TakesAtMostLengthBytesFromStart) {
  const SubstringCase cases[] = {
      // Start 0 counts as 1 for Substring only.
      {"abc", 0, 2, "ab", ""},
      {"abc", 0, -1, "abc", ""},
      {"abc", 1, 2, "ab", "ab"},
      {"abc", 2, 1, "b", "b"},
      {"abc", 3, 1, "c", "c"},
      // A length past what remains, or negative, takes the rest.
      {"abc", 2, 5, "bc", "bc"},
      {"abc", 2, -1, "bc", "bc"},
      {"abc", 1, -32768, "abc", "abc"},
      {"abc", 2, 0, "", ""},
      // A start past the end or negative gives "".
      {"abc", 4, 1, "", ""},
      {"abc", 4, -1, "", ""},
      {"abc", -1, 2, "", ""},
      {"abc", -32768, 5, "", ""},
      {"", 0, 1, "", ""},
      {"", 1, 1, "", ""},
      {"a\0b\0"s, 2, 2, "\0b"s, "\0b"s},
  };
  for (const SubstringCase& c : cases) {
    SCOPED_TRACE(Shown(c.text) + " " + std::to_string(c.start) + " " + std::to_string(c.length));
    EXPECT_EQ(Substring(c.text, c.start, c.length), c.loose);
    EXPECT_EQ(SubstringStrict(c.text, c.start, c.length), c.strict);
  }
}

TEST(CharCodeAtTest, GivesUnsignedByteOrMinusOne) {
  const struct {
    Text text;
    int position;
    int expected;
  } cases[] = {
      {"abc", 1, 97}, {"abc", 3, 99},   {"abc", 4, -1},   {"abc", 0, -1}, {"abc", -1, -1},
      {"", 1, -1},    {"\xFF", 1, 255}, {"\x80", 1, 128}, {"\0"s, 1, 0},  {"a\0"s, 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharCodeAt(c.text, c.position), c.expected) << Shown(c.text) << " at " << c.position;
  }
}

TEST(LeftRightPartTest, TakesCountBytesFromEitherEnd) {
  const struct {
    Text text;
    int count;
    Text left;
    Text right;
  } cases[] = {
      {"abc", 0, "", ""},
      {"abc", 1, "a", "c"},
      {"abc", 2, "ab", "bc"},
      {"abc", 3, "abc", "abc"},
      // A count past the length or negative gives the whole text.
      {"abc", 4, "abc", "abc"},
      {"abc", -1, "abc", "abc"},
      {"", 0, "", ""},
      {"", 2, "", ""},
      // Zero padding before RightPart, as the number columns use it.
      {"0000042", 5, "00000", "00042"},
      {"\0x\0"s, 2, "\0x"s, "x\0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Shown(c.text) + " " + std::to_string(c.count));
    EXPECT_EQ(LeftPart(c.text, c.count), c.left);
    EXPECT_EQ(RightPart(c.text, c.count), c.right);
  }
}

TEST(FindTextTest, FindsFirstOccurrenceAtOrAfterStart) {
  const struct {
    int start;
    Text text;
    Text pattern;
    int expected;
  } cases[] = {
      {1, "a b", " ", 2},
      {3, "a b", " ", 0},
      {2, "abcabc", "bc", 2},
      {3, "abcabc", "bc", 5},
      {6, "abcabc", "c", 6},
      // An occurrence that begins before start does not count.
      {2, "aab", "ab", 2},
      {3, "aab", "ab", 0},
      {1, "abc", "abcd", 0},
      {1, "abc", "x", 0},
      // Start 0, negative or past the end gives 0.
      {0, "abc", "a", 0},
      {-1, "abc", "a", 0},
      {4, "abc", "c", 0},
      // An empty pattern is found at start while start is within the text.
      {1, "abc", "", 1},
      {3, "abc", "", 3},
      {4, "abc", "", 0},
      {0, "abc", "", 0},
      {1, "", "", 0},
      {1, "a\0b"s, "\0"s, 2},
      {1, "a\0b"s, "\0b"s, 2},
      {1, "x\xFF\x7F", "\x7F", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.start, c.text, c.pattern), c.expected)
        << c.start << " " << Shown(c.text) << " " << Shown(c.pattern);
  }
}

int Sign(int n) {
  return (n > 0) - (n < 0);
}

TEST(CompareTextTest, OrdersBytesAsUnsignedThenByLength) {
  const struct {
    Text a;
    Text b;
    int order;  // -1 less, 0 equal, 1 greater
  } cases[] = {
      {"", "", 0},
      {"abc", "abc", 0},
      {"abc", "abd", -1},
      {"b", "abc", 1},
      {"ab", "abc", -1},
      {"", "a", -1},
      {"a", "A", 1},
      // Bytes compare as unsigned values.
      {"\x80", "\x7F", 1},
      {"\xFF", "a", 1},
      {"x\x80", "x\x01", 1},
      // NUL is an ordinary byte: it is compared and it counts for the length.
      {"\0"s, "", 1},
      {"a\0"s, "a", 1},
      {"a\0b"s, "a\0c"s, -1},
      {"a\0"s, "a\0"s, 0},
      {"\0\xFF"s, "\x01"s, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Shown(c.a) + " vs " + Shown(c.b));
    EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.order);
    EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.order);
  }
}

// Every byte value passes through the helpers unchanged.
TEST(TextTest, EveryByteValueSurvives) {
  Text all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // NUL at the start and space inside: wrap in non-blank bytes so trimming keeps all.
  const Text wrapped = "<" + all + ">";

  EXPECT_EQ(TrimBlanks(wrapped), wrapped);
  EXPECT_EQ(TrimLeading(wrapped), wrapped);
  EXPECT_EQ(TrimBlanks(all), all.substr(1));
  EXPECT_EQ(SetFieldLeft(all, 256), all);
  EXPECT_EQ(SetFieldRight(all, 256), all);
  EXPECT_EQ(SetFieldLeft(all, 260), all + "    ");
  EXPECT_EQ(SetFieldRight(all, 260), "    " + all);
  EXPECT_EQ(Substring(all, 1, 256), all);
  EXPECT_EQ(SubstringStrict(all, 1, -1), all);
  EXPECT_EQ(LeftPart(all, 256), all);
  EXPECT_EQ(RightPart(all, 256), all);
  EXPECT_EQ(CompareText(all, all), 0);
  for (int b = 0; b < 256; ++b) {
    const Text one(1, static_cast<char>(b));
    ASSERT_EQ(CharCodeAt(all, b + 1), b);
    ASSERT_EQ(Substring(all, b + 1, 1), one);
    ASSERT_EQ(LeftPart(all, b + 1).back(), one[0]);
    ASSERT_EQ(RightPart(all, 256 - b).front(), one[0]);
    ASSERT_EQ(FindText(1, all, one), b + 1);
    ASSERT_EQ(RepeatChar(2, static_cast<unsigned char>(b)), one + one);
    ASSERT_EQ(SetFieldLeft(one, 1), one);
    ASSERT_EQ(SetFieldRight(one, 1), one);
    if (b > 0) {
      // Unsigned order: each byte is greater than every byte below it.
      const Text below(1, static_cast<char>(b - 1));
      ASSERT_GT(CompareText(one, below), 0) << b;
    }
  }
}

}  // namespace
