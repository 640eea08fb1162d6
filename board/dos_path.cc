#include "board/dos_path.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/dos_names.h"
#include "board/dosbox_setup.h"
#include "board/folded_names.h"
#include "board/folder_index.h"
#include "board/replace_file.h"
#include "platform/host.h"
#include "platform/host_path.h"

namespace {

// The folder part of the last path that a thread resolved: a board's
// listings sit in a few folders, mostly one after another in the same, and
// a hit skips resolving the folder's components. The folder that holds it
// is kept too, for the next folder beside it.
struct alignas(64) FolderMemo {
  std::mutex Lock;
  std::atomic<std::thread::id> Owner;  // the thread that took it; none while free
  bool Valid = false;
  PathRoute Route = PathRoute::Relative;
  std::string DriveRoot;     // DriveMapping: the mapped folder
  std::string Root;          // the folder HostFolder starts from (see ResolvedPath::DriveRoot)
  std::string Folder;        // the folder part as given, "/" separated
  std::string HostFolder;    // as the host spells it
  bool CaseDiffers = false;  // a component of it was found in another case
  FolderPlace Place;         // of HostFolder
  size_t ParentLength = 0;   // HostFolder's first ParentLength bytes name ParentPlace's folder
  FolderPlace ParentPlace;
  // The thread may hold HostFolder open (KeepFolderOpen); FolderFd, once it
  // has looked up a second name there (Lookups), is its own.
  bool MayKeepFolder = false;
  int FolderFd = -1;
  int Lookups = 0;  // names looked up in HostFolder since it became the memo's
  // The text of the last path that ended in HostFolder, up to its last
  // separator ("" for none), and what it resolved to but its name: a path
  // with the same text before a plain name (PlainDosName) resolves to the
  // same folder, the drives, the current folder and the folders on the way
  // staying as they are for the run, so only its name is looked up.
  std::string WrittenFolder;
  ResolvedPath Resolved;
};

// A thread takes a memo of its own, while there is one free; more than a
// run has threads. Past them, threads share a memo (which is safe, only
// slower).
constexpr size_t MemoSlots = 16;

}  // namespace

// The rules' own state beside the folder index: what is asked for once a
// run, under `Lock`.
struct FolderIndexState {
  FolderCachePointer Cache = MakeFolderCache();
  std::mutex Lock;
  // The current folder, asked for once: a run never changes it, and it
  // resolves a path for every listing. Set once, then read without the lock.
  std::atomic<bool> CurrentFolderKnown = false;
  std::string CurrentFolder;
  // The drive mappings (Variable, Value, Folder; Folder "" for none), asked
  // for once for every letter. A letter is settled once the host has been
  // asked what it needs (Reach); from then on Drives[letter] stays as it is
  // and is read without the lock.
  std::atomic<bool> MappingsKnown = false;
  int MappedDrives = 0;  // how many letters are mapped
  std::array<DriveFacts, 26> Drives;
  std::array<std::atomic<bool>, 26> DriveSettled{};
  std::atomic<char> BoardDrive = 'C';
  // The DOSBox file, read with the mappings; Named when LISTPAGE_DOSBOX_CONF
  // is set.
  bool DosboxNamed = false;
  DosboxSetup Dosbox;
  // The conference file's path as typed on the host (TakeBoardDrive): set
  // before any other path is resolved, then read without the lock.
  std::string TypedPath;
  // Where the current folder lies on the board's drive, asked for once:
  // the names from the drive's root to it; -1 where that root is not known
  // (the ancestor rule) or the current folder lies outside it.
  std::atomic<bool> BoardDepthKnown = false;
  int BoardDepth = -1;
  // The current folder of each drive for drive-relative paths, as the
  // DOSBox file's cd lines leave it (DOS names from the root), asked for
  // once.
  std::atomic<bool> CurrentFoldersKnown = false;
  std::array<std::string, 26> CurrentFolders;  // names joined by "/"
  std::array<int, 26> CurrentFolderLines{};
  // On a host that matches names in any letter case: folders as written
  // (ending in a separator), each as the disk spells it.
  std::unordered_map<std::string, std::string> SpelledFolders;
  std::array<FolderMemo, MemoSlots> Memos;
};

namespace {

// One lookup by the rules: the index's, with the rules' own state.
struct Lookup : FolderLookup {
  Lookup(FolderIndexState& index, Host& host, const std::string& current,
         std::vector<NamesInCases>* several = nullptr, std::vector<AliasFound>* aliases = nullptr)
      : FolderLookup(*index.Cache, host, current, several), Index(index) {
    Aliases = aliases;
  }
  FolderIndexState& Index;
};

// The folders that ResolveComponents passes: the place of its base going
// in, where known; the folder that holds its last name coming out.
struct FoldersPassed {
  FolderPlace Base;
  FolderPlace Last;
  size_t LastLength = 0;  // the result's first LastLength bytes name Last's folder
};

// `base` ("" or ending in "/") followed by the components of `rest`, each as
// the folder before it spells it. Separators are kept as they stand.
// `complete` tells whether every component was found, `caseDiffers` whether
// one was found in another letter case; `regularFile`, where given, whether
// the last was seen as a regular file of its own. `then`, where given, is a
// name after `rest` that the caller looks for next: where `base` + `rest`
// is looked at as a whole, it is looked at with `then` in one call, whose
// answer `thenKind` gets (FileType::None when it is not asked, or nothing
// is there): a name that exists there means its folders do too.
std::string ResolveComponents(Lookup& at, std::string base, std::string_view rest, bool& complete,
                              bool& caseDiffers, bool* regularFile = nullptr,
                              FoldersPassed* passed = nullptr, std::string_view then = {},
                              FileType* thenKind = nullptr) {
  complete = true;
  caseDiffers = false;
  if (regularFile != nullptr) *regularFile = false;
  const bool fromBase = rest.empty() || rest[0] != '/';
  FolderPlace place;
  if (passed != nullptr && fromBase && passed->Base.Keyed) place = std::move(passed->Base);
  // Where the last name begins: past the last separator but those that end `rest`.
  size_t lastName = rest.size();
  while (lastName > 0 && rest[lastName - 1] == '/') --lastName;
  while (lastName > 0 && rest[lastName - 1] != '/') --lastName;
  // The usual case on a board in matching case: the path exists as written,
  // and so does every folder on its way. Once the first folder has been read
  // the names come from the index instead, with no call to the host. A name
  // with a "~" may be an emulator's alias of another name, which its
  // folder's names tell.
  if (at.Several == nullptr && rest.find('~') == std::string_view::npos) {
    FolderPlace first =
        fromBase && place.Keyed ? std::move(place) : PlaceOf(at, fromBase ? base : "/");
    if (KnownEntriesOf(at, first) == nullptr) {
      std::string path = base + std::string(rest);
      FileType kind = FileType::None;
      if (!then.empty() && thenKind != nullptr) {
        *thenKind = TypeOf(at, path + std::string(then));
        if (*thenKind != FileType::None) kind = FileType::Folder;
      }
      if (kind == FileType::None) kind = TypeOf(at, path);
      if (kind != FileType::None) {
        if (regularFile != nullptr) *regularFile = kind == FileType::RegularFile;
        if (passed != nullptr && fromBase && lastName == 0) {
          passed->Last = std::move(first);
          passed->LastLength = base.size();
        }
        return path;
      }
    }
    if (fromBase) place = std::move(first);
  }

  std::string path = std::move(base);
  bool folderExists = true;
  std::string entry;
  size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == '/') {
      path += '/';
      place = FolderPlace();
      ++i;
      continue;
    }
    size_t end = rest.find('/', i);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view name = rest.substr(i, end - i);
    bool* lastRegularFile = end == rest.size() ? regularFile : nullptr;
    if (folderExists && FindEntry(at, path, place, name, entry, caseDiffers, lastRegularFile)) {
      caseDiffers = caseDiffers || entry != name;
      if (passed != nullptr && i == lastName) {
        passed->Last = std::move(place);
        passed->LastLength = path.size();
      }
      path += entry;
    } else {
      // Nothing below a missing name can exist: the rest keeps its spelling.
      folderExists = false;
      path += name;
    }
    i = end;
  }
  complete = folderExists;
  return path;
}

