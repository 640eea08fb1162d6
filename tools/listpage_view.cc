// listpage-view: shows a PCBoard display file, such as the directory menu
// that listpage writes, as a caller sees it on an 80x25 ANSI screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "board/file_access.h"
#include "console/screen.h"
#include "listpage_version.h"
#include "platform/key_input.h"
#include "platform/option_words.h"
#include "platform/standard_files.h"
#include "platform/terminal_display.h"
#include "platform/text_output.h"
#include "tools/menu_preview.h"
#include "tools/page_output.h"

namespace {

// Where the manual page is: beside the program on Windows, where every
// option has its "/" form too.
#ifdef _WIN32
#define LISTPAGE_VIEW_DOCUMENT "listpage-view.txt, beside listpage-view.exe"
#define LISTPAGE_VIEW_SLASH_FORMS                                                     \
  "  Each option also in its / form: /page N, /text, /html FILE, /board-name NAME,\n" \
  "  /capture, /help, /h, /version.\n"
#else
#define LISTPAGE_VIEW_DOCUMENT "listpage-view(1)"
#define LISTPAGE_VIEW_SLASH_FORMS ""
#endif

// The pieces around LISTPAGE_VIEW_SLASH_FORMS and LISTPAGE_VIEW_DOCUMENT are joined at compile
// time, so both macros must stay string literals on every platform.
const char Usage[] =
    "usage: listpage-view [options] DISPLAY-FILE\n"
    "Shows a PCBoard display file page by page as a caller sees it.\n"
    "\n"
    "  --page N           show page N only (1 is the first)\n"
    "  --text             plain text, no colours\n"
    "  --html FILE        write every page into one HTML page\n"
    "  --board-name NAME  the name for @BOARDNAME@ (default: the first line of\n"
    "                     LISTPAGE.CNF in the current folder)\n"
    "  --capture          the file is a terminal capture (tmux capture-pane -e -p):\n"
    "                     UTF-8 glyphs, ANSI colours, LF line ends\n"
    "  --help, -h, /?     this text\n"
    "  --version          the version\n" LISTPAGE_VIEW_SLASH_FORMS
    "\n"
    "On a terminal it waits for a key between pages (q quits); otherwise it\n"
    "prints the pages one after another. More in " LISTPAGE_VIEW_DOCUMENT ".\n";

// A message and the usage on standard error, and the exit status 2.
[[noreturn]] void FailWithUsage(const std::string& message) {
  WriteText(stderr, "listpage-view: " + message + "\n" + Usage);
  // Ends the program from any depth, so the value lambda in main needs no way to report a missing
  // value to its caller.
  std::exit(2);
}

// `ok` tells only whether the file opened. An empty file therefore gives an empty string with `ok`
// true, and the caller can tell it from a missing one.
std::string ReadAll(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string DefaultBoardName() {
  BoardFiles files(SystemHost());
  const int fd = OpenFileForReading(files, "LISTPAGE.CNF");
  // A missing LISTPAGE.CNF is no error: the board name is simply empty.
  if (fd < 0) return "";
  const int64_t length = FileLength(files, fd);
  std::string content(static_cast<size_t>(length), '\0');
  // A read that returns fewer bytes than the length shortens the string, so no filler zeros end up
  // in the name.
  content.resize(static_cast<size_t>(ReadFileAt(files, fd, 0, content.data(), length)));
  CloseFile(files, fd);
  // The name ends at the first CR, LF or Ctrl-Z. With none of them `end` is npos and substr takes
  // the whole content.
  const size_t end = content.find_first_of("\r\n\x1a");
  return TrimBlanks(content.substr(0, end));
}

int ShowOnTerminal(const std::vector<Screen>& pages) {
  TerminalDisplay display;
  if (!OpenTerminalDisplay(display)) return 1;
  KeyInput keys;
  OpenKeyInput(keys);
  for (size_t i = 0; i < pages.size(); ++i) {
    // A copy, as moving the cursor below must not change the caller's pages.
    Screen page = pages[i];
    const bool last = i + 1 == pages.size();
    if (!last) SetCursor(page, 24, 80, 0);
    ShowTerminalFrame(display, page);
    // The last page is shown without waiting for a key. A false result from WaitForKey leaves the
    // loop early, and the exit status is still 0.
    if (!last && !WaitForKey(keys)) break;
  }
  CloseTerminalDisplay(display);
  CloseKeyInput(keys);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the help text, the messages and the reading of standard input, which all use the
  // standard files.
  PrepareStandardFiles();
  int onlyPage = 0;
  bool text = false;
  bool capture = false;
  std::string html;
  std::string boardName;
  bool boardNameGiven = false;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the word after the option and moves `i` past it, so the loop does not read it as an
    // option or file. `arg` is a copy and still names the option in the message.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) FailWithUsage(arg + " needs a value");
      return argv[++i];
    };
    // Options act in the order given: help or the version ends the run at once, but an error in an
    // earlier word comes first.
    if (IsHelpWord(arg)) {
      WriteText(stdout, Usage);
      return 0;
    } else if (IsOptionWord(arg, "--version")) {
      WriteText(stdout, std::string("listpage-view ") + ListpageVersion + "\n");
      return 0;
    } else if (IsOptionWord(arg, "--page")) {
      // atoi gives 0 for a word that does not start with a number, so the check below rejects
      // "abc" as well as 0 and negative numbers.
      onlyPage = std::atoi(value().c_str());
      if (onlyPage < 1) {
        WriteText(stderr, "listpage-view: --page takes a number from 1\n");
        return 2;
      }
    } else if (IsOptionWord(arg, "--capture")) {
      capture = true;
    } else if (IsOptionWord(arg, "--text")) {
      text = true;
    } else if (IsOptionWord(arg, "--html")) {
      html = value();
    } else if (IsOptionWord(arg, "--board-name")) {
      boardName = value();
      // Kept apart from the name itself, so that an empty name given on purpose does not bring in
      // LISTPAGE.CNF.
      boardNameGiven = true;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      // A lone "-" passes this test and becomes the file name that means standard input. An
      // unknown word starting with "/" passes too, since it may be a path.
      FailWithUsage("unknown option " + arg);
    } else if (file.empty()) {
      file = arg;
    } else {
      FailWithUsage("one display file at a time");
    }
  }
  if (file.empty()) {
    WriteText(stderr, Usage);
    return 2;
  }
  bool ok = false;
  // The lambda is called on the spot so that `content` can be const. Both branches set `ok` before
  // it is tested.
  const std::string content = file == "-" ? [&] {
    std::ostringstream in;
    in << std::cin.rdbuf();
    ok = true;
    return in.str();
  }() : ReadAll(file, ok);
  if (!ok) {
    WriteText(stderr, "listpage-view: cannot read " + file + "\n");
    return 1;
  }
  if (!boardNameGiven) boardName = DefaultBoardName();

