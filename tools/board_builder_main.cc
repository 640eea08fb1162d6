// listpage-board: writes a board from its text description.
//
//   listpage-board DESCRIPTION FOLDER
//   listpage-board --help (or -h, /?) | --version
#include <fstream>
#include <sstream>
#include <string>

#include "listpage_version.h"
#include "platform/option_words.h"
#include "platform/standard_files.h"
#include "platform/text_output.h"
#include "tools/board_builder.h"

namespace {

// Printed alone on stderr for a wrong command line, and ahead of HelpText when help is asked for.
constexpr char UsageText[] =
    "usage: listpage-board DESCRIPTION FOLDER\n"
    "       listpage-board --help | --version\n";

// Starts with an empty line because it follows UsageText directly. The exit statuses listed here
// are the values main returns, so the two must change together.
constexpr char HelpText[] =
    "\n"
    "Writes the board that the text file DESCRIPTION describes below FOLDER:\n"
    "LISTPAGE.CNF, the binary conference file, directory lists, listings and\n"
    "other text files, creating folders as needed and overwriting files that\n"
    "exist. Lines of the description:\n"
    "\n"
    "  board-title TITLE                  LISTPAGE.CNF holding this one line\n"
    "  conference-file PATH               the conference file (record-size N)\n"
    "  conference N                       a record: name, upload-listing,\n"
    "                                     menu-file, directory-list\n"
    "  directory-list PATH                96-byte records: LISTING | DESCRIPTION\n"
    "  listing PATH [read-only] [ctrl-z] [lf] [open-end]\n"
    "                                     + NAME SIZE DATE TEXT, or | TEXT\n"
    "  file PATH [read-only]              any other text file, | TEXT lines\n"
    "  drive LETTER FOLDER                the folder that holds drive LETTER's root\n"
    "\n"
    "The description is UTF-8; the texts it gives are written in code page 437.\n"
    "A text longer than its record field, a size of more than 9 digits, or a\n"
    "character that code page 437 lacks is an error that names the line.\n"
    "\n"
    "  --help, -h, /?  this text\n"
    "  --version       the version\n"
#ifdef _WIN32
    "  Each option also in its / form: /help, /h, /version.\n"
#endif
    "\n"
    "Exit status: 0 when the board is written, 1 when the description cannot be\n"
    "read or understood or a file cannot be written, 2 for a wrong command line.\n"
    "\n"
#ifdef _WIN32
    "listpage-board.txt describes every line and the byte layout of each file it\n"
    "writes; sample-board.txt, beside listpage-board.exe, shows them all.\n";
#else
    "listpage-board(1) describes every line and the byte layout of each file it\n"
    "writes; the package's sample-board.txt shows them all.\n";
#endif

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardFiles();
  // Options count only as the sole argument. With a second argument, "--help" is taken as the name
  // of a description file.
  if (argc == 2 && IsOptionWord(argv[1], "--version")) {
    WriteText(stdout, std::string("listpage-board ") + ListpageVersion + "\n");
    return 0;
  }
  if (argc == 2 && IsHelpWord(argv[1])) {
    WriteText(stdout, std::string(UsageText) + HelpText);
    return 0;
  }
  // A single argument that is no known option also ends here, with status 2.
  if (argc != 3) {
    WriteText(stderr, UsageText);
    return 2;
  }
  // Binary mode keeps Windows from translating line ends or stopping at a 0x1A byte; BuildBoard
  // drops the CR at a line's end itself.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    WriteText(stderr, std::string("listpage-board: cannot read ") + argv[1] + "\n");
    return 1;
  }
  std::ostringstream description;
  // An empty file inserts no characters and sets the stream's fail bit, but str() still gives "".
  // BuildBoard accepts that, writes no files and the status is 0.
  description << in.rdbuf();
  std::string error;
  if (!BuildBoard(description.str(), argv[2], error)) {
    WriteText(stderr, std::string("listpage-board: ") + argv[1] + ": " + error + "\n");
    return 1;
  }
  return 0;
}
