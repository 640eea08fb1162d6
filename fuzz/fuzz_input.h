// Small helpers shared by the fuzz targets: taking values from the fuzzer's
// bytes, and a scratch folder that every target writes its files into.
#ifndef LISTPAGE_FUZZ_FUZZ_INPUT_H_
#define LISTPAGE_FUZZ_FUZZ_INPUT_H_

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_path.h"

struct FuzzInput {
  const uint8_t* Data;
  size_t Size;

  bool Empty() const { return Size == 0; }
  uint8_t Byte() {
    if (Size == 0) return 0;
    --Size;
    return *Data++;
  }
  int32_t Int32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<int32_t>(v);
  }
  int Small(int lowest, int highest) {  // a value in [lowest, highest]
    const uint32_t span = static_cast<uint32_t>(highest - lowest + 1);
    return lowest + static_cast<int>(((static_cast<uint32_t>(Byte()) << 8) | Byte()) % span);
  }
  std::string Bytes(size_t n) {
    if (n > Size) n = Size;
    std::string s(reinterpret_cast<const char*>(Data), n);
    Data += n;
    Size -= n;
    return s;
  }
  std::string Rest() { return Bytes(Size); }
};

// `bytes` with its runs expanded, cut to at most `limit` bytes: the byte
// 0xF0 followed by a 16-bit count (high byte first) and a byte stands for
// that many copies of the byte, so that a small input can make a file of any
// size. A 0xF0 without its three bytes stands for itself.
inline std::string ExpandRuns(const std::string& bytes, size_t limit) {
  std::string out;
  size_t i = 0;
  while (i < bytes.size() && out.size() < limit) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0xF0 && i + 3 < bytes.size()) {
      const size_t count = (static_cast<size_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
      out.append(std::min(count, limit - out.size()), bytes[i + 3]);
      i += 4;
    } else {
      out.push_back(bytes[i]);
      ++i;
    }
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

// `bytes` cut into the parts between the separator byte.
inline std::vector<std::string> SplitAt(const std::string& bytes, char separator) {
  std::vector<std::string> parts(1);
  for (const char c : bytes) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

// A folder of this process's own, made once, and removed with what it holds
// when the process exits normally.
inline const std::string& FuzzFolder() {
  // Never destroyed: the exit handler still needs it.
  // In memory where the host offers it: the targets write a file or more
  // for every input.
  static const std::string& folder = *[] {
    for (const char* base : {"/dev/shm", "/tmp"}) {
      std::string pattern = std::string(base) + "/listpage-fuzz-XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) return new std::string(pattern);
    }
    abort();
  }();
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ignored;
                                      std::filesystem::remove_all(folder, ignored);
                                    }) == 0;
  static_cast<void>(removedAtExit);
  return folder;
}

// The scratch folder is the current folder for one input. The fuzzer's own
// paths (corpus, artifacts) may be relative, so the folder it was started in
// comes back afterwards.
struct InFuzzFolder {
  int Saved = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Each input is a run of its own on a tree the target rewrites, so the
  // folder index of the last input must not answer for this one.
  InFuzzFolder() {
    if (Saved < 0 || chdir(FuzzFolder().c_str()) != 0) abort();
    ForgetFolderLookups();
  }
  ~InFuzzFolder() {
    if (fchdir(Saved) != 0) abort();
    close(Saved);
    ForgetFolderLookups();
  }
  InFuzzFolder(const InFuzzFolder&) = delete;
  InFuzzFolder& operator=(const InFuzzFolder&) = delete;
};

inline void WriteFuzzFile(const std::string& name, const std::string& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::string ReadFuzzFile(const std::string& name) {
  std::string bytes;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

#endif  // LISTPAGE_FUZZ_FUZZ_INPUT_H_
