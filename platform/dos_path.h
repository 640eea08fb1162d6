// DOS paths on a POSIX file system.
//
// A board keeps DOS paths in its files ("C:\PCB\DIR\DIR1"), while the board
// itself lives in a folder of the host, often in another letter case. Every
// path that listpage tests, opens or creates goes through ResolveDosPath.
#ifndef LISTPAGE_PLATFORM_DOS_PATH_H_
#define LISTPAGE_PLATFORM_DOS_PATH_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/replace_file.h"
#include "text/text.h"

// How a path found its way to the host.
enum class PathRoute {
  Relative,      // no drive, no leading separator: from the current folder
  HostAbsolute,  // no drive, a leading "/": from the host's root
  AncestorRule,  // DOS-rooted on a drive without a mapping (rule 3 below)
  DriveMapping,  // DOS-rooted on a drive that LISTPAGE_DRIVE_<letter> maps
};

struct ResolvedPath {
  Text HostPath;  // "" when the path resolves to nothing
  PathRoute Route = PathRoute::Relative;
  Text DriveFolder;           // DriveMapping: the folder the variable names
  bool DriveMissing = false;  // DriveMapping: that folder does not exist
  bool Found = false;         // every component of HostPath exists
  // The lookup saw HostPath as a regular file of its own (no link), so the
  // one who opens it need not ask the host again; false when unknown.
  bool RegularFile = false;
};

// The host path that a DOS (or host) path names:
//
// 1. A leading drive ("C:") is dropped. A path is DOS-rooted when it had a
//    drive, or when it then begins with a backslash.
// 2. Every backslash becomes "/".
// 3. A DOS-rooted path is looked up under its drive root. When the
//    environment variable LISTPAGE_DRIVE_<letter> (letter in either case,
//    the upper-case one first) is set and not empty, the drive root is the
//    folder it names; when that is no folder, the path resolves to "" (so
//    nothing is read or made for it). Otherwise the drive root is the
//    nearest of the current folder and its ancestors that holds an entry
//    whose name matches the path's first component ignoring letter case;
//    "/" where none does. "." and ".." are worked out as DOS does: ".." in
//    the root stays in the root.
// 4. Any other path is taken as the host gives it: relative to the current
//    folder, or absolute.
// 5. A component that does not exist as spelled is matched against its
//    folder's entries ignoring ASCII letter case, the first in bytewise order
//    when several match. A component with no match keeps its spelling, so a
//    file that is created gets the name as written. On a host that matches
//    names in any letter case itself (Windows) every component that exists
//    is spelled as its folder holds it, so that a report shows the name as
//    the sysop sees it ("ListPage.Cnf"); the drive and a mapping's folder
//    stay as written.
//
// A NUL byte ends the path, as it does for DOS. "" stays "".
//
// A run resolves thousands of paths in the same folders, and changes no
// folder but by the files it creates, which its folder index creates itself:
// each folder's names are read once, the first time a name in it does not
// exist as spelled (or at once, for a folder whose own name was found in
// another case), and kept for the rest of the run; a board in matching case
// has no folder read at all. A folder is known by its identity on the host,
// so that one reached through a link or a ".." is the same folder, and a
// file made through one spelling is found through any other. The current
// folder and the drive mappings are asked for once too. Resolving itself
// never adds a name. A fresh index sees the folders as they are now (a test
// that changes its tree makes one). Lookups may come from several threads
// at once (the scan's workers resolve listings while the run does): the
// index keeps itself whole.
struct FolderIndexState;
struct FolderIndex {
  explicit FolderIndex(Host& host);
  ~FolderIndex();
  FolderIndex(const FolderIndex&) = delete;
  FolderIndex& operator=(const FolderIndex&) = delete;
  Host& OnHost;
  std::unique_ptr<FolderIndexState> State;
};

ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath);

// ResolveDosPath(folders, dosPath).HostPath.
Text ResolveHostPath(FolderIndex& folders, const Text& dosPath);

// One name of a path that its folder holds in more than one letter case
// ("DIR13" made empty by a run, "dir13" restored from a backup): every entry
// it matches, and the one that rule 5 takes.
struct NameInCase {
  std::string HostPath;  // the folder as the path reaches it, then the entry's name
  EntryFacts Facts;      // links followed
};
struct SeveralCases {
  std::vector<NameInCase> Entries;  // in bytewise order
  size_t Taken = 0;                 // the entry the path resolves to
};

// ResolveDosPath, also naming each component on the way that matches
// several entries of its folder, with the one taken. Every folder on the way
// is read for it (a run reads one only where a name is not there as
// spelled), so it is a checking tool's question. Nothing is found on a host
// that matches names in any letter case itself.
ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath,
                            std::vector<SeveralCases>& severalCases);

// Creates `hostPath` (as ResolveDosPath gave it) as a new empty file, only
// where nothing is, and opens it for reading; later lookups of the name in
// another letter case find it. -1, and `error`, when the host refuses.
int CreateFileForReading(FolderIndex& folders, const std::string& hostPath, HostError& error);

// FinishFileReplacement; a file that its rename brings into being is found
// by later lookups in any letter case.
void FinishFileReplacement(FolderIndex& folders, FileReplacement& file);

#endif  // LISTPAGE_PLATFORM_DOS_PATH_H_
