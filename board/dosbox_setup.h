// The drives of a DOS emulator, as its configuration sets them up: the
// [autoexec] of a DOSBox configuration file, whose `mount` lines make
// folders of the host its drives, and whose `cd` lines leave each drive in
// a current folder. Asked of DOSBox 0.74, line by line:
//
// - The [autoexec] section runs to the next section's "[...]" line. Blanks
//   before a line, an "@" before its command, and letter case are nothing
//   to it; "rem" lines and "#" lines do nothing.
// - `mount L FOLDER` makes FOLDER drive L ("L:" works too); a folder in
//   double quotes may hold blanks, and a leading "~" is the home folder.
//   `-t dir`, `-t floppy` and `-t cdrom` may come anywhere; a CD-ROM takes no
//   file. Other switches come after the folder (`-label X` before the letter
//   makes the line mount nothing). A letter that is mounted stays as it is
//   ("Drive C already mounted") until `mount -u L` unmounts it. DOSBox
//   mounts nothing for a FOLDER that does not exist; listpage takes that
//   drive as one that is not ready (a share that is down, say).
// - `imgmount L FILE` makes a disk image drive L, which listpage cannot
//   read: a drive that is not ready.
// - `L:` makes L the current drive; `cd PATH` (`chdir`, `cd\PCB`, `cd..`)
//   moves the current folder of the current drive, or of the drive PATH
//   names ("cd D:\FILES" stays on the current drive), as DOS reads PATH; a
//   folder that is not there leaves it where it was. Only the lines above
//   are taken; the others (a batch file called, a program started) are not
//   followed.
#ifndef LISTPAGE_BOARD_DOSBOX_SETUP_H_
#define LISTPAGE_BOARD_DOSBOX_SETUP_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

enum class DosboxDriveKind {
  None,    // not mounted
  Folder,  // `mount`, `-t dir` or `-t floppy`
  CdRom,   // `mount -t cdrom`: read only
  Image,   // `imgmount`: a disk image, which listpage cannot read
};

// One drive as the file leaves it.
struct DosboxDrive {
  DosboxDriveKind Kind = DosboxDriveKind::None;
  std::string Folder;  // a mounted folder as DOSBox takes it (quotes gone, "~" the home folder)
  int Line = 0;        // the line that mounted it, from 1
  std::string LineText;
};

// A `cd` line, in order: where it moves its drive to.
struct DosboxFolderMove {
  char Letter = 'C';
  bool Rooted = false;  // from the drive's root; else from where the drive stands
  std::string Path;     // as written after the drive, if any
  int Line = 0;
};

// A line that DOSBox carries out otherwise than the words suggest, or that
// listpage does not take, with why.
struct DosboxLineNotTaken {
  int Line = 0;
  std::string Text;
  std::string Why;
};

struct DosboxSetup {
  std::string Path;  // the file, as named
  bool Read = false;
  HostError Error = HostError::None;  // why it could not be read
  bool HasAutoexec = false;
  std::array<DosboxDrive, 26> Drives;  // by letter, A first
  std::vector<DosboxFolderMove> FolderMoves;
  char CurrentDrive = '\0';  // the last `L:` to a mounted drive; '\0' for none
  std::vector<DosboxLineNotTaken> NotTaken;
};

// Takes the drives from `text`, a DOSBox configuration file; `home` stands
// for a leading "~".
void ReadDosboxAutoexec(std::string_view text, const std::string& home, DosboxSetup& setup);

// Reads the file at the host path `path` and takes its drives.
void ReadDosboxSetup(Host& host, const std::string& path, const std::string& home,
                     DosboxSetup& setup);

#endif  // LISTPAGE_BOARD_DOSBOX_SETUP_H_
