/*
 * Keeps a file tree in memory and answers file requests from it, so that tests can arrange
 * folders, links, owners and failures without touching a disk. One map leads from absolute paths
 * to node numbers and another from numbers to nodes; an open file holds a node number, so it can
 * still be read after its name is gone. Host calls resolve paths with Walk, which follows links,
 * while the calls that build the tree use Absolute, which does not. The maps are guarded by one
 * mutex that a thread cannot take twice, so a method that calls another locking method does so
 * outside its own lock.
 */
#include "tests/support/memory_host.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using NameMap = std::map<std::string, uint64_t>;
using NodeMap = std::map<uint64_t, MemoryHost::Node>;

// The root is its own parent, which keeps ".." at the root from leaving the tree: "/a/b" gives
// "/a", and both "/a" and "/" give "/".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The root adds no text of its own, so "/" and "a" make "/a" rather than "//a". An empty name
// gives the folder with a closing slash, the prefix that the listings search for.
std::string Join(const std::string& folder, const std::string& name) {
  return (folder == "/" ? "" : folder) + "/" + name;
}

// The components of `path`, the last first.
std::vector<std::string> ComponentsBackwards(const std::string& path) {
  // Works from the end to the front, cutting at each slash. "/a//b/" gives "b", then "a".
  std::vector<std::string> components;
  size_t end = path.size();
  while (end > 0) {
    const size_t slash = path.rfind('/', end - 1);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    // Nothing lies between doubled slashes or after a closing one, and such empty pieces are
    // dropped.
    if (end > start) components.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    end = slash;
  }
  return components;
}

// Also true when nothing is left. Walk uses it to tell whether a name is the last one that
// matters.
bool OnlyDots(const std::vector<std::string>& rest) {
  return std::all_of(rest.begin(), rest.end(), [](const std::string& c) { return c == "."; });
}

// The path that `path` reaches, links on the way followed (the last one only
// when `followLast`), ".." taken from the folder reached, as POSIX does; ""
// when a name on the way is missing or no folder. The last name need not
// exist.
std::string Walk(const NameMap& names, const NodeMap& nodes, const std::string& current,
                 const std::string& path, bool followLast) {
  // Without this an empty path would reach the current folder; callers that want that meaning pass
  // "." instead.
  if (path.empty()) return std::string();
  // A stack with the next component at its back, so that the components of a link's target can be
  // put on top of what is still to be walked.
  std::vector<std::string> todo = ComponentsBackwards(path);
  std::string at = path[0] == '/' ? "/" : current;
  for (int hops = 0; !todo.empty();) {
    const std::string name = todo.back();
    todo.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      // `at` is already free of followed links here: if /a/l leads to /b/c, then /a/l/.. is /b and
      // not /a.
      at = ParentOf(at);
      continue;
    }
    const std::string next = Join(at, name);
    const bool last = OnlyDots(todo);
    const auto found = names.find(next);
    if (found == names.end()) {
      // A missing last name still yields its path, which is what lets Open create a file there and
      // Rename use it as a target.
      if (!last) return std::string();
      at = next;
      continue;
    }
    const MemoryHost::Node& node = nodes.at(found->second);
    // A link in the middle of a path is followed whatever the caller asked; the flag decides for
    // the last name alone.
    if (node.Type == FileType::Link && (!last || followLast)) {
      // Ends a ring of links, such as one that names itself: the 41st link followed makes the walk
      // fail.
      if (++hops > 40) return std::string();
      // The target's last component goes in first. With "z" still to come and a target "x/y", the
      // stack becomes z, y, x, and x is taken next.
      for (const std::string& c : ComponentsBackwards(node.Bytes)) todo.push_back(c);
      // A relative target is walked from the folder that holds the link, so `at` stays put unless
      // the target starts at the root.
      if (!node.Bytes.empty() && node.Bytes[0] == '/') at = "/";
      continue;
    }
    if (!last && node.Type != FileType::Folder) return std::string();
    at = next;
  }
  // No permission was asked on the way; callers check the node that the path reaches.
  return at;
}

// May `user` of `group` do what `bit` (4 read, 2 write, 1 search) asks of `node`?
bool Allowed(const MemoryHost::Node& node, uint32_t user, uint32_t group, uint32_t bit) {
  // User 0 reads and writes whatever the mode says, but the search bit on anything but a folder
  // needs at least one execute bit set.
  if (user == 0) return bit != 1 || node.Type == FileType::Folder || (node.Mode & 0111) != 0;
  // The first class that fits decides alone, even when a later one would allow more. With mode
  // 0640 the owner has 6, the group 4 and others 0, so a group member asking to write (2) is
  // refused.
  if (node.Owner == user) return ((node.Mode >> 6) & bit) != 0;
  if (node.Group == group) return ((node.Mode >> 3) & bit) != 0;
  return (node.Mode & bit) != 0;
}

}  // namespace

