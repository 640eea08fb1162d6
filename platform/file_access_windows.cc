// File access on Windows: the handles behind C runtime descriptors, so that
// the readers keep their int descriptors.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/dos_path.h"
#include "platform/file_access.h"
#include "platform/windows_path.h"

namespace {

// Full sharing: a sysop's editor, or the board itself, may hold a listing
// open, and may rename or delete it while listpage reads it.
constexpr DWORD FullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A descriptor for `handle` when it is a disk file (not a console, pipe or
// printer), else -1 with the handle closed.
int DiskFileDescriptor(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

int OpenDiskFile(const Text& name, DWORD disposition) {
  std::wstring path;
  if (!WindowsPath(ResolveHostPath(name), path)) return -1;
  // Folders open only with FILE_FLAG_BACKUP_SEMANTICS, so they fail here.
  return DiskFileDescriptor(CreateFileW(path.c_str(), GENERIC_READ, FullSharing, nullptr,
                                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool FileExists(const Text& name) {
  if (name.empty()) return false;
  std::wstring path;
  if (!WindowsPath(ResolveHostPath(name), path)) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  return (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

int OpenFileForReading(const Text& name) {
  return OpenDiskFile(name, OPEN_EXISTING);
}

int OpenOrCreateFileForReading(const Text& name) {
  return OpenDiskFile(name, OPEN_ALWAYS);
}

int OpenFileForReading(const Text& name, int64_t& length) {
  const int fd = OpenFileForReading(name);
  length = FileLength(fd);
  return fd;
}

int OpenOrCreateFileForReading(const Text& name, int64_t& length) {
  const int fd = OpenOrCreateFileForReading(name);
  length = FileLength(fd);
  return fd;
}

int64_t FileLength(int fd) {
  if (fd < 0) return 0;
  LARGE_INTEGER size;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size)) return 0;
  return static_cast<int64_t>(size.QuadPart);
}

int64_t ReadFileAt(int fd, int64_t offset, void* buffer, int64_t count) {
  if (fd < 0 || offset < 0) return 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return 0;
  char* bytes = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    // The offset rides in the OVERLAPPED; the handle is synchronous, so the
    // call returns with the bytes.
    OVERLAPPED at = {};
    const uint64_t position = static_cast<uint64_t>(offset + done);
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const int64_t wanted = count - done;
    const DWORD chunk = static_cast<DWORD>(wanted < (1 << 30) ? wanted : (1 << 30));
    DWORD got = 0;
    if (!ReadFile(handle, bytes + done, chunk, &got, &at) || got == 0) break;
    done += got;
  }
  return done;
}

void CloseFile(int fd) {
  if (fd >= 0) _close(fd);
}

ReplacementPlan PlanMenuReplacement(const Text& name) {
  return PlanFileReplacement(ResolveHostPath(name));
}

bool BeginMenuReplacement(const Text& name, FileReplacement& file) {
  return BeginFileReplacement(PlanMenuReplacement(name), file);
}

// Windows finds names in any letter case itself: a new menu needs no note.
void FinishMenuReplacement(FileReplacement& file) { FinishFileReplacement(file); }
