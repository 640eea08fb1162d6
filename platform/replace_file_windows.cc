// Replacing the menu on Windows: the new bytes go to a temporary file beside
// it, which ReplaceFileW puts in place of an existing menu (keeping the
// menu's attributes and access rights), or MoveFileExW names as a new one.
// Where a replacement would break the menu's other hard links, or another
// program holds it open without delete sharing, it is written in place.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/interrupt.h"
#include "platform/replace_file.h"
#include "platform/windows_path.h"

namespace {

constexpr DWORD FullSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

std::wstring Wide(const std::string& hostPath) {
  std::wstring wide;
  WindowsPath(hostPath, wide);
  return wide;
}

ReplacementPlan& Decide(ReplacementPlan& plan, ReplacementWay way, ReplacementReason reason) {
  plan.Way = way;
  plan.Reason = reason;
  return plan;
}

bool IsFolder(const std::string& hostPath) {
  std::wstring wide;
  if (hostPath == "." || (hostPath.size() == 2 && hostPath[1] == ':')) {
    wide.assign(hostPath.begin(), hostPath.end());
    wide += L"\\";
  } else if (!WindowsPath(hostPath, wide)) {
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

DWORD HardLinkCount(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FullSharing, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 1;
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD links = GetFileInformationByHandle(handle, &info) ? info.nNumberOfLinks : 1;
  CloseHandle(handle);
  return links;
}

bool MayRead(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FullSharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

// `path` of an existing file with its last name spelled as the folder spells
// it, so that the menu keeps its name's letter case when it is replaced.
std::wstring AsSpelled(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  const size_t separator = path.find_last_of(L"\\/");
  const size_t start = separator == std::wstring::npos
                           ? (path.size() >= 2 && path[1] == L':' ? 2 : 0)
                           : separator + 1;
  return path.substr(0, start) + found.cFileName;
}

OVERLAPPED At(int64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

bool WriteAllAt(HANDLE handle, const char* data, size_t size, int64_t offset) {
  while (size > 0) {
    OVERLAPPED at = At(offset);
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, &at) || written == 0) return false;
    data += written;
    size -= written;
    offset += written;
  }
  return true;
}

bool ReadAllAt(HANDLE handle, char* data, size_t size, int64_t offset) {
  while (size > 0) {
    OVERLAPPED at = At(offset);
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle, data, chunk, &got, &at) || got == 0) return false;
    data += got;
    size -= got;
    offset += got;
  }
  return true;
}

bool SetLength(HANDLE handle, int64_t length) {
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  return SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end);
}

int CreateTemporaryBeside(const std::string& target, std::string& temporaryPath) {
  const std::string folder = FolderOfHostPath(target);
  const std::string prefix =
      folder == "."
          ? std::string()
          : (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':' ? folder
                                                                                   : folder + "\\");
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%lu.%d.tmp", GetCurrentProcessId(), attempt);
    temporaryPath = prefix + "." + NameOfHostPath(target) + suffix;
    std::wstring wide;
    if (!WindowsPath(temporaryPath, wide)) break;
    // The interrupt handler must know the name before the file exists.
    SetInterruptRemovePath(temporaryPath.c_str());
    // Delete sharing lets the interrupt handler remove it while it is open.
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
      if (fd >= 0) return fd;
      CloseHandle(handle);
      DeleteFileW(wide.c_str());
      SetInterruptRemovePath(nullptr);
      break;
    }
    SetInterruptRemovePath(nullptr);
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  temporaryPath.clear();
  return -1;
}

// Opens the existing file for writing over its bytes, and reading them.
bool BeginInPlace(const std::string& target, FileReplacement& file) {
  const HANDLE handle = CreateFileW(Wide(target).c_str(), GENERIC_READ | GENERIC_WRITE, FullSharing,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return false;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return false;
  }
  file.Fd = fd;
  file.Way = ReplacementWay::InPlace;
  file.OldLength = static_cast<int64_t>(size.QuadPart);
  HoldBackInterrupts(file.SavedInterrupts);
  return true;
}

void WriteInPlace(FileReplacement& file, const char* data, size_t size) {
  const HANDLE handle = HandleOf(file.Fd);
  const int64_t end = file.Offset + static_cast<int64_t>(size);
  if (file.Offset < file.OldLength) {
    // The old bytes are kept before they are written over.
    const size_t keep = static_cast<size_t>(std::min(end, file.OldLength) - file.Offset);
    const size_t at = file.OldBytes.size();
    file.OldBytes.resize(at + keep);
    if (!ReadAllAt(handle, file.OldBytes.data() + at, keep, file.Offset)) {
      file.OldBytes.resize(at);
      file.Failed = true;
      return;
    }
  }
  if (!WriteAllAt(handle, data, size, file.Offset)) {
    file.Failed = true;
    return;
  }
  file.Offset = end;
}

void FinishInPlace(FileReplacement& file) {
  const HANDLE handle = HandleOf(file.Fd);
  // The new bytes are on disk before the old tail goes.
  if (!file.Failed && !FlushFileBuffers(handle)) file.Failed = true;
  if (!file.Failed && file.Offset < file.OldLength) {
    if (SetLength(handle, file.Offset)) {
      FlushFileBuffers(handle);
    } else {
      file.Failed = true;
    }
  }
  if (file.Failed) {
    WriteAllAt(handle, file.OldBytes.data(), file.OldBytes.size(), 0);
    SetLength(handle, file.OldLength);
    FlushFileBuffers(handle);
  }
  _close(file.Fd);
  file.Fd = -1;
  file.OldBytes.clear();
  RestoreInterrupts(file.SavedInterrupts);
}

