// Small files of the system's own (/etc/passwd, /etc/fstab,
// /proc/self/mountinfo), read whole as files: a statically linked program
// cannot load the C library's name services safely. POSIX only.
#ifndef LISTPAGE_PLATFORM_SYSTEM_FILE_H_
#define LISTPAGE_PLATFORM_SYSTEM_FILE_H_

#include <string>

// The whole of the regular file at `path`; empty when it cannot be read.
std::string ReadSystemFile(const char* path);

#endif  // LISTPAGE_PLATFORM_SYSTEM_FILE_H_
