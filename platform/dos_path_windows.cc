// DOS paths on Windows are native: the drive letter is the drive, and the
// file system matches names in any letter case by itself, so no folder is
// ever read. What is left is the drive mapping of a board that runs in an
// emulator, whose C: is a folder of the Windows machine.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "platform/windows_path.h"

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The folder that LISTPAGE_DRIVE_<letter> names (the upper-case letter
// first), without trailing separators; empty when the drive is not mapped.
std::string MappedDrive(char letter) {
  const char upper = letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
  const char lower = static_cast<char>(upper - 'A' + 'a');
  const char* value = nullptr;
  for (const char name : {upper, lower}) {
    value = std::getenv((std::string("LISTPAGE_DRIVE_") + name).c_str());
    if (value != nullptr && *value != '\0') break;
  }
  if (value == nullptr) return std::string();
  std::string folder(value);
  // A drive's root keeps its separator ("D:\").
  while (folder.size() > 1 && IsSeparator(folder.back()) &&
         !(folder.size() == 3 && folder[1] == ':'))
    folder.pop_back();
  return folder;
}

bool Exists(const std::string& hostPath, bool folder) {
  std::wstring wide;
  if (!WindowsPath(hostPath, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return !folder || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// `rest` (the path after its drive) with "." and ".." worked out as DOS does:
// ".." in the root stays in the root, so a path never leaves its drive's
// folder. Each name is preceded by a backslash.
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

ResolvedPath ResolveDosPath(const Text& dosPath) {
  ResolvedPath resolved;
  std::string_view path(dosPath);
  path = path.substr(0, path.find('\0'));
  if (path.empty()) return resolved;
  const bool drive = path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
  const std::string folder = drive ? MappedDrive(path[0]) : std::string();
  if (!folder.empty()) {
    resolved.Route = PathRoute::DriveMapping;
    resolved.DriveFolder = folder;
    if (!Exists(folder, true)) {
      resolved.DriveMissing = true;
      return resolved;
    }
    // A path on a mapped drive is taken from the drive's root, also when
    // written without a backslash ("C:PCB\X").
    std::string rest = WithinDrive(path.substr(2));
    const bool endsInSeparator = IsSeparator(folder.back());
    if (endsInSeparator && !rest.empty()) rest.erase(0, 1);
    if (!endsInSeparator && rest.empty()) rest = "\\";
    resolved.HostPath = folder + rest;
  } else {
    // An unmapped drive, or a leading backslash, names the host's own path.
    resolved.Route = drive || IsSeparator(path[0]) ? PathRoute::HostAbsolute : PathRoute::Relative;
    resolved.HostPath = Text(path);
  }
  resolved.Found = Exists(resolved.HostPath, false);
  return resolved;
}

Text ResolveHostPath(const Text& dosPath) {
  return ResolveDosPath(dosPath).HostPath;
}

// Nothing is remembered: the file system itself finds a name in any case.
void NoteCreatedFile(const Text&) {}

void ForgetFolderLookups() {}
