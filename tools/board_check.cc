#include "tools/board_check.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "bbsdata/board_drives.h"
#include "bbsdata/command_line.h"
#include "bbsdata/conference_record.h"
#include "bbsdata/configuration.h"
#include "bbsdata/directory_list.h"
#include "bbsdata/line_reader.h"
#include "board/dos_path.h"
#include "board/file_access.h"
#include "listing/listing_scan.h"
#include "menu/menu_writer.h"
#include "platform/host_path.h"
#include "records/directory_table.h"
#include "text/numbers.h"

namespace {

constexpr int32_t NotADate = -32768;

// A host path as the host writes it: Windows takes "/" and "\\" alike, and
// its users know only the backslash.
std::string HostSpelling(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

// The last field that listpage reads from a conference record, the
// directory list's path, ends at this offset.
constexpr int16_t RecordFieldsEnd = 482 + 33;

// Without its trailing blanks, or the filling dots that the run adds.
Text WithoutFilling(const Text& text, unsigned char filling) {
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) == filling) --end;
  return text.substr(0, end);
}

// The drive letter as the path writes it ("\\?\d:\X" names drive d:).
Text DriveOf(const Text& dosPath) {
  const char letter = DriveLetterOfPath(dosPath);
  if (letter == '\0') return Text();
  return dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath.substr(0, 1) : dosPath.substr(4, 1);
}

// The user the check acts as (listpage-check takes the run's user before
// it looks at anything), as a report names it.
Text RunUserText() {
  const RunUser user = PlanRunUser();
  if (user.Uid < 0) return "the user it runs as";
  const Text uid = "uid " + std::to_string(user.Uid);
  return user.Name.empty() ? uid : user.Name + " (" + uid + ")";
}

// Who may read the file at `hostPath`, for a report of one this user may
// not: "owned by uid 0 gid 0, mode 0600".
Text AccessText(Host& host, const std::string& hostPath) {
  const EntryFacts facts = host.Look(hostPath, LookAt::Target);
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(facts.Mode & 07777));
  return "owned by uid " + std::to_string(facts.Owner) + " gid " + std::to_string(facts.Group) +
         ", mode " + mode;
}

// Why a drive that the run needs is not ready.
Text NotReadyText(const DriveFacts& drive) {
  Text text = "drive " + Text(1, drive.Letter) + ":, which is not ready (";
  const Text mapping = drive.Source == DriveSource::None ? Text() : DriveMappingText(drive);
  switch (drive.WhyNotReady) {
    case NotReadyReason::DiskImage:
      text += mapping + " mounts a disk image there, which listpage cannot read";
      break;
    case NotReadyReason::NoDosboxFile:
      text += "LISTPAGE_DOSBOX_CONF names a DOSBox file that cannot be read, so no drive is known";
      break;
    case NotReadyReason::Empty:
      text += mapping + " names an empty folder: a drive with nothing on it, a disc not in";
      break;
    case NotReadyReason::NotMounted:
      text += mapping + " names a mount point (/etc/fstab) with nothing mounted on it";
      break;
    case NotReadyReason::Unreadable:
      text += mapping + " names a folder that " + RunUserText() + " may not read";
      break;
    case NotReadyReason::HostDrive:
      text += "no disc in it, a network drive that is not connected, or its folder has gone";
      break;
    case NotReadyReason::None:
    case NotReadyReason::NoFolder:
      text += drive.Source == DriveSource::None
                  ? Text(
                        "no disc in it, a network drive that is not connected, or its folder "
                        "has gone")
                  : mapping + " names a folder that does not exist";
      break;
  }
  return text + ")";
}

// Why a drive names no file: the host has no such drive (Windows), or it is
// neither mapped nor the board's own while other drives are mapped.
Text NoSuchDriveText(const DriveFacts& drive, char boardDrive,
                     const std::vector<DriveFacts>& mappings) {
  Text text = "drive " + Text(1, drive.Letter) + ":, which ";
#ifdef _WIN32
  (void)boardDrive;
  (void)mappings;
  text += "this machine does not have";
#else
  text += "is neither mapped nor the board's own drive (" + Text(1, boardDrive) + ":) while ";
  for (size_t i = 0; i < mappings.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == mappings.size() ? " and " : ", ") + mappings[i].Variable;
  }
  text += mappings.size() == 1 ? " is set" : " are set";
#endif
  return text;
}

// How the path rules found the host path, in the words of a report.
Text Resolution(const Text& dosPath, const ResolvedPath& resolved) {
  if (dosPath.empty()) return Text();
  // A path from the root without a letter is on the board's own drive.
  const Text drive =
      resolved.Drive.Letter != '\0' ? Text(1, resolved.Drive.Letter) : DriveOf(dosPath);
  const Text driveName = drive.empty() ? Text("the drive") : "drive " + drive + ":";
  switch (resolved.Route) {
    case PathRoute::Relative:
      return "relative to the current folder";
    case PathRoute::HostAbsolute:
#ifdef _WIN32
      // The board's own path is the Windows path: nothing to explain.
      return resolved.DriveMissing ? driveName + " not ready" : Text();
#else
      return "a host path";
#endif
    case PathRoute::AncestorRule:
      return driveName + " unmapped";
    case PathRoute::DriveMapping:
      return driveName + " mapped by " + DriveMappingText(resolved.Drive) +
             (!resolved.DriveMissing                                ? ""
              : resolved.Drive.WhyNotReady == NotReadyReason::Empty ? ", an empty folder: not ready"
              : resolved.Drive.WhyNotReady == NotReadyReason::NotMounted
                  ? ", a mount point with nothing mounted: not ready"
              : resolved.Drive.WhyNotReady == NotReadyReason::Unreadable
                  ? ", a folder it may not read: not ready"
                  : ", which is no folder: not ready");
    case PathRoute::NoSuchDrive:
#ifdef _WIN32
      return driveName + " not on this machine: no file";
#else
      return driveName + " neither mapped nor the board's own: no file";
#endif
  }
  return Text();
}

// The board's folders as a report names them.
Text BoardFolderText(BoardFiles& files) {
  Text text;
  for (const std::string& folder : BoardFolderList(files)) {
    if (!text.empty()) text += ", ";
    text += HostSpelling(folder);
  }
  return text.empty() ? Text("none") : text;
}

// Where `dosPath` leads and what the run's open finds there, by the run's
// own plan; `wouldCreate`, where given, tells whether the run creates it,
// and `madeOwner` whose the file it creates would be.
PathCheck CheckPath(BoardFiles& files, const Text& dosPath, bool* wouldCreate = nullptr,
                    MadeFileOwner* madeOwner = nullptr) {
  PathCheck path;
  path.DosPath = dosPath;
  const ListingOpenPlan plan = PlanListingOpen(files, dosPath);
  const ResolvedPath& resolved = plan.Resolved;
  path.HostPath = HostSpelling(resolved.HostPath);
  path.Resolution = Resolution(dosPath, resolved);
  path.Kind = plan.Kind;
  path.Drive = resolved.Drive;
  if (wouldCreate != nullptr) {
    *wouldCreate = plan.WouldCreate;
    NoteListingToBeMade(files, dosPath, plan);
  }
  if (madeOwner != nullptr && plan.WouldCreate) {
    *madeOwner = PlanMadeFileOwner(files.OnHost, resolved.HostPath);
  }
  path.OutsideBoard = plan.WhyNot == ListingRefusal::OutsideBoard;
  path.LinkOnTheWay = plan.WhyNot == ListingRefusal::LinkOnTheWay;
  path.OnReadOnlyDrive = plan.WhyNot == ListingRefusal::ReadOnlyDrive;
  ResolveDosPath(files.Folders, dosPath, path.NamesInSeveralCases, path.AliasesAlike);
  for (SeveralCases& several : path.NamesInSeveralCases) {
    for (NameInCase& entry : several.Entries) entry.HostPath = HostSpelling(entry.HostPath);
  }
  for (AliasAnswer& alias : path.AliasesAlike) alias.HostPath = HostSpelling(alias.HostPath);
  // An unmapped drive is looked for under the board (POSIX) or is the host's
  // own drive of that letter (Windows, where the path is a host path).
  const bool unmapped =
      resolved.Route == PathRoute::AncestorRule || resolved.Route == PathRoute::HostAbsolute;
  path.UnmappedDrive =
      unmapped && !DriveOf(dosPath).empty() && path.Kind == EntryKind::MissingFolder;
  return path;
}

int64_t ConferenceCountOf(int64_t fileLength, int16_t recordSize) {
  if (fileLength <= 2) return 0;
  // Every record that starts inside the file; with a size of 0 or less all
  // numbers but 0 lie outside it or select conference 0's bytes again.
  if (recordSize <= 0) return 1;
  return (fileLength - 2 + recordSize - 1) / recordSize;
}

