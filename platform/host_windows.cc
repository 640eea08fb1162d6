// The Windows host: Win32 calls behind C runtime descriptors, and nothing
// more. Host paths are the code page 437 bytes of the board's files, turned
// into UTF-16 by WindowsPath only when a file is touched.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/host.h"
#include "platform/host_path.h"
#include "platform/windows_path.h"
#include "text/code_page.h"

namespace {

// Full sharing: a sysop's editor, or the board itself, may hold a file
// open, and may rename or delete it while listpage reads it.
constexpr DWORD FullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows locks keep other handles from reading and writing the bytes they
// cover, so a run locks one byte far beyond any file's end: the board and
// the sysop's tools read the menu as ever, and only another run's lock
// meets it.
constexpr int64_t LockOffset = int64_t{1} << 62;

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The UTF-16 form of `path`; "." and a bare drive ("C:") name folders, so
// they get the separator that the calls want for them.
bool Wide(const std::string& path, std::wstring& wide) {
  if (path == "." || (path.size() == 2 && path[1] == ':')) {
    wide.assign(path.begin(), path.end());
    wide += L"\\";
    return true;
  }
  return WindowsPath(path, wide);
}

HostError ErrorOf(DWORD error) {
  static const struct {
    DWORD Code;
    HostError Error;
  } errors[] = {
      {ERROR_FILE_NOT_FOUND, HostError::NotFound},
      {ERROR_PATH_NOT_FOUND, HostError::NotFound},
      {ERROR_FILE_EXISTS, HostError::Exists},
      {ERROR_ALREADY_EXISTS, HostError::Exists},
      {ERROR_ACCESS_DENIED, HostError::Refused},
      {ERROR_SHARING_VIOLATION, HostError::Refused},
      {ERROR_TOO_MANY_OPEN_FILES, HostError::TooManyOpen},
      {ERROR_DISK_FULL, HostError::NoRoom},
      {ERROR_HANDLE_DISK_FULL, HostError::NoRoom},
  };
  for (const auto& known : errors) {
    if (known.Code == error) return known.Error;
  }
  return HostError::Other;
}

OVERLAPPED At(int64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

// At most a gigabyte a call.
DWORD Chunk(int64_t count) {
  return static_cast<DWORD>(std::min<int64_t>(count, 1 << 30));
}

void AddIdentity(HANDLE handle, EntryFacts& facts) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return;
  facts.Links = info.nNumberOfLinks;
  facts.Volume = info.dwVolumeSerialNumber;
  facts.FileId = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// False when another program holds the file open without delete sharing,
// so that it cannot be renamed or replaced. (Asked first rather than left to
// ReplaceFileW, which under wine leaves a stray file behind when it fails.)
bool CanBeReplaced(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), DELETE, FullSharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return true;
  }
  return GetLastError() != ERROR_SHARING_VIOLATION;
}

// The last name of `path` as its folder spells it; false when nothing is
// there. FindFirstFileW takes "*", "?", "<", ">" and '"' as patterns, which
// would find some other name: no file has them in its name.
bool FindName(const std::wstring& path, std::wstring& name) {
  if (path.find_first_of(L"*?<>\"") != std::wstring::npos) return false;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  name = found.cFileName;
  return true;
}

// `path` of an existing file with its last name spelled as the folder spells
// it, so that a replaced file keeps its name's letter case.
std::wstring AsSpelled(const std::wstring& path) {
  std::wstring name;
  if (!FindName(path, name)) return path;
  const size_t separator = path.find_last_of(L"\\/");
  const size_t start = separator == std::wstring::npos
                           ? (path.size() >= 2 && path[1] == L':' ? 2 : 0)
                           : separator + 1;
  return path.substr(0, start) + name;
}

// A name that Windows gives back, as the code page 437 bytes of a host path;
// false when one of its characters has no byte.
bool HostName(const wchar_t* wide, std::string& name) {
  const std::wstring_view view(wide);
  return NameFromUtf16(std::u16string(view.begin(), view.end()), name);
}

class WindowsHost : public Host {
 public:
  HostConventions Conventions() override {
    HostConventions conventions;
    conventions.Separator = '\\';
    conventions.DriveLetters = true;
    conventions.NamesIgnoreCase = true;
    return conventions;
  }
  // Windows reads leave no access time that a check would have to keep.
  void LeaveAccessTimes() override {}

