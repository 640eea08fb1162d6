// Runs the real listpage program on boards made to hurt it: records cut
// short or far too long, garbage bytes and NULs in every field, huge and
// negative numbers, record sizes of 0, 0x8000 and more, listings of binary
// junk, paths into missing folders, paths naming folders, devices, a FIFO,
// dangling and looping links, and a directory list of more records than the
// table can hold. The boards come from a fixed seed, so a failure names a
// board that the next run builds again.
//
// Every run must exit 0 and print nothing but its line ends, and afterwards
// the board may differ from before only by the menu file and the empty
// listings that the run had to create. listpage-check, run on each board
// first, must end normally with a JSON report and change nothing at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "bbsdata/command_line.h"
#include "bbsdata/conference_record.h"
#include "bbsdata/directory_list.h"
#include "board/dos_names.h"
#include "board/file_access.h"
#include "menu/menu_writer.h"
#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "tests/tree_snapshot.h"
#include "tools/board_builder.h"

namespace {

const std::string ListpageBinary = LISTPAGE_BINARY;
const std::string CheckBinary = LISTPAGE_CHECK_BINARY;

struct Random {
  std::mt19937 Engine;
  // Most boards are sound but for a few hostile parts, so that their runs get
  // to the scan and the menu; the others are hostile through and through.
  bool Wild = false;
  explicit Random(uint32_t seed) : Engine(seed) {}