MemoryHost::MemoryHost() {
  Node root;
  root.Type = FileType::Folder;
  // Owned by user 0 with mode 0755, so Open lets no other user create a file directly in the root.
  root.Mode = 0755;
  root.Owner = 0;
  root.Group = 0;
  root.Links = 1;
  Nodes[NextNode] = root;
  // Node numbers are handed out once and not reused, so a number kept by an open file cannot come
  // to mean another node.
  Names["/"] = NextNode++;
  // Takes the lock itself and gives the folder to the current User, unlike the root.
  AddFolder("/board");
}

// --- The tree, as tests make it ---

namespace {

// `path` from the root, without following anything.
int64_t LengthOf(const MemoryHost::Node& node) {
  // A sparse node keeps its length apart, since its Bytes stay empty.
  return node.Sparse ? node.Length : static_cast<int64_t>(node.Bytes.size());
}

// Works on the spelling alone: ".." drops the name before it even if that name is a link. From
// "/board", "../x/./y" becomes "/x/y". Calls that build or inspect the tree therefore reach a link
// itself and not what it leads to.
std::string Absolute(const std::string& current, const std::string& path) {
  std::string absolute = "/";
  const std::vector<std::string> components =
      ComponentsBackwards(path.empty() || path[0] != '/' ? Join(current, path) : path);
  // The components come last first, so they are taken in reverse to build the path from the root
  // down.
  for (auto c = components.rbegin(); c != components.rend(); ++c) {
    if (*c == ".") continue;
    absolute = *c == ".." ? ParentOf(absolute) : Join(absolute, *c);
  }
  return absolute;
}

}  // namespace

void MemoryHost::AddFolder(const std::string& path, uint32_t mode) {
  const std::lock_guard<std::mutex> lock(Lock);
  const std::string absolute = Absolute(Current, path);
  std::string at = "/";
  const std::vector<std::string> components = ComponentsBackwards(absolute);
  for (auto c = components.rbegin(); c != components.rend(); ++c) {
    at = Join(at, *c);
    // Whatever already has this name is left as it is, so the given mode does not change an
    // existing folder.
    if (Names.count(at) != 0) continue;
    Node folder;
    folder.Type = FileType::Folder;
    // The last component takes the mode asked for; missing folders above it get 0755.
    folder.Mode = c + 1 == components.rend() ? mode : 0755;
    folder.Owner = User;
    folder.Group = UserGroup;
    folder.Links = 1;
    Nodes[NextNode] = folder;
    Names[at] = NextNode++;
  }
}

void MemoryHost::AddFile(const std::string& path, const std::string& bytes, uint32_t mode) {
  const std::string absolute = Absolute(Current, path);
  // Called before the lock is taken, because AddFolder takes the same mutex and would otherwise
  // wait for itself.
  AddFolder(ParentOf(absolute));
  const std::lock_guard<std::mutex> lock(Lock);
  const auto old = Names.find(absolute);
  // An earlier file of this name is not overwritten but loses this link. Its node stays in the
  // map, so other hard links and open files keep the old bytes.
  if (old != Names.end()) --Nodes[old->second].Links;
  Node file;
  file.Bytes = bytes;
  file.Mode = mode;
  file.Owner = User;
  file.Group = UserGroup;
  file.Links = 1;
  Nodes[NextNode] = file;
  Names[absolute] = NextNode++;
}

void MemoryHost::AddSparseFile(const std::string& path, int64_t length,
                               const std::map<int64_t, std::string>& stored) {
  // Makes the parent folders, the name and the ownership; the node is then turned into a sparse
  // one under a second lock.
  AddFile(path, "");
  const std::lock_guard<std::mutex> lock(Lock);
  Node& file = Nodes[Names[Absolute(Current, path)]];
  file.Sparse = true;
  file.Length = length;
  // Offsets with the bytes stored there. The rest of the length reads as zeros, so a huge file
  // costs little memory.
  file.Stored = stored;
}

void MemoryHost::AddLink(const std::string& path, const std::string& target) {
  // The target is kept as spelled in the node's bytes, where Walk reads it. It need not exist, so
  // a dangling link can be made too.
  AddFile(path, target, 0777);
  const std::lock_guard<std::mutex> lock(Lock);
  Nodes[Names[Absolute(Current, path)]].Type = FileType::Link;
}

void MemoryHost::AddHardLink(const std::string& existing, const std::string& path) {
  const std::lock_guard<std::mutex> lock(Lock);
  // Throws when `existing` is missing, so a mistake in a test's setup shows at once.
  const uint64_t node = Names.at(Absolute(Current, existing));
  ++Nodes[node].Links;
  // Both names now lead to one node: bytes, mode, owner and attributes are shared, and Look
  // reports the same FileId for both.
  Names[Absolute(Current, path)] = node;
}

void MemoryHost::AddSpecial(const std::string& path, FileType type) {
  // Starts as an empty regular file, so that parents and ownership are handled in one place, and
  // then changes its type.
  AddFile(path, std::string(), 0666);
  const std::lock_guard<std::mutex> lock(Lock);
  Nodes[Names[Absolute(Current, path)]].Type = type;
}

void MemoryHost::SetOwner(const std::string& path, uint32_t owner, uint32_t group) {
  const std::lock_guard<std::mutex> lock(Lock);
  // A missing path throws here, where indexing Names would quietly add it.
  Node& node = Nodes[Names.at(Absolute(Current, path))];
  node.Owner = owner;
  node.Group = group;
}

