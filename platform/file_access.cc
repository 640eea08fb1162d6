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

bool FileExists(BoardFiles& files, const Text& name) {
  if (name.empty()) return false;
  const std::string path = ResolveHostPath(files.Folders, name);
  return !path.empty() && files.OnHost.Look(path, LookAt::Target).Kind == FileType::RegularFile;
}

int OpenFileForReading(BoardFiles& files, const Text& name, int64_t& length) {
  Host& host = files.OnHost;
  length = 0;
  const ResolvedPath resolved = ResolveDosPath(files.Folders, name);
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

int OpenFileForReading(BoardFiles& files, const Text& name) {
  int64_t length;
  return OpenFileForReading(files, name, length);
}

int OpenOrCreateFileForReading(BoardFiles& files, const Text& name, int64_t& length) {
  Host& host = files.OnHost;
  length = 0;
  const ResolvedPath resolved = ResolveDosPath(files.Folders, name);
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
  const int fd = CreateFileForReading(files.Folders, path, error);
  if (fd >= 0) return fd;
  if (error != HostError::Exists) return -1;
  return OpenRegularFile(host, path, OpenFor::Reading, error, length);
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

ReplacementPlan PlanMenuReplacement(BoardFiles& files, const Text& name) {
  return PlanFileReplacement(files.OnHost, ResolveHostPath(files.Folders, name));
}

bool BeginMenuReplacement(BoardFiles& files, const Text& name, FileReplacement& file) {
  return BeginFileReplacement(files.OnHost, PlanMenuReplacement(files, name), file);
}

void FinishMenuReplacement(BoardFiles& files, FileReplacement& file) {
  FinishFileReplacement(files.Folders, file);
}
