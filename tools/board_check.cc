#include "tools/board_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string_view>

#include "bbsdata/command_line.h"
#include "bbsdata/conference_record.h"
#include "bbsdata/configuration.h"
#include "bbsdata/directory_list.h"
#include "bbsdata/line_reader.h"
#include "listing/listing_scan.h"
#include "menu/menu_writer.h"
#include "platform/dos_path.h"
#include "platform/file_access.h"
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

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : HostSpelling(folder.string());
}

// (A host path on Windows has backslashes; on POSIX it has none left.)
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Without its trailing blanks, or the filling dots that the run adds.
Text WithoutFilling(const Text& text, unsigned char filling) {
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) == filling) --end;
  return text.substr(0, end);
}

Text DriveOf(const Text& dosPath) {
  return dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath.substr(0, 1) : Text();
}

// How the path rules found the host path, in the words of a report.
Text Resolution(const Text& dosPath, const ResolvedPath& resolved) {
  if (dosPath.empty()) return Text();
  const Text drive = DriveOf(dosPath);
  const Text driveName = drive.empty() ? Text("the drive") : "drive " + drive + ":";
  switch (resolved.Route) {
    case PathRoute::Relative:
      return "relative to the current folder";
    case PathRoute::HostAbsolute:
#ifdef _WIN32
      // The board's own path is the Windows path: nothing to explain.
      return Text();
#else
      return "a host path";
#endif
    case PathRoute::AncestorRule:
      return driveName + " unmapped";
    case PathRoute::DriveMapping:
      return driveName + " mapped to " + HostSpelling(resolved.DriveFolder) +
             (resolved.DriveMissing ? ", which is no folder" : "");
  }
  return Text();
}

