/*
 * Works out from the [autoexec] section of a DOSBox configuration file which drives its commands
 * leave mounted and which folder changes they ask for, without running any of them. The file is
 * read whole, cut into lines, and each line of the section goes to a reader that picks out mount,
 * imgmount, cd and a bare drive letter. All results gather in one DosboxSetup, which later lines
 * also consult, so lines must be taken in file order. Mount commands that cannot be followed are
 * kept with their line and a reason, while commands of other kinds are passed over.
 */
#include "board/dosbox_setup.h"

#include <utility>

#include "board/folded_names.h"

namespace {

// Both sides are folded, so the case of either does not matter.
bool SameWord(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (FoldCase(word[i]) != FoldCase(lower[i])) return false;
  }
  return true;
}

// The result is a view into `text` and lives no longer than it. A trailing '\r' goes too, since
// lines are cut at '\n' alone and may come from a file with CRLF endings.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The words of a command's arguments, split at blanks; a word in double
// quotes may hold blanks, and the quotes are no part of it.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // A quote may open or close inside a word, and one left open runs to the end of the text. A
    // bare "" gives an empty word, which Mount turns down as a folder.
    std::string word;
    bool quoted = false;
    for (; i < text.size() && (quoted || text[i] != ' '); ++i) {
      if (text[i] == '"') {
        quoted = !quoted;
      } else {
        word.push_back(text[i]);
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

// The drive letter that `word` names ("c", "C:"), in upper case; '\0' for none.
char LetterOf(std::string_view word) {
  if (word.size() == 2 && word[1] == ':') word.remove_suffix(1);
  return word.size() == 1 && IsAsciiLetter(word[0]) ? FoldCase(word[0]) : '\0';
}

// Takes only 'A' to 'Z', as LetterOf returns them ('C' gives 2); '\0' must be ruled out first.
size_t DriveIndex(char letter) {
  return static_cast<size_t>(letter - 'A');
}

// Reads one line at a time into Setup. Line and Text must describe the current line before Take is
// called, because drives, folder moves and refusals are stamped with them. Setup and Home are
// references and must outlive the reader.
struct LineReading {
  DosboxSetup& Setup;
  const std::string& Home;
  int Line = 0;
  std::string Text;

  void NotTaken(std::string why) { Setup.NotTaken.push_back({Line, Text, std::move(why)}); }

  void Mount(std::string_view arguments, bool image) {
    std::vector<std::string> words = Words(arguments);
    DosboxDriveKind kind = image ? DosboxDriveKind::Image : DosboxDriveKind::Folder;
    std::vector<std::string> plain;  // neither a switch nor its value
    bool unmount = false;
    bool switchFirst = false;  // a switch other than -t or -u before the folder
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string& word = words[i];
      if (word.size() > 1 && word[0] == '-') {
        if (SameWord(word, "-u")) {
          unmount = true;
        } else if (SameWord(word, "-t") && i + 1 < words.size()) {
          const std::string& type = words[++i];
          // An image's type is skipped along with its value, so that the value is not taken for
          // the drive letter.
          if (image) continue;
          if (SameWord(type, "cdrom")) {
            kind = DosboxDriveKind::CdRom;
          } else if (SameWord(type, "dir") || SameWord(type, "floppy")) {
            kind = DosboxDriveKind::Folder;
          } else {
            return NotTaken("a drive type (-t " + type + ") that listpage does not know");
          }
        } else if (plain.size() < 2) {
          // The value of an unknown switch lands in `plain`: "-label X D FOLDER" gives X, D,
          // FOLDER, and X would pass for the drive. Once letter and folder are both found, later
          // switches and their values do no harm.
          switchFirst = true;
        }
        continue;
      }
      plain.push_back(word);
    }
    const char letter = plain.empty() ? '\0' : LetterOf(plain[0]);
    if (letter == '\0') {
      if (!plain.empty() || unmount) NotTaken("it names no drive letter");
      return;
    }
    DosboxDrive& drive = Setup.Drives[DriveIndex(letter)];
    // Comes before the count of plain words, as "mount -u c" has only one. The reset drive is None
    // again, so a later line may mount the letter anew.
    if (unmount) {
      if (drive.Kind == DosboxDriveKind::None) {
        return NotTaken("drive " + std::string(1, letter) + ": is not mounted");
      }
      drive = DosboxDrive();
      return;
    }
    if (plain.size() < 2) return;  // shows the drives, mounts nothing
    if (switchFirst && !image) {
      return NotTaken(
          "listpage takes no switch but -t before the folder (DOSBox mounts nothing for "
          "\"mount -label X D FOLDER\")");
    }
    if (drive.Kind != DosboxDriveKind::None) {
      return NotTaken("drive " + std::string(1, letter) + ": is mounted already (line " +
                      std::to_string(drive.Line) + "), and DOSBox keeps it");
    }
    std::string folder = plain[1];
    if (folder.empty()) return NotTaken("it names no folder");
    // Only "~" itself or "~/..." is expanded: with Home "/home/u", "~/dos" becomes "/home/u/dos".
    // A name such as "~x" stays as written.
    if (!image && !folder.empty() && folder[0] == '~' && (folder.size() == 1 || folder[1] == '/')) {
      folder = Home + folder.substr(1);
    }
    drive.Kind = kind;
    drive.Folder = std::move(folder);
    drive.Line = Line;
    drive.LineText = Text;
  }

  void MoveFolder(std::string_view path) {
    path = Trimmed(path);
    if (path.empty()) return;  // shows the current folder
    // Before a drive is chosen DOSBox stands on its own drive Z:.
    char letter = Setup.CurrentDrive;
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
      // "cd d:\PCB" is noted for D without making D the current drive.
      letter = FoldCase(path[0]);
      path.remove_prefix(2);
      if (path.empty()) return;  // shows that drive's folder
    }
    if (letter == '\0') return;
    DosboxFolderMove move;
    move.Letter = letter;
    // `path` cannot be empty here, as both ways to an empty one have returned above.
    move.Rooted = path[0] == '\\' || path[0] == '/';
    move.Path = std::string(path);
    move.Line = Line;
    Setup.FolderMoves.push_back(std::move(move));
  }

  void Take(std::string_view line) {
    line = Trimmed(line);
    if (!line.empty() && line[0] == '@') line = Trimmed(line.substr(1));
    if (line.empty() || line[0] == '#') return;
    // The command ends at a blank, or where "cd\PCB" and "cd.." begin their path.
    size_t end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\\' && line[end] != '/' &&
           line[end] != '.') {
      ++end;
    }
    const std::string_view command = line.substr(0, end);
    const std::string_view rest = line.substr(end);
    if (SameWord(command, "rem")) return;
    if (SameWord(command, "mount")) return Mount(rest, false);
    if (SameWord(command, "imgmount")) return Mount(rest, true);
    if (SameWord(command, "cd") || SameWord(command, "chdir")) return MoveFolder(rest);
    const char letter = LetterOf(command);
    // LetterOf also accepts a lone "c", so the size check insists on the colon. "c:\GAME" leaves
    // "\GAME" in `rest` and changes no drive.
    if (letter != '\0' && command.size() == 2 && Trimmed(rest).empty()) {
      if (Setup.Drives[DriveIndex(letter)].Kind == DosboxDriveKind::None) {
        return NotTaken("drive " + std::string(1, letter) + ": is not mounted");
      }
      Setup.CurrentDrive = letter;
    }
  }
};

}  // namespace