// The drive root of a DOS-rooted path whose first component is `first`: the
// nearest of the current folder and its ancestors that holds an entry of
// that name in any letter case, ending in "/"; "/" where none does.
std::string AncestorDriveRoot(Lookup& at, std::string_view first) {
  if (first.empty()) return "/";
  // The folders looked in on the way are none of the path's own.
  std::vector<NamesInCases>* several = std::exchange(at.Several, nullptr);
  std::string folder = at.Current;
  std::string entry;
  bool found = false;
  while (!folder.empty() && folder != "/") {
    folder += '/';
    found = FindEntry(at, folder, first, entry);
    if (found) break;
    folder.resize(folder.size() - 1);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) break;
    folder.resize(slash);
  }
  at.Several = several;
  return found ? folder : "/";
}

// The folder that a drive variable's value names: batch files write
// `set LISTPAGE_DRIVE_D="C:\CDROM"` (cmd keeps the quotes) and
// `set LISTPAGE_DRIVE_D=C:\CDROM\ && ...` (the blank before "&&" is kept),
// so surrounding double quotes and trailing blanks are no part of it.
std::string MappedFolderOf(const std::string& value) {
  const auto withoutTrailingBlanks = [](std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  };
  std::string_view folder = withoutTrailingBlanks(value);
  if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
    folder = withoutTrailingBlanks(folder.substr(1, folder.size() - 2));
  }
  return std::string(folder);
}

size_t DriveIndex(char drive) {
  return static_cast<size_t>(FoldCase(drive) - 'A');
}

// The mapping of every letter by LISTPAGE_DRIVE_<letter>, the upper-case
// letter first, else by the DOSBox file that LISTPAGE_DOSBOX_CONF names;
// Source None when neither maps it. Asked for once a run.
void LearnDriveMappings(Lookup& at) {
  FolderIndexState& index = at.Index;
  if (index.MappingsKnown.load(std::memory_order_acquire)) return;
  Host& host = at.OnHost;
  const std::string dosboxFile = MappedFolderOf(host.EnvironmentValue("LISTPAGE_DOSBOX_CONF"));
  DosboxSetup dosbox;
  if (!dosboxFile.empty()) {
    std::string home = host.EnvironmentValue("HOME");
    if (home.empty()) home = host.EnvironmentValue("USERPROFILE");
    ReadDosboxSetup(host, dosboxFile, home, dosbox);
  }
  std::array<DriveFacts, 26> mappings;
  int mapped = 0;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    DriveFacts& facts = mappings[DriveIndex(drive)];
    facts.Letter = drive;
    for (const char form : {drive, static_cast<char>(drive - 'A' + 'a')}) {
      std::string name = "LISTPAGE_DRIVE_";
      name += form;
      std::string value = host.EnvironmentValue(name);
      std::string folder = MappedFolderOf(value);
      if (folder.empty()) continue;
      facts.Source = DriveSource::Variable;
      facts.Variable = name;
      facts.Value = std::move(value);
      facts.Folder = std::move(folder);
      break;
    }
    const DosboxDrive& mount = dosbox.Drives[DriveIndex(drive)];
    if (facts.Source == DriveSource::None && mount.Kind != DosboxDriveKind::None) {
      facts.Source = DriveSource::Dosbox;
      facts.Value = mount.LineText;
      facts.DosboxLine = mount.Line;
      facts.ReadOnly = mount.Kind == DosboxDriveKind::CdRom;
      if (mount.Kind != DosboxDriveKind::Image) facts.Folder = mount.Folder;
    }
    mapped += facts.Source != DriveSource::None;
  }
  const std::lock_guard<std::mutex> lock(index.Lock);
  if (index.MappingsKnown.load(std::memory_order_relaxed)) return;
  index.Drives = std::move(mappings);
  index.MappedDrives = mapped;
  index.DosboxNamed = !dosboxFile.empty();
  index.Dosbox = std::move(dosbox);
  index.MappingsKnown.store(true, std::memory_order_release);
}

// Why the mapped folder `folder` holds no drive the board can use: none,
// when it does. A folder that is not there, that holds nothing (a CD-ROM's
// mount point without the disc: a drive with nothing on it can hold no
// listing the records name), that is a mount point with nothing mounted on
// it, or that the run's user may not read or search, would count the rows
// on it as empty.
NotReadyReason MappedFolderNotReady(Host& host, const std::string& folder) {
  if (host.Look(folder, LookAt::Target).Kind != FileType::Folder) return NotReadyReason::NoFolder;
  // Read permission shows when its names are read below.
  if (!host.MayAccess(folder, Permission::Search)) return NotReadyReason::Unreadable;
  const std::string real = host.LinkTarget(folder);
  if (host.MountPointNotMounted(real.empty() ? folder : real)) return NotReadyReason::NotMounted;
  std::string names;
  EntryFacts facts;
  HostError error = HostError::None;
  std::string spelled = folder;
  if (!IsHostSeparator(host.Conventions(), spelled.back())) spelled += host.Conventions().Separator;
  if (!host.ReadFolder(spelled, names, facts, error, FolderSeen())) {
    return FailureMayPass(error) ? NotReadyReason::None : NotReadyReason::Unreadable;
  }
  return names.empty() ? NotReadyReason::Empty : NotReadyReason::None;
}

