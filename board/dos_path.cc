#include "board/dos_path.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/replace_file.h"
#include "platform/host.h"
#include "platform/host_path.h"

namespace {

// --- Names ignoring letter case ---

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char FoldCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names are compared ignoring case eight bytes at a time: a board's folder
// may hold 32,766 listings, sorted once and searched for every one.
constexpr uint64_t EveryByte = 0x0101010101010101u;
constexpr uint64_t HighBits = EveryByte * 0x80;

// The eight bytes of `bytes` with a..z made A..Z.
uint64_t FoldedBytes(uint64_t bytes) {
  const uint64_t low = bytes & ~HighBits;
  const uint64_t fromA = low + EveryByte * (0x80 - 'a');      // high bit: 'a' or more
  const uint64_t pastZ = low + EveryByte * (0x80 - 'z' - 1);  // high bit: past 'z'
  return bytes - ((fromA & ~pastZ & ~bytes & HighBits) >> 2);
}

uint64_t SwappedBytes(uint64_t bytes) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_bswap64(bytes);
#else
  uint64_t swapped = 0;
  for (int i = 0; i < 8; ++i, bytes >>= 8) swapped = (swapped << 8) | (bytes & 0xff);
  return swapped;
#endif
}

// The eight bytes at `at` upper-cased, as a number that orders them as
// strcmp does, with every byte after a NUL taken as NUL; `ended` tells
// whether a NUL is among them.
uint64_t FoldedWord(const char* at, bool& ended) {
  uint64_t bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  // The first byte lowest, whatever the machine.
  if constexpr (std::endian::native == std::endian::big) bytes = SwappedBytes(bytes);
  // The lowest high bit here is the first NUL's.
  const uint64_t nuls = (bytes - EveryByte) & ~bytes & HighBits;
  ended = nuls != 0;
  if (ended) bytes &= nuls ^ (nuls - 1);
  return SwappedBytes(FoldedBytes(bytes));
}

// CompareFolded from byte `from` on, the bytes before it equal.
int CompareFoldedFrom(const char* a, const char* b, size_t from) {
  for (size_t i = from;; i += 8) {
    bool ended = false;
    bool otherEnded = false;
    const uint64_t x = FoldedWord(a + i, ended);
    const uint64_t y = FoldedWord(b + i, otherEnded);
    if (x != y) return x < y ? -1 : 1;
    if (ended) return 0;
  }
}

// Compares two NUL-ended names ignoring case, bytes as unsigned values.
// Each has at least seven readable bytes after its NUL. The first eight
// bytes mostly tell.
inline int CompareFolded(const char* a, const char* b) {
  bool ended = false;
  bool otherEnded = false;
  const uint64_t x = FoldedWord(a, ended);
  const uint64_t y = FoldedWord(b, otherEnded);
  if (x != y) return x < y ? -1 : 1;
  return ended ? 0 : CompareFoldedFrom(a, b, 8);
}

// A name looked for in a folder: upper-cased and NUL-ended, with the room
// after it that CompareFolded reads.
class FoldedName {
 public:
  explicit FoldedName(std::string_view name) : Size(name.size()) {
    char* bytes = Inline;
    if (name.size() + 8 > sizeof Inline) {
      Long.resize(name.size() + 8);
      bytes = Long.data();
    }
    for (size_t i = 0; i < name.size(); ++i) bytes[i] = FoldCase(name[i]);
    std::memset(bytes + name.size(), 0, 8);
    Data = bytes;
  }
  FoldedName(const FoldedName&) = delete;
  FoldedName& operator=(const FoldedName&) = delete;
  const char* Bytes() const { return Data; }
  std::string Upper() const { return std::string(Data, Size); }

 private:
  char Inline[48];
  std::string Long;
  const char* Data = nullptr;
  size_t Size = 0;
};

// --- The run's folder index ---

// The first in bytewise order of the entries that differ only in case;
// `Several` when there are others.
struct FolderEntry {
  std::string First;
  bool Several = false;
  bool RegularFile = false;  // `First` was read from its folder as a regular file
};

// Folders of no more names than this are searched name by name, unsorted:
// a board of one listing per folder has thousands of them.
constexpr uint32_t FewNames = 8;

// The entries of one folder. A folder that could not be read (search
// permission only, say) has its names found only as spelled. The names read
// are kept in one string, found through offsets sorted by upper-cased name
// and then bytewise: a board's folder may hold 32,766 listings, and a map of
// strings would take ten times the room.
//
// Once kept in the index the names read never change, and are looked at
// without the index's lock; the names the run made are kept under it.
struct FolderEntries {
  bool Read = false;
  // The names read, each after its mark and followed by a NUL; then eight
  // NULs, for CompareFolded.
  std::string Names;
  uint32_t Count = 0;            // how many names Names holds
  std::vector<uint32_t> Sorted;  // offsets of the names (past their marks); none for FewNames
  // The names the run made, by upper-cased name; AnyCreated once there is
  // one, so that a lookup takes the lock only then.
  std::unordered_map<std::string, FolderEntry> Created;
  std::atomic<bool> AnyCreated = false;
};

struct IndexShare;

// A folder of the index as one lookup meets it: its key (IndexKey) and the
// share of the index that finds it by that key, and its entries once they
// are known.
struct FolderPlace {
  bool Keyed = false;
  std::string Key;
  IndexShare* Share = nullptr;
  FolderEntries* Entries = nullptr;
  // Entries was asked for and not found while the share had kept this many
  // spellings: until it keeps another, there is nothing to ask.
  bool Asked = false;
  uint64_t SpellingsSeen = 0;
  size_t Next = 0;  // where the last search of Entries' sorted names ended
};

// The folder part of the last path that a thread resolved: a board's
// listings sit in a few folders, mostly one after another in the same, and
// a hit skips resolving the folder's components. The folder that holds it
// is kept too, for the next folder beside it.
struct alignas(64) FolderMemo {
  std::mutex Lock;
  std::atomic<std::thread::id> Owner;  // the thread that took it; none while free
  bool Valid = false;
  PathRoute Route = PathRoute::Relative;
  std::string DriveRoot;     // DriveMapping: the mapped folder
  std::string Root;          // the folder HostFolder starts from (see ResolvedPath::DriveRoot)
  std::string Folder;        // the folder part as given, "/" separated
  std::string HostFolder;    // as the host spells it
  bool CaseDiffers = false;  // a component of it was found in another case
  FolderPlace Place;         // of HostFolder
  size_t ParentLength = 0;   // HostFolder's first ParentLength bytes name ParentPlace's folder
  FolderPlace ParentPlace;
};

// A thread takes a memo of its own, while there is one free; more than a
// run has threads. Past them, threads share a memo (which is safe, only
// slower).
constexpr size_t MemoSlots = 16;

using FolderIdentity = std::pair<uint64_t, uint64_t>;  // volume and file id

struct IdentityHash {
  size_t operator()(const FolderIdentity& identity) const {
    return static_cast<size_t>((identity.second * 0x9E3779B97F4A7C15u) ^ identity.first);
  }
};

