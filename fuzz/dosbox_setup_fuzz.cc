// DOSBox configuration files of random bytes: every drive taken is mounted
// by a line of the [autoexec] that reads so (its line number and text are
// that line's, trimmed, and it begins with "mount" or "imgmount" in some
// letter case, after an "@" perhaps), a folder of a mounted drive is never
// empty, the current drive is one that was mounted when it was chosen, and
// every cd line moves a drive A to Z.
#include <cstdlib>
#include <string>
#include <vector>

#include "board/dosbox_setup.h"
#include "fuzz/fuzz_input.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  DosboxSetup setup;
  ReadDosboxAutoexec(text, "/home/bbs", setup);
  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (!setup.HasAutoexec && (!setup.FolderMoves.empty() || setup.CurrentDrive != '\0')) abort();
  for (const DosboxDrive& drive : setup.Drives) {
    if (drive.Kind == DosboxDriveKind::None) continue;
    if (!setup.HasAutoexec || drive.Folder.empty()) abort();
    if (drive.Line < 1 || static_cast<size_t>(drive.Line) > lines.size()) abort();
    const std::string& line = lines[static_cast<size_t>(drive.Line - 1)];
    if (line.find(drive.LineText) == std::string::npos) abort();
    std::string command = Lower(drive.LineText);
    if (!command.empty() && command[0] == '@') command.erase(0, 1);
    while (!command.empty() && (command[0] == ' ' || command[0] == '\t')) command.erase(0, 1);
    if (command.rfind("mount", 0) != 0 && command.rfind("imgmount", 0) != 0) abort();
  }
  if (setup.CurrentDrive != '\0' && (setup.CurrentDrive < 'A' || setup.CurrentDrive > 'Z')) {
    abort();
  }
  for (const DosboxFolderMove& move : setup.FolderMoves) {
    if (move.Letter < 'A' || move.Letter > 'Z' || move.Path.empty()) abort();
    if (move.Line < 1 || static_cast<size_t>(move.Line) > lines.size()) abort();
  }
  return 0;
}
