// Small helpers shared by the fuzz targets: taking values from the fuzzer's
// bytes, and the in-memory board that every target writes its files into.
#ifndef LISTPAGE_FUZZ_FUZZ_INPUT_H_
#define LISTPAGE_FUZZ_FUZZ_INPUT_H_

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/file_access.h"
#include "tests/support/memory_host.h"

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

// The board of one input: a host in memory, so that no input touches the
// disk, and the run's view of its files. Its current folder is "/board".
struct FuzzBoard {
  MemoryHost Memory;
  BoardFiles Files{Memory};
};

inline void WriteFuzzFile(FuzzBoard& board, const std::string& name, const std::string& bytes) {
  board.Memory.AddFile(name, bytes);
}

inline std::string ReadFuzzFile(FuzzBoard& board, const std::string& name) {
  return board.Memory.FileBytes(name);
}

#endif  // LISTPAGE_FUZZ_FUZZ_INPUT_H_
