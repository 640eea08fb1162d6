// DOS paths on Windows are native: the drive letter is the drive, and the
// file system matches names in any letter case by itself. What is left is
// the drive mapping of a board that runs in an emulator, whose C: is a
// folder of the Windows machine.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The folder that LISTPAGE_DRIVE_<letter> maps drive `letter` to, without
// trailing separators; empty when it is not mapped.
std::string MappedDrive(char letter) {
  const char upper = letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
  const std::string variable = std::string("LISTPAGE_DRIVE_") + upper;
  const char* value = std::getenv(variable.c_str());
  if (value == nullptr) return std::string();
  std::string folder(value);
  while (folder.size() > 1 && IsSeparator(folder.back()) &&
         !(folder.size() == 3 && folder[1] == ':'))
    folder.pop_back();
  return folder;
}

// `rest` (the path after its drive) with "." and ".." worked out as DOS does:
// ".." in the root stays in the root, so a path never leaves its drive's
// folder.
std::string WithinDrive(std::string_view rest) {
  std::vector<std::string_view> kept;
  while (!rest.empty()) {
    const size_t separator = rest.find_first_of("\\/");
    const std::string_view name = rest.substr(0, separator);
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(name);
  }
  std::string result;
  for (const std::string_view name : kept) {
    result += '\\';
    result += name;
  }
  return result;
}

}  // namespace

Text ResolveHostPath(const Text& dosPath) {
  std::string_view path(dosPath);
  path = path.substr(0, path.find('\0'));
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    const std::string folder = MappedDrive(path[0]);
    if (!folder.empty()) {
      // A path on a mapped drive is taken from the drive's root, also when
      // written without a backslash ("C:PCB\X").
      std::string rest = WithinDrive(path.substr(2));
      const bool endsInSeparator = IsSeparator(folder.back());
      if (endsInSeparator && !rest.empty()) rest.erase(0, 1);
      if (!endsInSeparator && rest.empty()) rest = "\\";
      return folder + rest;
    }
  }
  return Text(path);
}

void ForgetFolderLookups() {}
