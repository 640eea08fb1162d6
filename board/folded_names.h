// Names compared ignoring ASCII letter case, as DOS matches them: eight
// bytes at a time, since a board's folder may hold 32,766 listings, sorted
// once and searched for every one.
#ifndef LISTPAGE_BOARD_FOLDED_NAMES_H_
#define LISTPAGE_BOARD_FOLDED_NAMES_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline char FoldCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline constexpr uint64_t EveryByte = 0x0101010101010101u;
inline constexpr uint64_t HighBits = EveryByte * 0x80;

// The eight bytes of `bytes` with a..z made A..Z.
inline uint64_t FoldedBytes(uint64_t bytes) {
  const uint64_t low = bytes & ~HighBits;
  const uint64_t fromA = low + EveryByte * (0x80 - 'a');      // high bit: 'a' or more
  const uint64_t pastZ = low + EveryByte * (0x80 - 'z' - 1);  // high bit: past 'z'
  return bytes - ((fromA & ~pastZ & ~bytes & HighBits) >> 2);
}

inline uint64_t SwappedBytes(uint64_t bytes) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_bswap64(bytes);
#else
  uint64_t swapped = 0;
  for (int i = 0; i < 8; ++i, bytes >>= 8) swapped = (swapped << 8) | (bytes & 0xff);
  return swapped;
#endif
}

// The eight bytes at `at` upper-cased, as a number that orders them as
// strcmp does, with every byte after a NUL taken as NUL; `ended` tells
// whether a NUL is among them.
inline uint64_t FoldedWord(const char* at, bool& ended) {
  uint64_t bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  // The first byte lowest, whatever the machine.
  if constexpr (std::endian::native == std::endian::big) bytes = SwappedBytes(bytes);
  // The lowest high bit here is the first NUL's.
  const uint64_t nuls = (bytes - EveryByte) & ~bytes & HighBits;
  ended = nuls != 0;
  if (ended) bytes &= nuls ^ (nuls - 1);
  return SwappedBytes(FoldedBytes(bytes));
}

// CompareFolded from byte `from` on, the bytes before it equal.
inline int CompareFoldedFrom(const char* a, const char* b, size_t from) {
  for (size_t i = from;; i += 8) {
    bool ended = false;
    bool otherEnded = false;
    const uint64_t x = FoldedWord(a + i, ended);
    const uint64_t y = FoldedWord(b + i, otherEnded);
    if (x != y) return x < y ? -1 : 1;
    if (ended) return 0;
  }
}

// Compares two NUL-ended names ignoring case, bytes as unsigned values.
// Each has at least seven readable bytes after its NUL. The first eight
// bytes mostly tell.
inline int CompareFolded(const char* a, const char* b) {
  bool ended = false;
  bool otherEnded = false;
  const uint64_t x = FoldedWord(a, ended);
  const uint64_t y = FoldedWord(b, otherEnded);
  if (x != y) return x < y ? -1 : 1;
  return ended ? 0 : CompareFoldedFrom(a, b, 8);
}

// A name looked for in a folder: upper-cased and NUL-ended, with the room
// after it that CompareFolded reads.
class FoldedName {
 public:
  explicit FoldedName(std::string_view name) : Size(name.size()) {
    char* bytes = Inline;
    if (name.size() + 8 > sizeof Inline) {
      Long.resize(name.size() + 8);
      bytes = Long.data();
    }
    for (size_t i = 0; i < name.size(); ++i) bytes[i] = FoldCase(name[i]);
    std::memset(bytes + name.size(), 0, 8);
    Data = bytes;
  }
  FoldedName(const FoldedName&) = delete;
  FoldedName& operator=(const FoldedName&) = delete;
  const char* Bytes() const { return Data; }
  std::string Upper() const { return std::string(Data, Size); }

 private:
  char Inline[48];
  std::string Long;
  const char* Data = nullptr;
  size_t Size = 0;
};

#endif  // LISTPAGE_BOARD_FOLDED_NAMES_H_
