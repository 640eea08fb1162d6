#include "listing/listing_count.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "board/file_access.h"
#include "listing/listing_scan.h"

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

// Eight bytes as a word whose lowest byte is the first.
inline uint64_t LoadWord(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The index of the lowest set bit of `bits`, which is not 0.
inline int LowestBit(uint64_t bits) {
  return __builtin_ctzll(bits);
}

// The counts of a range as the kernel adds them up: the file count wraps
// as ListingCount's does.
struct Tally {
  uint32_t Files = 0;
  int64_t Bytes = 0;
  ListingCount Count() const { return {static_cast<int32_t>(Files), Bytes}; }
};

// The bytes the kernel reads at a time for a request's read size: whole
// 64-byte blocks, and enough of them that a read always gets past the 128
// bytes that it leaves to the next. The buffer's padding holds the rest.
inline int64_t ReadSizeFor(int64_t asked) {
  return std::max<int64_t>(asked & ~int64_t{63}, 256);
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

inline void CountUnusualLine(const char* line, int64_t length, Tally& tally) {
  const LineVerdict verdict = JudgeUnusualLine(line, length);
  if (verdict.Entry) {
    ++tally.Files;
    tally.Bytes += verdict.Size;
  }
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

// The value of eight bytes of 0-9, the first the most significant.
inline int32_t DigitsValue(uint64_t x) {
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

// True when the digits of a "MM-DD-YY" word give a month 1-12, a day 1-31
// and a year outside 69-79 (1969-1979, before the first day that counts;
// 00-68 are 2000-2068, and 80-99 1980-1999).
inline bool DateCounts(uint64_t date) {
  // The two-digit values land in bytes 0, 3 and 6 and each is below 100, so
  // neither sum below carries from one byte into the next.
  const uint64_t x = (date ^ 0x3030303030303030ull) & 0xFFFF00FFFF00FFFFull;
  const uint64_t values = x * 10 + (x >> 8);
  // The high bit of byte 0, 3 or 6: the value is at least 1, 1 or 69; it
  // is above 12, 31 or 79.
  const uint64_t atLeast = values + 0x003B00007F00007Full;
  const uint64_t above = values + 0x0030000060000073ull;
  return (atLeast & ~above & 0x0080000080000080ull) == 0x0000000080000080ull;
}

// Adds a line whose first 31 columns are all there and whose columns 26 and
// 29 hold dashes to the count when it is a file entry.
inline void CountLongLine(const char* line, Tally& tally) {
  const uint64_t date = LoadWord(line + 23);  // columns 24-31
  if ((DigitBytes(date) & DateDigits) != DateDigits) return CountUnusualLine(line, 31, tally);
  if (!DateCounts(date)) return;
  // Columns 15-21: blanks, then the digits of the size up to column 21. The
  // word holds columns 14-21; a size that runs on to the left into column
  // 14, or any other form, takes the helper.
  const uint64_t sizeWord = LoadWord(line + 13);
  const uint64_t digitBytes = DigitBytes(sizeWord);
  const uint64_t sizeDigits = digitBytes & SizeColumns;
  const uint64_t spaceBytes = EqualBytes(sizeWord, ' ') & SizeColumns;
  const uint64_t fromFirstDigit = SizeColumns & (0 - (sizeDigits & (0 - sizeDigits)));
  if ((digitBytes & 0x8080) == 0x8080 || (sizeDigits | spaceBytes) != SizeColumns ||
      sizeDigits != fromFirstDigit) {
    return CountUnusualLine(line, 31, tally);
  }
  // Blanks become zeros, and so does column 14.
  const int32_t size = DigitsValue((((sizeWord & ~uint64_t{0xFF}) | 0x30) | 0x1010101010101010ull) -
                                   0x3030303030303030ull);
  ++tally.Files;
  tally.Bytes += size;
}

// Adds the line of `length` columns (at most 31 are looked at) at `line`
// when it is a file entry.
inline void CountLine(const char* line, int64_t length, Tally& tally) {
  // Every entry has "-" in columns 26 and 29; nearly every other line fails
  // here. The bytes there are looked at before the length: the buffer holds
  // bytes there even after a short line, whose length then decides.
  if (line[25] != '-' || line[28] != '-' || length < 29) return;
  if (length < 31) return CountUnusualLine(line, length, tally);
  CountLongLine(line, tally);
}

// The columns of a line before its first CR or LF, at most 31, from the
// bits of the CRs and LFs from its start on.
inline int64_t TextLength(uint64_t lineEnds) {
  return lineEnds == 0 ? 31 : std::min<int64_t>(LowestBit(lineEnds), 31);
}

// The columns of the line at `line` up to its first CR or LF, at most 31.
inline int64_t TextLength(const char* line) {
  for (int k = 0; k < 32; k += 8) {
    const uint64_t word = LoadWord(line + k);
    const uint64_t ends = EqualBytes(word, LF) | EqualBytes(word, CR);
    if (ends != 0) return std::min<int64_t>(k + LowestBit(ends) / 8, 31);
  }
  return 31;
}

// Any line that starts at `line`, judged by the scalar rules: the vector
// kernels leave every line to it that they do not read themselves. The
// counts come back by value, so that the caller's stay in registers.
[[gnu::noinline]] Tally JudgeAnyLine(const char* line) {
  Tally tally;
  CountLine(line, TextLength(line), tally);
  return tally;
}

inline void CountAnyLine(const char* line, Tally& tally) {
  const Tally judged = JudgeAnyLine(line);
  tally.Files += judged.Files;
  tally.Bytes += judged.Bytes;
}

// The next data of the request's listing at or after `offset` (see
// Host::FindData); false when the host cannot tell.
bool FindListingData(const CountRequest& request, int64_t offset, DataRange& data) {
  return request.Files->OnHost.FindData(request.Fd, offset, data);
}

// Moves `base`, where the kernel reads next, over the hole that starts
// there to the last 64-byte boundary before `data` begins, when that is a
// block or more on; true when it moved. Every line that starts before base
// has been judged already (by its first 33 bytes, read), so what is passed
// over is lines that start in the hole, and only one may: at base itself,
// after a line end. Its first 64 bytes are NULs, and a line with a NUL in
// column 26 is no file entry, as the listing rules judge it after a full
// read. No line starts after a NUL, so none starts in the rest, nor at the
// new base: the byte before it is a NUL too, no line end. The new base is
// at or after the range's Begin, so the first block's starts need no mask.
inline bool PassHole(const DataRange& data, int64_t& base, uint64_t& carry, uint64_t& firstStarts) {
  if (data.Begin - base < 64) return false;
  base = data.Begin & ~int64_t{63};
  carry = 0;
  firstStarts = ~uint64_t{0};
  return true;
}

}  // namespace

namespace portable {
namespace {

// Bit k: byte k of the block is a CR or an LF.
inline uint64_t LineEndBytes(const char* block) {
  uint64_t ends = 0;
  for (int k = 0; k < 64; k += 8) {
    const uint64_t word = LoadWord(block + k);
    ends |= GatherHighBits(EqualBytes(word, LF) | EqualBytes(word, CR)) << k;
  }
  return ends;
}

inline void LookAtLine(const char* line, uint64_t lineEnds, Tally& tally) {
  CountLine(line, TextLength(lineEnds), tally);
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

// Adds a line whose first 31 columns are all there and whose columns 26 and
// 29 hold dashes to the count when it is a file entry: the rules of the
// scalar form, on columns 14-21 and 24-31 in one vector.
inline void CountLongLine(const char* line, Tally& tally) {
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + 13));
  const __m128i words = _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(line + 23)));
  const __m128i x = _mm_xor_si128(words, _mm_set1_epi8('0'));  // digits become 0-9
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(9)), x);
  // Bit k: byte k holds a digit, columns 14-21 in bits 0-7, 24-31 in 8-15.
  const unsigned digitBits = static_cast<unsigned>(_mm_movemask_epi8(digits));
  if ((digitBits & 0xDB00) != 0xDB00) return CountUnusualLine(line, 31, tally);
  // The two-digit values of month, day and year land in bytes 8, 11 and 14
  // (the dashes are masked off); each is below 100.
  const __m128i date =
      _mm_and_si128(x, _mm_set_epi64x(static_cast<int64_t>(0xFFFF00FFFF00FFFFull), 0));
  const __m128i values = _mm_add_epi8(
      _mm_add_epi8(_mm_slli_epi64(date, 3), _mm_slli_epi64(date, 1)), _mm_srli_epi64(date, 8));
  // The high bit of byte 8, 11 or 14: the value is at least 1, 1 or 69; it
  // is above 12, 31 or 79.
  const __m128i atLeast = _mm_add_epi8(values, _mm_set_epi64x(0x003B00007F00007Fll, 0));
  const __m128i above = _mm_add_epi8(values, _mm_set_epi64x(0x0030000060000073ll, 0));
  const unsigned within =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(above, atLeast)));
  if ((within & 0x4900) != 0x0900) return;
  // Columns 15-21: blanks, then the digits of the size up to column 21; a
  // size that runs on to the left into column 14, or any other form, takes
  // the helper.
  const unsigned blankBits =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(words, _mm_set1_epi8(' '))));
  const unsigned sizeDigits = (digitBits >> 1) & 0x7F;
  const unsigned sizeBlanks = (blankBits >> 1) & 0x7F;
  if ((digitBits & 3) == 3 || (sizeDigits | sizeBlanks) != 0x7F ||
      sizeDigits != (0x7Fu & (0u - (sizeDigits & (0u - sizeDigits))))) {
    return CountUnusualLine(line, 31, tally);
  }
  // Blanks and column 14 count as zeros.
  const __m128i sizeValues = _mm_and_si128(
      _mm_and_si128(x, digits), _mm_set_epi64x(0, static_cast<int64_t>(0xFFFFFFFFFFFFFF00ull)));
  uint64_t sizeDigitValues;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&sizeDigitValues), sizeValues);
  ++tally.Files;
  tally.Bytes += DigitsValue(sizeDigitValues);
}

