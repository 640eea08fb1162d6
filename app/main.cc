// listpage: writes a conference's multi-page directory menu display file.
//
//   listpage CONFERENCE CONFERENCE-FILE
//   listpage --version
//
// run in the folder that holds LISTPAGE.CNF. A run prints nothing but its
// screen's line ends, and its exit status is always 0; --version alone
// prints the version, and listpage alone, or with --help, -h or /? alone,
// its usage (on Windows also /version, /help and /h).
#include <string>

#include "app/run.h"
#include "bbsdata/command_line.h"
#include "board/board_user.h"
#include "console/screen_display.h"
#include "listpage_version.h"
#include "platform/interrupt.h"
#include "platform/option_words.h"
#include "platform/standard_files.h"
#include "platform/text_output.h"

namespace {

// The example and the documents as the host's own shell and files have
// them: cmd.exe keeps single quotes as part of a word and takes backslashes
// as they stand, while a POSIX shell needs the quotes to keep them.
#ifdef _WIN32
constexpr char UsageExample[] = "       listpage 0 C:\\PCB\\MAIN\\CNAMES.@@@\n";
constexpr char UsagePathNote[] =
    "DOS path, in double quotes where it holds a blank), counts the files of\n"
    "every directory listing, and writes the conference's directory menu. Its\n";
constexpr char UsageDocuments[] =
    "More in listpage.txt and listpage-check.txt, beside listpage.exe.\n";
#else
constexpr char UsageExample[] = "       listpage 0 'C:\\PCB\\MAIN\\CNAMES.@@@'\n";
constexpr char UsagePathNote[] =
    "DOS path, quoted so that the shell keeps its backslashes), counts the files\n"
    "of every directory listing, and writes the conference's directory menu. Its\n";
constexpr char UsageDocuments[] = "More in listpage(1) and listpage-check(1).\n";
#endif

std::string UsageText() {
  return std::string(
             "listpage writes the directory menu display file of one PCBoard conference.\n"
             "\n"
             "usage: listpage CONFERENCE CONFERENCE-FILE\n") +
         UsageExample +
         "       listpage --version\n"
         "\n"
         "Run it in the board's folder, the one that holds LISTPAGE.CNF. It reads the\n"
         "record of conference number CONFERENCE from the board's conference file (a\n" +
         UsagePathNote +
         "scan screen shows the progress; it prints no messages, and its exit status\n"
         "is always 0, also when it finds nothing to do.\n"
         "\n"
         "To see what a run would do, or why it did nothing:\n"
         "  listpage-check CONFERENCE CONFERENCE-FILE\n" +
         UsageDocuments;
}

// Only listpage alone, or asked for help in so many words, shows its usage:
// every other command line is a run, silent as ever.
bool AsksForUsage(int argc, char** argv) {
  if (argc <= 1) return true;
  if (argc != 2) return false;
  return IsHelpWord(argv[1]);
}

// The state of the run.
RunState state;

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardFiles();
  // Only asked for its version or its usage does listpage print; any other
  // command line is a run, and a run stays silent.
  if (argc == 2 && IsOptionWord(argv[1], "--version")) {
    WriteText(stdout, std::string("listpage ") + ListpageVersion + "\n");
    return 0;
  }
  if (AsksForUsage(argc, argv)) {
    WriteText(stdout, UsageText());
    return 0;
  }
  // Started as root in the board user's folder, the whole run is that
  // user's; a run that cannot stop being root does nothing at all.
  if (!TakeRunUser(PlanRunUser())) return 0;
  InstallInterruptHandlers();

  Screen& screen = TheScreen();
  StartScreenDisplay(screen);
  // The run owns its view of the board's files. A run that runs out of
  // memory ends as one that could not read what it needed: a menu write under
  // way has been undone, and the workers have been stopped, by then.
  try {
    // The command line in the board's character set, as typed where the
    // host keeps it (on Windows argv holds the ANSI code page, its quotes
    // gone).
    const Text commandTail = ReadCommandTail(argc, argv);
    BoardFiles files(SystemHost());
    RunListpage(files, commandTail, state, screen);
  } catch (...) {
  }
  FinishScreenDisplay(screen);
  return 0;
}
