#include "bbsdata/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Text TailOf(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return MakeCommandTail(static_cast<int>(argv.size()), argv.data());
}

TEST(MakeCommandTail, JoinsArgumentsWithSingleBlanks) {
  const struct {
    std::vector<std::string> Arguments;
    Text Tail;
  } cases[] = {
      {{"listpage"}, ""},
      {{"listpage", "5", "D:\\BBS\\CONF.DAT"}, "5 D:\\BBS\\CONF.DAT"},
      {{"listpage", "5", "", "D:\\BBS"}, "5  D:\\BBS"},  // an empty argument
      {{"listpage", "", "5", "X"}, "5 X"},
      {{"listpage", "", ""}, ""},
      {{"listpage", " \t 5", "X "}, "5 X "},  // leading blanks and tabs go, trailing stay
      {{"listpage", "d:\\bbs\\Conf.Dat"}, "d:\\bbs\\Conf.Dat"},
      // A shell hands over a word with a blank inside only when it was
      // quoted: it stays one word.
      {{"listpage", "5", "C:\\My BBS\\CNAMES"}, "5 \"C:\\My BBS\\CNAMES\""},
      {{"listpage", "5 X"}, "\"5 X\""},
      {{"listpage", "  5 X"}, "\"5 X\""},
      {{"listpage", "5", "X ", " Y"}, "5 X   Y"},       // blanks at an end are no inner blank
      {{"listpage", "5", "A \"B\" C"}, "5 A \"B\" C"},  // no quoting keeps a double quote
      {{"listpage", "5", "\"C:\\X\""}, "5 \"C:\\X\""},
  };
  for (const auto& c : cases) EXPECT_EQ(TailOf(c.Arguments), c.Tail) << c.Tail;

  // No length limit.
  const std::string path(300, 'P');
  EXPECT_EQ(TailOf({"listpage", "5", path}), "5 " + path);
}

TEST(SplitCommandLine, Words) {
  // The text after the program name as typed, and the results; "OLD" and 77
  // mark an output that keeps its value.
  const struct {
    Text Typed;
    int32_t Number;
    Text Path;
  } cases[] = {
      {"5 D:\\BBS\\CONF.DAT", 5, "D:\\BBS\\CONF.DAT"},
      {"   5 D:\\BBS\\CONF.DAT", 5, "D:\\BBS\\CONF.DAT"},
      {"5 D:\\BBS\\CONF.DAT XYZ", 5, "D:\\BBS\\CONF.DAT"},
      {"5 D:\\BBS\\CONF.DAT ", 5, "D:\\BBS\\CONF.DAT"},
      {"5  D:\\BBS\\CONF.DAT", 5, ""},
      {"5\tD:\\BBS\\CONF.DAT", 5, "OLD"},
      {"5", 5, "OLD"},
      {"12abc d:\\bbs\\conf.dat", 12, "d:\\bbs\\conf.dat"},
      {"-1 D:\\BBS\\CONF.DAT", -1, "D:\\BBS\\CONF.DAT"},
      {"D:\\BBS\\CONF.DAT 5", 0, "5"},
      {"", 77, "OLD"},
      {"   ", 77, "OLD"},
      {"\t 5 X", 5, "X"},
      {"4294967301 X", 5, "X"},
      {"+7 X", 7, "X"},
      {"5 ", 5, "OLD"},  // a final blank starts no word
      {" 5  ", 5, ""},
      {"5 \t", 5, "\t"},  // a tab is no blank
      {"x5 X", 0, "X"},
      // A word in double quotes is one word, the quotes removed.
      {"5 \"C:\\PROGRAM FILES\\MY BBS\\CNAMES.@@@\"", 5, "C:\\PROGRAM FILES\\MY BBS\\CNAMES.@@@"},
      {"5 \"C:\\A B\" XYZ", 5, "C:\\A B"},
      {"\"5\" \"X\"", 5, "X"},
      {"\"1 2\" X", 12, "X"},  // the number skips blanks, as ever
      {"5 \"\"", 5, ""},
      {"5 \" C:\\X \"", 5, "C:\\X"},              // trimmed as any word
      {"5 \"C:\\MY BBS\\\"", 5, "C:\\MY BBS\\"},  // a backslash before the quote is a backslash
      // Any other double quote is a character of its word.
      {"5 \"C:\\A B", 5, "\"C:\\A"},        // no closing quote
      {"5 \"C:\\A\"B C", 5, "\"C:\\A\"B"},  // the closing quote not before a blank
      {"5 C:\\\"A B\"", 5, "C:\\\"A"},      // a quote inside a word
      {"5 \"C:\\X\"\t", 5, "\"C:\\X\"\t"},  // a tab is no blank
  };
  for (const auto& c : cases) {
    int32_t number = 77;
    Text path = "OLD";
    SplitCommandLine(CommandTailOf(c.Typed), number, path);
    EXPECT_EQ(number, c.Number) << '"' << c.Typed << '"';
    EXPECT_EQ(path, c.Path) << '"' << c.Typed << '"';
  }
}

// `text` with every "@" made a NUL.
Text WithNuls(Text text) {
  for (char& c : text) {
    if (c == '@') c = '\0';
  }
  return text;
}

TEST(SplitCommandLine, WordsLoseBlanksAndNulsAtBothEnds) {
  int32_t number = 0;
  Text path;
  SplitCommandLine(WithNuls("@12@ @C:\\A B@@ Z"), number, path);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(path, "C:\\A");
  // A NUL inside a word stays; the number ends at it.
  SplitCommandLine(WithNuls("3@4 P@Q"), number, path);
  EXPECT_EQ(number, 3);
  EXPECT_EQ(path, WithNuls("P@Q"));
}

}  // namespace

namespace {

// Where each word stands, as listpage-check cuts its options out of a tail.
TEST(SplitCommandWords, WordsAndWhereTheyStand) {
  const Text tail = "-q  \"C:\\A B\" X\" Y ";
  const std::vector<CommandWord> words = SplitCommandWords(tail);
  ASSERT_EQ(words.size(), 5u);
  const struct {
    Text Word;
    size_t Start;
    size_t End;
    bool Quoted;
  } expected[] = {
      {"-q", 0, 2, false},      {"", 3, 3, false},  // between the two blanks
      {"C:\\A B", 4, 12, true}, {"X\"", 13, 15, false}, {"Y", 16, 17, false},
  };
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].Word, expected[i].Word) << i;
    EXPECT_EQ(words[i].Start, expected[i].Start) << i;
    EXPECT_EQ(words[i].End, expected[i].End) << i;
    EXPECT_EQ(words[i].Quoted, expected[i].Quoted) << i;
    EXPECT_EQ(tail.substr(words[i].Start, words[i].End - words[i].Start),
              words[i].Quoted ? '"' + words[i].Word + '"' : words[i].Word)
        << i;
  }
}

}  // namespace
