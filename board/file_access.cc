#include "board/file_access.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "board/dos_path.h"
#include "board/made_file_owner.h"
#include "platform/host.h"
#include "platform/host_path.h"

namespace {

// Notes the open file of `facts` as an input of the run, read as `name`
// (made at `madeAt`, for a listing the run has just made); a file whose
// identity the host does not tell cannot be told apart.
void NoteInput(BoardFiles& files, const EntryFacts& facts, const Text& name,
               const std::string& madeAt = std::string()) {
  const BoardFiles::FileIdentity identity(facts.Volume, facts.FileId);
  if (identity == BoardFiles::FileIdentity(0, 0)) return;
  if (files.MenuNoted.load(std::memory_order_acquire) && identity != files.MenuIdentity &&
      (madeAt.empty() || madeAt != files.MenuPath)) {
    return;
  }
  const std::lock_guard<std::mutex> lock(files.InputsLock);
  files.InputsRead.emplace_back(identity, name);
}

// Notes that the regular file `name` could not be opened for `error`
// (watched inputs only; a failure that may pass is retried by its reader).
void NoteUnreadable(BoardFiles& files, const Text& name, HostError error) {
  if (!files.WatchesUnreadable.load(std::memory_order_acquire)) return;
  if (error == HostError::None || error == HostError::NotFound || FailureMayPass(error)) return;
  const std::lock_guard<std::mutex> lock(files.InputsLock);
  if (files.AnyUnreadable.load(std::memory_order_relaxed)) return;
  files.FirstUnreadable = name;
  files.AnyUnreadable.store(true, std::memory_order_release);
}

// Opens `path` as `how` asks when it is a regular file, and notes it as an
// input of the run, by the name `name`; in the folder the lookup's thread
// holds open, where `resolved` has one.
int OpenRegularFile(BoardFiles& files, const Text& name, const std::string& path, OpenFor how,
                    HostError& error, int64_t& length, BoardFiles::FileIdentity* identity = nullptr,
                    const ResolvedPath* resolved = nullptr) {
  Host& host = files.OnHost;
  const int fd = resolved != nullptr && resolved->FolderFd >= 0
                     ? host.OpenIn(resolved->FolderFd, path.substr(resolved->NameStart), how, error)
                     : host.Open(path, how, error);
  if (fd < 0) {
    NoteUnreadable(files, name, error);
    return -1;
  }
  const EntryFacts facts = host.Describe(fd);
  if (facts.Kind != FileType::RegularFile) {
    host.Close(fd);
    error = HostError::Refused;
    return -1;
  }
  length = facts.Length;
  if (identity != nullptr) *identity = BoardFiles::FileIdentity(facts.Volume, facts.FileId);
  NoteInput(files, facts, name);
  return fd;
}

// Whether the regular file that the lookup of `resolved` has just seen (no
// link) may be opened and read with no look after the open: on a host whose
// descriptors say at their first read what they opened (a folder or FIFO
// fails it; a device that gives a full read is asked about), once the menu
// is known, where the file cannot be the menu's: there is no menu file, or
// it has one name and this is another. A file that takes the place of the
// one seen before the open is refused by the read, or is a regular file at
// that name; a link there is not followed.
bool OpensWithoutLook(BoardFiles& files, const ResolvedPath& resolved) {
  if (!resolved.RegularFile || !files.MenuNoted.load(std::memory_order_acquire)) return false;
  if (files.OnHost.Conventions().DriveLetters) return false;
  if (files.MenuLinks == 0) return true;
  if (files.MenuLinks != 1) return false;
  const std::string_view path(resolved.HostPath);
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return !name.empty() && name != files.MenuName;
}

// Opens the regular file of `resolved` with no look after the open, where
// it may be (see OpensWithoutLook); -1 where it may not, or that open
// fails, and nothing is noted: the caller opens it as any other then.
int OpenSeenFile(BoardFiles& files, const ResolvedPath& resolved) {
  if (!OpensWithoutLook(files, resolved)) return -1;
  Host& host = files.OnHost;
  HostError error = HostError::None;
  const std::string& path = resolved.HostPath;
  return resolved.FolderFd >= 0 ? host.OpenIn(resolved.FolderFd, path.substr(resolved.NameStart),
                                              OpenFor::ReadingNoLink, error)
                                : host.Open(path, OpenFor::ReadingNoLink, error);
}

}  // namespace