void MemoryHost::SetMode(const std::string& path, uint32_t mode) {
  const std::lock_guard<std::mutex> lock(Lock);
  Nodes[Names.at(Absolute(Current, path))].Mode = mode;
}

void MemoryHost::AddAttribute(const std::string& path, const std::string& name,
                              const std::string& value) {
  const std::lock_guard<std::mutex> lock(Lock);
  Nodes[Names.at(Absolute(Current, path))].Attributes[name] = value;
}

void MemoryHost::SetEnvironment(const std::string& name, const std::string& value) {
  const std::lock_guard<std::mutex> lock(Lock);
  Environment[name] = value;
}

void MemoryHost::SetCurrentFolder(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(Lock);
  // A relative folder is taken from the previous current one. Whether it exists is not checked.
  Current = Absolute(Current, folder);
}

void MemoryHost::SetUser(uint32_t user, uint32_t group) {
  const std::lock_guard<std::mutex> lock(Lock);
  // Nodes made earlier keep their owner. The new user counts for later permission checks and for
  // the owner of nodes made from now on.
  User = user;
  UserGroup = group;
}

bool MemoryHost::Exists(const std::string& path) {
  const std::lock_guard<std::mutex> lock(Lock);
  // A link counts as existing even when its target does not.
  return Names.count(Absolute(Current, path)) != 0;
}

std::string MemoryHost::FileBytes(const std::string& path) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = Names.find(Absolute(Current, path));
  // For a link this is the target's spelling, and for a sparse file it is "", since neither its
  // holes nor its stored stretches are in Bytes.
  return found == Names.end() ? std::string() : Nodes[found->second].Bytes;
}

std::map<std::string, std::string> MemoryHost::AttributesOf(const std::string& path) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = Names.find(Absolute(Current, path));
  return found == Names.end() ? std::map<std::string, std::string>()
                              : Nodes[found->second].Attributes;
}

std::set<std::string> MemoryHost::NamesIn(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(Lock);
  // The closing slash keeps "/board" from matching "/boards/x".
  const std::string prefix = Join(Absolute(Current, folder), "");
  std::set<std::string> names;
  for (auto at = Names.lower_bound(prefix); at != Names.end(); ++at) {
    // The map is sorted, so the paths that share the prefix stand together and the first one
    // without it ends the search.
    if (at->first.compare(0, prefix.size(), prefix) != 0) break;
    const std::string name = at->first.substr(prefix.size());
    // A further slash means an entry of a deeper folder. The empty name is the root itself, met
    // when the root is listed.
    if (!name.empty() && name.find('/') == std::string::npos) names.insert(name);
  }
  return names;
}

int MemoryHost::FolderReadCount() {
  const std::lock_guard<std::mutex> lock(Lock);
  // Counts listings actually made: a ReadFolder that was refused, or that `seen` stopped, is not
  // among them.
  return FolderReads;
}

int MemoryHost::RefusedForOpenFiles() {
  const std::lock_guard<std::mutex> lock(Lock);
  return OpenFilesRefusals;
}

int MemoryHost::OpenFiles() {
  const std::lock_guard<std::mutex> lock(Lock);
  // Counts the files of all threads together, unlike FilesCounted, which counts the calling
  // thread's table.
  return static_cast<int>(Files.size());
}

// --- The host ---

HostConventions MemoryHost::Conventions() {
  return HostConventions();
}

EntryFacts MemoryHost::Look(const std::string& path, LookAt how) {
  const std::lock_guard<std::mutex> lock(Lock);
  EntryFacts facts;
  // A failed walk gives "", which is no key of the map, so it ends as a missing entry with default
  // facts.
  const auto found = Names.find(Walk(Names, Nodes, Current, path, how != LookAt::Link));
  if (found == Names.end()) return facts;
  const Node& node = Nodes[found->second];
  facts.Kind = node.Type;
  facts.Length = LengthOf(node);
  facts.Volume = 1;
  // The node number serves as the file's identity, so two hard links show as one file and a
  // replaced file shows as a new one.
  facts.FileId = found->second;
  facts.Links = node.Links;
  facts.Owner = node.Owner;
  facts.Group = node.Group;
  facts.Mode = node.Mode;
  return facts;
}

