// Forgiving date and time entry of the labelled fields: what a user typed into
// a date or time field is turned into a proper date or time when the field is
// left. "12.5." is the 12th of May of the current year, "120523" 12 May 2023,
// "dnes", "včera", "zítra", weekday names and "minulý"/"příští" with them are
// understood.
//
// Pure functions of the text and a reference moment (normally now), so that
// they can be checked against a fixed day.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

// The date the text stands for, or nothing when the text names no date or a
// day that does not exist (31.4., 0.1., 32.12., 15.13.). An empty or blank
// text gives nothing too.
std::optional<QDate> ParseNiceDate(QStringView aText, const QDateTime& aNow);
// The time the text stands for; a text without numbers gives the time of aNow.
// Nothing only for a blank text.
std::optional<QTime> ParseNiceTime(QStringView aText, const QDateTime& aNow);

// The text a date (time) field shows after it is left: the value in the field's
// form, empty for a blank text, and the text unchanged when it is no date.
QString NormalizeNiceDate(QStringView aText, const QDateTime& aNow);
QString NormalizeNiceTime(QStringView aText, const QDateTime& aNow);
// A date with an optional time after it ("1.2.2024 14:30", "dnes 9").
QString NormalizeNiceDateTime(QStringView aText, const QDateTime& aNow);
