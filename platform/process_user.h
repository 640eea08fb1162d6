// The user the process is and the switch to another: the facts that the
// choice of the run's user rests on (board/board_user.h), and the switch
// itself where the host has one. Windows has neither: a run there acts as
// whoever starts it.
//
// /etc/passwd and /etc/group are read as files, not through the C library's
// name services: a statically linked program cannot load those safely.
#ifndef LISTPAGE_PLATFORM_PROCESS_USER_H_
#define LISTPAGE_PLATFORM_PROCESS_USER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the choice of the run's user rests on, as the host tells it.
struct RunUserFacts {
  bool HasUserIds = true;      // false on a host without user ids
  bool StartedAsRoot = false;  // effective uid 0
  bool FolderKnown = false;    // the current folder's owner could be read
  uint32_t FolderUid = 0;
  uint32_t FolderGid = 0;
  bool RootRequested = false;  // LISTPAGE_RUN_AS=root
  // The process's own ids, kept where it stays who it is.
  uint32_t Uid = 0;
  uint32_t Gid = 0;
  std::vector<uint32_t> Groups;
  std::string PasswdText;  // /etc/passwd
  std::string GroupText;   // /etc/group
  // /proc/sys/kernel/overflowgid: the gid the kernel shows for one it
  // cannot map; empty where it cannot be read.
  std::string OverflowGidText;
  // How many groups a process may hold; 0 when the host does not say.
  size_t MostGroups = 0;
};

// The facts of this process and its current folder. HasUserIds is false on
// a host without user ids, where nothing else is told.
RunUserFacts ReadRunUserFacts();

// Makes the process `uid` with `gid` and `groups` (the supplementary groups):
// the groups, then the gid, then the uid, and checks that root cannot be had
// back. False when the switch did not take completely, or the host has none.
bool SwitchProcessUser(uint32_t uid, uint32_t gid, const std::vector<uint32_t>& groups);

#endif  // LISTPAGE_PLATFORM_PROCESS_USER_H_
