/*
 * Keeps one table of warning kinds and turns findings into warnings that can be accepted, counted
 * and given an exit status. A warning is built with its kind and sentence, then takes on named
 * facts through chained calls. Its conference, kind name and sentence form a text key, and a file
 * of such keys is read into a sorted list. Marking looks each warning's key up in that list. It
 * has to run before the status and the count are taken, since both pass over accepted warnings.
 */
#include "tools/check_warnings.h"

#include <algorithm>
#include <utility>

namespace {

// The table of kinds. A status of 2 tells a nightly job not to run listpage
// now: the run would make the menu worse. Those are never accepted, nor is
// what stops the run or loses the menu's rows.
const std::vector<WarningKindInfo> Kinds = {
    {WarningKind::ConferenceWord, "conference-word", 1, false},
    {WarningKind::ConferenceNumberWraps, "conference-number-wraps", 1, false},
    {WarningKind::RecordSize, "record-size", 1, true},
    {WarningKind::ConferenceFileTail, "conference-file-tail", 1, true},
    {WarningKind::RecordBeyondFile, "record-beyond-file", 1, false},
    {WarningKind::SeveralCases, "several-cases", 1, true},
    {WarningKind::AliasesAlike, "aliases-alike", 1, true},
    {WarningKind::DosboxFileUnreadable, "dosbox-file-unreadable", 2, false},
    {WarningKind::DosboxNoAutoexec, "dosbox-no-autoexec", 1, true},
    {WarningKind::NoDirectoryList, "no-directory-list", 1, true},
    {WarningKind::DirectoryListTail, "directory-list-tail", 1, true},
    {WarningKind::DirectoryListLong, "directory-list-long", 1, true},
    {WarningKind::RowNumbersWrap, "row-numbers-wrap", 1, true},
    {WarningKind::ListingNoSuchDrive, "listing-no-such-drive", 1, true},
    {WarningKind::ListingDriveNotReady, "listing-drive-not-ready", 2, false},
    {WarningKind::ListingNoPath, "listing-no-path", 1, true},
    {WarningKind::ListingMissing, "listing-missing", 1, true},
    {WarningKind::ListingMissingFolder, "listing-missing-folder", 1, true},
    {WarningKind::ListingUnsearchable, "listing-folder-unsearchable", 1, true},
    {WarningKind::ListingBrokenLink, "listing-broken-link", 1, true},
    {WarningKind::ListingFolder, "listing-folder", 1, true},
    {WarningKind::ListingDevice, "listing-device", 1, true},
    {WarningKind::ListingUnreadable, "listing-unreadable", 2, false},
    {WarningKind::DateBefore1980, "date-before-1980", 1, true},
    {WarningKind::InvalidDate, "invalid-date", 1, true},
    {WarningKind::ShortLine, "shorter-than-31-columns", 1, true},
    {WarningKind::CutLine, "cut-at-8192", 1, true},
    {WarningKind::CutSize, "size-may-be-cut", 1, true},
    {WarningKind::NotInCalendar, "date-not-in-calendar", 1, true},
    {WarningKind::CtrlZInListing, "ctrl-z-in-listing", 1, true},
    {WarningKind::RowFalls, "row-falls", 1, true},
    {WarningKind::RowEmptied, "row-emptied", 2, false},
    {WarningKind::DescriptionCtrlZ, "description-ctrl-z", 1, true},
    {WarningKind::DescriptionCodes, "description-codes", 1, true},
    {WarningKind::LeftTemporary, "left-temporary", 1, true},
};

std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

}  // namespace

const std::vector<WarningKindInfo>& WarningKinds() {
  return Kinds;
}

const WarningKindInfo& InfoOf(WarningKind kind) {
  // The kind's value is the index, with no search and no range check. A row out of step with the
  // enumeration would give a kind another's name, status and acceptance.
  return Kinds[static_cast<size_t>(kind)];
}

CheckWarning& CheckWarning::Number(const char* name, int64_t value) {
  // The braces fill the fact's fields in declared order: name, type, number, text, list.
  // Reordering the struct means changing all four of these calls.
  Facts.push_back({name, WarningFact::Type::Number, value, std::string(), {}});
  return *this;
}

CheckWarning& CheckWarning::Numbers(const char* name, const std::vector<int64_t>& values) {
  Facts.push_back({name, WarningFact::Type::Numbers, 0, std::string(), values});
  return *this;
}

CheckWarning& CheckWarning::Board(const char* name, const Text& value) {
  Facts.push_back({name, WarningFact::Type::BoardText, 0, value, {}});
  return *this;
}

CheckWarning& CheckWarning::Host(const char* name, const std::string& value) {
  Facts.push_back({name, WarningFact::Type::HostText, 0, value, {}});
  return *this;
}

// The warning starts open and without facts; the caller chains those on afterwards, and they keep
// the order of the calls.
CheckWarning MakeWarning(WarningKind kind, Text sentence, int row, Text file) {
  CheckWarning warning;
  warning.Kind = kind;
  warning.Sentence = std::move(sentence);
  warning.Row = row;
  warning.File = std::move(file);
  return warning;
}

std::string AcceptedWarningKey(int32_t conference, const CheckWarning& warning) {
  // A line end inside a sentence would split the key's line.
  std::string sentence = warning.Sentence;
  // Tabs go too, so a key has exactly two, one on each side of the kind's name.
  for (char& c : sentence) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  // The sentence is part of the key, so rewording it, or renaming the kind, leaves lines already
  // in a board's file without a match.
  return std::to_string(conference) + "\t" + InfoOf(warning.Kind).Name + "\t" + sentence;
}

std::vector<std::string> ReadAcceptedWarnings(const Text& bytes) {
  std::vector<std::string> keys;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == Text::npos) end = bytes.size();
    const std::string line = WithoutLineEnd(bytes.substr(at, end - at));
    // Only a "#" in the first column makes a comment. Blanks around a key are kept and count in
    // the comparison.
    if (!line.empty() && line[0] != '#') keys.push_back(line);
    at = end + 1;
    // CR LF is one line end: in "A\r\nB" end is 1, so at becomes 2 and then 3, where B starts.
    if (end < bytes.size() && bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
  }
  // The binary search in MarkAcceptedWarnings needs this order. Duplicate keys stay and do not
  // alter its answer.
  std::sort(keys.begin(), keys.end());
  return keys;
}

void MarkAcceptedWarnings(int32_t conference, const std::vector<std::string>& accepted,
                          std::vector<CheckWarning>& warnings) {
  for (CheckWarning& warning : warnings) {
    // A kind that may not be accepted stays as it was, even when the file holds its key.
    if (!InfoOf(warning.Kind).MayBeAccepted) continue;
    // The result is assigned either way, so marking again with another list can also reopen a
    // warning.
    warning.Accepted = std::binary_search(accepted.begin(), accepted.end(),
                                          AcceptedWarningKey(conference, warning));
  }
}

int WarningStatus(const std::vector<CheckWarning>& warnings) {
  int status = 0;
  for (const CheckWarning& warning : warnings) {
    // Open warnings of status 1 and 2 give 2; a list that is empty or wholly accepted gives 0.
    if (!warning.Accepted) status = std::max(status, InfoOf(warning.Kind).Status);
  }
  return status;
}

// Uses the same test as WarningStatus. As each kind's status is at least 1, this count is 0
// exactly when that status is 0.
int64_t OpenWarningCount(const std::vector<CheckWarning>& warnings) {
  return std::count_if(warnings.begin(), warnings.end(),
                       [](const CheckWarning& warning) { return !warning.Accepted; });
}
