#include "platform/file_access.h"

#include "platform/dos_path.h"
#include "platform/host.h"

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

bool FileExists(const Text& name) {
  if (name.empty()) return false;
  const std::string path = ResolveHostPath(name);
  return !path.empty() && SystemHost().Look(path, LookAt::Target).Kind == FileType::RegularFile;
}

int OpenFileForReading(const Text& name, int64_t& length) {
  Host& host = SystemHost();
  length = 0;
  const ResolvedPath resolved = ResolveDosPath(name);
  const std::string& path = resolved.HostPath;
  if (path.empty()) return -1;
  // Tested before the open: opening a device can have effects of its own.
  // A name that the lookup saw as a regular file needs no second look; the
  // look after the open still turns away whatever has taken its place.
  if (!resolved.RegularFile && host.Look(path, LookAt::Target).Kind != FileType::RegularFile) {
    return -1;
  }
  HostError error = HostError::None;
  return OpenRegularFile(host, path, OpenFor::Reading, error, length);
}

int OpenFileForReading(const Text& name) {
  int64_t length;
  return OpenFileForReading(name, length);
}

int OpenOrCreateFileForReading(const Text& name, int64_t& length) {
  Host& host = SystemHost();
  length = 0;
  const ResolvedPath resolved = ResolveDosPath(name);
  const std::string& path = resolved.HostPath;
  if (path.empty()) return -1;
  HostError error = HostError::None;
  if (resolved.RegularFile) {
    const int fd = OpenRegularFile(host, path, OpenFor::Reading, error, length);
    // Gone since the lookup saw it: made like any other missing name.
    if (fd >= 0 || error != HostError::NotFound) return fd;
  }
  const FileType kind = host.Look(path, LookAt::Target).Kind;
  if (kind != FileType::None) {
    return kind == FileType::RegularFile
               ? OpenRegularFile(host, path, OpenFor::Reading, error, length)
               : -1;
  }
  // Created only where nothing is: a dangling link is not followed to
  // create a file elsewhere, and a file that appeared meanwhile is simply
  // opened.
  const int fd = OpenRegularFile(host, path, OpenFor::CreateForReading, error, length);
  if (fd >= 0) NoteCreatedFile(path);
  if (fd >= 0 || error != HostError::Exists) return fd;
  return OpenRegularFile(host, path, OpenFor::Reading, error, length);
}

int OpenOrCreateFileForReading(const Text& name) {
  int64_t length;
  return OpenOrCreateFileForReading(name, length);
}

int64_t FileLength(int fd) {
  return fd < 0 ? 0 : SystemHost().Describe(fd).Length;
}

int64_t ReadFileAt(int fd, int64_t offset, void* buffer, int64_t count) {
  if (fd < 0 || offset < 0) return 0;
  return ReadAllAt(SystemHost(), fd, offset, buffer, count);
}

void CloseFile(int fd) {
  if (fd >= 0) SystemHost().Close(fd);
}

ReplacementPlan PlanMenuReplacement(const Text& name) {
  return PlanFileReplacement(SystemHost(), ResolveHostPath(name));
}

bool BeginMenuReplacement(const Text& name, FileReplacement& file) {
  return BeginFileReplacement(SystemHost(), PlanMenuReplacement(name), file);
}

void FinishMenuReplacement(FileReplacement& file) {
  const bool renames = file.Fd >= 0 && file.Way == ReplacementWay::Replace;
  FinishFileReplacement(file);
  // A failed rename leaves no file, or the old one, which is no news.
  if (renames && SystemHost().Look(file.TargetPath, LookAt::Link).Kind != FileType::None) {
    NoteCreatedFile(file.TargetPath);
  }
}