// Asks the host what `drive` needs, once a run: whether a mapped drive's
// folder exists, and on a host with drive letters, the state of its own
// drive.
void SettleDrive(Lookup& at, char drive) {
  FolderIndexState& index = at.Index;
  const size_t letter = DriveIndex(drive);
  LearnDriveMappings(at);
  // The mapping stays as it is from now on; only Reach is set below.
  const DriveFacts& mapping = index.Drives[letter];
  const std::string& folder = mapping.Folder;
  DriveReach reach = DriveReach::NoDrive;
  NotReadyReason why = NotReadyReason::None;
  if (mapping.Source != DriveSource::None) {
    why = folder.empty() ? NotReadyReason::DiskImage : MappedFolderNotReady(at.OnHost, folder);
    reach = why == NotReadyReason::None ? DriveReach::Mapped : DriveReach::NotReady;
  } else if (index.DosboxNamed && !index.Dosbox.Read) {
    // The file that says where the drives are cannot be read: none is known.
    reach = DriveReach::NotReady;
    why = NotReadyReason::NoDosboxFile;
  } else if (at.OnHost.Conventions().DriveLetters) {
    const DriveState state = at.OnHost.DriveStateOf(FoldCase(drive));
    reach = state == DriveState::Ready      ? DriveReach::HostDrive
            : state == DriveState::NotReady ? DriveReach::NotReady
                                            : DriveReach::NoSuchDrive;
    if (state == DriveState::NotReady) why = NotReadyReason::HostDrive;
  }
  const std::lock_guard<std::mutex> lock(index.Lock);
  if (index.DriveSettled[letter].load(std::memory_order_relaxed)) return;
  index.Drives[letter].Reach = reach;
  index.Drives[letter].WhyNotReady = why;
  index.DriveSettled[letter].store(true, std::memory_order_release);
}

// What the run knows of `drive`: its mapping, and how its paths are reached.
DriveFacts DriveOf(Lookup& at, char drive) {
  FolderIndexState& index = at.Index;
  const size_t letter = DriveIndex(drive);
  if (!index.DriveSettled[letter].load(std::memory_order_acquire)) SettleDrive(at, drive);
  DriveFacts facts = index.Drives[letter];
  if (facts.Source == DriveSource::None && facts.Reach != DriveReach::NotReady &&
      !at.OnHost.Conventions().DriveLetters) {
    // The ancestor rule is a guess at where a drive lies: once the sysop
    // has said where drives are, it serves only the board's own.
    facts.Reach = index.MappedDrives == 0 || facts.Letter == index.BoardDrive.load()
                      ? DriveReach::AncestorRule
                      : DriveReach::NoSuchDrive;
  }
  return facts;
}

// A path from a drive's root with its "." and ".." components worked out as
// DOS does: ".." in the root stays in the root, so a path from a board's
// files never leaves its drive. The result has no leading separator (the
// drive root comes first), and keeps a trailing one; the root itself is "".
std::string WithinDrive(const HostConventions& host, const std::string& path) {
  size_t from = 0;
  while (from < path.size() && IsHostSeparator(host, path[from])) ++from;
  // Mostly there is nothing to work out: no "." or ".." and no empty name.
  bool plain = from == path.size() || path[from] != '.';
  for (size_t i = from; plain && i + 1 < path.size(); ++i) {
    plain = !IsHostSeparator(host, path[i]) ||
            (path[i + 1] != '.' && !IsHostSeparator(host, path[i + 1]));
  }
  if (plain) {
    std::string result = path.substr(from);
    for (char& c : result) {
      if (IsHostSeparator(host, c)) c = host.Separator;
    }
    return result;
  }
  std::string result;
  result.reserve(path.size());
  size_t start = 0;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsHostSeparator(host, path[end])) ++end;
    const std::string_view name = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // The names kept are joined by the host's separator alone.
      const size_t last = result.rfind(host.Separator);
      result.resize(last == std::string::npos ? 0 : last);
      continue;
    }
    if (!result.empty()) result += host.Separator;
    result += name;
  }
  if (!result.empty() && IsHostSeparator(host, path.back())) result += host.Separator;
  return result;
}

// The root of a mapped drive: its folder with one separator after it; a
// root of the host ("/", "D:\") stays as it is.
std::string MappedDriveRoot(const HostConventions& host, std::string folder) {
  while (folder.size() > 1 && IsHostSeparator(host, folder.back()) &&
         IsHostSeparator(host, folder[folder.size() - 2])) {
    folder.pop_back();
  }
  if (!IsHostSeparator(host, folder.back())) folder += host.Separator;
  return folder;
}

// Where the names of `path` that the board's path gave begin: past the
// mapped drive's folder, a drive ("C:"), a leading separator, or a UNC
// path's server and share.
size_t NamesStart(const HostConventions& host, const std::string& path,
                  const std::string& driveRoot) {
  if (!driveRoot.empty()) return driveRoot.size();
  size_t start = path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' ? 2 : 0;
  const auto separatorAt = [&](size_t i) {
    return i < path.size() && IsHostSeparator(host, path[i]);
  };
  if (start == 0 && separatorAt(0) && separatorAt(1)) {
    start = 2;
    for (int part = 0; part < 2; ++part) {
      while (start < path.size() && !separatorAt(start)) ++start;
      if (part == 0 && separatorAt(start)) ++start;
    }
  }
  while (separatorAt(start)) ++start;
  return start;
}

// On a host that matches names in any letter case itself: `path` with each
// name from `start` on as its folder spells it, up to the first that is not
// there, which keeps the spelling written, as does every name after it.
// "." and ".." stay as they are. A folder is asked for once a run.
std::string SpelledOnDisk(Lookup& at, const HostConventions& host, const std::string& path,
                          size_t start) {
  FolderIndexState& index = at.Index;
  size_t folderEnd = path.size();
  while (folderEnd > start && !IsHostSeparator(host, path[folderEnd - 1])) --folderEnd;
  std::string spelled;
  size_t done = start;
  if (folderEnd > start) {
    const std::lock_guard<std::mutex> lock(index.Lock);
    const auto known = index.SpelledFolders.find(path.substr(0, folderEnd));
    if (known != index.SpelledFolders.end()) {
      spelled = known->second;
      done = folderEnd;
    }
  }
  if (done == start) spelled = path.substr(0, start);
  while (done < path.size()) {
    if (IsHostSeparator(host, path[done])) {
      spelled += path[done++];
      if (done == folderEnd) {
        const std::lock_guard<std::mutex> lock(index.Lock);
        index.SpelledFolders.emplace(path.substr(0, folderEnd), spelled);
      }
      continue;
    }
    size_t end = done;
    while (end < path.size() && !IsHostSeparator(host, path[end])) ++end;
    const std::string name = path.substr(done, end - done);
    std::string onDisk = name;
    if (name != "." && name != "..") {
      onDisk = at.OnHost.NameOnDisk(spelled + name);
      if (onDisk.empty()) return spelled + path.substr(done);
    }
    spelled += onDisk;
    done = end;
  }
  return spelled;
}

