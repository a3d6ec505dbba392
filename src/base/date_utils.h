// Dates and times as the program stores them, and tolerant readers of dates
// and times typed by users or written by other programs.
//
// A date-time is a day number (double): whole days since 30 December 1899
// (day 0), the fraction being the time of day. Before day 0 the whole part still
// counts the days and the fraction is the time of day (-1.25 is 29 December 1899,
// 06:00). Valid day numbers lie from 1 January 0001 to the end of 31 December
// 9999. Weekdays run Monday = 1 to Sunday = 7.
//
// The readers never throw. They fall back to the given default, which may be
// NaN so that a caller can tell "not read" from every real date. All functions
// are pure and may run on any thread.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

inline constexpr double kMinDayNumber = -693593.0; // 1 January 0001
inline constexpr double kMaxDayNumber = 2958466.0; // 1 January 10000, excluded

// Whether d is finite and within the valid range of day numbers.
bool IsValidDayNumber(double d);

// Conversions. An invalid QDate/QDateTime gives NaN; an invalid day number gives
// an invalid QDate/QTime/QDateTime. Times are rounded to milliseconds (halves to
// even); a time that rounds up to 24:00 moves to the next day.
double DateToDayNumber(QDate aDate);
double TimeToDayFraction(QTime aTime);
double DateTimeToDayNumber(const QDateTime& aDateTime);
double EncodeDayNumber(QDate aDate, QTime aTime);
QDate DayNumberToDate(double d);
QTime DayNumberToTime(double d);
QDateTime DayNumberToDateTime(double d); // local time, as the numbers are

// Whole days and fraction of a day number (truncation toward zero).
double DayNumberInt(double d);
double DayNumberFrac(double d);

// Monday = 1 ... Sunday = 7; 0 for an invalid day number.
int DayOfWeek(double d);

// QLocale().toString of the date-time with the Qt format fmt when d is above
// 1000 (a date that is set), else empty.
QString FormatDateIfSet(QStringView fmt, double d);
// d moved back day by day until its weekday is aWeekday (1..7); d itself when it
// already is, or when aWeekday is out of range.
double PreviousWeekday(double d, int aWeekday);
// Same day and equal hours and minutes (and seconds when bSeconds), or exactly equal.
bool SameDateTime(double a, double b, bool bSeconds);

// Tolerant readers; date_utils.cpp describes their steps.
// ReadDateFlexible returns 0 (the program's "no date") for a day, month and
// year that form no existing date of the years 1900 to 2099.
double ReadDateFlexible(QStringView aText, double aDefault);
double ReadTimeFlexible(QStringView aText, double aDefault);
// A date with an optional time. A complete date that does not exist makes the
// whole read fail (aDefault).
double ReadDateTimeFlexible(QStringView aText, double aDefault);
// "yyyymmddhhnnss" read by position; 0 for texts of 3 characters or fewer.
double ReadCompactDateTime(QStringView aText);
