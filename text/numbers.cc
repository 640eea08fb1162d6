#include "text/numbers.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// GroupingMask: eighteen digit positions and the "," that switches grouping on.
constexpr size_t GroupingWidth = 19;

// The decimal digits of an exact value, rounded half-up to at most 15
// significant digits with trailing zeros dropped, and the power of ten of
// the first digit.
struct Significant {
  Text digits;
  int exponent = 0;
};

Significant RoundToFifteenDigits(double magnitude) {
  // glibc prints the exact binary value; 768 significant digits hold every
  // finite double's full expansion (at most 767), so the sixteenth digit is
  // never itself a rounded one.
  Text mantissa;
  Significant result;
  if (magnitude >= 1 && magnitude < 1e19 && magnitude == std::floor(magnitude)) {
    // An integral value (every byte total) has exactly its integer's digits;
    // printing 768 digits for it is the slow way to get them.
    mantissa = std::to_string(static_cast<unsigned long long>(magnitude));
    result.exponent = static_cast<int>(mantissa.size()) - 1;
  } else {
    char buffer[800];
    std::snprintf(buffer, sizeof buffer, "%.767e", magnitude);
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
      if (*p != '.') mantissa.push_back(*p);
    }
    result.exponent = std::atoi(p + 1);
  }
  result.digits = mantissa.substr(0, 15);
  if (mantissa.size() > 15 && mantissa[15] >= '5') {
    int i = 14;
    for (; i >= 0 && result.digits[static_cast<size_t>(i)] == '9'; --i) {
      result.digits[static_cast<size_t>(i)] = '0';
    }
    if (i >= 0) {
      ++result.digits[static_cast<size_t>(i)];
    } else {
      result.digits.insert(result.digits.begin(), '1');
      result.digits.pop_back();
      ++result.exponent;
    }
  }
  while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
  return result;
}

Text ExponentForm(const Significant& s) {
  Text text = s.digits.substr(0, 1) + "." + s.digits.substr(1);
  text += s.exponent < 0 ? "D-" : "D+";
  Text exponent = std::to_string(std::abs(s.exponent));
  if (exponent.size() < 2) exponent.insert(exponent.begin(), '0');
  return text + exponent;
}

// Reads one digit position of a date text: a "/" or "-" before it is passed
// over, then a "." Returns false when the text ends first.
inline bool ReadDatePosition(std::string_view text, size_t& next, uint8_t& value) {
  auto take = [&](unsigned char& byte) {
    if (next >= text.size()) return false;
    byte = static_cast<unsigned char>(text[next++]);
    return true;
  };
  unsigned char byte = 0;
  if (!take(byte)) return false;
  if ((byte == '/' || byte == '-') && !take(byte)) return false;
  if (byte == '.' && !take(byte)) return false;
  value = static_cast<uint8_t>(byte - 48);
  return true;
}

inline bool ReadDatePair(std::string_view text, size_t& next, uint8_t& value) {
  uint8_t first = 0;
  uint8_t second = 0;
  if (!ReadDatePosition(text, next, first) || !ReadDatePosition(text, next, second)) return false;
  value = static_cast<uint8_t>(10 * first + second);
  return true;
}

Text GroupDigits(const Text& digits) {
  Text grouped;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

// Formats a number text made by IntegerText or RealText.
Text GroupNumberText(const Text& number) {
  const bool negative = !number.empty() && number[0] == '-';
  Text integer;
  Text fraction;
  size_t i = 1;
  for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
    integer.push_back(number[i]);
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
      fraction.push_back(number[i]);
    }
  }
  Text digits = integer;
  if (i < number.size() && static_cast<unsigned char>(number[i]) >= 'D') {
    // The exponent: one sign byte and exactly two digits.
    const Text exponentText = number.substr(i + 1);
    int exponent = 0;
    for (size_t k = 1; k < 3 && k < exponentText.size(); ++k) {
      exponent = exponent * 10 + (exponentText[k] - '0');
    }
    if (!exponentText.empty() && exponentText[0] == '-') {
      digits.assign(1, '0');
    } else {
      digits = integer + fraction;
      const int zeros = exponent - static_cast<int>(fraction.size());
      if (zeros > 0) digits += Text(static_cast<size_t>(zeros), '0');
    }
  } else if (!fraction.empty() && fraction[0] >= '5') {
    int k = static_cast<int>(digits.size()) - 1;
    for (; k >= 0 && digits[static_cast<size_t>(k)] == '9'; --k)
      digits[static_cast<size_t>(k)] = '0';
    if (k >= 0) {
      ++digits[static_cast<size_t>(k)];
    } else {
      digits.insert(digits.begin(), '1');
    }
  }
  if (digits.empty()) digits.assign(1, '0');
  Text grouped = GroupDigits(digits);
  if (negative) grouped.insert(grouped.begin(), '-');
  if (grouped.size() > GroupingWidth) grouped = "%" + grouped.substr(grouped.size() - 18);
  return grouped;
}

}  // namespace

