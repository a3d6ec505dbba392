/*
 * Walks a command's arguments, splitting an option written "--name=value" at its first '=' and
 * taking a separate value from the following argument; whole-number values are range-checked, and
 * any misuse throws UsageError.
 */
#include "arg_reader.h"

#include "cli.h"
#include "messages.h"

namespace cli {

bool TArgReader::Next() {
  if (++fIndex >= fArgs.size()) return false;
  fArg = fArgs[fIndex];
  fValue.clear();
  fHasValue = false;
  const qsizetype at = fArg.indexOf(u'=');
  // Only options are split, so a plain argument such as a file name containing '=' stays whole.
  if (IsOption() && at >= 0) {
    fValue = fArg.mid(at + 1);
    fArg.truncate(at);
    fHasValue = true;
  }
  return true;
}

QString TArgReader::Value() {
  if (fHasValue) return fValue;
  if (fIndex + 1 >= fArgs.size()) throw UsageError("volba " + fArg + " potřebuje hodnotu");
  return fArgs[++fIndex];
}

int ParseWholeNumber(const QString& aText, int aMin, int aMax, const QString& aOption) {
  bool ok = false;
  const int value = aText.trimmed().toInt(&ok);
  if (!ok || value < aMin || value > aMax)
    throw UsageError(QStringLiteral("volba %1 potřebuje celé číslo od %2 do %3, zadáno: %4")
                         .arg(aOption)
                         .arg(aMin)
                         .arg(aMax)
                         .arg(aText));
  return value;
}

} // namespace cli
