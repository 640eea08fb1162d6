/*
 * Fills closed descriptors 0 to 2 in ascending order, since open returns the lowest free number.
 */
#include "platform/standard_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

void PrepareStandardFiles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened > 2) close(opened);
    }
  }
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}
