#include "platform/access_times.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>

namespace {

// Set once, before any file is read; the scan's threads only read it.
std::atomic<bool> leaveAccessTimes{false};

}  // namespace

void LeaveAccessTimes() {
  leaveAccessTimes = true;
}

#ifndef _WIN32
int OpenForReading(const char* path, int flags, int mode) {
#ifdef O_NOATIME
  if (leaveAccessTimes) {
    const int fd = open(path, flags | O_NOATIME, mode);
    if (fd >= 0 || errno != EPERM) return fd;
  }
#endif
  return open(path, flags, mode);
}
#endif
