#include "text/numbers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

std::string Shown(const Text& text) {
  return testing::PrintToString(text);
}

TEST(IntegerTextTest, SignPositionThenDigits) {
  const struct {
    int32_t n;
    Text expected;
  } cases[] = {
      {0, " 0"},
      {42, " 42"},
      {-7, "-7"},
      {1, " 1"},
      {-1, "-1"},
      {1000, " 1000"},
      {2147483647, " 2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerText(c.n), c.expected) << c.n;

  // A 16-bit value is widened first.
  EXPECT_EQ(IntegerText(int16_t{32767}), " 32767");
  EXPECT_EQ(IntegerText(int16_t{-32768}), "-32768");
  EXPECT_EQ(IntegerText(int16_t{0}), " 0");
}

TEST(RealTextTest, RoundsToFifteenSignificantDigits) {
  const struct {
    double x;
    Text expected;
  } cases[] = {
      {0.0, " 0"},
      {-0.0, " 0"},
      {1.0, " 1"},
      {1234.0, " 1234"},
      {-7.0, "-7"},
      {123.45, " 123.45"},
      {-1234.5, "-1234.5"},
      {12345678901234.5, " 12345678901234.5"},
      {100000000000000.0, " 100000000000000"},
      {4294967296000.0, " 4294967296000"},
      {999999999999999.0, " 999999999999999"},
      // 10^15 and above take the exponent form; "." stays even with no digits after it.
      {1e15, " 1.D+15"},
      {1234567890123456.0, " 1.23456789012346D+15"},
      {1e16, " 1.D+16"},
      {1.2345e16, " 1.2345D+16"},
      {1e100, " 1.D+100"},
      {std::numeric_limits<double>::max(), " 1.79769313486232D+308"},
      // Rounding carries into a new leading digit.
      {999999999999999.7, " 1.D+15"},
      {999999999999999.4, " 999999999999999"},
      {std::nextafter(1.0, 0.0), " 1"},
      {std::nextafter(10.0, 0.0), " 10"},
      // Exact ties round up (half or more), never to even.
      {999999999999999.5, " 1.D+15"},
      {123456789012345.5, " 123456789012346"},
      {123456789012344.5, " 123456789012345"},
      {1234567890123455.0, " 1.23456789012346D+15"},
      {1234567890123454.0, " 1.23456789012345D+15"},
      // Below 1: no "0" before the point while the digits fit in 16 places.
      {0.5, " .5"},
      {0.05, " .05"},
      {0.000123, " .000123"},
      {1.0 / 3.0, " .333333333333333"},
      {2.0 / 3.0, " .666666666666667"},
      {0.1 + 0.2, " .3"},
      {1e-15, " .000000000000001"},
      {1.5e-15, " 1.5D-15"},
      {1e-100, " 1.D-100"},
      {std::numeric_limits<double>::denorm_min(), " 4.94065645841247D-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(RealText(c.x), c.expected) << c.x;
}

TEST(RealTextTest, IntegralValuesBelowTenToTheFifteenPrintAsTheirDigits) {
  for (double x = 1; x < 1e15; x = x * 10 + 7) {
    const Text digits = std::to_string(static_cast<long long>(x));
    EXPECT_EQ(RealText(x), " " + digits);
    EXPECT_EQ(RealText(-x), "-" + digits);
  }
}

// Infinity and NaN cannot come from a sum of file sizes; they still give a
// number text: infinity that of the largest finite value, NaN that of 0.
TEST(RealTextTest, NonFiniteValuesGiveANumberText) {
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(RealText(infinity), " 1.79769313486232D+308");
  EXPECT_EQ(RealText(-infinity), "-1.79769313486232D+308");
  EXPECT_EQ(RealText(std::numeric_limits<double>::quiet_NaN()), " 0");
  EXPECT_EQ(GroupedNumber(infinity)[0], '%');
  EXPECT_EQ(GroupedNumber(std::numeric_limits<double>::quiet_NaN()), "0");
}

TEST(ParseIntegerTest, ReadsSignDigitsAndSkipsSpaces) {
  const struct {
    Text text;
    int32_t expected;
  } cases[] = {
      {"  1234", 1234},
      {"1 2 3", 123},
      {"-17", -17},
      {"+5", 5},
      {"12.9", 12},
      {"12,345", 12},
      {"abc", 0},
      {"", 0},
      {"--5", 0},
      {"+-5", 0},
      {"1e3", 1},
      {"  -  12", -12},
      {" + 7", 7},
      {"   ", 0},
      {"-", 0},
      // A sign is taken only before the digits.
      {"5-3", 5},
      {"12 3x4", 123},
      // TAB and NUL are not skipped: they end the number.
      {"\t5", 0},
      {"1\t2", 1},
      {"\0"
       "5"s,
       0},
      {" \0"
       "5"s,
       0},
      {"12\0"
       "3"s,
       12},
      {"\xFF"
       "1",
       0},
      // Wrap-around modulo 2^32.
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"-2147483648", -2147483647 - 1},
      {"4294967295", -1},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-4294967297", -1},
      {"99999999999", 1215752191},
      {"0000000000000000000042", 42},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.expected) << Shown(c.text);
}

constexpr int16_t NotADate = -32768;

TEST(DateDayNumberTest, Examples) {
  const struct {
    Text text;
    int16_t expected;
  } cases[] = {
      {"01-01-80", 1},
      {"12-31-79", 0},
      {"12-31-80", 366},
      {"07-04-76", -1275},
      {"01-15-95", 5494},
      {"01-15-1995", 5494},
      {"12-31-95", 5844},
      {"12/31/99", 7305},
      {"12.31.99", 7305},
      {"123199", 7305},
      {"12-31-1999X", 7305},
      {"12-31-1999 and more", 7305},
      {"02-29-1996", 5904},
      {"03-01-2000", 7366},
      {"02-29-2000", 7365},
      {"12-31-2065", 31412},
      // The first eight characters of a four-digit-year date: 15 January 1919.
      {"01-15-19", -22265},
      // The day is not checked against the month.
      {"02-31-95", 5541},
      {"03-03-95", 5541},
      // Every year divisible by 4 counts as a leap year, 1900 too.
      {"01-01-1900", -29219},
      {"02-28-1900", -29161},
      {"02-29-1900", -29160},
      {"03-01-1900", -29159},
      {"01-01-00", -29219},
      // Month and day limits.
      {"01-31-95", 5510},
      {"12-01-95", 5814},
      {"00-10-95", NotADate},
      {"13-01-95", NotADate},
      {"01-00-95", NotADate},
      {"01-32-95", NotADate},
      // "1-5-95" reads the month as 15.
      {"1-5-95", NotADate},
      // Four-digit year range.
      {"12-31-2066", NotADate},
      {"01-01-2066", NotADate},
      {"01-01-1899", NotADate},
      {"12-31-1899", NotADate},
      {"", NotADate},
      // One byte after a two-digit year starts a four-digit year that cannot be completed.
      {"12-31-99 ", NotADate},
      {"01-15-950", NotADate},
      {"01-15-95X", NotADate},
      // A separator may stand before any position, the first included, and a "." after it.
      {"/12/31/99", 7305},
      {"-12-31-99", 7305},
      {"-.12-.31-.99", 7305},
      {"12-3.1-9/9", 7305},
      // Positions are not checked to be digits: each is its byte minus 48, modulo 256,
      // and a pair is 10 x first + second, modulo 256. ":" is 10 and "J" is 26.
      {"0:-01-95", 5753},
      {"J0-01-95", 5570},
      {"ab-01-95", NotADate},
      {"12--31-99", NotADate},
      {"12-31-:0", 7671},
      // The sum is a 16-bit value: year 2155 ("I5" reads as 255) wraps around.
      {"12-31-I5", -1252},
      // "H6" reads as 246: 10-18-2146, whose day number wraps to a negative one.
      {"10-18-H6", -4613},
      // "@9" reads as 169: 09-17-2069 is day 32768, which wraps to -32768.
      {"09-17-@9", NotADate},
      // ":0" reads as 100: the year 2000.
      {"01-01-:0", 7306},
  };
  for (const auto& c : cases) EXPECT_EQ(DateDayNumber(c.text), c.expected) << Shown(c.text);
}

// A text that ends before the reading has every byte it needs is not a date,
// and no byte past its end is looked at.
TEST(DateDayNumberTest, TextCutShortIsNotADate) {
  const Text full = "12-31-95";
  for (size_t n = 0; n < full.size(); ++n) {
    EXPECT_EQ(DateDayNumber(full.substr(0, n)), NotADate) << Shown(full.substr(0, n));
  }
  const Text runTogether = "123195";
  for (size_t n = 0; n < runTogether.size(); ++n) {
    EXPECT_EQ(DateDayNumber(runTogether.substr(0, n)), NotADate) << n;
  }
  // Cut inside the four-digit year: at eight bytes the text is a two-digit-year date.
  const Text fourDigit = "12-31-1995";
  EXPECT_EQ(DateDayNumber(fourDigit.substr(0, 9)), NotADate);
  EXPECT_EQ(DateDayNumber(fourDigit.substr(0, 8)), DateDayNumber("12-31-1919"));
  EXPECT_EQ(DateDayNumber(fourDigit), 5844);
  // A separator or "." in last place needs one more byte.
  for (const Text& text : {"12-31-95-"s, "12-31-95."s, "12-31-95/"s, "12-31-95-."s, "12-31-9-"s,
                           "12-31-9."s, "12-3-"s, "12-31-95/1"s, "12-31-19-9"s}) {
    EXPECT_EQ(DateDayNumber(text), NotADate) << Shown(text);
  }
}

// The reading tells a two-digit year's value, as its two positions read,
// from a four-digit year and from no date at all.
TEST(ReadDateTextTest, TwoDigitYearAsItsPositionsRead) {
  const struct {
    Text text;
    int16_t dayNumber;
    int twoDigitYear;
  } cases[] = {
      {"01-01-80", 1, 80},          {"12-31-68", -4017, 68},    {"01-01-00", -29219, 0},
      {"123199", 7305, 99},         {"-.12-.31-.99", 7305, 99}, {"10-18-H6", -4613, 246},
      {"09-17-@9", NotADate, 169},  {"01-01-:0", 7306, 100},    {"12-31-I5", -1252, 255},
      {"01-15-1995", 5494, -1},     {"01151950", -10942, -1},   {"13-01-05", NotADate, -1},
      {"12-31-2066", NotADate, -1}, {"12-31", NotADate, -1},    {"", NotADate, -1},
  };
  for (const auto& c : cases) {
    const DateReading reading = ReadDateText(c.text);
    EXPECT_EQ(reading.DayNumber, c.dayNumber) << Shown(c.text);
    EXPECT_EQ(reading.DayNumber, DateDayNumber(c.text)) << Shown(c.text);
    EXPECT_EQ(reading.TwoDigitYear, c.twoDigitYear) << Shown(c.text);
  }
}

TEST(DateDayNumberTest, TwoDigitYearsBeforeEightyAreNoDates) {
  char text[24];  // room for any int, so that no compiler sees a cut
  for (int yy = 0; yy <= 99; ++yy) {
    std::snprintf(text, sizeof text, "12-31-%02d", yy);
    const int16_t lastDay = DateDayNumber(text);
    std::snprintf(text, sizeof text, "01-01-%02d", yy);
    const int16_t firstDay = DateDayNumber(text);
    if (yy < 80) {
      EXPECT_LE(lastDay, 0) << yy;
      EXPECT_LT(firstDay, 0) << yy;
    } else {
      EXPECT_GT(firstDay, 0) << yy;
    }
  }
}

// From 1901 to 2065 the day number is the true count of days since
// 31 December 1979, in every form the listings write a date.
TEST(DateDayNumberTest, AgreesWithTheCalendarFrom1901To2065) {
  using namespace std::chrono;
  const sys_days origin = year{1979} / December / 31;
  const sys_days last = year{2065} / December / 31;
  char text[16];
  for (sys_days day = year{1901} / January / 1; day <= last; day += days{1}) {
    const year_month_day date{day};
    const int y = static_cast<int>(date.year());
    const unsigned m = static_cast<unsigned>(date.month());
    const unsigned d = static_cast<unsigned>(date.day());
    const int expected = static_cast<int>((day - origin).count());
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", m, d, y);
    ASSERT_EQ(DateDayNumber(text), expected) << text;
    if (y <= 1999) {
      std::snprintf(text, sizeof text, "%02u-%02u-%02d", m, d, y % 100);
      ASSERT_EQ(DateDayNumber(text), expected) << text;
      std::snprintf(text, sizeof text, "%02u/%02u/%02d", m, d, y % 100);
      ASSERT_EQ(DateDayNumber(text), expected) << text;
      std::snprintf(text, sizeof text, "%02u%02u%02d", m, d, y % 100);
      ASSERT_EQ(DateDayNumber(text), expected) << text;
    }
  }
}

TEST(DateDayNumberTest, FourDigitYearsRunFrom1900To2065) {
  char text[16];
  for (int y = 1800; y <= 2200; ++y) {
    std::snprintf(text, sizeof text, "06-15-%04d", y);
    const bool inRange = y >= 1900 && y <= 2065;
    EXPECT_EQ(DateDayNumber(text) != NotADate, inRange) << text;
  }
}

TEST(GroupedNumberTest, Integers) {
  const struct {
    int32_t n;
    Text expected;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {12, "12"},
      {999, "999"},
      {-999, "-999"},
      {1000, "1,000"},
      {-1234, "-1,234"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {1234567, "1,234,567"},
      {2147483647, "2,147,483,647"},
      {-2147483647 - 1, "-2,147,483,648"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.n), c.expected) << c.n;
}

TEST(GroupedNumberTest, Doubles) {
  const struct {
    double x;
    Text expected;
  } cases[] = {
      {0.0, "0"},
      {7.0, "7"},
      {999.0, "999"},
      {1000.0, "1,000"},
      {1234567.0, "1,234,567"},
      {-1234.0, "-1,234"},
      {2147483647.0, "2,147,483,647"},
      {4294967296000.0, "4,294,967,296,000"},
      {99999999999999.0, "99,999,999,999,999"},
      {-99999999999999.0, "-99,999,999,999,999"},
      // Exactly 19 characters still fit.
      {999999999999999.0, "999,999,999,999,999"},
      // Longer: "%" and the last 18 characters.
      {-999999999999999.0, "%99,999,999,999,999"},
      {1e15, "%00,000,000,000,000"},
      {1234567890123456.0, "%34,567,890,123,460"},
      {1.2345e16, "%45,000,000,000,000"},
      {1e17, "%00,000,000,000,000"},
      {-1e15, "%00,000,000,000,000"},
      // The exponent is read as exactly two digits: "D+100" counts as 10.
      {1e100, "10,000,000,000"},
      // A fraction is dropped; from .5 on the integer digits go up by one.
      {2.4, "2"},
      {2.5, "3"},
      {0.45, "0"},
      {0.5, "1"},
      {999.5, "1,000"},
      {-2.5, "-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.x), c.expected) << c.x;
}

// Whole numbers take a short way; it groups the digits that RealText and
// IntegerText give.
TEST(GroupedNumberTest, WholeNumbersGroupTheirNumberText) {
  auto grouped = [](const Text& number) {
    Text digits = number.substr(1);
    Text out = number[0] == '-' ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
      out += digits[i];
    }
    return out.size() > 19 ? "%" + out.substr(out.size() - 18) : out;
  };
  std::vector<double> values = {
      1, 9, 10, 99, 100, 1e14, 1e15 - 1, 4294967295.0, 9007199254740991.0 / 16};
  for (double p = 1; p < 1e15; p *= 10) values.insert(values.end(), {p - 1, p, p + 1});
  uint64_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    values.push_back(static_cast<double>((seed >> 11) % 1000000000000000ull));
  }
  for (double x : values) {
    EXPECT_EQ(GroupedNumber(x), grouped(RealText(x))) << x;
    EXPECT_EQ(GroupedNumber(-x), grouped(RealText(-x))) << -x;
  }
  for (int32_t n : {0, 1, -1, 999, -1000, 123456789, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(GroupedNumber(n), grouped(IntegerText(n))) << n;
  }
}

// A grouped number longer than its field goes in without its separators
// when its digits fit; only one whose digits do not fit either is cut.
TEST(SetNumberFieldTest, SeparatorsGoBeforeDigits) {
  const struct {
    Text grouped;
    int width;
    Text expected;
  } cases[] = {
      {"0", 9, "        0"},
      {"12,345", 9, "   12,345"},
      {"999,999", 9, "  999,999"},
      {"9,999,999", 9, "9,999,999"},
      {"10,000,000", 9, " 10000000"},
      {"12,345,678", 9, " 12345678"},
      {"999,999,999", 9, "999999999"},
      {"1,000,000,000", 9, "1,000,000"},
      {"-12,345,678", 9, "-12345678"},
      {"-123,456,789", 9, "-123,456,"},
      {"999,999,999,999", 15, "999,999,999,999"},
      {"1,000,000,000,000", 15, "  1000000000000"},
      {"10,005,555,889,123", 15, " 10005555889123"},
      {"999,999,999,999,999", 15, "999999999999999"},
      // Past 19 positions the text is "%" and its last 18 characters: no
      // digits of the number fit, so it is cut as every text is.
      {"%00,000,000,000,000", 15, "%00,000,000,000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetNumberField(c.grouped, c.width), c.expected) << c.grouped;
  }
  EXPECT_EQ(SetNumberField(GroupedNumber(10005555889123.0), 15), " 10005555889123");
  EXPECT_EQ(SetNumberField(GroupedNumber(1e15), 15), "%00,000,000,000");
}

// The field written in place is the field made from the grouped text, for
// every kind of value: short and cut, separators dropped, negative, past
// 10^15, with a fraction, and the "%" form.
TEST(WriteNumberFieldTest, MatchesTheFieldOfTheGroupedText) {
  const int32_t integers[] = {
      0,        1,         -1,         999,       1000,       12345,      9999999,
      10000000, -12345678, -123456789, 999999999, 1000000000, 2147483647, -2147483647 - 1};
  const double doubles[] = {0,
                            1,
                            -1,
                            12345,
                            2147483648.0,
                            999999999999999.0,
                            -999999999999999.0,
                            1000000000000.0,
                            10005555889123.0,
                            1e15,
                            -1e15,
                            1e18,
                            123456789012345678.0,
                            1e300,
                            0.5,
                            1234.5,
                            -0.4,
                            std::numeric_limits<double>::infinity()};
  for (int width = 1; width <= 20; ++width) {
    for (const int32_t n : integers) {
      std::string field(static_cast<size_t>(width), '?');
      WriteNumberField(n, width, field.data());
      EXPECT_EQ(field, SetNumberField(GroupedNumber(n), width)) << n << " in " << width;
    }
    for (const double x : doubles) {
      std::string field(static_cast<size_t>(width), '?');
      WriteNumberField(x, width, field.data());
      EXPECT_EQ(field, SetNumberField(GroupedNumber(x), width)) << x << " in " << width;
    }
  }
}

}  // namespace