// The bits of the CRs and LFs among 16 bytes.
inline unsigned LineEndBits(__m128i bytes) {
  const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(LF)),
                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8(CR)));
  return static_cast<unsigned>(_mm_movemask_epi8(ends));
}

inline uint64_t LineEndBytes(const char* block) {
  uint64_t ends = 0;
  for (int k = 0; k < 64; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
    ends |= static_cast<uint64_t>(LineEndBits(v)) << k;
  }
  return ends;
}

inline void LookAtLine(const char* line, uint64_t lineEnds, Tally& tally) {
  // As CountLine, with the vector form of CountLongLine.
  if (line[25] != '-' || line[28] != '-') return;
  const int64_t length = TextLength(lineEnds);
  if (length < 29) return;
  if (length < 31) return CountUnusualLine(line, length, tally);
  sse2::CountLongLine(line, tally);  // not the scalar one, which the tally's type also finds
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

// The bits of the CRs and LFs among 32 bytes: a byte is one of them when
// the table entry that its low four bits pick is the byte itself (bytes from
// 0x80 on pick 0).
inline uint32_t LineEndBits(__m256i bytes) {
  const __m256i table =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, LF, -1, -1, CR, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, LF, -1, -1, CR, -1, -1);
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes)));
}

inline uint64_t LineEndBytes(const char* block) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  return LineEndBits(low) | static_cast<uint64_t>(LineEndBits(high)) << 32;
}