// Decimal digits and nothing else: the only conference word whose number
// is plain to see ("O", "1O" and "0x1" run conferences 0, 1 and 0).
bool IsPlainNumber(const Text& word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The words of the command tail as listpage splits them (at every blank; a
// word in double quotes is one word).
std::vector<Text> Words(const Text& tail) {
  std::vector<Text> words;
  for (const CommandWord& word : SplitCommandWords(tail)) words.push_back(word.Word);
  return words;
}

// A drive and a name but not one backslash: what an unquoted shell word
// leaves of "C:\PCB\MAIN\CNAMES.@@@".
bool LooksLikeEatenBackslashes(const Text& path) {
  if (path.size() < 3 || path[1] != ':') return false;
  const char drive = path[0];
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return false;
  return path.find_first_of("\\/") == Text::npos;
}

// cmd.exe keeps single quotes as part of a word, and so does a POSIX shell
// given a path quoted twice.
#ifdef _WIN32
constexpr char SingleQuoteCause[] = "cmd.exe keeps single quotes as part of the word";
constexpr char SingleQuoteAdvice[] =
    "write the path without them (in double quotes where it holds a blank)";
#else
constexpr char SingleQuoteCause[] =
    "the quotes reached listpage as part of the word (quoted twice?)";
constexpr char SingleQuoteAdvice[] = "quote the path once";
#endif

void SplitCommandTail(BoardFiles& files, const Text& commandTail, BoardCheck& check) {
  check.CommandTail = commandTail;
  SplitCommandLine(commandTail, check.ConferenceNumber, check.ConferenceFilePath);
  const std::vector<Text> words = Words(commandTail);
  if (!words.empty()) check.NumberWord = words[0];
  std::vector<Text>& hints = check.CommandLineHints;
  if (words.empty()) {
    hints.push_back("no conference number and no conference file: listpage does nothing");
    return;
  }
  check.NumberWordIsPlain = IsPlainNumber(TrimBlanks(words[0]));
  if (words.size() == 1) {
    hints.push_back("no conference file after the conference number");
  } else if (check.ConferenceFilePath.empty()) {
    hints.push_back(
        "two blanks after the conference number: listpage takes the empty word "
        "between them as the conference file");
  }
  if (words.size() > 2) {
    Text rest;
    for (size_t i = 2; i < words.size(); ++i) {
      if (i > 2) rest += ' ';
      rest += words[i];
    }
    hints.push_back("listpage ignores everything after the second word (\"" + rest +
                    "\"): a path with a blank in it is cut there unless it is in double quotes");
  }
  const Text& path = check.ConferenceFilePath;
  if (!path.empty() && path.front() == '\'' && !FileExists(files, path)) {
    Text hint = "the conference file \"" + path +
                "\" begins with a single quote: " + SingleQuoteCause +
                ", so listpage finds no file of that name and does nothing; " + SingleQuoteAdvice;
#ifdef _WIN32
    if (path.size() > 2 && path.back() == '\'' && words.size() == 2) {
      hint += ", as in listpage " + std::to_string(check.ConferenceNumber) + " " +
              path.substr(1, path.size() - 2);
    }
#endif
    hints.push_back(hint);
  }
  if (LooksLikeEatenBackslashes(check.ConferenceFilePath) &&
      !FileExists(files, check.ConferenceFilePath)) {
    hints.push_back("\"" + check.ConferenceFilePath +
                    "\" looks like a DOS path whose backslashes the shell removed: quote it, as in "
                    "listpage " +
                    std::to_string(check.ConferenceNumber) + " 'C:\\PCB\\MAIN\\CNAMES.@@@'");
  }
}

void NoteLine(LineWarning& warning, int64_t lineNumber, std::string_view line) {
  if (warning.Count == 0)
    warning.FirstText = Text(line.substr(0, std::min<size_t>(line.size(), 31)));
  ++warning.Count;
  if (warning.FirstLines.size() < MaxWarningLines) warning.FirstLines.push_back(lineNumber);
}

bool IsBlankColumn(char c) {
  return c == ' ' || c == '\0' || c == '\t';
}

bool IsDigitAt(std::string_view line, size_t column) {
  return column <= line.size() && line[column - 1] >= '0' && line[column - 1] <= '9';
}

// What a file entry looks like, whatever its date: a name from column 1 and
// a number in the size columns (blanks, then digits that end at column 21,
// a blank or the end of the line after them). Headings, separators, blank
// lines and continuation lines (blanks, then text) have no such number.
bool LooksLikeFileEntry(std::string_view line) {
  if (line.size() < 21 || IsBlankColumn(line[0])) return false;
  if (line.size() > 21 && !IsBlankColumn(line[21])) return false;
  size_t column = 15;
  while (column <= 21 && IsBlankColumn(line[column - 1])) ++column;
  if (column > 21) return false;
  for (; column <= 21; ++column) {
    if (!IsDigitAt(line, column)) return false;
  }
  return true;
}

// Why a line that looks like a file entry is not counted.
LineWarningKind WhyNotCounted(std::string_view line) {
  if (line.size() < 31) return LineWarningKind::ShortLine;
  if (line[25] != '-' || line[28] != '-') return LineWarningKind::InvalidDate;
  return ListingDayNumber(line.substr(23, 8)) == NotADate ? LineWarningKind::InvalidDate
                                                          : LineWarningKind::DateBefore1980;
}

// The size reader takes digits that run on from column 15 leftwards as far
// as column 13: with a digit in column 12 as well, the size has more digits
// than it reads (4700372992 ending at column 21 counts as 700372992).
bool SizeMayBeCut(std::string_view line) {
  return IsDigitAt(line, 12) && IsDigitAt(line, 13) && IsDigitAt(line, 14) && IsDigitAt(line, 15);
}

// Whether a date that counts ("MM-DD-YY", the year as the window reads
// it) is a day of the calendar: the date reading takes any day from 01 to
// 31 in any month, so 02-30-97 counts as 2 March. Other forms than plain
// digits are not asked.
bool InCalendar(std::string_view date) {
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (i >= date.size() || date[i] < '0' || date[i] > '9') return true;
  }
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  const int day = (date[3] - '0') * 10 + (date[4] - '0');
  const int twoDigits = (date[6] - '0') * 10 + (date[7] - '0');
  const int year = twoDigits <= 68 ? 2000 + twoDigits : 1900 + twoDigits;
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month < 1 || month > 12) return true;
  return day <= Days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The first Ctrl-Z of a listing, met on `line`: where it stands, and
// whether the line would be an entry without it (a DOS editor's end of file
// with an upload appended after it).
void NoteCtrlZ(std::string_view line, int64_t lineNumber, ListingCtrlZ& z) {
  const size_t at = line.find('\x1a');
  if (at == std::string_view::npos) return;
  z.Line = lineNumber;
  z.Column = static_cast<int>(at + 1);
  std::string without(line.substr(0, std::min<size_t>(line.size(), ChunkSize)));
  without.erase(at, 1);
  if (without.find_first_not_of(" \t\x1a", at) != std::string::npos) ++z.LinesAfter;
  ListingCount scratch;
  z.HidesEntry = !IsFileEntry(line) && CountListingLine(without, scratch);
  z.LineText = Text(without.substr(0, std::min<size_t>(without.size(), 31)));
}

// Reads the listing as the scan does and counts what it counts, into the
// totals' DirFiles and DirBytes; notes the lines a sysop would want to see.
void ScanListing(BoardFiles& files, LineReader& reader, DirectoryCheck& directory,
                 ScanTotals& totals) {
  const Text& path = directory.Listing.DosPath;
  ListingCount count{totals.DirFiles, totals.DirBytes};
  int16_t endFlag = 0;
  int64_t lineNumber = 0;
  for (;;) {
    const std::string_view line = ReadLine(files, reader, path, endFlag);
    // The text that comes with the end is a last line without its line
    // end, or "" when the listing ended with one.
    if (endFlag == 0 || !line.empty()) {
      ++lineNumber;
      if (line.size() >= static_cast<size_t>(ChunkSize)) {
        NoteLine(directory.Warnings[static_cast<int>(LineWarningKind::CutLine)], lineNumber, line);
      }
      ListingCtrlZ& z = directory.CtrlZ;
      const bool afterCtrlZ = z.Line > 0;
      if (afterCtrlZ && line.find_first_not_of(" \t\x1a") != std::string_view::npos) {
        ++z.LinesAfter;
      }
      if (!afterCtrlZ) NoteCtrlZ(line, lineNumber, z);
      if (CountListingLine(line, count)) {
        if (afterCtrlZ) ++z.EntriesAfter;
        if (SizeMayBeCut(line)) {
          NoteLine(directory.Warnings[static_cast<int>(LineWarningKind::CutSize)], lineNumber,
                   line);
        }
        if (!InCalendar(line.substr(23, 8))) {
          NoteLine(directory.Warnings[static_cast<int>(LineWarningKind::NotInCalendar)], lineNumber,
                   line);
        }
      } else if (LooksLikeFileEntry(line)) {
        NoteLine(directory.Warnings[static_cast<int>(WhyNotCounted(line))], lineNumber, line);
      } else {
        ++directory.OtherLines;
      }
    }
    if (endFlag != 0) break;
  }
  totals.DirFiles = count.Files;
  totals.DirBytes = count.Bytes;
  directory.Lines = lineNumber;
  directory.Files = totals.DirFiles;
  directory.Bytes = totals.DirBytes;
}

Text Plural(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

Text DirectoryName(const DirectoryCheck& directory) {
  return directory.IsUploadRow
             ? Text("the upload listing (row " + std::to_string(directory.Number) + ")")
             : "directory " + std::to_string(directory.Number);
}

Text LineList(const LineWarning& warning) {
  Text list;
  for (int64_t line : warning.FirstLines) {
    if (!list.empty()) list += ", ";
    list += std::to_string(line);
  }
  if (warning.Count > static_cast<int64_t>(warning.FirstLines.size())) list += ", ...";
  return list;
}

Text EntrySize(const EntryFacts& facts) {
  switch (facts.Kind) {
    case FileType::RegularFile:
      return Plural(facts.Length, "byte", "bytes");
    case FileType::Folder:
      return "a folder";
    case FileType::None:
      return "a link to nothing";
    default:
      return "a device or FIFO";
  }
}

// A path whose names its folders hold in several letter cases: every
// spelling, and the one that listpage `uses` (reads, writes).
void NoteSeveralCases(const Text& what, const PathCheck& path, const char* uses,
                      std::vector<CheckWarning>& warnings, int row = 0) {
  for (const SeveralCases& several : path.NamesInSeveralCases) {
    Text names;
    for (const NameInCase& entry : several.Entries) {
      if (!names.empty()) names += ", ";
      names += entry.HostPath + " (" + EntrySize(entry.Facts) + ")";
    }
    const std::string& taken = several.Entries[several.Taken].HostPath;
    warnings.push_back(
        MakeWarning(WarningKind::SeveralCases,
                    what + " \"" + path.DosPath + "\" answers to " +
                        std::to_string(several.Entries.size()) +
                        " names that differ only in letter case: " + names + "; listpage " +
                        (taken == path.HostPath ? uses : "goes through") + " " + taken,
                    row, path.DosPath)
            .Number("names", static_cast<int64_t>(several.Entries.size()))
            .Host("taken", taken));
  }
}

// The names of `path` that an alias of the emulator's found, where the
// emulator may give the alias to another name.
void NoteAliasesAlike(const Text& what, const PathCheck& path, std::vector<CheckWarning>& warnings,
                      int row = 0) {
  for (const AliasAnswer& alias : path.AliasesAlike) {
    Text names;
    for (size_t i = 0; i < alias.Names.size(); ++i) {
      names += (i == 0                        ? "\""
                : i + 1 == alias.Names.size() ? "\" and \""
                                              : "\", \"") +
               alias.Names[i];
    }
    names += "\"";
    warnings.push_back(MakeWarning(
        WarningKind::AliasesAlike,
        what + " \"" + path.DosPath + "\" takes " + alias.HostPath + " by the DOS name " +
            alias.DosName +
            (alias.Several
                 ? ", which " + names +
                       " all answer to: which one DOSBox opens is not sure; give them names of 8.3 "
                       "letters"
                 : "; " + names +
                       " alias alike, and which gets which number hangs on the order their folder "
                       "lists them, which changes as names come and go: give them names of 8.3 "
                       "letters"),
        row, path.DosPath));
    warnings.back().Board("dos_name", alias.DosName).Host("taken", alias.HostPath);
  }
}

// A path and where it leads: the host path, or where there is none, how the
// path rules came to nothing (the drive, its variable and its folder).
Text Where(const PathCheck& path) {
  return "\"" + path.DosPath + "\" (" +
         (path.HostPath.empty() ? path.Resolution : Text(path.HostPath)) + ")";
}

// What a file that is there and cannot be read does to the run, as a
// report says it; "" for a file that can be read.
Text UnreadableText(Host& host, const char* what, const PathCheck& path) {
  if (path.Kind != EntryKind::Unreadable) return Text();
  return Text(what) + " " + Where(path) + " cannot be read by " + RunUserText() + " (it is " +
         AccessText(host, path.HostPath) + ")";
}

// What to do about a listing on a drive that has no folder behind it.
#ifdef _WIN32
constexpr char UnmappedDriveAdvice[] = ": is a folder of this machine, map it: set LISTPAGE_DRIVE_";
#else
constexpr char UnmappedDriveAdvice[] = ": is elsewhere on this host, map it: LISTPAGE_DRIVE_";
#endif

// The first folder on the way to `hostPath` that the run's user may not
// search or whose names it may not read (listpage matches names in any
// letter case, so it reads them); "" when there is none.
std::string FolderClosedOnTheWay(Host& host, const std::string& hostPath, bool& search) {
#ifdef _WIN32
  // Windows grants a folder's search and listing by its ACL, which the
  // open itself asks; a folder's read bits say nothing of it.
  static_cast<void>(host);
  static_cast<void>(hostPath);
  static_cast<void>(search);
  return std::string();
#endif
  const HostConventions conventions = host.Conventions();
  std::string folder = FolderOfHostPath(conventions, hostPath);
  std::vector<std::string> way;
  while (!folder.empty()) {
    way.push_back(folder);
    const std::string above = FolderOfHostPath(conventions, folder);
    if (above == folder || above.size() >= folder.size()) break;
    folder = above;
  }
  for (auto it = way.rbegin(); it != way.rend(); ++it) {
    if (host.Look(*it, LookAt::Target).Kind != FileType::Folder) return std::string();
    search = !host.MayAccess(*it, Permission::Search);
    if (search || !host.MayAccess(*it, Permission::Read)) return *it;
  }
  return std::string();
}

void NoteDirectoryWarnings(BoardFiles& files, const DirectoryCheck& directory,
                           const BoardCheck& check, std::vector<CheckWarning>& warnings) {
  const Text name = DirectoryName(directory);
  const PathCheck& listing = directory.Listing;
  const Text where = Where(listing);
  const Text drive = Text(1, listing.Drive.Letter);
  const int row = directory.Number;
  const auto warn = [&](WarningKind kind, const Text& sentence) -> CheckWarning& {
    warnings.push_back(MakeWarning(kind, sentence, row, listing.DosPath));
    if (!listing.HostPath.empty()) warnings.back().Host("host_path", listing.HostPath);
    return warnings.back();
  };
  bool search = false;
  const std::string closed =
      listing.Kind == EntryKind::Missing || listing.Kind == EntryKind::MissingFolder
          ? FolderClosedOnTheWay(files.OnHost, listing.HostPath, search)
          : std::string();
  if (!closed.empty()) {
    warn(WarningKind::ListingUnsearchable,
         name + ": listing " + where + ": the folder " + HostSpelling(closed) +
             (search ? " cannot be searched by " : " cannot have its names read by ") +
             RunUserText() + " (it is " + AccessText(files.OnHost, closed) +
             "), so listpage cannot tell whether the listing is there; it counts 0 files")
        .Host("folder", HostSpelling(closed));
  } else {
    switch (listing.Kind) {
      case EntryKind::NoSuchDrive:
        warn(WarningKind::ListingNoSuchDrive,
             name + ": listing \"" + listing.DosPath + "\" is on " +
                 NoSuchDriveText(listing.Drive, check.BoardDrive, check.DriveMappings) +
                 ": it names no file; it counts 0 files; if drive " + drive + UnmappedDriveAdvice +
                 drive + "=FOLDER")
            .Board("drive", drive);
        break;
      case EntryKind::DriveNotReady:
        warn(WarningKind::ListingDriveNotReady,
             name + ": listing \"" + listing.DosPath + "\" is on " + NotReadyText(listing.Drive) +
                 ": listpage stops before it creates or writes anything")
            .Board("drive", drive);
        break;
      case EntryKind::NoPath:
        warn(WarningKind::ListingNoPath, name + ": no listing path; it counts 0 files");
        break;
      case EntryKind::Missing:
        warn(WarningKind::ListingMissing,
             name + ": listing " + where + " is missing; " +
                 (directory.WouldCreate && !check.DriveNotReady
                      ? "listpage creates it empty" + MadeOwnerText(directory.MadeOwner)
                  : directory.WouldCreate
                      ? Text("listpage would create it empty, once the drive that is not ready "
                             "is back")
                  : listing.OutsideBoard
                      ? "it lies outside the board's folders (" + check.BoardFolders +
                            "); listpage makes nothing outside them and counts 0 files"
                  : listing.LinkOnTheWay
                      ? Text("a folder link on its way leads to another owner's folder or "
                             "out of the board's folders; listpage makes nothing through "
                             "it and counts 0 files")
                  : listing.OnReadOnlyDrive
                      ? "drive " + drive +
                            ": is a CD-ROM of the DOSBox file, where DOS makes no file; listpage "
                            "makes none either and counts 0 files"
                      : "listpage cannot create it and counts 0 files"));
        break;
      case EntryKind::MissingFolder:
        warn(WarningKind::ListingMissingFolder,
             name + ": listing " + where +
                 " is in a folder that does not exist; it counts 0 files" +
                 (listing.UnmappedDrive
                      ? "; if drive " + DriveOf(listing.DosPath) + UnmappedDriveAdvice +
                            DriveOf(listing.DosPath) + "=FOLDER"
                      : Text()));
        break;
      case EntryKind::BrokenLink:
        warn(WarningKind::ListingBrokenLink,
             name + ": listing " + where + " is a link to nothing; it counts 0 files");
        break;
      case EntryKind::Folder:
        warn(WarningKind::ListingFolder,
             name + ": listing " + where + " is a folder; it counts 0 files");
        break;
      case EntryKind::Device:
        warn(WarningKind::ListingDevice,
             name + ": listing " + where + " is a device or FIFO; it counts 0 files");
        break;
      case EntryKind::Unreadable:
        warn(WarningKind::ListingUnreadable,
             UnreadableText(files.OnHost, (name + ": listing").c_str(), listing) +
                 "; listpage writes no menu while it cannot be read");
        break;
      case EntryKind::RegularFile:
        break;
    }
  }
  NoteSeveralCases(name + ": listing", listing, "reads", warnings, row);
  NoteAliasesAlike(name + ": listing", listing, warnings, row);
  static const char* const WarningTexts[LineWarningKindCount][2] = {
      {"line with a date before 1980 is not counted",
       "lines with a date before 1980 are not counted"},
      {"line with an invalid date is not counted", "lines with an invalid date are not counted"},
      {"line shorter than 31 columns is not counted",
       "lines shorter than 31 columns are not counted"},
      {"line of 8192 characters or more is cut there",
       "lines of 8192 characters or more are cut there"},
      {"entry with size digits in column 12 is counted with only the digits from column 13",
       "entries with size digits in column 12 are counted with only the digits from column 13"},
      {"entry is counted with a date the calendar does not have (such as 02-30 or 04-31)",
       "entries are counted with dates the calendar does not have (such as 02-30 or 04-31)"},
  };
  for (int kind = 0; kind < LineWarningKindCount; ++kind) {
    const LineWarning& warning = directory.Warnings[static_cast<size_t>(kind)];
    if (warning.Count == 0) continue;
    Text sentence = name + " (" + listing.HostPath +
                    "): " + Plural(warning.Count, WarningTexts[kind][0], WarningTexts[kind][1]) +
                    ": line" + (warning.Count == 1 ? " " : "s ") + LineList(warning);
    if (kind != static_cast<int>(LineWarningKind::CutLine)) {
      sentence += " \"" + warning.FirstText + "\"";
    }
    CheckWarning& noted = warn(LineWarningKindOf(static_cast<LineWarningKind>(kind)), sentence);
    noted.Number("count", warning.Count);
    noted.Numbers("first_lines", warning.FirstLines);
    if (kind != static_cast<int>(LineWarningKind::CutLine))
      noted.Board("first_text", warning.FirstText);
  }
  if (directory.CtrlZ.Line > 0 && directory.CtrlZ.LinesAfter > 0) {
    const ListingCtrlZ& z = directory.CtrlZ;
    Text sentence =
        name + " (" + listing.HostPath + "): line " + std::to_string(z.Line) +
        " holds a Ctrl-Z at column " + std::to_string(z.Column) +
        ", where programs of DOS stop reading: the board shows callers nothing of the " +
        Plural(z.LinesAfter, "line", "lines") + " after it";
    if (z.EntriesAfter > 0) {
      sentence += " (" + Plural(z.EntriesAfter, "entry", "entries") + " that listpage counts)";
    }
    if (z.HidesEntry) {
      sentence += ", and the entry it stands in (\"" + z.LineText +
                  "\") is not counted; remove the Ctrl-Z from the listing";
    } else {
      sentence += "; remove the Ctrl-Z from the listing";
    }
    warn(WarningKind::CtrlZInListing, sentence)
        .Number("line", z.Line)
        .Number("column", z.Column)
        .Number("lines_after", z.LinesAfter)
        .Number("entries_after", z.EntriesAfter);
  }
}

// The bytes of a description that a caller's display acts on: PCBoard's
// colour codes (@X and two hex digits) and macros (@NAME@, @POS:40@), and
// escape sequences (ESC [ ... final byte, or ESC and one byte).
std::vector<DisplayCode> DisplayCodesOf(const Text& description) {
  std::vector<DisplayCode> codes;
  const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  const auto isMacro = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '_';
  };
  for (size_t i = 0; i < description.size(); ++i) {
    size_t end = i;
    if (description[i] == '\x1b') {
      end = i + 1;
      if (end < description.size() && description[end] == '[') {
        ++end;
        while (end < description.size() &&
               !(description[end] >= 0x40 && description[end] <= 0x7E)) {
          ++end;
        }
      }
      end = std::min(end + 1, description.size());
    } else if (description[i] == '@') {
      if (i + 3 < description.size() && (description[i + 1] == 'X' || description[i + 1] == 'x') &&
          isHex(description[i + 2]) && isHex(description[i + 3])) {
        end = i + 4;
      } else {
        size_t close = i + 1;
        while (close < description.size() && isMacro(description[close])) ++close;
        if (close < description.size() && description[close] == '@' && close > i + 1 &&
            std::isalpha(static_cast<unsigned char>(description[i + 1])) != 0) {
          end = close + 1;
        }
      }
    }
    if (end == i) continue;
    codes.push_back({static_cast<int>(i + 1), description.substr(i, end - i)});
    i = end - 1;
  }
  return codes;
}

void CheckDescription(DirectoryCheck& directory) {
  if (directory.IsUploadRow) return;
  const size_t ctrlZ = directory.Description.find('\x1a');
  directory.CtrlZColumn = ctrlZ == Text::npos ? 0 : static_cast<int>(ctrlZ + 1);
  directory.DisplayCodes = DisplayCodesOf(directory.Description);
}

// ESC spelled out, so that a report shows the sequence instead of acting on it.
Text ShownCode(const Text& code) {
  Text shown;
  for (char c : code) shown += c == '\x1b' ? Text("ESC") : Text(1, c);
  return shown;
}

// A colour code (@X and two hex digits): the board's own way of colouring a
// description. The cell border after the description sets its colours
// again, and the row's end is placed by column, so a colour code changes
// neither the box nor the row's width.
bool IsColourCode(const Text& code) {
  return code.size() == 4 && code[0] == '@' && (code[1] == 'X' || code[1] == 'x');
}

void NoteDescriptionWarnings(const DirectoryCheck& directory, bool menuEndsAtCtrlZ,
                             std::vector<CheckWarning>& warnings) {
  const Text name = DirectoryName(directory);
  const int row = directory.Number;
  if (directory.CtrlZColumn > 0) {
    warnings.push_back(
        MakeWarning(
            WarningKind::DescriptionCtrlZ,
            name + ": its description holds a Ctrl-Z at column " +
                std::to_string(directory.CtrlZColumn) +
                (menuEndsAtCtrlZ ? Text(", where a display file ends: callers see nothing of the "
                                        "menu after it")
                                 : Text(", which the menu shows as a blank")),
            row)
            .Number("column", directory.CtrlZColumn)
            .Number("menu_ends_there", menuEndsAtCtrlZ ? 1 : 0));
  }
  Text list;
  int64_t codes = 0;
  for (const DisplayCode& code : directory.DisplayCodes) {
    if (IsColourCode(code.Code)) continue;
    if (!list.empty()) list += ", ";
    list += "column " + std::to_string(code.Column) + " \"" + ShownCode(code.Code) + "\"";
    ++codes;
  }
  if (codes > 0) {
    warnings.push_back(
        MakeWarning(WarningKind::DescriptionCodes,
                    name + ": its description holds " +
                        Plural(codes, "@-code or escape sequence", "@-codes or escape sequences") +
                        " other than colour codes (" + list +
                        "): a caller's display moves, clears or fills in there, which may break "
                        "the row's box",
                    row)
            .Number("codes", codes)
            .Board("codes_at", list));
  }
}

// The conference file's length against its record size: the header and
// whole records, each large enough for the fields that listpage reads.
void CheckConferenceFileLayout(BoardCheck& check) {
  const int64_t length = check.ConferenceFileLength;
  const int16_t size = check.RecordSize;
  if (length < 2) return;  // no record size at all: nothing lies in the file
  check.RecordSizeHoldsFields = size >= RecordFieldsEnd;
  if (!check.RecordSizeHoldsFields) {
    check.Warnings.push_back(
        MakeWarning(
            WarningKind::RecordSize,
            "the conference file gives a record size of " + std::to_string(size) +
                " bytes, which no conference file has: the fields that listpage reads "
                "take " +
                std::to_string(RecordFieldsEnd) + " bytes of a record" +
                (size > 0 ? Text(", so they run into the next record")
                          : Text(", and every conference but 0 lies beyond the file or repeats "
                                 "it")),
            0, check.ConferenceFilePath)
            .Number("record_size", size)
            .Number("fields_end", RecordFieldsEnd));
    return;
  }
  check.ConferenceFileTail = (length - 2) % size;
  if (check.ConferenceFileTail == 0) return;
  check.Warnings.push_back(
      MakeWarning(WarningKind::ConferenceFileTail,
                  "the conference file's " + std::to_string(length) +
                      " bytes are not the 2-byte header and whole records of " +
                      std::to_string(size) + " bytes: listpage reads the last " +
                      Plural(check.ConferenceFileTail, "byte", "bytes") + " as conference " +
                      std::to_string((length - 2) / size) + ", a record cut short",
                  0, check.ConferenceFilePath)
          .Number("length", length)
          .Number("record_size", size)
          .Number("tail_bytes", check.ConferenceFileTail));
}

void CheckDirectoryListLength(int64_t length, BoardCheck& check) {
  check.DirectoryListTail = length % DirectoryListRecordSize;
  if (check.DirectoryListTail == 0) return;
  check.Warnings.push_back(
      MakeWarning(WarningKind::DirectoryListTail,
                  "the directory list \"" + check.DirectoryList.DosPath + "\" (" +
                      check.DirectoryList.HostPath + ") is " + std::to_string(length) +
                      " bytes, not whole records of " + std::to_string(DirectoryListRecordSize) +
                      ": listpage drops the last " +
                      Plural(check.DirectoryListTail, "byte", "bytes"),
                  0, check.DirectoryList.DosPath)
          .Number("length", length)
          .Number("tail_bytes", check.DirectoryListTail));
}

// Row numbers of four digits keep their last three in the menu.
void CheckRowNumbers(BoardCheck& check) {
  for (const DirectoryCheck& directory : check.Directories) {
    if (std::atoi(directory.NumberText.c_str()) == directory.Number) continue;
    check.RowNumbersWrap = true;
    check.Warnings.push_back(MakeWarning(WarningKind::RowNumbersWrap,
                                         "the menu has " +
                                             std::to_string(check.Directories.size()) +
                                             " rows: from row " + std::to_string(directory.Number) +
                                             " on its numbers keep only their last three digits (" +
                                             std::to_string(directory.Number) + " shows \"" +
                                             directory.NumberText + "\")",
                                         directory.Number)
                                 .Number("rows", static_cast<int64_t>(check.Directories.size())));
    return;
  }
}

// A conference word of anything but digits runs some other conference.
void CheckConferenceWord(BoardCheck& check) {
  if (check.NumberWord.empty()) return;
  if (!check.NumberWordIsPlain) {
    check.Warnings.push_back(
        MakeWarning(WarningKind::ConferenceWord,
                    "the conference word \"" + check.NumberWord +
                        "\" is not plain decimal digits: listpage takes conference " +
                        std::to_string(check.ConferenceNumber))
            .Board("word", check.NumberWord)
            .Number("conference", check.ConferenceNumber));
    return;
  }
  // Plain digits past a 32-bit number wrap around, as the DOS program's did.
  const size_t digits = check.NumberWord.find_first_not_of('0');
  const Text value = digits == Text::npos ? Text("0") : check.NumberWord.substr(digits);
  if (value == std::to_string(check.ConferenceNumber)) return;
  check.Warnings.push_back(
      MakeWarning(WarningKind::ConferenceNumberWraps,
                  "the conference number " + check.NumberWord +
                      " is too large for listpage, which reads it as a 32-bit number: it "
                      "wraps around and names conference " +
                      std::to_string(check.ConferenceNumber))
          .Board("word", check.NumberWord)
          .Number("conference", check.ConferenceNumber));
}

// Whether listpage, started in `folder`, would find its LISTPAGE.CNF there.
bool FolderHoldsConfiguration(BoardFiles& files, const std::filesystem::path& folder) {
  const std::string path = (folder / "LISTPAGE.CNF").string();
  // A host that matches letter case itself is asked as it is: a host path
  // with a drive letter would go through the board's drive mappings.
  if (files.OnHost.Conventions().NamesIgnoreCase) {
    return files.OnHost.Look(path, LookAt::Target).Kind == FileType::RegularFile;
  }
  // A host path from the root, matched in any letter case as listpage
  // matches the conference file's path typed on the host.
  BoardFiles typed(files.OnHost);
  TakeBoardDrive(typed.Folders, path);
  return FileExists(typed, path);
}

// The nearest folder above `folder` that holds LISTPAGE.CNF; "" when none does.
std::string NearestConfigurationAbove(BoardFiles& files, const std::string& folder) {
  std::filesystem::path path(folder);
  while (path.has_relative_path()) {
    path = path.parent_path();
    if (FolderHoldsConfiguration(files, path)) return path.string();
  }
  return std::string();
}

// The whole of a small file at a host path (at most `limit` bytes); false
// when there is none.
bool ReadSmallFile(Host& host, const std::string& hostPath, Text& bytes,
                   int64_t limit = int64_t{16} << 20) {
  HostError error = HostError::None;
  const int fd = host.Open(hostPath, OpenFor::Reading, error);
  if (fd < 0) return false;
  const EntryFacts facts = host.Describe(fd);
  const bool regular = facts.Kind == FileType::RegularFile && facts.Length <= limit;
  if (regular) {
    bytes.resize(static_cast<size_t>(facts.Length));
    bytes.resize(static_cast<size_t>(
        std::max<int64_t>(0, ReadAllAt(host, fd, 0, bytes.data(), facts.Length))));
  }
  host.Close(fd);
  return regular;
}

// The directory rows of the menu at `hostPath`, as the menu writer writes
// them; none for no file. Read from the host itself: the old menu is no
// input of the run's.
std::vector<MenuRowTexts> MenuFileRows(Host& host, const std::string& hostPath) {
  Text bytes;
  ReadSmallFile(host, hostPath, bytes, int64_t{64} << 20);
  return ReadMenuRows(bytes);
}

// The number a files or bytes text of a menu row shows: its digits, the
// commas between them left out; -1 for a text of anything else.
int64_t ShownNumber(const Text& text) {
  int64_t value = 0;
  bool digits = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (value > (int64_t{1} << 58)) return -1;
      value = value * 10 + (c - '0');
      digits = true;
    } else if (c != ',' && c != ' ' && c != '[' && c != ']') {
      return -1;
    }
  }
  return digits ? value : -1;
}

