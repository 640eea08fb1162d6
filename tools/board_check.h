// The board checker: reads what a listpage run in the current folder would
// read, through the same readers and path rules, and tells what the run
// would find and do. It changes nothing: no listing is created, no menu is
// written, every file is opened for reading only.
#ifndef LISTPAGE_TOOLS_BOARD_CHECK_H_
#define LISTPAGE_TOOLS_BOARD_CHECK_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/board_user.h"
#include "board/dos_path.h"
#include "board/file_access.h"
#include "board/made_file_owner.h"
#include "board/replace_file.h"
#include "text/text.h"
#include "tools/check_warnings.h"

// What a host path names, as the run's open of a listing sees it.
using EntryKind = ListingKind;

// The separator of host paths as reports show them: Windows users know only
// the backslash.
#ifdef _WIN32
constexpr char HostSeparator = '\\';
#else
constexpr char HostSeparator = '/';
#endif

// A path from the board's files and where it leads on this host.
struct PathCheck {
  Text DosPath;          // as listpage uses it (trimmed)
  std::string HostPath;  // what the path rules make of it
  Text Resolution;       // how the path rules found it
  EntryKind Kind = EntryKind::NoPath;
  bool UnmappedDrive = false;  // on a drive without a mapping, and nothing found
  DriveFacts Drive;            // the path's drive, as the run reaches it
  // Missing, and outside the board's folders, where the run makes nothing;
  // or a folder link on its way may not be followed to make it.
  bool OutsideBoard = false;
  bool LinkOnTheWay = false;
  bool OnReadOnlyDrive = false;  // missing, on a CD-ROM of the DOSBox file: never made
  // The names on the way that their folder holds in more than one letter
  // case, and the one the run takes of each (host paths as HostPath).
  std::vector<SeveralCases> NamesInSeveralCases;
  // The names on the way found by an alias of the emulator's that it may
  // give otherwise (AliasAnswer).
  std::vector<AliasAnswer> AliasesAlike;
};

// What the run takes from the DOSBox file that LISTPAGE_DOSBOX_CONF names.
struct DosboxFileCheck {
  bool Named = false;  // the variable is set
  std::string Path;
  bool Read = false;
  bool HasAutoexec = false;
  struct Mount {
    char Letter = 'C';
    int Line = 0;
    Text LineText;
    DosboxDriveKind Kind = DosboxDriveKind::Folder;
    Text Folder;
    Text Variable;  // the LISTPAGE_DRIVE_<letter> that wins over it; "" for none
  };
  std::vector<Mount> Mounts;
  struct CurrentFolder {
    char Letter = 'C';
    Text Folder;  // "\PCB"
    int Line = 0;
    // The board's own drive, on which the run's current folder lies: a path
    // like C:NAME starts there instead.
    bool RunsThere = false;
  };
  std::vector<CurrentFolder> CurrentFolders;  // the drives that a cd line moves
  std::vector<DosboxLineNotTaken> NotTaken;
};

// Listing lines that are not counted, or not whole, for one reason. The
// first three are lines that look like file entries (a name from column 1,
// a number in the size columns) and are not counted.
enum class LineWarningKind {
  DateBefore1980,  // an entry's name and size, with a date before 01-01-80
  InvalidDate,     // an entry's name and size, with no valid date in columns 24-31
  ShortLine,       // an entry's name and size, but fewer than 31 columns
  CutLine,         // a line of ChunkSize characters or more, cut there
  CutSize,         // a counted entry whose size digits run on past column 13
  NotInCalendar,   // a counted entry whose date the calendar has not (02-30-97)
};
constexpr int LineWarningKindCount = 6;

// The kind of warning a kind of line gives.
WarningKind LineWarningKindOf(LineWarningKind kind);

// The first Ctrl-Z inside a listing (one that is not its last byte), where
// programs of DOS stop reading it.
struct ListingCtrlZ {
  int64_t Line = 0;          // from 1; 0 for none
  int Column = 0;            // from 1
  int64_t LinesAfter = 0;    // lines after it that hold more than blanks
  int64_t EntriesAfter = 0;  // entries after it that listpage counts
  bool HidesEntry = false;   // its line would be an entry without it
  Text LineText;             // columns 1-31 of its line, less the Ctrl-Z
};

// How often a listing has one warning, and on which lines first.
struct LineWarning {
  int64_t Count = 0;
  std::vector<int64_t> FirstLines;  // line numbers from 1, at most MaxWarningLines
  Text FirstText;                   // columns 1-31 of the first such line
};
constexpr size_t MaxWarningLines = 5;

