#include "platform/dos_path.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/host_path.h"
#include "platform/replace_file.h"

namespace {

// --- Names ignoring letter case ---

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char FoldCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

// --- The run's folder index ---

// The first in bytewise order of the entries that differ only in case;
// `Several` when there are others.
struct FolderEntry {
  std::string First;
  bool Several = false;
  bool RegularFile = false;  // `First` was read from its folder as a regular file
};

// The entries of one folder by upper-cased name. A folder that could not be
// read (search permission only, say) has its names found only as spelled.
// The names read are kept in one string, found through offsets sorted by
// upper-cased name and then bytewise: a board's folder may hold 32,766
// listings, and a map of strings would take ten times the room.
struct FolderEntries {
  bool Read = false;
  std::string Names;             // the names read, each after its mark and followed by a NUL
  std::vector<uint32_t> Sorted;  // offsets of the names (past their marks) into Names
  // The names the run made, by upper-cased name.
  std::unordered_map<std::string, FolderEntry> Created;
};

}  // namespace

// A folder is known by its identity (volume and file id), whatever path
// reaches it: `Folders` holds the entries of each, `Spellings` finds them by
// the folder as an absolute host path ending in "/". A folder that cannot be
// looked at has no identity, and is known by its spelling alone.
// `Memo` is the folder part of the last path resolved: a board's listings
// sit in a few folders, and a hit skips resolving the folder's components.
//
// The index is shared: the scan's workers resolve listing paths while the
// run does. Every lookup holds `Lock`, and lets go of it while it asks the
// host, so that one thread's system calls do not hold up the others.
// Pointers to a folder's entries stay valid meanwhile (nothing is ever
// removed); the memo may change, and is copied before the lock is let go.
struct FolderIndexState {
  std::mutex Lock;
  std::deque<FolderEntries> Folders;
  std::map<std::pair<uint64_t, uint64_t>, FolderEntries*> Identities;
  std::unordered_map<std::string, FolderEntries*> Spellings;
  // The current folder and the drive mappings, asked for once: a run changes
  // neither, and it resolves a path for every listing.
  bool CurrentFolderKnown = false;
  std::string CurrentFolder;
  // By drive letter: the mapping (Variable, Value, Folder; Folder "" for
  // none) once asked for, and then Reach once the host has been asked.
  std::array<bool, 26> DriveMappingKnown{};
  std::array<bool, 26> DriveReachKnown{};
  std::array<DriveFacts, 26> Drives;
  int MappedDrives = -1;  // how many letters are mapped; -1 until asked
  char BoardDrive = 'C';
  bool MemoValid = false;
  std::string MemoCurrentFolder;
  PathRoute MemoRoute = PathRoute::Relative;
  std::string MemoDriveRoot;  // DriveMapping: the mapped folder
  std::string MemoFolder;     // the folder part as given, "/" separated
  std::string MemoHostFolder;
  bool MemoCaseDiffers = false;  // a component of it was found in another case
  // On a host that matches names in any letter case: folders as written
  // (ending in a separator), each as the disk spells it.
  std::unordered_map<std::string, std::string> SpelledFolders;
  // The folders (by spelling, then by identity) that a thread looks at or
  // reads just now: another thread that wants one waits for it rather than
  // read it too.
  std::vector<std::string> SpellingsBeingRead;
  std::vector<std::pair<uint64_t, uint64_t>> IdentitiesBeingRead;
  std::condition_variable FolderRead;
  // What a lookup uses for a folder whose read failed in a way that may pass
  // (too many open files, say): no names, and kept for no spelling or
  // identity, so that the next lookup reads the folder again.
  FolderEntries NotReadNow;
};

