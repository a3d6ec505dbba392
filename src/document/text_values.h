// Text values of a design: placeholders filled from the notice's variables, and
// the Czech wording of dates that the editor puts into those variables.
//
// A placeholder is a variable name between percent signs (%UDAJE.JMENO%). The
// variables are lines "name=value" in the order they were added; names match
// without regard to case. Inside texts and values:
//   "nic" or "<nic>" as the whole text  - explicitly empty
//   "<nic>" inside a text               - removed
//   "\e" as the whole value or result   - empty
//   "\r\n" (backslash escapes)          - a line break (CR LF)
// A placeholder without a variable is removed. Values may hold placeholders of
// their own; evaluation repeats while the text changes, but at most
// kMaxEqualizeRounds times and not past kMaxEqualizeLength characters, keeping
// the last result, so a value that refers to itself cannot hang the program.
//
// Only Qt Core is used; the functions are pure and may run on any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

inline constexpr int kMaxEqualizeRounds = 16;
inline constexpr qsizetype kMaxEqualizeLength = 1024 * 1024;

// The evaluated text of aText with the variables aTextVariables.
QString EqualizeTextValue(const QStringList& aTextVariables, QStringView aText);

// "ledna" ... "prosince" for the month of the day number d; empty for an invalid one.
QString MonthNameGenitive(double d);
// 1 ... 12 for "ledna" ... "prosince" in any letter case; 0 for another word.
int MonthFromGenitive(QStringView aWord);
// "v pondělí" ... "v neděli" for the weekday of d; empty for an invalid one.
QString WeekdayWithPreposition(double d);
// "11. dubna 2023"; empty for an invalid day number.
QString DateInWords(double d);
