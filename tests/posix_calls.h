// For tests: the few POSIX file calls that tests use, in their Windows forms
// where Windows has the behaviour. FIFOs and symbolic links it has not: those
// calls fail there, and the tests that need them are left out of the Windows
// build by name (see LISTPAGE_WINDOWS_SKIPPED_TESTS).
#ifndef LISTPAGE_TESTS_POSIX_CALLS_H_
#define LISTPAGE_TESTS_POSIX_CALLS_H_

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <string>

inline int mkdir(const char* path, int) {
  return _mkdir(path);
}
inline int mkfifo(const char*, int) {
  errno = ENOSYS;
  return -1;
}
inline int symlink(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}
inline int link(const char* existing, const char* name) {
  return CreateHardLinkA(name, existing, nullptr) ? 0 : -1;
}
inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}
inline int unsetenv(const char* name) {
  return _putenv_s(name, "") == 0 ? 0 : -1;
}
inline int lstat(const char* path, struct stat* info) {
  return stat(path, info);
}
#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif
#ifndef S_ISFIFO
#define S_ISFIFO(mode) (((mode)&_S_IFMT) == _S_IFIFO)
#endif

// As in the program, every file a test opens is binary.
inline const int BinaryFiles = (_fmode = _O_BINARY, 0);

inline OVERLAPPED OverlappedAt(int64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}
inline ssize_t pread(int fd, void* buffer, size_t count, int64_t offset) {
  OVERLAPPED at = OverlappedAt(offset);
  DWORD done = 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (!ReadFile(handle, buffer, static_cast<DWORD>(count), &done, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<ssize_t>(done);
}
inline ssize_t pwrite(int fd, const void* buffer, size_t count, int64_t offset) {
  OVERLAPPED at = OverlappedAt(offset);
  DWORD done = 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (!WriteFile(handle, buffer, static_cast<DWORD>(count), &done, &at)) return -1;
  return static_cast<ssize_t>(done);
}
#endif

#endif  // LISTPAGE_TESTS_POSIX_CALLS_H_
