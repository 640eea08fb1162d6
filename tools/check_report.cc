/*
 * Turns what a check of a board has gathered, held in BoardCheck and ConferenceList, into a report
 * for a terminal or a JSON document. The public functions at the end only read those structures
 * and return a string, so they share no changing state and can be called in any order. Small
 * helpers above them each format one part, such as a path, a drive, a warning or the user a run
 * acts as, mostly in pairs: one appends lines of text, the other builds a JSON value. Two kinds of
 * input need different handling: board text is code page 437 bytes and goes through BoardText,
 * while host paths go through HostText for the terminal. Later sections depend on flags in the
 * structure, so a check that stopped early gives a shorter text, and nulls or empty arrays in the
 * document.
 */
#include "tools/check_report.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "board/dos_path.h"
#include "board/replace_file.h"
#include "text/code_page.h"
#include "text/numbers.h"

namespace {

using Json = nlohmann::ordered_json;

// A board text as UTF-8: every byte its code page 437 glyph.
std::string BoardText(const Text& text) {
  std::string out;
  // One byte of input can become up to three of UTF-8, so this is only a lower bound that saves
  // the first reallocations.
  out.reserve(text.size());
  // The cast matters where char is signed: a byte such as 0x82 would otherwise reach AppendGlyph
  // as a negative number.
  for (char c : text) AppendGlyph(static_cast<unsigned char>(c), out);
  return out;
}

// A host text (a path, a folder, a variable's value) as UTF-8, as every
// report is written. Windows host paths are the code page 437 bytes of the
// board's files; elsewhere they are the host's own bytes, UTF-8 as a rule
// (JSON gives U+FFFD for what is not).
std::string HostUtf8(const std::string& text) {
#ifdef _WIN32
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // ASCII bytes are copied unchanged, control bytes included, so that HostText can still find
    // and replace them. A higher byte becomes its glyph: 0x82 turns into é, the two bytes C3 A9.
    if (u < 0x80)
      out += c;
    else
      AppendGlyph(u, out);
  }
  return out;
#else
  return text;
#endif
}

// A host path for a terminal: its characters, less the bytes that would
// steer it.
std::string HostText(const std::string& path) {
  std::string out = HostUtf8(path);
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    // This runs on the finished UTF-8, byte by byte, and cannot split a character, because the
    // bytes of a multi-byte character are all 0x80 or above. A tab or line break in a name becomes
    // '?', so a path always stays on its one line.
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}

// Whether `path` begins with `folder`, as the host compares names (Windows
// in any ASCII letter case).
bool BeginsWithFolder(const std::string& path, const std::string& folder) {
  // Keeps path[i] in range in the loop below. The test is a plain prefix test: "/srv/bbs2" begins
  // with "/srv/bbs" too, so the caller must check for itself that a separator follows.
  if (path.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    char a = path[i];
    char b = folder[i];
#ifdef _WIN32
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
#endif
    if (a != b) return false;
  }
  return true;
}

// A host path below `folder` as the part after it: the report names the
// folder once at its top.
std::string HostText(const std::string& path, const std::string& folder) {
  // With the folder "/srv/bbs", "/srv/bbs/gen/dir.lst" is shown as "gen/dir.lst", but
  // "/srv/bbs2/x" stays whole because its character 8 is '2', no separator. The length test comes
  // first, which keeps path[folder.size()] in range and leaves at least one character to show, so
  // the folder itself is printed in full. "/" is left out because it ends in its own separator,
  // and the character after it is already part of a name.
  if (!folder.empty() && folder != "/" && path.size() > folder.size() + 1 &&
      BeginsWithFolder(path, folder) && path[folder.size()] == HostSeparator) {
    return HostText(path.substr(folder.size() + 1));
  }
  return HostText(path);
}

// `text` in a field of `width` glyphs, cut or followed by blanks.
std::string BoardField(const Text& text, int width) {
  // The field is cut and filled while one byte is still one glyph, and converted afterwards. The
  // other way round, a glyph of three UTF-8 bytes would count as three columns and could be cut in
  // the middle.
  return BoardText(SetFieldLeft(text, width));
}

// A count with its digits grouped and no padding, for use inside a sentence or for Right to align.
// The number passes through a double, which holds whole numbers exactly up to 2^53.
std::string Grouped(int64_t n) {
  return TrimBlanks(GroupedNumber(static_cast<double>(n)));
}

// Fills with blanks on the left: "42" in a width of 5 gets three of them. A longer text is
// returned whole, so a large number pushes its row out of line but never loses digits. Width is
// counted in bytes, which equals columns for the numbers it is given.
std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The pointer leads into `path` itself, so it may be used only while that object lives and is
// unchanged.
const char* ResolutionOrNothing(const PathCheck& path) {
  return path.Resolution.empty() ? "" : path.Resolution.c_str();
}

// "C:\PCB\GEN\DIR.LST" and, on the next line, where it leads and what is there.
void PathLines(std::string& out, const char* label, const PathCheck& path, const std::string& extra,
               const std::string& folder) {
  // Two blanks and a label padded to 16 make the 18 columns that the report's other labels keep
  // to. The buffer holds 31 characters, and snprintf cuts a longer label instead of running over.
  char head[32];
  std::snprintf(head, sizeof head, "  %-16s", label);
  out += head;
  // A path that was never named gets one line and no arrow, since there is nothing to resolve.
  // `extra` is dropped with it.
  if (path.DosPath.empty()) {
    out += "(none)\n";
    return;
  }
  out += BoardText(path.DosPath) + "\n";
  out += "                  -> " +
         (path.HostPath.empty() ? std::string("nothing") : HostText(path.HostPath, folder));
  // The resolution is added only where there is one, so a plain path carries no empty brackets.
  // `extra` follows the kind on the same line, as in ", 12 records" after a directory list.
  if (*ResolutionOrNothing(path) != '\0') out += " (" + HostUtf8(ResolutionOrNothing(path)) + ")";
  out += std::string(": ") + EntryKindText(path.Kind) + extra + "\n";
}

