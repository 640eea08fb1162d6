// listpage-check: tells what listpage would do here, and why, changing nothing.
//
//   listpage-check [--json | -q] [--accepted FILE] [--accept] [--dosbox-conf FILE]
//                  CONFERENCE CONFERENCE-FILE
//   listpage-check [--json | -q] [--dosbox-conf FILE] CONFERENCE-FILE
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbsdata/command_line.h"
#include "board/board_user.h"
#include "listpage_version.h"
#include "platform/host.h"
#include "platform/option_words.h"
#include "platform/standard_files.h"
#include "platform/text_output.h"
#include "tools/board_check.h"
#include "tools/check_report.h"

namespace {

constexpr char UsageText[] =
    "usage: listpage-check [--json | -q] [--accepted FILE] [--accept] [--dosbox-conf FILE]\n"
    "                      CONFERENCE CONFERENCE-FILE\n"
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
constexpr char SlashForms[] =
    "  Each option also in its / form: /json, /q, /quiet, /help, /h, /version.\n";
#else
constexpr char HintExample[] = "(a path whose backslashes the shell removed)";
constexpr char NightlyGate[] =
    "  listpage-check -q N FILE; [ $? -lt 2 ] && listpage N FILE >/dev/null\n";
constexpr char Documents[] = "See listpage-check(1) and listpage(1).\n";
constexpr char SlashForms[] = "";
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
         "A word in double quotes is one word, the quotes removed, for listpage as\n"
         "for listpage-check: a path with a blank in it goes in double quotes.\n"
         "\n"
         "  --json          the same report as one JSON document\n"
         "  --dosbox-conf FILE  the drives as the DOSBox configuration FILE mounts them,\n"
         "                  as listpage takes them with LISTPAGE_DOSBOX_CONF=FILE\n"
         "  -q              only the warnings and the closing line, and nothing at all\n"
         "                  when nothing needs attention (for a nightly job)\n"
         "  --accepted FILE the file of accepted warnings (LISTPAGE.ACK in the current\n"
         "                  folder without it): a warning it names needs no look\n"
         "  --accept        adds this conference's open warnings that a board may accept\n"
         "                  to that file (the one file listpage-check writes)\n"
         "  --help, -h, /?  this text\n"
         "  --version       the version\n" +
         SlashForms +
         "\n"
         "Exit status: 0 when listpage would write the menu and nothing needs\n"
         "attention, 1 when it would write it with warnings, 2 when it would write no\n"
         "menu (or, listing conferences, when there are none) or the command line\n"
         "is not understood. A nightly job runs listpage only below 2:\n"
         "\n" +
         NightlyGate + "\n" + Documents;
}

bool IsNumber(const Text& word) {
  size_t i = word.empty() || (word[0] != '-' && word[0] != '+') ? 0 : 1;
  if (i == word.size()) return false;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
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

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardFiles();
  // A check changes no time stamp of the board, access times included.
  SystemHost().LeaveAccessTimes();
  // The words in the board's character set, split as listpage splits them
  // (a word in double quotes is one word), from the command line as typed
  // where the host keeps it.
  const Text tail = ReadCommandTail(argc, argv);
  bool json = false;
  bool quiet = false;
  bool optionsEnd = false;
  bool accept = false;
  Text takes;  // the option whose file the next word names
  std::string acceptedPath;
  // What listpage's command line would be: the tail less the options, each
  // with the blank after it.
  Text commandTail;
  size_t kept = 0;  // the tail up to here is in commandTail, or left out
  std::vector<Text> words;
  for (const CommandWord& word : SplitCommandWords(tail)) {
    const Text& arg = word.Word;
    bool option = true;
    if (!takes.empty()) {
      if (IsOptionWord(takes, "--accepted")) {
        acceptedPath = arg;
      } else {
        SetDosboxFile(arg.c_str());
      }
      takes.clear();
    } else if (optionsEnd) {
      option = false;
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (IsOptionWord(arg, "--json")) {
      json = true;
    } else if (IsOptionWord(arg, "-q") || IsOptionWord(arg, "--quiet")) {
      quiet = true;
    } else if (IsOptionWord(arg, "--accept")) {
      accept = true;
    } else if (IsOptionWord(arg, "--accepted") || IsOptionWord(arg, "--dosbox-conf")) {
      takes = arg;
    } else if (arg.compare(0, 14, "--dosbox-conf=") == 0) {
      SetDosboxFile(arg.substr(14).c_str());
    } else if (IsHelpWord(arg)) {
      WriteText(stdout, std::string(UsageText) + HelpText());
      return 0;
    } else if (IsOptionWord(arg, "--version")) {
      WriteText(stdout, std::string("listpage-check ") + ListpageVersion + "\n");
      return 0;
    } else if (arg.compare(0, 2, "--") == 0) {
      WriteText(stderr, "listpage-check: unknown option " + arg + "\n" + UsageText);
      return 2;
    } else {
      option = false;
    }
    if (option) {
      commandTail += tail.substr(kept, word.Start - kept);
      kept = std::min(word.End + 1, tail.size());
    } else {
      words.push_back(arg);
    }
  }
  commandTail += tail.substr(kept);
  if (!takes.empty()) {
    WriteText(stderr, "listpage-check: " + takes + " needs a file\n" + UsageText);
    return 2;
  }
  if (words.empty()) {
    WriteText(stderr, UsageText);
    return 2;
  }

  // The check acts as the user that listpage would act as here, so that
  // every plan it reports is made with that user's permissions.
  const RunUser user = PlanRunUser();
  const bool userTaken = TakeRunUser(user);

  // One word is a conference file, unless it is a number (a conference file
  // forgotten); anything else is what listpage's command line would be.
  if (words.size() == 1 && !IsNumber(TrimBlanks(words[0]))) {
    ConferenceList list;
    ListConferences(TrimBlanks(words[0]), list);
    if (json)
      WriteUtf8Document(stdout, ConferenceListJson(list));
    else if (!quiet || ListExitStatus(list) != 0)
      WriteText(stdout, ConferenceListText(list));
    return ListExitStatus(list);
  }
  BoardCheck check;
  const size_t first = commandTail.find_first_not_of(" \t");
  const Text conference = first == Text::npos ? Text() : commandTail.substr(first);
  CheckConference(conference, check, acceptedPath);
  NoteRunUser(user, userTaken, check);
  if (accept) {
    if (!AcceptWarnings(check)) {
      WriteText(stderr, "listpage-check: cannot write " + check.AcceptedHostPath + "\n");
      return 2;
    }
    // The report that follows is the one a check makes from now on.
    CheckConference(conference, check, acceptedPath);
    NoteRunUser(user, userTaken, check);
  }
  if (json)
    WriteUtf8Document(stdout, CheckReportJson(check));
  else
    WriteText(stdout, quiet ? CheckWarningsText(check) : CheckReportText(check));
  return CheckExitStatus(check);
}