// `path` with the trailing dots and blanks of each name dropped ("DIR1."
// and "DIR1 ." name DIR1; "." and ".." stay); false for a name with a
// wildcard ("*", "?"), which names no file at all. The names of a path typed
// on the host.
bool WithTypedNames(std::string_view path, std::string& names) {
  names.clear();
  names.reserve(path.size());
  // A drive ("C:") is no name.
  size_t start = path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' ? 2 : 0;
  names.append(path.substr(0, start));
  for (;;) {
    size_t end = start;
    size_t named = start;      // past the last byte that is neither a dot nor a blank
    size_t unblanked = start;  // past the last byte that is no blank
    for (; end < path.size() && path[end] != '\\' && path[end] != '/'; ++end) {
      const char c = path[end];
      if (c == '*' || c == '?') return false;
      if (c != ' ') unblanked = end + 1;
      if (c != ' ' && c != '.') named = end + 1;
    }
    // A name of dots alone ("." and "..") loses only its blanks.
    names.append(path.substr(start, (named > start ? named : unblanked) - start));
    if (end == path.size()) return true;
    names.push_back(path[end]);
    start = end + 1;
  }
}

// The memo of the calling thread: one it took before, else a free one.
FolderMemo& MemoOfThread(FolderIndexState& index) {
  const std::thread::id thread = std::this_thread::get_id();
  const size_t first = std::hash<std::thread::id>()(thread) % MemoSlots;
  for (size_t i = 0; i < MemoSlots; ++i) {
    FolderMemo& memo = index.Memos[(first + i) % MemoSlots];
    std::thread::id owner = memo.Owner.load(std::memory_order_relaxed);
    if (owner == thread) return memo;
    if (owner == std::thread::id() && memo.Owner.compare_exchange_strong(owner, thread)) {
      return memo;
    }
  }
  return index.Memos[first];
}

// What every question about a DOS path starts from: its drive letter as
// written ('\0' for none), whether it is DOS-rooted, and its names as DOS
// reads them (up to a NUL), "." and ".." worked out from the text: `Up`
// counts the ".." that a path that is not rooted leaves above where it
// starts. The names are joined by "/". `Refused` tells whether a name is one
// DOS refuses.
struct DosPathParts {
  char Drive = '\0';
  bool Rooted = false;
  int Up = 0;
  std::string Names;
  bool Refused = false;
};

// "\\?\C:\PCB\DIR" and "\\.\C:\PCB\DIR" are Windows's own spellings of
// "C:\PCB\DIR" (in its file and its device namespace), and
// "\\?\UNC\SERVER\SHARE\DIR" and "\\.\UNC\..." of "\\SERVER\SHARE\DIR": each is
// read as that path, as Windows itself reads it. A path of those namespaces
// that names anything else (a volume, a pipe, a device) stays as written.
std::string_view WithoutNamespacePrefix(std::string_view path, std::string& unc) {
  if (path.size() < 4 || path.substr(0, 2) != "\\\\" || (path[2] != '?' && path[2] != '.') ||
      path[3] != '\\') {
    return path;
  }
  const std::string_view rest = path.substr(4);
  if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':' &&
      (rest.size() == 2 || rest[2] == '\\')) {
    return rest;
  }
  if (rest.size() > 4 && FoldCase(rest[0]) == 'U' && FoldCase(rest[1]) == 'N' &&
      FoldCase(rest[2]) == 'C' && rest[3] == '\\') {
    unc = "\\\\" + std::string(rest.substr(4));
    return unc;
  }
  return path;
}

// `names` (joined by "/") without its last name.
void DropLastName(std::string& names) {
  const size_t slash = names.rfind('/');
  names.resize(slash == std::string::npos ? 0 : slash);
}

// `names` followed by `more` (both joined by "/"), each ".." of `up` first
// taking a name off `names`.
void AppendNames(std::string& names, int up, const std::string& more) {
  for (; up > 0 && !names.empty(); --up) DropLastName(names);
  if (!names.empty() && !more.empty()) names.push_back('/');
  names += more;
}

// False, and nothing named but the drive, for an empty path or a name with
// a wildcard.
bool SplitDosPath(const Text& dosPath, DosPathParts& parts) {
  std::string_view path(dosPath);
  path = path.substr(0, path.find('\0'));
  std::string unc;
  path = WithoutNamespacePrefix(path, unc);
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    parts.Drive = path[0];
    path.remove_prefix(2);
  }
  parts.Rooted = !path.empty() && (path[0] == '\\' || path[0] == '/');
  bool named = parts.Drive != '\0' || parts.Rooted;
  std::string name;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view written = path.substr(start, end - start);
    start = end + 1;
    if (written.empty()) continue;
    switch (ReadDosName(written, name)) {
      case DosNameKind::Wildcard:
        return false;
      case DosNameKind::Here:
        named = true;
        break;
      case DosNameKind::Up:
        named = true;
        if (!parts.Names.empty()) {
          DropLastName(parts.Names);
        } else if (!parts.Rooted) {
          ++parts.Up;
        }
        break;
      case DosNameKind::Refused:
        parts.Refused = true;
        [[fallthrough]];
      case DosNameKind::Name:
        // A name of blanks alone is no name.
        if (name.empty()) break;
        named = true;
        if (!parts.Names.empty()) parts.Names.push_back('/');
        parts.Names += name;
        break;
    }
  }
  return named;
}

// `names` (joined by "/") joined by `separator`, after `up` times "..".
std::string JoinedNames(const std::string& names, char separator, int up = 0) {
  std::string joined;
  joined.reserve(3 * static_cast<size_t>(up) + names.size());
  for (int i = 0; i < up; ++i) joined.append("..").push_back(separator);
  joined += names;
  if (up > 0 && names.empty()) joined.pop_back();
  if (separator != '/') {
    for (char& c : joined) {
      if (c == '/') c = separator;
    }
  }
  return joined;
}

// Where the current folder lies on the board's own drive, asked for once:
// OnDrive false where that drive is mapped and the current folder lies
// outside it; Depth the names from the drive's root to the current folder,
// or -1 where its root is not known (the ancestor rule, a drive of the host).
struct BoardDrivePlace {
  bool OnDrive = true;
  int Depth = -1;
};

BoardDrivePlace PlaceOnBoardDrive(Lookup& at) {
  FolderIndexState& index = at.Index;
  BoardDrivePlace place;
  if (index.BoardDepthKnown.load(std::memory_order_acquire)) {
    place.OnDrive = index.BoardDepth != -2;
    place.Depth = index.BoardDepth < 0 ? -1 : index.BoardDepth;
    return place;
  }
  const DriveFacts facts = DriveOf(at, index.BoardDrive.load());
  int depth = -1;
  if (facts.Source != DriveSource::None && facts.Reach == DriveReach::Mapped) {
    Host& host = at.OnHost;
    const HostConventions conventions = host.Conventions();
    std::string root = host.LinkTarget(facts.Folder);
    if (root.empty()) root = facts.Folder;
    std::string current = host.LinkTarget(at.Current);
    if (current.empty()) current = at.Current;
    depth = -2;
    if (WithinFolder(conventions, current, root)) {
      depth = 0;
      size_t i = root.size();
      while (i < current.size()) {
        while (i < current.size() && IsHostSeparator(conventions, current[i])) ++i;
        if (i == current.size()) break;
        ++depth;
        while (i < current.size() && !IsHostSeparator(conventions, current[i])) ++i;
      }
    }
  }
  {
    const std::lock_guard<std::mutex> lock(index.Lock);
    if (!index.BoardDepthKnown.load(std::memory_order_relaxed)) {
      index.BoardDepth = depth;
      index.BoardDepthKnown.store(true, std::memory_order_release);
    }
  }
  return PlaceOnBoardDrive(at);
}

