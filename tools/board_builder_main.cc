// listpage-board: writes a board from its text description.
//
//   listpage-board DESCRIPTION FOLDER
//   listpage-board --version
//   listpage-board --help (or -h, /?)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "listpage_version.h"
#include "platform/standard_files.h"
#include "tools/board_builder.h"

namespace {

constexpr char Usage[] =
    "usage: listpage-board DESCRIPTION FOLDER\n"
    "       listpage-board --help | --version\n"
    "Writes the board that the text DESCRIPTION describes into FOLDER: its\n"
    "configuration, conference file, directory lists, listings and other files.\n"
    "The format is in listpage-board(1).\n";

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardFiles();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                    std::strcmp(argv[1], "/?") == 0)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("listpage-board %s\n", ListpageVersion);
    return 0;
  }
  if (argc != 3) {
    std::fputs(Usage, stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "listpage-board: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream description;
  description << in.rdbuf();
  std::string error;
  if (!BuildBoard(description.str(), argv[2], error)) {
    std::fprintf(stderr, "listpage-board: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