// The kind in a word or two, for the narrow columns of the directory and conference tables.
// KindName and EntryKindText spell the same kinds for JSON and for sentences, so a new kind needs
// a case in all three; without one it comes out as an empty string.
const char* ShortKind(EntryKind kind) {
  switch (kind) {
    case EntryKind::NoPath:
      return "no path";
    case EntryKind::RegularFile:
      return "file";
    case EntryKind::Unreadable:
      return "unreadable";
    case EntryKind::Missing:
      return "missing";
    case EntryKind::MissingFolder:
      return "no folder";
    case EntryKind::BrokenLink:
      return "dead link";
    case EntryKind::Folder:
      return "folder";
    case EntryKind::Device:
      return "device";
    case EntryKind::NoSuchDrive:
      return "no drive";
    case EntryKind::DriveNotReady:
      return "not ready";
  }
  return "";
}

// The kind as a fixed word in the JSON documents. Programs compare these strings, so changing one
// changes the format, while the wording in ShortKind and EntryKindText is for people to read.
const char* KindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::NoPath:
      return "no-path";
    case EntryKind::RegularFile:
      return "regular-file";
    case EntryKind::Unreadable:
      return "unreadable";
    case EntryKind::Missing:
      return "missing";
    case EntryKind::MissingFolder:
      return "missing-folder";
    case EntryKind::BrokenLink:
      return "broken-link";
    case EntryKind::Folder:
      return "folder";
    case EntryKind::Device:
      return "device";
    case EntryKind::NoSuchDrive:
      return "no-such-drive";
    case EntryKind::DriveNotReady:
      return "drive-not-ready";
  }
  return "";
}

// Takes the bare index that the loop over a directory's line warnings counts with. The name comes
// through InfoOf, as in WarningJson, so a row's line warnings and the list of warnings take their
// names from the same source.
const char* WarningKindName(int kind) {
  return InfoOf(LineWarningKindOf(static_cast<LineWarningKind>(kind))).Name;
}

// The warnings, open ones or accepted ones, one line each.
void WarningLines(std::string& out, const std::vector<CheckWarning>& warnings, bool accepted) {
  for (const CheckWarning& warning : warnings) {
    // The flag picks one half of the list. The full report calls this once with false and once
    // with true, so each warning appears exactly once, under the heading it belongs to.
    if (warning.Accepted == accepted) out += "  - " + BoardText(warning.Sentence) + "\n";
  }
}

// An escape byte spelled "ESC", so that a document never carries one.
std::string CodeText(const Text& code) {
  std::string out;
  for (char c : code) {
    if (c == '\x1b')
      out += "ESC";
    else
      AppendGlyph(static_cast<unsigned char>(c), out);
  }
  return out;
}

// What a run would do with the menu file, as a fixed word for JSON. The text report words the same
// four actions itself, in the switch of CheckReportText, so a new action has to be added in both
// places.
const char* MenuActionName(MenuAction action) {
  switch (action) {
    case MenuAction::Replace:
      return "replace";
    case MenuAction::WriteInPlace:
      return "write-in-place";
    case MenuAction::WriteDevice:
      return "write-device";
    case MenuAction::Leave:
      return "leave";
  }
  return "";
}

// The run's overall result as a fixed word for JSON. The readable form is the verdict, which comes
// ready made in the check.
const char* OutcomeName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::WriteMenu:
      return "write-menu";
    case RunOutcome::WriteMenuWithWarnings:
      return "write-menu-with-warnings";
    case RunOutcome::DoNothing:
      return "do-nothing";
    case RunOutcome::WriteWorseMenu:
      return "write-worse-menu";
  }
  return "";
}

// Names what one directory entry is, for the list of names that differ only in case. Whatever is
// not absent, a regular file or a folder counts as a device here.
const char* FileTypeName(FileType type) {
  switch (type) {
    case FileType::None:
      return "none";
    case FileType::RegularFile:
      return "regular-file";
    case FileType::Folder:
      return "folder";
    default:
      return "device";
  }
}

// How a drive letter was resolved, as the "reach" word in DriveJson. "no-such-drive" and
// "not-ready" are separate answers: only the second one comes with a reason.
const char* DriveReachName(DriveReach reach) {
  switch (reach) {
    case DriveReach::NoDrive:
      return "no-drive";
    case DriveReach::AncestorRule:
      return "ancestor-rule";
    case DriveReach::Mapped:
      return "mapped";
    case DriveReach::HostDrive:
      return "host-drive";
    case DriveReach::NotReady:
      return "not-ready";
    case DriveReach::NoSuchDrive:
      return "no-such-drive";
  }
  return "";
}

// A drive as the run reaches it: its letter, how, and the variable that
// maps it with its value as set and the folder that value names.
Json DriveJson(const DriveFacts& drive) {
  // A zero letter means that no drive is involved, and the whole value is null instead of an
  // object with empty fields.
  if (drive.Letter == '\0') return Json(nullptr);
  Json json;
  json["letter"] = std::string(1, drive.Letter);
  json["reach"] = DriveReachName(drive.Reach);
  // Only NotReady makes this false. The other cases, a drive that does not exist among them, are
  // told apart by "reach".
  json["ready"] = drive.Reach != DriveReach::NotReady;
  // Indexed by the number of the NotReadyReason, so the order here must follow that enumeration,
  // and a reason added there needs its word here. The first entry is null: it stands for no reason
  // at all.
  static const char* const reasons[] = {nullptr,      "no-folder",  "empty",      "not-mounted",
                                        "unreadable", "host-drive", "disk-image", "no-dosbox-file"};
  const char* why = reasons[static_cast<int>(drive.WhyNotReady)];
  json["not_ready_because"] = why == nullptr ? Json(nullptr) : Json(why);
  json["variable"] = drive.Variable.empty() ? Json(nullptr) : Json(drive.Variable);
  // Null and "" differ on purpose: null says that nothing maps the drive, "" that something does,
  // with an empty value.
  json["value"] = drive.Source == DriveSource::None ? Json(nullptr) : Json(HostUtf8(drive.Value));
  json["folder"] = drive.Source == DriveSource::None ? Json(nullptr) : Json(HostUtf8(drive.Folder));
  json["dosbox_line"] =
      drive.Source == DriveSource::Dosbox ? Json(drive.DosboxLine) : Json(nullptr);
  json["read_only"] = drive.ReadOnly;
  return json;
}

