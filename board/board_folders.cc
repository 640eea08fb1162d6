#include "board/board_folders.h"

#include <algorithm>
#include <string_view>

#include "board/file_access.h"
#include "board/folded_names.h"
#include "platform/host.h"
#include "platform/host_path.h"

namespace {

// Where the names of an absolute host path begin: past "/", "C:\" or a UNC
// path's "\\server\share\"; 0 for a relative path.
size_t RootLength(const HostConventions& host, const std::string& path) {
  const auto separatorAt = [&](size_t i) {
    return i < path.size() && IsHostSeparator(host, path[i]);
  };
  if (host.DriveLetters) {
    if (path.size() >= 3 && path[1] == ':' && separatorAt(2)) return 3;
    if (separatorAt(0) && separatorAt(1)) {
      size_t at = 2;
      for (int part = 0; part < 2; ++part) {
        while (at < path.size() && !separatorAt(at)) ++at;
        if (at < path.size()) ++at;
      }
      return at;
    }
    return 0;
  }
  return separatorAt(0) ? 1 : 0;
}

bool IsHostRoot(const HostConventions& host, const std::string& folder) {
  const size_t root = RootLength(host, folder);
  if (root == 0) return false;
  for (size_t i = root; i < folder.size(); ++i) {
    if (!IsHostSeparator(host, folder[i])) return false;
  }
  return true;
}

// `path` from the current folder when it is relative.
std::string AbsolutePath(const HostConventions& host, const std::string& current,
                         const std::string& path) {
  return RootLength(host, path) > 0 ? path : JoinHostPath(host, current, path);
}

// The names of `path` past its root, "." and empty names dropped, ".."
// kept.
std::vector<std::string> NamesOnTheWay(const HostConventions& host, const std::string& path) {
  std::vector<std::string> names;
  size_t start = RootLength(host, path);
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsHostSeparator(host, path[end])) ++end;
    std::string name = path.substr(start, end - start);
    start = end + 1;
    if (!name.empty() && name != ".") names.push_back(std::move(name));
  }
  return names;
}

// NamesOnTheWay with ".." worked out from the text, never above the root.
std::vector<std::string> NamesOf(const HostConventions& host, const std::string& path) {
  std::vector<std::string> names;
  for (std::string& name : NamesOnTheWay(host, path)) {
    if (name != "..") {
      names.push_back(std::move(name));
    } else if (!names.empty()) {
      names.pop_back();
    }
  }
  return names;
}

bool SameName(const HostConventions& host, const std::string& a, const std::string& b) {
  if (!host.NamesIgnoreCase) return a == b;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(x) == FoldCase(y);
         });
}

// The smallest folder that holds both absolute folders; "" when they lie on
// different roots.
std::string CommonFolder(const HostConventions& host, const std::string& a, const std::string& b) {
  const std::string rootA = a.substr(0, RootLength(host, a));
  const std::string rootB = b.substr(0, RootLength(host, b));
  if (!SameName(host, rootA, rootB)) return std::string();
  const std::vector<std::string> namesA = NamesOf(host, a);
  const std::vector<std::string> namesB = NamesOf(host, b);
  std::string common = rootA;
  for (size_t i = 0; i < namesA.size() && i < namesB.size(); ++i) {
    if (!SameName(host, namesA[i], namesB[i])) break;
    common = JoinHostPath(host, common, namesA[i]);
  }
  return common;
}

// `folder` with its links followed; "" when it is not there.
std::string RealFolder(Host& host, const std::string& folder) {
  return host.LinkTarget(folder);
}

std::string RunFolder(Host& host) {
  const std::string current = host.CurrentFolder();
  const std::string real = RealFolder(host, current);
  return real.empty() ? current : real;
}

// RunFolder, asked once a run: a run never changes its current folder.
std::string RunFolder(BoardFiles& files) {
  {
    const std::lock_guard<std::mutex> lock(files.Board.Lock);
    if (!files.Board.Current.empty()) return files.Board.Current;
  }
  std::string current = RunFolder(files.OnHost);
  const std::lock_guard<std::mutex> lock(files.Board.Lock);
  if (files.Board.Current.empty()) files.Board.Current = std::move(current);
  return files.Board.Current;
}

