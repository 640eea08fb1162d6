#include "board/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Each as DOSBox 0.74 read it (`type NAME` of a host file of that name).
TEST(DosNames, ANameOfAPathAsDosReadsIt) {
  const struct {
    const char* Written;
    DosNameKind Kind;
    const char* Read;
  } cases[] = {
      {"DIR1", DosNameKind::Name, "DIR1"},
      {"LONGLISTING", DosNameKind::Name, "LONGLIST"},
      {"README.TEXT", DosNameKind::Name, "README.TEX"},
      {"ABCDEFGHIJ.TXTX", DosNameKind::Name, "ABCDEFGH.TXT"},
      {"MY FILES", DosNameKind::Name, "MYFILES"},
      {"DIR1 .TXT", DosNameKind::Name, "DIR1.TXT"},
      {"DIR1 ", DosNameKind::Name, "DIR1"},
      {"DIR1.", DosNameKind::Name, "DIR1"},
      {".HIDDEN", DosNameKind::Name, ".HID"},
      {"SHAREW~10", DosNameKind::Name, "SHAREW~1"},
      {"lower", DosNameKind::Name, "lower"},  // matched in any case later
      {"\xe9t\xe9", DosNameKind::Name, "\xe9t\xe9"},
      {"   ", DosNameKind::Name, ""},
      {".", DosNameKind::Here, "."},
      {"..", DosNameKind::Up, ".."},
      {" .. ", DosNameKind::Up, ".."},
      {"A.B.C", DosNameKind::Refused, "A.B.C"},
      {"NAME..", DosNameKind::Refused, "NAME.."},
      {"DIR1. .", DosNameKind::Refused, "DIR1.."},
      {"DIR1.TXT.", DosNameKind::Refused, "DIR1.TXT."},
      {"...", DosNameKind::Refused, "..."},
      {"D*", DosNameKind::Wildcard, ""},
      {"DIR?", DosNameKind::Wildcard, ""},
  };
  for (const auto& c : cases) {
    std::string read;
    EXPECT_EQ(ReadDosName(c.Written, read), c.Kind) << c.Written;
    if (c.Kind != DosNameKind::Wildcard) {
      EXPECT_EQ(read, c.Read) << c.Written;
    }
  }
}

// Each as DOSBox 0.74 listed it (`dir` of a folder holding the host name).
TEST(DosNames, TheDosNameOfAHostName) {
  const struct {
    const char* Host;
    const char* Dos;  // an alias of number 1 where it needs one
  } cases[] = {
      {"DIR1", "DIR1"},
      {"lower.txt", "LOWER.TXT"},
      {"Mixed", "MIXED"},
      {"a+b", "A+B"},
      {"dir2.", "DIR2"},
      {"m\xc3\xbcsik", "M\xc3\xbcSIK"},
      {".x", ".X"},
      {"LONGLISTING", "LONGLI~1"},
      {"Shareware Games", "SHAREW~1"},
      {"MY FILES", "MYFILE~1"},
      {"dir3 ", "DIR3~1"},
      {"SHORT.TX ", "SHORT~1.TX"},
      {"Long Name.text", "LONGNA~1.TEX"},
      {"my.long.name.txt", "MY~1.TXT"},
      {"x.y z", "X~1.YZ"},
      {"a b.c.d", "AB~1.D"},
      {".hidden", "HIDDEN~1"},
      {"Long 1..", "LONG1~1"},
      {"Long+Name+Here", "LONG+N~1"},
      {"M\xc3\xbcsikst\xc3\xbc"
       "cke",
       "M\xc3\xbcSIK~1"},
  };
  for (const auto& c : cases) {
    std::string dos;
    if (!ShortNameOf(c.Host, dos)) {
      std::string base;
      std::string extension;
      AliasParts(c.Host, base, extension);
      dos = AliasOf(base, extension, 1);
    }
    EXPECT_EQ(dos, c.Dos) << c.Host;
  }
}

// The DOS names of each folder, its names in the order it lists them, as
// DOSBox 0.74 answered `type` of each alias.
TEST(DosNames, AliasesAreNumberedInTheFoldersOrder) {
  const struct {
    std::vector<std::string_view> Names;  // in the folder's order
    const char* DosName;
    const char* Answer;  // the name that answers; "" for none
    bool Alike;
    bool Several;
  } cases[] = {
      {{"Shareware Other", "Shareware Games"}, "SHAREW~1", "Shareware Other", true, false},
      {{"Shareware Other", "Shareware Games"}, "SHAREW~2", "Shareware Games", true, false},
      {{"LONGLISTING", "DIR1"}, "LONGLI~1", "LONGLISTING", false, false},
      // The numbers count by the six bytes, whatever follows them.
      {{"Long Name.text", "Long Name.doc1", "LONGNA~1.TEX", "longname.xyzw"},
       "LONGNA~2.DOC",
       "Long Name.doc1",
       true,
       false},
      // A name with a "~" whose DOS name an alias took before it gets one.
      {{"Long Name.text", "Long Name.doc1", "LONGNA~1.TEX", "longname.xyzw"},
       "LONGNA~3.TEX",
       "LONGNA~1.TEX",
       true,
       false},
      {{"Long Name.text", "Long Name.doc1", "LONGNA~1.TEX", "longname.xyzw"},
       "LONGNA~1.TEX",
       "Long Name.text",
       true,
       false},
      {{"Shareware Games", "SHAREW~1"}, "SHAREW~2", "SHAREW~1", true, false},
      // One before the alias keeps its name, and both answer to it.
      {{"SHAREW~1", "Shareware X"}, "SHAREW~1", "SHAREW~1", false, true},
      // A name that another holds in another case.
      {{"dir1", "DIR1"}, "DIR1~1", "DIR1", false, false},
      {{"dir2.", "x"}, "DIR2", "dir2.", false, false},
      // Past nine the six bytes make room for the number.
      {{"Shareware 01", "Shareware 02", "Shareware 03", "Shareware 04", "Shareware 05",
        "Shareware 06", "Shareware 07", "Shareware 08", "Shareware 09", "Shareware 10",
        "Shareware 11"},
       "SHARE~10",
       "Shareware 10",
       true,
       false},
      {{"DIR1", "lower"}, "DIR1", "", false, false},  // its own name: no answer needed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.DosName);
    DosNameTable table;
    MakeDosNameTable(c.Names, table);
    const auto found = table.Answers.find(c.DosName);
    if (*c.Answer == '\0') {
      EXPECT_EQ(found, table.Answers.end());
      continue;
    }
    ASSERT_NE(found, table.Answers.end());
    EXPECT_EQ(c.Names[found->second.Entry], c.Answer);
    EXPECT_EQ(found->second.Alike, c.Alike);
    EXPECT_EQ(found->second.Several, c.Several);
  }
}

}  // namespace