  // All pages are built even for --page, because the number of pages is known only once the whole
  // file has been interpreted.
  std::vector<Screen> pages =
      PreviewPages(capture ? CaptureToDisplayFile(content) : content, boardName);
  if (onlyPage > 0) {
    if (static_cast<size_t>(onlyPage) > pages.size()) {
      WriteText(stderr,
                "listpage-view: " + file + " has " + std::to_string(pages.size()) + " page(s)\n");
      return 1;
    }
    // Pages count from 1 and the vector from 0: --page 3 keeps pages[2]. The vector then holds one
    // page, so the code below needs no special case for --page.
    pages = {pages[static_cast<size_t>(onlyPage) - 1]};
  }
  // Tested before the other outputs, so --html wins over --text and over the terminal.
  if (!html.empty()) {
    std::ofstream out(html, std::ios::binary | std::ios::trunc);
    out << HtmlPages(pages, file);
    // If the file did not open, the stream is already in a failed state, the insertion above wrote
    // nothing and this test reports it.
    if (!out) {
      WriteText(stderr, "listpage-view: cannot write " + html + "\n");
      return 1;
    }
    return 0;
  }
  // --text prints straight through even on a terminal, without waiting for keys.
  if (!text && StandardOutputIsTerminal()) return ShowOnTerminal(pages);
  // The pages as one text: on Windows in one code page, CR LF line ends.
  std::string shown;
  for (size_t i = 0; i < pages.size(); ++i) {
    // A single page gets no heading, so its output is the page alone.
    if (pages.size() > 1) {
      shown +=
          "--- page " + std::to_string(i + 1) + " of " + std::to_string(pages.size()) + " ---\n";
    }
    // Without --text the colours are kept even when the output goes to a file or a pipe.
    shown += text ? PlainPage(pages[i]) : AnsiPage(pages[i]);
  }
  WriteText(stdout, shown);
  return 0;
}
