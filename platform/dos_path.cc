#include "platform/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/access_times.h"

namespace {

// --- The host: the only calls that differ between POSIX and other hosts ---

// What a name stands for, links not followed: a regular file of its own is
// the one thing that may be opened without asking the host first.
enum class EntryKind { None, RegularFile, Other };

EntryKind GetEntryKind(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return EntryKind::None;
  return S_ISREG(info.st_mode) ? EntryKind::RegularFile : EntryKind::Other;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// How a name read from a folder is marked in FolderEntries::Names: the byte
// before it tells a regular file (no link) from anything else or unknown.
// Neither is a NUL, which ends each name.
constexpr char RegularFileMark = 'f';
constexpr char OtherEntryMark = '-';

// The names of the entries of `folder` ("" for the current folder, else
// ending in "/"), "." and ".." left out, appended to `names` each after its
// mark and with a NUL after it (no name holds one). False when it cannot be
// read.
bool ReadFolderNames(const std::string& folder, std::string& names) {
  const int fd = OpenForReading(folder.empty() ? "." : folder.c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool read = true;
#ifdef __linux__
  // getdents64 straight away: opendir adds calls of its own, and a board of
  // one listing per folder has thousands of folders to read.
  alignas(8) char buffer[32768];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      read = got == 0;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      const dirent64* d = reinterpret_cast<const dirent64*>(buffer + at);
      const std::string_view name(d->d_name);
      if (name != "." && name != "..") {
        names.push_back(d->d_type == DT_REG ? RegularFileMark : OtherEntryMark);
        names.append(name).push_back('\0');
      }
      at += d->d_reclen;
    }
  }
  close(fd);
#else
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return false;
  }
  while (const dirent* d = readdir(dir)) {
    const std::string_view name(d->d_name);
    if (name != "." && name != "..") names.append(1, OtherEntryMark).append(name).push_back('\0');
  }
  closedir(dir);
#endif
  return read;
}