// Starts from an explicit array so that no mappings give [] and not null.
Json MappingsJson(const std::vector<DriveFacts>& mappings) {
  Json json = Json::array();
  for (const DriveFacts& drive : mappings) json.push_back(DriveJson(drive));
  return json;
}

// The mappings in effect, one line each: "  D:  LISTPAGE_DRIVE_D=/srv/cdrom: a folder".
void MappingLines(std::string& out, const std::vector<DriveFacts>& mappings) {
  for (const DriveFacts& drive : mappings) {
    out +=
        "  " + std::string(1, drive.Letter) + ":              " + HostText(DriveMappingText(drive));
    // The order of the tests decides the text: first whether the drive can be used, and if so
    // whether it is read-only, then the reasons one by one. The last branch takes each reason
    // without wording of its own, so a new reason is reported as "no folder" until it gets a
    // branch.
    out += drive.Reach != DriveReach::NotReady
               ? (drive.ReadOnly ? ": a folder, a CD-ROM: nothing is made or written there\n"
                                 : ": a folder\n")
           : drive.WhyNotReady == NotReadyReason::DiskImage
               ? ": a disk image, which listpage cannot read: the drive is not ready\n"
           : drive.WhyNotReady == NotReadyReason::Empty
               ? ": an empty folder, the drive is not ready\n"
           : drive.WhyNotReady == NotReadyReason::NotMounted
               ? ": a mount point with nothing mounted, the drive is not ready\n"
           : drive.WhyNotReady == NotReadyReason::Unreadable
               ? ": a folder it may not read, the drive is not ready\n"
               : ": no folder, the drive is not ready\n";
  }
}

// What the run took from the DOSBox file beside the drives it maps (which
// MappingLines shows): the file, its mounts that a variable wins over, the
// folders its cd lines leave the drives in, and the lines it does not take.
void DosboxLines(std::string& out, const DosboxFileCheck& dosbox) {
  if (!dosbox.Named) return;
  // The three endings exclude each other and are tested in order: a file that could not be read
  // says nothing about its [autoexec], so that is looked at only after reading succeeded.
  out += "  DOSBox file     " + HostText(dosbox.Path) + " (LISTPAGE_DOSBOX_CONF)" +
         (!dosbox.Read          ? ": cannot be read, so no drive is known\n"
          : !dosbox.HasAutoexec ? ": no [autoexec], so it mounts no drive\n"
                                : "\n");
  for (const DosboxFileCheck::Mount& mount : dosbox.Mounts) {
    // Only a mount that lost to a variable is shown here. One without a variable is in effect, and
    // printing it would repeat a line of MappingLines.
    if (mount.Variable.empty()) continue;
    out += "  " + std::string(1, mount.Letter) + ": given way    line " +
           std::to_string(mount.Line) + " (" + BoardText(mount.LineText) + "): " + mount.Variable +
           " wins over it\n";
  }
  for (const DosboxFileCheck::CurrentFolder& folder : dosbox.CurrentFolders) {
    const std::string letter(1, folder.Letter);
    // A path with a drive letter but no leading backslash starts in that drive's current folder,
    // which is why the report names it. On the drive that listpage itself runs on, such a path
    // starts where it runs, so the two cases are worded differently.
    out += "  " + letter + ": stands in    " + BoardText(folder.Folder) + " (line " +
           std::to_string(folder.Line) + ")" +
           (folder.RunsThere ? "; listpage runs on " + letter + ":, and a path like " + letter +
                                   ":NAME starts where it runs\n"
                             : ": a path like " + letter + ":NAME starts there\n");
  }
  for (const DosboxLineNotTaken& line : dosbox.NotTaken) {
    out += "  not taken       line " + std::to_string(line.Line) + " (" + BoardText(line.Text) +
           "): " + line.Why + "\n";
  }
}

// The DOSBox file as a document, or null when none is named. Unlike DosboxLines it lists all
// mounts, including those in effect, and "overridden_by" is null for these.
Json DosboxJson(const DosboxFileCheck& dosbox) {
  if (!dosbox.Named) return Json(nullptr);
  Json json;
  json["path"] = dosbox.Path;
  json["read"] = dosbox.Read;
  json["autoexec"] = dosbox.HasAutoexec;
  // Indexed by the number of the mount's Kind, so the order has to follow that enumeration.
  static const char* const kinds[] = {"none", "folder", "cdrom", "disk-image"};
  json["mounts"] = Json::array();
  for (const DosboxFileCheck::Mount& mount : dosbox.Mounts) {
    json["mounts"].push_back(
        {{"letter", std::string(1, mount.Letter)},
         {"line", mount.Line},
         {"text", BoardText(mount.LineText)},
         {"kind", kinds[static_cast<int>(mount.Kind)]},
         {"folder", mount.Folder},
         {"overridden_by", mount.Variable.empty() ? Json(nullptr) : Json(mount.Variable)}});
  }
  json["current_folders"] = Json::array();
  for (const DosboxFileCheck::CurrentFolder& folder : dosbox.CurrentFolders) {
    json["current_folders"].push_back({{"letter", std::string(1, folder.Letter)},
                                       {"folder", BoardText(folder.Folder)},
                                       {"line", folder.Line},
                                       {"run_there", folder.RunsThere}});
  }
  json["not_taken"] = Json::array();
  for (const DosboxLineNotTaken& line : dosbox.NotTaken) {
    json["not_taken"].push_back(
        {{"line", line.Line}, {"text", BoardText(line.Text)}, {"why", line.Why}});
  }
  return json;
}

