// For tests: the few POSIX file calls that tests use, in their Windows forms
// where Windows has the behaviour. FIFOs and symbolic links it has not: those
// calls fail there, and the tests that need them are left out of the Windows
// build by name (see LISTPAGE_WINDOWS_SKIPPED_TESTS).
#ifndef LISTPAGE_TESTS_POSIX_CALLS_H_
#define LISTPAGE_TESTS_POSIX_CALLS_H_

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>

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
inline int lstat(const char* path, struct stat* info) {
  return stat(path, info);
}
#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif
#ifndef S_ISFIFO
#define S_ISFIFO(mode) (((mode)&_S_IFMT) == _S_IFIFO)
#endif

inline ssize_t pread(int fd, void* buffer, size_t count, int64_t offset) {
  if (_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
  return _read(fd, buffer, static_cast<unsigned>(count));
}
inline ssize_t pwrite(int fd, const void* buffer, size_t count, int64_t offset) {
  if (_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
  return _write(fd, buffer, static_cast<unsigned>(count));
}
#endif

#endif  // LISTPAGE_TESTS_POSIX_CALLS_H_