// A share of the index: the folders whose spellings, and whose identities,
// fall to it by their hash, so that threads that look at different folders
// seldom wait for the same lock. A thread holds one share's lock at a time.
struct alignas(64) IndexShare {
  std::mutex Lock;
  std::unordered_map<std::string, FolderEntries*> Spellings;
  std::atomic<uint64_t> SpellingsKept = 0;  // how many Spellings has had
  std::unordered_map<FolderIdentity, FolderEntries*, IdentityHash> Identities;
  std::vector<std::unique_ptr<FolderEntries>> Folders;  // those kept here first
  // The folders (by spelling, or by identity) that a thread reads just now:
  // another thread that wants one waits for it rather than read it too.
  std::vector<const std::string*> SpellingsBeingRead;  // each the reader's own
  std::vector<FolderIdentity> IdentitiesBeingRead;
  std::condition_variable FolderRead;
};

constexpr size_t IndexShares = 16;

}  // namespace

// A folder is known by its identity (volume and file id), whatever path
// reaches it: the share of its identity holds its entries, the share of
// each spelling (the folder as an absolute host path ending in "/") finds
// them. A folder that cannot be looked at has no identity, and is known by
// its spelling alone.
//
// The index is shared: the scan's workers resolve listing paths while the
// run does. No lock is held while the host is asked: a folder is read, and
// its names sorted, outside them, while a mark tells others that want the
// same folder to wait for it. Entries once kept are never removed, so that
// a pointer to them stays valid; the names read in them never change.
// `Lock` guards the rest: the names the run made, and what is asked for
// once a run.
struct FolderIndexState {
  std::array<IndexShare, IndexShares> Shares;
  // Whether any spelling has been kept: a board in matching case keeps
  // none. Whether a folder has been known by its identity: until one has, a
  // file made is in no folder read through another spelling. Each is set
  // once; these and the facts below are read by every lookup, and share no
  // cache line with what threads write.
  alignas(64) std::atomic<bool> AnySpellingKept = false;
  std::atomic<bool> AnyIdentity = false;
  std::mutex Lock;
  // The current folder, asked for once: a run never changes it, and it
  // resolves a path for every listing. Set once, then read without the lock.
  std::atomic<bool> CurrentFolderKnown = false;
  std::string CurrentFolder;
  // The drive mappings (Variable, Value, Folder; Folder "" for none), asked
  // for once for every letter. A letter is settled once the host has been
  // asked what it needs (Reach); from then on Drives[letter] stays as it is
  // and is read without the lock.
  std::atomic<bool> MappingsKnown = false;
  int MappedDrives = 0;  // how many letters are mapped
  std::array<DriveFacts, 26> Drives;
  std::array<std::atomic<bool>, 26> DriveSettled{};
  std::atomic<char> BoardDrive = 'C';
  // On a host that matches names in any letter case: folders as written
  // (ending in a separator), each as the disk spells it.
  std::unordered_map<std::string, std::string> SpelledFolders;
  // What a lookup uses for a folder whose read failed in a way that may pass
  // (too many open files, say): no names, and kept for no spelling or
  // identity, so that the next lookup reads the folder again.
  FolderEntries NotReadNow;
  std::array<FolderMemo, MemoSlots> Memos;
};