// What a row's listing is, as the cause of a row that falls.
Text FallCause(const DirectoryCheck& directory, const BoardCheck& check) {
  const PathCheck& listing = directory.Listing;
  switch (listing.Kind) {
    case EntryKind::RegularFile:
      break;
    case EntryKind::Missing:
      return "its listing " + Where(listing) + " is missing";
    case EntryKind::MissingFolder:
      return "its listing " + Where(listing) + " is in a folder that does not exist";
    case EntryKind::DriveNotReady:
      return "its listing \"" + listing.DosPath + "\" is on " + NotReadyText(listing.Drive);
    case EntryKind::NoSuchDrive:
      return "its listing \"" + listing.DosPath + "\" is on " +
             NoSuchDriveText(listing.Drive, check.BoardDrive, check.DriveMappings);
    case EntryKind::NoPath:
      return "the directory list names no listing for it";
    case EntryKind::Unreadable:
      return "its listing " + Where(listing) + " cannot be read";
    case EntryKind::BrokenLink:
      return "its listing " + Where(listing) + " is a link to nothing";
    case EntryKind::Folder:
      return "its listing " + Where(listing) + " is a folder";
    case EntryKind::Device:
      return "its listing " + Where(listing) + " is a device or FIFO";
  }
  if (directory.Lines == 0) {
    return "its listing " + Where(listing) +
           " is empty (0 bytes), as listpage makes a listing that it finds missing: an earlier "
           "run may have made it";
  }
  int64_t warned = 0;
  for (const LineWarning& w : directory.Warnings) warned += w.Count;
  return "its listing " + Where(listing) + " holds " + Plural(directory.Lines, "line", "lines") +
         ", of which " + std::to_string(directory.Files) + " count as entries" +
         (warned > 0 ? " (see the lines warned of)" : Text());
}

