// The POSIX host: system calls and nothing more.
#include <dirent.h>
#include <fcntl.h>
#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/system_file.h"

#if defined(__SANITIZE_THREAD__)
#define LISTPAGE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LISTPAGE_THREAD_SANITIZER 1
#endif
#endif

namespace {

// Whether field `field` (from 0, blank-separated) of a line of `table` is
// `folder`; the tables write a blank in a name as "\040".
bool MountPointIn(const std::string& table, size_t field, const std::string& folder) {
  size_t start = 0;
  while (start < table.size()) {
    size_t end = table.find('\n', start);
    if (end == std::string::npos) end = table.size();
    const std::string_view line(table.data() + start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t at = 0;
    std::string_view word;
    for (size_t i = 0; i <= field; ++i) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      const size_t from = at;
      while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
      word = line.substr(from, at - from);
    }
    std::string path;
    for (size_t i = 0; i < word.size(); ++i) {
      if (word[i] == '\\' && i + 3 < word.size() && word[i + 1] >= '0' && word[i + 1] <= '3') {
        path += static_cast<char>((word[i + 1] - '0') * 64 + (word[i + 2] - '0') * 8 +
                                  (word[i + 3] - '0'));
        i += 3;
      } else {
        path += word[i];
      }
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!path.empty() && path == folder) return true;
  }
  return false;
}

// Limits on open files above this are taken as room enough.
constexpr int CountedFileLimit = 4096;

// Link comes only from lstat, since stat and fstat never report one. Block devices and sockets
// fall through to Device.
FileType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::RegularFile;
  if (S_ISDIR(mode)) return FileType::Folder;
  if (S_ISLNK(mode)) return FileType::Link;
  if (S_ISCHR(mode)) return FileType::CharacterDevice;
  if (S_ISFIFO(mode)) return FileType::Fifo;
  return FileType::Device;
}

EntryFacts FactsOf(const struct stat& info) {
  EntryFacts facts;
  facts.Kind = TypeOf(info.st_mode);
  facts.Length = static_cast<int64_t>(info.st_size);
  facts.Volume = static_cast<uint64_t>(info.st_dev);
  facts.FileId = static_cast<uint64_t>(info.st_ino);
  facts.Links = static_cast<uint32_t>(info.st_nlink);
  facts.Owner = static_cast<uint32_t>(info.st_uid);
  facts.Group = static_cast<uint32_t>(info.st_gid);
  // The mask drops the file type, which Kind holds, and keeps the set-ID and sticky bits beside
  // the permissions.
  facts.Mode = static_cast<uint32_t>(info.st_mode & 07777);
  return facts;
}

// Takes errno as the failed call left it, so it has to be read before another call can change it.
// ENOTDIR counts as NotFound because nothing can exist below a name that is no folder.
HostError ErrorOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return HostError::NotFound;
    case EEXIST:
      return HostError::Exists;
    case EACCES:
    case EPERM:
    case EROFS:
      return HostError::Refused;
    case EMFILE:
    case ENFILE:
      return HostError::TooManyOpen;
    case ENOMEM:
      return HostError::NoMemory;
    case EINTR:
    case EAGAIN:
      return HostError::Interrupted;
    case ENOSPC:
    case EDQUOT:
      return HostError::NoRoom;
    default:
      return HostError::Other;
  }
}

// "pcb/menu" gives "pcb", "/menu" gives "/" and "menu" gives ".", so the result can always be
// opened as a folder name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

class PosixHost : public Host {
 public:
  HostConventions Conventions() override { return HostConventions(); }
  void LeaveAccessTimes() override { leaveAccessTimes_ = true; }

  EntryFacts Look(const std::string& path, LookAt how) override {
    struct stat info;
    // A link that leads nowhere is a Link to lstat, but stat fails on it and the answer is None.
    // Every other failure gives None as well, such as a folder on the way that may not be
    // searched.
    const int got = how == LookAt::Link ? lstat(path.c_str(), &info) : stat(path.c_str(), &info);
    return got == 0 ? FactsOf(info) : EntryFacts();
  }

  // The folder's facts are the open folder's: its path is walked once, and
  // they tell of the folder whose names are read.
  bool ReadFolder(const std::string& folder, std::string& names, EntryFacts& facts,
                  HostError& error, const FolderSeen& seen) override {
    return ReadFolderKeeping(folder, names, facts, error, seen, nullptr);
  }

  // The folder opened to read its names is the one held.
  bool ReadFolderAndHold(const std::string& folder, std::string& names, EntryFacts& facts,
                         HostError& error, const FolderSeen& seen, int& kept) override {
    return ReadFolderKeeping(folder, names, facts, error, seen, &kept);
  }

