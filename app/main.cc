// listpage: writes a conference's multi-page directory menu display file.
//
//   listpage CONFERENCE CONFERENCE-FILE
//
// run in the folder that holds LISTPAGE.CNF. It prints nothing and its exit
// status is always 0.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "app/run.h"
#include "bbsdata/command_line.h"
#include "console/screen_display.h"
#include "platform/interrupt.h"

namespace {

// The one line reader of the program, and the state of its run.
LineReader reader;
RunState state;

}  // namespace

int main(int argc, char** argv) {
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
