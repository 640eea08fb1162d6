// Replacing a file so that readers see either the old content or the whole
// new one: the new bytes go to a temporary file in the same folder, which is
// renamed over the old file only when every write succeeded.
#ifndef LISTPAGE_PLATFORM_REPLACE_FILE_H_
#define LISTPAGE_PLATFORM_REPLACE_FILE_H_

#include <cstddef>
#include <string>

struct FileReplacement {
  int Fd = -1;
  std::string TargetPath;     // the file that is replaced (a link's target)
  std::string TemporaryPath;  // empty when writing straight into TargetPath
  bool Failed = false;
};

// Opens the replacement of `hostPath`. False (and nothing to write to) when
// the path is empty, its folder is missing, it names a folder, the existing
// file has no write permission bit, or no file can be made. A device or FIFO
// is opened for writing directly.
bool BeginFileReplacement(const std::string& hostPath, FileReplacement& file);

// Writes all bytes; a failure marks the replacement failed.
void WriteReplacement(FileReplacement& file, const char* data, size_t size);

// Puts the new file in place when nothing failed, else removes it; the old
// file is then unchanged.
void FinishFileReplacement(FileReplacement& file);

#endif  // LISTPAGE_PLATFORM_REPLACE_FILE_H_