bool MemoryHost::ReadFolder(const std::string& folder, std::string& names, EntryFacts& facts,
                            HostError& error, const FolderSeen& seen) {
  // Look takes the lock itself, so it has to come before the lock below.
  facts = Look(folder.empty() ? "." : folder, LookAt::Target);
  std::unique_lock<std::mutex> lock(Lock);
  error = HostError::Refused;
  // Listing a folder needs a free file too, so the limit is tested here although nothing is added
  // to Files.
  if (Faults.OpenFilesLimit >= 0 && FilesCounted() >= Faults.OpenFilesLimit) {
    ++OpenFilesRefusals;
    error = HostError::TooManyOpen;
    return false;
  }
  if (Faults.FolderReadFails != HostError::None) {
    error = Faults.FolderReadFails;
    return false;
  }
  // A missing entry and one that is no folder both give NotFound. A folder without read permission
  // keeps the Refused set above.
  if (facts.Kind != FileType::Folder) error = HostError::NotFound;
  if (facts.Kind != FileType::Folder || !Allowed(Nodes[facts.FileId], User, UserGroup, 4)) {
    return false;
  }
  error = HostError::None;
  if (seen) {
    // Asked as the host holds the folder open: the asker may take locks of
    // its own, and ask the host again.
    lock.unlock();
    // The asker needs no listing, which counts as success with `names` untouched.
    if (!seen(facts)) return true;
    lock.lock();
  }
  ++FolderReads;
  // Walked again and not taken from before, since the tree may have changed while the lock was
  // free.
  std::string prefix = Walk(Names, Nodes, Current, folder.empty() ? "." : folder, true);
  prefix = Join(prefix, "");
  std::vector<std::pair<uint64_t, std::string>> listed;  // node and name
  for (auto at = Names.lower_bound(prefix); at != Names.end(); ++at) {
    if (at->first.compare(0, prefix.size(), prefix) != 0) break;
    std::string name = at->first.substr(prefix.size());
    if (name.empty() || name.find('/') != std::string::npos) continue;
    // The node number stands first in the pair, so sorting the pairs puts the entries in the order
    // their nodes were made. Unsorted, they come in name order from the map.
    listed.emplace_back(at->second, std::move(name));
  }
  // Nodes are numbered in the order they are made.
  if (ListsInOrderMade) std::stable_sort(listed.begin(), listed.end());
  for (const auto& [node, name] : listed) {
    // Each entry is a mark, the name and a NUL, appended to what `names` already holds.
    names.push_back(Nodes[node].Type == FileType::RegularFile ? RegularFileMark : OtherEntryMark);
    names.append(name).push_back('\0');
  }
  return true;
}

bool MemoryHost::ReadFolderAndHold(const std::string& folder, std::string& names, EntryFacts& facts,
                                   HostError& error, const FolderSeen& seen, int& kept) {
  kept = -1;
  if (!ReadFolder(folder, names, facts, error, seen)) return false;
  HostError held = HostError::None;
  // Failing to hold the folder does not spoil the listing: the result is still true, `kept` stays
  // -1 and the error is dropped.
  kept = OpenFolder(folder, held);
  return true;
}

std::string MemoryHost::LinkTarget(const std::string& path) {
  const std::lock_guard<std::mutex> lock(Lock);
  // Gives the path at the end of all links, not the text of the first one, and "" when nothing
  // exists there.
  const std::string target = Walk(Names, Nodes, Current, path, true);
  return Names.count(target) != 0 ? target : std::string();
}

// Names are matched as spelled, as on POSIX.
std::string MemoryHost::NameOnDisk(const std::string& path) {
  if (Look(path, LookAt::Link).Kind == FileType::None) return std::string();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned as
  // the name.
  return path.substr(path.rfind('/') + 1);
}

NameRefusal MemoryHost::RefusedName(const std::string&) {
  return NameRefusal::None;
}

bool MemoryHost::MayAccess(const std::string& path, Permission what) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = Names.find(Walk(Names, Nodes, Current, path, true));
  if (found == Names.end()) return false;
  const Node& node = Nodes[found->second];
  switch (what) {
    case Permission::Read:
      return Allowed(node, User, UserGroup, 4);
    case Permission::Write:
      return Allowed(node, User, UserGroup, 2);
    case Permission::MakeFiles:
      // Making an entry takes write and search permission on the folder together, the same pair
      // that Open asks for before it creates.
      return Allowed(node, User, UserGroup, 2) && Allowed(node, User, UserGroup, 1);
    case Permission::Search:
      return Allowed(node, User, UserGroup, 1);
  }
  return false;
}

bool MemoryHost::MayGiveOwnerAndGroup(uint32_t owner, uint32_t group) {
  const std::lock_guard<std::mutex> lock(Lock);
  // The same rule that GiveOwnerAndMode applies, so the answer here foretells that call unless a
  // fault is set.
  return User == 0 || (owner == User && group == UserGroup);
}

bool MemoryHost::HeldOpen(const std::string&) {
  // Open files do not hinder anything here: Rename and Remove do not look at them.
  return false;
}

std::string MemoryHost::CurrentFolder() {
  const std::lock_guard<std::mutex> lock(Lock);
  return Current;
}

void MemoryHost::SetDriveState(char letter, DriveState state) {
  const std::lock_guard<std::mutex> lock(Lock);
  Drives[letter] = state;
}

DriveState MemoryHost::DriveStateOf(char letter) {
  const std::lock_guard<std::mutex> lock(Lock);
  // Letters are matched as given, so 'c' and 'C' are two drives. One that was not set is absent.
  const auto found = Drives.find(letter);
  return found == Drives.end() ? DriveState::Absent : found->second;
}

std::string MemoryHost::EnvironmentValue(const std::string& name) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = Environment.find(name);
  return found == Environment.end() ? std::string() : found->second;
}

long MemoryHost::ProcessId() {
  return 4242;
}

void MemoryHost::AddProcess(long processId) {
  const std::lock_guard<std::mutex> lock(Lock);
  Processes.insert(processId);
}