ResolvedPath ResolveWithIndex(Lookup& at, const Text& dosPath);

// The folder of each drive that the DOSBox file's cd lines leave it in,
// asked for once: each line as DOS takes it, from the drive's root or from
// where the drive stands, and only to a folder that is there.
void LearnCurrentFolders(Lookup& at) {
  FolderIndexState& index = at.Index;
  LearnDriveMappings(at);
  std::array<std::string, 26> folders;
  std::array<int, 26> lines{};
  for (const DosboxFolderMove& move : index.Dosbox.FolderMoves) {
    const size_t letter = DriveIndex(move.Letter);
    DosPathParts parts;
    if (!SplitDosPath(Text(move.Path), parts) || parts.Refused) continue;
    std::string names = parts.Rooted ? std::string() : folders[letter];
    AppendNames(names, parts.Up, parts.Names);
    // The folder must be there: a rooted path, which asks for no current folder.
    Lookup there{index, at.OnHost, at.Current};
    const ResolvedPath folder =
        ResolveWithIndex(there, Text(1, move.Letter) + ":\\" + JoinedNames(names, '\\'));
    if (!folder.Found || TypeOf(there, folder.HostPath, LookAt::Target) != FileType::Folder) {
      continue;
    }
    folders[letter] = std::move(names);
    lines[letter] = move.Line;
  }
  const std::lock_guard<std::mutex> lock(index.Lock);
  if (index.CurrentFoldersKnown.load(std::memory_order_relaxed)) return;
  index.CurrentFolders = std::move(folders);
  index.CurrentFolderLines = lines;
  index.CurrentFoldersKnown.store(true, std::memory_order_release);
}

const std::string& CurrentFolderNames(Lookup& at, char drive) {
  FolderIndexState& index = at.Index;
  if (!index.CurrentFoldersKnown.load(std::memory_order_acquire)) LearnCurrentFolders(at);
  return index.CurrentFolders[DriveIndex(drive)];
}

// Whether `dosPath` is the conference file's path as typed on the host.
bool IsTypedPath(Lookup& at, const Text& dosPath) {
  const std::string& typed = at.Index.TypedPath;
  return !typed.empty() && dosPath.size() == typed.size() && dosPath == typed;
}

// Whether `dosPath` is a path of a drive or a share in Windows's namespace
// spelling ("\\?\C:\PCB", "\\.\UNC\SERVER\SHARE").
bool SpellsNamespacePath(const Text& dosPath) {
  std::string unc;
  const std::string_view path(dosPath);
  return WithoutNamespacePrefix(path, unc).size() != path.size();
}

// What ResolveWithIndex looks up: the route in `result`, the drive root of a
// mapped drive, and the path from it (or from the current folder, or the
// host's root). False when `result` is all there is to it.
struct PlannedPath {
  std::string DriveRoot;
  std::string HostPath;
  bool Rooted = false;
};

// The route of a path from the root of the drive in `result.Drive`, with
// `plan.HostPath` the path below that root: the drive's mapping, the host's
// own drive (Windows: `hostDrivePath`, the path as the host names it), or
// the ancestor rule. False when `result` is all there is to it.
bool PlanFromDriveRoot(Lookup& at, ResolvedPath& result, PlannedPath& plan,
                       std::string hostDrivePath) {
  const HostConventions conventions = at.OnHost.Conventions();
  const DriveFacts& facts = result.Drive;
  if (facts.Reach == DriveReach::NoSuchDrive) {
    result.Route = PathRoute::NoSuchDrive;
    return false;
  }
  if (facts.Source != DriveSource::None) {
    result.Route = PathRoute::DriveMapping;
    result.DriveFolder = facts.Folder;
    if (facts.Reach == DriveReach::NotReady) {
      result.DriveMissing = true;
      return false;
    }
    plan.DriveRoot = MappedDriveRoot(conventions, facts.Folder);
    return true;
  }
  if (conventions.DriveLetters) {
    result.Route = PathRoute::HostAbsolute;
    result.DriveMissing = facts.Reach == DriveReach::NotReady;
    plan.HostPath = std::move(hostDrivePath);
    return !result.DriveMissing;
  }
  result.Route = PathRoute::AncestorRule;
  return true;
}

// The path as typed on the host: its drive rules, its names as written.
bool PlanTypedPath(Lookup& at, const Text& dosPath, ResolvedPath& result, PlannedPath& plan) {
  const HostConventions conventions = at.OnHost.Conventions();
  std::string_view path(dosPath);
  path = path.substr(0, path.find('\0'));
  std::string unc;
  path = WithoutNamespacePrefix(path, unc);
  char drive = '\0';
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') drive = path[0];
  std::string given;
  if (!WithTypedNames(path, given) || given.empty()) return false;
  std::string& hostPath = plan.HostPath;
  hostPath = given.substr(drive != '\0' ? 2 : 0);
  for (char& c : hostPath) {
    if (c == '\\') c = conventions.Separator;
  }
  plan.Rooted = drive != '\0' || (!hostPath.empty() && given[drive != '\0' ? 2 : 0] == '\\');
  if (!plan.Rooted) {
    result.Route = hostPath[0] == '/' ? PathRoute::HostAbsolute : PathRoute::Relative;
    return true;
  }
  if (drive != '\0') result.Drive = DriveOf(at, drive);
  hostPath = WithinDrive(conventions, hostPath);
  return PlanFromDriveRoot(at, result, plan, given);
}

