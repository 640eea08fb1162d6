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
#include "platform/help_words.h"
#include "platform/key_input.h"
#include "platform/standard_files.h"
#include "platform/terminal_display.h"
#include "tools/menu_preview.h"
#include "tools/page_output.h"

namespace {

// Where the manual page is: beside the program on Windows.
#ifdef _WIN32
#define LISTPAGE_VIEW_DOCUMENT "listpage-view.txt, beside listpage-view.exe"
#else
#define LISTPAGE_VIEW_DOCUMENT "listpage-view(1)"
#endif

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
    "  --version          the version\n"
    "\n"
    "On a terminal it waits for a key between pages (q quits); otherwise it\n"
    "prints the pages one after another. More in " LISTPAGE_VIEW_DOCUMENT ".\n";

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
  if (fd < 0) return "";
  const int64_t length = FileLength(files, fd);
  std::string content(static_cast<size_t>(length), '\0');
  content.resize(static_cast<size_t>(ReadFileAt(files, fd, 0, content.data(), length)));
  CloseFile(files, fd);
  const size_t end = content.find_first_of("\r\n\x1a");
  return TrimBlanks(content.substr(0, end));
}

int ShowOnTerminal(const std::vector<Screen>& pages) {
  TerminalDisplay display;
  if (!OpenTerminalDisplay(display)) return 1;
  KeyInput keys;
  OpenKeyInput(keys);
  for (size_t i = 0; i < pages.size(); ++i) {
    Screen page = pages[i];
    const bool last = i + 1 == pages.size();
    if (!last) SetCursor(page, 24, 80, 0);
    ShowTerminalFrame(display, page);
    if (!last && !WaitForKey(keys)) break;
  }
  CloseTerminalDisplay(display);
  CloseKeyInput(keys);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    auto value = [&](const char* option) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "listpage-view: %s needs a value\n%s", option, Usage);
        std::exit(2);
      }
      return argv[++i];
    };
    if (IsHelpWord(arg)) {
      std::fputs(Usage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("listpage-view %s\n", ListpageVersion);
      return 0;
    } else if (arg == "--page") {
      onlyPage = std::atoi(value("--page").c_str());
      if (onlyPage < 1) {
        std::fprintf(stderr, "listpage-view: --page takes a number from 1\n");
        return 2;
      }
    } else if (arg == "--capture") {
      capture = true;
    } else if (arg == "--text") {
      text = true;
    } else if (arg == "--html") {
      html = value("--html");
    } else if (arg == "--board-name") {
      boardName = value("--board-name");
      boardNameGiven = true;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      std::fprintf(stderr, "listpage-view: unknown option %s\n%s", arg.c_str(), Usage);
      return 2;
    } else if (file.empty()) {
      file = arg;
    } else {
      std::fprintf(stderr, "listpage-view: one display file at a time\n%s", Usage);
      return 2;
    }
  }
  if (file.empty()) {
    std::fputs(Usage, stderr);
    return 2;
  }
  bool ok = false;
  const std::string content = file == "-" ? [&] {
    std::ostringstream in;
    in << std::cin.rdbuf();
    ok = true;
    return in.str();
  }() : ReadAll(file, ok);
  if (!ok) {
    std::fprintf(stderr, "listpage-view: cannot read %s\n", file.c_str());
    return 1;
  }
  if (!boardNameGiven) boardName = DefaultBoardName();

  std::vector<Screen> pages =
      PreviewPages(capture ? CaptureToDisplayFile(content) : content, boardName);
  if (onlyPage > 0) {
    if (static_cast<size_t>(onlyPage) > pages.size()) {
      std::fprintf(stderr, "listpage-view: %s has %zu page(s)\n", file.c_str(), pages.size());
      return 1;
    }
    pages = {pages[static_cast<size_t>(onlyPage) - 1]};
  }
  if (!html.empty()) {
    std::ofstream out(html, std::ios::binary | std::ios::trunc);
    out << HtmlPages(pages, file);
    if (!out) {
      std::fprintf(stderr, "listpage-view: cannot write %s\n", html.c_str());
      return 1;
    }
    return 0;
  }
  if (!text && StandardOutputIsTerminal()) return ShowOnTerminal(pages);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages.size() > 1) std::printf("--- page %zu of %zu ---\n", i + 1, pages.size());
    const std::string shown = text ? PlainPage(pages[i]) : AnsiPage(pages[i]);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
  }
  return 0;
}