bool MemoryHost::ProcessEnded(long processId) {
  const std::lock_guard<std::mutex> lock(Lock);
  // Any positive number that was not added counts as ended, except the host's own 4242. Zero and
  // negative numbers are no process and do not count as ended.
  return processId > 0 && processId != 4242 && Processes.count(processId) == 0;
}

int MemoryHost::FilesLeftToOpen(int enough) {
  const std::lock_guard<std::mutex> lock(Lock);
  if (Faults.OpenFilesLimit < 0) return enough;
  // With a limit of 10 and 7 files open, 3 are left: asked for 5 the answer is 3, asked for 2 it
  // is 2. `enough` must not be negative, as clamp needs its bounds in order.
  return std::clamp(Faults.OpenFilesLimit - FilesCounted(), 0, enough);
}

int MemoryHost::Open(const std::string& path, OpenFor what, HostError& error) {
  const std::lock_guard<std::mutex> lock(Lock);
  // The returns below that set no error of their own report this one.
  error = HostError::Refused;
  // Compared with the path as the caller spelled it, before any link or relative part is resolved.
  if (Faults.Refused.count(path) != 0) return -1;
  if (Faults.OpenFilesLimit >= 0 && FilesCounted() >= Faults.OpenFilesLimit) {
    ++OpenFilesRefusals;
    error = HostError::TooManyOpen;
    return -1;
  }
  // Creating does not follow a link in the last place, so even a dangling link there gives Exists
  // and no file is made at its target.
  const bool creates = what == OpenFor::CreateForReading || what == OpenFor::CreateBeside;
  const std::string reached =
      Walk(Names, Nodes, Current, path, !creates && what != OpenFor::ReadingNoLink);
  if (reached.empty()) {
    error = HostError::NotFound;
    return -1;
  }
  auto found = Names.find(reached);
  if (creates) {
    if (found != Names.end()) {
      error = HostError::Exists;
      return -1;
    }
    const auto parent = Names.find(ParentOf(reached));
    if (parent == Names.end() || Nodes[parent->second].Type != FileType::Folder) {
      error = HostError::NotFound;
      return -1;
    }
    const Node& folder = Nodes[parent->second];
    if (!Allowed(folder, User, UserGroup, 2) || !Allowed(folder, User, UserGroup, 1)) return -1;
    Node file;
    file.Owner = User;
    file.Group = UserGroup;
    file.Links = 1;
    Nodes[NextNode] = file;
    // `found` now points to the new name, so the rest treats new and existing files alike.
    found = Names.emplace(reached, NextNode++).first;
  } else if (found == Names.end()) {
    error = HostError::NotFound;
    return -1;
  }
  const Node& node = Nodes[found->second];
  // A link in the place of a file that may not be one (O_NOFOLLOW's ELOOP).
  if (what == OpenFor::ReadingNoLink && node.Type == FileType::Link) {
    error = HostError::Other;
    return -1;
  }
  // Rewriting stands in both lists and so needs both permissions.
  const bool reads =
      what == OpenFor::Reading || what == OpenFor::ReadingNoLink || what == OpenFor::Rewriting;
  const bool writes = what != OpenFor::Reading && what != OpenFor::ReadingNoLink &&
                      what != OpenFor::CreateForReading;
  // A file just created is not checked: its maker gets it open whatever its mode says, as on
  // POSIX.
  if (!creates && ((reads && !Allowed(node, User, UserGroup, 4)) ||
                   (writes && !Allowed(node, User, UserGroup, 2)))) {
    return -1;
  }
  if (writes && node.Type == FileType::Folder) return -1;
  // A FIFO without a reader refuses a writer that will not wait.
  if (what == OpenFor::Device && node.Type == FileType::Fifo && !Faults.FifoReaderStalls) {
    error = HostError::Other;
    return -1;
  }
  OpenFile file;
  file.Node = found->second;
  file.Writes = writes;
  // The default thread id stands for the table shared by threads that did not take their own.
  if (OwnFiles.count(std::this_thread::get_id()) != 0) file.Owner = std::this_thread::get_id();
  Files[NextFile] = file;
  error = HostError::None;
  // Numbers only go up, so one used after Close is not found instead of reaching a file opened
  // later.
  return NextFile++;
}

EntryFacts MemoryHost::Describe(int file) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end()) return EntryFacts();
  // Goes by the node and not the path, so the facts stay available after a rename or removal; a
  // file whose one name was removed shows 0 links.
  const uint64_t node = found->second.Node;
  EntryFacts facts;
  const Node& n = Nodes[node];
  facts.Kind = n.Type;
  facts.Length = LengthOf(n);
  facts.Volume = 1;
  facts.FileId = node;
  facts.Links = n.Links;
  facts.Owner = n.Owner;
  facts.Group = n.Group;
  facts.Mode = n.Mode;
  return facts;
}