namespace {

// A name that matched several entries of its folder, in different cases.
struct NamesInCases {
  std::string Folder;  // "" or ending in "/"
  std::vector<std::string> Names;
  std::string Taken;
};

// One lookup in the index, by a thread that holds its lock through `Lock`.
struct Lookup {
  FolderIndexState& Index;
  Host& OnHost;
  std::unique_lock<std::mutex>& Lock;
  std::string Current;  // the run's current folder
  // Why a folder on the way could not be read just now, when FailureMayPass.
  HostError FolderNotRead = HostError::None;
  // Where given, every name of the path that matches several entries is
  // noted here, and every folder on the way is read to tell.
  std::vector<NamesInCases>* Several = nullptr;
};

// What `path` stands for, links not followed, asked without the lock.
FileType TypeUnlocked(Lookup& at, const std::string& path, LookAt how = LookAt::Link) {
  at.Lock.unlock();
  const FileType type = at.OnHost.Look(path, how).Kind;
  at.Lock.lock();
  return type;
}

// The index key of `folder` (a host path, "" or ending in "/").
// "." components and repeated separators are left out, so that one folder
// spelled in such ways is read once; ".." stays, as a link may lead it
// anywhere.
std::string IndexKey(const std::string& current, const std::string& folder) {
  std::string key;
  if (folder.empty() || folder[0] != '/') {
    // Without a name for the current folder the relative spelling has to do.
    key = current.empty() ? std::string() : current + "/";
  }
  key.reserve(key.size() + folder.size());
  for (size_t i = 0; i < folder.size(); ++i) {
    if (folder[i] == '/' && !key.empty() && key.back() == '/') continue;
    if (folder[i] == '.' && (key.empty() || key.back() == '/') &&
        (i + 1 == folder.size() || folder[i + 1] == '/')) {
      ++i;
      continue;
    }
    key += folder[i];
  }
  return key;
}

void AddCreatedEntry(FolderEntries& entries, std::string name) {
  auto [place, fresh] = entries.Created.try_emplace(FoldedName(name));
  FolderEntry& entry = place->second;
  if (fresh) {
    entry.First = std::move(name);
    return;
  }
  if (name == entry.First) return;
  entry.Several = true;
  // std::string orders its bytes as unsigned values.
  if (name < entry.First) entry.First = std::move(name);
}

const char* NameAt(const FolderEntries& entries, uint32_t offset) {
  return entries.Names.data() + offset;
}

// Compares a name kept in the index (NUL-ended) with another, both
// upper-cased, bytes as unsigned values; no length is measured first.
int CompareFolded(const char* kept, std::string_view other) {
  for (size_t i = 0;; ++i) {
    if (kept[i] == '\0') return i == other.size() ? 0 : -1;
    if (i == other.size()) return 1;
    const unsigned char x = static_cast<unsigned char>(FoldCase(kept[i]));
    const unsigned char y = static_cast<unsigned char>(FoldCase(other[i]));
    if (x != y) return x < y ? -1 : 1;
  }
}

int CompareFolded(const char* a, const char* b) {
  for (size_t i = 0;; ++i) {
    const unsigned char x = static_cast<unsigned char>(FoldCase(a[i]));
    const unsigned char y = static_cast<unsigned char>(FoldCase(b[i]));
    if (x != y || x == '\0') return x == y ? 0 : (x < y ? -1 : 1);
  }
}

// The order of FolderEntries::Sorted, for looking a name up in it.
struct FoldedOrder {
  const FolderEntries& Entries;
  bool operator()(uint32_t a, std::string_view b) const {
    return CompareFolded(NameAt(Entries, a), b) < 0;
  }
  bool operator()(std::string_view a, uint32_t b) const {
    return CompareFolded(NameAt(Entries, b), a) > 0;
  }
};

// The entry that `name` matches ignoring case, among the names read and
// those created; false when none does.
bool FindFolded(const FolderEntries& entries, std::string_view name, FolderEntry& match) {
  // One search: the names that match follow the first one, and there is
  // seldom more than one.
  const auto first =
      std::lower_bound(entries.Sorted.begin(), entries.Sorted.end(), name, FoldedOrder{entries});
  bool found = first != entries.Sorted.end() && CompareFolded(NameAt(entries, *first), name) == 0;
  if (found) {
    // The names that differ only in case sort bytewise: the first is first.
    match.First = std::string(NameAt(entries, *first));
    match.Several =
        first + 1 != entries.Sorted.end() && CompareFolded(NameAt(entries, first[1]), name) == 0;
    match.RegularFile = NameAt(entries, *first)[-1] == RegularFileMark;
  }
  if (!entries.Created.empty()) {
    const auto created = entries.Created.find(FoldedName(name));
    if (created != entries.Created.end()) {
      if (!found) {
        match = created->second;
      } else if (created->second.First != match.First) {
        match.Several = true;
        if (created->second.First < match.First) {
          match.First = created->second.First;
          match.RegularFile = false;
        }
      }
      match.Several = match.Several || created->second.Several;
      found = true;
    }
  }
  return found;
}

// The folder's entries when the run has read them already, else null.
FolderEntries* KnownEntriesOf(Lookup& at, const std::string& key) {
  const auto place = at.Index.Spellings.find(key);
  return place == at.Index.Spellings.end() ? nullptr : place->second;
}

template <typename Key>
bool BeingRead(const std::vector<Key>& keys, const Key& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

template <typename Key>
void EndReading(std::vector<Key>& keys, const Key& key) {
  keys.erase(std::find(keys.begin(), keys.end(), key));
}

// The names of `folder`, sorted for FindFolded.
FolderEntries ReadEntries(Host& host, const std::string& folder, EntryFacts& facts,
                          HostError& error) {
  FolderEntries entries;
  entries.Read = host.ReadFolder(folder, entries.Names, facts, error);
  entries.Names.shrink_to_fit();
  entries.Sorted.reserve(
      static_cast<size_t>(std::count(entries.Names.begin(), entries.Names.end(), '\0')));
  for (size_t at = 1; at < entries.Names.size(); at = entries.Names.find('\0', at) + 2) {
    entries.Sorted.push_back(static_cast<uint32_t>(at));
  }
  std::sort(entries.Sorted.begin(), entries.Sorted.end(), [&entries](uint32_t a, uint32_t b) {
    const char* x = NameAt(entries, a);
    const char* y = NameAt(entries, b);
    const int folded = CompareFolded(x, y);
    // strcmp orders bytes as unsigned values, as std::string does.
    return folded != 0 ? folded < 0 : std::strcmp(x, y) < 0;
  });
  return entries;
}

// The folder reads that one thread has begun, ended when it is done with
// them, also when it runs out of memory on the way: a read left marked
// would hold every other thread that wants the folder for good.
struct FolderReading {
  Lookup& At;
  const std::string& Key;
  bool Identified = false;
  std::pair<uint64_t, uint64_t> Identity;
  ~FolderReading() {
    if (!At.Lock.owns_lock()) At.Lock.lock();
    if (Identified) EndReading(At.Index.IdentitiesBeingRead, Identity);
    EndReading(At.Index.SpellingsBeingRead, Key);
    At.Index.FolderRead.notify_all();
  }
};

// The entries of the folder spelled `key` (as IndexKey makes it), reached
// as `folder`: those of its identity when another spelling has read them,
// else read now. Each folder is read by one thread while others wait.
FolderEntries& ReadEntriesOf(Lookup& at, const std::string& key, const std::string& folder) {
  FolderIndexState& index = at.Index;
  while (BeingRead(index.SpellingsBeingRead, key)) index.FolderRead.wait(at.Lock);
  if (FolderEntries* known = KnownEntriesOf(at, key)) return *known;
  index.SpellingsBeingRead.push_back(key);
  FolderReading reading{at, key, false, {}};
  at.Lock.unlock();
  EntryFacts facts = at.OnHost.Look(folder.empty() ? "." : folder, LookAt::Target);
  at.Lock.lock();
  FolderEntries* kept = nullptr;
  const std::pair<uint64_t, uint64_t> identity(facts.Volume, facts.FileId);
  const bool identified = facts.Kind == FileType::Folder;
  if (identified) {
    while (BeingRead(index.IdentitiesBeingRead, identity)) index.FolderRead.wait(at.Lock);
    const auto known = index.Identities.find(identity);
    if (known != index.Identities.end()) kept = known->second;
  }
  if (kept == nullptr) {
    if (identified) {
      index.IdentitiesBeingRead.push_back(identity);
      reading.Identified = true;
      reading.Identity = identity;
    }
    at.Lock.unlock();
    HostError error = HostError::None;
    FolderEntries entries = ReadEntries(at.OnHost, folder, facts, error);
    at.Lock.lock();
    if (!entries.Read && FailureMayPass(error)) {
      // Says nothing about the folder: nothing is kept.
      at.FolderNotRead = error;
      return index.NotReadNow;
    }
    kept = &index.Folders.emplace_back(std::move(entries));
    if (identified) index.Identities.emplace(identity, kept);
  }
  index.Spellings.emplace(key, kept);
  return *kept;
}

// Notes every entry of `folder` that `name` matches ignoring case, and the
// one that was `taken`.
void NoteSeveralCases(Lookup& at, const FolderEntries& entries, const std::string& folder,
                      std::string_view name, const std::string& taken) {
  NamesInCases several{folder, {}, taken};
  const auto range =
      std::equal_range(entries.Sorted.begin(), entries.Sorted.end(), name, FoldedOrder{entries});
  for (auto offset = range.first; offset != range.second; ++offset) {
    several.Names.emplace_back(NameAt(entries, *offset));
  }
  const auto created = entries.Created.find(FoldedName(name));
  if (created != entries.Created.end()) several.Names.push_back(created->second.First);
  std::sort(several.Names.begin(), several.Names.end());
  several.Names.erase(std::unique(several.Names.begin(), several.Names.end()), several.Names.end());
  at.Several->push_back(std::move(several));
}

// The entry of `folder` ("" for the current folder, else ending in "/") that
// `name` stands for: `name` itself when it exists as spelled, else the first
// entry in bytewise order that matches it ignoring letter case. False when
// there is none. A folder not read yet is read only when `name` does not
// exist as spelled, so that a board in matching case reads no folder at all;
// one reached through a name in another case (`readAtOnce`) is read without
// asking first, since the names below it are most likely in that case too.
// `regularFile`, where given, tells whether the entry was seen as a regular
// file of its own (no link) on the way.
bool FindEntry(Lookup& at, const std::string& folder, std::string_view name, std::string& entry,
               bool readAtOnce = false, bool* regularFile = nullptr) {
  const std::string key = IndexKey(at.Current, folder);
  FolderEntries* entries = KnownEntriesOf(at, key);
  // "." and ".." are no entries a folder lists; they exist as spelled or not at all.
  const bool dots = name == "." || name == "..";
  // A question of every case needs the names of every folder on the way.
  readAtOnce = readAtOnce || at.Several != nullptr;
  if (readAtOnce && entries == nullptr && !dots) entries = &ReadEntriesOf(at, key, folder);
  if (regularFile != nullptr) *regularFile = false;
  if (entries == nullptr || !entries->Read || dots) {
    const FileType kind = TypeUnlocked(at, folder + std::string(name));
    if (kind != FileType::None) {
      entry = name;
      if (regularFile != nullptr) *regularFile = kind == FileType::RegularFile;
      return true;
    }
    if (dots) return false;
    if (entries == nullptr) entries = &ReadEntriesOf(at, key, folder);
  }
  FolderEntry match;
  if (!FindFolded(*entries, name, match)) return false;
  entry = match.First;
  if (regularFile != nullptr) *regularFile = match.RegularFile;
  // Among several spellings the one written wins; it may not be the first.
  if (match.Several && match.First != name) {
    const FileType kind = TypeUnlocked(at, folder + std::string(name));
    if (kind != FileType::None) {
      entry = name;
      if (regularFile != nullptr) *regularFile = kind == FileType::RegularFile;
    }
  }
  if (match.Several && at.Several != nullptr) NoteSeveralCases(at, *entries, folder, name, entry);
  return true;
}

// `base` ("" or ending in "/") followed by the components of `rest`, each as
// the folder before it spells it. Separators are kept as they stand.
// `complete` tells whether every component was found, `caseDiffers` whether
// one was found in another letter case; `regularFile`, where given, whether
// the last was seen as a regular file of its own.
std::string ResolveComponents(Lookup& at, std::string base, std::string_view rest, bool& complete,
                              bool& caseDiffers, bool* regularFile = nullptr) {
  complete = true;
  caseDiffers = false;
  if (regularFile != nullptr) *regularFile = false;
  // The usual case on a board in matching case: the path exists as written,
  // and so does every folder on its way. Once the first folder has been read
  // the names come from the index instead, with no call to the host.
  const std::string first = !rest.empty() && rest[0] == '/' ? "/" : base;
  if (at.Several == nullptr && KnownEntriesOf(at, IndexKey(at.Current, first)) == nullptr) {
    std::string path = base + std::string(rest);
    const FileType kind = TypeUnlocked(at, path);
    if (kind != FileType::None) {
      if (regularFile != nullptr) *regularFile = kind == FileType::RegularFile;
      return path;
    }
  }

  std::string path = std::move(base);
  bool folderExists = true;
  std::string entry;
  size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == '/') {
      path += '/';
      ++i;
      continue;
    }
    size_t end = rest.find('/', i);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view name = rest.substr(i, end - i);
    bool* lastRegularFile = end == rest.size() ? regularFile : nullptr;
    if (folderExists && FindEntry(at, path, name, entry, caseDiffers, lastRegularFile)) {
      caseDiffers = caseDiffers || entry != name;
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

// The mapping of `drive` by LISTPAGE_DRIVE_<drive>, the upper-case letter
// first; a Folder of "" when neither names one. Asked for once a run.
const DriveFacts& DriveMappingOf(Lookup& at, char drive) {
  FolderIndexState& index = at.Index;
  const size_t letter = DriveIndex(drive);
  if (!index.DriveMappingKnown[letter]) {
    DriveFacts& facts = index.Drives[letter];
    facts.Letter = FoldCase(drive);
    for (const char form : {FoldCase(drive), static_cast<char>(FoldCase(drive) - 'A' + 'a')}) {
      const std::string name = std::string("LISTPAGE_DRIVE_") + form;
      std::string value = at.OnHost.EnvironmentValue(name);
      std::string folder = MappedFolderOf(value);
      if (folder.empty()) continue;
      facts.Variable = name;
      facts.Value = std::move(value);
      facts.Folder = std::move(folder);
      break;
    }
    index.DriveMappingKnown[letter] = true;
  }
  return index.Drives[letter];
}

// Whether any letter is mapped; asked for once a run.
bool AnyDriveMapped(Lookup& at) {
  FolderIndexState& index = at.Index;
  if (index.MappedDrives < 0) {
    int mapped = 0;
    for (char drive = 'A'; drive <= 'Z'; ++drive)
      mapped += !DriveMappingOf(at, drive).Folder.empty();
    index.MappedDrives = mapped;
  }
  return index.MappedDrives > 0;
}

// What the run knows of `drive`: its mapping, and how its paths are reached.
// The host is asked once a run: whether a mapped drive's folder exists,
// and on a host with drive letters, the state of its own drive.
DriveFacts DriveOf(Lookup& at, char drive) {
  FolderIndexState& index = at.Index;
  const size_t letter = DriveIndex(drive);
  DriveFacts facts = DriveMappingOf(at, drive);
  const bool hostDrives = at.OnHost.Conventions().DriveLetters;
  if (!index.DriveReachKnown[letter] && (hostDrives || !facts.Folder.empty())) {
    DriveReach reach = DriveReach::Mapped;
    if (!facts.Folder.empty()) {
      if (TypeUnlocked(at, facts.Folder, LookAt::Target) != FileType::Folder) {
        reach = DriveReach::NotReady;
      }
    } else {
      at.Lock.unlock();
      const DriveState state = at.OnHost.DriveStateOf(facts.Letter);
      at.Lock.lock();
      reach = state == DriveState::Ready      ? DriveReach::HostDrive
              : state == DriveState::NotReady ? DriveReach::NotReady
                                              : DriveReach::NoSuchDrive;
    }
    index.Drives[letter].Reach = reach;
    index.DriveReachKnown[letter] = true;
  }
  if (index.DriveReachKnown[letter]) {
    facts.Reach = index.Drives[letter].Reach;
  } else {
    // The ancestor rule is a guess at where a drive lies: once the sysop
    // has said where drives are, it serves only the board's own.
    facts.Reach = !AnyDriveMapped(at) || facts.Letter == index.BoardDrive ? DriveReach::AncestorRule
                                                                          : DriveReach::NoSuchDrive;
  }
  return facts;
}

// A path from a drive's root with its "." and ".." components worked out as
// DOS does: ".." in the root stays in the root, so a path from a board's
// files never leaves its drive. The result has no leading separator (the
// drive root comes first), and keeps a trailing one; the root itself is "".
std::string WithinDrive(const HostConventions& host, const std::string& path) {
  std::vector<std::string_view> kept;
  std::string_view rest(path);
  while (!rest.empty()) {
    size_t separator = 0;
    while (separator < rest.size() && !IsHostSeparator(host, rest[separator])) ++separator;
    const std::string_view name = rest.substr(0, separator);
    rest = separator == rest.size() ? std::string_view() : rest.substr(separator + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(name);
  }
  std::string result;
  for (std::string_view name : kept) {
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
  size_t folderEnd = path.size();
  while (folderEnd > start && !IsHostSeparator(host, path[folderEnd - 1])) --folderEnd;
  std::string spelled;
  size_t done = start;
  if (folderEnd > start) {
    const auto known = at.Index.SpelledFolders.find(path.substr(0, folderEnd));
    if (known != at.Index.SpelledFolders.end()) {
      spelled = known->second;
      done = folderEnd;
    }
  }
  if (done == start) spelled = path.substr(0, start);
  while (done < path.size()) {
    if (IsHostSeparator(host, path[done])) {
      spelled += path[done++];
      if (done == folderEnd) at.Index.SpelledFolders.emplace(path.substr(0, folderEnd), spelled);
      continue;
    }
    size_t end = done;
    while (end < path.size() && !IsHostSeparator(host, path[end])) ++end;
    const std::string name = path.substr(done, end - done);
    std::string onDisk = name;
    if (name != "." && name != "..") {
      at.Lock.unlock();
      onDisk = at.OnHost.NameOnDisk(spelled + name);
      at.Lock.lock();
      if (onDisk.empty()) return spelled + path.substr(done);
    }
    spelled += onDisk;
    done = end;
  }
  return spelled;
}

// `path` with the trailing dots and blanks of each name dropped, as DOS
// reads them ("DIR1." and "DIR1 ." name DIR1; "." and ".." stay); false
// for a name with a wildcard ("*", "?"), which names no file at all.
bool WithDosNames(std::string_view path, std::string& names) {
  names.clear();
  names.reserve(path.size());
  // A drive ("C:") is no name.
  size_t start = path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' ? 2 : 0;
  names.append(path.substr(0, start));
  for (size_t i = start; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
    std::string_view name = path.substr(start, i - start);
    if (name.find_first_of("*?") != std::string_view::npos) return false;
    if (name.find_first_not_of(". ") == std::string_view::npos) {
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    } else {
      name = name.substr(0, name.find_last_not_of(". ") + 1);
    }
    names.append(name);
    if (i < path.size()) names.push_back(path[i]);
    start = i + 1;
  }
  return true;
}

ResolvedPath ResolveWithIndex(Lookup& at, const Text& dosPath) {
  const HostConventions conventions = at.OnHost.Conventions();
  ResolvedPath result;
  std::string_view path(dosPath);
  path = path.substr(0, path.find('\0'));
  std::string names;
  if (!WithDosNames(path, names)) return result;
  path = names;
  if (path.empty()) return result;
  const std::string_view given = path;

  char drive = '\0';
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    drive = path[0];
    path.remove_prefix(2);
  }
  const bool rooted = drive != '\0' || (!path.empty() && path[0] == '\\');
  std::string hostPath(path);
  for (char& c : hostPath) {
    if (c == '\\') c = conventions.Separator;
  }

  // The drive root for DOS-rooted paths; decided below for the ancestor rule.
  std::string driveRoot;
  if (rooted) {
    if (drive != '\0') result.Drive = DriveOf(at, drive);
    const DriveFacts& facts = result.Drive;
    if (facts.Reach == DriveReach::NoSuchDrive) {
      result.Route = PathRoute::NoSuchDrive;
      return result;
    }
    if (!facts.Folder.empty()) {
      hostPath = WithinDrive(conventions, hostPath);
      result.Route = PathRoute::DriveMapping;
      result.DriveFolder = facts.Folder;
      if (facts.Reach == DriveReach::NotReady) {
        result.DriveMissing = true;
        return result;
      }
      driveRoot = MappedDriveRoot(conventions, facts.Folder);
    } else if (conventions.DriveLetters) {
      if (facts.Reach == DriveReach::NotReady) {
        result.Route = PathRoute::HostAbsolute;
        result.DriveMissing = true;
        return result;
      }
      // An unmapped drive, or a leading backslash, names the host's own path.
      result.Route = PathRoute::HostAbsolute;
      hostPath = given;
    } else {
      hostPath = WithinDrive(conventions, hostPath);
      result.Route = PathRoute::AncestorRule;
      if (hostPath.empty()) {
        result.HostPath = "/";
        result.Found = true;
        return result;
      }
    }
  } else {
    result.Route = hostPath[0] == '/' ? PathRoute::HostAbsolute : PathRoute::Relative;
  }
  if (conventions.NamesIgnoreCase) {
    // The host finds every name in any letter case itself.
    const std::string written = driveRoot + hostPath;
    const FileType kind = TypeUnlocked(at, written);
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
    bool caseDiffers = false;
    result.HostPath =
        ResolveComponents(at, driveRoot, name, complete, caseDiffers, &result.RegularFile);
    result.Found = complete;
    return result;
  }

  FolderIndexState& index = at.Index;
  const std::string& current = at.Current;
  // A question of every case looks at every folder on the way again.
  const bool sameStart = at.Several == nullptr && index.MemoValid &&
                         index.MemoRoute == result.Route && index.MemoDriveRoot == driveRoot &&
                         index.MemoCurrentFolder == current;
  if (!(sameStart && index.MemoFolder == folder)) {
    // The folders of a board's listings mostly share their parents: the part
    // that the last folder shares, up to a separator, is not looked up again.
    // Its host spelling is as long as it is (a match ignoring case is).
    size_t shared = 0;
    if (sameStart) {
      const size_t limit = std::min(folder.size(), index.MemoFolder.size());
      for (size_t i = 0; i < limit && folder[i] == index.MemoFolder[i]; ++i) {
        if (folder[i] == '/') shared = i + 1;
      }
    }
    index.MemoValid = false;
    std::string hostFolder;
    bool caseDiffers = false;
    if (shared > 0) {
      const std::string& memo = index.MemoHostFolder;
      const std::string start = memo.substr(0, memo.size() - index.MemoFolder.size() + shared);
      hostFolder = ResolveComponents(at, start, std::string_view(folder).substr(shared), complete,
                                     caseDiffers);
      caseDiffers =
          caseDiffers || start.compare(start.size() - shared, shared, folder, 0, shared) != 0;
    } else if (result.Route == PathRoute::AncestorRule) {
      const std::string_view first = std::string_view(folder).substr(0, folder.find('/'));
      hostFolder =
          ResolveComponents(at, AncestorDriveRoot(at, first), folder, complete, caseDiffers);
    } else {
      hostFolder = ResolveComponents(at, driveRoot, folder, complete, caseDiffers);
    }
    // A folder that turns out to be a file holds no names; nothing is lost
    // by keeping it.
    if (!complete) {
      result.HostPath = hostFolder + std::string(name);
      return result;
    }
    index.MemoCurrentFolder = current;
    index.MemoRoute = result.Route;
    index.MemoDriveRoot = driveRoot;
    index.MemoFolder = folder;
    index.MemoHostFolder = std::move(hostFolder);
    index.MemoCaseDiffers = caseDiffers;
    index.MemoValid = true;
  }
  const std::string hostFolder = index.MemoHostFolder;
  std::string entry;
  if (name.empty()) {
    result.HostPath = hostFolder;
    result.Found = true;
  } else if (FindEntry(at, hostFolder, name, entry, index.MemoCaseDiffers, &result.RegularFile)) {
    result.HostPath = hostFolder + entry;
    result.Found = true;
  } else {
    result.HostPath = hostFolder + std::string(name);
  }
  return result;
}

// The run's current folder, asked for once (under the lock); a copy, as the
// lock is let go of while resolving.
std::string RunCurrentFolder(FolderIndexState& index, Host& host) {
  if (!index.CurrentFolderKnown) {
    index.CurrentFolder = host.CurrentFolder();
    index.CurrentFolderKnown = true;
  }
  return index.CurrentFolder;
}

// The folder part of `hostPath` as ResolveDosPath gives it ("" or ending in
// "/"), and its last name.
void SplitHostPath(const std::string& hostPath, std::string& folder, std::string& name) {
  const size_t slash = hostPath.rfind('/');
  folder = slash == std::string::npos ? "" : hostPath.substr(0, slash + 1);
  name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Records that `hostPath` (as ResolveDosPath gave it) now exists, so that
// later lookups of the name in another letter case find it. A folder not
// read yet will show the file when it is; one read under another spelling
// is found by its identity.
void KeepMadeName(FolderIndex& folders, const std::string& hostPath) {
  if (folders.OnHost.Conventions().NamesIgnoreCase) return;
  std::string folder;
  std::string name;
  SplitHostPath(hostPath, folder, name);
  if (name.empty()) return;
  FolderIndexState& index = *folders.State;
  std::unique_lock<std::mutex> lock(index.Lock);
  Lookup at{index, folders.OnHost, lock, RunCurrentFolder(index, folders.OnHost)};
  const std::string key = IndexKey(at.Current, folder);
  FolderEntries* entries = KnownEntriesOf(at, key);
  if (entries == nullptr && !index.Identities.empty()) {
    // Read already through another spelling, perhaps.
    lock.unlock();
    const EntryFacts facts = folders.OnHost.Look(folder.empty() ? "." : folder, LookAt::Target);
    lock.lock();
    const auto known = index.Identities.find({facts.Volume, facts.FileId});
    if (facts.Kind == FileType::Folder && known != index.Identities.end()) {
      entries = known->second;
      index.Spellings.emplace(key, entries);
    }
  }
  if (entries != nullptr) AddCreatedEntry(*entries, name);
}

}  // namespace

FolderIndex::FolderIndex(Host& host) : OnHost(host), State(std::make_unique<FolderIndexState>()) {}
FolderIndex::~FolderIndex() = default;

ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath) {
  FolderIndexState& index = *folders.State;
  std::unique_lock<std::mutex> lock(index.Lock);
  Lookup at{index, folders.OnHost, lock, RunCurrentFolder(index, folders.OnHost)};
  ResolvedPath resolved = ResolveWithIndex(at, dosPath);
  resolved.FolderNotRead = at.FolderNotRead;
  return resolved;
}

Text ResolveHostPath(FolderIndex& folders, const Text& dosPath) {
  return ResolveDosPath(folders, dosPath).HostPath;
}

bool TakenFromHostRoot(FolderIndex& folders, const Text& dosPath) {
  if (ResolveDosPath(folders, dosPath).Route != PathRoute::AncestorRule) return false;
  std::string_view path(dosPath);
  path = path.substr(0, path.find('\0'));
  std::string names;
  if (!WithDosNames(path, names)) return false;
  std::string_view rest = names;
  if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':') rest.remove_prefix(2);
  const HostConventions conventions = folders.OnHost.Conventions();
  std::string within(rest);
  for (char& c : within) {
    if (c == '\\') c = conventions.Separator;
  }
  within = WithinDrive(conventions, within);
  // The drive's root itself is where the rule starts from.
  if (within.empty()) return true;
  FolderIndexState& index = *folders.State;
  std::unique_lock<std::mutex> lock(index.Lock);
  Lookup at{index, folders.OnHost, lock, RunCurrentFolder(index, folders.OnHost)};
  return AncestorDriveRoot(at, std::string_view(within).substr(0, within.find('/'))) == "/";
}

ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath,
                            std::vector<SeveralCases>& severalCases) {
  std::vector<NamesInCases> several;
  ResolvedPath resolved;
  {
    FolderIndexState& index = *folders.State;
    std::unique_lock<std::mutex> lock(index.Lock);
    Lookup at{index,           folders.OnHost, lock, RunCurrentFolder(index, folders.OnHost),
              HostError::None, &several};
    resolved = ResolveWithIndex(at, dosPath);
    resolved.FolderNotRead = at.FolderNotRead;
  }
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
  return resolved;
}

char TakeBoardDrive(FolderIndex& folders, const Text& conferenceFilePath) {
  const bool named = conferenceFilePath.size() >= 2 && IsAsciiLetter(conferenceFilePath[0]) &&
                     conferenceFilePath[1] == ':';
  FolderIndexState& index = *folders.State;
  const std::lock_guard<std::mutex> lock(index.Lock);
  index.BoardDrive = named ? FoldCase(conferenceFilePath[0]) : 'C';
  return index.BoardDrive;
}

DriveFacts DriveOfPath(FolderIndex& folders, const Text& dosPath) {
  // A drive as ResolveDosPath reads one: the path's first two bytes.
  if (dosPath.size() < 2 || !IsAsciiLetter(dosPath[0]) || dosPath[1] != ':') return DriveFacts();
  FolderIndexState& index = *folders.State;
  std::unique_lock<std::mutex> lock(index.Lock);
  Lookup at{index, folders.OnHost, lock, std::string()};
  return DriveOf(at, dosPath[0]);
}

std::vector<DriveFacts> DriveMappings(FolderIndex& folders) {
  FolderIndexState& index = *folders.State;
  std::unique_lock<std::mutex> lock(index.Lock);
  Lookup at{index, folders.OnHost, lock, std::string()};
  std::vector<DriveFacts> mappings;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    if (!DriveMappingOf(at, drive).Folder.empty()) mappings.push_back(DriveOf(at, drive));
  }
  return mappings;
}

int CreateFileForReading(FolderIndex& folders, const std::string& hostPath, HostError& error) {
  const int fd = folders.OnHost.Open(hostPath, OpenFor::CreateForReading, error);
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