bool WithinAny(const HostConventions& host, const std::string& path,
               const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return WithinFolder(host, path, folder); });
}

// The root of the drive that `resolved` (a DOS-rooted path) is on, as a
// folder of the board: a mapped drive's folder or the folder the ancestor
// rule found; of the host's own root only the folder the path's first name
// takes there, where the current folder lies inside it. "" for none.
std::string DriveRootFolder(Host& host, const ResolvedPath& resolved, const std::string& current) {
  if (resolved.DriveRoot.empty() || resolved.HostPath.empty()) return std::string();
  const HostConventions conventions = host.Conventions();
  if (!IsHostRoot(conventions, resolved.DriveRoot)) return RealFolder(host, resolved.DriveRoot);
  const std::vector<std::string> names = NamesOf(conventions, resolved.HostPath);
  if (names.empty()) return std::string();
  const std::string root = resolved.HostPath.substr(0, RootLength(conventions, resolved.HostPath));
  const std::string folder = RealFolder(host, JoinHostPath(conventions, root, names.front()));
  return !folder.empty() && WithinFolder(conventions, current, folder) ? folder : std::string();
}

// DriveRootFolder, asked once a run for each drive root and first name.
std::string DriveRootFolder(BoardFiles& files, const ResolvedPath& resolved,
                            const std::string& current) {
  if (resolved.DriveRoot.empty() || resolved.HostPath.empty()) return std::string();
  const HostConventions conventions = files.OnHost.Conventions();
  std::string key = resolved.DriveRoot;
  if (IsHostRoot(conventions, resolved.DriveRoot)) {
    const std::vector<std::string> names = NamesOf(conventions, resolved.HostPath);
    if (names.empty()) return std::string();
    key += names.front();
  }
  {
    const std::lock_guard<std::mutex> lock(files.Board.Lock);
    const auto known = files.Board.DriveRoots.find(key);
    if (known != files.Board.DriveRoots.end()) return known->second;
  }
  std::string folder = DriveRootFolder(files.OnHost, resolved, current);
  const std::lock_guard<std::mutex> lock(files.Board.Lock);
  return files.Board.DriveRoots.emplace(key, std::move(folder)).first->second;
}

void AddFolder(std::vector<std::string>& folders, const std::string& folder) {
  if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
    folders.push_back(folder);
  }
}

void AddMappedDrives(BoardFiles& files, std::vector<std::string>& folders) {
  for (const DriveFacts& drive : DriveMappings(files.Folders)) {
    if (drive.Reach == DriveReach::Mapped)
      AddFolder(folders, RealFolder(files.OnHost, drive.Folder));
  }
}

}  // namespace

void SettleBoardFolders(BoardFiles& files, const Text& conferenceFilePath,
                        const Text& directoryListPath) {
  Host& host = files.OnHost;
  const HostConventions conventions = host.Conventions();
  const std::string current = RunFolder(files);
  std::vector<std::string> places = {current};
  std::vector<std::string> driveRoots;
  for (const Text* path : {&conferenceFilePath, &directoryListPath}) {
    const ResolvedPath resolved = ResolveDosPath(files.Folders, *path);
    if (resolved.HostPath.empty()) continue;
    const std::string absolute = AbsolutePath(conventions, current, resolved.HostPath);
    const std::string real = RealFolder(host, absolute);
    const std::string folder = !real.empty()
                                   ? FolderOfHostPath(conventions, real)
                                   : RealFolder(host, FolderOfHostPath(conventions, absolute));
    if (folder.empty()) continue;
    places.push_back(folder);
    AddFolder(driveRoots, DriveRootFolder(files, resolved, current));
  }
  std::string common = places.front();
  for (const std::string& place : places) common = CommonFolder(conventions, common, place);
  std::vector<std::string> folders;
  if (common.empty() || IsHostRoot(conventions, common)) {
    // The host's root is no board's folder: each place stands alone.
    for (const std::string& place : places) {
      if (!IsHostRoot(conventions, place)) AddFolder(folders, place);
    }
  } else {
    AddFolder(folders, common);
  }
  for (const std::string& root : driveRoots) AddFolder(folders, root);
  AddMappedDrives(files, folders);
  const std::lock_guard<std::mutex> lock(files.Board.Lock);
  files.Board.Folders = std::move(folders);
  files.Board.Settled = true;
}

