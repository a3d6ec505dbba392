// Words that the companion prints of a notice (a thank-you card, an
// anniversary remembrance) need beyond the notice's own values, set as text
// variables beside them by every storing of values, so any design may use them:
//
//   %UDAJE.UMRTI.VYROCI%   the first anniversary of the death, "28. listopadu 2027"
//   %ROD.OPUSTIL%          "opustil" / "opustila"
//   %ROD.NAS%              "náš drahý" / "naše drahá"
//   %ROD.NASIM%            "naším drahým" / "naší drahou" (with "s ...")
//   %ROD.HO%               "ho" / "ji" ("Kdo jste ho znali ...")
//
// The deceased's name in the genitive and the instrumental (%UDAJE.JMENO.2PAD%,
// %UDAJE.JMENO.7PAD%) come from the notice's values; where such a value is
// missing or empty the name as typed stands in, so a sentence never loses the
// name.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

inline constexpr char16_t kAnniversaryCode[] = u"UDAJE.UMRTI.VYROCI";
inline constexpr char16_t kDeclinedNameCodes[2][20] = {u"UDAJE.JMENO.2PAD", u"UDAJE.JMENO.7PAD"};

// The day number of the first anniversary of aDeath (a day number); 29
// February falls on 28 February. 0 for no date.
double FirstAnniversary(double aDeath);

// The variables above (code, value) for a deceased woman (bWoman) or man who
// died on aDeath (a day number, 0 when not known: the anniversary is "<nic>").
std::vector<std::pair<QString, QString>> CompanionWordVariables(bool bWoman, double aDeath);

// The value a declined form of the name takes: aDeclined unless it is blank or
// the empty marker "\e", else aNominative.
QString DeclinedNameOrNominative(const QString& aDeclined, const QString& aNominative);
