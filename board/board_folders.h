// The board's folders: the one place that says where a run may make or
// write a file. A board keeps its files in a few folders of the host, and
// its records name them in every form DOS knows (C:\PCB\GEN\DIR, \GEN\DIR,
// ..\GEN\DIR); whatever the form, a path is read wherever it leads, but a
// file is made or written only inside the board's folders:
//
// - the smallest folder that holds the current folder and the files the
//   run reads its paths from (the conference file and the directory list);
//   where that would be the host's own root, each of those folders alone;
// - the root of each drive the board's paths use: a mapped drive's folder
//   (LISTPAGE_DRIVE_<letter>), the folder the ancestor rule finds, and of
//   the host's own root only the folder that the path's first name takes
//   there, where the current folder lies inside that folder;
// - for a menu that is a link, the link's own folder (the replacement plan
//   asks for it).
//
// Every folder is taken with its links followed. A link on the way to a
// file inside the board's folders is followed only to a folder of the
// link's own owner inside them, as a link at the file's own name is; links
// above the board's folders are the host's own setup and are followed.
#ifndef LISTPAGE_BOARD_BOARD_FOLDERS_H_
#define LISTPAGE_BOARD_BOARD_FOLDERS_H_

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "board/dos_path.h"
#include "text/text.h"

struct BoardFiles;

// The board's folders of one run, made once (SettleBoardFolders) before
// anything is made or written; until then, the current folder and the
// mapped drives.
struct BoardFolders {
  std::mutex Lock;
  bool Settled = false;
  std::vector<std::string> Folders;  // absolute host paths, links followed
  // Asked of the host once a run: the current folder with its links
  // followed, and the folder each drive root stands for (by the root and
  // the path's first name), as the rule below takes it.
  std::string Current;
  std::map<std::string, std::string> DriveRoots;
};

// Settles the board's folders of the run from the current folder, the
// conference file and the directory list (as the conference record names
// it), and the mapped drives.
void SettleBoardFolders(BoardFiles& files, const Text& conferenceFilePath,
                        const Text& directoryListPath);

// The board's folders as they stand (settled, or the current folder and the
// mapped drives until then).
std::vector<std::string> BoardFolderList(BoardFiles& files);

enum class BoardWriteVerdict {
  Inside,            // the file lies inside the board's folders
  OutsideBoard,      // the file would lie outside them
  LinkToOtherOwner,  // a folder link on the way leads to a folder of another owner
  LinkOutsideBoard,  // a folder link on the way inside the board leads out of it
};

struct BoardWriteCheck {
  BoardWriteVerdict Verdict = BoardWriteVerdict::OutsideBoard;
  std::string Folder;  // the folder the file is in, absolute, links followed
  std::string Path;    // the file as judged: its name in Folder
  std::string Link;    // the link on the way that is refused, as reached
  // The board's folders for this path: the run's, and the root of the
  // path's own drive where it counts (see above).
  std::vector<std::string> Folders;
};

// Whether the run may make or write the file that `resolved` (a path
// ResolveDosPath gave) names. Looks only.
BoardWriteCheck CheckBoardWrite(BoardFiles& files, const ResolvedPath& resolved);

#endif  // LISTPAGE_BOARD_BOARD_FOLDERS_H_
