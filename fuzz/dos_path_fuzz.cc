// DOS paths from the board's records on random bytes, resolved against a
// small tree on the in-memory host: "\\?\C:\..." and "\\.\C:\..." are
// "C:\...", "\\?\UNC\..." is "\\...", a name with a wildcard resolves to
// nothing, and dots and blanks at the end of a name are dropped; the host
// path has no backslash and no NUL, keeps the length of what it resolves (a
// match ignoring letter case is as long as the name), and a path without a
// drive or leading backslash stays relative. A path on drive D, which
// LISTPAGE_DRIVE_D maps to a folder of the tree, stays below that folder;
// one on drive E, mapped to a folder that does not exist, resolves to
// nothing, and so does one on any other drive but the board's own (C:),
// which is neither mapped nor the board's. Resolving only looks; it never
// makes anything.
#include <cstdlib>
#include <vector>

#include "board/dos_path.h"
#include "board/file_access.h"
#include "fuzz/fuzz_input.h"

namespace {

char Fold(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

void MakeTree(FuzzBoard& board) {
  WriteFuzzFile(board, "PCB/Gen/DirMenu", "menu");
  WriteFuzzFile(board, "pcb2/DIR/dir1", "");
  WriteFuzzFile(board, "pcb2/DIR/DIR1", "");
  WriteFuzzFile(board, "cdrom/Files/cd1", "");
  board.Memory.SetEnvironment("LISTPAGE_DRIVE_D", "/board/cdrom");
  board.Memory.SetEnvironment("LISTPAGE_DRIVE_e", "/board/no-cdrom");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input is a run of its own, on a board of its own.
  FuzzBoard board;
  MakeTree(board);
  const Text dosPath(reinterpret_cast<const char*>(data), size);
  const Text host = ResolveHostPath(board.Files.Folders, dosPath);
  static_cast<void>(FileExists(board.Files, dosPath));

  std::string path = dosPath.substr(0, dosPath.find('\0'));
  if (path.empty()) {
    if (!host.empty()) abort();
    return 0;
  }
  if (host.find('\\') != Text::npos || host.find('\0') != Text::npos) abort();
  // Windows's namespace spellings of a path are that path.
  if (path.size() >= 4 && path.compare(0, 2, "\\\\") == 0 && (path[2] == '?' || path[2] == '.') &&
      path[3] == '\\') {
    const std::string rest = path.substr(4);
    if (rest.size() >= 2 && Fold(rest[0]) >= 'A' && Fold(rest[0]) <= 'Z' && rest[1] == ':' &&
        (rest.size() == 2 || rest[2] == '\\')) {
      path = rest;
    } else if (rest.size() > 4 && SameIgnoringCase(rest.substr(0, 3), "UNC") && rest[3] == '\\') {
      path = "\\\\" + rest.substr(4);
    }
  }
  bool rooted = false;
  char drive = '\0';
  if (path.size() >= 2 &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':') {
    drive = Fold(path[0]);
    path.erase(0, 2);
    rooted = true;
  }
  // Each name as DOS reads it: a wildcard names nothing, and dots and
  // blanks at its end go (a name of nothing else keeps its dots).
  std::string dosNames;
  for (size_t i = 0, start = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    std::string name = path.substr(start, i - start);
    if (name.find('*') != std::string::npos || name.find('?') != std::string::npos) {
      if (!host.empty()) abort();
      return 0;
    }
    const bool dotsOnly = name.find_first_not_of(". ") == std::string::npos;
    while (!name.empty() && (name.back() == ' ' || (!dotsOnly && name.back() == '.'))) {
      name.pop_back();
    }
    dosNames += name;
    if (i < path.size()) dosNames += path[i];
    start = i + 1;
  }
  path = dosNames;
  if (!path.empty() && path[0] == '\\') rooted = true;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (drive != '\0' && drive != 'C' && drive != 'D') {
    if (!host.empty()) abort();
    return 0;
  }
  if (!rooted && path.empty()) {
    if (!host.empty()) abort();
    return 0;
  }
  if (!rooted) {
    // Relative or absolute as the host gives it, each name in its found case.
    if (!SameIgnoringCase(host, path)) abort();
    return 0;
  }
  // Under a drive root: "/" or the current folder or one of its ancestors.
  // "." and ".." are worked out as DOS does, never above the root.
  std::vector<std::string> names;
  std::string name;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') {
      name += path[i];
      continue;
    }
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    name.clear();
  }
  std::string rest;
  for (const std::string& n : names) rest += (rest.empty() ? "" : "/") + n;
  if (!rest.empty() && path.back() == '/') rest += '/';
  if (host.size() < rest.size() + 1 || host[0] != '/') abort();
  const std::string root = host.substr(0, host.size() - rest.size());
  if (!SameIgnoringCase(host.substr(root.size()), rest)) abort();
  const std::string current = "/board/";
  if (drive == 'D') {
    if (root != current + "cdrom/") abort();
    return 0;
  }
  if (root != "/" && (root.back() != '/' || current.compare(0, root.size(), root) != 0)) abort();
  return 0;
}
