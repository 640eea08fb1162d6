// DOS paths on a POSIX file system.
//
// A board keeps DOS paths in its files ("C:\PCB\DIR\DIR1"), while the board
// itself lives in a folder of the host, often in another letter case. Every
// path that listpage tests, opens or creates goes through ResolveHostPath.
#ifndef LISTPAGE_PLATFORM_DOS_PATH_H_
#define LISTPAGE_PLATFORM_DOS_PATH_H_

#include "text/text.h"

// The host path that a DOS (or host) path names:
//
// 1. A leading drive ("C:") is dropped. A path is DOS-rooted when it had a
//    drive, or when it then begins with a backslash.
// 2. Every backslash becomes "/".
// 3. A DOS-rooted path is looked up under its drive root: the nearest of the
//    current folder and its ancestors that holds an entry whose name matches
//    the path's first component ignoring letter case; "/" where none does.
// 4. Any other path is taken as the host gives it: relative to the current
//    folder, or absolute.
// 5. A component that does not exist as spelled is matched against its
//    folder's entries ignoring ASCII letter case, the first in bytewise order
//    when several match. A component with no match keeps its spelling, so a
//    file that is created gets the name as written.
//
// A NUL byte ends the path, as it does for DOS. "" stays "".
//
// A run resolves thousands of paths in the same few folders, and changes no
// folder but by the files it creates: the last folder resolved, and the
// names it held, are remembered until the current folder changes or
// ForgetFolderLookups is called. Whoever changes folders between lookups
// (a test making its tree) calls it.
Text ResolveHostPath(const Text& dosPath);

void ForgetFolderLookups();

#endif  // LISTPAGE_PLATFORM_DOS_PATH_H_
