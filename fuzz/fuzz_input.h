// Small helpers shared by the fuzz targets: taking values from the fuzzer's
// bytes, and a scratch folder that every target writes its files into.
#ifndef LISTPAGE_FUZZ_FUZZ_INPUT_H_
#define LISTPAGE_FUZZ_FUZZ_INPUT_H_

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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

// A folder of this process's own, made once; the target chdirs into it.
inline const std::string& FuzzFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/listpage-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    std::string path = made ? made : "/tmp";
    if (chdir(path.c_str()) != 0) abort();
    return path;
  }();
  return folder;
}

inline void WriteFuzzFile(const std::string& name, const std::string& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

#endif  // LISTPAGE_FUZZ_FUZZ_INPUT_H_
