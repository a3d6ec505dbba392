// Reading a command's arguments one at a time: "--name value" and
// "--name=value" are an option with a value, "--name" alone is a flag, and
// anything else is a plain argument (an input file).
#pragma once

#include <QString>
#include <QStringList>

namespace cli {

class TArgReader {
public:
  explicit TArgReader(const QStringList& aArgs) : fArgs(aArgs) {}

  // Steps to the next argument; false after the last.
  bool Next();
  // The option's name (without "=value") or the plain argument.
  const QString& Arg() const { return fArg; }
  bool IsOption() const { return fArg.startsWith(u"--"); }
  // Whether the option was written "--name=value".
  bool HasInlineValue() const { return fHasValue; }
  // The option's value: after "=" or the next argument; UsageError when none.
  QString Value();

private:
  const QStringList& fArgs;
  qsizetype fIndex = -1;
  QString fArg, fValue;
  bool fHasValue = false;
};

// aText as a whole number from aMin to aMax; UsageError naming aOption otherwise.
int ParseWholeNumber(const QString& aText, int aMin, int aMax, const QString& aOption);

} // namespace cli