namespace {

// A name that matched several entries of its folder, in different cases.
struct NamesInCases {
  std::string Folder;  // "" or ending in "/"
  std::vector<std::string> Names;
  std::string Taken;
};

// One lookup in the index; it takes the index's lock where it needs it.
struct Lookup {
  FolderIndexState& Index;
  Host& OnHost;
  const std::string& Current;  // the run's current folder
  // Why a folder on the way could not be read just now, when FailureMayPass.
  HostError FolderNotRead = HostError::None;
  // Where given, every name of the path that matches several entries is
  // noted here, and every folder on the way is read to tell.
  std::vector<NamesInCases>* Several = nullptr;
};

// What `path` stands for, links not followed.
FileType TypeOf(Lookup& at, const std::string& path, LookAt how = LookAt::Link) {
  return at.OnHost.Look(path, how).Kind;
}

// The index key of `folder` (a host path, "" or ending in "/").
// "." components and repeated separators are left out, so that one folder
// spelled in such ways is read once; ".." stays, as a link may lead it
// anywhere.
std::string IndexKey(const std::string& current, const std::string& folder) {
  std::string key;
  if (folder.empty() || folder[0] != '/') {
    // Without a name for the current folder the relative spelling has to do.
    key.reserve(current.size() + 1 + folder.size());
    if (!current.empty()) key.append(current).push_back('/');
  } else {
    key.reserve(folder.size());
  }
  // Mostly there is nothing to leave out.
  if (folder.find('.') == std::string::npos && folder.find("//") == std::string::npos) {
    return key.append(folder);
  }
  for (size_t i = 0; i < folder.size(); ++i) {
    if (folder[i] == '/' && !key.empty() && key.back() == '/') continue;
    if (folder[i] == '.' && (key.empty() || key.back() == '/') &&
        (i + 1 == folder.size() || folder[i + 1] == '/')) {
      ++i;
      continue;
    }
    key += folder[i];
  }
  return key;
}

IndexShare& ShareOf(FolderIndexState& index, const std::string& key) {
  return index.Shares[std::hash<std::string>()(key) % IndexShares];
}

IndexShare& ShareOf(FolderIndexState& index, const FolderIdentity& identity) {
  return index.Shares[(IdentityHash()(identity) >> 32) % IndexShares];
}

// A place for `folder` with its key.
FolderPlace PlaceOf(Lookup& at, const std::string& folder) {
  FolderPlace place;
  place.Key = IndexKey(at.Current, folder);
  place.Share = &ShareOf(at.Index, place.Key);
  place.Keyed = true;
  return place;
}

// Adds `name`, made by the run, to `entries`; the caller holds the lock.
void AddCreatedEntry(FolderEntries& entries, std::string name) {
  std::string folded = name;
  for (char& c : folded) c = FoldCase(c);
  auto [place, fresh] = entries.Created.try_emplace(std::move(folded));
  FolderEntry& entry = place->second;
  entries.AnyCreated.store(true, std::memory_order_release);
  if (fresh) {
    entry.First = std::move(name);
    return;
  }
  if (name == entry.First) return;
  entry.Several = true;
  // std::string orders its bytes as unsigned values.
  if (name < entry.First) entry.First = std::move(name);
}

const char* NameAt(const FolderEntries& entries, uint32_t offset) {
  return entries.Names.data() + offset;
}

// The table of a folder's names just read into `entries.Names`, for
// FindFolded: built before the entries are kept, outside the lock.
void IndexNames(FolderEntries& entries) {
  std::string& names = entries.Names;
  const size_t end = names.size();
  entries.Count = static_cast<uint32_t>(std::count(names.begin(), names.end(), '\0'));
  names.append(8, '\0');
  // The room left over matters only in a large folder.
  if (names.capacity() - names.size() > 256) names.shrink_to_fit();
  if (entries.Count <= FewNames) return;
  // The names of a board's folder mostly share a beginning ("DIR00001",
  // "DIR00002"): each is sorted by the bytes after what they all share
  // first, as many as the bits of a number leave beside its offset (five
  // in a folder of 32,766 listings), and compared in full only where those
  // are the same.
  const char* first = names.data() + 1;
  size_t shared = std::strlen(first);
  for (size_t at = 1; at < end; at = names.find('\0', at) + 2) {
    size_t same = 0;
    while (same < shared && FoldCase(names[at + same]) == FoldCase(first[same])) ++same;
    shared = same;
  }
  const uint64_t offsets = (uint64_t{1} << std::bit_width(end)) - 1;  // the bits an offset takes
  std::vector<uint64_t> keyed;
  keyed.reserve(entries.Count);
  for (size_t at = 1; at < end; at = names.find('\0', at) + 2) {
    bool ended = false;
    const uint64_t word = FoldedWord(names.data() + at + shared, ended);
    keyed.push_back((word & ~offsets) | at);
  }
  std::sort(keyed.begin(), keyed.end(), [&entries, offsets](uint64_t a, uint64_t b) {
    if (((a ^ b) & ~offsets) != 0) return a < b;
    const char* x = NameAt(entries, static_cast<uint32_t>(a & offsets));
    const char* y = NameAt(entries, static_cast<uint32_t>(b & offsets));
    const int folded = CompareFolded(x, y);
    // strcmp orders bytes as unsigned values, as std::string does.
    return folded != 0 ? folded < 0 : std::strcmp(x, y) < 0;
  });
  entries.Sorted.reserve(entries.Count);
  for (const uint64_t key : keyed) entries.Sorted.push_back(static_cast<uint32_t>(key & offsets));
}

// Calls `each` with every name of `entries` that `name` matches ignoring
// case: the sorted ones in order, a few unsorted ones as they were read.
template <typename Each>
void ForEachMatch(const FolderEntries& entries, const FoldedName& name, Each each,
                  size_t* next = nullptr) {
  if (entries.Sorted.empty()) {
    const char* at = entries.Names.data() + 1;
    for (uint32_t i = 0; i < entries.Count; ++i) {
      if (CompareFolded(at, name.Bytes()) == 0) each(at);
      at += std::strlen(at) + 2;
    }
    return;
  }
  // One search: the names that match follow the first one, and there is
  // seldom more than one. A board's rows mostly name a folder's listings in
  // order: where given, `next` tells where the last search ended, and the
  // name there is tried first.
  const auto sorted = entries.Sorted.begin();
  const auto before = [&](uint32_t offset) {
    return CompareFolded(NameAt(entries, offset), name.Bytes()) < 0;
  };
  auto match = entries.Sorted.end();
  if (next != nullptr && *next < entries.Sorted.size() && !before(sorted[*next]) &&
      (*next == 0 || before(sorted[*next - 1]))) {
    match = sorted + static_cast<std::ptrdiff_t>(*next);
  } else {
    match = std::partition_point(sorted, entries.Sorted.end(), before);
  }
  for (; match != entries.Sorted.end(); ++match) {
    const char* at = NameAt(entries, *match);
    if (CompareFolded(at, name.Bytes()) != 0) break;
    each(at);
  }
  if (next != nullptr) *next = static_cast<size_t>(match - sorted);
}

// The entry that `name` matches ignoring case, among the names read and
// those created; false when none does.
bool FindFolded(FolderIndexState& index, const FolderEntries& entries, std::string_view name,
                FolderEntry& match, size_t* next) {
  const FoldedName folded(name);
  bool found = false;
  // The names that differ only in case sort bytewise: the first is first.
  ForEachMatch(
      entries, folded,
      [&](const char* entry) {
        if (found) {
          match.Several = true;
          if (std::strcmp(entry, match.First.c_str()) >= 0) return;
        }
        match.First = entry;
        match.RegularFile = entry[-1] == RegularFileMark;
        found = true;
      },
      next);
  if (!entries.AnyCreated.load(std::memory_order_acquire)) return found;
  const std::lock_guard<std::mutex> lock(index.Lock);
  const auto created = entries.Created.find(folded.Upper());
  if (created != entries.Created.end()) {
    if (!found) {
      match = created->second;
    } else if (created->second.First != match.First) {
      match.Several = true;
      if (created->second.First < match.First) {
        match.First = created->second.First;
        match.RegularFile = false;
      }
    }
    match.Several = match.Several || created->second.Several;
    found = true;
  }
  return found;
}

// The folder's entries at `place` when the run has read them already, else
// null; asked again only once its share has kept another spelling since it
// last found none.
FolderEntries* KnownEntriesOf(Lookup& at, FolderPlace& place) {
  if (place.Entries != nullptr) return place.Entries;
  // A board in matching case has no folder kept at all.
  if (!at.Index.AnySpellingKept.load(std::memory_order_acquire)) return nullptr;
  IndexShare& share = *place.Share;
  const uint64_t kept = share.SpellingsKept.load(std::memory_order_acquire);
  if (place.Asked && place.SpellingsSeen == kept) return nullptr;
  const std::lock_guard<std::mutex> lock(share.Lock);
  const auto known = share.Spellings.find(place.Key);
  place.Entries = known == share.Spellings.end() ? nullptr : known->second;
  place.Asked = true;
  place.SpellingsSeen = kept;
  return place.Entries;
}

// Keeps `entries` for the spelling `key` in `share`, under its lock, unless
// it has some already: the entries it has.
FolderEntries* KeepSpelling(FolderIndexState& index, IndexShare& share, const std::string& key,
                            FolderEntries* entries) {
  entries = share.Spellings.emplace(key, entries).first->second;
  share.SpellingsKept.fetch_add(1, std::memory_order_release);
  if (!index.AnySpellingKept.load(std::memory_order_relaxed)) {
    index.AnySpellingKept.store(true, std::memory_order_release);
  }
  return entries;
}

bool BeingRead(const std::vector<const std::string*>& keys, const std::string& key) {
  return std::any_of(keys.begin(), keys.end(),
                     [&key](const std::string* read) { return *read == key; });
}

bool BeingRead(const std::vector<FolderIdentity>& identities, const FolderIdentity& identity) {
  return std::find(identities.begin(), identities.end(), identity) != identities.end();
}

// Ends the mark of `key` in `share`, under its lock, and wakes those that
// wait for it.
template <typename Key>
void EndReading(IndexShare& share, std::vector<Key>& keys, const Key& key) {
  keys.erase(std::find(keys.begin(), keys.end(), key));
  share.FolderRead.notify_all();
}

// The marks of the folder read that one thread has begun, ended when it is
// done with them, also when it runs out of memory on the way: a read left
// marked would hold every other thread that wants the folder for good.
struct FolderReading {
  IndexShare* SpellingShare = nullptr;  // the spelling's mark, while it holds
  const std::string* Key = nullptr;
  IndexShare* IdentityShare = nullptr;  // the identity's mark, while it holds
  FolderIdentity Identity;
  FolderReading() = default;
  FolderReading(const FolderReading&) = delete;
  FolderReading& operator=(const FolderReading&) = delete;
  void EndIdentity() {
    if (IdentityShare == nullptr) return;
    const std::lock_guard<std::mutex> lock(IdentityShare->Lock);
    EndReading(*IdentityShare, IdentityShare->IdentitiesBeingRead, Identity);
    IdentityShare = nullptr;
  }
  ~FolderReading() {
    EndIdentity();
    if (SpellingShare == nullptr) return;
    const std::lock_guard<std::mutex> lock(SpellingShare->Lock);
    EndReading(*SpellingShare, SpellingShare->SpellingsBeingRead, Key);
  }
};

// The entries of the folder at `place`, reached as `folder`: those already
// kept for its spelling or its identity, else read now. Each folder is read
// by one thread while others wait, or with `unlessBeingRead`, get null.
// `place` gets the entries once they are kept.
FolderEntries* ReadEntriesOf(Lookup& at, FolderPlace& place, const std::string& folder,
                             bool unlessBeingRead = false) {
  FolderIndexState& index = at.Index;
  const std::string& key = place.Key;
  IndexShare& spellings = *place.Share;
  FolderReading reading;
  {
    std::unique_lock<std::mutex> lock(spellings.Lock);
    while (BeingRead(spellings.SpellingsBeingRead, key)) {
      if (unlessBeingRead) return nullptr;
      spellings.FolderRead.wait(lock);
    }
    const auto known = spellings.Spellings.find(key);
    if (known != spellings.Spellings.end()) return place.Entries = known->second;
    spellings.SpellingsBeingRead.push_back(&key);
    reading.SpellingShare = &spellings;
    reading.Key = &key;
  }

  // The folder is known by the identity of the folder opened: the entries
  // of another spelling of it are taken, and its names are not read again.
  FolderEntries* kept = nullptr;
  // One pointer for the function to hold, which it does without allocating.
  struct {
    FolderIndexState& Index;
    FolderReading& Reading;
    FolderEntries*& Kept;
  } read{index, reading, kept};
  const FolderSeen seen = [&read](const EntryFacts& facts) {
    if (facts.Kind != FileType::Folder) return true;
    const FolderIdentity identity(facts.Volume, facts.FileId);
    IndexShare& identities = ShareOf(read.Index, identity);
    std::unique_lock<std::mutex> lock(identities.Lock);
    while (BeingRead(identities.IdentitiesBeingRead, identity)) identities.FolderRead.wait(lock);
    const auto same = identities.Identities.find(identity);
    if (same != identities.Identities.end()) {
      read.Kept = same->second;
      return false;
    }
    identities.IdentitiesBeingRead.push_back(identity);
    if (!read.Index.AnyIdentity.load()) read.Index.AnyIdentity.store(true);
    read.Reading.IdentityShare = &identities;
    read.Reading.Identity = identity;
    return true;
  };
  auto entries = std::make_unique<FolderEntries>();
  EntryFacts facts;
  HostError error = HostError::None;
  entries->Read = at.OnHost.ReadFolder(folder, entries->Names, facts, error, seen);
  if (kept == nullptr) {
    if (!entries->Read && FailureMayPass(error)) {
      // Says nothing about the folder: nothing is kept.
      at.FolderNotRead = error;
      return &index.NotReadNow;
    }
    IndexNames(*entries);
    if (facts.Kind == FileType::Folder) {
      const FolderIdentity identity(facts.Volume, facts.FileId);
      IndexShare& identities = ShareOf(index, identity);
      const std::lock_guard<std::mutex> lock(identities.Lock);
      // One that could not be opened may have been kept meanwhile through
      // another spelling.
      const auto same = identities.Identities.find(identity);
      if (same != identities.Identities.end()) {
        kept = same->second;
      } else {
        identities.Folders.push_back(std::move(entries));
        kept = identities.Folders.back().get();
        identities.Identities.emplace(identity, kept);
      }
      if (reading.IdentityShare != nullptr) {
        EndReading(identities, identities.IdentitiesBeingRead, identity);
        reading.IdentityShare = nullptr;
      }
    } else {
      const std::lock_guard<std::mutex> lock(spellings.Lock);
      spellings.Folders.push_back(std::move(entries));
      kept = spellings.Folders.back().get();
    }
  }
  reading.EndIdentity();
  {
    const std::lock_guard<std::mutex> lock(spellings.Lock);
    kept = KeepSpelling(index, spellings, key, kept);
    EndReading(spellings, spellings.SpellingsBeingRead, &key);
    reading.SpellingShare = nullptr;
  }
  place.Entries = kept;
  return kept;
}

// Notes every entry of `folder` that `name` matches ignoring case, and the
// one that was `taken`.
void NoteSeveralCases(Lookup& at, const FolderEntries& entries, const std::string& folder,
                      std::string_view name, const std::string& taken) {
  NamesInCases several{folder, {}, taken};
  const FoldedName folded(name);
  ForEachMatch(entries, folded, [&](const char* entry) { several.Names.emplace_back(entry); });
  if (entries.AnyCreated.load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> lock(at.Index.Lock);
    const auto created = entries.Created.find(folded.Upper());
    if (created != entries.Created.end()) several.Names.push_back(created->second.First);
  }
  std::sort(several.Names.begin(), several.Names.end());
  several.Names.erase(std::unique(several.Names.begin(), several.Names.end()), several.Names.end());
  at.Several->push_back(std::move(several));
}

// The entry of `folder` ("" for the current folder, else ending in "/"; its
// index entry at `place`) that `name` stands for: `name` itself when it
// exists as spelled, else the first entry in bytewise order that matches it
// ignoring letter case. False when there is none. A folder not read yet is
// read only when `name` does not exist as spelled, so that a board in
// matching case reads no folder at all; one reached through a name in
// another case (`readAtOnce`) is read without asking first, since the names
// below it are most likely in that case too. `regularFile`, where given,
// tells whether the entry was seen as a regular file of its own (no link)
// on the way.
bool FindEntry(Lookup& at, const std::string& folder, FolderPlace& place, std::string_view name,
               std::string& entry, bool readAtOnce = false, bool* regularFile = nullptr) {
  if (!place.Keyed) place = PlaceOf(at, folder);
  // "." and ".." are no entries a folder lists; they exist as spelled or not at all.
  const bool dots = name == "." || name == "..";
  // A question of every case needs the names of every folder on the way.
  readAtOnce = readAtOnce || at.Several != nullptr;
  // A name without letters has one spelling: it exists as spelled or not at
  // all, and is looked at rather than wait for its folder's names.
  const bool oneSpelling =
      at.Several == nullptr && std::none_of(name.begin(), name.end(), IsAsciiLetter);
  FolderEntries* entries = readAtOnce && !dots && place.Entries == nullptr
                               ? ReadEntriesOf(at, place, folder, oneSpelling)
                               : KnownEntriesOf(at, place);
  if (regularFile != nullptr) *regularFile = false;
  if (entries == nullptr || !entries->Read || dots) {
    const FileType kind = TypeOf(at, folder + std::string(name));
    if (kind != FileType::None) {
      entry = name;
      if (regularFile != nullptr) *regularFile = kind == FileType::RegularFile;
      return true;
    }
    if (dots || oneSpelling) return false;
    if (entries == nullptr) entries = ReadEntriesOf(at, place, folder);
  }
  FolderEntry match;
  if (!FindFolded(at.Index, *entries, name, match, &place.Next)) return false;
  entry = match.First;
  if (regularFile != nullptr) *regularFile = match.RegularFile;
  // Among several spellings the one written wins; it may not be the first.
  if (match.Several && match.First != name) {
    const FileType kind = TypeOf(at, folder + std::string(name));
    if (kind != FileType::None) {
      entry = name;
      if (regularFile != nullptr) *regularFile = kind == FileType::RegularFile;
    }
  }
  if (match.Several && at.Several != nullptr) NoteSeveralCases(at, *entries, folder, name, entry);
  return true;
}

bool FindEntry(Lookup& at, const std::string& folder, std::string_view name, std::string& entry) {
  FolderPlace place;
  return FindEntry(at, folder, place, name, entry);
}

// The folders that ResolveComponents passes: the place of its base going
// in, where known; the folder that holds its last name coming out.
struct FoldersPassed {
  FolderPlace Base;
  FolderPlace Last;
  size_t LastLength = 0;  // the result's first LastLength bytes name Last's folder
};

// `base` ("" or ending in "/") followed by the components of `rest`, each as
// the folder before it spells it. Separators are kept as they stand.
// `complete` tells whether every component was found, `caseDiffers` whether
// one was found in another letter case; `regularFile`, where given, whether
// the last was seen as a regular file of its own.
std::string ResolveComponents(Lookup& at, std::string base, std::string_view rest, bool& complete,
                              bool& caseDiffers, bool* regularFile = nullptr,
                              FoldersPassed* passed = nullptr) {
  complete = true;
  caseDiffers = false;
  if (regularFile != nullptr) *regularFile = false;
  const bool fromBase = rest.empty() || rest[0] != '/';
  FolderPlace place;
  if (passed != nullptr && fromBase && passed->Base.Keyed) place = std::move(passed->Base);
  // Where the last name begins: past the last separator but those that end `rest`.
  size_t lastName = rest.size();
  while (lastName > 0 && rest[lastName - 1] == '/') --lastName;
  while (lastName > 0 && rest[lastName - 1] != '/') --lastName;
  // The usual case on a board in matching case: the path exists as written,
  // and so does every folder on its way. Once the first folder has been read
  // the names come from the index instead, with no call to the host.
  if (at.Several == nullptr) {
    FolderPlace first =
        fromBase && place.Keyed ? std::move(place) : PlaceOf(at, fromBase ? base : "/");
    if (KnownEntriesOf(at, first) == nullptr) {
      std::string path = base + std::string(rest);
      const FileType kind = TypeOf(at, path);
      if (kind != FileType::None) {
        if (regularFile != nullptr) *regularFile = kind == FileType::RegularFile;
        if (passed != nullptr && fromBase && lastName == 0) {
          passed->Last = std::move(first);
          passed->LastLength = base.size();
        }
        return path;
      }
    }
    if (fromBase) place = std::move(first);
  }

  std::string path = std::move(base);
  bool folderExists = true;
  std::string entry;
  size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == '/') {
      path += '/';
      place = FolderPlace();
      ++i;
      continue;
    }
    size_t end = rest.find('/', i);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view name = rest.substr(i, end - i);
    bool* lastRegularFile = end == rest.size() ? regularFile : nullptr;
    if (folderExists && FindEntry(at, path, place, name, entry, caseDiffers, lastRegularFile)) {
      caseDiffers = caseDiffers || entry != name;
      if (passed != nullptr && i == lastName) {
        passed->Last = std::move(place);
        passed->LastLength = path.size();
      }
      path += entry;
    } else {
      // Nothing below a missing name can exist: the rest keeps its spelling.
      folderExists = false;
      path += name;
    }
    i = end;
  }
  complete = folderExists;
  return path;
}

