// The run's folder index: the names of the host's folders, each read once
// a run and kept, so that a board's names are found in any letter case (see
// ResolveDosPath in dos_path.h, which owns the rules; this is its store).
//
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
#ifndef LISTPAGE_BOARD_FOLDER_INDEX_H_
#define LISTPAGE_BOARD_FOLDER_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

struct FolderCache;
struct FolderEntries;
struct IndexShare;

struct FolderCacheDeleter {
  void operator()(FolderCache* cache) const;
};
using FolderCachePointer = std::unique_ptr<FolderCache, FolderCacheDeleter>;
FolderCachePointer MakeFolderCache();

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
  size_t Next = 0;      // where the last search of Entries' sorted names ended
  bool Wanted = false;  // noted as a folder to read later (ReadWantedFolders)
  // The folder held open by the thread that looks in it (Host::OpenFolder),
  // where its names are looked at; -1 for none. With HoldFolder, a read of
  // the folder's names keeps the folder it opened for them in FolderFd.
  int FolderFd = -1;
  bool HoldFolder = false;
};

// A name that matched several entries of its folder, in different cases.
struct NamesInCases {
  std::string Folder;  // "" or ending in "/"
  std::vector<std::string> Names;
  std::string Taken;
};

// A name found by the DOS name the emulator gives one of its folder's names
// (dos_names.h) where the emulator may answer otherwise: an alias whose
// number hangs on the order of the folder's names, or a DOS name that
// several of them answer to.
struct AliasFound {
  std::string Folder;  // "" or ending in "/"
  std::string DosName;
  std::string Taken;
  // Those that alias alike, in the folder's order; or those that answer.
  std::vector<std::string> Names;
  bool Several = false;
};

// One lookup in the index; it takes the index's locks where it needs them.
struct FolderLookup {
  FolderLookup(FolderCache& cache, Host& host, const std::string& current,
               std::vector<NamesInCases>* several = nullptr)
      : Cache(cache), OnHost(host), Current(current), Several(several) {}
  FolderCache& Cache;
  Host& OnHost;
  const std::string& Current;  // the run's current folder
  // Where given, every name of the path that matches several entries is
  // noted here, and every folder on the way is read to tell.
  std::vector<NamesInCases>* Several = nullptr;
  // Where given (with Several), every name found by a DOS name that the
  // emulator may answer otherwise.
  std::vector<AliasFound>* Aliases = nullptr;
  // Why a folder on the way could not be read just now, when FailureMayPass.
  HostError FolderNotRead = HostError::None;
};

// What `path` stands for, links not followed.
inline FileType TypeOf(FolderLookup& at, const std::string& path, LookAt how = LookAt::Link) {
  return at.OnHost.Look(path, how).Kind;
}

// What `name` in `folder` (at `place`) stands for, links not followed.
inline FileType TypeIn(FolderLookup& at, const FolderPlace& place, const std::string& folder,
                       std::string_view name) {
  if (place.FolderFd >= 0) {
    return at.OnHost.LookIn(place.FolderFd, std::string(name), LookAt::Link).Kind;
  }
  return TypeOf(at, folder + std::string(name));
}

// A place for `folder` ("" or ending in "/") with its key.
FolderPlace PlaceOf(FolderLookup& at, const std::string& folder);

// The folder's entries at `place` when the run has read them already, else
// null.
FolderEntries* KnownEntriesOf(FolderLookup& at, FolderPlace& place);

// The entry of `folder` ("" for the current folder, else ending in "/"; its
// index entry at `place`) that `name` stands for: `name` itself when it
// exists as spelled, else the first entry in bytewise order that matches it
// ignoring letter case, else the entry that the emulator gives `name` as its
// DOS name (an alias, a name without its trailing dot); a name with a "~"
// is looked for among the DOS names first, as the emulator looks for it,
// and where several entries answer to it, the one it matches as a name is
// taken. False when there is none. A folder not read yet is read only when
// `name` does not exist as spelled, or has a "~", so that a board in
// matching case reads no folder at all; one reached through a name in
// another case (`readAtOnce`) is read without asking first, since the names
// below it are most likely in that case too, but for a name without letters,
// which has one spelling: that lookup looks at the name itself, and leaves
// the folder to be read later (ReadWantedFolders). `regularFile`, where
// given, tells whether the entry was seen as a regular file of its own (no
// link) on the way.
bool FindEntry(FolderLookup& at, const std::string& folder, FolderPlace& place,
               std::string_view name, std::string& entry, bool readAtOnce = false,
               bool* regularFile = nullptr);
bool FindEntry(FolderLookup& at, const std::string& folder, std::string_view name,
               std::string& entry);

// Whether a lookup left a folder to be read later (see FindEntry).
bool AnyFolderWanted(FolderCache& cache);

// Reads the folders that lookups left to be read later, each once, and
// keeps their names for the lookups after; one that another thread reads
// just then is left to it.
void ReadWantedFolders(FolderLookup& at);

// Records that `hostPath` (as ResolveDosPath gave it) now exists, so that
// later lookups of the name in another letter case find it. A folder not
// read yet will show the file when it is; one read under another spelling
// is found by its identity. A read of the folder that is on its way may
// have begun before the file was made: it is waited for.
void KeepMadeName(FolderCache& cache, Host& host, const std::string& current,
                  const std::string& hostPath);

#endif  // LISTPAGE_BOARD_FOLDER_INDEX_H_