  // A reparse point (a symbolic link, a junction) is a Link when the link
  // itself is looked at; otherwise links are followed.
  EntryFacts Look(const std::string& path, LookAt how) override {
    EntryFacts facts;
    std::wstring wide;
    if (!Wide(path, wide)) return facts;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return facts;
    const DWORD attributes = data.dwFileAttributes;
    if (how == LookAt::Link && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      facts.Kind = FileType::Link;
      return facts;
    }
    facts.Kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileType::Folder
                 : (attributes & FILE_ATTRIBUTE_DEVICE)  ? FileType::Device
                                                         : FileType::RegularFile;
    facts.Length =
        static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    facts.Mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    if (how == LookAt::TargetClosely && facts.Kind == FileType::RegularFile) {
      const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FullSharing, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        AddIdentity(handle, facts);
        CloseHandle(handle);
      }
    }
    return facts;
  }

  // Windows finds names in any letter case itself, so path lookups read no
  // folder; the names are there for finding files by their form. A name
  // that code page 437 cannot spell is left out: no board's file names it.
  bool ReadFolder(const std::string& folder, std::string& names, EntryFacts& facts,
                  HostError& error, const FolderSeen& seen) override {
    error = HostError::Refused;
    const std::string path = folder.empty() ? std::string(".") : folder;
    facts = Look(path, LookAt::Target);
    std::wstring wide;
    if (facts.Kind != FileType::Folder || !Wide(path, wide)) return false;
    if (seen && !seen(facts)) {
      error = HostError::None;
      return true;
    }
    if (wide.back() != L'\\' && wide.back() != L'/') wide += L'\\';
    wide += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      error = ErrorOf(GetLastError());
      return false;
    }
    do {
      const std::wstring_view name(found.cFileName);
      std::string bytes;
      if (name == L"." || name == L".." || !HostName(found.cFileName, bytes)) continue;
      const bool regular =
          (found.dwFileAttributes &
           (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
      names.push_back(regular ? RegularFileMark : OtherEntryMark);
      names.append(bytes).push_back('\0');
    } while (FindNextFileW(search, &found));
    const DWORD ended = GetLastError();
    FindClose(search);
    if (ended != ERROR_NO_MORE_FILES) {
      error = ErrorOf(ended);
      return false;
    }
    error = HostError::None;
    return true;
  }

  // The path as the file system names what `path` leads to, every link and
  // junction followed ("\\?\" and "\\?\UNC\" left off); "" when nothing
  // is there.
  std::string LinkTarget(const std::string& path) override {
    std::wstring wide;
    if (!Wide(path, wide)) return std::string();
    const HANDLE handle = CreateFileW(wide.c_str(), 0, FullSharing, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::string();
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= final.size()) {
      final.resize(length + 1);
      length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(handle);
    if (length == 0 || length >= final.size()) return path;
    final.resize(length);
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) {
      final = L"\\\\" + final.substr(8);
    } else if (final.rfind(L"\\\\?\\", 0) == 0) {
      final = final.substr(4);
    }
    std::string bytes;
    return HostName(final.c_str(), bytes) ? bytes : path;
  }

  std::string NameOnDisk(const std::string& path) override {
    std::wstring wide;
    std::wstring found;
    if (!WindowsPath(path, wide) || !FindName(wide, found)) return std::string();
    std::string name;
    return HostName(found.c_str(), name) ? name : NameOfHostPath(Conventions(), path);
  }

  NameRefusal RefusedName(const std::string& path) override {
    std::wstring wide;
    if (WindowsPath(path, wide)) return NameRefusal::None;
    return NamesDevice(path) ? NameRefusal::Device : NameRefusal::AlteredName;
  }

  // Read access is tried; the read-only attribute stands for write access,
  // and whether a folder takes a new file shows only when one is made.
  bool MayAccess(const std::string& path, Permission what) override {
    if (what != Permission::Read) return true;
    std::wstring wide;
    if (!Wide(path, wide)) return false;
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FullSharing, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
  }

  // A replacement keeps the old file's attributes and access rights itself.
  bool MayGiveOwnerAndGroup(uint32_t, uint32_t) override { return true; }

  bool HeldOpen(const std::string& path) override {
    std::wstring wide;
    return Wide(path, wide) && !CanBeReplaced(wide);
  }

  std::string CurrentFolder() override {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
  }

  // The type of the drive's root first, which touches no medium; then the
  // root itself, with the system's "no disk" box held back: a CD-ROM drive
  // without a disc says ERROR_NOT_READY, a network drive without its
  // connection a network error.
  DriveState DriveStateOf(char letter) override {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    // A drive the machine still lists whose root has gone (a subst to a
    // removed folder, a link to a moved one) is there but not ready.
    if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) {
      return (GetLogicalDrives() >> (letter - 'A')) & 1 ? DriveState::NotReady : DriveState::Absent;
    }
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    const DWORD attributes = GetFileAttributesW(root);
    SetThreadErrorMode(oldMode, nullptr);
    const bool ready =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return ready ? DriveState::Ready : DriveState::NotReady;
  }

  std::string EnvironmentValue(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::string() : std::string(value);
  }

  long ProcessId() override { return static_cast<long>(GetCurrentProcessId()); }

  // A process that has ended may still be held by a handle; its exit code
  // then tells. One that may not be asked about exists.
  bool ProcessEnded(long processId) override {
    if (processId <= 0) return false;
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
  }

  // The C runtime's descriptors run out only far beyond what a run opens.
  int FilesLeftToOpen(int enough) override { return enough; }

  int Open(const std::string& path, OpenFor what, HostError& error) override {
    error = HostError::Refused;
    std::wstring wide;
    if (!WindowsPath(path, wide)) return -1;
    DWORD access = GENERIC_READ;
    DWORD sharing = FullSharing;
    DWORD disposition = OPEN_EXISTING;
    int mode = _O_RDONLY;
    switch (what) {
      case OpenFor::Reading:
      case OpenFor::ReadingNoLink:
        break;
      case OpenFor::CreateForReading:
        disposition = CREATE_NEW;
        break;
      case OpenFor::Rewriting:
        access = GENERIC_READ | GENERIC_WRITE;
        mode = _O_RDWR;
        break;
      case OpenFor::Device:
        return -1;
      case OpenFor::CreateBeside:
        // Delete sharing lets the interrupt handler remove it while it is open.
        access = GENERIC_READ | GENERIC_WRITE;
        sharing = FILE_SHARE_READ | FILE_SHARE_DELETE;
        disposition = CREATE_NEW;
        mode = _O_RDWR;
        break;
    }
    // Folders open only with FILE_FLAG_BACKUP_SEMANTICS, so they fail here.
    const HANDLE handle = CreateFileW(wide.c_str(), access, sharing, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error = ErrorOf(GetLastError());
      return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), mode | _O_BINARY);
    if (fd < 0) {
      CloseHandle(handle);
      if (disposition == CREATE_NEW) DeleteFileW(wide.c_str());
      error = HostError::TooManyOpen;
      return -1;
    }
    error = HostError::None;
    return fd;
  }

  // A disk file is a regular file; a console, pipe or printer a device.
  EntryFacts Describe(int file) override {
    EntryFacts facts;
    const HANDLE handle = HandleOf(file);
    if (handle == INVALID_HANDLE_VALUE) return facts;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      facts.Kind = FileType::Device;
      return facts;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) return facts;
    facts.Kind = FileType::RegularFile;
    facts.Length = static_cast<int64_t>(size.QuadPart);
    facts.Mode = 0666;
    AddIdentity(handle, facts);
    return facts;
  }

  // The offset rides in the OVERLAPPED; the handle is synchronous, so the
  // call returns with the bytes.
  int64_t ReadSome(int file, int64_t offset, void* buffer, int64_t count) override {
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    if (!ReadFile(HandleOf(file), buffer, Chunk(count), &got, &at)) {
      return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return got;
  }

  // A file not marked sparse has no holes, and is not asked about them; a
  // file system (or wine) that cannot list a sparse file's ranges leaves it
  // read whole.
  bool FindData(int file, int64_t offset, DataRange& data) override {
    const HANDLE handle = HandleOf(file);
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
    const int64_t size =
        static_cast<int64_t>(uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
    if (offset >= size) {
      data.Begin = data.End = offset;
      return true;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_SPARSE_FILE) == 0) {
      data.Begin = offset;
      data.End = size;
      return true;
    }
    FILE_ALLOCATED_RANGE_BUFFER asked;
    asked.FileOffset.QuadPart = offset;
    asked.Length.QuadPart = size - offset;
    FILE_ALLOCATED_RANGE_BUFFER found;
    DWORD bytes = 0;
    // One range is enough: ERROR_MORE_DATA says only that more follow it.
    if (!DeviceIoControl(handle, FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked, &found,
                         sizeof found, &bytes, nullptr) &&
        GetLastError() != ERROR_MORE_DATA) {
      return false;
    }
    if (bytes < sizeof found) {
      data.Begin = data.End = size;  // no range allocated: a hole to the end
      return true;
    }
    data.Begin = std::max<int64_t>(offset, found.FileOffset.QuadPart);
    data.End = std::min<int64_t>(size, found.FileOffset.QuadPart + found.Length.QuadPart);
    return data.Begin < data.End;
  }

  int64_t WriteSome(int file, int64_t offset, const char* data, int64_t count) override {
    OVERLAPPED at = At(offset);
    DWORD wrote = 0;
    if (!WriteFile(HandleOf(file), data, Chunk(count), &wrote, offset < 0 ? nullptr : &at)) {
      return -1;
    }
    return wrote;
  }

  // No device is ever opened for the menu here (OpenFor::Device fails).
  int64_t WriteWithin(int file, const char* data, int64_t count, int) override {
    return WriteSome(file, -1, data, count);
  }

  bool SetLength(int file, int64_t length) override {
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    return SetFileInformationByHandle(HandleOf(file), FileEndOfFileInfo, &end, sizeof end);
  }

  bool GiveOwnerAndMode(int, const EntryFacts&) override { return true; }

  // ReplaceFileW keeps the old file's access rights, attributes and
  // streams itself; there is nothing to copy beforehand.
  bool ReadAttributes(const std::string&, std::vector<FileAttribute>& attributes) override {
    attributes.clear();
    return true;
  }

  bool SetAttribute(int, const FileAttribute&) override { return false; }
  bool RemoveAttribute(int, const std::string&) override { return false; }

  bool Sync(int file) override { return FlushFileBuffers(HandleOf(file)); }

  LockOutcome LockFile(int file) override {
    OVERLAPPED at = At(LockOffset);
    if (LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at)) {
      const std::lock_guard<std::mutex> guard(lockedGuard_);
      locked_.insert(file);
      return LockOutcome::Locked;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION ? LockOutcome::Busy : LockOutcome::NoLocks;
  }

  // A read handle may take the lock too; it is let go at once.
  bool LockedElsewhere(int file) override {
    OVERLAPPED at = At(LockOffset);
    if (LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at)) {
      UnlockFileEx(HandleOf(file), 0, 1, 0, &at);
      return false;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION;
  }

  void Pause(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }

  // A lock is let go before its handle is closed: Windows lets go of one
  // left on a closed handle only when it gets round to it.
  bool Close(int file) override {
    {
      const std::lock_guard<std::mutex> guard(lockedGuard_);
      if (locked_.erase(file) != 0) {
        OVERLAPPED at = At(LockOffset);
        UnlockFileEx(HandleOf(file), 0, 1, 0, &at);
      }
    }
    return _close(file) == 0;
  }

  // ReplaceFileW puts the new file in place of an existing one (keeping its
  // attributes and access rights), MoveFileExW names a new one.
  RenameResult Rename(const std::string& from, const std::string& to) override {
    std::wstring source;
    std::wstring target;
    if (!WindowsPath(from, source) || !WindowsPath(to, target)) return RenameResult::Failed;
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
      return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)
                 ? RenameResult::Placed
                 : RenameResult::Failed;
    }
    target = AsSpelled(target);
    if (CanBeReplaced(target) && ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      return RenameResult::Placed;
    }
    if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
      // The old file is gone already and the new one still has its
      // temporary name: give it the old one's name.
      return MoveFileExW(source.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                 ? RenameResult::Placed
                 : RenameResult::Failed;
    }
    return RenameResult::HeldOpen;
  }

  bool Remove(const std::string& path) override {
    std::wstring wide;
    return WindowsPath(path, wide) && DeleteFileW(wide.c_str());
  }

 private:
  // The descriptors that hold a lock; the scan's threads close files too.
  std::mutex lockedGuard_;
  std::set<int> locked_;
};

}  // namespace

Host& SystemHost() {
  static WindowsHost host;
  return host;
}
