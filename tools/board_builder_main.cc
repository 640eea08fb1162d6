// listpage-board: writes a board from its text description.
//
//   listpage-board DESCRIPTION FOLDER
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/board_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: listpage-board DESCRIPTION FOLDER\n");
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
