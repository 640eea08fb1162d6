// A host in memory, for tests and fuzz targets where a real folder is not
// the point: folders, files, links, FIFOs and devices, owners and modes, one
// user whose rights the modes decide, and failures that a real folder cannot
// be made to show on demand (a full disk, a refused open, too many open
// files, a write that stops after so many bytes). Paths are POSIX paths;
// the current folder is "/board" unless a test says otherwise. Safe to use
// from several threads at once.
#ifndef LISTPAGE_TESTS_SUPPORT_MEMORY_HOST_H_
#define LISTPAGE_TESTS_SUPPORT_MEMORY_HOST_H_

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/host.h"

// Failures to show; each holds until the test changes it.
struct MemoryHostFaults {
  int64_t DiskRoom = -1;  // bytes that files may still grow by; -1 for no limit
  // Bytes written from now on before a write fails (once, as a file-size
  // limit does; writes within what is there go on); -1 for never.
  int64_t WriteStopsAfter = -1;
  int OpenFilesLimit = -1;  // open files at most, a folder being read counted; -1 for no limit
  std::set<std::string> Refused;  // paths (as given) whose open is refused
  bool SyncFails = false;
  // Every folder read fails so while set: TooManyOpen, NoMemory, Interrupted
  // for a failure that passes, Refused for a folder that may not be read.
  HostError FolderReadFails = HostError::None;
  // A FIFO has a reader that never reads: it opens for writing, and takes
  // no byte however long a writer waits.
  bool FifoReaderStalls = false;
  bool AttributesRefused = false;  // no attribute can be set or removed
  // A file system that gives every file one owner and mode (FAT, many FUSE
  // file systems): a change of either is refused, even to what it is.
  bool OwnersFixed = false;
  bool NoLocks = false;  // the file system keeps no locks (LockOutcome::NoLocks)
};

class MemoryHost : public Host {
 public:
  MemoryHost();

  // The tree, made by tests. Folders on the way are made (mode 0755).
  void AddFolder(const std::string& path, uint32_t mode = 0755);
  void AddFile(const std::string& path, const std::string& bytes, uint32_t mode = 0644);
  // A sparse file of `length` bytes: NUL bytes but for `stored`, each
  // string at its offset. FindData tells the stored stretches from the
  // holes between them, whose NULs are never kept, so that a file of
  // terabytes fits. Read and cut short (SetLength) as any other; a write to
  // it fails.
  void AddSparseFile(const std::string& path, int64_t length,
                     const std::map<int64_t, std::string>& stored);
  void AddLink(const std::string& path, const std::string& target);
  void AddHardLink(const std::string& existing, const std::string& path);
  void AddSpecial(const std::string& path, FileType type);  // a FIFO or device
  void SetOwner(const std::string& path, uint32_t owner, uint32_t group);
  void SetMode(const std::string& path, uint32_t mode);
  void AddAttribute(const std::string& path, const std::string& name, const std::string& value);
  void SetEnvironment(const std::string& name, const std::string& value);
  void SetCurrentFolder(const std::string& folder);
  // What DriveStateOf tells of `letter` (upper case); Absent unless set.
  void SetDriveState(char letter, DriveState state);
  // The user the host's rights are judged for (0 is root).
  void SetUser(uint32_t user, uint32_t group);
  // A folder that /etc/fstab would name as a mount point not mounted now.
  void AddUnmountedMountPoint(const std::string& folder);
  // Processes that exist beside the host's own (ProcessId).
  void AddProcess(long processId);

  // What a test looks at afterwards.
  bool Exists(const std::string& path);  // links not followed
  std::string FileBytes(const std::string& path);
  std::map<std::string, std::string> AttributesOf(const std::string& path);
  std::set<std::string> NamesIn(const std::string& folder);
  int OpenFiles();
  int FolderReadCount();      // folders read through ReadFolder so far
  int RefusedForOpenFiles();  // opens and folder reads refused for OpenFilesLimit so far
  int64_t PausedFor();        // milliseconds of Pause so far; no real time passes
  // Uses of an open file by a thread that may not use it: one whose files
  // are its own (TakeOwnFiles) using another's, or any other thread using
  // one of its files. Each such call fails, as it would on the host.
  int ForeignFileUses();

  // What another run does while this one pauses (lets go of its lock,
  // renames its menu over the file), called at each Pause with the number
  // of pauses so far, outside the host's own lock. A test holds a lock as
  // another run would: a file opened and locked through the host.
  std::function<void(int pauses)> WhilePaused;