// Every test of the common entry form on the line's first 32 bytes at once,
// and its date and size read in the same vector; any other line that may be
// an entry takes the scalar rules.
inline void LookAtLine(const char* line, uint64_t, Tally& tally) {
  // The bytes each column of the common form allows: from low to low + span.
  // Columns 1-13, 22 and 23 hold anything but a CR or LF (or another control
  // character below 14); column 14 a blank; 15-21 digits (blanks are let in
  // below); 24-31 "MM-DD-YY".
  const __m256i low =
      _mm256_setr_epi8(14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, ' ', '0', '0', '0', '0',
                       '0', '0', '0', 14, 14, '0', '0', '-', '0', '0', '-', '0', '0', 0);
  const __m256i span =
      _mm256_setr_epi8(-15, -15, -15, -15, -15, -15, -15, -15, -15, -15, -15, -15, -15, 0, 9, 9, 9,
                       9, 9, 9, 9, -15, -15, 9, 9, 0, 9, 9, 0, 9, 9, -1);
  // Columns 15-21, and 15-20.
  const __m256i sizeField = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1,
                                             -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i sizeFieldButLast =
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i blanks = _mm256_set1_epi8(' ');
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 1));
  const __m256i t = _mm256_sub_epi8(v, low);
  const __m256i inForm = _mm256_cmpeq_epi8(_mm256_min_epu8(t, span), t);
  // The size: blanks, then digits.
  const __m256i sizeBlank = _mm256_and_si256(_mm256_cmpeq_epi8(v, blanks), sizeField);
  const __m256i digitBeforeBlank =
      _mm256_and_si256(_mm256_and_si256(inForm, sizeFieldButLast), _mm256_cmpeq_epi8(next, blanks));
  const __m256i good = _mm256_andnot_si256(digitBeforeBlank, _mm256_or_si256(inForm, sizeBlank));
  const uint32_t missing = ~static_cast<uint32_t>(_mm256_movemask_epi8(good));
  // No dashes in columns 26 and 29 (bits 25 and 28): no entry. Dashes but
  // not the common form: the scalar rules decide.
  if ((missing & 0x12000000u) != 0) return;
  if (__builtin_expect(missing != 0, 0)) return CountAnyLine(line, tally);

  // A line of the common form: the digits' values (blanks are 0) of columns
  // 15-21 and of the date, read again so that this does not wait for the
  // tests above (the processor runs it ahead of the branches): bytes 8-23
  // go to the low half and 16-31 to the high one, where each pair of digits
  // that makes a number is put side by side and becomes ten times the first
  // plus the second. In the low half the size as 0s14, s15 s16, s17 s18,
  // s19 s20; in the high half month, day and year.
  const __m256i pairs = _mm256_setr_epi8(-128, 6, 7, 8, 9, 10, 11, 12, -128, -128, -128, -128, -128,
                                         -128, -128, -128, 7, 8, 10, 11, 13, 14, -128, -128, -128,
                                         -128, -128, -128, -128, -128, -128, -128);
  const __m256i middle = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(line + 16),
                                             reinterpret_cast<const __m128i*>(line + 8));
  const __m256i digits = _mm256_subs_epu8(middle, _mm256_set1_epi8('0'));
  const __m256i numbers =
      _mm256_maddubs_epi16(_mm256_shuffle_epi8(digits, pairs), _mm256_set1_epi16(0x010A));
  // Month 1-12, day 1-31 and a year outside 69-79: less 1, 1 and 80 (mod
  // 2^16), at most 11, 30 and 65524. The other numbers pass.
  const __m256i dateLow = _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 80, 0, 0, 0, 0, 0);
  const __m256i dateMost =
      _mm256_setr_epi16(-1, -1, -1, -1, -1, -1, -1, -1, 11, 30, -12, -1, -1, -1, -1, -1);
  const __m256i d = _mm256_sub_epi16(numbers, dateLow);
  const __m256i dateCounts = _mm256_cmpeq_epi16(_mm256_min_epu16(d, dateMost), d);
  const bool entry = _mm256_movemask_epi8(dateCounts) == -1;
  // Size: s14 s15 s16 and s17 s18 s19 s20 as two numbers.
  const __m256i sizeParts = _mm256_madd_epi16(
      numbers, _mm256_setr_epi16(100, 1, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  const uint64_t parts =
      static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(sizeParts)));
  const int64_t size = static_cast<uint32_t>(parts) * int64_t{10000} + (parts >> 32);
  tally.Files += entry;
  tally.Bytes = entry ? tally.Bytes + size : tally.Bytes;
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
