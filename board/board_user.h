// The user a run acts as. Started as root in a current folder that belongs
// to another user (the board's own user), listpage takes that user's uid,
// gid and supplementary groups before it reads anything of the board, as
// root jobs over a user's files do (logrotate's su, cron's per-user tables):
// every open, creation and write is then decided by the host's permissions
// for that user, and no path that the board's files name reaches further
// than that user could. LISTPAGE_RUN_AS=root keeps root for a sysop who
// means it. Windows has no such switch: a run there acts as whoever starts
// it.
//
// The user's entry is looked up in /etc/passwd and its groups in /etc/group
// as files, not through the C library's name services: a statically linked
// program cannot load those safely.
#ifndef LISTPAGE_BOARD_BOARD_USER_H_
#define LISTPAGE_BOARD_BOARD_USER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process_user.h"

enum class RunUserKind {
  AsStarted,      // not started as root: whoever started the run
  Root,           // started as root in a folder that root owns
  RootByRequest,  // started as root in another user's folder, with LISTPAGE_RUN_AS=root
  BoardUser,      // started as root in another user's folder: that user is taken
  Unknown,        // started as root, and the folder's owner cannot be told: no run
};

struct RunUser {
  RunUserKind Kind = RunUserKind::AsStarted;
  int64_t Uid = -1;  // -1 on a host without user ids
  int64_t Gid = -1;
  std::vector<uint32_t> Groups;  // the supplementary groups
  std::string Name;              // the uid's name in /etc/passwd; empty when it has none
  int64_t FolderUid = -1;        // the current folder's owner; -1 when not told
  // BoardUser: the gid is the overflow group, in place of root's group 0.
  bool OverflowGroup = false;
};

// The gid of "nobody's" group: that of `nogroup` in /etc/group, else the
// kernel's overflow gid, else 65534; never 0.
uint32_t OverflowGid(const RunUserFacts& facts);

// The user a run with `facts` acts as. The board's user, taken from root in
// a folder that another uid owns, has the gid of its /etc/passwd entry and
// the groups that /etc/group gives its name, that gid among them; a uid
// without an entry has the folder's gid as its gid and only group.
//
// The board's user never keeps root's group 0, wherever it would come from
// (the folder's group, its passwd entry, a membership in /etc/group):
// files of root's group that root's group may write (root:root 0664) must
// stay out of a board user's reach. A gid of 0 becomes the overflow group
// (OverflowGid), and group 0 is left out of the supplementary groups.
RunUser ChooseRunUser(const RunUserFacts& facts);

// The user a run here and now would act as: the facts of this process and
// its current folder, chosen by ChooseRunUser. Changes nothing.
RunUser PlanRunUser();

// Makes the process `user`: for BoardUser, the groups, then the gid, then
// the uid, and checks that root cannot be had back. False when the run must
// do nothing at all: the folder's owner was not told, or the switch did not
// take completely. Every other kind stays as it is and gives true.
bool TakeRunUser(const RunUser& user);

#endif  // LISTPAGE_BOARD_BOARD_USER_H_