  bool ReadFolderKeeping(const std::string& folder, std::string& names, EntryFacts& facts,
                         HostError& error, const FolderSeen& seen, int* kept) {
    if (kept != nullptr) *kept = -1;
    const char* path = folder.empty() ? "." : folder.c_str();
    const int fd = OpenForReading(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    struct stat info;
    if (fd < 0) {
      error = ErrorOf(errno);
      // What it is, where its names cannot be read (search permission only, say).
      facts = stat(path, &info) == 0 ? FactsOf(info) : EntryFacts();
      return false;
    }
    error = HostError::None;
    facts = fstat(fd, &info) == 0 ? FactsOf(info) : EntryFacts();
    if (seen && !seen(facts)) {
      if (kept != nullptr) {
        *kept = fd;
      } else {
        close(fd);
      }
      return true;
    }
    bool read = true;
#ifdef __linux__
    // getdents64 straight away: opendir adds calls of its own, and a board
    // of one listing per folder has thousands of folders to read.
    alignas(8) char buffer[32768];
    for (;;) {
      const ssize_t got = getdents64(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        read = got == 0;
        if (!read) error = ErrorOf(errno);
        break;
      }
      for (ssize_t at = 0; at < got;) {
        const dirent64* d = reinterpret_cast<const dirent64*>(buffer + at);
        const std::string_view name(d->d_name);
        if (name != "." && name != "..") {
          names.push_back(d->d_type == DT_REG ? RegularFileMark : OtherEntryMark);
          names.append(name).push_back('\0');
        }
        at += d->d_reclen;
      }
    }
    if (kept != nullptr && read) {
      *kept = fd;
    } else {
      close(fd);
    }
#else
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
      error = ErrorOf(errno);
      close(fd);
      return false;
    }
    while (const dirent* d = readdir(dir)) {
      const std::string_view name(d->d_name);
      if (name != "." && name != "..") names.append(1, OtherEntryMark).append(name).push_back('\0');
    }
    closedir(dir);
#endif
    return read;
  }

  std::string LinkTarget(const std::string& path) override {
    char resolved[PATH_MAX];
    // realpath needs every part of the path to exist and a buffer of PATH_MAX bytes.
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
  }

  // Names are matched as spelled: one that is there is its own spelling.
  std::string NameOnDisk(const std::string& path) override {
    struct stat info;
    // lstat, so that a link leading nowhere still counts as a name that is there.
    if (lstat(path.c_str(), &info) != 0) return std::string();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
    return path.substr(path.rfind('/') + 1);
  }

  NameRefusal RefusedName(const std::string&) override {
    return NameRefusal::None;
  }

  bool MayAccess(const std::string& path, Permission what) override {
    const int mode = what == Permission::Read     ? R_OK
                     : what == Permission::Write  ? W_OK
                     : what == Permission::Search ? X_OK
                                                  : W_OK | X_OK;
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
  }

  bool MountPointNotMounted(const std::string& folder) override {
    return MountPointIn(ReadSystemFile("/etc/fstab"), 1, folder) &&
           !MountPointIn(ReadSystemFile("/proc/self/mountinfo"), 4, folder);
  }

