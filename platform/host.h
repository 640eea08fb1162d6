// The host as listpage needs it: what a name stands for, a folder's names,
// open files read and written at offsets, and the few ways a file is put in
// place. Every rule about DOS paths, the folder index, reading the board's
// files and replacing the menu is written once above this interface, in
// board/; host_posix.cc and host_windows.cc hold the host calls, and
// tests/support/memory_host.h a host in memory for tests and fuzz targets.
//
// Open files are numbered by the host (descriptors on POSIX and Windows);
// -1 is no file. Paths are host paths, as the DOS path rules make them.
#ifndef LISTPAGE_PLATFORM_HOST_H_
#define LISTPAGE_PLATFORM_HOST_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class FileType : uint8_t {  // as POSIX names the types of files
  None,                          // nothing there (or a name the host never opens)
  RegularFile,
  Folder,
  Link,  // only when links are not followed
  CharacterDevice,
  Fifo,
  Device,  // a block device or socket; on Windows a device
};

// What the host tells of one entry. Volume and FileId together name the
// entry whatever path reaches it (device and inode; the Windows file id).
struct EntryFacts {
  FileType Kind = FileType::None;
  int64_t Length = 0;
  uint64_t Volume = 0;
  uint64_t FileId = 0;
  uint32_t Links = 1;
  uint32_t Owner = 0;
  uint32_t Group = 0;
  uint32_t Mode = 0;  // permission bits, as POSIX spells them (Windows: 0444 read-only, else 0666)
};

enum class LookAt {
  Link,           // the name itself: a link is a Link
  Target,         // links followed
  TargetClosely,  // links followed, with the hard link count and identity where they cost more
};

// No open waits (for a FIFO's other end, say) or makes a terminal the
// run's controlling terminal; what was opened is told by Describe, which
// every opener asks before it reads or writes.
enum class OpenFor {
  Reading,           // an existing file, read only; never waits (a FIFO opens at once)
  ReadingNoLink,     // as Reading, where a link in the file's place is refused
  CreateForReading,  // a new file only (mode 0666 less the umask), then read; a link is not
                     // followed
  Rewriting,         // an existing file, read and written over its own bytes; never waits
  Device,            // a character device or FIFO, written as it comes (WriteWithin); fails at once
                     // without a reader
  CreateBeside,      // a new file only (mode 0666 less the umask), written
};

enum class HostError {
  None,
  NotFound,
  Exists,
  Refused,
  TooManyOpen,  // the process or the system has as many files open as it may
  NoMemory,     // the host had no memory for the call
  Interrupted,  // a signal came, or the call would have had to wait
  NoRoom,
  Other,
};

// A failure that says nothing about the file or folder: the same call may
// well succeed once the process holds fewer files or the moment has passed.
// What it could not tell is never taken as a fact about the name.
bool FailureMayPass(HostError error);

enum class Permission {
  Read,
  Write,
  MakeFiles,  // a folder: create and remove names in it
  Search,     // a folder: reach the names in it (POSIX execute permission)
};

// One stretch of a file's data: the bytes from Begin up to End, which are
// stored, as against a hole, which the file system keeps as a length alone
// and which reads as NUL bytes.
struct DataRange {
  int64_t Begin = 0;
  int64_t End = 0;
};

// A name that the host would not take as written.
enum class NameRefusal {
  None,
  Device,       // Windows: a reserved device name or the device namespace
  AlteredName,  // Windows: a name ending in a dot or blank
};

enum class RenameResult {
  Placed,    // the new file has the old name, on disk
  HeldOpen,  // another program holds the old file so that it cannot be replaced
  Failed,
};

// What asking for a file's lock found.
enum class LockOutcome {
  Locked,   // this open file holds the lock now
  Busy,     // another open file holds it (another run, as a rule)
  NoLocks,  // the host or the file's file system keeps no locks
};

// A drive of the host's own, on a host with drive letters.
enum class DriveState : uint8_t {
  Ready,     // its files can be reached
  Absent,    // the host has no drive of that letter
  NotReady,  // there but not ready: a CD-ROM without a disc, a network drive not connected
};

// How the host spells paths.
struct HostConventions {
  char Separator = '/';
  bool DriveLetters = false;     // "C:" is a drive of the host itself
  bool NamesIgnoreCase = false;  // the host matches names in any letter case by itself
};

// One extended attribute of a file (an ACL is one on POSIX).
struct FileAttribute {
  std::string Name;
  std::string Value;
};

// How a name read from a folder is marked in ReadFolder's names: the byte
// before it tells a regular file (no link) from anything else or unknown.
constexpr char RegularFileMark = 'f';
constexpr char OtherEntryMark = '-';