int64_t MemoryHost::ReadSome(int file, int64_t offset, void* buffer, int64_t count) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end()) return -1;
  const Node& node = Nodes[found->second.Node];
  // Devices and FIFOs read as if at their end, while reading a folder is an error.
  if (node.Type != FileType::RegularFile) return node.Type == FileType::Folder ? -1 : 0;
  const int64_t size = LengthOf(node);
  if (offset >= size) return 0;
  // Cut at the end of the file: 10 bytes read from offset 8 with a count of 5 give 2.
  const int64_t got = std::min(count, size - offset);
  if (!node.Sparse) {
    std::memcpy(buffer, node.Bytes.data() + offset, static_cast<size_t>(got));
    return got;
  }
  char* const bytes = static_cast<char*>(buffer);
  // Holes are filled first, then each stored stretch is laid over them where it overlaps the read.
  std::memset(bytes, 0, static_cast<size_t>(got));
  for (const auto& [at, stored] : node.Stored) {
    const int64_t from = std::max(at, offset);
    // With "abcd" stored at 100 in a file of length 105, a read at 102 gets 3 bytes: the overlap
    // is 102 to 104, so "cd" is copied and the third byte stays 0.
    const int64_t to = std::min({at + static_cast<int64_t>(stored.size()), offset + got, size});
    if (from < to) {
      std::memcpy(bytes + (from - offset), stored.data() + (from - at),
                  static_cast<size_t>(to - from));
    }
  }
  return got;
}

bool MemoryHost::FindData(int file, int64_t offset, DataRange& data) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto open = FindFile(file);
  if (open == Files.end()) return false;
  const Node& node = Nodes[open->second.Node];
  const int64_t size = LengthOf(node);
  // The answer when no data follows: an empty range at the end of the file, or at `offset` if that
  // lies beyond. The branch for ordinary files keeps this End and moves Begin alone.
  data.Begin = data.End = std::max(offset, size);
  if (offset >= size) return true;
  if (!node.Sparse) {
    data.Begin = offset;
    return true;
  }
  // Stored stretches that touch are one stretch of data, as a file system
  // would keep them.
  bool found = false;
  for (const auto& [at, stored] : node.Stored) {
    const int64_t end = std::min(at + static_cast<int64_t>(stored.size()), size);
    // Passes over stretches that end before the offset, and those that are empty or lie wholly
    // past the file's length.
    if (end <= offset || end <= at) continue;
    if (!found) {
      found = true;
      data.Begin = std::max(at, offset);
      data.End = end;
    } else if (at > data.End) {
      // The stretches come sorted by offset, so the first gap ends the range. Stretches 0-4 and
      // 4-8 asked from 2 give 2-8, and one at 9 is left for the next call.
      break;
    } else {
      // A stretch may lie inside an earlier one, hence the larger of the two ends.
      data.End = std::max(data.End, end);
    }
  }
  return true;
}

int64_t MemoryHost::WriteSome(int file, int64_t offset, const char* data, int64_t count) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end() || !found->second.Writes) return -1;
  // The fault strikes once and then switches itself off. Set to 10, writes of 8 bytes give 8, then
  // 2, then -1, and the next one succeeds in full.
  if (Faults.WriteStopsAfter == 0) {
    Faults.WriteStopsAfter = -1;
    return -1;
  }
  int64_t n = count;
  if (Faults.WriteStopsAfter > 0) n = std::min(n, Faults.WriteStopsAfter);
  Node& node = Nodes[found->second.Node];
  if (node.Sparse) return -1;
  if (node.Type == FileType::RegularFile) {
    // A negative offset means the open file's own position, which moves on after the write; a
    // given offset leaves it alone.
    const int64_t at = offset < 0 ? found->second.Position : offset;
    const int64_t size = static_cast<int64_t>(node.Bytes.size());
    if (Faults.DiskRoom >= 0) {
      // Overwriting takes no room, only growth does. In a file of 10 bytes, 6 bytes at offset 8
      // grow it by 4; with room for 1, n falls to 3 and the room to 0.
      const int64_t growth = std::max<int64_t>(0, at + n - size);
      if (growth > Faults.DiskRoom) n -= growth - Faults.DiskRoom;
      if (n <= 0) return -1;
      Faults.DiskRoom -= std::max<int64_t>(0, at + n - size);
    }
    // Writing past the end fills the gap with zero bytes. Files that are not regular skip all this
    // and swallow the data.
    if (at + n > size) node.Bytes.resize(static_cast<size_t>(at + n));
    std::memcpy(node.Bytes.data() + at, data, static_cast<size_t>(n));
    if (offset < 0) found->second.Position = at + n;
  }
  if (Faults.WriteStopsAfter > 0) Faults.WriteStopsAfter -= n;
  return n;
}

int64_t MemoryHost::WriteWithin(int file, const char* data, int64_t count, int milliseconds) {
  {
    const std::lock_guard<std::mutex> lock(Lock);
    const auto found = FindFile(file);
    if (found == Files.end() || !found->second.Writes) return -1;
    // The wait is not kept: the reader would never have read.
    if (Nodes[found->second.Node].Type == FileType::Fifo && Faults.FifoReaderStalls) {
      static_cast<void>(milliseconds);
      return 0;
    }
  }
  // Called after the inner block has released the lock, which WriteSome takes again.
  return WriteSome(file, -1, data, count);
}