  // Root may give a file to anyone; anyone else only to themselves, in a
  // group they belong to.
  bool MayGiveOwnerAndGroup(uint32_t owner, uint32_t group) override {
    if (geteuid() == 0) return true;
    if (owner != geteuid()) return false;
    // Checked by itself, since POSIX leaves open whether getgroups lists the effective group.
    if (group == getegid()) return true;
    // A size of 0 only asks for the count. Should the list outgrow it before the second call, that
    // call fails and the answer is false.
    const int count = getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, static_cast<gid_t>(group)) !=
                          groups.begin() + got;
  }

  bool HeldOpen(const std::string&) override {
    return false;
  }

  std::string CurrentFolder() override {
    // Most working folders fit in 256 bytes, so one call usually does; a
    // longer one doubles the buffer until getcwd stops saying ERANGE.
    std::vector<char> buffer(256);
    for (;;) {
      if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
      // The buffer doubles from 256 bytes and is given up on once it is above 1 MiB, so the
      // largest one tried has 2 MiB.
      if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
      buffer.resize(buffer.size() * 2);
    }
  }

  DriveState DriveStateOf(char) override {
    return DriveState::Absent;
  }

  std::string EnvironmentValue(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::string() : std::string(value);
  }

  long ProcessId() override {
    return static_cast<long>(getpid());
  }

  bool ProcessEnded(long processId) override {
    // kill takes 0 and negative numbers for process groups, and a number too large for pid_t would
    // be cut down to some other process. Neither is reported as ended.
    if (processId <= 0 || static_cast<long>(static_cast<pid_t>(processId)) != processId) {
      return false;
    }
    // Signal 0 delivers nothing and only checks the process. EPERM means that it exists but
    // belongs to someone else, so ESRCH alone proves the end.
    return kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH;
  }

  // An open gets a free descriptor below the limit, or fails: the free ones
  // are counted, where the limit is low enough for counting to matter.
  int FilesLeftToOpen(int enough) override {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > static_cast<rlim_t>(CountedFileLimit)) {
      return enough;
    }
    int left = 0;
    // With a limit of 256 and descriptors 0 to 4 open, 251 are left; the count stops early once it
    // reaches `enough`.
    for (int fd = 0; fd < static_cast<int>(limit.rlim_cur) && left < enough; ++fd) {
      if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) ++left;
    }
    return left;
  }

  // close_range(CLOSE_RANGE_UNSHARE) gives the thread a table of its own
  // and closes the descriptors in it from 3 on: the copies of the process's
  // files that the table starts with would keep them open (and a lock on
  // one held) for as long as the thread lives. The standard files stay, so
  // that a message of the C library or a sanitizer still reaches them.
  // ThreadSanitizer keeps one table of descriptors for the whole process,
  // and would take two threads' files of the same number for one.
  bool TakeOwnFiles() override {
#if defined(__linux__) && defined(SYS_close_range) && defined(CLOSE_RANGE_UNSHARE) && \
    !defined(LISTPAGE_THREAD_SANITIZER)
    return syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_UNSHARE) == 0;
#else
    return false;
#endif
  }

  int Open(const std::string& path, OpenFor what, HostError& error) override {
    const int flags = FlagsOf(what);
    const bool reads = what == OpenFor::Reading || what == OpenFor::ReadingNoLink ||
                       what == OpenFor::CreateForReading;
    const int fd =
        reads ? OpenForReading(path.c_str(), flags, 0666) : open(path.c_str(), flags, 0666);
    error = fd < 0 ? ErrorOf(errno) : HostError::None;
    return fd;
  }

  // O_PATH: the folder is held, not read, as a path walk would need it.
  int OpenFolder(const std::string& folder, HostError& error) override {
#ifdef O_PATH
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    error = fd < 0 ? ErrorOf(errno) : HostError::None;
    return fd;
  }

  int OpenIn(int folder, const std::string& name, OpenFor what, HostError& error) override {
    const int flags = FlagsOf(what);
    const bool reads = what == OpenFor::Reading || what == OpenFor::ReadingNoLink ||
                       what == OpenFor::CreateForReading;
    const int fd = reads ? OpenForReading(folder, name.c_str(), flags, 0666)
                         : openat(folder, name.c_str(), flags, 0666);
    error = fd < 0 ? ErrorOf(errno) : HostError::None;
    return fd;
  }

  EntryFacts LookIn(int folder, const std::string& name, LookAt how) override {
    struct stat info;
    const int got =
        fstatat(folder, name.c_str(), &info, how == LookAt::Link ? AT_SYMLINK_NOFOLLOW : 0);
    return got == 0 ? FactsOf(info) : EntryFacts();
  }

  int OpenWithoutLinks(const std::string& path, OpenFor what, HostError& error) override {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
    open_how how = {};
    how.flags = static_cast<uint64_t>(FlagsOf(what));
    how.mode = (how.flags & O_CREAT) != 0 ? 0666 : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd >= 0) {
      error = HostError::None;
      return static_cast<int>(fd);
    }
    // A kernel before 5.6 (or a sandbox that hides the call) opens as ever.
    if (errno != ENOSYS) {
      error = errno == ELOOP ? HostError::Refused : ErrorOf(errno);
      return -1;
    }
