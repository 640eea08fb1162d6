// Replacing the menu on Windows: the new bytes go to a temporary file beside
// it, which ReplaceFileW puts in place of an existing menu (keeping the
// menu's attributes and access rights), or MoveFileExW names as a new one.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/interrupt.h"
#include "platform/replace_file.h"
#include "platform/windows_path.h"

namespace {

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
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

// Copies the finished temporary file into the menu itself, for a menu that
// another program holds open without delete sharing (so that it cannot be
// replaced, but may be written). False, with the menu possibly unchanged,
// when it cannot be opened for writing either.
bool WriteInPlace(const std::wstring& temporary, const std::wstring& target) {
  const HANDLE source =
      CreateFileW(temporary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) return false;
  const HANDLE menu = CreateFileW(target.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (menu == INVALID_HANDLE_VALUE) {
    CloseHandle(source);
    return false;
  }
  bool ok = GetFileType(menu) == FILE_TYPE_DISK;
  char buffer[65536];
  uint64_t offset = 0;
  while (ok) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // A read at the end fails with ERROR_HANDLE_EOF instead of giving 0.
    if (!ReadFile(source, buffer, sizeof buffer, &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
      ok = false;
    if (!ok || got == 0) break;
    OVERLAPPED to = at;
    DWORD written = 0;
    if (!WriteFile(menu, buffer, got, &written, &to) || written != got) ok = false;
    offset += got;
  }
  if (ok) {
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(offset);
    ok = SetFilePointerEx(menu, end, nullptr, FILE_BEGIN) && SetEndOfFile(menu) &&
         FlushFileBuffers(menu);
  }
  CloseHandle(menu);
  CloseHandle(source);
  return ok;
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

// False when another program holds the file open without delete sharing,
// so that it cannot be renamed or replaced. (Asked first rather than left to
// ReplaceFileW, which under wine leaves a stray file behind when it fails.)
bool CanBeReplaced(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return true;
  }
  return GetLastError() != ERROR_SHARING_VIOLATION;
}

}  // namespace

bool BeginFileReplacement(const std::string& hostPath, FileReplacement& file) {
  file = FileReplacement();
  std::wstring target;
  if (!WindowsPath(hostPath, target)) return false;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
    if (attributes & FILE_ATTRIBUTE_READONLY) return false;  // read-only is never touched
  }
  file.TargetPath = hostPath;
  file.Fd = CreateTemporaryBeside(hostPath, file.TemporaryPath);
  return file.Fd >= 0;
}

void WriteReplacement(FileReplacement& file, const char* data, size_t size) {
  if (file.Fd < 0 || file.Failed) return;
  const HANDLE handle = HandleOf(file.Fd);
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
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
  std::wstring target;
  std::wstring temporary;
  WindowsPath(file.TargetPath, target);
  WindowsPath(file.TemporaryPath, temporary);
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
      // Held open without delete sharing: the menu keeps its name and takes
      // the new bytes, or stays as it was when it refuses them too.
      WriteInPlace(temporary, target);
    }
  }
  // Unless it became the menu, the temporary file goes.
  if (!placed) DeleteFileW(temporary.c_str());
  SetInterruptRemovePath(nullptr);
}
