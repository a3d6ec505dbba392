/*
 * Works out the words the companion prints need beyond the notice's values. The first anniversary
 * of a death is computed as a day number and then written in words. Gendered phrases are returned
 * as code and value pairs. A declined name falls back to the nominative. FirstAnniversary is used
 * only by CompanionWordVariables, and DeclinedNameOrNominative stands alone.
 */
#include "notice/companion_words.h"

#include "base/date_utils.h"
#include "base/text_utils.h"
#include "document/text_values.h"

#include <QDate>

double FirstAnniversary(double aDeath) {
  // A zero, negative or invalid day number gives 0, which CompanionWordVariables turns into
  // "<nic>" rather than a date.
  if (aDeath <= 0 || !IsValidDayNumber(aDeath)) return 0;
  const QDate death = DayNumberToDate(aDeath);
  // QDate::addYears moves 29 February to 28 February, as people count it.
  return DateToDayNumber(death.addYears(1));
}

std::vector<std::pair<QString, QString>> CompanionWordVariables(bool bWoman, double aDeath) {
  const double anniversary = FirstAnniversary(aDeath);
  return {
      {QString::fromUtf16(kAnniversaryCode),
       anniversary > 0 ? DateInWords(anniversary) : QStringLiteral("<nic>")},
      {QStringLiteral("ROD.OPUSTIL"),
       bWoman ? QStringLiteral("opustila") : QStringLiteral("opustil")},
      {QStringLiteral("ROD.NAS"),
       bWoman ? QStringLiteral("naše drahá") : QStringLiteral("náš drahý")},
      {QStringLiteral("ROD.NASIM"),
       bWoman ? QStringLiteral("naší drahou") : QStringLiteral("naším drahým")},
      {QStringLiteral("ROD.HO"), bWoman ? QStringLiteral("ji") : QStringLiteral("ho")},
  };
}

QString DeclinedNameOrNominative(const QString& aDeclined, const QString& aNominative) {
  // The "\e" marker is matched after trimming and in either case, so " \E " also falls back to the
  // nominative.
  if (IsBlank(aDeclined) || aDeclined.trimmed().compare(u"\\e", Qt::CaseInsensitive) == 0)
    return aNominative;
  return aDeclined;
}