Text IntegerText(int32_t n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%s%lld", n < 0 ? "-" : " ",
                std::llabs(static_cast<long long>(n)));
  return buffer;
}

Text RealText(double x) {
  // A sum of file sizes is never infinite or NaN; should one arrive, it
  // still gets a number text: NaN that of 0, infinity that of the largest
  // finite value.
  if (std::isnan(x)) return " 0";
  if (std::isinf(x)) x = std::copysign(std::numeric_limits<double>::max(), x);
  if (x == 0) return " 0";
  Text text = x < 0 ? "-" : " ";
  const Significant s = RoundToFifteenDigits(x < 0 ? -x : x);
  const int count = static_cast<int>(s.digits.size());
  if (s.exponent >= 15) return text + ExponentForm(s);
  if (s.exponent >= 0) {
    const size_t before = static_cast<size_t>(s.exponent) + 1;
    if (s.digits.size() <= before) return text + s.digits + Text(before - s.digits.size(), '0');
    return text + s.digits.substr(0, before) + "." + s.digits.substr(before);
  }
  if (count - s.exponent <= 16) {
    return text + "." + Text(static_cast<size_t>(-s.exponent - 1), '0') + s.digits;
  }
  return text + ExponentForm(s);
}

int32_t ParseInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10u + static_cast<uint32_t>(c - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

namespace {

// The day number of a date that has passed the checks: days since
// 31 December 1979, every year divisible by 4 a leap year, as a 16-bit value
// (a year far beyond 2065 wraps).
int16_t DaysSince1979(int year, int month, int day) {
  static constexpr int DaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  auto leapYearsBelow = [](int y) { return (y + 3) / 4; };  // multiples of 4 in [0, y), y >= 0
  int days = 365 * (year - 1980);
  days += leapYearsBelow(year) - leapYearsBelow(1980);  // negative for years before 1980
  days += DaysBefore[month - 1] + day;
  if (year % 4 == 0 && month >= 3) ++days;
  return static_cast<int16_t>(static_cast<uint16_t>(days & 0xFFFF));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

DateReading ReadDateText(std::string_view text) {
  DateReading reading;
  // The form of nearly every listing date, "MM-DD-YY", read the short way;
  // the general reading below gives the same value for it.
  if (text.size() == 8 && text[2] == '-' && text[5] == '-' && IsDigit(text[0]) &&
      IsDigit(text[1]) && IsDigit(text[3]) && IsDigit(text[4]) && IsDigit(text[6]) &&
      IsDigit(text[7])) {
    const int month = (text[0] - '0') * 10 + (text[1] - '0');
    const int day = (text[3] - '0') * 10 + (text[4] - '0');
    if (month < 1 || month > 12 || day < 1 || day > 31) return reading;
    reading.TwoDigitYear = (text[6] - '0') * 10 + (text[7] - '0');
    reading.DayNumber = DaysSince1979(1900 + reading.TwoDigitYear, month, day);
    return reading;
  }
  if (text.empty()) return reading;
  size_t next = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t v = 0;
  if (!ReadDatePair(text, next, month) || month < 1 || month > 12) return reading;
  if (!ReadDatePair(text, next, day) || day < 1 || day > 31) return reading;
  if (!ReadDatePair(text, next, v)) return reading;
  int year = 1900 + v;
  if (next < text.size()) {
    uint8_t w = 0;
    if (!ReadDatePair(text, next, w)) return reading;
    year = 100 * v + w;
    if (year < 1900 || year > 2065) return reading;
  } else {
    reading.TwoDigitYear = v;
  }
  reading.DayNumber = DaysSince1979(year, month, day);
  return reading;
}

int16_t DateDayNumber(std::string_view text) {
  return ReadDateText(text).DayNumber;
}

namespace {

// The three digits of every number below 1000, one after another.
constexpr auto DigitTriples = [] {
  std::array<char, 3000> triples{};
  for (int n = 0; n < 1000; ++n) {
    triples[static_cast<size_t>(3 * n)] = static_cast<char>('0' + n / 100);
    triples[static_cast<size_t>(3 * n + 1)] = static_cast<char>('0' + n / 10 % 10);
    triples[static_cast<size_t>(3 * n + 2)] = static_cast<char>('0' + n % 10);
  }
  return triples;
}();

// The digits of `magnitude` with a comma before every group of three, after
// a "-" when `negative`: what GroupNumberText makes of the number text of a
// whole number, without making that text first. It ends at `end`; the
// result is its start (at most 26 bytes before `end`).
char* GroupWholeDigits(uint64_t magnitude, bool negative, char* end) {
  char* start = end;
  // Three digits at a time, then the first group without zeros in front.
  while (magnitude >= 1000) {
    const auto group = static_cast<size_t>(magnitude % 1000);
    magnitude /= 1000;
    start -= 3;
    std::memcpy(start, DigitTriples.data() + 3 * group, 3);
    *--start = ',';
  }
  const char* first = DigitTriples.data() + 3 * static_cast<size_t>(magnitude);
  *--start = first[2];
  if (magnitude >= 10) *--start = first[1];
  if (magnitude >= 100) *--start = first[0];
  if (negative) *--start = '-';
  return start;
}

Text GroupWholeNumber(uint64_t magnitude, bool negative) {
  char text[32];
  char* const end = text + sizeof text;
  const char* start = GroupWholeDigits(magnitude, negative, end);
  const auto size = static_cast<size_t>(end - start);
  if (size > GroupingWidth) {
    Text cut(19, '%');
    std::memcpy(cut.data() + 1, end - 18, 18);
    return cut;
  }
  return Text(start, size);
}

// SetNumberField for the grouped text of a whole number.
void WriteWholeNumberField(uint64_t magnitude, bool negative, int width, char* field) {
  const auto fieldWidth = static_cast<size_t>(width);
  char text[32];
  std::memset(text, ' ', sizeof text);
  char* const end = text + sizeof text;
  char* start = GroupWholeDigits(magnitude, negative, end);
  auto size = static_cast<size_t>(end - start);
  if (size <= fieldWidth && size <= GroupingWidth) {
    // Nearly every number: blanks, then its grouped digits.
    std::memcpy(field, end - fieldWidth, fieldWidth);
    return;
  }
  if (size > GroupingWidth) {
    // "%" and the last 18, cut like every text.
    *(end - 19) = '%';
    start = end - 19;
    size = 19;
  } else if (size > fieldWidth) {
    // Without its separators, if that fits.
    char* digits = end;
    for (const char* p = end; p != start;) {
      if (*--p != ',') *--digits = *p;
    }
    const auto digitCount = static_cast<size_t>(end - digits);
    if (digitCount <= fieldWidth) {
      start = digits;
      size = digitCount;
    } else {
      // The grouped text's first bytes; the digits overwrote its tail.
      GroupWholeDigits(magnitude, negative, end);
    }
  }
  // Blanks, then the number's last bytes, or its first `width` bytes.
  const size_t blanks = size < fieldWidth ? fieldWidth - size : 0;
  for (size_t k = 0; k < blanks; ++k) field[k] = ' ';
  for (size_t k = blanks; k < fieldWidth; ++k) field[k] = start[k - blanks];
}

}  // namespace

Text GroupedNumber(int32_t n) {
  const auto magnitude = static_cast<uint32_t>(n);
  return GroupWholeNumber(n < 0 ? 0u - magnitude : magnitude, n < 0);
}

Text GroupedNumber(double x) {
  // A whole number below 10^15, as every sum of file sizes is, has all its
  // digits in RealText's fifteen and no fraction.
  if (x > -1e15 && x < 1e15 && x == std::trunc(x)) {
    return GroupWholeNumber(static_cast<uint64_t>(x < 0 ? -x : x), x < 0);
  }
  return GroupNumberText(RealText(x));
}

Text SetNumberField(const Text& grouped, int width) {
  // "%" marks a number of more digits than 19 positions hold, more than
  // any field: it is cut like every text.
  if (static_cast<int>(grouped.size()) <= width || grouped.empty() || grouped[0] == '%') {
    return SetFieldRight(grouped, width);
  }
  Text digits = grouped;
  std::erase(digits, ',');
  return SetFieldRight(static_cast<int>(digits.size()) <= width ? digits : grouped, width);
}

void WriteNumberField(int32_t n, int width, char* field) {
  const auto magnitude = static_cast<uint32_t>(n);
  WriteWholeNumberField(n < 0 ? 0u - magnitude : magnitude, n < 0, width, field);
}

void WriteNumberField(double x, int width, char* field) {
  // Below 10^15 a whole value converts to a 64-bit integer and back exactly.
  if (x > -1e15 && x < 1e15 && static_cast<double>(static_cast<int64_t>(x)) == x) {
    WriteWholeNumberField(static_cast<uint64_t>(x < 0 ? -x : x), x < 0, width, field);
    return;
  }
  const Text text = SetNumberField(GroupedNumber(x), width);
  std::memcpy(field, text.data(), static_cast<size_t>(width));
}
