#include "board/folder_index.h"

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
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/dos_names.h"
#include "board/folded_names.h"

// The index's own types (folder_index.h names some of them).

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
  // The DOS names that the emulator gives names of this folder other than
  // their own (dos_names.h), with the offsets of the names in the order
  // read; none where every name is its own DOS name.
  struct DosNames {
    DosNameTable Table;
    std::vector<uint32_t> Offsets;
  };
  std::unique_ptr<DosNames> ByDosName;
};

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

// The store of the index. `CreatedLock` guards the names the run made.
struct FolderCache {
  std::array<IndexShare, IndexShares> Shares;
  // Whether any spelling has been kept: a board in matching case keeps
  // none. Whether a folder has been known by its identity: until one has, a
  // file made is in no folder read through another spelling. Each is set
  // once; they are read by every lookup, and share no cache line with what
  // threads write.
  alignas(64) std::atomic<bool> AnySpellingKept = false;
  std::atomic<bool> AnyIdentity = false;
  std::mutex CreatedLock;
  // What a lookup uses for a folder whose read failed in a way that may pass
  // (too many open files, say): no names, and kept for no spelling or
  // identity, so that the next lookup reads the folder again.
  FolderEntries NotReadNow;
  // The folders that lookups left to be read later, as they spelled them.
  alignas(64) std::atomic<bool> AnyWanted = false;
  std::mutex WantedLock;
  std::vector<std::string> Wanted;
};

void FolderCacheDeleter::operator()(FolderCache* cache) const {
  delete cache;
}

FolderCachePointer MakeFolderCache() {
  return FolderCachePointer(new FolderCache());
}

namespace {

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

IndexShare& ShareOf(FolderCache& index, const std::string& key) {
  return index.Shares[std::hash<std::string>()(key) % IndexShares];
}

IndexShare& ShareOf(FolderCache& index, const FolderIdentity& identity) {
  return index.Shares[(IdentityHash()(identity) >> 32) % IndexShares];
}

}  // namespace

// A place for `folder` with its key.
FolderPlace PlaceOf(FolderLookup& at, const std::string& folder) {
  FolderPlace place;
  place.Key = IndexKey(at.Current, folder);
  place.Share = &ShareOf(at.Cache, place.Key);
  place.Keyed = true;
  return place;
}

