#include "arg_reader.h"

#include "cli.h"

namespace cli {

bool TArgReader::Next() {
  if (++fIndex >= fArgs.size()) return false;
  fArg = fArgs[fIndex];
  fValue.clear();
  fHasValue = false;
  const qsizetype at = fArg.indexOf(u'=');
  if (IsOption() && at >= 0) {
    fValue = fArg.mid(at + 1);
    fArg.truncate(at);
    fHasValue = true;
  }
  return true;
}

QString TArgReader::Value() {
  if (fHasValue) return fValue;
  if (fIndex + 1 >= fArgs.size()) throw UsageError(fArg + " needs a value");
  return fArgs[++fIndex];
}

int ParseWholeNumber(const QString& aText, int aMin, int aMax, const QString& aOption) {
  bool ok = false;
  const int value = aText.trimmed().toInt(&ok);
  if (!ok || value < aMin || value > aMax)
    throw UsageError(QStringLiteral("%1 needs a whole number from %2 to %3, got: %4")
                         .arg(aOption)
                         .arg(aMin)
                         .arg(aMax)
                         .arg(aText));
  return value;
}

} // namespace cli
