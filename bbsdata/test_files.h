// Small helpers for the tests of this folder: files with given bytes, and
// the current folder changed for the length of a test.
#ifndef LISTPAGE_BBSDATA_TEST_FILES_H_
#define LISTPAGE_BBSDATA_TEST_FILES_H_

#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline std::string ReadFileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes `folder` the current folder until destroyed, then goes back.
struct InFolder {
  std::string Saved;
  explicit InFolder(const std::string& folder) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr) Saved = buffer;
    if (chdir(folder.c_str()) != 0) Saved.clear();
  }
  ~InFolder() {
    if (!Saved.empty() && chdir(Saved.c_str()) != 0) {
      // Nothing better to do in a test's cleanup.
    }
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
};

#endif  // LISTPAGE_BBSDATA_TEST_FILES_H_