// Each directory's row against the row of the menu on disk with the same
// description (the same number first): a row whose files or bytes would
// fall to 0, or to less than half, is warned of. One that falls to 0 because its listing
// has gone (missing, emptied, unreachable) would make the menu worse.
void CompareWithMenuOnDisk(const std::vector<MenuRowTexts>& old, BoardCheck& check) {
  std::vector<bool> taken(old.size(), false);
  for (DirectoryCheck& directory : check.Directories) {
    // The upload listing empties as uploads are moved to their directories.
    if (directory.IsUploadRow) continue;
    const Text& description = directory.Description;
    size_t match = old.size();
    const size_t same = static_cast<size_t>(directory.Number - 1);
    if (same < old.size() && !taken[same] &&
        WithoutFilling(old[same].Description, 0xFA) == description) {
      match = same;
    } else {
      for (size_t i = 0; i < old.size() && match == old.size(); ++i) {
        if (!taken[i] && WithoutFilling(old[i].Description, 0xFA) == description) match = i;
      }
    }
    if (match == old.size()) continue;
    taken[match] = true;
    directory.OldFiles = ShownNumber(old[match].FilesText);
    directory.OldBytes = ShownNumber(old[match].BytesText);
    const int64_t files = ShownNumber("[" + directory.FilesField + "]");
    const int64_t bytes = ShownNumber("[" + directory.BytesField + "]");
    if (directory.OldFiles < 0 || directory.OldBytes < 0 || files < 0 || bytes < 0) continue;
    const bool filesFall = files == 0 ? directory.OldFiles > 0 : files * 2 < directory.OldFiles;
    const bool bytesFall = bytes == 0 ? directory.OldBytes > 0 : bytes * 2 < directory.OldBytes;
    if (!filesFall && !bytesFall) continue;
    const bool gone =
        files == 0 && (directory.Listing.Kind != EntryKind::RegularFile || directory.Lines == 0);
    const Text name = DirectoryName(directory);
    const auto counts = [](int64_t f, int64_t b) {
      const Text shownFiles = TrimBlanks(GroupedNumber(static_cast<double>(f)));
      const Text shownBytes = TrimBlanks(GroupedNumber(static_cast<double>(b)));
      return shownFiles + (f == 1 ? " file and " : " files and ") + shownBytes +
             (b == 1 ? " byte" : " bytes");
    };
    Text sentence = name + " (\"" + description + "\") would fall from " +
                    counts(directory.OldFiles, directory.OldBytes) + " in the menu on disk to " +
                    counts(files, bytes) + ": " + FallCause(directory, check);
    sentence += gone ? Text(
                           "; listpage would write the row with 0 files, so do not run it until "
                           "the listing is back (or run it by hand to take the row as it is)")
                     : Text();
    check.Warnings.push_back(MakeWarning(gone ? WarningKind::RowEmptied : WarningKind::RowFalls,
                                         sentence, directory.Number, directory.Listing.DosPath)
                                 .Number("old_files", directory.OldFiles)
                                 .Number("old_bytes", directory.OldBytes)
                                 .Number("files", files)
                                 .Number("bytes", bytes)
                                 .Board("cause", FallCause(directory, check)));
  }
}

