#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/interrupt.h"

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Asked as the run's effective user, as the kernel will judge the open or
// create itself (ACLs included), not by the real user as access() does.
bool MayAccess(const std::string& path, int mode) {
  return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

bool MayMakeFileIn(const std::string& folder) {
  return MayAccess(folder, W_OK | X_OK);
}

// Root may give a file to anyone; anyone else only to themselves, in a group
// they belong to.
bool MayGiveOwnerAndGroup(const struct stat& info) {
  if (geteuid() == 0) return true;
  if (info.st_uid != geteuid()) return false;
  if (info.st_gid == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  return got > 0 &&
         std::find(groups.begin(), groups.begin() + got, info.st_gid) != groups.begin() + got;
}

ReplacementPlan& Decide(ReplacementPlan& plan, ReplacementWay way, ReplacementReason reason) {
  plan.Way = way;
  plan.Reason = reason;
  return plan;
}

// Creates a fresh temporary file beside `target`, with the mode a new file
// would get (0666 less the umask).
int CreateTemporaryBeside(const std::string& target, std::string& temporaryPath) {
  const std::string folder = FolderOf(target);
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%d.tmp", static_cast<long>(getpid()), attempt);
    temporaryPath = (folder == "/" ? "" : folder) + "/." + name + suffix;
    // The interrupt handler must know the name before the file exists.
    SetInterruptRemovePath(temporaryPath.c_str());
    const int fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    SetInterruptRemovePath(nullptr);
    if (errno != EEXIST) break;
  }
  temporaryPath.clear();
  return -1;
}

void DropTemporary(FileReplacement& file) {
  close(file.Fd);
  file.Fd = -1;
  unlink(file.TemporaryPath.c_str());
  file.TemporaryPath.clear();
  SetInterruptRemovePath(nullptr);
}

// Opens a character device or FIFO for writing. A FIFO without a reader
// refuses at once instead of blocking the run.
bool BeginDirect(const std::string& target, FileReplacement& file) {
  file.Fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file.Fd < 0) return false;
  const int flags = fcntl(file.Fd, F_GETFL);
  if (flags >= 0) fcntl(file.Fd, F_SETFL, flags & ~O_NONBLOCK);
  file.Way = ReplacementWay::Direct;
  return true;
}

// Opens the existing file for writing over its bytes; read access too, for
// keeping the bytes that are written over.
bool BeginInPlace(const std::string& target, FileReplacement& file) {
  // O_NONBLOCK: a FIFO put there since the plan must not hold the run.
  const int fd = open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  file.Fd = fd;
  file.Way = ReplacementWay::InPlace;
  file.OldLength = static_cast<int64_t>(info.st_size);
  HoldBackInterrupts(file.SavedInterrupts);
  return true;
}

