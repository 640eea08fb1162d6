// Small helpers for the tests of this folder: files with given bytes (and,
// from tests/temp_folder.h, InFolder for the current folder of a test).
#ifndef LISTPAGE_BBSDATA_TEST_FILES_H_
#define LISTPAGE_BBSDATA_TEST_FILES_H_

#include <fstream>
#include <string>

#include "tests/temp_folder.h"  // InFolder

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline std::string ReadFileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#endif  // LISTPAGE_BBSDATA_TEST_FILES_H_
