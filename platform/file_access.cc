#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/access_times.h"
#include "platform/dos_path.h"

namespace {

// Opens `path` for reading when it is a regular file. O_NONBLOCK keeps a
// FIFO that slipped in between the test and the open from blocking; it has
// no effect on a regular file.
int OpenRegularFile(const std::string& path, int extraFlags, int64_t* length = nullptr) {
  const int fd = OpenForReading(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags, 0666);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  if (length != nullptr) *length = static_cast<int64_t>(info.st_size);
  return fd;
}

}  // namespace

bool FileExists(const Text& name) {
  if (name.empty()) return false;
  const std::string path = ResolveHostPath(name);
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int OpenFileForReading(const Text& name, int64_t& length) {
  length = 0;
  const ResolvedPath resolved = ResolveDosPath(name);
  const std::string& path = resolved.HostPath;
  if (path.empty()) return -1;
  // Tested before the open: opening a device can have effects of its own.
  // A name that the lookup saw as a regular file needs no second look; the
  // fstat after the open still turns away whatever has taken its place.
  struct stat info;
  if (!resolved.RegularFile && (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) {
    return -1;
  }
  return OpenRegularFile(path, 0, &length);
}

int OpenFileForReading(const Text& name) {
  int64_t length;
  return OpenFileForReading(name, length);
}

int OpenOrCreateFileForReading(const Text& name, int64_t& length) {
  length = 0;
  const ResolvedPath resolved = ResolveDosPath(name);
  const std::string& path = resolved.HostPath;
  if (path.empty()) return -1;
  if (resolved.RegularFile) {
    errno = 0;
    const int fd = OpenRegularFile(path, 0, &length);
    // Gone since the lookup saw it: made like any other missing name.
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    return S_ISREG(info.st_mode) ? OpenRegularFile(path, 0, &length) : -1;
  }
  // O_EXCL: a dangling link is not followed to create a file elsewhere, and
  // a file that appeared meanwhile is simply opened.
  const int fd = OpenRegularFile(path, O_CREAT | O_EXCL, &length);
  if (fd >= 0) NoteCreatedFile(path);
  if (fd >= 0 || errno != EEXIST) return fd;
  return OpenRegularFile(path, 0, &length);
}

int OpenOrCreateFileForReading(const Text& name) {
  int64_t length;
  return OpenOrCreateFileForReading(name, length);
}

int64_t FileLength(int fd) {
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return 0;
  return static_cast<int64_t>(info.st_size);
}

int64_t ReadFileAt(int fd, int64_t offset, void* buffer, int64_t count) {
  if (fd < 0 || offset < 0) return 0;
  char* bytes = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, bytes + done, static_cast<size_t>(count - done),
                              static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}

void CloseFile(int fd) {
  if (fd >= 0) close(fd);
}

ReplacementPlan PlanMenuReplacement(const Text& name) {
  return PlanFileReplacement(ResolveHostPath(name));
}

bool BeginMenuReplacement(const Text& name, FileReplacement& file) {
  return BeginFileReplacement(PlanMenuReplacement(name), file);
}

void FinishMenuReplacement(FileReplacement& file) {
  const bool renames = file.Fd >= 0 && file.Way == ReplacementWay::Replace;
  FinishFileReplacement(file);
  // A failed rename leaves no file, or the old one, which is no news.
  struct stat info;
  if (renames && lstat(file.TargetPath.c_str(), &info) == 0) NoteCreatedFile(file.TargetPath);
}
