// A fresh folder under the system's temporary folder, removed with all it
// holds when the test ends.
#ifndef LISTPAGE_TESTS_TEMP_FOLDER_H_
#define LISTPAGE_TESTS_TEMP_FOLDER_H_

#include <stdlib.h>

#include <filesystem>
#include <string>

struct TempFolder {
  std::string path;

  TempFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/listpage-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // Read-only files and folders made by a test must not stop the cleanup.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path; }
};

#endif  // LISTPAGE_TESTS_TEMP_FOLDER_H_
