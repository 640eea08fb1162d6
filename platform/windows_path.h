// Host paths on Windows: a board's DOS paths are native there, so a host
// path is the code page 437 bytes of the board's files, turned into the
// UTF-16 that the file system calls take only when a file is touched.
#ifndef LISTPAGE_PLATFORM_WINDOWS_PATH_H_
#define LISTPAGE_PLATFORM_WINDOWS_PATH_H_

#include <string>

// The UTF-16 form of `hostPath`, or false when it names something that
// listpage never opens or creates: an empty path, a device namespace path
// ("\\.\", "\\?\"), or a path with a component that is a reserved device
// name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9, also with an
// extension or blanks before it) or that ends in a dot or blank ("." and
// ".." aside), which Windows would quietly read as another name.
bool WindowsPath(const std::string& hostPath, std::wstring& wide);

// True when `hostPath` is refused by WindowsPath for naming a device (a
// reserved device name, or the device namespace) rather than for a name that
// Windows would change.
bool NamesDevice(const std::string& hostPath);

#endif  // LISTPAGE_PLATFORM_WINDOWS_PATH_H_