// Bytes of a description that a caller's terminal takes for itself: a
// PCBoard @-code or an escape sequence.
struct DisplayCode {
  int Column = 0;  // where it starts in the description, from 1
  Text Code;       // as it stands ("@X0F", "@USER@", ESC "[1m")
};

struct DirectoryCheck {
  int Number = 0;
  Text NumberText;      // the three digits the menu shows
  Text Description;     // as the menu shows it, less its filling dots
  int CtrlZColumn = 0;  // the description's first Ctrl-Z, from 1; 0 when none
  std::vector<DisplayCode> DisplayCodes;
  bool IsUploadRow = false;
  PathCheck Listing;
  bool WouldCreate = false;  // listpage would create the missing listing
  MadeFileOwner MadeOwner;   // WouldCreate: whose it would be
  int64_t Lines = 0;
  int32_t Files = 0;  // as listpage counts them
  int64_t Bytes = 0;
  Text FilesField;  // the texts of the menu row: 9 and 15 characters
  Text BytesField;
  std::array<LineWarning, LineWarningKindCount> Warnings;
  // Lines that are neither entries nor warned of: headings, separators,
  // blank lines, description continuation lines.
  int64_t OtherLines = 0;
  ListingCtrlZ CtrlZ;
  // The row as the menu on disk has it, matched by its description: the
  // counts the new menu would replace (OldFiles < 0 for no such row).
  int64_t OldFiles = -1;
  int64_t OldBytes = -1;
  bool HasWarning = false;  // a warning names this row
};

// A temporary file of an earlier run beside the menu (FindLeftTemporaries).
struct TemporaryCheck {
  LeftTemporary File;  // its host path as HostPath
  // Whether a run removes it (RunRemovesTemporary): its process is gone and
  // the run writes the menu.
  std::optional<bool> RunRemoves;
};

// What listpage would do with the menu file.
enum class MenuAction {
  Replace,       // a new file takes the old one's place once complete
  WriteInPlace,  // the file itself is overwritten
  WriteDevice,   // the bytes go to a device or FIFO
  Leave,         // nothing is written (MenuReason says why)
};

// What the whole run would come to.
enum class RunOutcome {
  WriteMenu,              // the menu, and nothing needs attention
  WriteMenuWithWarnings,  // the menu, but the warnings need a look
  DoNothing,              // no menu at all (Verdict says why)
  WriteWorseMenu,         // a menu that loses the rows of the one on disk (Verdict says why)
};

struct BoardCheck {
  std::string CurrentFolder;
  RunUser User;           // the user a run here acts as (NoteRunUser)
  bool UserTaken = true;  // false: the run could not become User, and does nothing

  // LISTPAGE.CNF
  bool ConfigurationFound = false;
  std::string ConfigurationHostPath;
  std::string NearestConfigurationFolder;  // none here: the nearest folder above with one
  Text BoardTitle;                         // trailing blanks removed

  // The command line, as listpage splits it.
  Text CommandTail;
  Text NumberWord;                 // the first word as typed
  bool NumberWordIsPlain = false;  // decimal digits and nothing else
  int32_t ConferenceNumber = 0;
  Text ConferenceFilePath;
  std::vector<Text> CommandLineHints;

  // The drives: the board's own (the conference file's, or C:), and those
  // that LISTPAGE_DRIVE_<letter> maps.
  char BoardDrive = 'C';
  std::vector<DriveFacts> DriveMappings;
  DosboxFileCheck Dosbox;
  // Where the run may make or write files (board_folders.h), as reported.
  Text BoardFolders;
  // A drive that is not ready, on which a file of the run lies: listpage
  // stops before it creates or writes anything.
  bool DriveNotReady = false;
  Text NotReadyPath;  // the first such path
  DriveFacts NotReadyDrive;

  // The conference file and the chosen record.
  PathCheck ConferenceFile;
  int64_t ConferenceFileLength = 0;
  int16_t RecordSize = 0;
  int64_t ConferenceCount = 0;
  int64_t ConferenceFileTail = 0;     // bytes after the last whole record
  bool RecordSizeHoldsFields = true;  // every field read lies inside one record
  bool RecordRead = false;            // LoadConferenceRecord ran
  bool RecordInFile = false;          // the record starts inside the file
  Text ConferenceName;                // trailing filling dots removed
  PathCheck DirectoryList;
  PathCheck UploadListing;
  PathCheck MenuFile;

