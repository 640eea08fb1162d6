#include "platform/file_access.h"

#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "platform/host.h"
#include "platform/host_path.h"
#include "platform/made_file_owner.h"

namespace {

// Opens `path` as `how` asks when it is a regular file.
int OpenRegularFile(Host& host, const std::string& path, OpenFor how, HostError& error,
                    int64_t& length) {
  const int fd = host.Open(path, how, error);
  if (fd < 0) return -1;
  const EntryFacts facts = host.Describe(fd);
  if (facts.Kind != FileType::RegularFile) {
    host.Close(fd);
    error = HostError::Refused;
    return -1;
  }
  length = facts.Length;
  return fd;
}

}  // namespace

bool FileExists(BoardFiles& files, const Text& name) {
  if (name.empty()) return false;
  const std::string path = ResolveHostPath(files.Folders, name);
  return !path.empty() && files.OnHost.Look(path, LookAt::Target).Kind == FileType::RegularFile;
}

int OpenFileForReading(BoardFiles& files, const Text& name, int64_t& length, HostError& error) {
  Host& host = files.OnHost;
  length = 0;
  error = HostError::None;
  const ResolvedPath resolved = ResolveDosPath(files.Folders, name);
  const std::string& path = resolved.HostPath;
  if (path.empty()) return -1;
  // Tested before the open: opening a device can have effects of its own.
  // A name that the lookup saw as a regular file needs no second look; the
  // look after the open still turns away whatever has taken its place.
  if (!resolved.RegularFile && host.Look(path, LookAt::Target).Kind != FileType::RegularFile) {
    error = resolved.FolderNotRead;
    return -1;
  }
  return OpenRegularFile(host, path, OpenFor::Reading, error, length);
}

int OpenFileForReading(BoardFiles& files, const Text& name, int64_t& length) {
  HostError error;
  return OpenFileForReading(files, name, length, error);
}

int OpenFileForReading(BoardFiles& files, const Text& name) {
  int64_t length;
  return OpenFileForReading(files, name, length);
}

namespace {

// The plan for a name that `resolved` resolves; `askRights` tells whether
// to ask if an existing regular file may be read (the run finds that out
// by opening it).
ListingOpenPlan PlanOpen(BoardFiles& files, const Text& name, ResolvedPath resolved,
                         bool askRights) {
  Host& host = files.OnHost;
  ListingOpenPlan plan;
  plan.Resolved = std::move(resolved);
  const std::string& path = plan.Resolved.HostPath;
  if (plan.Resolved.DriveMissing) {
    plan.Kind = ListingKind::DriveNotReady;
    plan.WhyNot = ListingRefusal::DriveNotReady;
    return plan;
  }
  if (plan.Resolved.Route == PathRoute::NoSuchDrive) {
    plan.Kind = ListingKind::NoSuchDrive;
    plan.WhyNot = ListingRefusal::NoSuchDrive;
    return plan;
  }
  if (path.empty()) return plan;
  plan.WhyNot = ListingRefusal::NoFile;
  switch (host.Look(path, LookAt::Target).Kind) {
    case FileType::RegularFile:
      plan.Kind = ListingKind::RegularFile;
      plan.WhyNot = ListingRefusal::None;
      if (askRights && !host.MayAccess(path, Permission::Read)) {
        plan.Kind = ListingKind::Unreadable;
        plan.WhyNot = ListingRefusal::Unreadable;
      }
      return plan;
    case FileType::Folder:
      plan.Kind = ListingKind::Folder;
      return plan;
    case FileType::None:
      break;
    default:
      plan.Kind = ListingKind::Device;
      return plan;
  }
  if (host.Look(path, LookAt::Link).Kind != FileType::None) {
    plan.Kind = ListingKind::BrokenLink;
    return plan;
  }
  const std::string folder = FolderOfHostPath(host.Conventions(), path);
  if (host.Look(folder, LookAt::Target).Kind != FileType::Folder) {
    plan.Kind = ListingKind::MissingFolder;
    plan.WhyNot = ListingRefusal::MissingFolder;
    return plan;
  }
  plan.Kind = ListingKind::Missing;
  // A run that may write anywhere (root) must still make nothing outside
  // the board.
  if (plan.Resolved.Route == PathRoute::AncestorRule && TakenFromHostRoot(files.Folders, name)) {
    plan.WhyNot = ListingRefusal::OutsideBoard;
    return plan;
  }
  plan.WouldCreate = host.MayAccess(folder, Permission::MakeFiles);
  plan.WhyNot = plan.WouldCreate ? ListingRefusal::None : ListingRefusal::FolderTakesNoFile;
  return plan;
}

}  // namespace

ListingOpenPlan PlanListingOpen(BoardFiles& files, const Text& name) {
  if (name.empty()) return ListingOpenPlan();
  return PlanOpen(files, name, ResolveDosPath(files.Folders, name), true);
}