// The drive root of a DOS-rooted path whose first component is `first`: the
// nearest of the current folder and its ancestors that holds an entry of
// that name in any letter case, ending in "/"; "/" where none does.
std::string AncestorDriveRoot(Lookup& at, std::string_view first) {
  if (first.empty()) return "/";
  // The folders looked in on the way are none of the path's own.
  std::vector<NamesInCases>* several = std::exchange(at.Several, nullptr);
  std::string folder = at.Current;
  std::string entry;
  bool found = false;
  while (!folder.empty() && folder != "/") {
    folder += '/';
    found = FindEntry(at, folder, first, entry);
    if (found) break;
    folder.resize(folder.size() - 1);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) break;
    folder.resize(slash);
  }
  at.Several = several;
  return found ? folder : "/";
}

// The folder that a drive variable's value names: batch files write
// `set LISTPAGE_DRIVE_D="C:\CDROM"` (cmd keeps the quotes) and
// `set LISTPAGE_DRIVE_D=C:\CDROM\ && ...` (the blank before "&&" is kept),
// so surrounding double quotes and trailing blanks are no part of it.
std::string MappedFolderOf(const std::string& value) {
  const auto withoutTrailingBlanks = [](std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  };
  std::string_view folder = withoutTrailingBlanks(value);
  if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
    folder = withoutTrailingBlanks(folder.substr(1, folder.size() - 2));
  }
  return std::string(folder);
}

