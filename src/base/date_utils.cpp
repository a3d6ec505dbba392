#include "base/date_utils.h"

#include "base/rounding.h"
#include "base/text_utils.h"

#include <QLocale>
#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;
const QDate kEpoch(1899, 12, 30);

// Whole number of a piece; 0 for anything that is not one.
int WholeNumber(QStringView s) {
  bool ok = false;
  const int v = TrimBlanks(s).toInt(&ok);
  return ok ? v : 0;
}

// Milliseconds of the time of day of a valid day number.
qint64 TimeMs(double d) {
  return Rnd64(std::fabs(DayNumberFrac(d)) * double(kMsPerDay));
}

// A day number written as a number in the user's format; false when the text
// is none, or the number is out of range or equal to aDefault.
bool ReadDayNumber(QStringView aText, double aDefault, double& aResult) {
  bool ok = false;
  const double number = QLocale().toDouble(aText, &ok);
  if (!ok || !IsValidDayNumber(number) || number == aDefault) return false;
  aResult = number;
  return true;
}

// The date reader. A step succeeds when its value differs from the default.
//  1. Texts of 5 characters or fewer are not read.
//  2. A number in the user's format is a day number (finite and in range only).
//  3. A date in the user's short date format.
//  4. The numbers between blanks, "-", ".", "/" and "\": 32 or more is the year.
//     With "/", "\" or "-" the month comes first unless it cannot be one
//     ("12/25/2022", "2022-08-23"); otherwise the day comes first ("23. 8. 2022").
//  5. Day, month and year that form no date of 1900-2099 are NoSuchDate.
enum class TDateRead { Default, NoSuchDate, Read };

// The reader of dates; result is set only for Read.
TDateRead ReadDate(QStringView aText, double aDefault, double& aResult) {
  if (aText.size() <= 5) return TDateRead::Default;

  if (ReadDayNumber(aText, aDefault, aResult)) return TDateRead::Read;
  const QDate platform = QLocale().toDate(aText.toString(), QLocale::ShortFormat);
  if (platform.isValid()) {
    const double d = DateToDayNumber(platform);
    if (d != aDefault) {
      aResult = d;
      return TDateRead::Read;
    }
  }

  const bool monthFirst = aText.contains(u'/') || aText.contains(u'\\') || aText.contains(u'-');
  QStringList pieces;
  SplitAtChars(aText, u" -./\\", pieces);
  int year = 0, month = 0, day = 0;
  for (const QString& piece : pieces) {
    if (year && month && day) break;
    const int n = WholeNumber(piece);
    if (n <= 0) continue; // not a number, or nothing to set
    if (n >= 32) {
      year = n;
    } else if (monthFirst) {
      if (month || n > 12)
        day = n;
      else
        month = n;
    } else {
      if (!day && (!year || month))
        day = n;
      else if (n <= 12)
        month = n;
    }
  }
  if (!(year && month && day)) return TDateRead::Default;
  const QDate date(year, month, day);
  if (year < 1900 || year > 2099 || !date.isValid()) return TDateRead::NoSuchDate;
  aResult = DateToDayNumber(date);
  return TDateRead::Read;
}

} // namespace

bool IsValidDayNumber(double d) {
  return std::isfinite(d) && d >= kMinDayNumber && d < kMaxDayNumber;
}

double DateToDayNumber(QDate aDate) {
  return aDate.isValid() ? double(kEpoch.daysTo(aDate)) : std::nan("");
}

double TimeToDayFraction(QTime aTime) {
  return aTime.isValid() ? double(aTime.msecsSinceStartOfDay()) / double(kMsPerDay) : std::nan("");
}

double EncodeDayNumber(QDate aDate, QTime aTime) {
  const double days = DateToDayNumber(aDate);
  const double fraction = TimeToDayFraction(aTime);
  // Before day 0 the time still counts forward from midnight of that day.
  return days < 0 ? days - fraction : days + fraction;
}

double DateTimeToDayNumber(const QDateTime& aDateTime) {
  if (!aDateTime.isValid()) return std::nan("");
  return EncodeDayNumber(aDateTime.date(), aDateTime.time());
}

double DayNumberInt(double d) {
  return std::trunc(d);
}
double DayNumberFrac(double d) {
  return d - std::trunc(d);
}

QDate DayNumberToDate(double d) {
  if (!IsValidDayNumber(d)) return {};
  qint64 days = qint64(DayNumberInt(d));
  if (TimeMs(d) >= kMsPerDay) ++days; // 23:59:59.9996 rounds to the next midnight
  return kEpoch.addDays(days);
}

QTime DayNumberToTime(double d) {
  if (!IsValidDayNumber(d)) return {};
  return QTime::fromMSecsSinceStartOfDay(int(TimeMs(d) % kMsPerDay));
}

QDateTime DayNumberToDateTime(double d) {
  if (!IsValidDayNumber(d)) return {};
  return QDateTime(DayNumberToDate(d), DayNumberToTime(d));
}

int DayOfWeek(double d) {
  const QDate date = DayNumberToDate(d);
  return date.isValid() ? date.dayOfWeek() : 0;
}

QString FormatDateIfSet(QStringView fmt, double d) {
  if (!(d > 1000) || !IsValidDayNumber(d)) return {};
  return QLocale().toString(DayNumberToDateTime(d), fmt);
}

