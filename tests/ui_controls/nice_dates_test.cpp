/*
 * Checks the free-form Czech date and time entry. Each table row pairs a typed string with the
 * text that NormalizeNiceDate or NormalizeNiceTime must return. Every case is measured against the
 * fixed moment kNow, so relative words give stable results.
 */
#include "ui/controls/nice_dates.h"

#include <gtest/gtest.h>

namespace {

// Wednesday 15 May 2024, 10:20.
const QDateTime kNow(QDate(2024, 5, 15), QTime(10, 20));

// Weekday names resolve relative to Wednesday 15 May. A bare "pátek" gives the Friday before, 10
// May, and "středa" gives today. "minulý pátek" goes one week further back, to 3 May, and "příští
// pondělí" gives 20 May.
TEST(NiceDates, DateEntryIsNormalised) {
  const struct {
    const char* Typed;
    const char* Shown;
  } cases[] = {
      {"1.1", "01.01.2024"},
      {"12.5.", "12.05.2024"},
      {"311299", "31.12.1999"},
      {"120523", "12.05.2023"},
      {"5", "05.05.2024"},
      {"3/4/50", "03.04.1950"},
      {"29-2-2024", "29.02.2024"},
      {" DNES ", "15.05.2024"},
      {"včera", "14.05.2024"},
      {"Zítra", "16.05.2024"},
      {"pátek", "10.05.2024"},
      {"středa", "15.05.2024"},
      {"minulý pátek", "03.05.2024"},
      {"příští pondělí", "20.05.2024"},
      {"minulou sobotu", "04.05.2024"},
      // A day that does not exist and words that name no day stay as typed.
      {"31.4.2023", "31.4.2023"},
      {"29.2.2023", "29.2.2023"},
      {"0.1.2026", "0.1.2026"},
      {"32.12.2026", "32.12.2026"},
      {"15.13.2020", "15.13.2020"},
      {"0.0.49", "0.0.49"},
      {"00", "00"},
      {"nesmysl", "nesmysl"},
      {"a.b", "a.b"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalizeNiceDate(QString::fromUtf8(c.Typed), kNow), QString::fromUtf8(c.Shown))
        << c.Typed;
}

// Out-of-range parts are clamped, so "25:70" becomes 23:59. Trailing junk after the hour is
// dropped. An unrecognised word yields the time of kNow.
TEST(NiceDates, TimeEntryIsNormalised) {
  const struct {
    const char* Typed;
    const char* Shown;
  } cases[] = {
      {"14", "14:00"},    {"1430", "14:30"}, {"9:5", "09:05"},  {"9.45", "09:45"},
      {"25:70", "23:59"}, {"7 x", "07:00"},  {"ráno", "10:20"}, {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalizeNiceTime(QString::fromUtf8(c.Typed), kNow), QString::fromUtf8(c.Shown))
        << c.Typed;
}

// A date typed without a time gets 00:00. An impossible date keeps its typed text, time included.
TEST(NiceDates, DateWithTime) {
  EXPECT_EQ(NormalizeNiceDateTime(u"1.2.2024 14:3", kNow), QStringLiteral("01.02.2024 14:03"));
  EXPECT_EQ(NormalizeNiceDateTime(u"zítra", kNow), QStringLiteral("16.05.2024 00:00"));
  EXPECT_EQ(NormalizeNiceDateTime(u"31.4.2023 10:00", kNow), QStringLiteral("31.4.2023 10:00"));
}

} // namespace