  // The directory list and every row of the table.
  bool DirectoryListLoaded = false;
  int64_t DirectoryListRecords = 0;  // in the file, loaded or not
  int64_t DirectoryListTail = 0;     // bytes after the last whole record, dropped
  std::vector<DirectoryCheck> Directories;
  int32_t TotalFiles = 0;
  double TotalBytes = 0;
  Text TotalFilesField;
  Text TotalBytesField;
  bool RowNumbersWrap = false;  // a row of 1000 or more shows only three digits

  // The menu.
  MenuAction Menu = MenuAction::Leave;
  Text MenuReason;
  std::string MenuLinkTarget;  // where the menu path leads, when it is a symbolic link
  bool MenuMade = false;       // Replace, and no menu there yet: listpage makes it
  MadeFileOwner MenuOwner;     // MenuMade: whose it would be
  int64_t MenuSize = 0;        // bytes of the menu listpage would write
  int OldMenuRows = 0;         // the directory rows of the menu on disk, 0 for none
  // A description's Ctrl-Z stands in the menu and ends the display there.
  bool MenuEndsAtCtrlZ = false;
  // Temporary files beside the menu that earlier runs left.
  std::vector<TemporaryCheck> LeftTemporaries;
  bool MenuLockedNow = false;  // another run writes the menu just now (HeldByAnotherRun)

  // Things that need a sysop's look, each of its kind.
  std::vector<CheckWarning> Warnings;
  // The board's file of accepted warnings (AcceptedWarningsName beside
  // LISTPAGE.CNF, or the one given), and whether there was one.
  std::string AcceptedHostPath;
  bool AcceptedFound = false;
  RunOutcome Outcome = RunOutcome::DoNothing;
  Text Verdict;  // the closing line
};

// The variable that maps a drive and its value as set, and the folder it
// names where that differs (quotes and trailing blanks are no part of it):
// "LISTPAGE_DRIVE_D=\"/mnt/cdrom\" (the folder /mnt/cdrom)".
Text DriveMappingText(const DriveFacts& drive);

// Whose a file that listpage makes would be, as words that follow what it
// makes: ", owned by uid 1234 and gid 100, its folder's owner and group"
// or ", owned by the user it runs as"; nothing on a host without owners.
Text MadeOwnerText(const MadeFileOwner& owner);

// The file of accepted warnings that a board keeps beside LISTPAGE.CNF.
constexpr char AcceptedWarningsName[] = "LISTPAGE.ACK";

// Checks the conference that `commandTail` (as MakeCommandTail makes it)
// names, in the current folder. `acceptedPath` names the file of accepted
// warnings; "" for the board's own (AcceptedWarningsName, any letter case).
void CheckConference(const Text& commandTail, BoardCheck& check,
                     const std::string& acceptedPath = std::string());

// Adds the open warnings that a board may accept to its file of accepted
// warnings (creating it); false when it cannot be written.
bool AcceptWarnings(const BoardCheck& check);

// Notes the user that the run acts as, `taken` or not (TakeRunUser), after
// CheckConference: a run that cannot act as it does nothing.
void NoteRunUser(const RunUser& user, bool taken, BoardCheck& check);

// 0, 1 or 2 for the three outcomes.
int CheckExitStatus(const BoardCheck& check);

// One conference of a conference file, as the listing of them shows it.
struct ConferenceSummary {
  int32_t Number = 0;
  // An unused slot: the record names neither a directory list nor a menu
  // (NUL bytes, or a closed conference): listpage has nothing to do for it.
  bool Unused = false;
  Text Name;  // trailing filling dots removed
  PathCheck DirectoryList;
  PathCheck MenuFile;
};

struct ConferenceList {
  std::string CurrentFolder;
  std::vector<DriveFacts> DriveMappings;
  PathCheck ConferenceFile;
  int64_t ConferenceFileLength = 0;
  int16_t RecordSize = 0;
  int64_t ConferenceCount = 0;
  std::vector<ConferenceSummary> Conferences;  // at most MaxListedConferences
};
constexpr int64_t MaxListedConferences = 65536;

// Lists every conference of the conference file at `conferenceFilePath`.
void ListConferences(const Text& conferenceFilePath, ConferenceList& list);

// 0 when the file holds conferences, 2 when it is missing or holds none.
int ListExitStatus(const ConferenceList& list);

#endif  // LISTPAGE_TOOLS_BOARD_CHECK_H_
