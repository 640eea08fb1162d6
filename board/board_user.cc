#include "board/board_user.h"

#include <algorithm>
#include <string_view>

namespace {

// The fields of one line of /etc/passwd or /etc/group, split at ':'.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t colon = line.find(':', start);
    fields.push_back(line.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) return fields;
    start = colon + 1;
  }
}

// Calls `take` with the fields of every line that is an entry: not empty,
// not a comment, not a NIS "+" or "-" line.
template <typename Take>
void ForEachEntry(std::string_view text, Take take) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#' || line[0] == '+' || line[0] == '-') continue;
    if (!take(Fields(line))) return;
  }
}

// A decimal id; false for anything else, and for (uint32_t)-1, which names
// no one.
bool ParseId(std::string_view field, uint32_t& id) {
  if (field.empty() || field.size() > 10) return false;
  uint64_t value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value >= UINT32_MAX) return false;
  id = static_cast<uint32_t>(value);
  return true;
}

// The first /etc/passwd entry of `uid`, as the C library finds it.
bool FindPasswdEntry(std::string_view passwdText, uint32_t uid, std::string& name, uint32_t& gid) {
  bool found = false;
  ForEachEntry(passwdText, [&](const std::vector<std::string_view>& fields) {
    uint32_t entryUid = 0;
    uint32_t entryGid = 0;
    if (fields.size() < 4 || fields[0].empty() || !ParseId(fields[2], entryUid) ||
        entryUid != uid || !ParseId(fields[3], entryGid)) {
      return true;
    }
    name = std::string(fields[0]);
    gid = entryGid;
    found = true;
    return false;
  });
  return found;
}

// `gid` first, then every group of /etc/group that lists `name` as a
// member, each once.
std::vector<uint32_t> GroupsOf(std::string_view groupText, const std::string& name, uint32_t gid) {
  std::vector<uint32_t> groups = {gid};
  ForEachEntry(groupText, [&](const std::vector<std::string_view>& fields) {
    uint32_t groupGid = 0;
    if (fields.size() < 4 || !ParseId(fields[2], groupGid)) return true;
    const std::string_view members = fields[3];
    size_t start = 0;
    while (start <= members.size()) {
      size_t comma = members.find(',', start);
      if (comma == std::string_view::npos) comma = members.size();
      if (members.substr(start, comma - start) == name &&
          std::find(groups.begin(), groups.end(), groupGid) == groups.end()) {
        groups.push_back(groupGid);
      }
      start = comma + 1;
    }
    return true;
  });
  return groups;
}

// The gid of the group named `name` in /etc/group.
bool FindGroupGid(std::string_view groupText, std::string_view name, uint32_t& gid) {
  bool found = false;
  ForEachEntry(groupText, [&](const std::vector<std::string_view>& fields) {
    if (fields.size() < 3 || fields[0] != name || !ParseId(fields[2], gid)) return true;
    found = true;
    return false;
  });
  return found;
}

}  // namespace

uint32_t OverflowGid(const RunUserFacts& facts) {
  uint32_t gid = 0;
  if (FindGroupGid(facts.GroupText, "nogroup", gid) && gid != 0) return gid;
  std::string_view kernel(facts.OverflowGidText);
  while (!kernel.empty() && (kernel.back() == '\n' || kernel.back() == ' '))
    kernel.remove_suffix(1);
  if (ParseId(kernel, gid) && gid != 0) return gid;
  return 65534;
}

RunUser ChooseRunUser(const RunUserFacts& facts) {
  RunUser user;
  if (facts.FolderKnown) user.FolderUid = facts.FolderUid;
  if (facts.StartedAsRoot && !facts.FolderKnown) {
    user.Kind = RunUserKind::Unknown;
    return user;
  }
  if (facts.StartedAsRoot && facts.FolderUid != 0 && !facts.RootRequested) {
    user.Kind = RunUserKind::BoardUser;
    user.Uid = facts.FolderUid;
    uint32_t gid = facts.FolderGid;
    if (FindPasswdEntry(facts.PasswdText, facts.FolderUid, user.Name, gid)) {
      user.Gid = gid;
      user.Groups = GroupsOf(facts.GroupText, user.Name, gid);
    } else {
      user.Gid = facts.FolderGid;
      user.Groups = {facts.FolderGid};
    }
    // Taken from root, the board's user keeps nothing of root's group.
    if (user.Gid == 0) {
      user.Gid = OverflowGid(facts);
      user.OverflowGroup = true;
    }
    std::vector<uint32_t> groups = {static_cast<uint32_t>(user.Gid)};
    for (const uint32_t group : user.Groups) {
      if (group != 0 && std::find(groups.begin(), groups.end(), group) == groups.end()) {
        groups.push_back(group);
      }
    }
    user.Groups = std::move(groups);
    return user;
  }
  user.Kind = !facts.StartedAsRoot   ? RunUserKind::AsStarted
              : facts.FolderUid == 0 ? RunUserKind::Root
                                     : RunUserKind::RootByRequest;
  user.Uid = facts.Uid;
  user.Gid = facts.Gid;
  user.Groups = facts.Groups;
  uint32_t ignored = 0;
  FindPasswdEntry(facts.PasswdText, facts.Uid, user.Name, ignored);
  return user;
}

RunUser PlanRunUser() {
  const RunUserFacts facts = ReadRunUserFacts();
  if (!facts.HasUserIds) return RunUser();
  RunUser user = ChooseRunUser(facts);
  // The host takes no more groups than it holds, as initgroups does; the
  // user's own gid comes first and stays.
  if (user.Kind == RunUserKind::BoardUser && facts.MostGroups > 0 &&
      user.Groups.size() > facts.MostGroups) {
    user.Groups.resize(facts.MostGroups);
  }
  return user;
}

bool TakeRunUser(const RunUser& user) {
  if (user.Kind == RunUserKind::Unknown) return false;
  if (user.Kind != RunUserKind::BoardUser) return true;
  return SwitchProcessUser(static_cast<uint32_t>(user.Uid), static_cast<uint32_t>(user.Gid),
                           user.Groups);
}