// The path as DOS works it out (rules 0 to 2 of ResolveDosPath).
bool PlanDosPath(Lookup& at, const Text& dosPath, ResolvedPath& result, PlannedPath& plan) {
  const HostConventions conventions = at.OnHost.Conventions();
  const char separator = conventions.Separator;
  DosPathParts parts;
  if (!SplitDosPath(dosPath, parts)) return false;
  const char board = at.Index.BoardDrive.load();
  const char drive = parts.Drive == '\0' ? board : FoldCase(parts.Drive);
  std::string& names = parts.Names;
  bool fromRoot = parts.Rooted;
  if (!fromRoot && parts.Drive != '\0') {
    // From the drive's current folder: the run's own on the board's drive,
    // where it lies on it; else where the DOSBox file leaves the drive.
    const DriveFacts facts = DriveOf(at, drive);
    const bool hostDrive = conventions.DriveLetters && facts.Source == DriveSource::None;
    if (!hostDrive && !(drive == board && PlaceOnBoardDrive(at).OnDrive)) {
      std::string folder = CurrentFolderNames(at, drive);
      AppendNames(folder, parts.Up, names);
      names = std::move(folder);
      parts.Up = 0;
      fromRoot = true;
    } else if (hostDrive) {
      // A drive of the host's own keeps its current folder itself.
      result.Drive = facts;
      if (facts.Reach == DriveReach::NoSuchDrive) {
        result.Route = PathRoute::NoSuchDrive;
        return false;
      }
      result.Route = PathRoute::HostAbsolute;
      result.DriveMissing = facts.Reach == DriveReach::NotReady;
      plan.HostPath = std::string(1, parts.Drive) + ":" + JoinedNames(names, separator, parts.Up);
      return !result.DriveMissing;
    }
  }
  if (!fromRoot) {
    result.Route = PathRoute::Relative;
    if (parts.Up > 0) {
      const BoardDrivePlace place = PlaceOnBoardDrive(at);
      if (place.OnDrive && place.Depth >= 0) parts.Up = std::min(parts.Up, place.Depth);
    }
    plan.HostPath = JoinedNames(names, separator, parts.Up);
    if (plan.HostPath.empty()) plan.HostPath = ".";
    return true;
  }
  plan.Rooted = true;
  result.Drive = DriveOf(at, drive);
  plan.HostPath = JoinedNames(names, separator);
  // An unmapped drive, or a leading separator, names the host's own path.
  const std::string written = parts.Drive != '\0' ? std::string(1, parts.Drive) + ":" : "";
  return PlanFromDriveRoot(at, result, plan, written + separator + plan.HostPath);
}

// A last name that DOS reads as it is written: one to eight letters,
// digits, "_" or "-", and at most one dot with one to three of them after
// it (ReadDosName leaves it as it is).
bool PlainDosName(std::string_view name) {
  const auto plain = [](char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !std::all_of(base.begin(), base.end(), plain)) {
    return false;
  }
  if (dot == std::string_view::npos) return true;
  const std::string_view extension = name.substr(dot + 1);
  return !extension.empty() && extension.size() <= 3 &&
         std::all_of(extension.begin(), extension.end(), plain);
}

// Where `dosPath` ends in a plain name after a separator, the text before
// the name; "" otherwise (and for a path that a NUL ends early).
std::string_view WrittenFolderOf(const Text& dosPath) {
  const size_t cut = dosPath.find_last_of("\\/");
  if (cut == Text::npos || dosPath.find('\0') != Text::npos) return std::string_view();
  if (!PlainDosName(std::string_view(dosPath).substr(cut + 1))) return std::string_view();
  return std::string_view(dosPath).substr(0, cut + 1);
}

// The name's part of a lookup whose folder is the memo's: the result as
// far as the folder (`result`), and the name to look up in it, unless its
// kind was seen on the way to the folder (`nameKind`).
void FinishInMemo(Lookup& at, FolderMemo& memo, ResolvedPath& result, std::string_view name,
                  FileType nameKind = FileType::None);

ResolvedPath ResolveWithIndex(Lookup& at, const Text& dosPath) {
  const HostConventions conventions = at.OnHost.Conventions();
  // The folder of the thread's last path, written the same way.
  const std::string_view writtenFolder = conventions.NamesIgnoreCase || conventions.DriveLetters ||
                                                 at.Several != nullptr || IsTypedPath(at, dosPath)
                                             ? std::string_view()
                                             : WrittenFolderOf(dosPath);
  if (!writtenFolder.empty()) {
    FolderMemo& memo = MemoOfThread(at.Index);
    const std::lock_guard<std::mutex> memoLock(memo.Lock);
    if (memo.Valid && memo.WrittenFolder == writtenFolder) {
      ResolvedPath result = memo.Resolved;
      FinishInMemo(at, memo, result, std::string_view(dosPath).substr(writtenFolder.size()));
      return result;
    }
  }
  ResolvedPath result;
  PlannedPath plan;
  // On Windows any other path of those namespaces (a volume, a pipe, a
  // device) stays as written, and names no file there (WindowsPath refuses
  // it); elsewhere it is read as any path ("?" a wildcard).
  if (conventions.DriveLetters && dosPath.size() >= 4 && dosPath.compare(0, 2, "\\\\") == 0 &&
      (dosPath[2] == '?' || dosPath[2] == '.') && dosPath[3] == '\\' &&
      !SpellsNamespacePath(dosPath)) {
    result.HostPath = dosPath.substr(0, dosPath.find('\0'));
    result.Route = PathRoute::HostAbsolute;
    return result;
  }
  // A path in Windows's own namespace spelling is a host path of Windows,
  // whose names DOS never read: its names stand as written.
  const bool hostForm = IsTypedPath(at, dosPath) || SpellsNamespacePath(dosPath);
  if (hostForm ? !PlanTypedPath(at, dosPath, result, plan)
               : !PlanDosPath(at, dosPath, result, plan)) {
    return result;
  }
  std::string& driveRoot = plan.DriveRoot;
  std::string& hostPath = plan.HostPath;
  const bool rooted = plan.Rooted;
  if (result.Route == PathRoute::AncestorRule && hostPath.empty()) {
    result.HostPath = "/";
    result.DriveRoot = "/";
    result.Found = true;
    return result;
  }
  if (conventions.NamesIgnoreCase) {
    // The host finds every name in any letter case itself.
    const std::string written = driveRoot + hostPath;
    if (!driveRoot.empty()) {
      result.DriveRoot = driveRoot;
    } else if (rooted && written.size() >= 3 && written[1] == ':' &&
               IsHostSeparator(conventions, written[2])) {
      result.DriveRoot = written.substr(0, 3);
    }
    const FileType kind = TypeOf(at, written);
    result.Found = kind != FileType::None;
    result.RegularFile = kind == FileType::RegularFile;
    result.HostPath =
        SpelledOnDisk(at, conventions, written, NamesStart(conventions, written, driveRoot));
    return result;
  }

  bool complete = false;
  const size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : hostPath.substr(0, slash + 1);
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(hostPath)
                                    : std::string_view(hostPath).substr(slash + 1);
  if (result.Route == PathRoute::AncestorRule && folder.empty()) {
    // A single name from the root: the root is where that name is found.
    driveRoot = AncestorDriveRoot(at, name);
    result.DriveRoot = driveRoot;
    bool caseDiffers = false;
    result.HostPath =
        ResolveComponents(at, driveRoot, name, complete, caseDiffers, &result.RegularFile);
    result.Found = complete;
    return result;
  }

  // What the name is, where it was looked at with its folder.
  FileType nameKind = FileType::None;
  // A question of every case looks at every folder on the way again, and
  // is no lookup of the run's: it leaves the memos as they are.
  FolderMemo unshared;
  FolderMemo& memo = at.Several != nullptr ? unshared : MemoOfThread(at.Index);
  const std::lock_guard<std::mutex> memoLock(memo.Lock);
  const bool sameStart = memo.Valid && memo.Route == result.Route && memo.DriveRoot == driveRoot;
  if (!(sameStart && memo.Folder == folder)) {
    memo.WrittenFolder.clear();
    // The folder held open was the last one's.
    if (memo.FolderFd >= 0) {
      at.OnHost.Close(memo.FolderFd);
      memo.FolderFd = -1;
      memo.Place.FolderFd = -1;
    }
    memo.Lookups = 0;
    // The folders of a board's listings mostly share their parents: the part
    // that the last folder shares, up to a separator, is not looked up again.
    // Its host spelling is as long as it is (a match ignoring case is).
    size_t shared = 0;
    if (sameStart) {
      const size_t limit = std::min(folder.size(), memo.Folder.size());
      for (size_t i = 0; i < limit && folder[i] == memo.Folder[i]; ++i) {
        if (folder[i] == '/') shared = i + 1;
      }
    }
    memo.Valid = false;
    std::string hostFolder;
    std::string root = driveRoot;
    bool caseDiffers = false;
    FoldersPassed passed;
    // On a board in matching case the folder and the listing are there as
    // spelled: one look at the whole path finds both.
    const std::string_view then = at.Several == nullptr ? name : std::string_view();
    if (shared > 0) {
      root = memo.Root;
      const std::string& known = memo.HostFolder;
      const std::string start = known.substr(0, known.size() - memo.Folder.size() + shared);
      // Mostly the folder beside the last one, in the same parent.
      if (start.size() == memo.ParentLength) passed.Base = std::move(memo.ParentPlace);
      hostFolder = ResolveComponents(at, start, std::string_view(folder).substr(shared), complete,
                                     caseDiffers, nullptr, &passed, then, &nameKind);
      caseDiffers =
          caseDiffers || start.compare(start.size() - shared, shared, folder, 0, shared) != 0;
    } else if (result.Route == PathRoute::AncestorRule) {
      const std::string_view first = std::string_view(folder).substr(0, folder.find('/'));
      root = AncestorDriveRoot(at, first);
      hostFolder = ResolveComponents(at, root, folder, complete, caseDiffers, nullptr, &passed,
                                     then, &nameKind);
    } else {
      hostFolder = ResolveComponents(at, driveRoot, folder, complete, caseDiffers, nullptr, &passed,
                                     then, &nameKind);
    }
    // A folder found in another case has its names read for the name.
    if (caseDiffers) nameKind = FileType::None;
    // A folder that turns out to be a file holds no names; nothing is lost
    // by keeping it.
    if (result.Route == PathRoute::AncestorRule || result.Route == PathRoute::DriveMapping) {
      result.DriveRoot = root;
    }
    if (!complete) {
      result.HostPath = hostFolder + std::string(name);
      return result;
    }
    memo.Route = result.Route;
    memo.DriveRoot = driveRoot;
    memo.Root = root;
    memo.Folder = folder;
    memo.HostFolder = std::move(hostFolder);
    memo.CaseDiffers = caseDiffers;
    memo.Place = PlaceOf(at, memo.HostFolder);
    memo.ParentPlace = std::move(passed.Last);
    memo.ParentLength = memo.ParentPlace.Keyed ? passed.LastLength : 0;
    memo.Valid = true;
  }
  if (result.Route == PathRoute::AncestorRule || result.Route == PathRoute::DriveMapping) {
    result.DriveRoot = memo.Root;
  }
  if (!writtenFolder.empty() && &memo != &unshared &&
      name == std::string_view(dosPath).substr(writtenFolder.size())) {
    memo.WrittenFolder = writtenFolder;
    memo.Resolved = result;
  }
  FinishInMemo(at, memo, result, name, nameKind);
  return result;
}

