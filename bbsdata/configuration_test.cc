/*
 * Writes LISTPAGE.CNF in various forms and checks the title that ReadConfiguration makes of it.
 * That function takes no path and looks in the current folder, so the fixture sets up a temporary
 * folder before Title() is called.
 */
#include "bbsdata/configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/temp_folder.h"

namespace {

// `text` must not exceed 63 characters, or the unsigned subtraction wraps to a huge count. "X"
// gets 62 blanks.
Text Padded(const Text& text) {
  return text + Text(63 - text.size(), ' ');
}

struct ConfigurationTest : ::testing::Test {
  TempFolder temp;
  InFolder here{temp.Path()};

  Text Title() {
    // A value that no case expects, so a title left unset fails.
    Text title = "unset";
    ReadConfiguration(title);
    return title;
  }
};

TEST_F(ConfigurationTest, FirstLineBecomesTheTitle) {
  const Text seventy(70, 'T');
  // Content with a NUL needs an explicit length. One Ctrl-Z is written in octal because "\x1a"
  // followed by "cd" would take those letters as hex digits.
  const struct {
    Text Content;
    Text Title;
  } cases[] = {
      {seventy + "\r\nnext\r\n", seventy.substr(0, 63)},
      {"Ten Chars!\r\nSecond line\r\n", Padded("Ten Chars!")},
      {"X\r\n", Padded("X")},
      {"No line end", Padded("No line end")},
      {"", Padded("")},
      {"\r\nSecond", Padded("")},
      {"\x1aTitle\r\n", Padded("")},
      {"Cut\x1a here\r\n", Padded("Cut")},
      // The first line ends at CR LF, a lone CR or an LF.
      {"The Rusty Modem BBS\nsecond line\n", Padded("The Rusty Modem BBS")},
      {"The Rusty Modem BBS\rsecond line\r", Padded("The Rusty Modem BBS")},
      {"One\n\rTwo\r\n", Padded("One")},
      {"\nSecond\n", Padded("")},
      {"ab\032cd\nef\n", Padded("ab")},
      {Text(70, 'a') + "\n" + Text(40, 'b') + "\n", Text(63, 'a')},
      {"  Kept  As\tIs \xdb\r\n", Padded("  Kept  As\tIs \xdb")},
      {Text("A\0B\r\n", 5), Padded(Text("A\0B", 3))},
      {"CR only\rLF after\n", Padded("CR only")},
  };
  for (const auto& c : cases) {
    WriteFile("LISTPAGE.CNF", c.Content);
    const Text title = Title();
    EXPECT_EQ(title.size(), 63u);
    EXPECT_EQ(title, c.Title) << c.Content;
  }
}

TEST_F(ConfigurationTest, NameInAnyLetterCase) {
  WriteFile("listpage.Cnf", "Board\r\n");
  EXPECT_EQ(Title(), Padded("Board"));
}

TEST_F(ConfigurationTest, UnreadableFileGivesBlanks) {
  EXPECT_EQ(Title(), Padded(""));  // missing
  ASSERT_EQ(mkfifo("LISTPAGE.CNF", 0666), 0);
  EXPECT_EQ(Title(), Padded(""));  // a FIFO without a writer is not waited for
  // The name must be free again before mkdir can use it.
  ASSERT_EQ(unlink("LISTPAGE.CNF"), 0);
  ASSERT_EQ(mkdir("LISTPAGE.CNF", 0777), 0);
  EXPECT_EQ(Title(), Padded(""));
}

}  // namespace