bool WriteAllAt(int fd, const char* data, size_t size, int64_t offset) {
  while (size > 0) {
    const ssize_t written = pwrite(fd, data, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
  return true;
}

bool ReadAllAt(int fd, char* data, size_t size, int64_t offset) {
  while (size > 0) {
    const ssize_t got = pread(fd, data, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

void WriteInPlace(FileReplacement& file, const char* data, size_t size) {
  const int64_t end = file.Offset + static_cast<int64_t>(size);
  if (file.Offset < file.OldLength) {
    // The old bytes are kept before they are written over; there are never
    // more of them than of the new content.
    const size_t keep = static_cast<size_t>(std::min(end, file.OldLength) - file.Offset);
    const size_t at = file.OldBytes.size();
    file.OldBytes.resize(at + keep);
    if (!ReadAllAt(file.Fd, file.OldBytes.data() + at, keep, file.Offset)) {
      file.OldBytes.resize(at);
      file.Failed = true;
      return;
    }
  }
  if (!WriteAllAt(file.Fd, data, size, file.Offset)) {
    file.Failed = true;
    return;
  }
  file.Offset = end;
}

void FinishInPlace(FileReplacement& file) {
  // The new bytes are on disk before the old tail goes: until then a
  // failure can still put the old content back whole.
  if (!file.Failed && fsync(file.Fd) != 0) file.Failed = true;
  if (!file.Failed && file.Offset < file.OldLength) {
    if (ftruncate(file.Fd, static_cast<off_t>(file.Offset)) != 0) {
      file.Failed = true;
    } else {
      fsync(file.Fd);
    }
  }
  if (file.Failed) {
    // Rewriting bytes that are already on disk needs no new room on a file
    // system that writes in place, so the old content comes back even on a
    // full disk.
    WriteAllAt(file.Fd, file.OldBytes.data(), file.OldBytes.size(), 0);
    if (ftruncate(file.Fd, static_cast<off_t>(file.OldLength)) != 0) {
      // Nothing more can be done; the run reports nothing.
    }
    fsync(file.Fd);
  }
  close(file.Fd);
  file.Fd = -1;
  file.OldBytes.clear();
  RestoreInterrupts(file.SavedInterrupts);
}

// A rename is only lasting once the folder that holds the new name is on
// disk too.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

ReplacementPlan PlanFileReplacement(const std::string& hostPath) {
  ReplacementPlan plan;
  plan.HostPath = hostPath;
  if (hostPath.empty()) return Decide(plan, ReplacementWay::Leave, ReplacementReason::EmptyPath);
  plan.TargetPath = hostPath;
  struct stat info;
  if (lstat(hostPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    // The link stays; the file it points to is the one replaced.
    char resolved[PATH_MAX];
    if (realpath(hostPath.c_str(), resolved) != nullptr) plan.TargetPath = resolved;
  }
  const std::string& target = plan.TargetPath;
  const std::string folder = FolderOf(target);
  if (stat(target.c_str(), &info) != 0) {
    if (lstat(target.c_str(), &info) == 0) {
      return Decide(plan, ReplacementWay::Leave, ReplacementReason::DanglingLink);
    }
    if (!IsFolder(folder)) {
      return Decide(plan, ReplacementWay::Leave, ReplacementReason::MissingFolder);
    }
    if (!MayMakeFileIn(folder)) {
      return Decide(plan, ReplacementWay::Leave, ReplacementReason::NoNewFile);
    }
    return Decide(plan, ReplacementWay::Replace, ReplacementReason::None);
  }
  if (S_ISDIR(info.st_mode)) return Decide(plan, ReplacementWay::Leave, ReplacementReason::Folder);
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
    return Decide(plan, ReplacementWay::Direct, ReplacementReason::None);
  }
  // Writing a disk itself could destroy far more than a menu.
  if (!S_ISREG(info.st_mode)) return Decide(plan, ReplacementWay::Leave, ReplacementReason::Device);
  // No write bit means the sysop protected the file, also against root.
  if ((info.st_mode & 0222) == 0 || !MayAccess(target, W_OK)) {
    return Decide(plan, ReplacementWay::Leave, ReplacementReason::ReadOnly);
  }
  ReplacementReason inPlace = ReplacementReason::None;
  if (info.st_nlink > 1) {
    inPlace = ReplacementReason::HardLinks;
  } else if (!MayGiveOwnerAndGroup(info)) {
    inPlace = ReplacementReason::OwnerOrGroup;
  } else if (!MayMakeFileIn(folder)) {
    inPlace = ReplacementReason::FolderNotWritable;
  }
  if (inPlace == ReplacementReason::None) {
    return Decide(plan, ReplacementWay::Replace, ReplacementReason::None);
  }
  if (!MayAccess(target, R_OK)) {
    return Decide(plan, ReplacementWay::Leave, ReplacementReason::Unreadable);
  }
  return Decide(plan, ReplacementWay::InPlace, inPlace);
}

bool BeginFileReplacement(const ReplacementPlan& plan, FileReplacement& file) {
  file = FileReplacement();
  file.TargetPath = plan.TargetPath;
  switch (plan.Way) {
    case ReplacementWay::Leave:
      return false;
    case ReplacementWay::Direct:
      return BeginDirect(plan.TargetPath, file);
    case ReplacementWay::InPlace:
      return BeginInPlace(plan.TargetPath, file);
    case ReplacementWay::Replace:
      break;
  }
  struct stat info;
  const bool exists = stat(plan.TargetPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  file.Fd = CreateTemporaryBeside(plan.TargetPath, file.TemporaryPath);
  if (file.Fd < 0) return exists && BeginInPlace(plan.TargetPath, file);
  file.Way = ReplacementWay::Replace;
  if (exists) {
    // The new file keeps the old one's owner, group and permissions; where
    // the host will not allow that after all, the old file is written over.
    if (fchown(file.Fd, info.st_uid, info.st_gid) != 0 ||
        fchmod(file.Fd, info.st_mode & 07777) != 0) {
      DropTemporary(file);
      return BeginInPlace(plan.TargetPath, file);
    }
  }
  return true;
}

void WriteReplacement(FileReplacement& file, const char* data, size_t size) {
  if (file.Fd < 0 || file.Failed) return;
  if (file.Way == ReplacementWay::InPlace) {
    WriteInPlace(file, data, size);
    return;
  }
  while (size > 0) {
    const ssize_t written = write(file.Fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      file.Failed = true;
      return;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void FinishFileReplacement(FileReplacement& file) {
  if (file.Fd < 0) return;
  switch (file.Way) {
    case ReplacementWay::InPlace:
      FinishInPlace(file);
      return;
    case ReplacementWay::Replace:
      break;
    default:
      close(file.Fd);
      file.Fd = -1;
      return;
  }
  if (!file.Failed && fsync(file.Fd) != 0) file.Failed = true;
  if (close(file.Fd) != 0) file.Failed = true;
  file.Fd = -1;
  if (file.Failed || rename(file.TemporaryPath.c_str(), file.TargetPath.c_str()) != 0) {
    unlink(file.TemporaryPath.c_str());
  } else {
    SyncFolder(FolderOf(file.TargetPath));
  }
  SetInterruptRemovePath(nullptr);
}