void FinishInMemo(Lookup& at, FolderMemo& memo, ResolvedPath& result, std::string_view name,
                  FileType nameKind) {
  result.HostPath.reserve(memo.HostFolder.size() + name.size());
  result.HostPath = memo.HostFolder;
  // Where the thread may, a folder that a second name is looked up in is
  // held open for the names after, and so is one whose names are read for
  // this one: it is open already.
  const bool mayHold = memo.MayKeepFolder && memo.FolderFd < 0 &&
                       memo.Owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
  if (++memo.Lookups >= 2 && mayHold) {
    HostError error = HostError::None;
    memo.FolderFd = at.OnHost.OpenFolder(memo.HostFolder, error);
  }
  memo.Place.FolderFd = memo.FolderFd;
  memo.Place.HoldFolder = mayHold && memo.FolderFd < 0;
  std::string entry;
  if (name.empty()) {
    result.Found = true;
  } else if (nameKind != FileType::None) {
    result.HostPath += name;
    result.Found = true;
    result.RegularFile = nameKind == FileType::RegularFile;
  } else if (FindEntry(at, memo.HostFolder, memo.Place, name, entry, memo.CaseDiffers,
                       &result.RegularFile)) {
    result.HostPath += entry;
    result.Found = true;
  } else {
    result.HostPath += name;
  }
  memo.Place.HoldFolder = false;
  if (memo.FolderFd < 0) memo.FolderFd = memo.Place.FolderFd;
  if (result.Found && !name.empty() && memo.FolderFd >= 0) {
    result.FolderFd = memo.FolderFd;
    result.NameStart = memo.HostFolder.size();
  }
}

// The run's current folder, asked for once; it stays as it is from then on.
const std::string& RunCurrentFolder(FolderIndexState& index, Host& host) {
  if (index.CurrentFolderKnown.load(std::memory_order_acquire)) return index.CurrentFolder;
  std::string current = host.CurrentFolder();
  const std::lock_guard<std::mutex> lock(index.Lock);
  if (!index.CurrentFolderKnown.load(std::memory_order_relaxed)) {
    index.CurrentFolder = std::move(current);
    index.CurrentFolderKnown.store(true, std::memory_order_release);
  }
  return index.CurrentFolder;
}

// KeepMadeName of the index, on a host that does not find names in any
// letter case itself.
void KeepMadeName(FolderIndex& folders, const std::string& hostPath) {
  if (folders.OnHost.Conventions().NamesIgnoreCase) return;
  FolderIndexState& index = *folders.State;
  KeepMadeName(*index.Cache, folders.OnHost, RunCurrentFolder(index, folders.OnHost), hostPath);
}

}  // namespace

FolderIndex::FolderIndex(Host& host) : OnHost(host), State(std::make_unique<FolderIndexState>()) {}
FolderIndex::~FolderIndex() {
  // A folder still held is the destroying thread's (the others close theirs).
  for (FolderMemo& memo : State->Memos) {
    if (memo.FolderFd >= 0 && memo.Owner.load() == std::this_thread::get_id()) {
      OnHost.Close(memo.FolderFd);
    }
  }
}

void KeepFolderOpen(FolderIndex& folders) {
  FolderMemo& memo = MemoOfThread(*folders.State);
  if (memo.Owner.load() != std::this_thread::get_id()) return;
  const std::lock_guard<std::mutex> lock(memo.Lock);
  memo.MayKeepFolder = true;
}