// One path with its resolution, its kind and its drive. The keys are present for an empty path
// too, so a reader need not test for them. Callers add fields of their own to the object it
// returns, such as "length" or "records".
Json PathJson(const PathCheck& path) {
  Json json;
  json["dos_path"] = BoardText(path.DosPath);
  json["host_path"] = HostUtf8(path.HostPath);
  json["resolution"] = HostUtf8(path.Resolution);
  json["kind"] = KindName(path.Kind);
  json["several_cases"] = Json::array();
  for (const SeveralCases& several : path.NamesInSeveralCases) {
    Json names = Json::array();
    for (const NameInCase& entry : several.Entries) {
      names.push_back({{"host_path", HostUtf8(entry.HostPath)},
                       {"kind", FileTypeName(entry.Facts.Kind)},
                       {"size", entry.Facts.Length}});
    }
    // Taken is used as an index into Entries without a check, so the two must come from the same
    // lookup and Entries must not be empty.
    json["several_cases"].push_back(
        {{"names", names}, {"taken", HostUtf8(several.Entries[several.Taken].HostPath)}});
  }
  json["aliases_alike"] = Json::array();
  for (const AliasAnswer& alias : path.AliasesAlike) {
    json["aliases_alike"].push_back({{"dos_name", alias.DosName},
                                     {"taken", HostUtf8(alias.HostPath)},
                                     {"names", alias.Names},
                                     {"several_answer", alias.Several}});
  }
  json["drive"] = DriveJson(path.Drive);
  return json;
}

// The total as a whole number where it is one (every sum of sizes is).
Json BytesJson(double bytes) {
  // 9.0e15 lies just below 2^53 (about 9.007e15), so a whole number under it is held exactly by a
  // double and survives the cast: 1234.0 is written as 1234. A larger or non-finite value stays a
  // double, because casting one that does not fit an int64_t is undefined.
  if (std::isfinite(bytes) && std::fabs(bytes) < 9.0e15) return static_cast<int64_t>(bytes);
  return bytes;
}

// A warning as a document: its kind, what it does to the exit status, the
// row and file it is about, its facts as fields, and its sentence.
Json WarningJson(const CheckWarning& warning) {
  const WarningKindInfo& info = InfoOf(warning.Kind);
  Json json;
  json["kind"] = info.Name;
  json["status"] = info.Status;
  json["accepted"] = warning.Accepted;
  json["row"] = warning.Row > 0 ? Json(warning.Row) : Json(nullptr);
  json["file"] = warning.File.empty() ? Json(nullptr) : Json(BoardText(warning.File));
  // Facts become fields beside the fixed ones, under their own names. A fact must therefore not be
  // called "kind", "status", "accepted", "row", "file" or "text", or one value would overwrite the
  // other. The type of a fact says which of its members holds the value.
  for (const WarningFact& fact : warning.Facts) {
    switch (fact.Of) {
      case WarningFact::Type::Number:
        json[fact.Name] = fact.Number;
        break;
      case WarningFact::Type::Numbers:
        json[fact.Name] = fact.Numbers;
        break;
      case WarningFact::Type::BoardText:
        json[fact.Name] = BoardText(fact.Value);
        break;
      case WarningFact::Type::HostText:
        json[fact.Name] = fact.Value;
        break;
    }
  }
  json["text"] = BoardText(warning.Sentence);
  return json;
}

// Writes the document with an indent of two and leaves non-ASCII characters as they are. The
// library's default handling of bytes that are not UTF-8 is to throw; the replace handler puts
// U+FFFD there instead.
std::string Dump(const Json& json) {
  // Host paths are bytes; one that is no UTF-8 still makes a document.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The user a run acts as, and why: "nobody: uid 65534, gid 65534, groups
// 65534 (...)".
std::string RunUserText(const RunUser& user, bool taken) {
  // Both early returns come before the ids are used: an unknown user, or a system without user
  // ids, has no numbers worth printing.
  if (user.Kind == RunUserKind::Unknown) {
    return "no one: started as root, listpage cannot tell who owns this folder, and does nothing";
  }
  // Without user ids (Windows) a run is always its starter's.
  if (user.Uid < 0) return "the user who starts it";
  std::string out = user.Name.empty() ? std::string() : HostText(user.Name) + ": ";
  out += "uid " + std::to_string(user.Uid) + (user.Name.empty() ? " (not in /etc/passwd)" : "") +
         ", gid " + std::to_string(user.Gid) +
         (user.OverflowGroup ? " (the overflow group: never root's group 0)" : "");
  out += user.Groups.empty() ? ", no supplementary groups" : ", groups ";
  for (size_t i = 0; i < user.Groups.size(); ++i) {
    out += (i == 0 ? "" : ",") + std::to_string(user.Groups[i]);
  }
  // The bracket opened here is closed inside each of the texts below, so a new case must bring its
  // own ")".
  out += " (";
  switch (user.Kind) {
    case RunUserKind::AsStarted:
      out += "the user who starts it)";
      break;
    case RunUserKind::Root:
      out += "started as root in a folder that root owns)";
      break;
    case RunUserKind::RootByRequest:
      out += "LISTPAGE_RUN_AS=root keeps root in a folder that uid " +
             std::to_string(user.FolderUid) + " owns)";
      break;
    case RunUserKind::BoardUser:
      // `taken` matters for this kind alone: the right user is known, but whether the process
      // could become that user decides if the run does anything.
      out += taken ? "the owner of this folder, whom a run started as root becomes)"
                   : "the owner of this folder, whom a run started as root cannot become: it "
                     "does nothing)";
      break;
    // The first return of this function has already dealt with this kind.
    case RunUserKind::Unknown:
      break;
  }
  return out;
}

// Whose a file that listpage makes would be: its folder's owner and group,
// or (uid and gid null) the user it runs as.
Json MadeOwnerJson(const MadeFileOwner& owner) {
  Json json;
  json["folder_owner"] = owner.FolderOwner;
  json["uid"] = owner.FolderOwner ? Json(owner.Owner) : Json();
  json["gid"] = owner.FolderOwner ? Json(owner.Group) : Json();
  return json;
}

// The user as a document, with null for an id or name that is not known. "acts" is false when the
// run could not become this user and so does nothing.
Json RunUserJson(const RunUser& user, bool taken) {
  // Indexed by the number of the RunUserKind, so the order has to follow that enumeration.
  static const char* const kinds[] = {"as started", "root", "root by request", "board user",
                                      "unknown"};
  Json json;
  json["kind"] = kinds[static_cast<int>(user.Kind)];
  json["acts"] = taken;
  json["name"] = user.Name.empty() ? Json() : Json(user.Name);
  json["uid"] = user.Uid >= 0 ? Json(user.Uid) : Json();
  json["gid"] = user.Gid >= 0 ? Json(user.Gid) : Json();
  json["groups"] = user.Groups;
  json["folder_uid"] = user.FolderUid >= 0 ? Json(user.FolderUid) : Json();
  json["overflow_group"] = user.OverflowGroup;
  return json;
}

}  // namespace