bool MemoryHost::SetLength(int file, int64_t length) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end() || !found->second.Writes) return false;
  Node& node = Nodes[found->second.Node];
  if (node.Sparse) {
    // Growth is a hole, and takes no room.
    node.Length = length;
    for (auto stored = node.Stored.begin(); stored != node.Stored.end();) {
      // Bytes beyond the new end must go, or they would show up again if the file later grew. A
      // stretch across the end is shortened.
      if (stored->first >= length) {
        stored = node.Stored.erase(stored);
        continue;
      }
      if (stored->first + static_cast<int64_t>(stored->second.size()) > length) {
        stored->second.resize(static_cast<size_t>(length - stored->first));
      }
      ++stored;
    }
    return true;
  }
  // Negative when the file shrinks, which gives room back: from 100 to 60 bytes with room for 5
  // leaves room for 45. A refused growth changes nothing.
  const int64_t growth = length - static_cast<int64_t>(node.Bytes.size());
  if (Faults.DiskRoom >= 0) {
    if (growth > Faults.DiskRoom) return false;
    Faults.DiskRoom -= growth;
  }
  node.Bytes.resize(static_cast<size_t>(length));
  return true;
}

bool MemoryHost::GiveOwnerAndMode(int file, const EntryFacts& like) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end()) return false;
  // The checks come before any change, so owner, group and mode are set together or not at all.
  if (User != 0 && (like.Owner != User || like.Group != UserGroup)) return false;
  if (Faults.OwnersFixed) return false;
  Node& node = Nodes[found->second.Node];
  node.Owner = like.Owner;
  node.Group = like.Group;
  node.Mode = like.Mode;
  return true;
}

bool MemoryHost::ReadAttributes(const std::string& path, std::vector<FileAttribute>& attributes) {
  const std::lock_guard<std::mutex> lock(Lock);
  attributes.clear();
  const auto found = Names.find(Walk(Names, Nodes, Current, path, true));
  if (found == Names.end()) return false;
  for (const auto& [name, value] : Nodes[found->second].Attributes) {
    attributes.push_back(FileAttribute{name, value});
  }
  return true;
}

// As Linux has it: the owner (or root) may set a file's user attributes and
// its ACL, only root the rest.
bool MemoryHost::SetAttribute(int file, const FileAttribute& attribute) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end() || Faults.AttributesRefused) return false;
  Node& node = Nodes[found->second.Node];
  // rfind with position 0 can match at the start alone, so this is a test for the prefix.
  const bool ownersOwn =
      attribute.Name.rfind("user.", 0) == 0 || attribute.Name.rfind("system.posix_acl_", 0) == 0;
  if (User != 0 && (node.Owner != User || !ownersOwn)) return false;
  node.Attributes[attribute.Name] = attribute.Value;
  return true;
}

bool MemoryHost::RemoveAttribute(int file, const std::string& name) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end() || Faults.AttributesRefused) return false;
  // Also false when the file had no attribute of that name.
  return Nodes[found->second.Node].Attributes.erase(name) != 0;
}

bool MemoryHost::Sync(int file) {
  const std::lock_guard<std::mutex> lock(Lock);
  return FindFile(file) != Files.end() && !Faults.SyncFails;
}

LockOutcome MemoryHost::LockFile(int file) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end() || !found->second.Writes) return LockOutcome::NoLocks;
  if (Faults.NoLocks) return LockOutcome::NoLocks;
  for (const auto& [fd, open] : Files) {
    // The lock belongs to the open file and conflicts by node, so a second opening of the same
    // file is Busy even in the same thread, or through another hard link. Files is searched
    // directly to see other threads' locks as well.
    if (fd != file && open.Node == found->second.Node && open.Locked) return LockOutcome::Busy;
  }
  found->second.Locked = true;
  return LockOutcome::Locked;
}

bool MemoryHost::LockedElsewhere(int file) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end()) return false;
  for (const auto& [fd, open] : Files) {
    if (fd != file && open.Node == found->second.Node && open.Locked) return true;
  }
  return false;
}

void MemoryHost::Pause(int milliseconds) {
  int pauses = 0;
  {
    const std::lock_guard<std::mutex> lock(Lock);
    // No time passes; the pause is only added up, so tests of long waits end at once.
    pauses = ++Pauses;
    Paused += milliseconds;
  }
  // Called without the lock, so the hook may use the host, for instance to close the file that the
  // paused code waits for.
  if (WhilePaused) WhilePaused(pauses);
}

int64_t MemoryHost::PausedFor() {
  const std::lock_guard<std::mutex> lock(Lock);
  return Paused;
}

bool MemoryHost::Close(int file) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = FindFile(file);
  if (found == Files.end()) return false;
  // A lock held through this open file goes with it, while the node stays.
  Files.erase(found);
  return true;
}

