#include "tools/check_warnings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// Every kind has a name of its own, and the manual says what it means and
// what a sysop does about it under that name.
TEST(CheckWarnings, EveryKindIsNamedOnceAndInTheManual) {
  std::ifstream file(LISTPAGE_CHECK_MANUAL);
  std::stringstream manual;
  manual << file.rdbuf();
  // The section of the warnings, each name a word of its own.
  std::string section = manual.str();
  ASSERT_NE(section.find(".SH WARNINGS"), std::string::npos);
  section = section.substr(section.find(".SH WARNINGS"));
  section = section.substr(0, section.find(".SH ACCEPTED WARNINGS"));
  for (char& c : section) {
    if (c == '\n' || c == '"' || c == ',') c = ' ';
  }
  std::set<std::string> names;
  for (size_t i = 0; i < WarningKinds().size(); ++i) {
    const WarningKindInfo& info = WarningKinds()[i];
    SCOPED_TRACE(info.Name);
    EXPECT_EQ(static_cast<size_t>(info.Kind), i);
    EXPECT_TRUE(names.insert(info.Name).second);
    EXPECT_NE(section.find(" " + std::string(info.Name) + " "), std::string::npos);
    // What makes the menu worse is never quieted.
    EXPECT_TRUE(info.Status == 1 || !info.MayBeAccepted);
  }
}

TEST(CheckWarnings, AcceptedWarningsMatchTheirConferenceKindAndText) {
  std::vector<CheckWarning> warnings = {
      MakeWarning(WarningKind::ListingMissing, "directory 7: listing \"DIR7\" is missing", 7),
      MakeWarning(WarningKind::RowEmptied, "directory 7 would fall", 7),
      MakeWarning(WarningKind::InvalidDate, "directory 2: 1 line", 2),
  };
  const std::string file =
      "# accepted\r\n"
      "\r\n" +
      AcceptedWarningKey(3, warnings[0]) + "\r\n" + AcceptedWarningKey(3, warnings[1]) + "\n" +
      AcceptedWarningKey(4, warnings[2]) + "\r";
  MarkAcceptedWarnings(3, ReadAcceptedWarnings(file), warnings);
  EXPECT_TRUE(warnings[0].Accepted);
  EXPECT_FALSE(warnings[1].Accepted);  // a kind never accepted
  EXPECT_FALSE(warnings[2].Accepted);  // another conference's
  EXPECT_EQ(WarningStatus(warnings), 2);
  EXPECT_EQ(OpenWarningCount(warnings), 2);
  EXPECT_EQ(AcceptedWarningKey(0, MakeWarning(WarningKind::CutLine, "a\tb\nc")),
            "0\tcut-at-8192\ta b c");
}

}  // namespace