size_t DriveIndex(char drive) {
  return static_cast<size_t>(FoldCase(drive) - 'A');
}

// The mapping of every letter by LISTPAGE_DRIVE_<letter>, the upper-case
// letter first; a Folder of "" when neither names one. Asked for once a run.
void LearnDriveMappings(Lookup& at) {
  FolderIndexState& index = at.Index;
  if (index.MappingsKnown.load(std::memory_order_acquire)) return;
  std::array<DriveFacts, 26> mappings;
  int mapped = 0;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    DriveFacts& facts = mappings[DriveIndex(drive)];
    facts.Letter = drive;
    for (const char form : {drive, static_cast<char>(drive - 'A' + 'a')}) {
      std::string name = "LISTPAGE_DRIVE_";
      name += form;
      std::string value = at.OnHost.EnvironmentValue(name);
      std::string folder = MappedFolderOf(value);
      if (folder.empty()) continue;
      facts.Variable = name;
      facts.Value = std::move(value);
      facts.Folder = std::move(folder);
      break;
    }
    mapped += !facts.Folder.empty();
  }
  const std::lock_guard<std::mutex> lock(index.Lock);
  if (index.MappingsKnown.load(std::memory_order_relaxed)) return;
  index.Drives = std::move(mappings);
  index.MappedDrives = mapped;
  index.MappingsKnown.store(true, std::memory_order_release);
}

// Asks the host what `drive` needs, once a run: whether a mapped drive's
// folder exists, and on a host with drive letters, the state of its own
// drive.
void SettleDrive(Lookup& at, char drive) {
  FolderIndexState& index = at.Index;
  const size_t letter = DriveIndex(drive);
  LearnDriveMappings(at);
  // The mapping stays as it is from now on; only Reach is set below.
  const std::string& folder = index.Drives[letter].Folder;
  DriveReach reach = DriveReach::NoDrive;
  if (!folder.empty()) {
    reach = TypeOf(at, folder, LookAt::Target) == FileType::Folder ? DriveReach::Mapped
                                                                   : DriveReach::NotReady;
  } else if (at.OnHost.Conventions().DriveLetters) {
    const DriveState state = at.OnHost.DriveStateOf(FoldCase(drive));
    reach = state == DriveState::Ready      ? DriveReach::HostDrive
            : state == DriveState::NotReady ? DriveReach::NotReady
                                            : DriveReach::NoSuchDrive;
  }
  const std::lock_guard<std::mutex> lock(index.Lock);
  if (index.DriveSettled[letter].load(std::memory_order_relaxed)) return;
  index.Drives[letter].Reach = reach;
  index.DriveSettled[letter].store(true, std::memory_order_release);
}

