#include "listing/listing_count.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "listing/listing_scan.h"
#include "platform/file_access.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LISTPAGE_X86 1
#endif

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = '\x1a';

// The high bits of the bytes of a "MM-DD-YY" word that hold digits: all but
// the two dashes.
constexpr uint64_t DateDigits = 0x8080008080008080ull;

struct BlockMasks {
  uint64_t Cr;  // bit k: byte k of the block is a CR
  uint64_t Lf;
};

// Eight bytes as a word whose lowest byte is the first.
inline uint64_t LoadWord(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

inline unsigned ByteOf(uint64_t word, int k) {
  return static_cast<unsigned>(word >> (8 * k)) & 0xFF;
}

inline int CountTrailingZeros(uint64_t word) {
  return __builtin_ctzll(word);
}

// The lines that the kernel does not read itself: short ones, dates in other
// forms, sizes that run into column 14. The listing rules decide them.
struct LineVerdict {
  bool Entry;
  int32_t Size;
};

[[gnu::noinline]] LineVerdict JudgeUnusualLine(const char* line, int64_t length) {
  const std::string_view text(line, static_cast<size_t>(length));
  if (!IsFileEntry(text)) return {false, 0};
  return {true, FileEntrySize(text)};
}

inline void CountUnusualLine(const char* line, int64_t length, ListingCount& count) {
  const LineVerdict verdict = JudgeUnusualLine(line, length);
  if (verdict.Entry) AddFileEntry(count, verdict.Size);
}

// A high bit in every byte of `word` that holds a digit, nowhere else.
inline uint64_t DigitBytes(uint64_t word) {
  // Digits become 0-9 and every other byte something else; adding 0x76
  // sets the high bit of those from 10 on, and no carry crosses a byte
  // that held a digit.
  const uint64_t x = word ^ 0x3030303030303030ull;
  const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((x & low7) + 0x7676767676767676ull) | x) & 0x8080808080808080ull;
}

// The value of eight digit bytes, the first the most significant.
inline int32_t EightDigitsValue(uint64_t word) {
  uint64_t x = word - 0x3030303030303030ull;
  x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFull;
  x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
  x = (x * 10000 + (x >> 32)) & 0xFFFFFFFFull;
  return static_cast<int32_t>(x);
}

// The size columns 15-21 in a word that starts at column 14.
constexpr uint64_t SizeColumns = 0x8080808080808000ull;

// A high bit in every byte of `word` that equals `byte`, nowhere else.
inline uint64_t EqualBytes(uint64_t word, uint64_t byte) {
  const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = word ^ (byte * 0x0101010101010101ull);
  return ~(((x & low7) + low7) | x | low7);
}

// The high bits of the eight bytes, gathered into the low eight bits.
inline uint64_t GatherHighBits(uint64_t highs) {
  return ((highs >> 7) * 0x0102040810204080ull) >> 56;
}

}  // namespace

namespace portable {
namespace {

inline BlockMasks Masks(const char* block) {
  BlockMasks m{0, 0};
  for (int k = 0; k < 64; k += 8) {
    const uint64_t word = LoadWord(block + k);
    m.Cr |= GatherHighBits(EqualBytes(word, CR)) << k;
    m.Lf |= GatherHighBits(EqualBytes(word, LF)) << k;
  }
  return m;
}

#include "listing/listing_count_kernel.inc"

}  // namespace
}  // namespace portable

#if LISTPAGE_X86
namespace sse2 {
namespace {

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse2")
#endif

inline BlockMasks Masks(const char* block) {
  const __m128i cr = _mm_set1_epi8(CR);
  const __m128i lf = _mm_set1_epi8(LF);
  BlockMasks m{0, 0};
  for (int k = 0; k < 64; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
    m.Cr |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr))))
            << k;
    m.Lf |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
            << k;
  }
  return m;
}

#include "listing/listing_count_kernel.inc"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

}  // namespace
}  // namespace sse2

namespace avx2 {
namespace {

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi")
#endif

inline uint64_t EqualBits(__m256i low, __m256i high, __m256i byte) {
  const uint32_t first = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, byte)));
  const uint32_t second =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, byte)));
  return first | static_cast<uint64_t>(second) << 32;
}

inline BlockMasks Masks(const char* block) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  return {EqualBits(low, high, _mm256_set1_epi8(CR)), EqualBits(low, high, _mm256_set1_epi8(LF))};
}

#include "listing/listing_count_kernel.inc"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

}  // namespace
}  // namespace avx2
#endif

bool CountKernelRuns(CountKernel kernel) {
  switch (kernel) {
    case CountKernel::Portable:
      return true;
#if LISTPAGE_X86
    case CountKernel::Sse2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("sse2");
    case CountKernel::Avx2:
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#endif
    default:
      return false;
  }
}

CountKernel ChosenCountKernel() {
  static const CountKernel chosen = [] {
    for (CountKernel kernel : {CountKernel::Avx2, CountKernel::Sse2}) {
      if (CountKernelRuns(kernel)) return kernel;
    }
    return CountKernel::Portable;
  }();
  return chosen;
}

ListingCount CountListingRangeWith(CountKernel kernel, const CountRequest& request) {
  switch (kernel) {
#if LISTPAGE_X86
    case CountKernel::Avx2:
      return avx2::CountRange(request);
    case CountKernel::Sse2:
      return sse2::CountRange(request);
#endif
    default:
      return portable::CountRange(request);
  }
}

ListingCount CountListingRange(const CountRequest& request) {
  return CountListingRangeWith(ChosenCountKernel(), request);
}