// Temporary files beside the menu that runs never finished with.
void CheckLeftTemporaries(BoardFiles& files, const ReplacementPlan& plan, BoardCheck& check) {
  for (LeftTemporary& file : FindLeftTemporaries(files.OnHost, plan.TargetPath)) {
    const bool removes = RunRemovesTemporary(files.OnHost, plan, file);
    file.HostPath = HostSpelling(file.HostPath);
    check.LeftTemporaries.push_back({std::move(file), removes});
  }
  if (check.LeftTemporaries.empty()) return;
  Text listed;
  for (const TemporaryCheck& temporary : check.LeftTemporaries) {
    if (!listed.empty()) listed += ", ";
    listed += temporary.File.HostPath + " (" + Plural(temporary.File.Length, "byte", "bytes") +
              ", process " + std::to_string(temporary.File.ProcessId);
    if (temporary.RunRemoves.has_value()) {
      listed += *temporary.RunRemoves
                    ? ", gone: listpage removes it"
                    : ", which listpage leaves: still running or the menu not written";
    }
    listed += ")";
  }
  const size_t count = check.LeftTemporaries.size();
  check.Warnings.push_back(
      MakeWarning(WarningKind::LeftTemporary,
                  "beside the menu " +
                      Text(count == 1 ? "lies a temporary file"
                                      : std::to_string(count) + " temporary files lie") +
                      " of a run that never finished: " + listed)
          .Number("files", static_cast<int64_t>(count)));
}