// What the run knows of `drive`: its mapping, and how its paths are reached.
DriveFacts DriveOf(Lookup& at, char drive) {
  FolderIndexState& index = at.Index;
  const size_t letter = DriveIndex(drive);
  if (!index.DriveSettled[letter].load(std::memory_order_acquire)) SettleDrive(at, drive);
  DriveFacts facts = index.Drives[letter];
  if (facts.Folder.empty() && !at.OnHost.Conventions().DriveLetters) {
    // The ancestor rule is a guess at where a drive lies: once the sysop
    // has said where drives are, it serves only the board's own.
    facts.Reach = index.MappedDrives == 0 || facts.Letter == index.BoardDrive.load()
                      ? DriveReach::AncestorRule
                      : DriveReach::NoSuchDrive;
  }
  return facts;
}

// A path from a drive's root with its "." and ".." components worked out as
// DOS does: ".." in the root stays in the root, so a path from a board's
// files never leaves its drive. The result has no leading separator (the
// drive root comes first), and keeps a trailing one; the root itself is "".
std::string WithinDrive(const HostConventions& host, const std::string& path) {
  size_t from = 0;
  while (from < path.size() && IsHostSeparator(host, path[from])) ++from;
  // Mostly there is nothing to work out: no "." or ".." and no empty name.
  bool plain = from == path.size() || path[from] != '.';
  for (size_t i = from; plain && i + 1 < path.size(); ++i) {
    plain = !IsHostSeparator(host, path[i]) ||
            (path[i + 1] != '.' && !IsHostSeparator(host, path[i + 1]));
  }
  if (plain) {
    std::string result = path.substr(from);
    for (char& c : result) {
      if (IsHostSeparator(host, c)) c = host.Separator;
    }
    return result;
  }
  std::string result;
  result.reserve(path.size());
  size_t start = 0;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !IsHostSeparator(host, path[end])) ++end;
    const std::string_view name = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // The names kept are joined by the host's separator alone.
      const size_t last = result.rfind(host.Separator);
      result.resize(last == std::string::npos ? 0 : last);
      continue;
    }
    if (!result.empty()) result += host.Separator;
    result += name;
  }
  if (!result.empty() && IsHostSeparator(host, path.back())) result += host.Separator;
  return result;
}

// The root of a mapped drive: its folder with one separator after it; a
// root of the host ("/", "D:\") stays as it is.
std::string MappedDriveRoot(const HostConventions& host, std::string folder) {
  while (folder.size() > 1 && IsHostSeparator(host, folder.back()) &&
         IsHostSeparator(host, folder[folder.size() - 2])) {
    folder.pop_back();
  }
  if (!IsHostSeparator(host, folder.back())) folder += host.Separator;
  return folder;
}

// Where the names of `path` that the board's path gave begin: past the
// mapped drive's folder, a drive ("C:"), a leading separator, or a UNC
// path's server and share.
size_t NamesStart(const HostConventions& host, const std::string& path,
                  const std::string& driveRoot) {
  if (!driveRoot.empty()) return driveRoot.size();
  size_t start = path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' ? 2 : 0;
  const auto separatorAt = [&](size_t i) {
    return i < path.size() && IsHostSeparator(host, path[i]);
  };
  if (start == 0 && separatorAt(0) && separatorAt(1)) {
    start = 2;
    for (int part = 0; part < 2; ++part) {
      while (start < path.size() && !separatorAt(start)) ++start;
      if (part == 0 && separatorAt(start)) ++start;
    }
  }
  while (separatorAt(start)) ++start;
  return start;
}

// On a host that matches names in any letter case itself: `path` with each
// name from `start` on as its folder spells it, up to the first that is not
// there, which keeps the spelling written, as does every name after it.
// "." and ".." stay as they are. A folder is asked for once a run.
std::string SpelledOnDisk(Lookup& at, const HostConventions& host, const std::string& path,
                          size_t start) {
  FolderIndexState& index = at.Index;
  size_t folderEnd = path.size();
  while (folderEnd > start && !IsHostSeparator(host, path[folderEnd - 1])) --folderEnd;
  std::string spelled;
  size_t done = start;
  if (folderEnd > start) {
    const std::lock_guard<std::mutex> lock(index.Lock);
    const auto known = index.SpelledFolders.find(path.substr(0, folderEnd));
    if (known != index.SpelledFolders.end()) {
      spelled = known->second;
      done = folderEnd;
    }
  }
  if (done == start) spelled = path.substr(0, start);
  while (done < path.size()) {
    if (IsHostSeparator(host, path[done])) {
      spelled += path[done++];
      if (done == folderEnd) {
        const std::lock_guard<std::mutex> lock(index.Lock);
        index.SpelledFolders.emplace(path.substr(0, folderEnd), spelled);
      }
      continue;
    }
    size_t end = done;
    while (end < path.size() && !IsHostSeparator(host, path[end])) ++end;
    const std::string name = path.substr(done, end - done);
    std::string onDisk = name;
    if (name != "." && name != "..") {
      onDisk = at.OnHost.NameOnDisk(spelled + name);
      if (onDisk.empty()) return spelled + path.substr(done);
    }
    spelled += onDisk;
    done = end;
  }
  return spelled;
}

// `path` with the trailing dots and blanks of each name dropped, as DOS
// reads them ("DIR1." and "DIR1 ." name DIR1; "." and ".." stay); false
// for a name with a wildcard ("*", "?"), which names no file at all.
bool WithDosNames(std::string_view path, std::string& names) {
  names.clear();
  names.reserve(path.size());
  // A drive ("C:") is no name.
  size_t start = path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' ? 2 : 0;
  names.append(path.substr(0, start));
  for (;;) {
    size_t end = start;
    size_t named = start;      // past the last byte that is neither a dot nor a blank
    size_t unblanked = start;  // past the last byte that is no blank
    for (; end < path.size() && path[end] != '\\' && path[end] != '/'; ++end) {
      const char c = path[end];
      if (c == '*' || c == '?') return false;
      if (c != ' ') unblanked = end + 1;
      if (c != ' ' && c != '.') named = end + 1;
    }
    // A name of dots alone ("." and "..") loses only its blanks.
    names.append(path.substr(start, (named > start ? named : unblanked) - start));
    if (end == path.size()) return true;
    names.push_back(path[end]);
    start = end + 1;
  }
}

// The memo of the calling thread: one it took before, else a free one.
FolderMemo& MemoOfThread(FolderIndexState& index) {
  const std::thread::id thread = std::this_thread::get_id();
  const size_t first = std::hash<std::thread::id>()(thread) % MemoSlots;
  for (size_t i = 0; i < MemoSlots; ++i) {
    FolderMemo& memo = index.Memos[(first + i) % MemoSlots];
    std::thread::id owner = memo.Owner.load(std::memory_order_relaxed);
    if (owner == thread) return memo;
    if (owner == std::thread::id() && memo.Owner.compare_exchange_strong(owner, thread)) {
      return memo;
    }
  }
  return index.Memos[first];
}