// The kind as words that fit into a sentence, for the "->" line that PathLines writes.
const char* EntryKindText(EntryKind kind) {
  switch (kind) {
    case EntryKind::NoPath:
      return "no path";
    case EntryKind::RegularFile:
      return "regular file";
    case EntryKind::Unreadable:
      return "unreadable";
    case EntryKind::Missing:
      return "missing";
    case EntryKind::MissingFolder:
      return "missing, and so is its folder";
    case EntryKind::BrokenLink:
      return "a link to nothing";
    case EntryKind::Folder:
      return "a folder";
    case EntryKind::Device:
      return "a device or FIFO";
    case EntryKind::NoSuchDrive:
      return "no file: the drive is not there";
    case EntryKind::DriveNotReady:
      return "the drive is not ready";
  }
  return "";
}

// The full report, one section after another. The drives need a LISTPAGE.CNF, the conference file
// also a path to it, and the directories and menu a conference record that was read. The warnings
// and the verdict follow in any case, so a check that stopped early still says why.
std::string CheckReportText(const BoardCheck& check) {
  std::string out;
  out += "listpage-check in " + HostText(check.CurrentFolder) + "\n";
  out += "runs as " + RunUserText(check.User, check.UserTaken) + "\n\n";

  out += "LISTPAGE.CNF\n";
  if (check.ConfigurationFound) {
    out += "  found           " + HostText(check.ConfigurationHostPath) + "\n";
    out += "  board title     " + BoardText(check.BoardTitle) + "\n";
  } else {
    out += "  missing         listpage finds no LISTPAGE.CNF in this folder and does nothing\n";
    out += "  nearest above   " +
           (check.NearestConfigurationFolder.empty()
                ? std::string("none")
                : HostText(check.NearestConfigurationFolder) + " holds one") +
           "\n";
    out += "  first line      the board title, shown on the scan screen\n";
  }

  out += "\nCommand line      " + BoardText(check.CommandTail) + "\n";
  out += "  conference      " + std::to_string(check.ConferenceNumber) + "\n";
  out += "  conference file " +
         (check.ConferenceFilePath.empty() ? std::string("(none)")
                                           : BoardText(check.ConferenceFilePath)) +
         "\n";
  for (const Text& hint : check.CommandLineHints) out += "  hint: " + BoardText(hint) + "\n";

  if (check.ConfigurationFound) {
    const Text& path = check.ConferenceFilePath;
    // The board's own drive is printed either way; this only decides which of the two explanations
    // goes with it.
    const bool named = DriveLetterOfPath(path) != '\0';
    out += "\nDrives            " + std::string(1, check.BoardDrive) + ": is the board's own (" +
           (named ? "the conference file's drive)" : "the conference file names no drive)");
    // The DOSBox file alone can bring lines below this one, which is why "none is mapped" ends in
    // a colon when a file is named and there are no mappings.
    out += check.DriveMappings.empty() && !check.Dosbox.Named ? "; no drive is mapped\n"
           : check.DriveMappings.empty()                      ? "; none is mapped:\n"
                                                              : "; mapped:\n";
    MappingLines(out, check.DriveMappings);
    DosboxLines(out, check.Dosbox);
  }

  if (check.ConfigurationFound && !check.ConferenceFilePath.empty()) {
    out += "\nConference file\n";
    PathLines(out, "path", check.ConferenceFile, "", check.CurrentFolder);
    if (check.RecordRead) {
      out += "  record size     " + std::to_string(check.RecordSize) + " bytes; " +
             Grouped(check.ConferenceFileLength) + " bytes hold " +
             std::to_string(check.ConferenceCount) +
             (check.ConferenceCount == 1 ? " conference" : " conferences") + "\n";
    }
  }

  if (check.RecordRead) {
    out += "\nConference " + std::to_string(check.ConferenceNumber) + "      " +
           (check.RecordInFile ? BoardText(check.ConferenceName)
                               : std::string("(beyond the end of the file)")) +
           "\n";
    std::string records;
    // A count is given only for a list that was loaded. Otherwise a missing list would read as one
    // with 0 records.
    if (check.DirectoryListLoaded) {
      records = ", " + std::to_string(check.DirectoryListRecords) +
                (check.DirectoryListRecords == 1 ? " record" : " records");
    }
    PathLines(out, "directory list", check.DirectoryList, records, check.CurrentFolder);
    PathLines(out, "upload listing", check.UploadListing, "", check.CurrentFolder);
    PathLines(out, "menu file", check.MenuFile, "", check.CurrentFolder);

    out += "\nDirectories       " + std::to_string(check.Directories.size()) +
           (check.Directories.size() == 1 ? " row" : " rows");
    if (check.DirectoryListLoaded) out += ", the upload listing last";
    out += "\n";
    if (!check.Directories.empty()) {
      out += "     No. Description                             Files            Bytes  Listing\n";
      for (const DirectoryCheck& d : check.Directories) {
        const bool warned = d.HasWarning;
        char number[16];
        // One mark, five digits and a blank make seven columns, and '!' points to a row that has a
        // warning. Even the longest int needs 14 bytes with its mark, blank and terminator, so 16
        // are enough.
        std::snprintf(number, sizeof number, "%c%5d ", warned ? '!' : ' ', d.Number);
        out +=
            "  " + std::string(number) + BoardField(d.Description, 35) + " " +
            Right(Grouped(d.Files), 9) + " " + Right(Grouped(d.Bytes), 16) + "  " +
            ShortKind(d.Listing.Kind) +
            (d.Listing.HostPath.empty() ? std::string()
                                        : " " + HostText(d.Listing.HostPath, check.CurrentFolder)) +
            // A path through a mapping names the variable and its value.
            (d.Listing.Drive.Variable.empty() ? std::string()
                                              : " (" + BoardText(d.Listing.Resolution) + ")") +
            "\n";
      }
      // The nine blanks cover the indent of two and the seven columns of the number, which puts
      // the totals under their columns. They are taken from the check as ready fields and not
      // added up again from the rows.
      out += "         " + BoardField("total", 35) + " " +
             Right(TrimBlanks(check.TotalFilesField), 9) + " " +
             Right(TrimBlanks(check.TotalBytesField), 16) + "\n";
    }

    out +=
        "\nMenu              " +
        (check.MenuFile.HostPath.empty() ? std::string("(none)")
                                         : HostText(check.MenuFile.HostPath, check.CurrentFolder)) +
        "\n";
    if (!check.MenuLinkTarget.empty()) {
      out += "  a link to       " + HostText(check.MenuLinkTarget, check.CurrentFolder) + "\n";
    }
    // Each case leaves its line unfinished: the size follows unless the menu is left alone, and
    // the line break comes after that. A reason is given only where listpage departs from its
    // usual replacement.
    switch (check.Menu) {
      case MenuAction::Replace:
        out += "  listpage replaces it once the new menu is complete";
        break;
      case MenuAction::WriteInPlace:
        out += "  listpage writes it in place: " + BoardText(check.MenuReason);
        break;
      case MenuAction::WriteDevice:
        out += "  listpage writes it to the device";
        break;
      case MenuAction::Leave:
        out += "  listpage leaves it: " + BoardText(check.MenuReason);
        break;
    }
    if (check.Menu != MenuAction::Leave) out += ": " + Grouped(check.MenuSize) + " bytes";
    out += "\n";
    if (check.MenuMade) out += "  a new file" + BoardText(MadeOwnerText(check.MenuOwner)) + "\n";
    if (check.MenuLockedNow) {
      // The wait is kept in milliseconds, and the integer division drops a part of a second: 1500
      // would be shown as 1.
      out += "  another run of listpage is writing it just now: a run waits for it, up to " +
             std::to_string(ReplacementLockWait / 1000) + " seconds\n";
    }
  }

  const int64_t open = OpenWarningCount(check.Warnings);
  if (open > 0) {
    out += "\nWarnings (" + std::to_string(open) + ")\n";
    WarningLines(out, check.Warnings, false);
  }
  // What is not open is accepted, so of five warnings with two open, the headings say 2 and 3. The
  // test also keeps the unsigned subtraction below from going under zero.
  if (open < static_cast<int64_t>(check.Warnings.size())) {
    out += "\nAccepted warnings (" + std::to_string(check.Warnings.size() - open) + ", by " +
           HostText(check.AcceptedHostPath) + ")\n";
    WarningLines(out, check.Warnings, true);
  }
  out += "\n" + BoardText(check.Verdict) + "\n";
  return out;
}