// What the menu writer would do with the menu, by its own plan.
void PlanMenu(BoardFiles& files, const Text& menuFilePath, BoardCheck& check) {
  const ReplacementPlan plan = PlanMenuReplacement(files, menuFilePath);
  if (plan.Way != ReplacementWay::Leave) {
    const std::vector<MenuRowTexts> old = MenuFileRows(files.OnHost, plan.TargetPath);
    check.OldMenuRows = static_cast<int>(old.size());
    CompareWithMenuOnDisk(old, check);
  }
  CheckLeftTemporaries(files, plan, check);
  check.MenuLockedNow = HeldByAnotherRun(files.OnHost, plan);
  // A link to nothing has no target to show; its reason says so.
  if (plan.ThroughLink && plan.TargetPath != plan.HostPath) check.MenuLinkTarget = plan.TargetPath;
  switch (plan.Way) {
    case ReplacementWay::Replace:
      check.Menu = MenuAction::Replace;
      check.MenuMade = files.OnHost.Look(plan.TargetPath, LookAt::Target).Kind == FileType::None;
      if (check.MenuMade) check.MenuOwner = PlanMadeFileOwner(files.OnHost, plan.TargetPath);
      break;
    case ReplacementWay::InPlace:
      check.Menu = MenuAction::WriteInPlace;
      break;
    case ReplacementWay::Direct:
      check.Menu = MenuAction::WriteDevice;
      break;
    case ReplacementWay::Leave:
      check.Menu = MenuAction::Leave;
      break;
  }
  switch (plan.Reason) {
    case ReplacementReason::None:
      break;
    case ReplacementReason::HardLinks:
      check.MenuReason = "it has more than one hard link";
      break;
    case ReplacementReason::OwnerOrGroup:
      check.MenuReason = "a new file could not keep its owner and group";
      break;
    case ReplacementReason::FolderNotWritable:
      check.MenuReason = "its folder takes no temporary file";
      break;
    case ReplacementReason::Attributes:
      check.MenuReason = "a new file could not be given its ACL or extended attributes";
      break;
    case ReplacementReason::HeldOpen:
      check.MenuReason = "another program holds it open, so it cannot be replaced";
      break;
    case ReplacementReason::EmptyPath:
      check.MenuReason = "the conference record names no menu file";
      break;
    case ReplacementReason::MissingFolder:
      check.MenuReason = "the menu's folder does not exist";
      break;
    case ReplacementReason::Folder:
      check.MenuReason = "the menu path names a folder";
      break;
    case ReplacementReason::ReadOnly:
      check.MenuReason = "the menu file is read-only";
      break;
    case ReplacementReason::Unreadable:
      check.MenuReason =
          "the menu file would be written in place, but its old bytes cannot be read back";
      break;
    case ReplacementReason::DanglingLink:
      check.MenuReason = "the menu path is a link to nothing";
      break;
    case ReplacementReason::NoNewFile:
      check.MenuReason = "there is no menu file yet, and its folder takes no new file";
      break;
    case ReplacementReason::Device:
#ifdef _WIN32
      check.MenuReason = "the menu path names a device (CON, NUL, AUX, PRN, COM1-9, LPT1-9)";
#else
      check.MenuReason = "the menu path names a block device or socket";
#endif
      break;
    case ReplacementReason::AlteredName:
      check.MenuReason = "the menu's name ends in a dot or a blank, which Windows drops";
      break;
    case ReplacementReason::LinkToOtherOwner:
      check.MenuReason = "the menu path is a link to a file of another owner than the link's";
      break;
    case ReplacementReason::LinkOutsideFolders:
      check.MenuReason = "the menu path is a link that leads out of the board's folders (" +
                         BoardFolderText(files) + ") and out of the link's own folder";
      break;
    case ReplacementReason::OutsideBoard:
      check.MenuReason = "the menu path lies outside the board's folders (" +
                         BoardFolderText(files) + "), and listpage writes nothing outside them";
      break;
    case ReplacementReason::FolderLinkToOtherOwner:
      check.MenuReason = "the folder link " + HostSpelling(plan.Clash) +
                         " on the menu's way leads to a folder of another owner than the link's";
      break;
    case ReplacementReason::FolderLinkOutsideBoard:
      check.MenuReason = "the folder link " + HostSpelling(plan.Clash) +
                         " on the menu's way leads outside the board's folders (" +
                         BoardFolderText(files) + ")";
      break;
    case ReplacementReason::NamesAnInput:
      check.MenuReason = "the menu path names \"" + plan.Clash +
                         "\", a file the run reads; writing the menu there would replace it";
      break;
    case ReplacementReason::ReadOnlyDrive:
      check.MenuReason = "the menu file is on drive " + Text(1, check.MenuFile.Drive.Letter) +
                         ":, a CD-ROM of the DOSBox file, where DOS writes nothing";
      break;
  }
  if (check.MenuFile.Kind == EntryKind::NoSuchDrive) {
    check.MenuReason =
        "the menu file \"" + check.MenuFile.DosPath + "\" is on " +
        NoSuchDriveText(check.MenuFile.Drive, check.BoardDrive, check.DriveMappings) +
        ", so it names no file";
  }
}

// The board's file of accepted warnings, and the warnings it accepts.
void ReadAcceptedFile(BoardFiles& files, const std::string& acceptedPath, BoardCheck& check) {
  check.AcceptedHostPath = !acceptedPath.empty()
                               ? acceptedPath
                               : HostSpelling(check.CurrentFolder + HostSeparator +
                                              ResolveHostPath(files.Folders, AcceptedWarningsName));
  Text bytes;
  check.AcceptedFound = ReadSmallFile(files.OnHost, check.AcceptedHostPath, bytes);
  if (!check.AcceptedFound) return;
  MarkAcceptedWarnings(check.ConferenceNumber, ReadAcceptedWarnings(bytes), check.Warnings);
}

void Conclude(BoardCheck& check) {
  if (check.Outcome == RunOutcome::DoNothing) return;
  if (check.Menu == MenuAction::Leave) {
    check.Verdict = "listpage would write no menu: " + check.MenuReason;
    return;
  }
  const size_t rows = check.Directories.size();
  // The totals as the menu shows them.
  const Text files = check.TotalFilesField.empty() ? Text("0") : TrimBlanks(check.TotalFilesField);
  const Text bytes = check.TotalBytesField.empty() ? Text("0") : TrimBlanks(check.TotalBytesField);
  Text what = Plural(static_cast<int64_t>(rows), "row", "rows") + ", " + files +
              (files == "1" ? " file, " : " files, ") + bytes + (bytes == "1" ? " byte" : " bytes");
  const int64_t open = OpenWarningCount(check.Warnings);
  const int64_t accepted = static_cast<int64_t>(check.Warnings.size()) - open;
  const Text acceptedToo =
      accepted == 0 ? Text()
                    : " (and " + Plural(accepted, "accepted warning", "accepted warnings") + ")";
  switch (WarningStatus(check.Warnings)) {
    case 0:
      check.Outcome = RunOutcome::WriteMenu;
      check.Verdict = "listpage would write the menu: " + what + acceptedToo;
      break;
    case 1:
      check.Outcome = RunOutcome::WriteMenuWithWarnings;
      check.Verdict = "listpage would write the menu (" + what + "), with " +
                      Plural(open, "warning", "warnings") + acceptedToo;
      break;
    default: {
      int64_t worse = 0;
      for (const CheckWarning& warning : check.Warnings) worse += InfoOf(warning.Kind).Status == 2;
      check.Outcome = RunOutcome::WriteWorseMenu;
      check.Verdict = "listpage would write a worse menu (" + what +
                      "): " + Plural(worse, "row", "rows") +
                      " would lose the files of a listing that has gone; do not run it now";
      break;
    }
  }
}

}  // namespace