// What every question about a DOS path starts from: its names as DOS reads
// them (up to a NUL), its drive letter ('\0' for none), whether it is
// DOS-rooted, and the rest after the drive with the host's separators.
struct DosPathParts {
  std::string Names;
  char Drive = '\0';
  bool Rooted = false;
  std::string HostPath;
};

// False, and nothing named but the drive, for an empty path or a name with
// a wildcard.
bool SplitDosPath(const Text& dosPath, const HostConventions& conventions, DosPathParts& parts) {
  std::string_view path(dosPath);
  path = path.substr(0, path.find('\0'));
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') parts.Drive = path[0];
  if (!WithDosNames(path, parts.Names) || parts.Names.empty()) return false;
  path = parts.Names;
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    parts.Drive = path[0];
    path.remove_prefix(2);
  }
  parts.Rooted = parts.Drive != '\0' || (!path.empty() && path[0] == '\\');
  parts.HostPath = path;
  for (char& c : parts.HostPath) {
    if (c == '\\') c = conventions.Separator;
  }
  return true;
}

ResolvedPath ResolveWithIndex(Lookup& at, const Text& dosPath) {
  const HostConventions conventions = at.OnHost.Conventions();
  ResolvedPath result;
  DosPathParts parts;
  if (!SplitDosPath(dosPath, conventions, parts)) return result;
  const std::string_view given = parts.Names;
  const char drive = parts.Drive;
  const bool rooted = parts.Rooted;
  std::string& hostPath = parts.HostPath;

  // The drive root for DOS-rooted paths; decided below for the ancestor rule.
  std::string driveRoot;
  if (rooted) {
    if (drive != '\0') result.Drive = DriveOf(at, drive);
    const DriveFacts& facts = result.Drive;
    if (facts.Reach == DriveReach::NoSuchDrive) {
      result.Route = PathRoute::NoSuchDrive;
      return result;
    }
    if (!facts.Folder.empty()) {
      hostPath = WithinDrive(conventions, hostPath);
      result.Route = PathRoute::DriveMapping;
      result.DriveFolder = facts.Folder;
      if (facts.Reach == DriveReach::NotReady) {
        result.DriveMissing = true;
        return result;
      }
      driveRoot = MappedDriveRoot(conventions, facts.Folder);
    } else if (conventions.DriveLetters) {
      if (facts.Reach == DriveReach::NotReady) {
        result.Route = PathRoute::HostAbsolute;
        result.DriveMissing = true;
        return result;
      }
      // An unmapped drive, or a leading backslash, names the host's own path.
      result.Route = PathRoute::HostAbsolute;
      hostPath = given;
    } else {
      hostPath = WithinDrive(conventions, hostPath);
      result.Route = PathRoute::AncestorRule;
      if (hostPath.empty()) {
        result.HostPath = "/";
        result.DriveRoot = "/";
        result.Found = true;
        return result;
      }
    }
  } else {
    result.Route = hostPath[0] == '/' ? PathRoute::HostAbsolute : PathRoute::Relative;
  }
  if (conventions.NamesIgnoreCase) {
    // The host finds every name in any letter case itself.
    const std::string written = driveRoot + hostPath;
    if (!driveRoot.empty()) {
      result.DriveRoot = driveRoot;
    } else if (rooted && written.size() >= 3 && written[1] == ':' &&
               IsHostSeparator(conventions, written[2])) {
      result.DriveRoot = written.substr(0, 3);
    }
    const FileType kind = TypeOf(at, written);
    result.Found = kind != FileType::None;
    result.RegularFile = kind == FileType::RegularFile;
    result.HostPath =
        SpelledOnDisk(at, conventions, written, NamesStart(conventions, written, driveRoot));
    return result;
  }

  bool complete = false;
  const size_t slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : hostPath.substr(0, slash + 1);
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(hostPath)
                                    : std::string_view(hostPath).substr(slash + 1);
  if (result.Route == PathRoute::AncestorRule && folder.empty()) {
    // A single name from the root: the root is where that name is found.
    driveRoot = AncestorDriveRoot(at, name);
    result.DriveRoot = driveRoot;
    bool caseDiffers = false;
    result.HostPath =
        ResolveComponents(at, driveRoot, name, complete, caseDiffers, &result.RegularFile);
    result.Found = complete;
    return result;
  }

  // A question of every case looks at every folder on the way again, and
  // is no lookup of the run's: it leaves the memos as they are.
  FolderMemo unshared;
  FolderMemo& memo = at.Several != nullptr ? unshared : MemoOfThread(at.Index);
  const std::lock_guard<std::mutex> memoLock(memo.Lock);
  const bool sameStart = memo.Valid && memo.Route == result.Route && memo.DriveRoot == driveRoot;
  if (!(sameStart && memo.Folder == folder)) {
    // The folders of a board's listings mostly share their parents: the part
    // that the last folder shares, up to a separator, is not looked up again.
    // Its host spelling is as long as it is (a match ignoring case is).
    size_t shared = 0;
    if (sameStart) {
      const size_t limit = std::min(folder.size(), memo.Folder.size());
      for (size_t i = 0; i < limit && folder[i] == memo.Folder[i]; ++i) {
        if (folder[i] == '/') shared = i + 1;
      }
    }
    memo.Valid = false;
    std::string hostFolder;
    std::string root = driveRoot;
    bool caseDiffers = false;
    FoldersPassed passed;
    if (shared > 0) {
      root = memo.Root;
      const std::string& known = memo.HostFolder;
      const std::string start = known.substr(0, known.size() - memo.Folder.size() + shared);
      // Mostly the folder beside the last one, in the same parent.
      if (start.size() == memo.ParentLength) passed.Base = std::move(memo.ParentPlace);
      hostFolder = ResolveComponents(at, start, std::string_view(folder).substr(shared), complete,
                                     caseDiffers, nullptr, &passed);
      caseDiffers =
          caseDiffers || start.compare(start.size() - shared, shared, folder, 0, shared) != 0;
    } else if (result.Route == PathRoute::AncestorRule) {
      const std::string_view first = std::string_view(folder).substr(0, folder.find('/'));
      root = AncestorDriveRoot(at, first);
      hostFolder = ResolveComponents(at, root, folder, complete, caseDiffers, nullptr, &passed);
    } else {
      hostFolder =
          ResolveComponents(at, driveRoot, folder, complete, caseDiffers, nullptr, &passed);
    }
    // A folder that turns out to be a file holds no names; nothing is lost
    // by keeping it.
    if (result.Route == PathRoute::AncestorRule || result.Route == PathRoute::DriveMapping) {
      result.DriveRoot = root;
    }
    if (!complete) {
      result.HostPath = hostFolder + std::string(name);
      return result;
    }
    memo.Route = result.Route;
    memo.DriveRoot = driveRoot;
    memo.Root = root;
    memo.Folder = folder;
    memo.HostFolder = std::move(hostFolder);
    memo.CaseDiffers = caseDiffers;
    memo.Place = PlaceOf(at, memo.HostFolder);
    memo.ParentPlace = std::move(passed.Last);
    memo.ParentLength = memo.ParentPlace.Keyed ? passed.LastLength : 0;
    memo.Valid = true;
  }
  if (result.Route == PathRoute::AncestorRule || result.Route == PathRoute::DriveMapping) {
    result.DriveRoot = memo.Root;
  }
  result.HostPath.reserve(memo.HostFolder.size() + name.size());
  result.HostPath = memo.HostFolder;
  std::string entry;
  if (name.empty()) {
    result.Found = true;
  } else if (FindEntry(at, memo.HostFolder, memo.Place, name, entry, memo.CaseDiffers,
                       &result.RegularFile)) {
    result.HostPath += entry;
    result.Found = true;
  } else {
    result.HostPath += name;
  }
  return result;
}

