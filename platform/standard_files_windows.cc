#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include "platform/standard_files.h"

void PrepareStandardFiles() {
  // Every descriptor opened from now on, and the C streams, are binary.
  _fmode = _O_BINARY;
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) == -1 || _get_osfhandle(fd) == -2) {
      const int opened = _open("NUL", _O_RDWR | _O_BINARY);
      if (opened > 2) _close(opened);
    }
    _setmode(fd, _O_BINARY);
  }
}
