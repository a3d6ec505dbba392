// kaleno-cli date TEXT: a typed date read tolerantly and put into Czech words.
#include "cli.h"

#include "base/date_utils.h"
#include "document/text_values.h"

#include <cmath>

QByteArray cli::RunDate(const QStringList& aArgs) {
  if (aArgs.size() != 1) throw UsageError("očekává právě jeden TEXT");
  const QString& text = aArgs.front();
  const double kNotRead = std::nan("");
  double date = ReadDateTimeFlexible(text, kNotRead);
  // Texts too short to hold a time ("1.1.2023") are read as plain dates; there
  // 0 is the reader's answer for a day that does not exist.
  if (std::isnan(date)) {
    date = ReadDateFlexible(text, kNotRead);
    if (date == 0) date = kNotRead;
  }
  if (!IsValidDayNumber(date)) throw InputError("„" + text + "“ není datum");
  return (DateInWords(date) + u'\n' + WeekdayWithPreposition(date) + u'\n').toUtf8();
}
