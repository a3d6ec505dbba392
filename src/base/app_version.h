// The program's version text.
//
// The version is compiled in from the build ("major.minor.patch", build number
// 0). The text has the form "<kind>.<major>.<minor>.<patch>.<build>", the kind
// being "Release." for optimised builds without assertions and "Debug."
// otherwise; publishing a release requires the word "Release.".
#pragma once

#include <QString>
#include <QStringView>

// For example "Release.0.1.0.0": the log and the files exchanged with others.
QString ProgramVersion();
// For example "0.1.0.0": what the user reads, without the build kind.
QString CompiledVersion();
// "major.minor.patch.build" of a program file of this build. Only the running
// program carries version information here; any other file throws
// std::runtime_error.
QString FileVersionText(const QString& aFileName);
// Compares two version texts by their numbers ("Release.1.2.0.0" < "1.10"):
// a leading word such as "Release." or "Debug." is skipped, missing numbers
// count as 0. Negative, zero or positive like strcmp; text without any number
// is older than every version.
int CompareVersionTexts(QStringView aLeft, QStringView aRight);