// The run's current folder, asked for once; it stays as it is from then on.
const std::string& RunCurrentFolder(FolderIndexState& index, Host& host) {
  if (index.CurrentFolderKnown.load(std::memory_order_acquire)) return index.CurrentFolder;
  std::string current = host.CurrentFolder();
  const std::lock_guard<std::mutex> lock(index.Lock);
  if (!index.CurrentFolderKnown.load(std::memory_order_relaxed)) {
    index.CurrentFolder = std::move(current);
    index.CurrentFolderKnown.store(true, std::memory_order_release);
  }
  return index.CurrentFolder;
}

// The folder part of `hostPath` as ResolveDosPath gives it ("" or ending in
// "/"), and its last name.
void SplitHostPath(const std::string& hostPath, std::string& folder, std::string& name) {
  const size_t slash = hostPath.rfind('/');
  folder = slash == std::string::npos ? "" : hostPath.substr(0, slash + 1);
  name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Records that `hostPath` (as ResolveDosPath gave it) now exists, so that
// later lookups of the name in another letter case find it. A folder not
// read yet will show the file when it is; one read under another spelling
// is found by its identity. A read of the folder that is on its way may
// have begun before the file was made: it is waited for.
void KeepMadeName(FolderIndex& folders, const std::string& hostPath) {
  if (folders.OnHost.Conventions().NamesIgnoreCase) return;
  std::string folder;
  std::string name;
  SplitHostPath(hostPath, folder, name);
  if (name.empty()) return;
  FolderIndexState& index = *folders.State;
  const std::string key = IndexKey(RunCurrentFolder(index, folders.OnHost), folder);
  FolderEntries* entries = nullptr;
  {
    IndexShare& spellings = ShareOf(index, key);
    std::unique_lock<std::mutex> lock(spellings.Lock);
    while (BeingRead(spellings.SpellingsBeingRead, key)) spellings.FolderRead.wait(lock);
    const auto known = spellings.Spellings.find(key);
    if (known != spellings.Spellings.end()) entries = known->second;
  }
  if (entries == nullptr && index.AnyIdentity.load()) {
    // Read already through another spelling, perhaps.
    const EntryFacts facts = folders.OnHost.Look(folder.empty() ? "." : folder, LookAt::Target);
    if (facts.Kind != FileType::Folder) return;
    const FolderIdentity identity(facts.Volume, facts.FileId);
    {
      IndexShare& identities = ShareOf(index, identity);
      std::unique_lock<std::mutex> lock(identities.Lock);
      while (BeingRead(identities.IdentitiesBeingRead, identity)) {
        identities.FolderRead.wait(lock);
      }
      const auto same = identities.Identities.find(identity);
      if (same == identities.Identities.end()) return;
      entries = same->second;
    }
    IndexShare& spellings = ShareOf(index, key);
    const std::lock_guard<std::mutex> lock(spellings.Lock);
    entries = KeepSpelling(index, spellings, key, entries);
  }
  if (entries == nullptr) return;
  const std::lock_guard<std::mutex> lock(index.Lock);
  if (entries != nullptr) AddCreatedEntry(*entries, name);
}

}  // namespace

FolderIndex::FolderIndex(Host& host) : OnHost(host), State(std::make_unique<FolderIndexState>()) {}
FolderIndex::~FolderIndex() = default;

char DriveLetterOfPath(const Text& dosPath) {
  DosPathParts parts;
  SplitDosPath(dosPath, HostConventions(), parts);
  return parts.Drive == '\0' ? '\0' : FoldCase(parts.Drive);
}

ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath) {
  FolderIndexState& index = *folders.State;
  Lookup at{index, folders.OnHost, RunCurrentFolder(index, folders.OnHost)};
  ResolvedPath resolved = ResolveWithIndex(at, dosPath);
  resolved.FolderNotRead = at.FolderNotRead;
  return resolved;
}

Text ResolveHostPath(FolderIndex& folders, const Text& dosPath) {
  return ResolveDosPath(folders, dosPath).HostPath;
}

ResolvedPath ResolveDosPath(FolderIndex& folders, const Text& dosPath,
                            std::vector<SeveralCases>& severalCases) {
  std::vector<NamesInCases> several;
  FolderIndexState& index = *folders.State;
  Lookup at{index, folders.OnHost, RunCurrentFolder(index, folders.OnHost), HostError::None,
            &several};
  ResolvedPath resolved = ResolveWithIndex(at, dosPath);
  resolved.FolderNotRead = at.FolderNotRead;
  severalCases.clear();
  for (const NamesInCases& names : several) {
    SeveralCases cases;
    for (const std::string& name : names.Names) {
      if (name == names.Taken) cases.Taken = cases.Entries.size();
      const std::string path = names.Folder + name;
      cases.Entries.push_back({path, folders.OnHost.Look(path, LookAt::Target)});
    }
    severalCases.push_back(std::move(cases));
  }
  return resolved;
}

char TakeBoardDrive(FolderIndex& folders, const Text& conferenceFilePath) {
  const char named = DriveLetterOfPath(conferenceFilePath);
  const char drive = named != '\0' ? named : 'C';
  folders.State->BoardDrive.store(drive);
  return drive;
}

DriveFacts DriveOfPath(FolderIndex& folders, const Text& dosPath) {
  const char drive = DriveLetterOfPath(dosPath);
  if (drive == '\0') return DriveFacts();
  const std::string none;
  Lookup at{*folders.State, folders.OnHost, none};
  return DriveOf(at, drive);
}

std::vector<DriveFacts> DriveMappings(FolderIndex& folders) {
  const std::string none;
  Lookup at{*folders.State, folders.OnHost, none};
  LearnDriveMappings(at);
  std::vector<DriveFacts> mappings;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    // A mapping stays as it is once learnt.
    if (!at.Index.Drives[DriveIndex(drive)].Folder.empty()) mappings.push_back(DriveOf(at, drive));
  }
  return mappings;
}

int CreateFileForReading(FolderIndex& folders, const std::string& hostPath, HostError& error) {
  const int fd = folders.OnHost.Open(hostPath, OpenFor::CreateForReading, error);
  if (fd >= 0) KeepMadeName(folders, hostPath);
  return fd;
}

void FinishFileReplacement(FolderIndex& folders, FileReplacement& file) {
  const bool renames = file.Fd >= 0 && file.Way == ReplacementWay::Replace;
  FinishFileReplacement(file);
  // A failed rename leaves no file, or the old one, which is no news.
  if (renames && folders.OnHost.Look(file.TargetPath, LookAt::Link).Kind != FileType::None) {
    KeepMadeName(folders, file.TargetPath);
  }
}