std::string CurrentFolder() {
  // Most working folders fit in 256 bytes, so one call usually does; a
  // longer one doubles the buffer until getcwd stops saying ERANGE.
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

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

// `Folders` is keyed by the folder as an absolute host path ending in "/".
// `Memo` is the folder part of the last path resolved: a board's listings
// sit in a few folders, and a hit skips resolving the folder's components.
struct FolderIndex {
  std::unordered_map<std::string, FolderEntries> Folders;
  // The current folder and the drive mappings, asked for once: a run changes
  // neither, and it resolves a path for every listing.
  bool CurrentFolderKnown = false;
  std::string CurrentFolder;
  std::array<bool, 26> DriveMappingKnown{};
  std::array<std::string, 26> DriveMapping;  // by drive letter, "" for none
  bool MemoValid = false;
  std::string MemoCurrentFolder;
  PathRoute MemoRoute = PathRoute::Relative;
  std::string MemoDriveRoot;  // DriveMapping: the mapped folder
  std::string MemoFolder;     // the folder part as given, "/" separated
  std::string MemoHostFolder;
  bool MemoCaseDiffers = false;  // a component of it was found in another case
  // The folders that a thread reads just now: another thread that wants one
  // waits for it rather than read it too.
  std::vector<std::string> FoldersBeingRead;
  std::condition_variable FolderRead;
};

FolderIndex& TheFolderIndex() {
  static FolderIndex index;
  return index;
}

// The run's folder index is shared: the scan's workers resolve listing
// paths while the run does. Every lookup holds this lock, and lets go of it
// while it asks the host, so that one thread's system calls do not hold up
// the others. Pointers to a folder's entries stay valid meanwhile (nothing
// is removed but by ForgetFolderLookups, which no run calls while it scans);
// the memo may change, and is copied before the lock is let go.
std::mutex& FolderIndexLock() {
  static std::mutex lock;
  return lock;
}

EntryKind GetEntryKindUnlocked(const std::string& path) {
  FolderIndexLock().unlock();
  const EntryKind kind = GetEntryKind(path);
  FolderIndexLock().lock();
  return kind;
}

bool IsFolderUnlocked(const std::string& path) {
  FolderIndexLock().unlock();
  const bool folder = IsFolder(path);
  FolderIndexLock().lock();
  return folder;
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
  const auto range =
      std::equal_range(entries.Sorted.begin(), entries.Sorted.end(), name, FoldedOrder{entries});
  bool found = range.first != range.second;
  if (found) {
    // The names that differ only in case sort bytewise: the first is first.
    match.First = std::string(NameAt(entries, *range.first));
    match.Several = range.second - range.first > 1;
    match.RegularFile = NameAt(entries, *range.first)[-1] == RegularFileMark;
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
FolderEntries* KnownEntriesOf(const std::string& key) {
  FolderIndex& index = TheFolderIndex();
  const auto place = index.Folders.find(key);
  return place == index.Folders.end() ? nullptr : &place->second;
}

FolderEntries& ReadEntriesOf(const std::string& key, const std::string& folder) {
  FolderIndex& index = TheFolderIndex();
  // The caller holds the lock; it is let go of while the folder is read.
  std::unique_lock<std::mutex> lock(FolderIndexLock(), std::adopt_lock);
  const auto beingRead = [&index, &key] {
    return std::find(index.FoldersBeingRead.begin(), index.FoldersBeingRead.end(), key) !=
           index.FoldersBeingRead.end();
  };
  while (beingRead()) index.FolderRead.wait(lock);
  const auto known = index.Folders.find(key);
  if (known != index.Folders.end()) {
    lock.release();
    return known->second;
  }
  index.FoldersBeingRead.push_back(key);
  lock.unlock();

  FolderEntries entries;
  entries.Read = ReadFolderNames(folder, entries.Names);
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

  lock.lock();
  index.FoldersBeingRead.erase(
      std::find(index.FoldersBeingRead.begin(), index.FoldersBeingRead.end(), key));
  FolderEntries& kept = index.Folders.try_emplace(key, std::move(entries)).first->second;
  lock.release();
  index.FolderRead.notify_all();
  return kept;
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
bool FindEntry(const std::string& current, const std::string& folder, std::string_view name,
               std::string& entry, bool readAtOnce = false, bool* regularFile = nullptr) {
  const std::string key = IndexKey(current, folder);
  FolderEntries* entries = KnownEntriesOf(key);
  // "." and ".." are no entries a folder lists; they exist as spelled or not at all.
  const bool dots = name == "." || name == "..";
  if (readAtOnce && entries == nullptr && !dots) entries = &ReadEntriesOf(key, folder);
  if (regularFile != nullptr) *regularFile = false;
  if (entries == nullptr || !entries->Read || dots) {
    const EntryKind kind = GetEntryKindUnlocked(folder + std::string(name));
    if (kind != EntryKind::None) {
      entry = name;
      if (regularFile != nullptr) *regularFile = kind == EntryKind::RegularFile;
      return true;
    }
    if (dots) return false;
    if (entries == nullptr) entries = &ReadEntriesOf(key, folder);
  }
  FolderEntry match;
  if (!FindFolded(*entries, name, match)) return false;
  // Among several spellings the one written wins; it may not be the first.
  if (match.Several && match.First != name) {
    const EntryKind kind = GetEntryKindUnlocked(folder + std::string(name));
    if (kind != EntryKind::None) {
      entry = name;
      if (regularFile != nullptr) *regularFile = kind == EntryKind::RegularFile;
      return true;
    }
  }
  entry = match.First;
  if (regularFile != nullptr) *regularFile = match.RegularFile;
  return true;
}

// `base` ("" or ending in "/") followed by the components of `rest`, each as
// the folder before it spells it. Separators are kept as they stand.
// `complete` tells whether every component was found, `caseDiffers` whether
// one was found in another letter case; `regularFile`, where given, whether
// the last was seen as a regular file of its own.
std::string ResolveComponents(const std::string& current, std::string base, std::string_view rest,
                              bool& complete, bool& caseDiffers, bool* regularFile = nullptr) {
  complete = true;
  caseDiffers = false;
  if (regularFile != nullptr) *regularFile = false;
  // The usual case on a board in matching case: the path exists as written,
  // and so does every folder on its way. Once the first folder has been read
  // the names come from the index instead, with no call to the host.
  const std::string first = !rest.empty() && rest[0] == '/' ? "/" : base;
  if (KnownEntriesOf(IndexKey(current, first)) == nullptr) {
    std::string path = base + std::string(rest);
    const EntryKind kind = GetEntryKindUnlocked(path);
    if (kind != EntryKind::None) {
      if (regularFile != nullptr) *regularFile = kind == EntryKind::RegularFile;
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
    if (folderExists && FindEntry(current, path, name, entry, caseDiffers, lastRegularFile)) {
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
std::string AncestorDriveRoot(const std::string& current, std::string_view first) {
  if (first.empty()) return "/";
  std::string folder = current;
  std::string entry;
  while (!folder.empty() && folder != "/") {
    folder += '/';
    if (FindEntry(current, folder, first, entry)) return folder;
    folder.resize(folder.size() - 1);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) break;
    folder.resize(slash);
  }
  return "/";
}

// The folder that LISTPAGE_DRIVE_<drive> names, the upper-case letter
// first; "" when neither is set or both are empty. Asked for once a run.
const std::string& DriveMappingOf(char drive) {
  FolderIndex& index = TheFolderIndex();
  const size_t letter = static_cast<size_t>(FoldCase(drive) - 'A');
  if (!index.DriveMappingKnown[letter]) {
    std::string name = "LISTPAGE_DRIVE_";
    name += FoldCase(drive);
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') {
      name.back() = static_cast<char>(name.back() - 'A' + 'a');
      value = std::getenv(name.c_str());
    }
    index.DriveMapping[letter] = value == nullptr ? std::string() : std::string(value);
    index.DriveMappingKnown[letter] = true;
  }
  return index.DriveMapping[letter];
}

// A path from a drive's root with its "." and ".." components worked out as
// DOS does: ".." in the root stays in the root, so a path from a board's
// files never leaves its drive. The result has no leading "/" (the drive
// root comes first), and keeps a trailing one; the root itself is "".
std::string WithinDrive(const std::string& path) {
  std::vector<std::string_view> kept;
  std::string_view rest(path);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(name);
  }
  std::string result;
  for (std::string_view name : kept) {
    if (!result.empty()) result += '/';
    result += name;
  }
  if (!result.empty() && path.back() == '/') result += '/';
  return result;
}

ResolvedPath ResolveWithIndex(const std::string& current, const Text& dosPath) {
  ResolvedPath result;
  std::string_view path(dosPath);
  path = path.substr(0, path.find('\0'));
  if (path.empty()) return result;

  char drive = '\0';
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    drive = path[0];
    path.remove_prefix(2);
  }
  const bool rooted = drive != '\0' || (!path.empty() && path[0] == '\\');
  std::string hostPath(path);
  for (char& c : hostPath) {
    if (c == '\\') c = '/';
  }

  // The drive root for DOS-rooted paths; decided below for the ancestor rule.
  std::string driveRoot;
  if (rooted) {
    hostPath = WithinDrive(hostPath);
    // A copy: the lock is let go of below, and ForgetFolderLookups may clear it.
    const std::string mapping = drive != '\0' ? DriveMappingOf(drive) : std::string();
    if (!mapping.empty()) {
      result.Route = PathRoute::DriveMapping;
      result.DriveFolder = mapping;
      if (!IsFolderUnlocked(mapping)) {
        result.DriveMissing = true;
        return result;
      }
      driveRoot = mapping.back() == '/' ? mapping : mapping + "/";
    } else {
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

  bool complete = false;
  const size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : hostPath.substr(0, slash + 1);
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(hostPath)
                                    : std::string_view(hostPath).substr(slash + 1);
  if (result.Route == PathRoute::AncestorRule && folder.empty()) {
    // A single name from the root: the root is where that name is found.
    driveRoot = AncestorDriveRoot(current, name);
    bool caseDiffers = false;
    result.HostPath =
        ResolveComponents(current, driveRoot, name, complete, caseDiffers, &result.RegularFile);
    result.Found = complete;
    return result;
  }

  FolderIndex& index = TheFolderIndex();
  const bool sameStart = index.MemoValid && index.MemoRoute == result.Route &&
                         index.MemoDriveRoot == driveRoot && index.MemoCurrentFolder == current;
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
      hostFolder = ResolveComponents(current, start, std::string_view(folder).substr(shared),
                                     complete, caseDiffers);
      caseDiffers =
          caseDiffers || start.compare(start.size() - shared, shared, folder, 0, shared) != 0;
    } else if (result.Route == PathRoute::AncestorRule) {
      const std::string_view first = std::string_view(folder).substr(0, folder.find('/'));
      hostFolder = ResolveComponents(current, AncestorDriveRoot(current, first), folder, complete,
                                     caseDiffers);
    } else {
      hostFolder = ResolveComponents(current, driveRoot, folder, complete, caseDiffers);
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
  } else if (FindEntry(current, hostFolder, name, entry, index.MemoCaseDiffers,
                       &result.RegularFile)) {
    result.HostPath = hostFolder + entry;
    result.Found = true;
  } else {
    result.HostPath = hostFolder + std::string(name);
  }
  return result;
}

// The run's current folder, asked for once (under the lock); a copy, as the
// lock is let go of while resolving.
std::string RunCurrentFolder() {
  FolderIndex& index = TheFolderIndex();
  if (!index.CurrentFolderKnown) {
    index.CurrentFolder = CurrentFolder();
    index.CurrentFolderKnown = true;
  }
  return index.CurrentFolder;
}

}  // namespace

ResolvedPath ResolveDosPath(const Text& dosPath) {
  const std::lock_guard<std::mutex> lock(FolderIndexLock());
  return ResolveWithIndex(RunCurrentFolder(), dosPath);
}

Text ResolveHostPath(const Text& dosPath) {
  return ResolveDosPath(dosPath).HostPath;
}

void NoteCreatedFile(const Text& hostPath) {
  const size_t slash = hostPath.rfind('/');
  const std::string folder = slash == Text::npos ? "" : hostPath.substr(0, slash + 1);
  const std::string name = slash == Text::npos ? hostPath : hostPath.substr(slash + 1);
  if (name.empty()) return;
  const std::lock_guard<std::mutex> lock(FolderIndexLock());
  // A folder not read yet will show the file when it is.
  FolderEntries* entries = KnownEntriesOf(IndexKey(RunCurrentFolder(), folder));
  if (entries != nullptr) AddCreatedEntry(*entries, name);
}

void ForgetFolderLookups() {
  const std::lock_guard<std::mutex> lock(FolderIndexLock());
  FolderIndex& index = TheFolderIndex();
  index.Folders.clear();
  index.MemoValid = false;
  index.CurrentFolderKnown = false;
  index.DriveMappingKnown.fill(false);
}