#endif
    return Open(path, what, error);
  }

 private:
  // O_NONBLOCK keeps a FIFO from holding the run (it has no effect on a
  // regular file), O_NOCTTY a terminal from becoming the run's own.
  static int FlagsOf(OpenFor what) {
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (what) {
      case OpenFor::Reading:
        flags |= O_RDONLY;
        break;
      case OpenFor::ReadingNoLink:
        flags |= O_RDONLY | O_NOFOLLOW;
        break;
      case OpenFor::CreateForReading:
        flags |= O_RDONLY | O_CREAT | O_EXCL;
        break;
      case OpenFor::Rewriting:
        flags |= O_RDWR;
        break;
      case OpenFor::Device:
        flags |= O_WRONLY;
        break;
      case OpenFor::CreateBeside:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    }
    return flags;
  }

 public:
  EntryFacts Describe(int file) override {
    struct stat info;
    return fstat(file, &info) == 0 ? FactsOf(info) : EntryFacts();
  }

  int64_t ReadSome(int file, int64_t offset, void* buffer, int64_t count) override {
    for (;;) {
      // pread leaves the file's own position alone, so reads do not disturb a later write at
      // offset -1.
      const ssize_t got =
          pread(file, buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
      // A signal before any byte was moved is no failure: the same call is made again.
      if (got >= 0 || errno != EINTR) return got;
    }
  }

  // lseek moves the open file's position, which no read here uses: every
  // read and write of a listing names its offset.
  bool FindData(int file, int64_t offset, DataRange& data) override {
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    const off_t begin = lseek(file, static_cast<off_t>(offset), SEEK_DATA);
    if (begin < 0) {
      // ENXIO: nothing but a hole from `offset` to the end, or `offset` at
      // or past the end.
      struct stat info;
      if (errno != ENXIO || fstat(file, &info) != 0) return false;
      data.Begin = data.End = std::max<int64_t>(offset, info.st_size);
      return true;
    }
    const off_t end = lseek(file, begin, SEEK_HOLE);
    if (end < begin) return false;
    data.Begin = begin;
    data.End = end;
    return true;
#else
    static_cast<void>(file);
    static_cast<void>(offset);
    static_cast<void>(data);
    return false;
#endif
  }

  int64_t WriteSome(int file, int64_t offset, const char* data, int64_t count) override {
    const size_t size = static_cast<size_t>(count);
    for (;;) {
      const ssize_t wrote = offset < 0 ? write(file, data, size)
                                       : pwrite(file, data, size, static_cast<off_t>(offset));
      if (wrote >= 0 || errno != EINTR) return wrote;
    }
  }

  // Writes first and polls only when the device is full, so a ready device costs one call. The
  // result may be less than `count`; the caller goes on with the rest.
  int64_t WriteWithin(int file, const char* data, int64_t count, int milliseconds) override {
    for (;;) {
      const ssize_t wrote = write(file, data, static_cast<size_t>(count));
      if (wrote >= 0) return wrote;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      pollfd ready = {file, POLLOUT, 0};
      int got;
      do {
        got = poll(&ready, 1, milliseconds);
      } while (got < 0 && errno == EINTR);
      if (got < 0) return -1;
      if (got == 0) return 0;
      // poll can also return for an error or hang-up alone, when waiting longer would not help.
      if ((ready.revents & POLLOUT) == 0) return -1;
      // Ready: the write now takes at least one byte, or gives up at once.
      milliseconds = 0;
    }
  }

  // A longer length fills the new part with zero bytes.
  bool SetLength(int file, int64_t length) override {
    return ftruncate(file, static_cast<off_t>(length)) == 0;
  }

  bool GiveOwnerAndMode(int file, const EntryFacts& like) override {
    // The owner goes first because fchown may clear the set-user-ID and set-group-ID bits, which
    // fchmod then puts back.
    return fchown(file, static_cast<uid_t>(like.Owner), static_cast<gid_t>(like.Group)) == 0 &&
           fchmod(file, static_cast<mode_t>(like.Mode)) == 0;
  }

#ifdef __linux__
  bool ReadAttributes(const std::string& path, std::vector<FileAttribute>& attributes) override {
    attributes.clear();
    std::vector<char> names;
    // Asks for the size, then for the names; when the list grows between the two calls, both are
    // made again.
    for (;;) {
      const ssize_t size = listxattr(path.c_str(), nullptr, 0);
      // A file system without attributes is no failure: the list is simply empty.
      if (size < 0) return errno == ENOTSUP;
      names.resize(static_cast<size_t>(size));
      // A size of 0 would make listxattr report a size again rather than fill the buffer, so an
      // empty list skips the call.
      const ssize_t got = size == 0 ? 0 : listxattr(path.c_str(), names.data(), names.size());
      if (got >= 0) {
        names.resize(static_cast<size_t>(got));
        break;
      }
      if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
    }
    for (size_t at = 0; at < names.size();) {
      FileAttribute attribute;
      // The names lie one after another, each ended by a NUL: "user.a" takes 7 bytes, so the next
      // starts at 7.
      attribute.Name = std::string(names.data() + at);
      at += attribute.Name.size() + 1;
      for (;;) {
        const ssize_t size = getxattr(path.c_str(), attribute.Name.c_str(), nullptr, 0);
        // An attribute removed since the names were listed ends up here too, and the whole read
        // fails rather than return a partial set as complete.
        if (size < 0) return false;
        attribute.Value.resize(static_cast<size_t>(size));
        const ssize_t got = getxattr(path.c_str(), attribute.Name.c_str(), attribute.Value.data(),
                                     attribute.Value.size());
        if (got >= 0) {
          attribute.Value.resize(static_cast<size_t>(got));
          break;
        }
        if (errno != ERANGE) return false;
      }
      attributes.push_back(std::move(attribute));
    }
    return true;
  }

  bool SetAttribute(int file, const FileAttribute& attribute) override {
    // Flags of 0 create the attribute or replace its value, whichever applies.
    return fsetxattr(file, attribute.Name.c_str(), attribute.Value.data(), attribute.Value.size(),
                     0) == 0;
  }

  bool RemoveAttribute(int file, const std::string& name) override {
    return fremovexattr(file, name.c_str()) == 0;
  }
#else
  // Other systems spell these calls differently; no attributes are copied.
  bool ReadAttributes(const std::string&, std::vector<FileAttribute>& attributes) override {
    attributes.clear();
    return true;
  }

  bool SetAttribute(int, const FileAttribute&) override {
    return false;
  }
  bool RemoveAttribute(int, const std::string&) override {
    return false;
  }
#endif

  bool Sync(int file) override {
    return fsync(file) == 0;
  }

#ifdef __linux__
  void StartWriteBack(int file) override {
    sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
#endif

  // An open file description lock belongs to the open file, not the
  // process (as a classic fcntl lock would), so closing another descriptor
  // of the same file never lets it go; flock, which behaves alike, on a
  // kernel without them (before 3.15, EINVAL). On one host every run ends
  // up with the same of the two for a file, and so they keep each other
  // out.
  LockOutcome LockFile(int file) override {
#ifdef F_OFD_SETLK
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(file, F_OFD_SETLK, &whole) == 0) return LockOutcome::Locked;
    if (errno == EAGAIN || errno == EACCES) return LockOutcome::Busy;
    if (errno != EINVAL) return LockOutcome::NoLocks;  // ENOLCK: a file system without them
#endif
    if (flock(file, LOCK_EX | LOCK_NB) == 0) return LockOutcome::Locked;
    return errno == EWOULDBLOCK ? LockOutcome::Busy : LockOutcome::NoLocks;
  }

  // A write lock is asked about without being taken, which a file open
  // for reading allows; a flock is taken and let go at once.
  bool LockedElsewhere(int file) override {
#ifdef F_OFD_GETLK
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(file, F_OFD_GETLK, &whole) == 0) return whole.l_type != F_UNLCK;
    if (errno != EINVAL) return false;
#endif
    if (flock(file, LOCK_EX | LOCK_NB) == 0) {
      flock(file, LOCK_UN);
      return false;
    }
    return errno == EWOULDBLOCK;
  }

  void Pause(int milliseconds) override {
    timespec left = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  bool Close(int file) override {
    // Not repeated on EINTR: on Linux the descriptor is released even then, and its number may
    // already belong to another file.
    return close(file) == 0;
  }

  RenameResult Rename(const std::string& from, const std::string& to) override {
    // rename swaps the name in one step, and a program holding the old file open keeps reading
    // that one. Both paths must be on the same file system, or it fails.
    if (rename(from.c_str(), to.c_str()) != 0) return RenameResult::Failed;
    // A rename is only lasting once the folder that holds the new name is
    // on disk too.
    const int fd = open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    return RenameResult::Placed;
  }

  bool Remove(const std::string& path) override {
    // unlink takes away the name itself: a link goes, its target stays.
    return unlink(path.c_str()) == 0;
  }

 private:
  // open(2) for reading, with O_NOATIME once LeaveAccessTimes was called,
  // and again without it where the host refuses it (EPERM: not the file's
  // owner).
  int OpenForReading(const char* path, int flags, int mode = 0) {
    return OpenForReading(AT_FDCWD, path, flags, mode);
  }
  int OpenForReading(int folder, const char* path, int flags, int mode) {
#ifdef O_NOATIME
    if (leaveAccessTimes_) {
      const int fd = openat(folder, path, flags | O_NOATIME, mode);
      if (fd >= 0 || errno != EPERM) return fd;
    }
#endif
    return openat(folder, path, flags, mode);
  }

  // Set once, before any file is read; the scan's threads only read it.
  std::atomic<bool> leaveAccessTimes_{false};
};

}  // namespace

// Built on the first call and shared by all callers, who must not delete it.
Host& SystemHost() {
  static PosixHost host;
  return host;
}