  // 0 to n - 1.
  int Below(int n) { return static_cast<int>(Engine() % static_cast<uint32_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  // Whether this part of the board is a hostile one.
  bool Hostile() { return Below(4) < (Wild ? 3 : 1); }
  template <typename T>
  const T& Pick(const std::vector<T>& choices) {
    return choices[static_cast<size_t>(Below(static_cast<int>(choices.size())))];
  }
  Text Bytes(int n) {
    Text bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(Engine() & 0xFF));
    return bytes;
  }
  // Any bytes but those that would make a path leave the board: no
  // separator, no drive colon, no dot. NULs and blanks stay.
  Text NameBytes(int n) {
    Text bytes = Bytes(n);
    for (char& c : bytes) {
      if (c == '/' || c == '\\' || c == ':' || c == '.') c = 'x';
    }
    return bytes;
  }
};

// `value` in a field of `width` bytes, filled with blanks or NULs.
Text Field(const Text& value, size_t width, char fill) {
  Text field = value.substr(0, width);
  field.append(width - field.size(), fill);
  return field;
}

// The directory menu's size for a table of `rows` scanned rows: every field
// of a row has its full width, whatever it holds.
size_t MenuSize(int rows) {
  DirectoryTable table;
  SizeDirectoryTable(table, rows);
  DirectoryRow row;
  row.NumberText = "000";
  row.Description = Text(36, ' ');
  row.FilesText = Text(11, ' ');
  row.BytesText = Text(17, ' ');
  for (int r = 1; r <= rows; ++r) SetDirectoryRow(table, r, row);
  return MakeMenuText(table, Text(9, ' '), Text(15, ' ')).size();
}

bool IsMenuText(const std::string& content, int rows) {
  static const Text header = MakeMenuText(DirectoryTable(), "", "");
  return content.compare(0, header.size(), header) == 0 && content.size() == MenuSize(rows);
}

// The name of the file that a listing path may make a run create: its last
// component, after the scan's trimming, up to a NUL (which ends a path).
std::string LastComponent(const Text& path) {
  Text name = TrimBlanks(path);
  name = name.substr(0, name.find('\0'));
  // A separator at the end parts nothing.
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  const size_t separator = name.find_last_of("/\\");
  // The name as DOS reads it: the one a run makes.
  std::string read;
  ReadDosName(separator == Text::npos ? name : name.substr(separator + 1), read);
  return read;
}

// `text` with its unprintable bytes as \xNN, for a failure message.
std::string Shown(const Text& text) {
  std::string shown;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

// One hostile board in a folder, and the command line to run on it.
struct HostileBoard {
  std::string Folder;
  std::vector<std::string> Arguments;
  std::string Description;  // the choices made, for a failure
};

// The fixed parts every board has: folders, a FIFO, links, an old menu
// (Windows has no FIFOs, and no links without special rights: there the
// board goes without them).
void MakeFixtures(const std::string& folder) {
  for (const char* sub : {"pcb/gen", "pcb/dir", "pcb/folder"}) {
    std::filesystem::create_directories(folder + "/" + sub);
  }
  WriteFile(folder + "/pcb/gen/dirmenu", "the old menu\r\n");
  mkfifo((folder + "/pcb/fifo").c_str(), 0644);
#ifndef _WIN32
  std::filesystem::create_symlink("/dev/zero", folder + "/pcb/zero");
  std::filesystem::create_symlink("made-by-link", folder + "/pcb/dangling");
  std::filesystem::create_symlink("loop2", folder + "/pcb/loop1");
  std::filesystem::create_symlink("loop1", folder + "/pcb/loop2");
#endif
}

// A listing's bytes, of one of many kinds.
Text ListingContent(Random& random, std::string& kind) {
  static const std::vector<Text> sizes = {"12345", "0",        "-999999", "9999999", "  12 34",
                                          "+5",    "99999999", "",        "abc",     "2147483647"};
  static const std::vector<Text> dates = {"05-17-94", "01-01-80",  "12-31-79", "13-01-95",
                                          "02-29-96", "00-10-95",  "12/31/99", "1-5-95",
                                          "--------", "12-31-2065"};
  Text content;
  switch (random.Below(9)) {
    case 0:
      kind = "entries";
      for (int i = random.Below(50); i > 0; --i) {
        content += MakeListingEntry(random.NameBytes(8), random.Pick(sizes), random.Pick(dates),
                                    random.Bytes(random.Below(40))) +
                   "\r\n";
        if (random.OneIn(3)) content += Text(32, ' ') + "continued\r\n";
      }
      break;
    case 1:
      kind = "junk";
      content = random.Bytes(random.Below(20000));
      break;
    case 2:
      kind = "nuls";
      content = Text(static_cast<size_t>(random.Below(10000)), '\0');
      break;
    case 3:
      kind = "huge line";
      content = Text(static_cast<size_t>(20000 + random.Below(80000)), 'L');
      if (random.OneIn(2))
        content += "\r\n" + MakeListingEntry("A.ZIP", "1", "01-01-80", "x") + "\r\n";
      break;
    case 4:
      kind = "cr only";
      for (int i = random.Below(30); i > 0; --i) {
        content += MakeListingEntry("B.ZIP", random.Pick(sizes), random.Pick(dates), "y") + "\r";
      }
      break;
    case 5:
      kind = "chunk edges";
      for (int i = random.Below(4); i >= 0; --i) {
        content += Text(static_cast<size_t>(8188 + random.Below(6)), 'e') + "\r\n";
        content += MakeListingEntry("C.ZIP", "77", "06-01-95", "z") + "\r\n";
      }
      break;
    case 6:
      kind = "empty";
      break;
    case 7:
      kind = "over 2 GiB";
      for (int i = 0; i < 300; ++i)
        content += MakeListingEntry("D.ZIP", "9999999", "01-15-95", "") + "\r\n";
      break;
    default:
      kind = "entries with ctrl-z";
      content =
          MakeListingEntry("E.ZIP", "42", "06-01-95", "w") + "\r\n\x1a" + random.Bytes(3) + "\x1a";
      break;
  }
  return content;
}

// A listing path as a directory list or conference record holds it, in a
// field of `width` bytes.
Text ListingPath(Random& random, size_t width) {
  static const std::vector<Text> paths = {
      "C:\\PCB\\DIR\\L0",   "C:\\PCB\\DIR\\L1",
      "pcb/dir/l2",         "\\PCB\\DIR\\L3",
      "PCB\\DIR\\L4",       "C:\\PCB\\DIR\\NEW1",
      "C:\\PCB\\DIR\\New2", "C:\\PCB\\FOLDER",
      "C:\\PCB\\FIFO",      "C:\\PCB\\ZERO",
      "/dev/zero",          "/dev/null",
      "C:\\PCB\\DANGLING",  "C:\\PCB\\LOOP1",
      "C:\\NOWHERE\\X",     "",
      "C:\\PCB\\DIR\\",     "C:\\PCB\\CNAMES.DAT",
      "LISTPAGE.CNF",       "C:\\PCB\\DIR\\A-VERY-LONG-NAME-THAT-IS-CUT"};
  static const std::vector<Text> sound = {"C:\\PCB\\DIR\\L0", "C:\\PCB\\DIR\\L1", "pcb/dir/l2",
                                          "\\PCB\\DIR\\L3", "PCB\\DIR\\L4"};
  Text path;
  if (!random.Hostile()) {
    path = random.Pick(sound);
  } else if (random.OneIn(4)) {
    path = random.NameBytes(1 + random.Below(30));  // a garbage name in the board's folder
  } else if (random.OneIn(3)) {
    path = "  " + random.Pick(paths) + "  ";
  } else {
    path = random.Pick(paths);
  }
  return path.substr(0, width);
}

Text DirectoryListRecord(Random& random) {
  if (random.Hostile() && random.OneIn(4)) return random.NameBytes(96);
  const char fill = random.OneIn(2) ? ' ' : '\0';
  Text record = Field(ListingPath(random, 30), 30, fill);
  record += random.OneIn(2) ? random.Bytes(30) : Text(30, fill);
  const Text description = random.Hostile() ? random.Bytes(random.Below(40)) : Text("  Files  ");
  record += Field(description, 35, fill);
  record += random.Bytes(1);
  return record;
}

Text ConferenceImage(Random& random, std::string& kind) {
  static const std::vector<Text> lists = {
      "C:\\PCB\\DIR.LST", "pcb/dir.lst",   "C:\\PCB\\NONE.LST", "C:\\PCB\\FOLDER",
      "C:\\PCB\\FIFO",    "/dev/zero",     "C:\\PCB\\ZERO",     "",
      "LISTPAGE.CNF",     "C:\\PCB\\LOOP1"};
  static const std::vector<Text> menus = {"C:\\PCB\\GEN\\DIRMENU",
                                          "C:\\PCB\\GEN\\NEWMENU",
                                          "C:\\NOWHERE\\MENU",
                                          "/dev/null",
                                          "/dev/full",
                                          "/dev/zero",
                                          "C:\\PCB\\FIFO",
                                          "C:\\PCB\\FOLDER",
                                          "C:\\PCB\\GEN",
                                          "",
                                          "C:\\PCB\\DIR.LST",
                                          "C:\\PCB\\CNAMES.DAT",
                                          "C:\\PCB\\DIR\\L0",
                                          "C:\\PCB\\DANGLING",
                                          "C:\\PCB\\ZERO",
                                          "LISTPAGE.CNF",
                                          "C:\\PCB\\GEN\\DIRMENU\\SUB"};
  const char fill = random.OneIn(2) ? ' ' : '\0';
  Text image(548, fill);
  if (random.Hostile() && random.OneIn(4)) {
    kind += " garbage-record";
    return random.NameBytes(548);
  }
  const Text name = random.Hostile() ? random.Bytes(14) : Text("Main Board");
  Text list = "C:\\PCB\\DIR.LST";
  if (random.Hostile()) list = random.OneIn(5) ? random.NameBytes(33) : random.Pick(lists);
  Text menu = random.OneIn(2) ? "C:\\PCB\\GEN\\DIRMENU" : "C:\\PCB\\GEN\\NEWMENU";
  if (random.Hostile()) menu = random.OneIn(6) ? random.NameBytes(29) : random.Pick(menus);
  const Text upload = ListingPath(random, 29);
  image.replace(0, 14, Field(name, 14, fill));
  image.replace(156, 29, Field(upload, 29, fill));
  image.replace(453, 29, Field(menu, 29, fill));
  image.replace(482, 33, Field(list, 33, fill));
  if (random.OneIn(4)) image.replace(15, 100, random.Bytes(100));  // bytes nobody reads
  kind += " list=[" + list + "] menu=[" + menu + "]";
  return image;
}

// Whether the conference record that `arguments` select starts elsewhere than
// at one of the 548-byte records as they were written into `conferences`.
bool ReadsAcrossRecords(const Text& conferences, const std::vector<std::string>& arguments) {
  Text tail;
  for (const std::string& argument : arguments) tail += (tail.empty() ? "" : " ") + argument;
  int32_t number = 0;
  Text path;
  SplitCommandLine(tail, number, path);
  const auto byte = [&](size_t i) {
    return i < conferences.size() ? static_cast<unsigned char>(conferences[i]) : 0u;
  };
  const int16_t size = static_cast<int16_t>(byte(0) | (byte(1) << 8));
  const uint32_t offset = 2u + static_cast<uint32_t>(number) * static_cast<uint32_t>(int32_t{size});
  return offset < conferences.size() && (offset - 2) % 548 != 0;
}

HostileBoard MakeHostileBoard(Random& random, const std::string& folder, bool largestList) {
  HostileBoard board;
  board.Folder = folder;
  random.Wild = random.OneIn(3);
  MakeFixtures(folder);
  std::string& d = board.Description;
  d = random.Wild ? "wild" : "sound";

  // The configuration file.
  switch (largestList || !random.Hostile() ? 6 : random.Below(6)) {
    case 0:
      d += " cnf=junk";
      WriteFile(folder + "/LISTPAGE.CNF", random.NameBytes(random.Below(300)));
      break;
    case 1:
      d += " cnf=1MB-line";
      WriteFile(folder + "/LISTPAGE.CNF", Text(1 << 20, 'T'));
      break;
    case 2:
      d += " cnf=empty";
      WriteFile(folder + "/LISTPAGE.CNF", "");
      break;
    case 3:
      d += " cnf=lower-case";
      WriteFile(folder + "/listpage.cnf", "lower case\r\n");
      break;
    case 4:
      d += " cnf=folder";
      std::filesystem::create_directory(folder + "/LISTPAGE.CNF");
      break;
    case 5:
      d += " cnf=fifo";
      mkfifo((folder + "/LISTPAGE.CNF").c_str(), 0644);
      break;
    default:
      d += " cnf=title";
      WriteFile(folder + "/LISTPAGE.CNF", Text("Hostile\0Board\r\n", 15) + random.NameBytes(10));
      break;
  }

  // The listings.
  for (int k = 0; k < 5; ++k) {
    std::string kind;
    WriteFile(folder + "/pcb/dir/l" + std::to_string(k), ListingContent(random, kind));
    d += " l" + std::to_string(k) + "=" + kind;
  }
  if (random.OneIn(3)) chmod((folder + "/pcb/dir/l1").c_str(), 0444);

  // The directory list.
  Text list;
  if (largestList) {
    d += " dir.lst=32800-records";
    for (int i = 0; i < 32800; ++i) {
      list += i % 1000 == 0 ? DirectoryListRecord(random) : Field("", 96, ' ');
    }
  } else if (random.Hostile() && random.OneIn(4)) {
    d += " dir.lst=junk";
    list = random.NameBytes(random.Below(2000));
  } else {
    const int records = random.Below(40);
    for (int i = 0; i < records; ++i) list += DirectoryListRecord(random);
    if (random.OneIn(3)) list += random.Bytes(1 + random.Below(95));  // a record cut short
    d += " dir.lst=" + std::to_string(records) + "-records";
  }
  WriteFile(folder + "/pcb/dir.lst", list);

  if (largestList) {
    // A plain board around the list, so that the run gets to scan it.
    WriteFile(folder + "/LISTPAGE.CNF", "Largest\r\n");
    Text image(548, ' ');
    image.replace(0, 4, "Main");
    image.replace(156, 18, "C:\\PCB\\DIR\\UPLOADS");
    image.replace(453, 18, "C:\\PCB\\GEN\\DIRMENU");
    image.replace(482, 14, "C:\\PCB\\DIR.LST");
    WriteFile(folder + "/pcb/cnames.dat", Text("\x24\x02", 2) + image);
    board.Arguments = {"0", "C:\\PCB\\CNAMES.DAT"};
    return board;
  }

  // The conference file: a record size, then records, perhaps cut short.
  static const std::vector<int> sizes = {548, 548,    0,      1,      100,   547,
                                         549, 0x7FFF, 0x8000, 0x8224, 0xFFFF};
  int size = 548;
  if (random.Hostile()) size = random.OneIn(4) ? random.Below(0x10000) : random.Pick(sizes);
  Text conferences = {static_cast<char>(size & 0xFF), static_cast<char>(size >> 8)};
  d += " record-size=" + std::to_string(size);
  for (int c = 0; c < 3; ++c) conferences += ConferenceImage(random, d);
  if (random.Hostile() && random.OneIn(2)) {
    conferences.resize(static_cast<size_t>(random.Below(static_cast<int>(conferences.size()))));
    d += " cut-to=" + std::to_string(conferences.size());
  }
  if (random.Hostile() && random.OneIn(4)) {
    conferences = random.NameBytes(random.Below(3000));
    d += " cnames=junk";
  }

  // The command line.
  static const std::vector<std::string> numbers = {
      "0",   "1",  "2",           "-1",    "4294967296", "4294967297", "99999999999999999999",
      "abc", "+2", "-2147483648", "65535", "32768",      " 1",         "1 2"};
  static const std::vector<std::string> files = {"C:\\PCB\\CNAMES.DAT",
                                                 "pcb/cnames.dat",
                                                 "PCB\\CNAMES.DAT",
                                                 "/dev/zero",
                                                 "C:\\PCB\\ZERO",
                                                 "C:\\PCB\\FIFO",
                                                 "C:\\PCB\\FOLDER",
                                                 "C:\\PCB\\NONE.DAT",
                                                 "",
                                                 "C:\\PCB\\LOOP1",
                                                 "C:\\PCB\\CNAMES.DAT ",
                                                 "pcb\tcnames.dat",
                                                 std::string(5000, 'A'),
                                                 "C:\\PCB\\" + std::string(300, 'B') + "\\X"};
  std::string number = std::to_string(random.Below(3));
  if (random.Hostile())
    number = random.OneIn(4) ? std::to_string(random.Engine()) : random.Pick(numbers);
  board.Arguments.push_back(number);
  // The conference file most of the time: the rest of the run is the point.
  board.Arguments.push_back(random.Hostile() && random.OneIn(2) ? random.Pick(files)
                                                                : "C:\\PCB\\CNAMES.DAT");
  if (random.OneIn(5)) board.Arguments.push_back("extra");
  d += " args=[" + board.Arguments[0] + "|" + board.Arguments[1].substr(0, 40) + "]";

  // A record read across the records' boundaries takes its paths from any
  // bytes of the file, "\L0" out of "C:\PCB\DIR\L0" for one: that would name
  // a file outside the board. Such a file keeps no separator at all.
  if (ReadsAcrossRecords(conferences, board.Arguments)) {
    for (char& c : conferences) {
      if (c == '/' || c == '\\' || c == ':') c = 'x';
    }
    d += " unaligned";
  }
  WriteFile(folder + "/pcb/cnames.dat", conferences);
  return board;
}

// What a run on `board` will find: the names of the listings it reads and
// the number of rows of its table. The readers of the program itself, run on
// the board in this process before the run (whose menu may be written over
// the board's own files), tell which listing paths it takes.
struct BoardTable {
  std::set<std::string> ListingNames;
  int RowCount = 0;
};

BoardTable LoadBoardTable(const HostileBoard& board) {
  BoardTable found;
  InFolder inBoard(board.Folder);
  BoardFiles files(SystemHost());
  Text tail;
  for (const std::string& argument : board.Arguments) tail += (tail.empty() ? "" : " ") + argument;
  int32_t number = 0;
  Text conferenceFile;
  SplitCommandLine(tail, number, conferenceFile);
  if (FileExists(files, "LISTPAGE.CNF") && FileExists(files, conferenceFile)) {
    ConferenceRecord record;
    LoadConferenceRecord(files, conferenceFile, number, record);
    DirectoryTable table;
    LoadDirectoryList(files, record.DirectoryListPath, record.UploadListingPath, table);
    for (int r = 1; r <= table.RowCount; ++r) {
      found.ListingNames.insert(LastComponent(table.ListingPath(r)));
    }
    found.RowCount = table.RowCount;
  }
  return found;
}

int ModeOf(const std::string& entry) {
  return std::stoi(entry.substr(0, entry.find(':')));
}

// What a run may have done to the board: replaced or made the menu (one file
// whose content is a whole menu; an existing one keeps its mode) and created
// empty listings named by the board's listing paths. Nothing else.
void ExpectOnlyMenuAndNewListings(const BoardTable& table, const TreeSnapshot& before,
                                  const TreeSnapshot& after) {
  int menus = 0;
  for (const auto& [path, change] : TreeChanges(before, after)) {
    SCOPED_TRACE(Shown(path) + " " + change);
    ASSERT_NE(change, "removed");
    const std::string& entry = after.at(path);
    const std::string content = entry.substr(entry.find(':') + 1);
    ASSERT_TRUE(S_ISREG(ModeOf(entry)));
    if (change == "changed") {
      EXPECT_EQ(ModeOf(entry), ModeOf(before.at(path)));
      EXPECT_TRUE(IsMenuText(content, table.RowCount)) << content.size() << " bytes";
      ++menus;
    } else if (content.empty()) {
      const std::string name = path.substr(path.rfind('/') + 1);
      EXPECT_TRUE(table.ListingNames.count(name)) << "an empty file that no listing path names";
    } else {
      EXPECT_TRUE(IsMenuText(content, table.RowCount)) << content.size() << " bytes";
      ++menus;
    }
  }
  EXPECT_LE(menus, 1);
}

// Runs listpage on a new hostile board; gives the board's menu file.
std::string RunOnHostileBoard(Random& random, bool largestList, int number) {
  TempFolder folder;
  const HostileBoard board = MakeHostileBoard(random, folder.Path(), largestList);
  SCOPED_TRACE("board " + std::to_string(number) + ": " + Shown(board.Description));
  // The checker first: it reads the same board and changes nothing at all.
  const TreeSnapshot untouched = SnapshotTree(board.Folder, true);
  std::vector<std::string> checkArguments = {"--json", "--"};
  checkArguments.insert(checkArguments.end(), board.Arguments.begin(), board.Arguments.end());
  const ProgramResult check = RunProgram(CheckBinary, checkArguments, board.Folder);
  EXPECT_GE(check.ExitStatus, 0);
  EXPECT_LE(check.ExitStatus, 2);
  EXPECT_EQ(check.Errors, "");
  const nlohmann::json report = nlohmann::json::parse(check.Output, nullptr, false);
  EXPECT_FALSE(report.is_discarded()) << Shown(check.Output.substr(0, 400));
  EXPECT_TRUE(TreeChanges(untouched, SnapshotTree(board.Folder, true)).empty());

  const BoardTable table = LoadBoardTable(board);
  const TreeSnapshot before = SnapshotTree(board.Folder);
  const ProgramResult result = RunProgram(ListpageBinary, board.Arguments, board.Folder);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.Errors, "");
  // Only line ends: one per table row up to ten, and one at the close.
  std::string lineEnds;
  while (lineEnds.size() < result.Output.size() && lineEnds.size() < 22) lineEnds += "\r\n";
  EXPECT_EQ(result.Output, lineEnds);
  ExpectOnlyMenuAndNewListings(table, before, SnapshotTree(board.Folder));
  return ReadWholeFile(board.Folder + "/pcb/gen/dirmenu");
}

// The names in a folder, not below it.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(HostileBoards, EveryRunEndsNormallyAndChangesOnlyTheMenu) {
  // Paths into "\NOWHERE" must stay unusable for the boards to stay harmless.
  ASSERT_FALSE(std::filesystem::exists("/NOWHERE"));
  // The boards name devices and rooted paths; nothing may appear beside them.
  const std::set<std::string> root = NamesIn("/");
  const std::set<std::string> devices = NamesIn("/dev");
  Random random(19940517);
  for (int number = 1; number <= 80; ++number) {
    RunOnHostileBoard(random, false, number);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(NamesIn("/"), root);
  EXPECT_EQ(NamesIn("/dev"), devices);
}

TEST(HostileBoards, MissingListingNamedInThreeSpellingsIsCreatedOnce) {
  // DOS names ignore letter case: the three rows name one missing listing,
  // which the first row creates and the other two then find.
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(BuildBoard(R"(board-title Spellings
conference-file pcb/cnames.dat
conference 0
  name Spellings
  upload-listing C:\PCB\DIR\New
  menu-file C:\PCB\GEN\DIRMENU
  directory-list C:\PCB\GEN\DIR.LST
directory-list pcb/gen/dir.lst
  C:\PCB\DIR\NEW | First spelling
  C:\PCB\DIR\new | Second spelling
listing pcb/dir/other
  | another listing in the same folder
)",
                         folder.Path(), error))
      << error;
  const TreeSnapshot before = SnapshotTree(folder.Path());
  const ProgramResult result =
      RunProgram(ListpageBinary, {"0", "C:\\PCB\\CNAMES.DAT"}, folder.Path());
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(TreeChanges(before, SnapshotTree(folder.Path())),
            (std::map<std::string, std::string>{{"/pcb/dir/NEW", "added"},
                                                {"/pcb/gen/DIRMENU", "added"}}));
}

TEST(HostileBoards, MissingListingNamedThroughALinkAndADotDotIsCreatedOnce) {
  // One folder reached as pcb/dir, through the link pcb/link and through
  // pcb/gen/..: its names are read through the link first, the missing
  // listing is then created through the first spelling that names it, and
  // the other two find that file rather than make one of their own, with
  // one thread or eight (whose workers look the names up while the run
  // creates the file), run after run.
  const struct {
    const char* Rows;
    const char* Made;
  } orders[] = {
      {"  pcb\\dir\\NEWA | created here\n  PCB\\LINK\\newa | through the link\n"
       "  PCB\\GEN\\..\\DIR\\newa | through the dot-dot\n",
       "/pcb/dir/NEWA"},
      {"  PCB\\LINK\\newa | created through the link\n  pcb\\dir\\NEWA | here\n"
       "  PCB\\GEN\\..\\DIR\\NewA | through the dot-dot\n",
       "/pcb/dir/newa"},
      {"  PCB\\GEN\\..\\DIR\\NewA | created through the dot-dot\n  PCB\\LINK\\newa | link\n"
       "  pcb\\dir\\NEWA | here\n",
       "/pcb/dir/NewA"},
  };
  for (const auto& order : orders) {
    for (const char* threads : {"1", "8"}) {
      for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(std::string(order.Made) + ", " + threads + " threads, round " +
                     std::to_string(round));
        TempFolder folder;
        std::string error;
        ASSERT_TRUE(BuildBoard(std::string(R"(board-title Spellings
conference-file pcb/cnames.dat
conference 0
  name Spellings
  upload-listing pcb\dir\other
  menu-file pcb\gen\dirmenu
  directory-list pcb\gen\dir.lst
listing pcb/dir/other
  | another listing in the same folder
directory-list pcb/gen/dir.lst
  PCB\LINK\OTHER | read through the link
  PCB\GEN\..\DIR\OTHER | read through the dot-dot
)") + order.Rows,
                               folder.Path(), error))
            << error;
        std::error_code linked;
        std::filesystem::create_directory_symlink("dir", folder.Path() + "/pcb/link", linked);
        if (linked) GTEST_SKIP() << "no symbolic links here";
        const TreeSnapshot before = SnapshotTree(folder.Path());
        setenv("LISTPAGE_THREADS", threads, 1);
        const ProgramResult result =
            RunProgram(ListpageBinary, {"0", "PCB\\CNAMES.DAT"}, folder.Path());
        unsetenv("LISTPAGE_THREADS");
        EXPECT_EQ(result.ExitStatus, 0);
        EXPECT_EQ(result.Errors, "");
        EXPECT_EQ(TreeChanges(before, SnapshotTree(folder.Path())),
                  (std::map<std::string, std::string>{{order.Made, "added"},
                                                      {"/pcb/gen/dirmenu", "added"}}));
      }
    }
  }
}

TEST(HostileBoards, DirectoryListOfMoreRecordsThanTheTableHolds) {
  // Every record is read up to the table's last row, the upload row after it.
  Random random(32767);
  EXPECT_EQ(RunOnHostileBoard(random, true, 0).size(), MenuSize(32767));
}

}  // namespace