// Copies the finished temporary file into the menu itself, for a menu that
// came to be held open since the plan was made; the menu stays as it was
// when it refuses.
void CopyInPlace(const std::wstring& temporary, const std::string& target) {
  const HANDLE source =
      CreateFileW(temporary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) return;
  FileReplacement menu;
  menu.TargetPath = target;
  if (BeginInPlace(target, menu)) {
    char buffer[65536];
    DWORD got = 0;
    while (!menu.Failed && ReadFile(source, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      WriteInPlace(menu, buffer, got);
    }
    FinishInPlace(menu);
  }
  CloseHandle(source);
}

}  // namespace

ReplacementPlan PlanFileReplacement(const std::string& hostPath) {
  ReplacementPlan plan;
  plan.HostPath = hostPath;
  if (hostPath.empty()) return Decide(plan, ReplacementWay::Leave, ReplacementReason::EmptyPath);
  plan.TargetPath = hostPath;
  std::wstring target;
  if (!WindowsPath(hostPath, target)) {
    return Decide(
        plan, ReplacementWay::Leave,
        NamesDevice(hostPath) ? ReplacementReason::Device : ReplacementReason::AlteredName);
  }
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!IsFolder(FolderOfHostPath(hostPath))) {
      return Decide(plan, ReplacementWay::Leave, ReplacementReason::MissingFolder);
    }
    return Decide(plan, ReplacementWay::Replace, ReplacementReason::None);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Decide(plan, ReplacementWay::Leave, ReplacementReason::Folder);
  }
  if (attributes & FILE_ATTRIBUTE_DEVICE) {
    return Decide(plan, ReplacementWay::Leave, ReplacementReason::Device);
  }
  // The sysop protected the file.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    return Decide(plan, ReplacementWay::Leave, ReplacementReason::ReadOnly);
  }
  ReplacementReason inPlace = ReplacementReason::None;
  if (HardLinkCount(target) > 1) {
    inPlace = ReplacementReason::HardLinks;
  } else if (!CanBeReplaced(target)) {
    inPlace = ReplacementReason::HeldOpen;
  }
  if (inPlace == ReplacementReason::None) {
    return Decide(plan, ReplacementWay::Replace, ReplacementReason::None);
  }
  if (!MayRead(target)) return Decide(plan, ReplacementWay::Leave, ReplacementReason::Unreadable);
  return Decide(plan, ReplacementWay::InPlace, inPlace);
}

bool BeginFileReplacement(const ReplacementPlan& plan, FileReplacement& file) {
  file = FileReplacement();
  file.TargetPath = plan.TargetPath;
  switch (plan.Way) {
    case ReplacementWay::Leave:
    case ReplacementWay::Direct:
      return false;
    case ReplacementWay::InPlace:
      return BeginInPlace(plan.TargetPath, file);
    case ReplacementWay::Replace:
      break;
  }
  const bool exists = GetFileAttributesW(Wide(plan.TargetPath).c_str()) != INVALID_FILE_ATTRIBUTES;
  file.Fd = CreateTemporaryBeside(plan.TargetPath, file.TemporaryPath);
  // A folder that takes no new file: the existing menu is written over.
  if (file.Fd < 0) return exists && BeginInPlace(plan.TargetPath, file);
  file.Way = ReplacementWay::Replace;
  return true;
}

void WriteReplacement(FileReplacement& file, const char* data, size_t size) {
  if (file.Fd < 0 || file.Failed) return;
  if (file.Way == ReplacementWay::InPlace) {
    WriteInPlace(file, data, size);
    return;
  }
  const HANDLE handle = HandleOf(file.Fd);
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) {
      file.Failed = true;
      return;
    }
    data += written;
    size -= written;
  }
}

void FinishFileReplacement(FileReplacement& file) {
  if (file.Fd < 0) return;
  if (file.Way == ReplacementWay::InPlace) {
    FinishInPlace(file);
    return;
  }
  std::wstring target = Wide(file.TargetPath);
  const std::wstring temporary = Wide(file.TemporaryPath);
  if (!file.Failed && !FlushFileBuffers(HandleOf(file.Fd))) file.Failed = true;
  if (_close(file.Fd) != 0) file.Failed = true;
  file.Fd = -1;
  bool placed = false;
  const bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (exists) target = AsSpelled(target);
  if (!file.Failed) {
    if (!exists) {
      placed = MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    } else if (CanBeReplaced(target) &&
               ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      placed = true;
    } else if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
      // The old menu is gone already and the new one still has its
      // temporary name: give it the menu's name.
      placed = MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    } else {
      // Held open since the plan was made: the menu takes the new bytes in
      // place, or stays as it was when it refuses them too.
      CopyInPlace(temporary, file.TargetPath);
    }
  }
  // Unless it became the menu, the temporary file goes.
  if (!placed) DeleteFileW(temporary.c_str());
  SetInterruptRemovePath(nullptr);
}
