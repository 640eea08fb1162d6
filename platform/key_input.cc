/*
 * Reads one key at a time from the controlling terminal, changing its settings only around each
 * read.
 */
#include "platform/key_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

bool OpenKeyInput(KeyInput& input) {
  input.Fd = open("/dev/tty", O_RDONLY | O_CLOEXEC);
  return input.Fd >= 0;
}

bool WaitForKey(KeyInput& input) {
  struct termios saved;
  if (input.Fd < 0 || tcgetattr(input.Fd, &saved) != 0) return false;
  struct termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(input.Fd, TCSANOW, &raw);
  char key = 0;
  const ssize_t got = read(input.Fd, &key, 1);
  tcsetattr(input.Fd, TCSANOW, &saved);
  // End of input gives 0 and a failed read -1, so both answer false, as "q" does.
  return got == 1 && key != 'q' && key != 'Q';
}

void CloseKeyInput(KeyInput& input) {
  if (input.Fd >= 0) close(input.Fd);
  input.Fd = -1;
}