namespace {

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

// The DOS names of a folder's names just read (and sorted, where there are
// more than a few), where some name's is not its own: one that needs an
// alias, ends in a dot or holds a "~", or differs from another only in case.
void IndexDosNames(FolderEntries& entries) {
  // The offsets of the names, in the order read.
  std::vector<uint32_t> offsets;
  const auto readOffsets = [&entries, &offsets] {
    offsets.reserve(entries.Count);
    const char* at = entries.Names.data() + 1;
    for (uint32_t i = 0; i < entries.Count; ++i) {
      offsets.push_back(static_cast<uint32_t>(at - entries.Names.data()));
      at += std::strlen(at) + 2;
    }
  };
  bool needed = false;
  const char* at = entries.Names.data() + 1;
  for (uint32_t i = 0; i < entries.Count && !needed; ++i) {
    const size_t length = std::strlen(at);
    needed = NeedsDosNameTable(std::string_view(at, length));
    at += length + 2;
  }
  if (!needed && entries.Sorted.empty()) {
    readOffsets();
    for (uint32_t i = 0; i < entries.Count && !needed; ++i) {
      for (uint32_t j = i + 1; j < entries.Count && !needed; ++j) {
        needed = CompareFolded(NameAt(entries, offsets[i]), NameAt(entries, offsets[j])) == 0;
      }
    }
  }
  for (size_t i = 1; i < entries.Sorted.size() && !needed; ++i) {
    needed = CompareFolded(NameAt(entries, entries.Sorted[i - 1]),
                           NameAt(entries, entries.Sorted[i])) == 0;
  }
  if (!needed) return;
  if (offsets.empty()) readOffsets();
  std::vector<std::string_view> inOrder;
  inOrder.reserve(offsets.size());
  for (const uint32_t offset : offsets) inOrder.emplace_back(NameAt(entries, offset));
  auto table = std::make_unique<FolderEntries::DosNames>();
  MakeDosNameTable(inOrder, table->Table);
  table->Offsets = std::move(offsets);
  entries.ByDosName = std::move(table);
}

// From this many names on, the keys of a folder's names are sorted a byte
// at a time (32,766 names take a fifth of the time a comparison sort takes).
constexpr size_t RadixSortedNames = 1024;

// Puts `keyed` in the order of its bits above `offsets`, the keys that have
// the same ones in the order they came: a pass for each byte in which the
// keys differ, from the lowest on.
void SortByKeys(std::vector<uint64_t>& keyed, uint64_t offsets) {
  std::vector<uint64_t> other(keyed.size());
  for (int shift = static_cast<int>(std::bit_width(offsets)) / 8 * 8; shift < 64; shift += 8) {
    std::array<size_t, 257> starts{};
    for (const uint64_t key : keyed) ++starts[(((key & ~offsets) >> shift) & 255) + 1];
    if (std::find(starts.begin(), starts.end(), keyed.size()) != starts.end()) continue;
    for (size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
    for (const uint64_t key : keyed) other[starts[((key & ~offsets) >> shift) & 255]++] = key;
    keyed.swap(other);
  }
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
  if (entries.Count <= FewNames) {
    IndexDosNames(entries);
    return;
  }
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
  const auto byName = [&entries, offsets](uint64_t a, uint64_t b) {
    if (((a ^ b) & ~offsets) != 0) return a < b;
    const char* x = NameAt(entries, static_cast<uint32_t>(a & offsets));
    const char* y = NameAt(entries, static_cast<uint32_t>(b & offsets));
    const int folded = CompareFolded(x, y);
    // strcmp orders bytes as unsigned values, as std::string does.
    return folded != 0 ? folded < 0 : std::strcmp(x, y) < 0;
  };
  if (keyed.size() < RadixSortedNames) {
    std::sort(keyed.begin(), keyed.end(), byName);
  } else {
    SortByKeys(keyed, offsets);
    // Names whose keys are the same are put in order by their bytes.
    for (auto run = keyed.begin(); run != keyed.end();) {
      const uint64_t key = *run & ~offsets;
      const auto runEnd =
          std::find_if(run, keyed.end(), [&](uint64_t k) { return (k & ~offsets) != key; });
      if (runEnd - run > 1) std::sort(run, runEnd, byName);
      run = runEnd;
    }
  }
  entries.Sorted.reserve(entries.Count);
  for (const uint64_t key : keyed) entries.Sorted.push_back(static_cast<uint32_t>(key & offsets));
  IndexDosNames(entries);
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
bool FindFolded(FolderCache& index, const FolderEntries& entries, std::string_view name,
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
  const std::lock_guard<std::mutex> lock(index.CreatedLock);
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

}  // namespace

// The folder's entries at `place` when the run has read them already, else
// null; asked again only once its share has kept another spelling since it
// last found none.
FolderEntries* KnownEntriesOf(FolderLookup& at, FolderPlace& place) {
  if (place.Entries != nullptr) return place.Entries;
  // A board in matching case has no folder kept at all.
  if (!at.Cache.AnySpellingKept.load(std::memory_order_acquire)) return nullptr;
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

namespace {

// Keeps `entries` for the spelling `key` in `share`, under its lock, unless
// it has some already: the entries it has.
FolderEntries* KeepSpelling(FolderCache& index, IndexShare& share, const std::string& key,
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
// by one thread while others wait. `place` gets the entries once they are
// kept.
FolderEntries* ReadEntriesOf(FolderLookup& at, FolderPlace& place, const std::string& folder,
                             bool unlessBeingRead = false) {
  FolderCache& index = at.Cache;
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
    FolderCache& Index;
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
  if (place.HoldFolder && place.FolderFd < 0) {
    entries->Read =
        at.OnHost.ReadFolderAndHold(folder, entries->Names, facts, error, seen, place.FolderFd);
  } else {
    entries->Read = at.OnHost.ReadFolder(folder, entries->Names, facts, error, seen);
  }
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
void NoteSeveralCases(FolderLookup& at, const FolderEntries& entries, const std::string& folder,
                      std::string_view name, const std::string& taken) {
  NamesInCases several{folder, {}, taken};
  const FoldedName folded(name);
  ForEachMatch(entries, folded, [&](const char* entry) { several.Names.emplace_back(entry); });
  if (entries.AnyCreated.load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> lock(at.Cache.CreatedLock);
    const auto created = entries.Created.find(folded.Upper());
    if (created != entries.Created.end()) several.Names.push_back(created->second.First);
  }
  std::sort(several.Names.begin(), several.Names.end());
  several.Names.erase(std::unique(several.Names.begin(), several.Names.end()), several.Names.end());
  at.Several->push_back(std::move(several));
}

// Notes the folder at `place` to be read later, once for the place.
void WantFolder(FolderLookup& at, FolderPlace& place, const std::string& folder) {
  if (place.Wanted) return;
  place.Wanted = true;
  FolderCache& index = at.Cache;
  const std::lock_guard<std::mutex> lock(index.WantedLock);
  if (std::find(index.Wanted.begin(), index.Wanted.end(), folder) != index.Wanted.end()) return;
  index.Wanted.push_back(folder);
  index.AnyWanted.store(true, std::memory_order_release);
}

}  // namespace

namespace {

// Notes, for a checking tool, that `name` was found in `folder` by the DOS
// name `dosName` that the emulator may answer otherwise.
void NoteAlias(FolderLookup& at, const FolderEntries& entries, const std::string& folder,
               const std::string& dosName, const DosNameAnswer& answer, const std::string& taken) {
  const FolderEntries::DosNames& dosNames = *entries.ByDosName;
  AliasFound found{folder, dosName, taken, {}, answer.Several};
  std::vector<uint32_t> names;
  const auto holders = dosNames.Table.Holders.find(dosName);
  if (answer.Several && holders != dosNames.Table.Holders.end()) {
    names = holders->second;
  } else {
    const auto base = dosNames.Table.AliasBases.find(dosName);
    for (const auto& [alias, aliasBase] : dosNames.Table.AliasBases) {
      if (base != dosNames.Table.AliasBases.end() && aliasBase == base->second) {
        names.push_back(dosNames.Table.Answers.at(alias).Entry);
      }
    }
    std::sort(names.begin(), names.end());
  }
  for (const uint32_t name : names)
    found.Names.emplace_back(NameAt(entries, dosNames.Offsets[name]));
  at.Aliases->push_back(std::move(found));
}

// The entry of `entries` that the emulator gives `name` as its DOS name;
// false when there is none. Where several answer to it, the one that `name`
// matches as a name (FindFolded) is taken.
bool FindByDosName(FolderLookup& at, const FolderEntries& entries, const std::string& folder,
                   std::string_view name, std::string& entry, bool* regularFile, size_t* next) {
  if (entries.ByDosName == nullptr) return false;
  const FoldedName folded(name);
  const std::string dosName = folded.Upper();
  const auto found = entries.ByDosName->Table.Answers.find(dosName);
  if (found == entries.ByDosName->Table.Answers.end()) return false;
  const DosNameAnswer& answer = found->second;
  FolderEntry match;
  if (answer.Several && FindFolded(at.Cache, entries, name, match, next)) {
    entry = match.First;
    if (regularFile != nullptr) *regularFile = match.RegularFile;
  } else {
    const char* taken = NameAt(entries, entries.ByDosName->Offsets[answer.Entry]);
    entry = taken;
    if (regularFile != nullptr) *regularFile = taken[-1] == RegularFileMark;
  }
  if ((answer.Alike || answer.Several) && at.Aliases != nullptr) {
    NoteAlias(at, entries, folder, dosName, answer, entry);
  }
  return true;
}

}  // namespace

bool AnyFolderWanted(FolderCache& cache) {
  return cache.AnyWanted.load(std::memory_order_acquire);
}

void ReadWantedFolders(FolderLookup& at) {
  FolderCache& index = at.Cache;
  for (;;) {
    std::string folder;
    {
      const std::lock_guard<std::mutex> lock(index.WantedLock);
      if (index.Wanted.empty()) {
        index.AnyWanted.store(false, std::memory_order_release);
        return;
      }
      folder = std::move(index.Wanted.back());
      index.Wanted.pop_back();
    }
    FolderPlace place = PlaceOf(at, folder);
    ReadEntriesOf(at, place, folder, true);
  }
}

// The entry of `folder` ("" for the current folder, else ending in "/"; its
// index entry at `place`) that `name` stands for: `name` itself when it
// exists as spelled, else the first entry in bytewise order that matches it
// ignoring letter case. False when there is none. A folder not read yet is
// read only when `name` does not exist as spelled, so that a board in
// matching case reads no folder at all; one reached through a name in
// another case (`readAtOnce`) is read without asking first, since the names
// below it are most likely in that case too, but for a name without letters,
// which has one spelling: that lookup looks at the name itself, and leaves
// the folder to be read later (ReadWantedFolders). `regularFile`, where
// given, tells whether the entry was seen as a regular file of its own (no
// link) on the way.
bool FindEntry(FolderLookup& at, const std::string& folder, FolderPlace& place,
               std::string_view name, std::string& entry, bool readAtOnce, bool* regularFile) {
  if (!place.Keyed) place = PlaceOf(at, folder);
  // "." and ".." are no entries a folder lists; they exist as spelled or not at all.
  const bool dots = name == "." || name == "..";
  // A name with a "~" may be an alias of another name, which only the
  // folder's names tell; a question of every case needs the names of every
  // folder on the way.
  const bool tilde = name.find('~') != std::string_view::npos;
  readAtOnce = readAtOnce || tilde || at.Several != nullptr;
  // A name without letters has one spelling: it is looked at rather than
  // wait for its folder's names, which are read only when it is not there
  // (a host name "1." is served as "1").
  const bool oneSpelling =
      at.Several == nullptr && !tilde && std::none_of(name.begin(), name.end(), IsAsciiLetter);
  FolderEntries* entries = readAtOnce && !dots && place.Entries == nullptr && !oneSpelling
                               ? ReadEntriesOf(at, place, folder)
                               : KnownEntriesOf(at, place);
  // The name is looked at itself; the lookups after it in the folder will
  // most likely find their names in its index.
  if (entries == nullptr && readAtOnce && oneSpelling && !dots) WantFolder(at, place, folder);
  if (regularFile != nullptr) *regularFile = false;
  if (entries == nullptr || !entries->Read || dots) {
    const FileType kind = TypeIn(at, place, folder, name);
    if (kind != FileType::None) {
      entry = name;
      if (regularFile != nullptr) *regularFile = kind == FileType::RegularFile;
      return true;
    }
    if (dots) return false;
    if (entries == nullptr) entries = ReadEntriesOf(at, place, folder);
  }
  if (tilde && FindByDosName(at, *entries, folder, name, entry, regularFile, &place.Next)) {
    return true;
  }
  FolderEntry match;
  if (!FindFolded(at.Cache, *entries, name, match, &place.Next)) {
    return !tilde && FindByDosName(at, *entries, folder, name, entry, regularFile, &place.Next);
  }
  entry = match.First;
  if (regularFile != nullptr) *regularFile = match.RegularFile;
  // Among several spellings the one written wins; it may not be the first.
  if (match.Several && match.First != name) {
    const FileType kind = TypeIn(at, place, folder, name);
    if (kind != FileType::None) {
      entry = name;
      if (regularFile != nullptr) *regularFile = kind == FileType::RegularFile;
    }
  }
  if (match.Several && at.Several != nullptr) NoteSeveralCases(at, *entries, folder, name, entry);
  return true;
}

bool FindEntry(FolderLookup& at, const std::string& folder, std::string_view name,
               std::string& entry) {
  FolderPlace place;
  return FindEntry(at, folder, place, name, entry);
}

namespace {

// The folder part of `hostPath` as ResolveDosPath gives it ("" or ending in
// "/"), and its last name.
void SplitHostPath(const std::string& hostPath, std::string& folder, std::string& name) {
  const size_t slash = hostPath.rfind('/');
  folder = slash == std::string::npos ? "" : hostPath.substr(0, slash + 1);
  name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

}  // namespace

void KeepMadeName(FolderCache& index, Host& host, const std::string& current,
                  const std::string& hostPath) {
  std::string folder;
  std::string name;
  SplitHostPath(hostPath, folder, name);
  if (name.empty()) return;
  const std::string key = IndexKey(current, folder);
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
    const EntryFacts facts = host.Look(folder.empty() ? "." : folder, LookAt::Target);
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
  const std::lock_guard<std::mutex> lock(index.CreatedLock);
  if (entries != nullptr) AddCreatedEntry(*entries, name);
}