void CloseKeptFolder(FolderIndex& folders) {
  FolderMemo& memo = MemoOfThread(*folders.State);
  if (memo.Owner.load() != std::this_thread::get_id()) return;
  const std::lock_guard<std::mutex> lock(memo.Lock);
  memo.MayKeepFolder = false;
  if (memo.FolderFd >= 0) folders.OnHost.Close(memo.FolderFd);
  memo.FolderFd = -1;
  memo.Place.FolderFd = -1;
}

char DriveLetterOfPath(std::string_view dosPath) {
  // As SplitDosPath reads the drive, without reading the names after it: a
  // run asks this of every row.
  dosPath = dosPath.substr(0, dosPath.find('\0'));
  std::string unc;
  dosPath = WithoutNamespacePrefix(dosPath, unc);
  if (dosPath.size() >= 2 && IsAsciiLetter(dosPath[0]) && dosPath[1] == ':') {
    return FoldCase(dosPath[0]);
  }
  return '\0';
}

ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath) {
  FolderIndexState& index = *folders.State;
  Lookup at{index, folders.OnHost, RunCurrentFolder(index, folders.OnHost)};
  ResolvedPath resolved = ResolveWithIndex(at, dosPath);
  resolved.FolderNotRead = at.FolderNotRead;
  return resolved;
}

bool FoldersLeftToRead(FolderIndex& folders) {
  return AnyFolderWanted(*folders.State->Cache);
}

void ReadFoldersLeft(FolderIndex& folders) {
  FolderIndexState& index = *folders.State;
  Lookup at{index, folders.OnHost, RunCurrentFolder(index, folders.OnHost)};
  ReadWantedFolders(at);
}

Text ResolveHostPath(FolderIndex& folders, const Text& dosPath) {
  return ResolveDosPath(folders, dosPath).HostPath;
}

ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath,
                            std::vector<SeveralCases>& severalCases,
                            std::vector<AliasAnswer>& aliases) {
  std::vector<NamesInCases> several;
  std::vector<AliasFound> found;
  FolderIndexState& index = *folders.State;
  Lookup at{index, folders.OnHost, RunCurrentFolder(index, folders.OnHost), &several, &found};
  ResolvedPath resolved = ResolveWithIndex(at, dosPath);
  resolved.FolderNotRead = at.FolderNotRead;
  severalCases.clear();
  for (const NamesInCases& names : several) {
    SeveralCases cases;
    for (const std::string& name : names.Names) {
      if (name == names.Taken) cases.Taken = cases.Entries.size();
      const std::string path = names.Folder + name;
      cases.Entries.push_back({path, folders.OnHost.Look(path, LookAt::Target)});
    }
    severalCases.push_back(std::move(cases));
  }
  aliases.clear();
  for (AliasFound& alias : found) {
    aliases.push_back({alias.Folder + alias.Taken, std::move(alias.DosName), std::move(alias.Names),
                       alias.Several});
  }
  return resolved;
}

ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath,
                            std::vector<SeveralCases>& severalCases) {
  std::vector<AliasAnswer> aliases;
  return ResolveDosPath(folders, dosPath, severalCases, aliases);
}

char TakeBoardDrive(FolderIndex& folders, const Text& conferenceFilePath) {
  FolderIndexState& index = *folders.State;
  const char named = DriveLetterOfPath(conferenceFilePath);
  const char drive = named != '\0' ? named : 'C';
  index.BoardDrive.store(drive);
  // Typed on the host: a path of the host's own form there, or one with a
  // blank in it (in double quotes), which no DOS command line holds: its
  // names are the host's as written.
  const HostConventions conventions = folders.OnHost.Conventions();
  const std::string_view path(conferenceFilePath);
  const bool typed = conventions.DriveLetters ||
                     (named == '\0' && path.find('\\') == std::string_view::npos) ||
                     path.find(' ') != std::string_view::npos;
  const std::lock_guard<std::mutex> lock(index.Lock);
  index.TypedPath = typed ? std::string(conferenceFilePath) : std::string();
  index.BoardDepthKnown.store(false);
  return drive;
}

DriveFacts DriveOfPath(FolderIndex& folders, const Text& dosPath) {
  const std::string none;
  Lookup at{*folders.State, folders.OnHost, none};
  DosPathParts parts;
  SplitDosPath(dosPath, parts);
  char drive = FoldCase(parts.Drive);
  // A path from the root without a drive is on the board's own, but one
  // typed on the host.
  if (drive == '\0' && parts.Rooted && !IsTypedPath(at, dosPath)) drive = at.Index.BoardDrive;
  if (drive == '\0') return DriveFacts();
  return DriveOf(at, drive);
}

std::vector<DriveFacts> DriveMappings(FolderIndex& folders) {
  const std::string none;
  Lookup at{*folders.State, folders.OnHost, none};
  LearnDriveMappings(at);
  std::vector<DriveFacts> mappings;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    // A mapping stays as it is once learnt.
    if (at.Index.Drives[DriveIndex(drive)].Source != DriveSource::None) {
      mappings.push_back(DriveOf(at, drive));
    }
  }
  return mappings;
}

const DosboxSetup* DosboxFile(FolderIndex& folders) {
  const std::string none;
  Lookup at{*folders.State, folders.OnHost, none};
  LearnDriveMappings(at);
  return at.Index.DosboxNamed ? &at.Index.Dosbox : nullptr;
}

DriveCurrentFolder CurrentFolderOfDrive(FolderIndex& folders, char letter) {
  FolderIndexState& index = *folders.State;
  Lookup at{index, folders.OnHost, RunCurrentFolder(index, folders.OnHost)};
  DriveCurrentFolder folder;
  folder.Folder = "\\" + JoinedNames(CurrentFolderNames(at, FoldCase(letter)), '\\');
  folder.Line = index.CurrentFolderLines[DriveIndex(FoldCase(letter))];
  return folder;
}

int CreateFileForReading(FolderIndex& folders, const std::string& hostPath, HostError& error) {
  const int fd = folders.OnHost.Open(hostPath, OpenFor::CreateForReading, error);
  if (fd >= 0) KeepMadeName(folders, hostPath);
  return fd;
}

int CreateFileForReading(FolderIndex& folders, const std::string& hostPath,
                         const std::string& judgedPath, HostError& error) {
  const int fd = folders.OnHost.OpenWithoutLinks(judgedPath, OpenFor::CreateForReading, error);
  if (fd >= 0) KeepMadeName(folders, hostPath);
  return fd;
}

void FinishFileReplacement(FolderIndex& folders, FileReplacement& file) {
  const bool renames = file.Fd >= 0 && file.Way == ReplacementWay::Replace;
  FinishFileReplacement(file);
  // A failed rename leaves no file, or the old one, which is no news.
  if (renames && folders.OnHost.Look(file.TargetPath, LookAt::Link).Kind != FileType::None) {
    KeepMadeName(folders, file.TargetPath);
  }
}
