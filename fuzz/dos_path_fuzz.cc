// DOS paths from the board's records on random bytes, resolved against a
// small tree on the in-memory host ("\\?\C:\..." and "\\.\C:\..." are
// "C:\...", "\\?\UNC\..." is "\\..."), and held against DOS's rules written
// out here once more: a name with a wildcard resolves to nothing; each name
// loses its blanks and is cut to the 8.3 form, unless it holds two dots or
// more (a name DOS refuses, taken as it is); "." and ".." are worked out
// from the text, never above a drive's root, and the ".." left above a
// path that is not rooted stay in front. The host path has no backslash and
// no NUL, and each of its names matches the path's name ignoring case (a
// name with a "~" may be the emulator's alias of another). A path that is
// not rooted, or that names the board's own drive (C:) without a
// separator, stays relative; a rooted one on C: lies below "/" or an
// ancestor of the current folder. A path on drive D, which
// LISTPAGE_DRIVE_D maps to a folder of the tree, stays below that folder;
// one on drive E, mapped to a folder that does not exist, resolves to
// nothing, and so does one on any other drive, which is neither mapped nor
// the board's. Resolving only looks; it never makes anything.
#include <cstdlib>
#include <string>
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
  WriteFuzzFile(board, "pcb2/DIR/Shareware Games", "");
  WriteFuzzFile(board, "pcb2/DIR/dir2.", "");
  WriteFuzzFile(board, "cdrom/Files/cd1", "");
  board.Memory.SetEnvironment("LISTPAGE_DRIVE_D", "/board/cdrom");
  board.Memory.SetEnvironment("LISTPAGE_DRIVE_e", "/board/no-cdrom");
}

std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// The host's names match DOS's, one for one.
void ExpectNames(const std::vector<std::string>& host, const std::vector<std::string>& dos) {
  if (host.size() != dos.size()) abort();
  for (size_t i = 0; i < host.size(); ++i) {
    if (!SameIgnoringCase(host[i], dos[i]) && dos[i].find('~') == std::string::npos &&
        !SameIgnoringCase(host[i], dos[i] + ".")) {
      abort();
    }
  }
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
  if (host.find('\\') != Text::npos || host.find('\0') != Text::npos) abort();
  // Windows's namespace spellings of a drive's or a share's path are a host
  // path of Windows, its names as written: beyond the checks above, the DOS
  // rules below are not asked of them.
  if (path.size() >= 4 && path.compare(0, 2, "\\\\") == 0 && (path[2] == '?' || path[2] == '.') &&
      path[3] == '\\') {
    const std::string rest = path.substr(4);
    if (rest.size() >= 2 && Fold(rest[0]) >= 'A' && Fold(rest[0]) <= 'Z' && rest[1] == ':' &&
        (rest.size() == 2 || rest[2] == '\\')) {
      return 0;
    }
    if (rest.size() > 4 && SameIgnoringCase(rest.substr(0, 3), "UNC") && rest[3] == '\\') return 0;
  }
  char drive = '\0';
  if (path.size() >= 2 &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':') {
    drive = Fold(path[0]);
    path.erase(0, 2);
  }
  const bool rooted = !path.empty() && (path[0] == '\\' || path[0] == '/');
  // Each name as DOS reads it.
  std::vector<std::string> names;
  int up = 0;
  bool named = drive != '\0' || rooted;
  for (size_t i = 0, start = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    std::string name;
    for (size_t j = start; j < i; ++j) {
      if (path[j] != ' ') name += path[j];
    }
    start = i + 1;
    if (name.find('*') != std::string::npos || name.find('?') != std::string::npos) {
      if (!host.empty()) abort();
      return 0;
    }
    if (name == ".") {
      named = true;
      continue;
    }
    if (name == "..") {
      named = true;
      if (!names.empty()) {
        names.pop_back();
      } else if (!rooted) {
        ++up;
      }
      continue;
    }
    if (name.empty()) continue;
    named = true;
    const size_t dot = name.find('.');
    if (dot == std::string::npos) {
      name = name.substr(0, 8);
    } else if (name.find('.', dot + 1) == std::string::npos) {
      const std::string extension = name.substr(dot + 1, 3);
      name = name.substr(0, std::min<size_t>(dot, 8)) + (extension.empty() ? "" : "." + extension);
    }
    names.push_back(name);
  }
  if (!named) {
    if (!host.empty()) abort();
    return 0;
  }
  if (drive != '\0' && drive != 'C' && drive != 'D') {
    if (!host.empty()) abort();
    return 0;
  }
  if (!rooted && drive != 'D') {
    // From the current folder.
    std::vector<std::string> expected(static_cast<size_t>(up), "..");
    expected.insert(expected.end(), names.begin(), names.end());
    if (expected.empty()) {
      if (host != ".") abort();
      return 0;
    }
    ExpectNames(NamesOf(host), expected);
    if (host[0] == '/') abort();
    return 0;
  }
  // D: without a separator goes from its root, where it stands.
  if (host.empty() || host[0] != '/') abort();
  if (drive == 'D') {
    const std::string root = "/board/cdrom/";
    if (host.compare(0, root.size(), root) != 0 && host + "/" != root) abort();
    ExpectNames(NamesOf(host.substr(std::min(host.size(), root.size()))), names);
    return 0;
  }
  // Under the ancestor rule's root: "/" or the current folder or one of its
  // ancestors.
  const std::vector<std::string> hostNames = NamesOf(host);
  if (hostNames.size() < names.size()) abort();
  const size_t rootNames = hostNames.size() - names.size();
  const std::vector<std::string> current = {"board"};
  if (rootNames > current.size()) abort();
  for (size_t i = 0; i < rootNames; ++i) {
    if (hostNames[i] != current[i]) abort();
  }
  ExpectNames(
      std::vector<std::string>(hostNames.begin() + static_cast<long>(rootNames), hostNames.end()),
      names);
  return 0;
}