// A short form that is empty when the exit status is 0, so a caller can print the result as it is
// and stay silent when all is well. It lists open warnings only, followed by the verdict.
std::string CheckWarningsText(const BoardCheck& check) {
  if (CheckExitStatus(check) == 0) return std::string();
  std::string out = "listpage-check " + BoardText(check.CommandTail) + " in " +
                    HostText(check.CurrentFolder) + "\n";
  WarningLines(out, check.Warnings, false);
  out += BoardText(check.Verdict) + "\n";
  return out;
}

// The whole check as one document. Keys come out in the order they are first set, because Json is
// the ordered kind, so moving a statement here moves its field in the output.
std::string CheckReportJson(const BoardCheck& check) {
  Json json;
  json["folder"] = HostUtf8(check.CurrentFolder);
  json["user"] = RunUserJson(check.User, check.UserTaken);

  // The ordered object keeps its members in a vector, so adding a key to `json` can move them and
  // leave this reference dangling. Each section is therefore finished before the next key of
  // `json` is created; keep it that way when adding fields.
  Json& configuration = json["configuration"];
  configuration["found"] = check.ConfigurationFound;
  configuration["host_path"] = HostUtf8(check.ConfigurationHostPath);
  configuration["board_title"] =
      check.ConfigurationFound ? Json(BoardText(check.BoardTitle)) : Json(nullptr);
  configuration["nearest_above"] = check.NearestConfigurationFolder.empty()
                                       ? Json(nullptr)
                                       : Json(HostUtf8(check.NearestConfigurationFolder));

  Json& commandLine = json["command_line"];
  commandLine["tail"] = BoardText(check.CommandTail);
  commandLine["number_word"] = BoardText(check.NumberWord);
  commandLine["number_is_plain"] = check.NumberWordIsPlain;
  commandLine["conference_number"] = check.ConferenceNumber;
  commandLine["conference_file"] = BoardText(check.ConferenceFilePath);
  commandLine["hints"] = Json::array();
  for (const Text& hint : check.CommandLineHints) commandLine["hints"].push_back(BoardText(hint));

  Json& drives = json["drives"];
  drives["board_drive"] = std::string(1, check.BoardDrive);
  drives["mappings"] = MappingsJson(check.DriveMappings);
  drives["dosbox_file"] = DosboxJson(check.Dosbox);
  drives["not_ready"] = check.DriveNotReady ? DriveJson(check.NotReadyDrive) : Json(nullptr);
  drives["not_ready_path"] =
      check.DriveNotReady ? Json(BoardText(check.NotReadyPath)) : Json(nullptr);

  // Sets the keys up first, so they are present even when the check did not get that far, and
  // their place in the document is fixed. It also makes the references to "conference" and "menu"
  // below refer to members that exist already.
  json["conference_file"] = nullptr;
  json["conference"] = nullptr;
  json["directories"] = Json::array();
  json["totals"] = nullptr;
  json["menu"] = nullptr;
  if (check.ConfigurationFound && !check.ConferenceFilePath.empty()) {
    // Built apart and copied in when complete. The sizes are added only when a record was read, so
    // their absence tells the reader that they are not known.
    Json file = PathJson(check.ConferenceFile);
    if (check.RecordRead) {
      file["length"] = check.ConferenceFileLength;
      file["record_size"] = check.RecordSize;
      file["conferences"] = check.ConferenceCount;
      file["record_size_holds_fields"] = check.RecordSizeHoldsFields;
      file["tail_bytes"] = check.ConferenceFileTail;
    }
    json["conference_file"] = file;
  }
  if (check.RecordRead) {
    Json& conference = json["conference"];
    conference["number"] = check.ConferenceNumber;
    conference["in_file"] = check.RecordInFile;
    conference["name"] = BoardText(check.ConferenceName);
    conference["directory_list"] = PathJson(check.DirectoryList);
    conference["directory_list"]["loaded"] = check.DirectoryListLoaded;
    conference["directory_list"]["records"] = check.DirectoryListRecords;
    conference["directory_list"]["tail_bytes"] = check.DirectoryListTail;
    conference["upload_listing"] = PathJson(check.UploadListing);
    conference["menu_file"] = PathJson(check.MenuFile);

    for (const DirectoryCheck& d : check.Directories) {
      Json row;
      row["number"] = d.Number;
      row["number_text"] = BoardText(d.NumberText);
      row["description"] = BoardText(d.Description);
      // Columns count from 1, so 0 means that there is no such character, and null is written.
      row["description_ctrl_z_column"] = d.CtrlZColumn > 0 ? Json(d.CtrlZColumn) : Json(nullptr);
      row["description_codes"] = Json::array();
      for (const DisplayCode& code : d.DisplayCodes) {
        row["description_codes"].push_back(
            {{"column", code.Column}, {"code", CodeText(code.Code)}});
      }
      row["upload_listing"] = d.IsUploadRow;
      row["listing"] = PathJson(d.Listing);
      row["would_create"] = d.WouldCreate;
      row["made_owner"] = d.WouldCreate ? MadeOwnerJson(d.MadeOwner) : Json(nullptr);
      row["lines"] = d.Lines;
      row["files"] = d.Files;
      row["bytes"] = d.Bytes;
      row["other_lines"] = d.OtherLines;
      // A negative count means that there are no old figures for this row. Null keeps that apart
      // from a row that really showed 0 files and 0 bytes.
      row["menu_on_disk"] =
          d.OldFiles < 0 ? Json(nullptr) : Json({{"files", d.OldFiles}, {"bytes", d.OldBytes}});
      row["line_warnings"] = Json::array();
      for (int kind = 0; kind < LineWarningKindCount; ++kind) {
        const LineWarning& w = d.Warnings[static_cast<size_t>(kind)];
        // The array of warnings has a slot for each kind, and an unused slot has the count 0. Only
        // kinds that occurred are written, so a row without trouble gets [].
        if (w.Count == 0) continue;
        Json warning;
        warning["kind"] = WarningKindName(kind);
        warning["count"] = w.Count;
        warning["first_lines"] = w.FirstLines;
        warning["first_text"] = BoardText(w.FirstText);
        row["line_warnings"].push_back(warning);
      }
      json["directories"].push_back(row);
    }
    json["totals"]["files"] = check.TotalFiles;
    json["totals"]["bytes"] = BytesJson(check.TotalBytes);

    Json& menu = json["menu"];
    menu["host_path"] = HostUtf8(check.MenuFile.HostPath);
    menu["link_target"] =
        check.MenuLinkTarget.empty() ? Json(nullptr) : Json(HostUtf8(check.MenuLinkTarget));
    menu["action"] = MenuActionName(check.Menu);
    menu["reason"] = BoardText(check.MenuReason);
    // Null, because nothing would be written. The text report leaves the size out in the same
    // case.
    menu["size"] = check.Menu == MenuAction::Leave ? Json(nullptr) : Json(check.MenuSize);
    menu["made_owner"] = check.MenuMade ? MadeOwnerJson(check.MenuOwner) : Json(nullptr);
    menu["rows"] = check.Directories.size();
    menu["row_numbers_wrap"] = check.RowNumbersWrap;
    menu["ends_at_description_ctrl_z"] = check.MenuEndsAtCtrlZ;
    menu["locked_by_another_run"] = check.MenuLockedNow;
    menu["left_temporaries"] = Json::array();
    // "run_removes" has three answers: true, false, and null when the check could not settle
    // whether a run would remove the file.
    for (const TemporaryCheck& temporary : check.LeftTemporaries) {
      menu["left_temporaries"].push_back(
          {{"host_path", HostUtf8(temporary.File.HostPath)},
           {"process_id", temporary.File.ProcessId},
           {"size", temporary.File.Length},
           {"run_removes",
            temporary.RunRemoves.has_value() ? Json(*temporary.RunRemoves) : Json(nullptr)}});
    }
  }

  json["accepted_warnings_file"] =
      check.AcceptedFound ? Json(check.AcceptedHostPath) : Json(nullptr);
  json["warnings"] = Json::array();
  // Open and accepted warnings stand in one list here, in the order of the check, and the
  // "accepted" field tells them apart. The text report splits them under two headings instead.
  for (const CheckWarning& warning : check.Warnings)
    json["warnings"].push_back(WarningJson(warning));
  json["outcome"] = OutcomeName(check.Outcome);
  json["verdict"] = BoardText(check.Verdict);
  json["exit_status"] = CheckExitStatus(check);
  return Dump(json);
}