int MemoryHost::OpenFolder(const std::string& folder, HostError& error) {
  const std::lock_guard<std::mutex> lock(Lock);
  error = HostError::TooManyOpen;
  if (Faults.OpenFilesLimit >= 0 && FilesCounted() >= Faults.OpenFilesLimit) {
    ++OpenFilesRefusals;
    return -1;
  }
  const std::string reached = Walk(Names, Nodes, Current, folder.empty() ? "." : folder, true);
  const auto found = Names.find(reached);
  error = HostError::NotFound;
  if (reached.empty() || found == Names.end()) return -1;
  const Node& node = Nodes[found->second];
  error = HostError::Refused;
  if (node.Type != FileType::Folder) return -1;
  // Holding a folder asks for search permission only; listing it through ReadFolder asks for read.
  if (!Allowed(node, User, UserGroup, 1)) return -1;
  OpenFile file;
  file.Node = found->second;
  // The path with links already followed. Being filled in also marks this entry as a folder that
  // OpenIn and LookIn accept, since Open leaves it empty.
  file.Folder = reached;
  if (OwnFiles.count(std::this_thread::get_id()) != 0) file.Owner = std::this_thread::get_id();
  Files[NextFile] = file;
  error = HostError::None;
  return NextFile++;
}

int MemoryHost::OpenIn(int folder, const std::string& name, OpenFor what, HostError& error) {
  std::string path;
  {
    const std::lock_guard<std::mutex> lock(Lock);
    const auto found = FindFile(folder);
    error = HostError::Other;
    if (found == Files.end() || found->second.Folder.empty()) return -1;
    // The full path goes on to Open, so a refusal set in Faults must be spelled from the root to
    // match here.
    path = Join(found->second.Folder, name);
  }
  return Open(path, what, error);
}

EntryFacts MemoryHost::LookIn(int folder, const std::string& name, LookAt how) {
  std::string path;
  {
    const std::lock_guard<std::mutex> lock(Lock);
    const auto found = FindFile(folder);
    // A number that is no held folder gives the same default facts as a missing entry.
    if (found == Files.end() || found->second.Folder.empty()) return EntryFacts();
    path = Join(found->second.Folder, name);
  }
  return Look(path, how);
}

bool MemoryHost::TakeOwnFiles() {
  const std::lock_guard<std::mutex> lock(Lock);
  if (!OwnFilesForThreads) return false;
  // From here on the thread has a table of its own: files it opened before belong to the shared
  // one and are no longer found for it, and its open files are counted against the limit
  // separately.
  OwnFiles.insert(std::this_thread::get_id());
  return true;
}

// The caller must hold the lock. Every call that takes a file number comes through here, so a file
// of another table looks closed to the caller.
std::map<int, MemoryHost::OpenFile>::iterator MemoryHost::FindFile(int file) {
  const auto found = Files.find(file);
  if (found == Files.end()) return found;
  const std::thread::id thread = std::this_thread::get_id();
  const std::thread::id table = OwnFiles.count(thread) != 0 ? thread : std::thread::id();
  if (found->second.Owner == table) return found;
  // Counted so that a test can tell use of another table's file from use of a number that is not
  // open at all.
  ++ForeignUses;
  return Files.end();
}

int MemoryHost::FilesCounted() {
  const std::thread::id thread = std::this_thread::get_id();
  const std::thread::id table = OwnFiles.count(thread) != 0 ? thread : std::thread::id();
  int counted = 0;
  // The comparison adds 1 or 0. The caller must hold the lock, as for FindFile.
  for (const auto& [fd, open] : Files) counted += open.Owner == table;
  return counted;
}

int MemoryHost::ForeignFileUses() {
  const std::lock_guard<std::mutex> lock(Lock);
  return ForeignUses;
}

RenameResult MemoryHost::Rename(const std::string& from, const std::string& to) {
  const std::lock_guard<std::mutex> lock(Lock);
  // Links in the last place are not followed on either side: a link is itself moved or replaced,
  // not the file it leads to.
  const std::string source = Walk(Names, Nodes, Current, from, false);
  const std::string target = Walk(Names, Nodes, Current, to, false);
  const auto moved = Names.find(source);
  const auto parent = Names.find(ParentOf(target));
  if (moved == Names.end() || target.empty() || parent == Names.end() ||
      Nodes[parent->second].Type != FileType::Folder) {
    return RenameResult::Failed;
  }
  const auto old = Names.find(target);
  if (old != Names.end()) {
    if (Nodes[old->second].Type == FileType::Folder) return RenameResult::Failed;
    // The replaced file loses this name, but its node stays for other links and for those who have
    // it open.
    --Nodes[old->second].Links;
  }
  // Read before the erase, which makes `moved` unusable.
  const uint64_t node = moved->second;
  Names.erase(moved);
  Names[target] = node;
  return RenameResult::Placed;
}

bool MemoryHost::Remove(const std::string& path) {
  const std::lock_guard<std::mutex> lock(Lock);
  const auto found = Names.find(Walk(Names, Nodes, Current, path, false));
  if (found == Names.end() || Nodes[found->second].Type == FileType::Folder) return false;
  // Open files still reach the node by its number and can go on reading it.
  --Nodes[found->second].Links;
  Names.erase(found);
  return true;
}

void MemoryHost::AddUnmountedMountPoint(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(Lock);
  UnmountedMountPoints.insert(folder);
}

bool MemoryHost::MountPointNotMounted(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(Lock);
  // Folders are matched as spelled when they were added; neither call makes them absolute.
  return UnmountedMountPoints.count(folder) != 0;
}
