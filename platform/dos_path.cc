#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char FoldCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` ("" for the current folder, else ending in "/") that
// `name` stands for: `name` itself when it exists as spelled, else the first
// entry in bytewise order that matches it ignoring letter case. False when
// there is none.
bool FindEntry(const std::string& folder, std::string_view name, std::string& entry) {
  if (EntryExists(folder + std::string(name))) {
    entry = name;
    return true;
  }
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* d = readdir(dir)) {
    const std::string_view candidate(d->d_name);
    if (!SameIgnoringCase(candidate, name)) continue;
    // std::string orders its bytes as unsigned values.
    if (!found || candidate < std::string_view(entry)) entry = candidate;
    found = true;
  }
  closedir(dir);
  return found;
}

// `base` ("" or ending in "/") followed by the components of `rest`, each as
// the folder before it spells it. Separators are kept as they stand.
// `complete` tells whether every component was found.
std::string ResolveComponents(std::string base, std::string_view rest, bool& complete) {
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
    if (folderExists && FindEntry(path, name, entry)) {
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

std::string CurrentFolder() {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

// The drive root of a DOS-rooted path whose first component is `first`: the
// nearest of the current folder and its ancestors that holds an entry of
// that name in any letter case, ending in "/"; "/" where none does.
std::string DriveRoot(std::string_view first) {
  if (first.empty()) return "/";
  std::string folder = CurrentFolder();
  std::string entry;
  while (!folder.empty() && folder != "/") {
    folder += '/';
    if (FindEntry(folder, first, entry)) return folder;
    folder.resize(folder.size() - 1);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) break;
    folder.resize(slash);
  }
  return "/";
}

struct FolderMemo;
FolderMemo& TheFolderMemo();

// The folder part of the last path resolved, so that the listings of one
// folder (a board has thousands) do not search the same folders again. Only
// a folder found whole is kept; the run creates files, never folders.
struct FolderMemo {
  std::string CurrentFolder;
  bool Rooted = false;
  std::string Folder;      // the folder part as given, "/" separated
  std::string HostFolder;  // what it resolved to
  bool Valid = false;
  // The hashes of HostFolder's entry names in upper case, sorted, read at
  // the first name that does not exist as written: a name whose hash is not
  // among them has no match in any letter case, and the folder (which the
  // run fills with the listings it creates) is not read again for it.
  bool NamesRead = false;
  std::vector<uint64_t> FoldedNames;
  // Names looked up since, that had no match: the caller may have created
  // them (a missing listing is), so they count as present from then on.
  // Merged into FoldedNames now and then.
  std::vector<uint64_t> LaterNames;
};

FolderMemo& TheFolderMemo() {
  static FolderMemo memo;
  return memo;
}

uint64_t FoldedHash(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : name) {
    hash ^= static_cast<unsigned char>(FoldCase(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

void ReadFoldedNames(FolderMemo& memo) {
  memo.NamesRead = true;
  memo.FoldedNames.clear();
  memo.LaterNames.clear();
  DIR* dir = opendir(memo.HostFolder.c_str());
  if (dir == nullptr) return;
  while (const dirent* d = readdir(dir)) memo.FoldedNames.push_back(FoldedHash(d->d_name));
  closedir(dir);
  std::sort(memo.FoldedNames.begin(), memo.FoldedNames.end());
}

// The entry of the memo's folder that `name` stands for, as FindEntry finds it.
bool FindMemoEntry(FolderMemo& memo, std::string_view name, std::string& entry) {
  if (EntryExists(memo.HostFolder + std::string(name))) {
    entry = name;
    return true;
  }
  if (!memo.NamesRead) ReadFoldedNames(memo);
  const uint64_t hash = FoldedHash(name);
  if (!std::binary_search(memo.FoldedNames.begin(), memo.FoldedNames.end(), hash) &&
      std::find(memo.LaterNames.begin(), memo.LaterNames.end(), hash) == memo.LaterNames.end()) {
    memo.LaterNames.push_back(hash);
    if (memo.LaterNames.size() >= 256) {
      const size_t middle = memo.FoldedNames.size();
      memo.FoldedNames.insert(memo.FoldedNames.end(), memo.LaterNames.begin(),
                              memo.LaterNames.end());
      std::sort(memo.FoldedNames.begin() + static_cast<std::ptrdiff_t>(middle), memo.FoldedNames.end());
      std::inplace_merge(memo.FoldedNames.begin(),
                         memo.FoldedNames.begin() + static_cast<std::ptrdiff_t>(middle),
                         memo.FoldedNames.end());
      memo.LaterNames.clear();
    }
    return false;
  }
  return FindEntry(memo.HostFolder, name, entry);
}

std::string ResolveUncached(bool rooted, std::string_view path, bool& complete) {
  if (!rooted) return ResolveComponents(std::string(), path, complete);
  std::string_view rest(path);
  while (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  return ResolveComponents(DriveRoot(rest.substr(0, rest.find('/'))), rest, complete);
}

// A path from a drive's root with its "." and ".." components worked out as
// DOS does: ".." in the root stays in the root, so a path from a board's
// files never leaves its drive. The result has no leading "/" (the drive
// root comes first), and keeps a trailing one.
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
  if (result.empty()) return "/";
  if (path.back() == '/') result += '/';
  return result;
}

}  // namespace

Text ResolveHostPath(const Text& dosPath) {
  std::string_view path(dosPath);
  path = path.substr(0, path.find('\0'));
  if (path.empty()) return Text();

  bool rooted = false;
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    path.remove_prefix(2);
    rooted = true;
  }
  if (!path.empty() && path[0] == '\\') rooted = true;

  std::string hostPath(path);
  for (char& c : hostPath) {
    if (c == '\\') c = '/';
  }
  if (rooted) hostPath = WithinDrive(hostPath);
  bool complete = false;
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos || slash + 1 == hostPath.size()) {
    return ResolveUncached(rooted, hostPath, complete);
  }
  const std::string folder = hostPath.substr(0, slash + 1);
  const std::string_view name = std::string_view(hostPath).substr(slash + 1);
  const std::string current = CurrentFolder();
  FolderMemo& memo = TheFolderMemo();
  if (!(memo.Valid && memo.Rooted == rooted && memo.Folder == folder &&
        memo.CurrentFolder == current)) {
    memo.Valid = false;
    const std::string hostFolder = ResolveUncached(rooted, folder, complete);
    if (!complete || !EntryExists(hostFolder)) return hostFolder + std::string(name);
    memo.CurrentFolder = current;
    memo.Rooted = rooted;
    memo.Folder = folder;
    memo.HostFolder = hostFolder;
    memo.Valid = true;
    memo.NamesRead = false;
  }
  std::string entry;
  if (FindMemoEntry(memo, name, entry)) return memo.HostFolder + entry;
  return memo.HostFolder + std::string(name);
}

void ForgetFolderLookups() { TheFolderMemo().Valid = false; }