// How the conference list shows a slot that names neither a directory list
// nor a menu; the nightly job skips the lines that end so.
constexpr char UnusedSlotText[] = "(unused: no directory list, no menu path)";

// The conferences of the board as a table, one line for each slot. It ends early when the
// conference file is no regular file, and again after the size line when there is nothing to list,
// so the table heading never stands alone.
std::string ConferenceListText(const ConferenceList& list) {
  std::string out;
  out += "listpage-check in " + HostText(list.CurrentFolder) + "\n\n";
  if (!list.DriveMappings.empty()) {
    out += "Drives mapped\n";
    MappingLines(out, list.DriveMappings);
    out += "\n";
  }
  out += "Conference file\n";
  PathLines(out, "path", list.ConferenceFile, "", list.CurrentFolder);
  if (list.ConferenceFile.Kind != EntryKind::RegularFile) {
    out += "\nNo conferences: there is no conference file there.\n";
    return out;
  }
  out += "  record size     " + std::to_string(list.RecordSize) + " bytes; " +
         Grouped(list.ConferenceFileLength) + " bytes hold " +
         std::to_string(list.ConferenceCount) +
         (list.ConferenceCount == 1 ? " conference" : " conferences") + "\n\n";
  if (list.Conferences.empty()) return out;
  out += "    No. Name            Directory list                              Menu\n";
  for (const ConferenceSummary& c : list.Conferences) {
    char number[16];
    std::snprintf(number, sizeof number, "%7d ", c.Number);
    const std::string directoryList =
        c.DirectoryList.DosPath.empty()
            ? std::string("none")
            : BoardText(c.DirectoryList.DosPath) + " (" + ShortKind(c.DirectoryList.Kind) + ")";
    std::string padded = directoryList;
    // Glyphs, not bytes, line the columns up.
    size_t glyphs = 0;
    // In UTF-8 a continuation byte has the form 10xxxxxx, and masking it with 0xC0 gives 0x80.
    // Counting the other bytes counts characters: é is C3 A9, of which only C3 counts.
    for (unsigned char ch : directoryList) glyphs += (ch & 0xC0) != 0x80;
    // A text of 43 glyphs or more is neither cut nor padded; the blank added after it still
    // separates it from the menu path.
    if (glyphs < 43) padded += std::string(43 - glyphs, ' ');
    // An unused slot gets its fixed text directly after the name, in place of both path columns.
    // That text must remain the end of the line, since the nightly job looks for it there.
    if (c.Unused) {
      out += number + BoardField(c.Name, 14) + "  " + UnusedSlotText + "\n";
      continue;
    }
    out += number + BoardField(c.Name, 14) + "  " + padded + " " +
           (c.MenuFile.DosPath.empty() ? std::string("none") : BoardText(c.MenuFile.DosPath)) +
           "\n";
  }
  // The list can hold fewer conferences than the file does. With 200 listed out of 1000, the note
  // says so, and without it the table would look complete.
  if (list.ConferenceCount > static_cast<int64_t>(list.Conferences.size())) {
    out += "  (the first " + std::to_string(list.Conferences.size()) + " of " +
           std::to_string(list.ConferenceCount) + " are listed)\n";
  }
  return out;
}