EntryKind KindOf(const Text& dosPath, const std::string& hostPath) {
  if (dosPath.empty() || hostPath.empty()) return EntryKind::NoPath;
  struct stat info;
  if (stat(hostPath.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    if (!S_ISREG(info.st_mode)) return EntryKind::Device;
    const int fd = OpenFileForReading(dosPath);
    if (fd < 0) return EntryKind::Unreadable;
    CloseFile(fd);
    return EntryKind::RegularFile;
  }
  if (errno == ENOTDIR) return EntryKind::MissingFolder;
  if (errno != ENOENT) return EntryKind::Unreadable;
#ifndef _WIN32
  if (lstat(hostPath.c_str(), &info) == 0) return EntryKind::BrokenLink;
#endif
  struct stat folder;
  if (stat(FolderOf(hostPath).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    return EntryKind::MissingFolder;
  }
  return EntryKind::Missing;
}

PathCheck CheckPath(const Text& dosPath) {
  PathCheck path;
  path.DosPath = dosPath;
  const ResolvedPath resolved = ResolveDosPath(dosPath);
  path.HostPath = HostSpelling(resolved.HostPath);
  path.Resolution = Resolution(dosPath, resolved);
  path.Kind = KindOf(dosPath, path.HostPath);
  // A mapping to no folder resolves to nothing, and nothing is read there.
  if (resolved.Route == PathRoute::DriveMapping && resolved.DriveMissing) {
    path.Kind = EntryKind::MissingFolder;
  }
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

bool IsPlainNumber(const Text& word) {
  size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  if (i == word.size()) return false;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
  }
  return true;
}

// The words of the command tail as listpage splits them (at every blank).
std::vector<Text> Words(const Text& tail) {
  std::vector<Text> words;
  size_t start = 0;
  while (start < tail.size()) {
    size_t blank = tail.find(' ', start);
    if (blank == Text::npos) blank = tail.size();
    words.push_back(tail.substr(start, blank - start));
    start = blank + 1;
  }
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

void SplitCommandTail(const Text& commandTail, BoardCheck& check) {
  check.CommandTail = commandTail;
  SplitCommandLine(commandTail, check.ConferenceNumber, check.ConferenceFilePath);
  const std::vector<Text> words = Words(commandTail);
  if (!words.empty()) check.NumberWord = words[0];
  std::vector<Text>& hints = check.CommandLineHints;
  if (words.empty()) {
    hints.push_back("no conference number and no conference file: listpage does nothing");
    return;
  }
  if (!IsPlainNumber(TrimBlanks(words[0]))) {
    hints.push_back("the first word \"" + words[0] +
                    "\" is not a number: listpage takes conference " +
                    std::to_string(check.ConferenceNumber));
  }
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
                    "\"): a path with a blank in it is cut there");
  }
  const Text& path = check.ConferenceFilePath;
  if (!path.empty() && path.front() == '\'' && !FileExists(path)) {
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
      !FileExists(check.ConferenceFilePath)) {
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

// Why a line with the two dashes of a date is not counted.
LineWarningKind WhyNotCounted(std::string_view line) {
  if (line.size() < 31) return LineWarningKind::ShortLine;
  return ListingDayNumber(line.substr(23, 8)) == NotADate ? LineWarningKind::InvalidDate
                                                          : LineWarningKind::DateBefore1980;
}

// Reads the listing as the scan does and counts what it counts, into the
// totals' DirFiles and DirBytes; notes the lines a sysop would want to see.
void ScanListing(LineReader& reader, DirectoryCheck& directory, ScanTotals& totals) {
  const Text& path = directory.Listing.DosPath;
  ListingCount count{totals.DirFiles, totals.DirBytes};
  int16_t endFlag = 0;
  int64_t lineNumber = 0;
  for (;;) {
    const std::string_view line = ReadLine(reader, path, endFlag);
    // The text that comes with the end is a last line without its line
    // end, or "" when the listing ended with one.
    if (endFlag == 0 || !line.empty()) {
      ++lineNumber;
      if (line.size() >= static_cast<size_t>(ChunkSize)) {
        NoteLine(directory.Warnings[static_cast<int>(LineWarningKind::CutLine)], lineNumber, line);
      }
      if (!CountListingLine(line, count) && HasEntryDashes(line)) {
        NoteLine(directory.Warnings[static_cast<int>(WhyNotCounted(line))], lineNumber, line);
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

// What to do about a listing on a drive that has no folder behind it.
#ifdef _WIN32
constexpr char UnmappedDriveAdvice[] = ": is a folder of this machine, map it: set LISTPAGE_DRIVE_";
#else
constexpr char UnmappedDriveAdvice[] = ": is elsewhere on this host, map it: LISTPAGE_DRIVE_";
#endif

void NoteDirectoryWarnings(const DirectoryCheck& directory, std::vector<Text>& warnings) {
  const Text name = DirectoryName(directory);
  const PathCheck& listing = directory.Listing;
  const Text where = "\"" + listing.DosPath + "\" (" + listing.HostPath + ")";
  switch (listing.Kind) {
    case EntryKind::NoPath:
      warnings.push_back(name + ": no listing path; it counts 0 files");
      break;
    case EntryKind::Missing:
      warnings.push_back(name + ": listing " + where + " is missing; " +
                         (directory.WouldCreate ? "listpage creates it empty"
                                                : "listpage cannot create it and counts 0 files"));
      break;
    case EntryKind::MissingFolder:
      warnings.push_back(
          name + ": listing " + where + " is in a folder that does not exist; it counts 0 files" +
          (listing.UnmappedDrive ? "; if drive " + DriveOf(listing.DosPath) + UnmappedDriveAdvice +
                                       DriveOf(listing.DosPath) + "=FOLDER"
                                 : Text()));
      break;
    case EntryKind::BrokenLink:
      warnings.push_back(name + ": listing " + where + " is a link to nothing; it counts 0 files");
      break;
    case EntryKind::Folder:
      warnings.push_back(name + ": listing " + where + " is a folder; it counts 0 files");
      break;
    case EntryKind::Device:
      warnings.push_back(name + ": listing " + where + " is a device or FIFO; it counts 0 files");
      break;
    case EntryKind::Unreadable:
      warnings.push_back(name + ": listing " + where + " cannot be read; it counts 0 files");
      break;
    case EntryKind::RegularFile:
      break;
  }
  static const char* const WarningTexts[LineWarningKindCount][2] = {
      {"line with a date before 1980 is not counted",
       "lines with a date before 1980 are not counted"},
      {"line with an invalid date is not counted", "lines with an invalid date are not counted"},
      {"line shorter than 31 columns is not counted",
       "lines shorter than 31 columns are not counted"},
      {"line of 8192 characters or more is cut there",
       "lines of 8192 characters or more are cut there"},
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
    warnings.push_back(sentence);
  }
}

bool FolderIsWritable(const std::string& hostPath) {
  return access(FolderOf(hostPath).c_str(), W_OK | X_OK) == 0;
}

// What the menu writer would do with the menu, by its own plan.
void PlanMenu(const Text& menuFilePath, BoardCheck& check) {
  const ReplacementPlan plan = PlanMenuReplacement(menuFilePath);
  switch (plan.Way) {
    case ReplacementWay::Replace:
      check.Menu = MenuAction::Replace;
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
  }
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
  if (check.Warnings.empty()) {
    check.Outcome = RunOutcome::WriteMenu;
    check.Verdict = "listpage would write the menu: " + what;
  } else {
    check.Outcome = RunOutcome::WriteMenuWithWarnings;
    check.Verdict = "listpage would write the menu (" + what + "), with " +
                    Plural(static_cast<int64_t>(check.Warnings.size()), "warning", "warnings");
  }
}

}  // namespace

void CheckConference(const Text& commandTail, BoardCheck& check) {
  check = BoardCheck();
  check.CurrentFolder = CurrentFolder();
  check.Outcome = RunOutcome::DoNothing;
  SplitCommandTail(commandTail, check);

  check.ConfigurationHostPath =
      HostSpelling(check.CurrentFolder + HostSeparator + ResolveHostPath("LISTPAGE.CNF"));
  check.ConfigurationFound = FileExists("LISTPAGE.CNF");
  if (!check.ConfigurationFound) {
    check.Verdict = "listpage would do nothing: there is no LISTPAGE.CNF in " + check.CurrentFolder;
    return;
  }
  ReadConfiguration(check.BoardTitle);
  check.BoardTitle = WithoutFilling(check.BoardTitle, ' ');

  check.ConferenceFile = CheckPath(check.ConferenceFilePath);
  if (!FileExists(check.ConferenceFilePath)) {
    check.Verdict =
        check.ConferenceFilePath.empty()
            ? Text("listpage would do nothing: the command line names no conference file")
            : "listpage would do nothing: the conference file \"" + check.ConferenceFilePath +
                  "\" (" + check.ConferenceFile.HostPath + ") is no file";
    return;
  }
  ConferenceFileHeader header;
  ReadConferenceFileHeader(check.ConferenceFilePath, header);
  check.ConferenceFileLength = header.FileLength;
  check.RecordSize = header.RecordSize;
  check.ConferenceCount = ConferenceCountOf(header.FileLength, header.RecordSize);
  check.RecordInFile =
      ConferenceRecordOffset(header.RecordSize, check.ConferenceNumber) < header.FileLength;

  ConferenceRecord record;
  LoadConferenceRecord(check.ConferenceFilePath, check.ConferenceNumber, record);
  check.RecordRead = true;
  check.ConferenceName = WithoutFilling(record.ConferenceName, 0xFA);
  check.DirectoryList = CheckPath(record.DirectoryListPath);
  check.UploadListing = CheckPath(TrimBlanks(record.UploadListingPath));
  check.MenuFile = CheckPath(record.MenuFilePath);
  if (!check.RecordInFile) {
    check.Warnings.push_back("conference " + std::to_string(check.ConferenceNumber) +
                             " lies beyond the end of the conference file, which holds " +
                             Plural(check.ConferenceCount, "conference", "conferences") +
                             ": its name and paths are empty");
  }

  DirectoryTable table;
  if (LoadDirectoryList(record.DirectoryListPath, record.UploadListingPath, table)) {
    check.DirectoryListLoaded = true;
    const int fd = OpenFileForReading(record.DirectoryListPath);
    check.DirectoryListRecords = FileLength(fd) / DirectoryListRecordSize;
    CloseFile(fd);
    if (check.DirectoryListRecords > MaxDirectoryListRecords) {
      check.Warnings.push_back(
          "the directory list holds " + std::to_string(check.DirectoryListRecords) +
          " records; listpage loads the first " + std::to_string(MaxDirectoryListRecords));
    }
  } else if (check.RecordInFile) {
    check.Warnings.push_back(
        record.DirectoryListPath.empty()
            ? Text("the conference record names no directory list: the menu has no directories")
            : "the directory list \"" + record.DirectoryListPath + "\" (" +
                  check.DirectoryList.HostPath + ") is no file: the menu has no directories");
  }

  // The scan, as listpage runs it, with a reader that creates nothing.
  auto reader = std::make_unique<LineReader>();
  reader->NeverCreate = true;
  ScanTotals totals;
  for (int r = 1; r <= table.RowCount; ++r) {
    DirectoryRow& row = table.Row(r);
    DirectoryCheck directory;
    directory.Number = r;
    directory.IsUploadRow = r == table.RowCount;
    directory.Description = WithoutFilling(Text(row.Description), 0xFA);
    directory.Listing = CheckPath(TrimBlanks(Text(row.ListingPath)));
    directory.WouldCreate = directory.Listing.Kind == EntryKind::Missing &&
                            FolderIsWritable(directory.Listing.HostPath);
    ScanListing(*reader, directory, totals);
    FinishDirectoryRow(r, table, totals);
    directory.FilesField = totals.DirFilesField;
    directory.BytesField = totals.DirBytesField;
    NoteDirectoryWarnings(directory, check.Warnings);
    check.Directories.push_back(std::move(directory));
  }
  check.TotalFiles = totals.TotalFiles;
  check.TotalBytes = totals.TotalBytes;
  check.TotalFilesField = totals.TotalFilesField;
  check.TotalBytesField = totals.TotalBytesField;

  PlanMenu(record.MenuFilePath, check);
  if (check.Menu != MenuAction::Leave) {
    check.MenuSize = static_cast<int64_t>(
        MakeMenuText(table, check.TotalFilesField, check.TotalBytesField).size());
  }
  check.Outcome = RunOutcome::WriteMenu;
  Conclude(check);
  if (check.Menu == MenuAction::Leave) check.Outcome = RunOutcome::DoNothing;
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
      break;
  }
  return 2;
}

void ListConferences(const Text& conferenceFilePath, ConferenceList& list) {
  list = ConferenceList();
  list.CurrentFolder = CurrentFolder();
  list.ConferenceFile = CheckPath(conferenceFilePath);
  if (!FileExists(conferenceFilePath)) return;
  ConferenceFileHeader header;
  ReadConferenceFileHeader(conferenceFilePath, header);
  list.ConferenceFileLength = header.FileLength;
  list.RecordSize = header.RecordSize;
  list.ConferenceCount = ConferenceCountOf(header.FileLength, header.RecordSize);
  const int64_t listed = std::min(list.ConferenceCount, MaxListedConferences);
  for (int64_t number = 0; number < listed; ++number) {
    ConferenceRecord record;
    LoadConferenceRecord(conferenceFilePath, static_cast<int32_t>(number), record);
    ConferenceSummary summary;
    summary.Number = static_cast<int32_t>(number);
    summary.Name = WithoutFilling(record.ConferenceName, 0xFA);
    summary.DirectoryList = CheckPath(record.DirectoryListPath);
    summary.MenuFile = CheckPath(record.MenuFilePath);
    list.Conferences.push_back(std::move(summary));
  }
}

int ListExitStatus(const ConferenceList& list) {
  return list.Conferences.empty() ? 2 : 0;
}