void ReadDosboxAutoexec(std::string_view text, const std::string& home, DosboxSetup& setup) {
  bool inAutoexec = false;
  LineReading reading{setup, home, 0, std::string()};
  size_t start = 0;
  // With <= a last line without '\n' is still read, and the loop ends because `start` then moves
  // one past the size.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Lines outside the section count too, so the numbers are those of the whole file, from 1.
    ++reading.Line;
    const std::string_view trimmed = Trimmed(line);
    if (!trimmed.empty() && trimmed[0] == '[') {
      const size_t close = trimmed.find(']');
      // Any line starting with '[' ends the section before it, and one without ']' opens none. If
      // [autoexec] occurs twice, both parts are read as one run of commands.
      inAutoexec =
          close != std::string_view::npos && SameWord(trimmed.substr(1, close - 1), "autoexec");
      setup.HasAutoexec = setup.HasAutoexec || inAutoexec;
      continue;
    }
    if (!inAutoexec) continue;
    reading.Text = std::string(trimmed);
    reading.Take(line);
  }
}

void ReadDosboxSetup(Host& host, const std::string& path, const std::string& home,
                     DosboxSetup& setup) {
  setup.Path = path;
  HostError error = HostError::None;
  const int fd = host.Open(path, OpenFor::Reading, error);
  if (fd < 0) {
    setup.Error = error;
    return;
  }
  // Checked before reading, so that a folder or a device is refused. Each way out from here on
  // closes `fd` once.
  if (host.Describe(fd).Kind != FileType::RegularFile) {
    host.Close(fd);
    setup.Error = HostError::Refused;
    return;
  }
  // A configuration file is a few kilobytes; a megabyte is more than any.
  constexpr int64_t MostRead = int64_t{1} << 20;
  std::string text(static_cast<size_t>(MostRead), '\0');
  const int64_t read = ReadAllAt(host, fd, 0, text.data(), MostRead);
  host.Close(fd);
  if (read < 0) {
    setup.Error = HostError::Other;
    return;
  }
  // Cuts off the zero bytes that filled the buffer beyond what was read.
  text.resize(static_cast<size_t>(read));
  // Set only once the text is in hand; on every failure above, Error is set instead.
  setup.Read = true;
  ReadDosboxAutoexec(text, home, setup);
}