bool FileExists(BoardFiles& files, const Text& name) {
  if (name.empty()) return false;
  const std::string path = ResolveHostPath(files.Folders, name);
  return !path.empty() && files.OnHost.Look(path, LookAt::Target).Kind == FileType::RegularFile;
}

namespace {

int OpenForRead(BoardFiles& files, const Text& name, OpenedFile& opened, HostError& error,
                bool lengthMayBeUnknown) {
  Host& host = files.OnHost;
  opened = OpenedFile();
  error = HostError::None;
  ResolvedPath resolved = ResolveDosPath(files.Folders, name);
  const std::string& path = resolved.HostPath;
  if (path.empty()) return -1;
  if (lengthMayBeUnknown && (opened.Fd = OpenSeenFile(files, resolved)) >= 0) {
    opened.Length = -1;
    opened.HostPath = std::move(resolved.HostPath);
    return opened.Fd;
  }
  // Tested before the open: opening a device can have effects of its own.
  // A name that the lookup saw as a regular file needs no second look; the
  // look after the open still turns away whatever has taken its place.
  if (!resolved.RegularFile && host.Look(path, LookAt::Target).Kind != FileType::RegularFile) {
    error = resolved.FolderNotRead;
    return -1;
  }
  opened.Fd = OpenRegularFile(files, name, path, OpenFor::Reading, error, opened.Length,
                              &opened.Identity, &resolved);
  if (opened.Fd >= 0) opened.HostPath = std::move(resolved.HostPath);
  return opened.Fd;
}

}  // namespace

int OpenFileForReading(BoardFiles& files, const Text& name, OpenedFile& opened, HostError& error) {
  return OpenForRead(files, name, opened, error, false);
}

int OpenListingForReading(BoardFiles& files, const Text& name, OpenedFile& opened,
                          HostError& error) {
  return OpenForRead(files, name, opened, error, true);
}

int64_t ReadListingStart(BoardFiles& files, OpenedFile& opened, char* buffer, int64_t count,
                         int64_t& got) {
  Host& host = files.OnHost;
  got = host.ReadSome(opened.Fd, 0, buffer, count);
  if (got >= 0 && got < count) {
    opened.Length = got;
    return got;
  }
  const EntryFacts facts = host.Describe(opened.Fd);
  if (facts.Kind != FileType::RegularFile) {
    got = 0;
    return -1;
  }
  if (got < 0) got = 0;
  opened.Length = facts.Length;
  opened.Identity = BoardFiles::FileIdentity(facts.Volume, facts.FileId);
  return facts.Length;
}

int OpenFileForReading(BoardFiles& files, const Text& name, int64_t& length, HostError& error) {
  OpenedFile opened;
  const int fd = OpenFileForReading(files, name, opened, error);
  length = opened.Length;
  return fd;
}

int OpenSameFile(BoardFiles& files, const OpenedFile& opened) {
  Host& host = files.OnHost;
  if (opened.HostPath.empty() || opened.Identity == BoardFiles::FileIdentity(0, 0)) return -1;
  HostError error = HostError::None;
  const int fd = host.Open(opened.HostPath, OpenFor::Reading, error);
  if (fd < 0) return -1;
  const EntryFacts facts = host.Describe(fd);
  if (facts.Kind != FileType::RegularFile ||
      BoardFiles::FileIdentity(facts.Volume, facts.FileId) != opened.Identity) {
    host.Close(fd);
    return -1;
  }
  return fd;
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
ListingOpenPlan PlanOpen(BoardFiles& files, ResolvedPath resolved, bool askRights) {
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
  if (plan.Resolved.Drive.ReadOnly) {
    plan.WhyNot = ListingRefusal::ReadOnlyDrive;
    return plan;
  }
  // A run that may write anywhere (root) must still make nothing outside
  // the board.
  const BoardWriteCheck where = CheckBoardWrite(files, plan.Resolved);
  switch (where.Verdict) {
    case BoardWriteVerdict::Inside:
      break;
    case BoardWriteVerdict::OutsideBoard:
      plan.WhyNot = ListingRefusal::OutsideBoard;
      return plan;
    case BoardWriteVerdict::LinkToOtherOwner:
    case BoardWriteVerdict::LinkOutsideBoard:
      plan.WhyNot = ListingRefusal::LinkOnTheWay;
      return plan;
  }
  plan.WouldCreate = host.MayAccess(folder, Permission::MakeFiles);
  if (plan.WouldCreate) plan.JudgedPath = where.Path;
  plan.WhyNot = plan.WouldCreate ? ListingRefusal::None : ListingRefusal::FolderTakesNoFile;
  return plan;
}

}  // namespace

