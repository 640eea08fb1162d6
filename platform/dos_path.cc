#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// --- The host: the only calls that differ between POSIX and other hosts ---

bool EntryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The names of the entries of `folder` ("" for the current folder, else
// ending in "/"), "." and ".." left out. False when it cannot be read.
bool ReadFolderNames(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* d = readdir(dir)) {
    const std::string_view name(d->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  return true;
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

// The entries of one folder by upper-cased name, each the first in
// bytewise order of the entries that differ from it only in case.
struct FolderEntries {
  std::unordered_map<std::string, std::string> ByFoldedName;
};

// `Folders` is keyed by the folder as an absolute host path ending in "/"
// (as spelled by the lookups, so "a/./b/" and "a/b/" are read apart).
// `Memo` is the folder part of the last path resolved: a board's listings
// sit in a few folders, and a hit skips resolving the folder's components.
struct FolderIndex {
  std::unordered_map<std::string, FolderEntries> Folders;
  bool MemoValid = false;
  std::string MemoCurrentFolder;
  PathRoute MemoRoute = PathRoute::Relative;
  std::string MemoDriveRoot;  // DriveMapping: the mapped folder
  std::string MemoFolder;     // the folder part as given, "/" separated
  std::string MemoHostFolder;
};

FolderIndex& TheFolderIndex() {
  static FolderIndex index;
  return index;
}

// The index key of `folder` (a host path, "" or ending in "/").
std::string IndexKey(const std::string& current, const std::string& folder) {
  if (!folder.empty() && folder[0] == '/') return folder;
  // Without a name for the current folder the relative spelling has to do.
  if (current.empty()) return folder;
  return current + "/" + folder;
}

const FolderEntries& EntriesOf(const std::string& current, const std::string& folder) {
  FolderIndex& index = TheFolderIndex();
  auto [place, added] = index.Folders.try_emplace(IndexKey(current, folder));
  if (added) {
    std::vector<std::string> names;
    // An unreadable folder stays empty: its names are found only as spelled.
    ReadFolderNames(folder, names);
    for (std::string& name : names) {
      auto [entry, fresh] = place->second.ByFoldedName.try_emplace(FoldedName(name), name);
      // std::string orders its bytes as unsigned values.
      if (!fresh && name < entry->second) entry->second = std::move(name);
    }
  }
  return place->second;
}

// The entry of `folder` ("" for the current folder, else ending in "/") that
// `name` stands for: `name` itself when it exists as spelled, else the first
// entry in bytewise order that matches it ignoring letter case. False when
// there is none.
bool FindEntry(const std::string& current, const std::string& folder, std::string_view name,
               std::string& entry) {
  if (EntryExists(folder + std::string(name))) {
    entry = name;
    return true;
  }
  const FolderEntries& entries = EntriesOf(current, folder);
  const auto found = entries.ByFoldedName.find(FoldedName(name));
  if (found == entries.ByFoldedName.end()) return false;
  entry = found->second;
  return true;
}

// `base` ("" or ending in "/") followed by the components of `rest`, each as
// the folder before it spells it. Separators are kept as they stand.
// `complete` tells whether every component was found.
std::string ResolveComponents(const std::string& current, std::string base, std::string_view rest,
                              bool& complete) {
  std::string path = base + std::string(rest);
  complete = true;
  // The usual case: the path exists as written, and so does every folder on
  // its way.
  if (EntryExists(path)) return path;

  path = std::move(base);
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
    if (folderExists && FindEntry(current, path, name, entry)) {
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
// first; "" when neither is set or both are empty.
std::string DriveMappingOf(char drive) {
  std::string name = "LISTPAGE_DRIVE_";
  name += FoldCase(drive);
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') {
    name.back() = static_cast<char>(name.back() - 'A' + 'a');
    value = std::getenv(name.c_str());
  }
  return value == nullptr ? std::string() : std::string(value);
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

}  // namespace

ResolvedPath ResolveDosPath(const Text& dosPath) {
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
  const std::string current = CurrentFolder();

  // The drive root for DOS-rooted paths; decided below for the ancestor rule.
  std::string driveRoot;
  if (rooted) {
    hostPath = WithinDrive(hostPath);
    const std::string mapping = drive != '\0' ? DriveMappingOf(drive) : std::string();
    if (!mapping.empty()) {
      result.Route = PathRoute::DriveMapping;
      result.DriveFolder = mapping;
      if (!IsFolder(mapping)) {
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
    result.HostPath = ResolveComponents(current, driveRoot, name, complete);
    result.Found = complete;
    return result;
  }

  FolderIndex& index = TheFolderIndex();
  if (!(index.MemoValid && index.MemoRoute == result.Route && index.MemoFolder == folder &&
        index.MemoDriveRoot == driveRoot && index.MemoCurrentFolder == current)) {
    index.MemoValid = false;
    std::string hostFolder;
    if (result.Route == PathRoute::AncestorRule) {
      const std::string_view first = std::string_view(folder).substr(0, folder.find('/'));
      hostFolder = ResolveComponents(current, AncestorDriveRoot(current, first), folder, complete);
    } else {
      hostFolder = ResolveComponents(current, driveRoot, folder, complete);
    }
    if (!complete || !(hostFolder.empty() || IsFolder(hostFolder))) {
      result.HostPath = hostFolder + std::string(name);
      return result;
    }
    index.MemoCurrentFolder = current;
    index.MemoRoute = result.Route;
    index.MemoDriveRoot = driveRoot;
    index.MemoFolder = folder;
    index.MemoHostFolder = std::move(hostFolder);
    index.MemoValid = true;
  }
  std::string entry;
  if (name.empty()) {
    result.HostPath = index.MemoHostFolder;
    result.Found = true;
  } else if (FindEntry(current, index.MemoHostFolder, name, entry)) {
    result.HostPath = index.MemoHostFolder + entry;
    result.Found = true;
  } else {
    result.HostPath = index.MemoHostFolder + std::string(name);
  }
  return result;
}

Text ResolveHostPath(const Text& dosPath) {
  return ResolveDosPath(dosPath).HostPath;
}

void NoteCreatedFile(const Text& hostPath) {
  const size_t slash = hostPath.rfind('/');
  const std::string folder = slash == Text::npos ? "" : hostPath.substr(0, slash + 1);
  const std::string name = slash == Text::npos ? hostPath : hostPath.substr(slash + 1);
  if (name.empty()) return;
  FolderIndex& index = TheFolderIndex();
  // A folder not read yet will show the file when it is.
  const auto place = index.Folders.find(IndexKey(CurrentFolder(), folder));
  if (place == index.Folders.end()) return;
  auto [entry, fresh] = place->second.ByFoldedName.try_emplace(FoldedName(name), name);
  if (!fresh && name < entry->second) entry->second = name;
}

void ForgetFolderLookups() {
  FolderIndex& index = TheFolderIndex();
  index.Folders.clear();
  index.MemoValid = false;
}
