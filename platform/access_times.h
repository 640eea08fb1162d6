// Reads that leave access times as they were, for a tool that must change
// nothing at all (listpage-check). A run of listpage itself reads as the
// host always does.
#ifndef LISTPAGE_PLATFORM_ACCESS_TIMES_H_
#define LISTPAGE_PLATFORM_ACCESS_TIMES_H_

// From now on, files and folders are opened for reading with O_NOATIME where
// the host has it. The kernel grants it only to the owner of a file (or with
// CAP_FOWNER); for any other file the open goes on without it, and the read
// may then update the access time as the file system's rules say (relatime).
// Windows has no such flag: there it changes nothing.
void LeaveAccessTimes();

#ifndef _WIN32
// open(2) for reading, with O_NOATIME added once LeaveAccessTimes was called,
// and again without it when the host refuses it (EPERM).
int OpenForReading(const char* path, int flags, int mode = 0);
#endif

#endif  // LISTPAGE_PLATFORM_ACCESS_TIMES_H_
