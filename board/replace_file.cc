// The replacement plan and its protocol, for every host: the plan looks,
// the protocol writes a temporary file and renames it, or writes over the
// old bytes while keeping them for an undo.
#include "board/replace_file.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "board/made_file_owner.h"
#include "platform/host_path.h"
#include "platform/interrupt.h"

namespace {

// A temporary file is handed to the disk a megabyte at a time.
constexpr size_t WriteBackSize = size_t{1} << 20;

ReplacementPlan& Decide(ReplacementPlan& plan, ReplacementWay way, ReplacementReason reason) {
  plan.Way = way;
  plan.Reason = reason;
  return plan;
}

// The name of a temporary file for the file `name`: "." NAME "." PID "." N
// ".tmp", hidden on POSIX and told from other runs' by the process id.
std::string TemporaryName(const std::string& name, long processId, int attempt) {
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%ld.%d.tmp", processId, attempt);
  return "." + name + suffix;
}

bool SameName(const HostConventions& host, std::string_view a, std::string_view b) {
  if (!host.NamesIgnoreCase) return a == b;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return upper(x) == upper(y); });
}

// Decimal digits and nothing else, as a number; -1 otherwise.
long DigitsValue(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The process id in `entry` when it is a name that TemporaryName gives for
// `name`; -1 when it is not.
long TemporaryProcess(const HostConventions& host, std::string_view entry,
                      const std::string& name) {
  constexpr std::string_view End = ".tmp";
  if (entry.size() < name.size() + 2 + End.size() || entry[0] != '.' ||
      !SameName(host, entry.substr(1, name.size()), name) || entry[name.size() + 1] != '.' ||
      !SameName(host, entry.substr(entry.size() - End.size()), End)) {
    return -1;
  }
  const std::string_view numbers =
      entry.substr(name.size() + 2, entry.size() - name.size() - 2 - End.size());
  const size_t dot = numbers.find('.');
  if (dot == std::string_view::npos || DigitsValue(numbers.substr(dot + 1)) < 0) return -1;
  return DigitsValue(numbers.substr(0, dot));
}

// Creates a fresh temporary file beside `target`, with the mode a new file
// would get (0666 less the umask).
int CreateTemporaryBeside(Host& host, const std::string& target, bool noLinks,
                          std::string& temporaryPath) {
  const HostConventions conventions = host.Conventions();
  const std::string name = NameOfHostPath(conventions, target);
  const std::string prefix = target.substr(0, target.size() - name.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = prefix + TemporaryName(name, host.ProcessId(), attempt);
    // The interrupt handler must know the name before the file exists.
    SetInterruptRemovePath(temporaryPath.c_str());
    HostError error = HostError::None;
    const int fd = noLinks ? host.OpenWithoutLinks(temporaryPath, OpenFor::CreateBeside, error)
                           : host.Open(temporaryPath, OpenFor::CreateBeside, error);
    if (fd >= 0) return fd;
    SetInterruptRemovePath(nullptr);
    if (error != HostError::Exists) break;
  }
  temporaryPath.clear();
  return -1;
}

// Removes the temporary files beside `target` that runs killed outright
// (SIGKILL, a power cut) left behind: those of CreateTemporaryBeside's
// naming whose process no longer exists. Any other file stays, as does one
// that cannot be looked at for want of memory.
void RemoveStaleTemporaries(Host& host, const std::string& target) {
  try {
    for (const LeftTemporary& left : FindLeftTemporaries(host, target)) {
      if (!host.ProcessEnded(left.ProcessId)) continue;  // see RunRemovesTemporary
      if (host.Look(left.HostPath, LookAt::Link).Kind == FileType::RegularFile) {
        host.Remove(left.HostPath);
      }
    }
  } catch (const std::bad_alloc&) {
  }
}

void ReleaseLock(FileReplacement& file) {
  if (file.LockFd < 0) return;
  file.OnHost->Close(file.LockFd);
  file.LockFd = -1;
}

void DropTemporary(FileReplacement& file) {
  file.OnHost->Close(file.Fd);
  file.Fd = -1;
  file.OnHost->Remove(file.TemporaryPath);
  file.TemporaryPath.clear();
  SetInterruptRemovePath(nullptr);
}

// Opens a character device or FIFO for writing. A FIFO without a reader
// refuses at once instead of blocking the run, and whatever else has taken
// the name since the plan is left alone.
bool BeginDirect(const std::string& target, FileReplacement& file) {
  HostError error = HostError::None;
  file.Fd = file.OnHost->Open(target, OpenFor::Device, error);
  if (file.Fd < 0) return false;
  const FileType kind = file.OnHost->Describe(file.Fd).Kind;
  if (kind != FileType::CharacterDevice && kind != FileType::Fifo) {
    file.OnHost->Close(file.Fd);
    file.Fd = -1;
    return false;
  }
  file.Way = ReplacementWay::Direct;
  return true;
}

// The whole content of the open file `fd` of `length` bytes into `bytes`;
// false when it cannot be read, or there is no memory for it.
bool ReadOldContent(Host& host, int fd, int64_t length, std::string& bytes) {
  try {
    bytes.resize(static_cast<size_t>(length));
  } catch (const std::exception&) {  // std::bad_alloc, or std::length_error
    return false;
  }
  return ReadAllAt(host, fd, 0, bytes.data(), length) == length;
}

// Writes to a device or FIFO, giving up on one that takes nothing for
// DirectWriteWait: a reader that never reads must not hold the run.
bool WriteDirect(Host& host, int fd, const char* data, size_t size) {
  while (size > 0) {
    const int64_t wrote = host.WriteWithin(fd, data, static_cast<int64_t>(size), DirectWriteWait);
    if (wrote <= 0) return false;
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// The attributes that the owner of a new file may give it: its user
// attributes and its ACL. Security labels, capabilities and trusted
// attributes are the system's to give.
bool OwnerMayGive(const FileAttribute& attribute) {
  return attribute.Name.rfind("user.", 0) == 0 || attribute.Name == "system.posix_acl_access" ||
         attribute.Name == "system.posix_acl_default";
}

// Whether a new file beside `target` could be given all of its attributes.
bool AttributesCopy(Host& host, const std::string& target) {
  std::vector<FileAttribute> attributes;
  return host.ReadAttributes(target, attributes) &&
         std::all_of(attributes.begin(), attributes.end(), OwnerMayGive);
}

// Gives the new file the attributes of `target`, and no others (not an ACL
// inherited from its folder that the old file did not have).
bool CopyAttributes(Host& host, const std::string& target, FileReplacement& file) {
  std::vector<FileAttribute> old;
  std::vector<FileAttribute> inherited;
  if (!host.ReadAttributes(target, old) || !host.ReadAttributes(file.TemporaryPath, inherited)) {
    return false;
  }
  for (const FileAttribute& attribute : inherited) {
    const bool kept = std::any_of(old.begin(), old.end(), [&attribute](const FileAttribute& a) {
      return a.Name == attribute.Name;
    });
    if (!kept && !host.RemoveAttribute(file.Fd, attribute.Name)) return false;
  }
  for (const FileAttribute& attribute : old) {
    if (!OwnerMayGive(attribute) || !host.SetAttribute(file.Fd, attribute)) return false;
  }
  return true;
}

// Takes the lock of the open file `fd`, asking again after a pause while
// another run holds it, until `waited` (milliseconds paused so far) reaches
// `wait`: Busy then.
LockOutcome WaitForLock(Host& host, int fd, int wait, int& waited) {
  for (;;) {
    const LockOutcome got = host.LockFile(fd);
    if (got != LockOutcome::Busy || waited >= wait) return got;
    const int pause = std::min(LockPollPause, wait - waited);
    host.Pause(pause);
    waited += pause;
  }
}

bool SameFile(const EntryFacts& a, const EntryFacts& b) {
  return a.Volume == b.Volume && a.FileId == b.FileId;
}

// Opens the existing regular file `target` for writing over its bytes (read
// access too, for keeping them), locked against other runs, waiting up to
// `wait` milliseconds for one that holds it: -1 (and `lockedOut`) when it
// still holds it then, or when no regular file opens (`error` says why;
// NotFound also when it is gone once locked). The run that held the
// lock may have renamed a new file over the old one meanwhile: the file
// locked must be the one at the path, else the new one is locked instead.
// A file on a host without locks opens unlocked.
int OpenLocked(Host& host, const std::string& target, bool noLinks, int wait, bool& lockedOut,
               HostError& error) {
  int waited = 0;
  for (;;) {
    // A FIFO put there since the plan must not hold the run.
    const int fd = noLinks ? host.OpenWithoutLinks(target, OpenFor::Rewriting, error)
                           : host.Open(target, OpenFor::Rewriting, error);
    if (fd < 0) return -1;
    const EntryFacts opened = host.Describe(fd);
    if (opened.Kind != FileType::RegularFile) {
      // Whatever has taken the name since the plan is left alone.
      host.Close(fd);
      error = HostError::Other;
      return -1;
    }
    const LockOutcome got = WaitForLock(host, fd, wait, waited);
    if (got == LockOutcome::NoLocks) return fd;
    if (got == LockOutcome::Locked) {
      const EntryFacts now = host.Look(target, LookAt::TargetClosely);
      if (now.Kind == FileType::RegularFile && SameFile(now, opened)) return fd;
      if (now.Kind == FileType::None) {
        host.Close(fd);
        error = HostError::NotFound;
        return -1;
      }
    }
    host.Close(fd);
    // Every new try after a changed file pauses too, so that files renamed
    // over the path without end (by a writer that takes no lock) cannot
    // hold the run beyond its wait either.
    if (waited >= wait) {
      lockedOut = true;
      error = HostError::Interrupted;
      return -1;
    }
    const int pause = std::min(LockPollPause, wait - waited);
    host.Pause(pause);
    waited += pause;
  }
}

// Writes over the existing file open (and locked) as `fd`, which it takes
// over. The old content is read whole before anything is written, so that
// putting it back after a failure needs no memory: with no room for it the
// file is not written at all.
bool BeginInPlace(int fd, FileReplacement& file) {
  Host& host = *file.OnHost;
  if (fd < 0) return false;
  const EntryFacts facts = host.Describe(fd);
  if (facts.Kind != FileType::RegularFile ||
      !ReadOldContent(host, fd, facts.Length, file.OldBytes)) {
    std::string().swap(file.OldBytes);
    host.Close(fd);
    return false;
  }
  file.Fd = fd;
  file.Way = ReplacementWay::InPlace;
  file.OldLength = facts.Length;
  HoldBackInterrupts(file.SavedInterrupts);
  return true;
}

void WriteInPlace(FileReplacement& file, const char* data, size_t size) {
  if (!WriteAll(*file.OnHost, file.Fd, file.Offset, data, size)) {
    file.Failed = true;
    return;
  }
  file.Offset += static_cast<int64_t>(size);
}

void FinishInPlace(FileReplacement& file) {
  Host& host = *file.OnHost;
  // The new bytes are on disk before the old tail goes: until then a
  // failure can still put the old content back whole.
  if (!file.Failed && !host.Sync(file.Fd)) file.Failed = true;
  if (!file.Failed && file.Offset < file.OldLength) {
    if (host.SetLength(file.Fd, file.Offset)) {
      host.Sync(file.Fd);
    } else {
      file.Failed = true;
    }
  }
  if (file.Failed) {
    // Rewriting bytes that are already on disk needs no new room on a file
    // system that writes in place, so the old content comes back even on a
    // full disk. Should that fail too, nothing more can be done; the run
    // reports nothing.
    WriteAll(host, file.Fd, 0, file.OldBytes.data(), file.OldBytes.size());
    host.SetLength(file.Fd, file.OldLength);
    host.Sync(file.Fd);
  }
  host.Close(file.Fd);
  file.Fd = -1;
  std::string().swap(file.OldBytes);
  RestoreInterrupts(file.SavedInterrupts);
}

// Copies the finished temporary file into the target itself, for a target
// that came to be held open since the plan was made; it stays as it was
// when it refuses. `locked` is the target as the replacement opened and
// locked it (-1 for none), which the copy takes over.
void CopyInPlace(Host& host, const std::string& temporary, const std::string& target, bool noLinks,
                 int locked) {
  HostError error = HostError::None;
  const int source = host.Open(temporary, OpenFor::Reading, error);
  if (source < 0) {
    if (locked >= 0) host.Close(locked);
    return;
  }
  FileReplacement copy;
  copy.OnHost = &host;
  copy.TargetPath = target;
  bool lockedOut = false;
  const int fd = locked >= 0 ? locked : OpenLocked(host, target, noLinks, 0, lockedOut, error);
  if (BeginInPlace(fd, copy)) {
    char buffer[65536];
    for (int64_t at = 0; !copy.Failed;) {
      const int64_t got = ReadAllAt(host, source, at, buffer, sizeof buffer);
      if (got <= 0) break;
      WriteInPlace(copy, buffer, static_cast<size_t>(got));
      at += got;
    }
    FinishInPlace(copy);
  }
  host.Close(source);
}

}  // namespace

std::vector<LeftTemporary> FindLeftTemporaries(Host& host, const std::string& target) {
  std::vector<LeftTemporary> left;
  const HostConventions conventions = host.Conventions();
  const std::string name = NameOfHostPath(conventions, target);
  if (name.empty()) return left;
  const std::string prefix = target.substr(0, target.size() - name.size());
  std::string names;
  EntryFacts folder;
  HostError error = HostError::None;
  if (!host.ReadFolder(prefix, names, folder, error, nullptr)) return left;
  // Each name follows its mark and ends in a NUL.
  for (size_t at = 1; at < names.size(); at = names.find('\0', at) + 2) {
    const std::string_view entry(names.data() + at);
    const long process = TemporaryProcess(conventions, entry, name);
    if (process < 0) continue;
    LeftTemporary temporary;
    temporary.HostPath = prefix + std::string(entry);
    temporary.ProcessId = process;
    temporary.Length = host.Look(temporary.HostPath, LookAt::Link).Length;
    left.push_back(std::move(temporary));
  }
  return left;
}

bool RunRemovesTemporary(Host& host, const ReplacementPlan& plan, const LeftTemporary& left) {
  return (plan.Way == ReplacementWay::Replace || plan.Way == ReplacementWay::InPlace) &&
         host.ProcessEnded(left.ProcessId);
}

ReplacementPlan PlanFileReplacement(Host& host, const std::string& hostPath,
                                    const std::vector<std::string>& linkFolders) {
  ReplacementPlan plan;
  plan.HostPath = hostPath;
  if (hostPath.empty()) return Decide(plan, ReplacementWay::Leave, ReplacementReason::EmptyPath);
  plan.TargetPath = hostPath;
  switch (host.RefusedName(hostPath)) {
    case NameRefusal::None:
      break;
    case NameRefusal::Device:
      return Decide(plan, ReplacementWay::Leave, ReplacementReason::Device);
    case NameRefusal::AlteredName:
      return Decide(plan, ReplacementWay::Leave, ReplacementReason::AlteredName);
  }
  const EntryFacts link = host.Look(hostPath, LookAt::Link);
  if (link.Kind == FileType::Link) {
    // The link stays; the file it points to is the one replaced.
    plan.ThroughLink = true;
    const std::string target = host.LinkTarget(hostPath);
    if (!target.empty()) {
      plan.TargetPath = target;
      // A link leads the run only where its owner could have written.
      const EntryFacts reached = host.Look(target, LookAt::Target);
      if (reached.Kind != FileType::None && reached.Owner != link.Owner) {
        return Decide(plan, ReplacementWay::Leave, ReplacementReason::LinkToOtherOwner);
      }
      const HostConventions conventions = host.Conventions();
      if (!linkFolders.empty() &&
          std::none_of(linkFolders.begin(), linkFolders.end(), [&](const std::string& folder) {
            return WithinFolder(conventions, target, folder);
          })) {
        return Decide(plan, ReplacementWay::Leave, ReplacementReason::LinkOutsideFolders);
      }
    }
  }
  const std::string& target = plan.TargetPath;
  const std::string folder = FolderOfHostPath(host.Conventions(), target);
  const EntryFacts facts = host.Look(target, LookAt::TargetClosely);
  switch (facts.Kind) {
    case FileType::None:
      if (host.Look(target, LookAt::Link).Kind != FileType::None) {
        return Decide(plan, ReplacementWay::Leave, ReplacementReason::DanglingLink);
      }
      if (host.Look(folder, LookAt::Target).Kind != FileType::Folder) {
        return Decide(plan, ReplacementWay::Leave, ReplacementReason::MissingFolder);
      }
      if (!host.MayAccess(folder, Permission::MakeFiles)) {
        return Decide(plan, ReplacementWay::Leave, ReplacementReason::NoNewFile);
      }
      return Decide(plan, ReplacementWay::Replace, ReplacementReason::None);
    case FileType::Folder:
      return Decide(plan, ReplacementWay::Leave, ReplacementReason::Folder);
    case FileType::CharacterDevice:
    case FileType::Fifo:
      return Decide(plan, ReplacementWay::Direct, ReplacementReason::None);
    case FileType::RegularFile:
      break;
    default:
      // Writing a disk itself could destroy far more than a menu.
      return Decide(plan, ReplacementWay::Leave, ReplacementReason::Device);
  }
  // No write bit means the sysop protected the file, also against root.
  if ((facts.Mode & 0222) == 0 || !host.MayAccess(target, Permission::Write)) {
    return Decide(plan, ReplacementWay::Leave, ReplacementReason::ReadOnly);
  }
  ReplacementReason inPlace = ReplacementReason::None;
  if (facts.Links > 1) {
    inPlace = ReplacementReason::HardLinks;
  } else if (host.HeldOpen(target)) {
    inPlace = ReplacementReason::HeldOpen;
  } else if (!host.MayGiveOwnerAndGroup(facts.Owner, facts.Group)) {
    inPlace = ReplacementReason::OwnerOrGroup;
  } else if (!AttributesCopy(host, target)) {
    inPlace = ReplacementReason::Attributes;
  } else if (!host.MayAccess(folder, Permission::MakeFiles)) {
    inPlace = ReplacementReason::FolderNotWritable;
  }
  if (inPlace == ReplacementReason::None) {
    return Decide(plan, ReplacementWay::Replace, ReplacementReason::None);
  }
  if (!host.MayAccess(target, Permission::Read)) {
    return Decide(plan, ReplacementWay::Leave, ReplacementReason::Unreadable);
  }
  return Decide(plan, ReplacementWay::InPlace, inPlace);
}

bool BeginFileReplacement(Host& host, const ReplacementPlan& plan, FileReplacement& file,
                          int lockWait) {
  file = FileReplacement();
  file.OnHost = &host;
  file.NoLinks = plan.NoLinks;
  file.TargetPath = plan.TargetPath;
  const std::string& target = plan.TargetPath;
  HostError error = HostError::None;
  switch (plan.Way) {
    case ReplacementWay::Leave:
      return false;
    case ReplacementWay::Direct:
      return BeginDirect(target, file);
    case ReplacementWay::InPlace:
      RemoveStaleTemporaries(host, target);
      return BeginInPlace(OpenLocked(host, target, plan.NoLinks, lockWait, file.LockedOut, error),
                          file);
    case ReplacementWay::Replace:
      RemoveStaleTemporaries(host, target);
      break;
  }
  // The old file is locked before its owner and attributes are read. Not
  // there (NotFound), or one this user may not read (Refused): the rename
  // alone keeps another run's file whole.
  file.LockFd = OpenLocked(host, target, plan.NoLinks, lockWait, file.LockedOut, error);
  if (file.LockFd < 0 && error != HostError::NotFound && error != HostError::Refused) {
    return false;
  }
  // The locked file itself goes on to be written over where a new file
  // cannot take its place, so the lock is never let go in between.
  const auto inPlace = [&] {
    const int locked = file.LockFd;
    file.LockFd = -1;
    bool lockedOut = false;
    return BeginInPlace(
        locked >= 0 ? locked : OpenLocked(host, target, plan.NoLinks, 0, lockedOut, error), file);
  };
  const EntryFacts old = host.Look(target, LookAt::Target);
  const bool exists = old.Kind == FileType::RegularFile;
  file.Fd = CreateTemporaryBeside(host, target, plan.NoLinks, file.TemporaryPath);
  // A folder that takes no new file: the existing file is written over.
  if (file.Fd < 0) {
    if (exists) return inPlace();
    ReleaseLock(file);
    return false;
  }
  file.Way = ReplacementWay::Replace;
  // The new file keeps the old one's attributes, owner, group and
  // permissions (in that order: a user may set attributes only on a file of
  // its own that it may write); where the host will not allow that after
  // all, the old file is written over.
  // What the new file has already is not asked for again: a file system
  // that gives every file one owner (FAT, many FUSE file systems) refuses a
  // change even to that owner.
  const EntryFacts made = host.Describe(file.Fd);
  const bool sameOwnerAndMode = made.Owner == old.Owner && made.Group == old.Group &&
                                (made.Mode & 07777) == (old.Mode & 07777);
  if (exists && !(CopyAttributes(host, target, file) &&
                  (sameOwnerAndMode || host.GiveOwnerAndMode(file.Fd, old)))) {
    DropTemporary(file);
    return inPlace();
  }
  // A menu made where none was belongs to its folder's owner, as the old
  // one's owner would be kept; where that cannot be given it is the run's.
  if (!exists) GiveFolderOwnerToMadeFile(host, file.Fd, file.TemporaryPath);
  return true;
}

bool HeldByAnotherRun(Host& host, const ReplacementPlan& plan) {
  if (plan.Way != ReplacementWay::Replace && plan.Way != ReplacementWay::InPlace) return false;
  HostError error = HostError::None;
  const int fd = host.Open(plan.TargetPath, OpenFor::Reading, error);
  if (fd < 0) return false;
  const bool held = host.Describe(fd).Kind == FileType::RegularFile && host.LockedElsewhere(fd);
  host.Close(fd);
  return held;
}

namespace {

// Writes to a Replace's new file, at `offset` (-1: where the last write
// ended).
void WriteNewFile(FileReplacement& file, int64_t offset, const char* data, size_t size) {
  if (!WriteAll(*file.OnHost, file.Fd, offset, data, size)) {
    file.Failed = true;
  } else if ((file.NotStarted += size) >= WriteBackSize) {
    // The disk takes a large file's first megabytes while the rest is
    // made, so that the Sync before the rename waits for little more than
    // the last of it.
    file.OnHost->StartWriteBack(file.Fd);
    file.NotStarted = 0;
  }
}

}  // namespace

void WriteReplacement(FileReplacement& file, const char* data, size_t size) {
  if (file.Fd < 0 || file.Failed) return;
  if (file.Way == ReplacementWay::InPlace) {
    WriteInPlace(file, data, size);
  } else if (file.Way == ReplacementWay::Direct) {
    if (!WriteDirect(*file.OnHost, file.Fd, data, size)) file.Failed = true;
  } else {
    WriteNewFile(file, -1, data, size);
  }
}

void WriteReplacementAt(FileReplacement& file, int64_t offset, const char* data, size_t size) {
  if (file.Fd < 0 || file.Failed) return;
  if (file.Way != ReplacementWay::Replace || offset < 0) {
    file.Failed = true;
  } else {
    WriteNewFile(file, offset, data, size);
  }
}

void AbandonFileReplacement(FileReplacement& file) {
  if (file.Fd >= 0) {
    switch (file.Way) {
      case ReplacementWay::Replace:
        DropTemporary(file);
        break;
      case ReplacementWay::InPlace:
        file.OnHost->Close(file.Fd);
        file.Fd = -1;
        std::string().swap(file.OldBytes);
        RestoreInterrupts(file.SavedInterrupts);
        break;
      default:
        file.OnHost->Close(file.Fd);
        file.Fd = -1;
        break;
    }
  }
  ReleaseLock(file);
  file.Way = ReplacementWay::Leave;
}

void FinishFileReplacement(FileReplacement& file) {
  if (file.Fd < 0) return;
  Host& host = *file.OnHost;
  switch (file.Way) {
    case ReplacementWay::InPlace:
      FinishInPlace(file);
      return;
    case ReplacementWay::Replace:
      break;
    default:
      host.Close(file.Fd);
      file.Fd = -1;
      return;
  }
  if (!file.Failed && !host.Sync(file.Fd)) file.Failed = true;
  if (!host.Close(file.Fd)) file.Failed = true;
  file.Fd = -1;
  bool placed = false;
  if (!file.Failed) {
    switch (host.Rename(file.TemporaryPath, file.TargetPath)) {
      case RenameResult::Placed:
        placed = true;
        break;
      case RenameResult::HeldOpen:
        // Held open since the plan was made: the target takes the new bytes
        // in place, or stays as it was when it refuses them too.
        CopyInPlace(host, file.TemporaryPath, file.TargetPath, file.NoLinks, file.LockFd);
        file.LockFd = -1;
        break;
      case RenameResult::Failed:
        break;
    }
  }
  // Unless it took the target's place, the temporary file goes.
  if (!placed) host.Remove(file.TemporaryPath);
  SetInterruptRemovePath(nullptr);
  // Only now may a waiting run go on: the new file is in place.
  ReleaseLock(file);
}