ListingOpenPlan PlanListingOpen(BoardFiles& files, const Text& name) {
  if (name.empty()) return ListingOpenPlan();
  return PlanOpen(files, ResolveDosPath(files.Folders, name), true);
}

namespace {

int OpenOrCreate(BoardFiles& files, const Text& name, int64_t& length, HostError& error,
                 bool lengthMayBeUnknown) {
  Host& host = files.OnHost;
  length = 0;
  error = HostError::None;
  ResolvedPath resolved = ResolveDosPath(files.Folders, name);
  if (resolved.HostPath.empty()) return -1;
  if (const int fd = lengthMayBeUnknown ? OpenSeenFile(files, resolved) : -1; fd >= 0) {
    length = -1;
    return fd;
  }
  if (resolved.RegularFile) {
    const int fd = OpenRegularFile(files, name, resolved.HostPath, OpenFor::Reading, error, length,
                                   nullptr, &resolved);
    // Gone since the lookup saw it: made like any other missing name.
    if (fd >= 0 || error != HostError::NotFound) return fd;
  }
  const ListingOpenPlan plan = PlanOpen(files, std::move(resolved), false);
  const std::string& path = plan.Resolved.HostPath;
  if (plan.Kind == ListingKind::RegularFile) {
    return OpenRegularFile(files, name, path, OpenFor::Reading, error, length);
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
  const int fd = CreateFileForReading(files.Folders, path, plan.JudgedPath, error);
  if (fd >= 0) {
    // The board appends its uploads to the listing: it is its folder's.
    GiveFolderOwnerToMadeFile(host, fd, plan.JudgedPath);
    // An input too: it is read, empty, like any other listing.
    NoteInput(files, host.Describe(fd), name, plan.JudgedPath);
    return fd;
  }
  if (error != HostError::Exists) return -1;
  return OpenRegularFile(files, name, path, OpenFor::Reading, error, length);
}

}  // namespace

int OpenOrCreateFileForReading(BoardFiles& files, const Text& name, int64_t& length,
                               HostError& error) {
  return OpenOrCreate(files, name, length, error, false);
}

int OpenOrCreateListingForReading(BoardFiles& files, const Text& name, int64_t& length,
                                  HostError& error) {
  return OpenOrCreate(files, name, length, error, true);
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

void NoteListingToBeMade(BoardFiles& files, const Text& name, const ListingOpenPlan& plan) {
  if (!plan.WouldCreate) return;
  if (files.MenuNoted.load(std::memory_order_acquire) && plan.JudgedPath != files.MenuPath) return;
  const std::lock_guard<std::mutex> lock(files.InputsLock);
  files.InputsToBeMade.emplace_back(plan.JudgedPath, name);
}

namespace {

ReplacementPlan LeaveMenu(const std::string& hostPath, ReplacementReason reason) {
  ReplacementPlan plan;
  plan.Way = ReplacementWay::Leave;
  plan.Reason = reason;
  plan.HostPath = hostPath;
  plan.TargetPath = hostPath;
  return plan;
}

// The name of the input that the file `target` is, or "" when it is none.
Text InputNamed(BoardFiles& files, const std::string& target) {
  Host& host = files.OnHost;
  // The identity only where the host tells it (Windows, closely).
  const EntryFacts facts = host.Look(target, LookAt::TargetClosely);
  const BoardFiles::FileIdentity identity(facts.Volume, facts.FileId);
  const std::lock_guard<std::mutex> lock(files.InputsLock);
  if (facts.Kind != FileType::None) {
    if (identity == BoardFiles::FileIdentity(0, 0)) return Text();
    for (const auto& [read, name] : files.InputsRead) {
      if (read == identity) return name;
    }
    return Text();
  }
  // Not there yet: one the check's plan would make at the same place.
  for (const auto& [made, name] : files.InputsToBeMade) {
    if (made == target) return name;
  }
  return Text();
}

}  // namespace

ReplacementPlan PlanMenuReplacement(BoardFiles& files, const Text& name) {
  Host& host = files.OnHost;
  const ResolvedPath resolved = ResolveDosPath(files.Folders, name);
  const std::string& hostPath = resolved.HostPath;
  if (hostPath.empty()) return PlanFileReplacement(host, hostPath);
  if (resolved.Drive.ReadOnly) return LeaveMenu(hostPath, ReplacementReason::ReadOnlyDrive);
  const BoardWriteCheck where = CheckBoardWrite(files, resolved);
  switch (where.Verdict) {
    case BoardWriteVerdict::Inside:
      break;
    case BoardWriteVerdict::OutsideBoard:
      return LeaveMenu(hostPath, ReplacementReason::OutsideBoard);
    case BoardWriteVerdict::LinkToOtherOwner:
    case BoardWriteVerdict::LinkOutsideBoard: {
      ReplacementPlan plan =
          LeaveMenu(hostPath, where.Verdict == BoardWriteVerdict::LinkToOtherOwner
                                  ? ReplacementReason::FolderLinkToOtherOwner
                                  : ReplacementReason::FolderLinkOutsideBoard);
      plan.Clash = where.Link;
      return plan;
    }
  }
  // A link at the menu's name may lead to a file beside it.
  std::vector<std::string> linkFolders = where.Folders;
  if (std::find(linkFolders.begin(), linkFolders.end(), where.Folder) == linkFolders.end()) {
    linkFolders.push_back(where.Folder);
  }
  // Written as judged: its folder with every link followed, opened with no
  // link on the way.
  const bool judged = host.Look(where.Folder, LookAt::Target).Kind == FileType::Folder;
  ReplacementPlan plan = PlanFileReplacement(host, judged ? where.Path : hostPath, linkFolders);
  plan.NoLinks = judged;
  if (plan.Way == ReplacementWay::Leave) return plan;
  const std::string& target = plan.TargetPath;
  const Text input = InputNamed(files, target);
  if (!input.empty()) {
    plan.Way = ReplacementWay::Leave;
    plan.Reason = ReplacementReason::NamesAnInput;
    plan.Clash = input;
  }
  return plan;
}

void WatchUnreadableInputs(BoardFiles& files) {
  files.WatchesUnreadable.store(true, std::memory_order_release);
}

void NoteMenuFile(BoardFiles& files, const Text& menuFilePath) {
  Host& host = files.OnHost;
  const ResolvedPath resolved = ResolveDosPath(files.Folders, menuFilePath);
  std::string path;
  if (!resolved.HostPath.empty()) {
    const BoardWriteCheck where = CheckBoardWrite(files, resolved);
    path = where.Verdict == BoardWriteVerdict::Inside ? where.Path : resolved.HostPath;
    // A link's target is the file written.
    if (host.Look(path, LookAt::Link).Kind == FileType::Link) {
      const std::string target = host.LinkTarget(path);
      if (!target.empty()) path = target;
    }
  }
  const EntryFacts facts = path.empty() ? EntryFacts() : host.Look(path, LookAt::TargetClosely);
  const BoardFiles::FileIdentity identity(facts.Volume, facts.FileId);
  const std::lock_guard<std::mutex> lock(files.InputsLock);
  files.MenuPath = path;
  files.MenuIdentity = facts.Kind == FileType::None ? BoardFiles::FileIdentity(0, 0) : identity;
  const size_t slash = path.rfind(host.Conventions().Separator);
  files.MenuName = slash == std::string::npos ? path : path.substr(slash + 1);
  files.MenuLinks = facts.Kind == FileType::None ? 0 : facts.Links;
  // What was read before is kept only where it is the menu's file.
  std::erase_if(files.InputsRead,
                [&](const auto& input) { return input.first != files.MenuIdentity; });
  std::erase_if(files.InputsToBeMade, [&](const auto& input) { return input.first != path; });
  files.MenuNoted.store(true, std::memory_order_release);
}

bool BeginMenuReplacement(BoardFiles& files, const Text& name, FileReplacement& file) {
  return BeginFileReplacement(files.OnHost, PlanMenuReplacement(files, name), file);
}

void FinishMenuReplacement(BoardFiles& files, FileReplacement& file) {
  FinishFileReplacement(files.Folders, file);
}
