/*
 * Gathers the ids, folder owner and system files that the choice of the run's user rests on, and
 * carries out the switch to that user. The two are separate steps: reading changes nothing, and
 * the switch takes its ids from the caller. ProcessGroups serves both, as a fact to report and as
 * proof of what the kernel really set. A switch that fails part way is not rolled back, so after
 * false the process may hold some new ids and some old.
 */
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/process_user.h"
#include "platform/system_file.h"

namespace {

std::vector<uint32_t> ProcessGroups() {
  std::vector<uint32_t> groups;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return groups;
  std::vector<gid_t> ids(static_cast<size_t>(count));
  const int got = getgroups(count, ids.data());
  for (int i = 0; i < got; ++i) groups.push_back(ids[static_cast<size_t>(i)]);
  return groups;
}

}  // namespace

RunUserFacts ReadRunUserFacts() {
  RunUserFacts facts;
  facts.StartedAsRoot = geteuid() == 0;
  struct stat folder;
  // On failure FolderUid and FolderGid stay 0, which is also root's id, so FolderKnown must be
  // looked at first.
  if (stat(".", &folder) == 0) {
    facts.FolderKnown = true;
    facts.FolderUid = folder.st_uid;
    facts.FolderGid = folder.st_gid;
  }
  const char* runAs = std::getenv("LISTPAGE_RUN_AS");
  facts.RootRequested = runAs != nullptr && std::strcmp(runAs, "root") == 0;
  facts.Uid = geteuid();
  facts.Gid = getegid();
  facts.Groups = ProcessGroups();
  facts.PasswdText = ReadSystemFile("/etc/passwd");
  facts.GroupText = ReadSystemFile("/etc/group");
  facts.OverflowGidText = ReadSystemFile("/proc/sys/kernel/overflowgid");
  const long most = sysconf(_SC_NGROUPS_MAX);
  // sysconf gives -1 for no fixed limit or an error; both become 0.
  facts.MostGroups = most > 0 ? static_cast<size_t>(most) : 0;
  return facts;
}

bool SwitchProcessUser(uint32_t userId, uint32_t groupId,
                       const std::vector<uint32_t>& wantedGroups) {
  const uid_t uid = static_cast<uid_t>(userId);
  const gid_t gid = static_cast<gid_t>(groupId);
  std::vector<gid_t> groups(wantedGroups.begin(), wantedGroups.end());
  // The groups and the gid while root may still change them, the uid last.
  if (setgroups(groups.size(), groups.data()) != 0) return false;
  if (setgid(gid) != 0) return false;
  if (setuid(uid) != 0) return false;

  // It took only if every id is the user's and root cannot be had back.
  if (getuid() != uid || geteuid() != uid || getgid() != gid || getegid() != gid) return false;
  std::vector<uint32_t> held = ProcessGroups();
  std::vector<uint32_t> wanted = wantedGroups;
  std::sort(held.begin(), held.end());
  std::sort(wanted.begin(), wanted.end());
  // Order and repeats do not count: wanted {7, 5, 5} matches held {5, 7}.
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  if (held != wanted) return false;
  // These calls are meant to fail. With uid 0 setuid(0) succeeds, so a switch to root itself
  // returns false.
  if (setuid(0) == 0 || seteuid(0) == 0) return false;
  // Group 0 is skipped when it is the wanted gid, as taking it again would rightly succeed.
  if (gid != 0 && (setgid(0) == 0 || setegid(0) == 0)) return false;
  return true;
}
