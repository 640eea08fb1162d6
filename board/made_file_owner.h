// Who a file that the run makes belongs to. A run started as root over a
// board whose folders belong to the board's user (LISTPAGE_RUN_AS=root, or
// a board folder of root's with folders of another user below it) would
// otherwise make root's files in that user's folders, which the board can
// then no longer append its uploads to. So a file the run makes (a missing
// listing created empty, a menu that did not exist yet) is given the owner
// and group of the folder it is made in, as a replaced menu keeps the old
// one's. Where the host does not let this run give them (a user who is not
// root may give a file only to itself, in a group it belongs to), the file
// stays as the host made it. Its mode is never changed: 0666 less the umask.
#ifndef LISTPAGE_PLATFORM_MADE_FILE_OWNER_H_
#define LISTPAGE_PLATFORM_MADE_FILE_OWNER_H_

#include <cstdint>
#include <string>

#include "platform/host.h"

struct MadeFileOwner {
  bool FolderOwner = false;  // given its folder's owner and group; else the host's own choice
  uint32_t Owner = 0;        // the folder's, when FolderOwner
  uint32_t Group = 0;
};

// Whose a file made now at `hostPath` would be. Looks only; a checking tool
// asks this as the run does.
MadeFileOwner PlanMadeFileOwner(Host& host, const std::string& hostPath);

// Gives `file`, which the run has just made at `hostPath`, the owner and
// group that PlanMadeFileOwner says, keeping its mode. False when the host
// refuses; the file then stays as it was made.
bool GiveFolderOwnerToMadeFile(Host& host, int file, const std::string& hostPath);

#endif  // LISTPAGE_PLATFORM_MADE_FILE_OWNER_H_
