// The warnings of the board checker: each kind written once, in one table,
// with its name (the JSON's "kind" and the manual's heading), what it does
// to the exit status, and whether a board may accept it. A warning carries
// its facts as named fields, and the sentence a sysop reads.
#ifndef LISTPAGE_TOOLS_CHECK_WARNINGS_H_
#define LISTPAGE_TOOLS_CHECK_WARNINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "text/text.h"

enum class WarningKind {
  // The command line and the conference file.
  ConferenceWord,         // a conference word of more than plain digits
  ConferenceNumberWraps,  // plain digits past 32 bits
  RecordSize,             // a record size that cannot hold the fields read
  ConferenceFileTail,     // bytes after the last whole record
  RecordBeyondFile,       // the conference lies past the file's end
  SeveralCases,           // a path's name in more than one letter case
  AliasesAlike,           // a name found by an emulator's alias it may give another
  DosboxFileUnreadable,   // LISTPAGE_DOSBOX_CONF names a file that cannot be read
  DosboxNoAutoexec,       // the DOSBox file mounts nothing
  // The directory list.
  NoDirectoryList,    // the record names none, or it is no file
  DirectoryListTail,  // bytes after the last whole record
  DirectoryListLong,  // more records than listpage loads
  RowNumbersWrap,     // rows of 1000 and more show three digits
  // A listing as a whole.
  ListingNoSuchDrive,
  ListingDriveNotReady,
  ListingNoPath,
  ListingMissing,
  ListingMissingFolder,
  ListingUnsearchable,  // its folder may not be searched by the run's user
  ListingBrokenLink,
  ListingFolder,
  ListingDevice,
  ListingUnreadable,
  // Lines of a listing.
  DateBefore1980,
  InvalidDate,
  ShortLine,
  CutLine,
  CutSize,
  NotInCalendar,   // counted, with a day the calendar has not (02-30-97)
  CtrlZInListing,  // a Ctrl-Z that DOS programs stop at, with entries after it
  // The menu's rows.
  RowFalls,    // a row's files or bytes fall to less than half
  RowEmptied,  // a row falls to 0, its listing gone or emptied
  DescriptionCtrlZ,
  DescriptionCodes,  // @-codes and escape sequences that move or change the row
  LeftTemporary,
};

struct WarningKindInfo {
  WarningKind Kind;
  const char* Name;    // "listing-missing": JSON, the manual, accepted-warning files
  int Status;          // the exit status it gives listpage-check: 1, or 2 (do not run now)
  bool MayBeAccepted;  // a board's file of accepted warnings may quiet it
};

// Every kind, in the order of the enumeration.
const std::vector<WarningKindInfo>& WarningKinds();
const WarningKindInfo& InfoOf(WarningKind kind);

// One fact of a warning, as a named JSON field: a number, a list of
// numbers, a board text (code page 437) or a host text (a host path's
// bytes).
struct WarningFact {
  enum class Type { Number, Numbers, BoardText, HostText };
  std::string Name;
  Type Of = Type::Number;
  int64_t Number = 0;
  std::string Value;
  std::vector<int64_t> Numbers;
};

struct CheckWarning {
  WarningKind Kind = WarningKind::ConferenceWord;
  int Row = 0;    // the directory row it is about; 0 for none
  Text File;      // the DOS path of the file it is about; "" for none
  Text Sentence;  // what a sysop reads
  std::vector<WarningFact> Facts;
  bool Accepted = false;  // named in the board's file of accepted warnings

  CheckWarning& Number(const char* name, int64_t value);
  CheckWarning& Numbers(const char* name, const std::vector<int64_t>& values);
  CheckWarning& Board(const char* name, const Text& value);
  CheckWarning& Host(const char* name, const std::string& value);
};

CheckWarning MakeWarning(WarningKind kind, Text sentence, int row = 0, Text file = Text());

// The key that a file of accepted warnings holds for a warning: its
// conference, its kind's name and its sentence, with the tabs between
// them ("0\tlisting-missing\tdirectory 7: ...").
std::string AcceptedWarningKey(int32_t conference, const CheckWarning& warning);

// The accepted warnings of a board: the keys of a file's lines, less blank
// lines and those that start with "#". Line ends CR LF, CR or LF.
std::vector<std::string> ReadAcceptedWarnings(const Text& bytes);

// Marks each warning that `accepted` holds and that its kind lets a board
// accept.
void MarkAcceptedWarnings(int32_t conference, const std::vector<std::string>& accepted,
                          std::vector<CheckWarning>& warnings);

// The highest exit status the warnings give, counting only those not
// accepted: 0 for none.
int WarningStatus(const std::vector<CheckWarning>& warnings);
int64_t OpenWarningCount(const std::vector<CheckWarning>& warnings);

#endif  // LISTPAGE_TOOLS_CHECK_WARNINGS_H_
