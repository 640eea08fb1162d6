// Number and date helpers: decimal texts, parsing, the day number of a
// listing date, and counts with thousands separators.
#ifndef LISTPAGE_TEXT_NUMBERS_H_
#define LISTPAGE_TEXT_NUMBERS_H_

#include <cstdint>
#include <string_view>

#include "text/text.h"

// A sign position ("-" or one space) followed by the decimal digits.
Text IntegerText(int32_t n);

// A sign position followed by the value rounded to 15 significant digits:
// plain digits below 10^15 ("1234", ".5"), else "1.23456789012346D+15".
Text RealText(double x);

// Leading spaces skipped, an optional sign, then digits with spaces between
// them ignored, up to the first other byte. Wraps modulo 2^32.
int32_t ParseInteger(std::string_view text);

// The day number of a date text, 1 for 01-01-80, or -32768 when the text is
// not a date (or would have to be read past its end).
int16_t DateDayNumber(std::string_view text);

// A date text as DateDayNumber reads it: its day number, and the value of
// the year's two positions (0-255) when the year has only two, else -1 (a
// four-digit year, or no date at all).
struct DateReading {
  int16_t DayNumber = -32768;
  int TwoDigitYear = -1;
};
DateReading ReadDateText(std::string_view text);

// The number with a comma before every group of three digits, no blanks;
// a result longer than 19 characters becomes "%" and its last 18.
Text GroupedNumber(int32_t n);
Text GroupedNumber(double x);

// A grouped number stored right-justified in a field of `width` characters.
// When it is longer than the field it goes in without its separators if
// that fits (10,005,555,889,123 in 15 characters is "10005555889123"); only
// a number whose digits do not fit either keeps its first characters.
Text SetNumberField(const Text& grouped, int width);

// SetNumberField (GroupedNumber (n), width) written into the `width` bytes
// at `field` (width 1 to 32), without making the texts on the way: the scan
// makes four of them for every directory.
void WriteNumberField(int32_t n, int width, char* field);
void WriteNumberField(double x, int width, char* field);

#endif  // LISTPAGE_TEXT_NUMBERS_H_
