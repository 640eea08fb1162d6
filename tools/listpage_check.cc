// listpage-check: tells what listpage would do here, and why, changing nothing.
//
//   listpage-check [--json | -q] [--dosbox-conf FILE] CONFERENCE CONFERENCE-FILE
//   listpage-check [--json | -q] [--dosbox-conf FILE] CONFERENCE-FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/command_line.h"
#include "board/board_user.h"
#include "listpage_version.h"
#include "platform/command_arguments.h"
#include "platform/help_words.h"
#include "platform/host.h"
#include "platform/standard_files.h"
#include "tools/board_check.h"
#include "tools/check_report.h"

namespace {

constexpr char UsageText[] =
    "usage: listpage-check [--json | -q] [--dosbox-conf FILE] CONFERENCE CONFERENCE-FILE\n"
    "       listpage-check [--json | -q] [--dosbox-conf FILE] CONFERENCE-FILE\n"
    "       listpage-check --help | --version\n";

// What the host's shell does to a path, and where the manual pages are.
#ifdef _WIN32
constexpr char HintExample[] = "(a path in single quotes, which cmd.exe keeps)";
constexpr char NightlyGate[] =
    "  listpage-check -q N FILE\n"
    "  if not errorlevel 2 listpage N FILE >nul\n";
constexpr char Documents[] =
    "See listpage-check.txt and listpage.txt, beside listpage-check.exe.\n";
#else
constexpr char HintExample[] = "(a path whose backslashes the shell removed)";
constexpr char NightlyGate[] =
    "  listpage-check -q N FILE; [ $? -lt 2 ] && listpage N FILE >/dev/null\n";
constexpr char Documents[] = "See listpage-check(1) and listpage(1).\n";
#endif

std::string HelpText() {
  return std::string(
             "\n"
             "Tells what \"listpage CONFERENCE CONFERENCE-FILE\" would do if it ran here, and\n"
             "why. Run it where listpage runs: in the board's folder, with the same\n"
             "environment. It reads what listpage would read, the same way, and changes\n"
             "nothing: it creates no missing listing, writes no menu, and opens every file\n"
             "for reading only.\n"
             "\n"
             "The report shows LISTPAGE.CNF and the board title; the command line as\n"
             "listpage splits it, with hints ") +
         HintExample +
         ";\n"
         "the conference file and the chosen record's paths, each with the path it\n"
         "leads to and what is there; every directory with its listing, its files\n"
         "and bytes as listpage counts them, and the lines it does not count; the menu\n"
         "and what listpage would do with it; the warnings; and one closing line.\n"
         "\n"
         "With the conference file alone it lists the board's conferences: number,\n"
         "name, directory list and menu path.\n"
         "\n"
         "  --json          the same report as one JSON document\n"
         "  --dosbox-conf FILE  the drives as the DOSBox configuration FILE mounts them,\n"
         "                  as listpage takes them with LISTPAGE_DOSBOX_CONF=FILE\n"
         "  -q              only the warnings and the closing line, and nothing at all\n"
         "                  when nothing needs attention (for a nightly job)\n"
         "  --help, -h, /?  this text\n"
         "  --version       the version\n"
         "\n"
         "Exit status: 0 when listpage would write the menu and nothing needs\n"
         "attention, 1 when it would write it with warnings, 2 when it would write no\n"
         "menu (or, listing conferences, when there are none) or the command line\n"
         "is not understood. A nightly job runs listpage only below 2:\n"
         "\n" +
         NightlyGate + "\n" + Documents;
}

bool IsNumber(const char* word) {
  if (*word == '-' || *word == '+') ++word;
  if (*word == '\0') return false;
  for (; *word != '\0'; ++word) {
    if (*word < '0' || *word > '9') return false;
  }
  return true;
}

// The check then reads the drives as a run with LISTPAGE_DOSBOX_CONF=FILE.
void SetDosboxFile(const char* file) {
#ifdef _WIN32
  _putenv_s("LISTPAGE_DOSBOX_CONF", file);
#else
  setenv("LISTPAGE_DOSBOX_CONF", file, 1);
#endif
}

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardFiles();
  // A check changes no time stamp of the board, access times included.
  SystemHost().LeaveAccessTimes();
  // The words in the board's character set, as listpage takes them.
  std::vector<std::string> arguments = CommandArguments(argc, argv);
  std::vector<char*> argumentWords;
  for (std::string& argument : arguments) argumentWords.push_back(argument.data());
  argc = static_cast<int>(argumentWords.size());
  argv = argumentWords.data();
  bool json = false;
  bool quiet = false;
  bool optionsEnd = false;
  // The words listpage would be given, after a program name of its own.
  std::vector<char*> words = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!optionsEnd && std::strcmp(arg, "--") == 0) {
      optionsEnd = true;
    } else if (!optionsEnd && std::strcmp(arg, "--json") == 0) {
      json = true;
    } else if (!optionsEnd && (std::strcmp(arg, "-q") == 0 || std::strcmp(arg, "--quiet") == 0)) {
      quiet = true;
    } else if (!optionsEnd && std::strcmp(arg, "--dosbox-conf") == 0) {
      if (i + 1 == argc) {
        std::fprintf(stderr, "listpage-check: --dosbox-conf needs a file\n%s", UsageText);
        return 2;
      }
      SetDosboxFile(argv[++i]);
    } else if (!optionsEnd && std::strncmp(arg, "--dosbox-conf=", 14) == 0) {
      SetDosboxFile(arg + 14);
    } else if (!optionsEnd && IsHelpWord(arg)) {
      Print(UsageText + HelpText());
      return 0;
    } else if (!optionsEnd && std::strcmp(arg, "--version") == 0) {
      std::printf("listpage-check %s\n", ListpageVersion);
      return 0;
    } else if (!optionsEnd && std::strncmp(arg, "--", 2) == 0) {
      std::fprintf(stderr, "listpage-check: unknown option %s\n%s", arg, UsageText);
      return 2;
    } else {
      words.push_back(argv[i]);
    }
  }
  if (words.size() == 1) {
    std::fputs(UsageText, stderr);
    return 2;
  }

  // The check acts as the user that listpage would act as here, so that
  // every plan it reports is made with that user's permissions.
  const RunUser user = PlanRunUser();
  const bool userTaken = TakeRunUser(user);

  // One word without a blank is a conference file, unless it is a number
  // (a conference file forgotten); anything else is what listpage's command
  // line would be.
  if (words.size() == 2 && std::strchr(words[1], ' ') == nullptr && !IsNumber(words[1])) {
    ConferenceList list;
    ListConferences(words[1], list);
    if (json)
      Print(ConferenceListJson(list));
    else if (!quiet || ListExitStatus(list) != 0)
      Print(ConferenceListText(list));
    return ListExitStatus(list);
  }
  BoardCheck check;
  CheckConference(MakeCommandTail(static_cast<int>(words.size()), words.data()), check);
  NoteRunUser(user, userTaken, check);
  Print(json ? CheckReportJson(check) : quiet ? CheckWarningsText(check) : CheckReportText(check));
  return CheckExitStatus(check);
}