int OpenOrCreateFileForReading(BoardFiles& files, const Text& name, int64_t& length,
                               HostError& error) {
  Host& host = files.OnHost;
  length = 0;
  error = HostError::None;
  ResolvedPath resolved = ResolveDosPath(files.Folders, name);
  if (resolved.HostPath.empty()) return -1;
  if (resolved.RegularFile) {
    const int fd = OpenRegularFile(host, resolved.HostPath, OpenFor::Reading, error, length);
    // Gone since the lookup saw it: made like any other missing name.
    if (fd >= 0 || error != HostError::NotFound) return fd;
  }
  const ListingOpenPlan plan = PlanOpen(files, name, std::move(resolved), false);
  const std::string& path = plan.Resolved.HostPath;
  if (plan.Kind == ListingKind::RegularFile) {
    return OpenRegularFile(host, path, OpenFor::Reading, error, length);
  }
  // Not found where names could not be read: it may be one of them in
  // another letter case, so nothing is made for it.
  if (plan.Resolved.FolderNotRead != HostError::None) {
    error = plan.Resolved.FolderNotRead;
    return -1;
  }
  if (!plan.WouldCreate) return -1;
  // Created only where nothing is: a dangling link is not followed to
  // create a file elsewhere, and a file that appeared meanwhile is simply
  // opened.
  const int fd = CreateFileForReading(files.Folders, path, error);
  if (fd >= 0) {
    // The board appends its uploads to the listing: it is its folder's.
    GiveFolderOwnerToMadeFile(host, fd, path);
    return fd;
  }
  if (error != HostError::Exists) return -1;
  return OpenRegularFile(host, path, OpenFor::Reading, error, length);
}

int OpenOrCreateFileForReading(BoardFiles& files, const Text& name, int64_t& length) {
  HostError error;
  return OpenOrCreateFileForReading(files, name, length, error);
}

int OpenOrCreateFileForReading(BoardFiles& files, const Text& name) {
  int64_t length;
  return OpenOrCreateFileForReading(files, name, length);
}

int64_t FileLength(BoardFiles& files, int fd) {
  return fd < 0 ? 0 : files.OnHost.Describe(fd).Length;
}

int64_t ReadFileAt(BoardFiles& files, int fd, int64_t offset, void* buffer, int64_t count) {
  if (fd < 0 || offset < 0) return 0;
  return ReadAllAt(files.OnHost, fd, offset, buffer, count);
}

void CloseFile(BoardFiles& files, int fd) {
  if (fd >= 0) files.OnHost.Close(fd);
}

std::vector<std::string> BoardFolders(BoardFiles& files, const Text& name) {
  Host& host = files.OnHost;
  std::vector<std::string> folders;
  const auto keep = [&](const std::string& folder) {
    const std::string real = host.LinkTarget(folder);
    if (!real.empty()) folders.push_back(real);
  };
  keep(host.CurrentFolder());
  // The drive root that the ancestor rule finds for the name's first
  // folder: the folder, found from the current one, that holds it.
  std::string_view rest(name);
  rest = rest.substr(0, rest.find('\0'));
  std::string drive;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  const bool rooted = !drive.empty() || (!rest.empty() && rest[0] == '\\');
  while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.remove_prefix(1);
  const std::string_view first = rest.substr(0, rest.find_first_of("\\/"));
  if (rooted && first.find_first_not_of('.') != std::string_view::npos) {
    const ResolvedPath top = ResolveDosPath(files.Folders, drive + "\\" + std::string(first));
    if (top.Route == PathRoute::AncestorRule && top.Found) {
      const std::string root = FolderOfHostPath(host.Conventions(), top.HostPath);
      // The host's own root is where the rule ends up when no folder of the
      // board holds the name: no folder of the board at all.
      if (root.size() > 1) keep(root);
    }
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const ResolvedPath root = ResolveDosPath(files.Folders, std::string(1, letter) + ":\\");
    if (root.Route == PathRoute::DriveMapping && !root.DriveMissing) keep(root.DriveFolder);
  }
  return folders;
}

ReplacementPlan PlanMenuReplacement(BoardFiles& files, const Text& name) {
  if (TakenFromHostRoot(files.Folders, name)) {
    // "C:\ETC\PASSWD" from a board that has no ETC is no file of the
    // board's, whoever the run's user is.
    ReplacementPlan plan;
    plan.Way = ReplacementWay::Leave;
    plan.Reason = ReplacementReason::OutsideBoard;
    plan.HostPath = ResolveHostPath(files.Folders, name);
    plan.TargetPath = plan.HostPath;
    return plan;
  }
  return PlanFileReplacement(files.OnHost, ResolveHostPath(files.Folders, name),
                             BoardFolders(files, name));
}

bool BeginMenuReplacement(BoardFiles& files, const Text& name, FileReplacement& file) {
  return BeginFileReplacement(files.OnHost, PlanMenuReplacement(files, name), file);
}

void FinishMenuReplacement(BoardFiles& files, FileReplacement& file) {
  FinishFileReplacement(files.Folders, file);
}