// The same list as a document. The sizes and counts are written whatever the conference file
// turned out to be, so the "kind" in "conference_file" has to be read first.
std::string ConferenceListJson(const ConferenceList& list) {
  Json json;
  json["folder"] = HostUtf8(list.CurrentFolder);
  json["drive_mappings"] = MappingsJson(list.DriveMappings);
  json["conference_file"] = PathJson(list.ConferenceFile);
  json["conference_file"]["length"] = list.ConferenceFileLength;
  json["conference_file"]["record_size"] = list.RecordSize;
  json["conference_file"]["conferences"] = list.ConferenceCount;
  json["conferences"] = Json::array();
  for (const ConferenceSummary& c : list.Conferences) {
    Json conference;
    conference["number"] = c.Number;
    conference["unused"] = c.Unused;
    conference["name"] = BoardText(c.Name);
    conference["directory_list"] = PathJson(c.DirectoryList);
    // The two flags ask different things. A directory list has to be there as a regular file,
    // while a menu only has to be named, because a run can make that file itself.
    conference["has_directory_list"] = c.DirectoryList.Kind == EntryKind::RegularFile;
    conference["menu_file"] = PathJson(c.MenuFile);
    conference["has_menu_path"] = !c.MenuFile.DosPath.empty();
    json["conferences"].push_back(conference);
  }
  // The same comparison as the note at the end of ConferenceListText, so a program can tell a
  // shortened list from a complete one.
  json["listed_all"] = list.ConferenceCount == static_cast<int64_t>(list.Conferences.size());
  json["exit_status"] = ListExitStatus(list);
  return Dump(json);
}