double PreviousWeekday(double d, int aWeekday) {
  if (aWeekday < 1 || aWeekday > 7) return d;
  const int current = DayOfWeek(d);
  if (current == 0) return d;
  return d - double((current - aWeekday + 7) % 7);
}

bool SameDateTime(double a, double b, bool bSeconds) {
  if (a == b) return true;
  const QDateTime x = DayNumberToDateTime(a), y = DayNumberToDateTime(b);
  if (!x.isValid() || !y.isValid()) return false;
  const QTime tx = x.time(), ty = y.time();
  return x.date() == y.date() && tx.hour() == ty.hour() && tx.minute() == ty.minute() &&
         (!bSeconds || tx.second() == ty.second());
}

double ReadDateFlexible(QStringView aText, double aDefault) {
  double result = 0;
  switch (ReadDate(aText, aDefault, result)) {
  case TDateRead::Read:
    return result;
  case TDateRead::NoSuchDate:
    return 0;
  case TDateRead::Default:
    break;
  }
  return aDefault;
}

// The time reader: a day fraction when there is no ":", the user's short time
// format, else "h:n", "h:n:s" or "h:n:s:z" with each part clamped to its range.
double ReadTimeFlexible(QStringView aText, double aDefault) {
  if (aText.size() <= 2) return aDefault;
  double number = 0;
  if (!aText.contains(u':') && ReadDayNumber(aText, aDefault, number)) return number;
  const QTime platform = QLocale().toTime(aText.toString(), QLocale::ShortFormat);
  if (platform.isValid()) {
    const double t = TimeToDayFraction(platform);
    if (t != aDefault) return t;
  }
  QStringList parts;
  const qsizetype count = SplitText(aText, u":", parts);
  if (count < 2 || count > 4) return aDefault;
  const auto part = [&](qsizetype i, int aMax) {
    return i < count ? std::clamp(WholeNumber(parts[i]), 0, aMax) : 0;
  };
  const qint64 ms = qint64(part(0, 23)) * 3600000 + qint64(part(1, 59)) * 60000 +
                    qint64(part(2, 59)) * 1000 + part(3, 999);
  return double(ms) / double(kMsPerDay);
}

// The date-time reader: a day number, the user's short date-time format, else
// the first piece with ":" is the time and the first other piece the date
// (pieces split at blanks, quotes and "T"), so "2022-08-23 14:05:09:123" reads
// the same whatever the user's settings.
double ReadDateTimeFlexible(QStringView aText, double aDefault) {
  if (aText.size() <= 9) return aDefault;
  double number = 0;
  if (!aText.contains(u' ') && !aText.contains(u'/') && !aText.contains(u':') &&
      ReadDayNumber(aText, aDefault, number))
    return number;
  const QDateTime platform = QLocale().toDateTime(aText.toString(), QLocale::ShortFormat);
  if (platform.isValid()) {
    const double d = DateTimeToDayNumber(platform);
    if (d != aDefault) return d;
  }

  QStringList pieces;
  SplitAtChars(aText, u" \"'T", pieces);
  QString datePart, timePart;
  bool haveDate = false, haveTime = false;
  for (const QString& piece : pieces) {
    if (haveDate && haveTime) break;
    if (IsBlank(piece)) continue; // between a quote and a blank, or two blanks
    if (piece.contains(u':')) {
      if (!haveTime) timePart = piece, haveTime = true;
    } else if (!haveDate) {
      datePart = piece, haveDate = true;
    }
  }
  double result = aDefault;
  if (haveDate) {
    double date = 0;
    switch (ReadDate(datePart, DayNumberInt(aDefault), date)) {
    case TDateRead::Read:
      result = date;
      break;
    case TDateRead::NoSuchDate:
      return aDefault;
    case TDateRead::Default:
      if (!haveTime) return aDefault; // nothing was read at all
      result = DayNumberInt(aDefault);
      break;
    }
  }
  if (haveTime) result = DayNumberInt(result) + ReadTimeFlexible(timePart, DayNumberFrac(aDefault));
  return result;
}

double ReadCompactDateTime(QStringView aText) {
  if (aText.size() <= 3) return 0;
  // A part beyond the end of the text is missing; one that is there but not a
  // number makes its date or time invalid.
  const auto part = [&](qsizetype aPos, qsizetype aLen, int aMissing, bool& ok) {
    if (aPos >= aText.size()) return aMissing;
    bool isNumber = false;
    const QStringView digits = aText.sliced(aPos, std::min(aLen, aText.size() - aPos));
    int v = digits.toInt(&isNumber);
    for (QChar c : digits) isNumber = isNumber && c.isDigit();
    if (!isNumber) ok = false;
    return v;
  };
  bool dateOk = true, timeOk = true;
  const int year = part(0, 4, 1, dateOk), month = part(4, 2, 1, dateOk),
            day = part(6, 2, 1, dateOk);
  const int hour = part(8, 2, 0, timeOk), minute = part(10, 2, 0, timeOk),
            second = part(12, 2, 0, timeOk);
  const QDate date(year, month, day);
  const double days = dateOk && date.isValid() ? DateToDayNumber(date) : 0;
  const double time = timeOk && QTime::isValid(hour, minute, second, 0)
                          ? TimeToDayFraction(QTime(hour, minute, second))
                          : 0;
  return days + time;
}