std::vector<std::string> BoardFolderList(BoardFiles& files) {
  {
    const std::lock_guard<std::mutex> lock(files.Board.Lock);
    if (files.Board.Settled) return files.Board.Folders;
  }
  std::vector<std::string> folders;
  const std::string current = RunFolder(files);
  if (!IsHostRoot(files.OnHost.Conventions(), current)) folders.push_back(current);
  AddMappedDrives(files, folders);
  return folders;
}

BoardWriteCheck CheckBoardWrite(BoardFiles& files, const ResolvedPath& resolved) {
  Host& host = files.OnHost;
  const HostConventions conventions = host.Conventions();
  BoardWriteCheck check;
  if (resolved.HostPath.empty()) return check;
  const std::string current = RunFolder(files);
  check.Folders = BoardFolderList(files);
  AddFolder(check.Folders, DriveRootFolder(files, resolved, current));

  // The folders on the way, each as its links lead.
  const std::string absolute = AbsolutePath(conventions, current, resolved.HostPath);
  std::string real = absolute.substr(0, RootLength(conventions, absolute));
  // ".." after a link leads up from where the link led, as the host takes
  // it: the names are taken one at a time.
  const std::vector<std::string> way = NamesOnTheWay(conventions, absolute);
  bool missing = false;
  const size_t last = way.empty() ? 0 : way.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    const std::string& name = way[i];
    if (name == "..") {
      if (!IsHostRoot(conventions, real)) real = FolderOfHostPath(conventions, real);
      continue;
    }
    const std::string next = JoinHostPath(conventions, real, name);
    if (missing) {
      real = next;
      continue;
    }
    const EntryFacts link = host.Look(next, LookAt::Link);
    if (link.Kind != FileType::Link) {
      missing = link.Kind == FileType::None;
      real = next;
      continue;
    }
    const std::string target = host.LinkTarget(next);
    if (target.empty()) {
      missing = true;
      real = next;
      continue;
    }
    // The folder that holds the link, as the board's folders are spelled.
    // On POSIX the walk keeps it so (every link on the way from the root is
    // followed); on Windows a drive may stand for another one (subst, a
    // network drive), which only the file system names.
    const std::string linkFolder = conventions.DriveLetters ? RealFolder(host, real) : real;
    if (WithinAny(conventions, linkFolder.empty() ? real : linkFolder, check.Folders)) {
      // A link inside the board leads only where its owner could have
      // written, and stays inside the board.
      if (host.Look(target, LookAt::Target).Owner != link.Owner) {
        check.Verdict = BoardWriteVerdict::LinkToOtherOwner;
        check.Link = next;
        check.Folder = target;
        return check;
      }
      if (!WithinAny(conventions, target, check.Folders)) {
        check.Verdict = BoardWriteVerdict::LinkOutsideBoard;
        check.Link = next;
        check.Folder = target;
        return check;
      }
    }
    real = target;
  }
  if (!missing && conventions.DriveLetters) {
    const std::string canonical = RealFolder(host, real);
    if (!canonical.empty()) real = canonical;
  }
  check.Folder = real;
  check.Path = JoinHostPath(conventions, real, NameOfHostPath(conventions, resolved.HostPath));
  check.Verdict = WithinAny(conventions, real, check.Folders) ? BoardWriteVerdict::Inside
                                                              : BoardWriteVerdict::OutsideBoard;
  return check;
}