// What ReadFolder asks once it has the folder open, with what the host
// tells of it: false when its names are not wanted after all (the asker
// has them already, from another path to the same folder).
using FolderSeen = std::function<bool(const EntryFacts& folder)>;

class Host {
 public:
  virtual ~Host() = default;

  virtual HostConventions Conventions() = 0;
  // From now on, files and folders are read without changing their access
  // times, where the host can (for a tool that must change nothing at all,
  // listpage-check; a run of listpage reads as the host always does). On
  // POSIX the kernel grants it only to a file's owner (or with CAP_FOWNER);
  // any other file is read as always, and the file system's rules then say
  // whether its access time changes (relatime).
  virtual void LeaveAccessTimes() = 0;

  virtual EntryFacts Look(const std::string& path, LookAt how) = 0;
  // The entries of `folder` ("" for the current folder, else ending in a
  // separator), "." and ".." left out, appended to `names` each after its
  // mark and followed by a NUL; `facts` tells of the folder itself, of the
  // one opened where it could be opened. `seen`, where given, is asked with
  // `facts` before any name is read; when it says no, none is, and the
  // result is true. False, and why in `error`, when it cannot be read.
  virtual bool ReadFolder(const std::string& folder, std::string& names, EntryFacts& facts,
                          HostError& error, const FolderSeen& seen) = 0;
  // As ReadFolder, and where it is read, the folder stays open in `kept`
  // (as OpenFolder would give it) for the names in it to be reached from
  // it; -1 in `kept` where the host cannot, or the folder was not read.
  virtual bool ReadFolderAndHold(const std::string& folder, std::string& names, EntryFacts& facts,
                                 HostError& error, const FolderSeen& seen, int& kept) {
    kept = -1;
    return ReadFolder(folder, names, facts, error, seen);
  }
  // The path that `path` leads to with every link followed; "" when none.
  virtual std::string LinkTarget(const std::string& path) = 0;
  // The last name of `path` as its folder holds it, on a host that finds
  // names in any letter case itself ("ListPage.Cnf" for "LISTPAGE.CNF");
  // "" when nothing is there. The name as given where the host keeps a
  // spelling that a host path cannot hold, and on a host that matches names
  // as spelled.
  virtual std::string NameOnDisk(const std::string& path) = 0;
  virtual NameRefusal RefusedName(const std::string& path) = 0;
  // Asked as the effective user, as the host will judge the open itself.
  virtual bool MayAccess(const std::string& path, Permission what) = 0;
  virtual bool MayGiveOwnerAndGroup(uint32_t owner, uint32_t group) = 0;
  virtual bool HeldOpen(const std::string& path) = 0;
  virtual std::string CurrentFolder() = 0;
  // The state of the host's own drive `letter` ('A' to 'Z'); never waits or
  // asks the user. A host without drive letters has none: Absent.
  virtual DriveState DriveStateOf(char letter) = 0;
  // True when `folder` (an absolute host path, links followed) is where the
  // system mounts a file system (/etc/fstab names it) that is not mounted
  // now (/proc/self/mountinfo does not): what it shows is the folder below
  // the mount, not the drive. False where the host keeps no such table.
  virtual bool MountPointNotMounted(const std::string& folder) {
    static_cast<void>(folder);
    return false;
  }
  // The environment variable `name`, "" when it is not set.
  virtual std::string EnvironmentValue(const std::string& name) = 0;
  virtual long ProcessId() = 0;
  // True only when no process `processId` exists any more (one of another
  // user still exists).
  virtual bool ProcessEnded(long processId) = 0;
  // How many more files the process may open now, beside those it holds;
  // at most `enough`, the most the asker could use.
  virtual int FilesLeftToOpen(int enough) = 0;

  // From now on the calling thread's open files are its own: it holds none
  // of the files open before (those stay open for the other threads), the
  // files it opens are numbered for it alone (no other thread may read or
  // close them, and it must close them itself), and its opens and closes
  // wait for no other thread's. The limit on open files then counts its own
  // files alone. False where the host has no such thing: the thread shares
  // the process's files as before.
  virtual bool TakeOwnFiles() { return false; }

