#include "base/date_utils.h"
#include "c_locale_test.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The platform steps of the readers follow the user's locale; under "C" the
// tolerant steps are what these tests see.
class DateUtils : public CLocaleTest {};

double Day(int y, int m, int d) {
  return DateToDayNumber(QDate(y, m, d));
}
double At(int y, int m, int d, int h, int n, int s = 0, int ms = 0) {
  return EncodeDayNumber(QDate(y, m, d), QTime(h, n, s, ms));
}
const double kNaN = std::nan("");

TEST_F(DateUtils, DayNumbersConvert) {
  EXPECT_EQ(Day(1899, 12, 30), 0.0);
  EXPECT_EQ(Day(2023, 4, 11), 45027.0);
  EXPECT_EQ(DayNumberToDateTime(45027.75), QDateTime(QDate(2023, 4, 11), QTime(18, 0)));
  // Before day 0 the fraction is still the time of that day.
  EXPECT_EQ(DayNumberToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
  EXPECT_EQ(At(1899, 12, 29, 6, 0), -1.25);
  // A time a hair before midnight rounds into the next day, not to 24:00.
  EXPECT_EQ(DayNumberToDateTime(45027.9999999999), QDateTime(QDate(2023, 4, 12), QTime(0, 0)));
  const double t = At(2022, 8, 23, 14, 5, 9, 123);
  EXPECT_EQ(DayNumberToDateTime(t), QDateTime(QDate(2022, 8, 23), QTime(14, 5, 9, 123)));
  EXPECT_EQ(DateTimeToDayNumber(DayNumberToDateTime(t)), t);

  for (double bad : {kNaN, double(INFINITY), -double(INFINITY), kMaxDayNumber, kMinDayNumber - 1})
    EXPECT_FALSE(DayNumberToDateTime(bad).isValid()) << bad;
  EXPECT_TRUE(std::isnan(DateToDayNumber(QDate())));
}

TEST_F(DateUtils, WeekdaysAndComparisons) {
  EXPECT_EQ(DayOfWeek(0), 6);                // 30 December 1899 was a Saturday
  EXPECT_EQ(DayOfWeek(Day(2023, 4, 11)), 2); // Tuesday
  EXPECT_EQ(DayOfWeek(kNaN), 0);
  const double tuesday = At(2023, 4, 11, 10, 30);
  EXPECT_EQ(PreviousWeekday(tuesday, 2), tuesday);
  EXPECT_EQ(PreviousWeekday(tuesday, 1), tuesday - 1);
  EXPECT_EQ(PreviousWeekday(tuesday, 3), tuesday - 6);
  EXPECT_EQ(PreviousWeekday(tuesday, 8), tuesday);

  EXPECT_TRUE(SameDateTime(At(2023, 4, 11, 10, 30, 5), At(2023, 4, 11, 10, 30, 59), false));
  EXPECT_FALSE(SameDateTime(At(2023, 4, 11, 10, 30, 5), At(2023, 4, 11, 10, 30, 59), true));
  EXPECT_FALSE(SameDateTime(At(2023, 4, 11, 10, 30), At(2023, 4, 12, 10, 30), false));

  EXPECT_EQ(FormatDateIfSet(u"d.M.yyyy HH:mm", At(2023, 4, 11, 9, 5)), u"11.4.2023 09:05");
  EXPECT_EQ(FormatDateIfSet(u"d.M.yyyy", 1000), u"");
}

TEST_F(DateUtils, ReadDateFlexible) {
  const double aug23 = Day(2022, 8, 23);
  struct {
    const char16_t* text;
    double def;
    double expected;
  } cases[] = {
      {u"23. 8. 2022", 0, aug23}, // day first with points
      {u"23.08.2022", 0, aug23},
      {u"8/23/2022", 0, aug23},  // month first with slashes
      {u"23/8/2022", 0, aug23},  // a day above 12 cannot be the month
      {u"2022-08-23", 0, aug23}, // ISO order
      {u"2022 8 23", 0, aug23},  // year first with blanks: month, then day
      {u"44796.0", 0, aug23},    // a day number
      {u"31.2.2022", 7, 0},      // no such day: 0, not the default
      {u"1.1.1899", 7, 0},       // outside 1900-2099
      {u"abc", 7, 7},            // too short
      {u"abcdefgh", 7, 7},
      {u"23. 8. x", 7, 7}, // no year
      {u"1e308000", 7, 7}, // not a finite number, no date either
      {u"99999999", 7, 7}, // beyond the last valid day
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadDateFlexible(c.text, c.def), c.expected)
        << QString::fromUtf16(c.text).toStdString();
  EXPECT_TRUE(std::isnan(ReadDateFlexible(u"infinity", kNaN)));
}

TEST_F(DateUtils, ReadTimeFlexible) {
  const double def = 0.125;
  struct {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"14:05", At(1899, 12, 30, 14, 5)},
      {u"25:70", At(1899, 12, 30, 23, 59)}, // clamped
      {u"12:30:15:1500", At(1899, 12, 30, 12, 30, 15, 999)},
      {u"7:x:30", At(1899, 12, 30, 7, 0, 30)}, // a non-number counts as 0
      {u"0.5", 0.5},                           // a day fraction
      {u"1:2:3:4:5", def},
      {u"ab", def},
      {u"abc", def},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadTimeFlexible(c.text, def), c.expected)
        << QString::fromUtf16(c.text).toStdString();
}

TEST_F(DateUtils, ReadDateTimeFlexible) {
  const double def = At(2020, 1, 1, 6, 0);
  struct {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"2022-08-23 14:05:09:123", At(2022, 8, 23, 14, 5, 9, 123)}, // the document format
      {u"2022-08-23T14:05:09", At(2022, 8, 23, 14, 5, 9)},
      {u"\"23.8.2022\" '14:05'", At(2022, 8, 23, 14, 5)},
      {u"23.08.2022", Day(2022, 8, 23)},        // no time: midnight
      {u"xx 10:30:00", At(2020, 1, 1, 10, 30)}, // unreadable date keeps the default's day
      {u"44796.5000", At(2022, 8, 23, 12, 0)},  // a day number
      {u"31.02.2023 10:00", def},               // no such day: a failure
      {u"99999999999", def},                    // a number beyond the valid range
      {u"1e99999999", def},
      {u"23.8.2022", def}, // too short for this reader
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadDateTimeFlexible(c.text, def), c.expected)
        << QString::fromUtf16(c.text).toStdString();
  EXPECT_TRUE(std::isnan(ReadDateTimeFlexible(u"not a date at all", kNaN)));
}

TEST_F(DateUtils, ReadCompactDateTime) {
  EXPECT_EQ(ReadCompactDateTime(u"20220823140509"), At(2022, 8, 23, 14, 5, 9));
  EXPECT_EQ(ReadCompactDateTime(u"2022"), Day(2022, 1, 1));
  EXPECT_EQ(ReadCompactDateTime(u"2022081"), Day(2022, 8, 1));
  EXPECT_EQ(ReadCompactDateTime(u"2022134012"), 0.5); // month 13: only the time counts
  EXPECT_EQ(ReadCompactDateTime(u"20220823256000"), Day(2022, 8, 23));
  EXPECT_EQ(ReadCompactDateTime(u"202"), 0);
  EXPECT_EQ(ReadCompactDateTime(u"abcd0101"), 0);
}

} // namespace