Text MadeOwnerText(const MadeFileOwner& owner) {
#ifdef _WIN32
  static_cast<void>(owner);
  return Text();
#else
  if (!owner.FolderOwner) return ", owned by the user it runs as";
  return ", owned by uid " + std::to_string(owner.Owner) + " and gid " +
         std::to_string(owner.Group) + ", its folder's owner and group";
#endif
}

Text DriveMappingText(const DriveFacts& drive) {
  if (drive.Source == DriveSource::Dosbox) {
    Text text =
        "line " + std::to_string(drive.DosboxLine) + " of the DOSBox file (" + drive.Value + ")";
    if (!drive.Folder.empty() && drive.Value.find(drive.Folder) == Text::npos) {
      text += " (the folder " + HostSpelling(drive.Folder) + ")";
    }
    return text;
  }
  Text text = drive.Variable + "=" + HostSpelling(drive.Value);
  if (drive.Folder != drive.Value) text += " (the folder " + HostSpelling(drive.Folder) + ")";
  return text;
}

// What the run takes from the DOSBox file, for the report.
void NoteDosboxFile(BoardFiles& files, BoardCheck& check) {
  const DosboxSetup* setup = DosboxFile(files.Folders);
  DosboxFileCheck& dosbox = check.Dosbox;
  if (setup == nullptr) return;
  dosbox.Named = true;
  dosbox.Path = HostSpelling(setup->Path);
  dosbox.Read = setup->Read;
  dosbox.HasAutoexec = setup->HasAutoexec;
  dosbox.NotTaken = setup->NotTaken;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const DosboxDrive& drive = setup->Drives[static_cast<size_t>(letter - 'A')];
    if (drive.Kind == DosboxDriveKind::None) continue;
    DosboxFileCheck::Mount mount{
        letter, drive.Line, drive.LineText, drive.Kind, HostSpelling(drive.Folder), Text()};
    for (const DriveFacts& mapped : check.DriveMappings) {
      if (mapped.Letter == letter && mapped.Source == DriveSource::Variable) {
        mount.Variable = mapped.Variable;
      }
    }
    dosbox.Mounts.push_back(std::move(mount));
    const DriveCurrentFolder current = CurrentFolderOfDrive(files.Folders, letter);
    if (current.Line == 0) continue;
    const bool runsThere =
        ResolveDosPath(files.Folders, Text(1, letter) + ":").Route == PathRoute::Relative;
    dosbox.CurrentFolders.push_back({letter, current.Folder, current.Line, runsThere});
  }
  if (!dosbox.Read) {
    check.Warnings.push_back(
        MakeWarning(WarningKind::DosboxFileUnreadable,
                    "LISTPAGE_DOSBOX_CONF names " + dosbox.Path +
                        ", which cannot be read: no drive is known, and a run that needs "
                        "one stops before it creates or writes anything")
            .Host("dosbox_file", dosbox.Path));
  } else if (!dosbox.HasAutoexec) {
    check.Warnings.push_back(MakeWarning(WarningKind::DosboxNoAutoexec,
                                         "the DOSBox file " + dosbox.Path +
                                             " has no [autoexec] section: it mounts no drive")
                                 .Host("dosbox_file", dosbox.Path));
  }
}

WarningKind LineWarningKindOf(LineWarningKind kind) {
  switch (kind) {
    case LineWarningKind::DateBefore1980:
      return WarningKind::DateBefore1980;
    case LineWarningKind::InvalidDate:
      return WarningKind::InvalidDate;
    case LineWarningKind::ShortLine:
      return WarningKind::ShortLine;
    case LineWarningKind::CutLine:
      return WarningKind::CutLine;
    case LineWarningKind::CutSize:
      return WarningKind::CutSize;
    case LineWarningKind::NotInCalendar:
      return WarningKind::NotInCalendar;
  }
  return WarningKind::InvalidDate;
}

