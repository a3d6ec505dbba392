// The privacy check before a notice is published (the web preview, the
// gallery, a proof sent by e-mail): what the notice's own texts reveal about
// living people or an empty home.
//
// It finds, in each text it is given:
// - a home address: a street or place with its house number ("Květná 12",
//   "Na Příkopě 1234/5", "Lhota č. p. 45", "nám. Míru 5, 110 00 Praha") when
//   something marks it as an address (a slash number, a street word, a PSČ or
//   a town after it, "bytem"/"bydliště" before it, a field meant for an
//   address); a town with a district number ("Praha 6") or a PSČ alone is no
//   address;
// - the ceremony time together with a home address: the address finding is
//   reported as this stronger kind when the notice also names the time;
// - birth numbers: six digits of a valid date (women's months +50, the
//   later +20 and +70 series), "/" and three or four digits; without the
//   slash only ten digits whose remainder by 11 checks;
// - phone numbers: nine digits starting 2 to 9, in groups of three or
//   together, optionally after +420 or 00420, not a price ("Kč", ",-");
// - e-mail addresses.
// Dates, times, PSČ alone, prices, ages and years are not findings. Nor is
// the address of the ceremony's place: one in the text of the place itself,
// one that text also names, or one that follows a ceremony hall's word in its
// sentence ("krematorium, Zašovská 785a", "v obřadní síni, Nádražní 12").
//
// Each finding names its source (a value field or a text item, given by the
// caller) and the exact text found; RemoveFinding takes it out of the text
// and tidies what is left (commas, blanks, empty lines). Pure functions, no
// widgets.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

enum class TPrivacyKind { HomeAddress, AddressWithCeremonyTime, BirthNumber, Phone, Email };

// A text of the notice: Id says to the caller where it came from (a field's
// component name, an item's index), Caption is what the user knows it by.
struct TPrivacyText {
  QString Id;
  QString Caption;
  QString Text;
  bool AddressField = false; // a field meant for an address: "Ulice 12" alone is enough
  // The place of the ceremony: a public place, so nothing in it is a finding,
  // and an address it names is nobody's home wherever else it stands.
  bool CeremonyPlace = false;
};

struct TPrivacyFinding {
  TPrivacyKind Kind;
  QString Id, Caption;
  QString Match; // the text as found
  qsizetype Start = 0;
};

// The findings of one text (Id and Caption left empty), in text order.
std::vector<TPrivacyFinding> FindPrivacyIssues(const QString& aText, bool aAddressField = false);
// The findings of all texts; an address becomes AddressWithCeremonyTime when
// aCeremonyTimeShown.
std::vector<TPrivacyFinding> FindPrivacyIssues(const std::vector<TPrivacyText>& aTexts,
                                               bool aCeremonyTimeShown);
// Whether the text names a time of day as a ceremony does ("ve 14:00 hodin",
// "v 10.30 h").
bool NamesTimeOfDay(const QString& aText);

// aText without the finding's match (found again by its text when the text
// moved), tidied; aText unchanged when the match is not in it.
QString RemoveFinding(const QString& aText, const TPrivacyFinding& aFinding);

// "Adresa bydliště", "Adresa bydliště spolu s časem obřadu", "Rodné číslo",
// "Telefonní číslo", "E-mailová adresa".
QString PrivacyKindText(TPrivacyKind aKind);
// Why it matters, one sentence.
QString PrivacyKindReason(TPrivacyKind aKind);
// "Adresa bydliště: Květná 12 (Poslední bydliště)" lines for a listing.
QStringList PrivacyFindingLines(const std::vector<TPrivacyFinding>& aFindings);
