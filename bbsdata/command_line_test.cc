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
      {{"listpage", "5 X"}, "5 X"},
      {{"listpage", "d:\\bbs\\Conf.Dat"}, "d:\\bbs\\Conf.Dat"},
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
  };
  for (const auto& c : cases) {
    int32_t number = 77;
    Text path = "OLD";
    SplitCommandLine(TailOf({"listpage", c.Typed}), number, path);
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