  virtual int Open(const std::string& path, OpenFor what, HostError& error) = 0;
  // As Open, with no symbolic link anywhere on `path`, for a path judged
  // with every link on it followed already: a folder on the way that has
  // been made a link since then fails the open (Refused), so that nothing
  // is made or written where the judgement did not look. Where the host has
  // no such open (a kernel without openat2, Windows, which judges reparse
  // points on the way by hand), as Open.
  virtual int OpenWithoutLinks(const std::string& path, OpenFor what, HostError& error) {
    return Open(path, what, error);
  }
  // A folder held open so that names in it are reached from it (OpenIn,
  // LookIn) without its path walked again; it reads nothing, and needs only
  // the right to search the folder. -1 where the host has no such thing, or
  // cannot (the error says why).
  virtual int OpenFolder(const std::string& folder, HostError& error) {
    static_cast<void>(folder);
    error = HostError::Other;
    return -1;
  }
  // As Open and Look for the name `name` (no separator in it) in the folder
  // held open as `folder`.
  virtual int OpenIn(int folder, const std::string& name, OpenFor what, HostError& error) {
    static_cast<void>(folder);
    static_cast<void>(name);
    static_cast<void>(what);
    error = HostError::Other;
    return -1;
  }
  virtual EntryFacts LookIn(int folder, const std::string& name, LookAt how) {
    static_cast<void>(folder);
    static_cast<void>(name);
    static_cast<void>(how);
    return EntryFacts();
  }
  virtual EntryFacts Describe(int file) = 0;
  // One read or write of up to `count` bytes at `offset` (where the file
  // stands, for a write at offset -1): the bytes done, 0 at the end of the
  // file, -1 on a failure. ReadAllAt and WriteAll go on until all are done.
  virtual int64_t ReadSome(int file, int64_t offset, void* buffer, int64_t count) = 0;
  virtual int64_t WriteSome(int file, int64_t offset, const char* data, int64_t count) = 0;
  // The next data of the open file at or after `offset`: in `data`, where
  // it begins (the bytes from `offset` up to there are a hole) and where the
  // hole after it begins; both the file's length when only a hole, or
  // nothing, follows `offset`. A stretch of data may hold NUL bytes too, and
  // the file may change meanwhile: reads still decide where it ends. False
  // where the host cannot tell (its file system keeps no holes it can show,
  // say): every byte is then to be read.
  virtual bool FindData(int file, int64_t offset, DataRange& data) {
    static_cast<void>(file);
    static_cast<void>(offset);
    static_cast<void>(data);
    return false;
  }
  // A write to a device or FIFO opened OpenFor::Device, which never waits
  // for it longer than `milliseconds` to take any byte: the bytes done, 0
  // when it took none in that time, -1 on a failure.
  virtual int64_t WriteWithin(int file, const char* data, int64_t count, int milliseconds) = 0;
  virtual bool SetLength(int file, int64_t length) = 0;
  // The owner, group and permission bits of `like`, given to the open file.
  virtual bool GiveOwnerAndMode(int file, const EntryFacts& like) = 0;
  // The extended attributes of `path` (links followed), names and values;
  // none where the host or its file system has none. False when they
  // cannot be read.
  virtual bool ReadAttributes(const std::string& path, std::vector<FileAttribute>& attributes) = 0;
  virtual bool SetAttribute(int file, const FileAttribute& attribute) = 0;
  virtual bool RemoveAttribute(int file, const std::string& name) = 0;
  virtual bool Sync(int file) = 0;
  // Starts writing what was written to the file out to disk, without
  // waiting for it, so that a Sync later has less left to wait for. Where
  // the host has no such call it does nothing.
  virtual void StartWriteBack(int file) { static_cast<void>(file); }
  // An exclusive lock on the open file (opened OpenFor::Rewriting), held
  // until it is closed, if no other open file holds it; never waits. Runs
  // take it on the file they replace, so only one at a time writes it; it
  // keeps out only others that ask for it, and no reader (POSIX: an open
  // file description lock, flock where the kernel has none; Windows: one
  // byte far beyond any file's end).
  virtual LockOutcome LockFile(int file) = 0;
  // Whether another open file holds the lock that LockFile takes, asked of
  // a file opened only for reading (by a tool that writes nothing); false
  // when the host cannot tell.
  virtual bool LockedElsewhere(int file) = 0;
  // Waits `milliseconds`, for a run that waits for another's lock; a
  // signal that does not end the run does not cut it short.
  virtual void Pause(int milliseconds) = 0;
  virtual bool Close(int file) = 0;

  // Puts `from` in the place of `to` (existing or not), lasting on disk.
  virtual RenameResult Rename(const std::string& from, const std::string& to) = 0;
  virtual bool Remove(const std::string& path) = 0;
};

// Up to `count` bytes at `offset`: less only at the end or on a failure.
int64_t ReadAllAt(Host& host, int file, int64_t offset, void* buffer, int64_t count);

// All of `size` bytes at `offset` (where the file stands, at -1), or false.
bool WriteAll(Host& host, int file, int64_t offset, const char* data, size_t size);

// The host the program runs on.
Host& SystemHost();

#endif  // LISTPAGE_PLATFORM_HOST_H_