void CheckConference(const Text& commandTail, BoardCheck& check, const std::string& acceptedPath) {
  // The check is a run of its own, with its own view of the board's files.
  BoardFiles files(SystemHost());
  check = BoardCheck();
  check.CurrentFolder = HostSpelling(files.OnHost.CurrentFolder());
  check.Outcome = RunOutcome::DoNothing;
  SplitCommandTail(files, commandTail, check);
  check.BoardDrive = TakeBoardDrive(files.Folders, check.ConferenceFilePath);
  check.DriveMappings = DriveMappings(files.Folders);
  NoteDosboxFile(files, check);

  check.ConfigurationHostPath = HostSpelling(check.CurrentFolder + HostSeparator +
                                             ResolveHostPath(files.Folders, "LISTPAGE.CNF"));
  check.ConfigurationFound = FileExists(files, "LISTPAGE.CNF");
  if (!check.ConfigurationFound) {
    check.NearestConfigurationFolder = NearestConfigurationAbove(files, check.CurrentFolder);
    check.Verdict =
        "listpage would do nothing: there is no LISTPAGE.CNF in " + check.CurrentFolder +
        (check.NearestConfigurationFolder.empty()
             ? Text(" nor in any folder above it; make one here whose first line is the board "
                    "title")
             : "; " + check.NearestConfigurationFolder +
                   " holds one, so run it there (a LISTPAGE.CNF here needs the board title as "
                   "its first line)");
    return;
  }
  CheckConferenceWord(check);
  ReadConfiguration(files, check.BoardTitle);
  check.BoardTitle = WithoutFilling(check.BoardTitle, ' ');

  check.ConferenceFile = CheckPath(files, check.ConferenceFilePath);
  NoteSeveralCases("the conference file", check.ConferenceFile, "reads", check.Warnings);
  NoteAliasesAlike("the conference file", check.ConferenceFile, check.Warnings);
  if (!FileExists(files, check.ConferenceFilePath)) {
    check.Verdict =
        check.ConferenceFilePath.empty()
            ? Text("listpage would do nothing: the command line names no conference file")
            : "listpage would do nothing: the conference file " + Where(check.ConferenceFile) +
                  " is no file";
    return;
  }
  // A file that is there and cannot be read is no empty file: the run stops.
  const Text unreadableConference =
      UnreadableText(files.OnHost, "the conference file", check.ConferenceFile);
  if (!unreadableConference.empty()) {
    check.Verdict =
        "listpage would do nothing: " + unreadableConference + "; every file stays as it was";
    return;
  }
  ConferenceFileHeader header;
  ReadConferenceFileHeader(files, check.ConferenceFilePath, header);
  check.ConferenceFileLength = header.FileLength;
  check.RecordSize = header.RecordSize;
  check.ConferenceCount = ConferenceCountOf(header.FileLength, header.RecordSize);
  check.RecordInFile =
      ConferenceRecordOffset(header.RecordSize, check.ConferenceNumber) < header.FileLength;
  CheckConferenceFileLayout(check);

  ConferenceRecord record;
  LoadConferenceRecord(files, check.ConferenceFilePath, check.ConferenceNumber, record);
  SettleBoardFolders(files, check.ConferenceFilePath, record.DirectoryListPath);
  NoteMenuFile(files, record.MenuFilePath);
  check.BoardFolders = BoardFolderText(files);
  check.RecordRead = true;
  check.ConferenceName = WithoutFilling(record.ConferenceName, 0xFA);
  check.DirectoryList = CheckPath(files, record.DirectoryListPath);
  check.UploadListing = CheckPath(files, TrimBlanks(record.UploadListingPath));
  check.MenuFile = CheckPath(files, record.MenuFilePath);
  NoteSeveralCases("the directory list", check.DirectoryList, "reads", check.Warnings);
  NoteSeveralCases("the menu file", check.MenuFile, "writes", check.Warnings);
  NoteAliasesAlike("the directory list", check.DirectoryList, check.Warnings);
  NoteAliasesAlike("the menu file", check.MenuFile, check.Warnings);
  if (!check.RecordInFile) {
    check.Warnings.push_back(
        MakeWarning(WarningKind::RecordBeyondFile,
                    "conference " + std::to_string(check.ConferenceNumber) +
                        " lies beyond the end of the conference file, which holds " +
                        Plural(check.ConferenceCount, "conference", "conferences") +
                        ": its name and paths are empty",
                    0, check.ConferenceFilePath)
            .Number("conference", check.ConferenceNumber)
            .Number("conferences", check.ConferenceCount));
  }

  DirectoryTable table;
  if (LoadDirectoryList(files, record.DirectoryListPath, record.UploadListingPath, table)) {
    check.DirectoryListLoaded = true;
    const int fd = OpenFileForReading(files, record.DirectoryListPath);
    const int64_t length = FileLength(files, fd);
    CloseFile(files, fd);
    check.DirectoryListRecords = length / DirectoryListRecordSize;
    CheckDirectoryListLength(length, check);
    if (check.DirectoryListRecords > MaxDirectoryListRecords) {
      check.Warnings.push_back(MakeWarning(WarningKind::DirectoryListLong,
                                           "the directory list holds " +
                                               std::to_string(check.DirectoryListRecords) +
                                               " records; listpage loads the first " +
                                               std::to_string(MaxDirectoryListRecords),
                                           0, check.DirectoryList.DosPath)
                                   .Number("records", check.DirectoryListRecords)
                                   .Number("loaded", MaxDirectoryListRecords));
    }
  } else if (check.RecordInFile) {
    check.Warnings.push_back(MakeWarning(
        WarningKind::NoDirectoryList,
        record.DirectoryListPath.empty()
            ? Text("the conference record names no directory list: the menu has no directories")
            : "the directory list " + Where(check.DirectoryList) +
                  " is no file: the menu has no directories",
        0, check.DirectoryList.DosPath));
  }

  // The run stops here when a drive it needs is not ready.
  const DriveStop stop = PlanDriveStop(files, record, table);
  check.DriveNotReady = stop.Stops;
  check.NotReadyPath = stop.Path;
  check.NotReadyDrive = stop.Drive;

  // The scan, as listpage runs it, with a reader that creates nothing.
  auto reader = std::make_unique<LineReader>();
  reader->NeverCreate = true;
  ScanTotals totals;
  for (int r = 1; r <= table.RowCount; ++r) {
    const DirectoryRow row = table.Row(r);
    DirectoryCheck directory;
    directory.Number = r;
    directory.IsUploadRow = r == table.RowCount;
    directory.Description = WithoutFilling(Text(row.Description), 0xFA);
    CheckDescription(directory);
    directory.Listing = CheckPath(files, TrimBlanks(Text(row.ListingPath)), &directory.WouldCreate,
                                  &directory.MadeOwner);
    ScanListing(files, *reader, directory, totals);
    directory.NumberText = Text(FinishDirectoryRow(r, table, totals).NumberText);
    directory.FilesField = totals.DirFilesField;
    directory.BytesField = totals.DirBytesField;
    NoteDirectoryWarnings(files, directory, check, check.Warnings);
    check.Directories.push_back(std::move(directory));
  }
  CheckRowNumbers(check);
  check.TotalFiles = totals.TotalFiles;
  check.TotalBytes = totals.TotalBytes;
  check.TotalFilesField = totals.TotalFilesField;
  check.TotalBytesField = totals.TotalBytesField;

  PlanMenu(files, record.MenuFilePath, check);
  // The menu as the writer makes it: its size, and whether a description's
  // Ctrl-Z stands in it before the one that ends it.
  const Text menu = MakeMenuText(table, check.TotalFilesField, check.TotalBytesField);
  if (check.Menu != MenuAction::Leave) check.MenuSize = static_cast<int64_t>(menu.size());
  check.MenuEndsAtCtrlZ = menu.find('\x1a') != menu.rfind('\x1a');
  for (const DirectoryCheck& directory : check.Directories) {
    NoteDescriptionWarnings(directory, check.MenuEndsAtCtrlZ, check.Warnings);
  }
  ReadAcceptedFile(files, acceptedPath, check);
  for (DirectoryCheck& directory : check.Directories) {
    for (const CheckWarning& warning : check.Warnings) {
      directory.HasWarning = directory.HasWarning || warning.Row == directory.Number;
    }
  }
  check.Outcome = RunOutcome::WriteMenu;
  Conclude(check);
  if (check.Menu == MenuAction::Leave) check.Outcome = RunOutcome::DoNothing;
  // A listing that is there and cannot be read would count as empty: the
  // run scans the others, and leaves the menu as it is.
  for (const DirectoryCheck& directory : check.Directories) {
    const Text unreadable = UnreadableText(
        files.OnHost, (DirectoryName(directory) + ": listing").c_str(), directory.Listing);
    if (unreadable.empty()) continue;
    check.Outcome = RunOutcome::DoNothing;
    check.Verdict =
        "listpage would write no menu: " + unreadable + "; the old menu stays as it was";
    break;
  }
  const Text unreadableList =
      UnreadableText(files.OnHost, "the directory list", check.DirectoryList);
  if (!unreadableList.empty()) {
    check.Outcome = RunOutcome::DoNothing;
    check.Verdict = "listpage would do nothing: " + unreadableList + "; every file stays as it was";
  }
  // No directory list makes a menu of no rows (as asked), which a gated
  // nightly job should not write over a menu of rows.
  if (check.Outcome != RunOutcome::DoNothing && !check.DirectoryListLoaded &&
      check.OldMenuRows > 0) {
    check.Outcome = RunOutcome::WriteWorseMenu;
    check.Verdict = "listpage would write a menu of no directories: the menu would lose its " +
                    Plural(check.OldMenuRows, "row", "rows") + ", as the directory list " +
                    Where(check.DirectoryList) + " is missing";
  }
  if (check.DriveNotReady) {
    check.Outcome = RunOutcome::DoNothing;
    check.Verdict = "listpage would do nothing: \"" + check.NotReadyPath + "\" is on " +
                    NotReadyText(check.NotReadyDrive) +
                    "; every file stays as it was, the old menu included";
  }
}

bool AcceptWarnings(const BoardCheck& check) {
  if (check.AcceptedHostPath.empty()) return false;
  Host& host = SystemHost();
  Text bytes;
  ReadSmallFile(host, check.AcceptedHostPath, bytes);
  const std::vector<std::string> known = ReadAcceptedWarnings(bytes);
  Text added;
  if (bytes.empty()) {
    added +=
        "# The warnings of listpage-check that this board accepts: a warning named here\r\n"
        "# no longer makes listpage-check -q speak, until its text changes. One line a\r\n"
        "# warning: conference, tab, kind, tab, the warning as listpage-check says it.\r\n";
  } else if (bytes.back() != '\n' && bytes.back() != '\r') {
    added += "\r\n";
  }
  for (const CheckWarning& warning : check.Warnings) {
    if (warning.Accepted || !InfoOf(warning.Kind).MayBeAccepted) continue;
    const std::string key = AcceptedWarningKey(check.ConferenceNumber, warning);
    if (std::binary_search(known.begin(), known.end(), key)) continue;
    added += key + "\r\n";
  }
  if (added.empty()) return true;
  HostError error = HostError::None;
  int fd = host.Open(check.AcceptedHostPath, OpenFor::Rewriting, error);
  if (fd < 0 && error == HostError::NotFound) {
    fd = host.Open(check.AcceptedHostPath, OpenFor::CreateBeside, error);
  }
  if (fd < 0) return false;
  const bool written = WriteAll(host, fd, host.Describe(fd).Length, added.data(), added.size());
  return host.Close(fd) && written;
}

void NoteRunUser(const RunUser& user, bool taken, BoardCheck& check) {
  check.User = user;
  check.UserTaken = taken;
  if (taken) return;
  check.Outcome = RunOutcome::DoNothing;
  check.Verdict = user.Kind == RunUserKind::Unknown
                      ? "listpage would do nothing: started as root, it cannot tell who owns " +
                            check.CurrentFolder
                      : "listpage would do nothing: started as root, it cannot become uid " +
                            std::to_string(user.Uid) + ", who owns " + check.CurrentFolder;
}

int CheckExitStatus(const BoardCheck& check) {
  switch (check.Outcome) {
    case RunOutcome::WriteMenu:
      return 0;
    case RunOutcome::WriteMenuWithWarnings:
      return 1;
    case RunOutcome::DoNothing:
    case RunOutcome::WriteWorseMenu:
      break;
  }
  return 2;
}

void ListConferences(const Text& conferenceFilePath, ConferenceList& list) {
  BoardFiles files(SystemHost());
  list = ConferenceList();
  list.CurrentFolder = HostSpelling(files.OnHost.CurrentFolder());
  TakeBoardDrive(files.Folders, conferenceFilePath);
  list.DriveMappings = DriveMappings(files.Folders);
  list.ConferenceFile = CheckPath(files, conferenceFilePath);
  if (!FileExists(files, conferenceFilePath)) return;
  ConferenceFileHeader header;
  ReadConferenceFileHeader(files, conferenceFilePath, header);
  list.ConferenceFileLength = header.FileLength;
  list.RecordSize = header.RecordSize;
  list.ConferenceCount = ConferenceCountOf(header.FileLength, header.RecordSize);
  const int64_t listed = std::min(list.ConferenceCount, MaxListedConferences);
  for (int64_t number = 0; number < listed; ++number) {
    ConferenceRecord record;
    LoadConferenceRecord(files, conferenceFilePath, static_cast<int32_t>(number), record);
    ConferenceSummary summary;
    summary.Number = static_cast<int32_t>(number);
    summary.Unused = record.DirectoryListPath.empty() && record.MenuFilePath.empty();
    summary.Name = WithoutFilling(record.ConferenceName, 0xFA);
    summary.DirectoryList = CheckPath(files, record.DirectoryListPath);
    summary.MenuFile = CheckPath(files, record.MenuFilePath);
    list.Conferences.push_back(std::move(summary));
  }
}

int ListExitStatus(const ConferenceList& list) {
  return list.Conferences.empty() ? 2 : 0;
}
