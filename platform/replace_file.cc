#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

bool BeginFileReplacement(const std::string& hostPath, FileReplacement& file) {
  file = FileReplacement();
  if (hostPath.empty()) return false;
  std::string target = hostPath;
  struct stat link;
  if (lstat(hostPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // The link stays; the file it points to is the one replaced.
    char resolved[PATH_MAX];
    if (realpath(hostPath.c_str(), resolved) != nullptr) target = resolved;
  }
  struct stat info;
  const bool exists = stat(target.c_str(), &info) == 0;
  if (!exists) {
    if (lstat(target.c_str(), &link) == 0) return false;  // a dangling link
    if (!IsFolder(FolderOf(target))) return false;
  } else if (S_ISDIR(info.st_mode)) {
    return false;
  } else if (!S_ISREG(info.st_mode)) {
    // A device or FIFO takes the bytes as they come. A FIFO without a reader
    // refuses at once instead of blocking the run.
    file.Fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.Fd < 0) return false;
    const int flags = fcntl(file.Fd, F_GETFL);
    if (flags >= 0) fcntl(file.Fd, F_SETFL, flags & ~O_NONBLOCK);
    file.TargetPath = target;
    return true;
  } else if ((info.st_mode & 0222) == 0) {
    return false;  // read-only, also for root
  }
  file.TargetPath = target;
  file.Fd = CreateTemporaryBeside(target, file.TemporaryPath);
  if (file.Fd < 0) return false;
  if (exists) {
    // The new file keeps the old one's permissions and, where allowed, its owner.
    if (fchown(file.Fd, info.st_uid, info.st_gid) != 0) {
      // Only root may give a file away; the current owner is kept then.
    }
    fchmod(file.Fd, info.st_mode & 07777);
  }
  return true;
}

void WriteReplacement(FileReplacement& file, const char* data, size_t size) {
  if (file.Fd < 0 || file.Failed) return;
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
  if (file.TemporaryPath.empty()) {
    close(file.Fd);
    file.Fd = -1;
    return;
  }
  if (!file.Failed && fsync(file.Fd) != 0) file.Failed = true;
  if (close(file.Fd) != 0) file.Failed = true;
  file.Fd = -1;
  if (file.Failed || rename(file.TemporaryPath.c_str(), file.TargetPath.c_str()) != 0) {
    unlink(file.TemporaryPath.c_str());
  }
  SetInterruptRemovePath(nullptr);
}