  MemoryHostFaults Faults;
  // ReadFolder lists a folder's names in the order they were made, as some
  // file systems do (a DOS emulator numbers its aliases in that order),
  // rather than in bytewise order.
  bool ListsInOrderMade = false;
  // Whether TakeOwnFiles gives a thread files of its own (as Linux does),
  // rather than answering false. OpenFilesLimit then counts each thread's
  // own files apart from the others'.
  bool OwnFilesForThreads = false;

  HostConventions Conventions() override;
  void LeaveAccessTimes() override {}  // the tree keeps no access times
  EntryFacts Look(const std::string& path, LookAt how) override;
  bool ReadFolder(const std::string& folder, std::string& names, EntryFacts& facts,
                  HostError& error, const FolderSeen& seen) override;
  bool ReadFolderAndHold(const std::string& folder, std::string& names, EntryFacts& facts,
                         HostError& error, const FolderSeen& seen, int& kept) override;
  std::string LinkTarget(const std::string& path) override;
  std::string NameOnDisk(const std::string& path) override;
  NameRefusal RefusedName(const std::string& path) override;
  bool MayAccess(const std::string& path, Permission what) override;
  bool MayGiveOwnerAndGroup(uint32_t owner, uint32_t group) override;
  bool HeldOpen(const std::string& path) override;
  std::string CurrentFolder() override;
  DriveState DriveStateOf(char letter) override;
  std::string EnvironmentValue(const std::string& name) override;
  bool MountPointNotMounted(const std::string& folder) override;
  long ProcessId() override;
  bool ProcessEnded(long processId) override;
  int FilesLeftToOpen(int enough) override;
  bool TakeOwnFiles() override;
  int OpenFolder(const std::string& folder, HostError& error) override;
  int OpenIn(int folder, const std::string& name, OpenFor what, HostError& error) override;
  EntryFacts LookIn(int folder, const std::string& name, LookAt how) override;
  int Open(const std::string& path, OpenFor what, HostError& error) override;
  EntryFacts Describe(int file) override;
  int64_t ReadSome(int file, int64_t offset, void* buffer, int64_t count) override;
  int64_t WriteSome(int file, int64_t offset, const char* data, int64_t count) override;
  bool FindData(int file, int64_t offset, DataRange& data) override;
  int64_t WriteWithin(int file, const char* data, int64_t count, int milliseconds) override;
  bool SetLength(int file, int64_t length) override;
  bool GiveOwnerAndMode(int file, const EntryFacts& like) override;
  bool ReadAttributes(const std::string& path, std::vector<FileAttribute>& attributes) override;
  bool SetAttribute(int file, const FileAttribute& attribute) override;
  bool RemoveAttribute(int file, const std::string& name) override;
  bool Sync(int file) override;
  LockOutcome LockFile(int file) override;
  bool LockedElsewhere(int file) override;
  void Pause(int milliseconds) override;
  bool Close(int file) override;
  RenameResult Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;

  struct Node {
    FileType Type = FileType::RegularFile;
    std::string Bytes;  // a file's content, a link's target
    uint32_t Mode = 0644;
    uint32_t Owner = 1000;
    uint32_t Group = 1000;
    uint32_t Links = 0;
    std::map<std::string, std::string> Attributes;
    bool Sparse = false;  // Bytes unused: Length long, Stored where not NUL
    int64_t Length = 0;
    std::map<int64_t, std::string> Stored;
  };
  struct OpenFile {
    uint64_t Node = 0;
    int64_t Position = 0;
    bool Writes = false;
    bool Locked = false;
    std::thread::id Owner;  // the thread whose own files it is among; none for the process's
    std::string Folder;     // a folder held open (OpenFolder): its path; "" for any other file
  };

 private:
  std::mutex Lock;
  std::map<uint64_t, Node> Nodes;
  std::map<std::string, uint64_t> Names;  // absolute path without links -> node
  std::map<int, OpenFile> Files;
  std::set<std::thread::id> OwnFiles;  // the threads whose files are their own
  int ForeignUses = 0;
  std::map<std::string, std::string> Environment;
  std::map<char, DriveState> Drives;
  std::string Current = "/board";
  std::set<long> Processes;
  std::set<std::string> UnmountedMountPoints;
  uint32_t User = 1000;
  uint32_t UserGroup = 1000;
  // The open file `file` when the calling thread may use it; Files.end()
  // when there is none, or it is another's (counted in ForeignUses).
  std::map<int, OpenFile>::iterator FindFile(int file);
  // The files the calling thread's limit counts: its own, or the process's.
  int FilesCounted();
  uint64_t NextNode = 1;
  int NextFile = 3;
  int FolderReads = 0;
  int OpenFilesRefusals = 0;
  int Pauses = 0;
  int64_t Paused = 0;
};

#endif  // LISTPAGE_TESTS_SUPPORT_MEMORY_HOST_H_
