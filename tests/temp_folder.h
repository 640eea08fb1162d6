// For tests: a fresh folder under the system's temporary folder, removed
// with all it holds when the test ends; the current folder changed for the
// length of a test; and files written and read whole. Every test that works
// on real files uses these.
#ifndef LISTPAGE_TESTS_TEMP_FOLDER_H_
#define LISTPAGE_TESTS_TEMP_FOLDER_H_

#include <stdlib.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/posix_calls.h"

struct TempFolder {
  std::string path;

  TempFolder() {
#ifdef _WIN32
    // The system's temporary folder, in "/" form like the POSIX one, so that
    // tests may append "/NAME".
    std::string base = std::filesystem::temp_directory_path().string();
    for (char& c : base) {
      if (c == '\\') c = '/';
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    for (unsigned attempt = 0; attempt < 1000 && path.empty(); ++attempt) {
      const std::string candidate =
          base + "/listpage-test-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(GetTickCount64() % 100000) + "-" + std::to_string(attempt);
      if (CreateDirectoryA(candidate.c_str(), nullptr)) path = candidate;
    }
#else
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/listpage-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
#endif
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

  const std::string& Path() const {
    return path;
  }
};

// Makes `folder` the current folder until destroyed, then goes back. On
// Windows it is also the board's drive C (LISTPAGE_DRIVE_C, unless the test
// set that itself), as a POSIX run finds drive C in the current folder.
struct InFolder {
  std::string Saved;
  bool MappedDrive = false;
  explicit InFolder(const std::string& folder) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr) Saved = buffer;
    if (chdir(folder.c_str()) != 0) Saved.clear();
#ifdef _WIN32
    if (getenv("LISTPAGE_DRIVE_C") == nullptr) {
      MappedDrive = _putenv(("LISTPAGE_DRIVE_C=" + folder).c_str()) == 0;
    }
#endif
  }
  ~InFolder() {
#ifdef _WIN32
    if (MappedDrive) _putenv("LISTPAGE_DRIVE_C=");
#endif
    if (!Saved.empty() && chdir(Saved.c_str()) != 0) {
      // Nothing better to do in a test's cleanup.
    }
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
};

// Writes `content` as the whole of the file at `path`, making the folders
// on the way that are missing.
inline void WriteFile(const std::string& path, const std::string& content) {
  std::error_code ignored;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The whole content of the file at `path`; "" when there is none.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

#endif  // LISTPAGE_TESTS_TEMP_FOLDER_H_
