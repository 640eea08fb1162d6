// listpage: writes a conference's multi-page directory menu display file.
//
//   listpage CONFERENCE CONFERENCE-FILE
//   listpage --version
//
// run in the folder that holds LISTPAGE.CNF. A run prints nothing and its
// exit status is always 0; --version alone prints the version.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/run.h"
#include "bbsdata/command_line.h"
#include "console/screen_display.h"
#include "listpage_version.h"
#include "platform/interrupt.h"

namespace {

// The one line reader of the program, and the state of its run.
LineReader reader;
RunState state;

}  // namespace

int main(int argc, char** argv) {
  // An option alone is the only command line that prints; any other is a
  // run, and a run stays silent.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("listpage %s\n", ListpageVersion);
    return 0;
  }
  // A closed standard descriptor would be handed to the next file opened,
  // and the scan screen's line ends would land in it: fill each gap with
  // /dev/null first.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int opened = open("/dev/null", O_RDWR);
      if (opened > 2) close(opened);
    }
  }
  // A file-size limit or a closed pipe makes a write fail instead of ending
  // the run: the menu writer then keeps the old menu.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  InstallInterruptHandlers();

  Screen& screen = TheScreen();
  StartScreenDisplay(screen);
  RunListpage(MakeCommandTail(argc, argv), state, reader, screen);
  FinishScreenDisplay(screen);
  return 0;
}
