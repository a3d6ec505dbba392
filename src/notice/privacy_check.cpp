/*
 * Finds personal data in the texts of a notice, namely e-mail addresses, birth numbers, phone
 * numbers and home addresses, and removes a found item from its text. Each pattern is run over the
 * whole text in a fixed order (e-mail, birth number, phone, house number), and a match that
 * overlaps an earlier finding is dropped, so that order decides which kind wins. A house number
 * counts as an address only with a capitalised street before it and some further sign that it is a
 * home. The list overload skips the texts that name the ceremony's place, drops addresses those
 * texts contain, and tags each finding with its text's id and caption.
 */
#include "notice/privacy_check.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {

using RE = QRegularExpression;
// With this option \w, \d and \p{Lu} also cover Czech letters such as "č" and "Ř".
constexpr auto kUnicode = RE::UseUnicodePropertiesOption;

// Blanks inside a line: spaces, tabs and the non-breaking space.
#define BLANK "[ \\t\\x{00A0}]"

const RE& EmailPattern() {
  // The look-arounds stop a match inside a longer word; the top-level part needs at least two
  // letters.
  static const RE re(
      QStringLiteral("(?<![\\w.%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*"
                     "\\.[A-Za-z]{2,}(?![\\w-])"),
      kUnicode);
  return re;
}

const RE& PhonePattern() {
  // Nine digits from 2 to 9 first, in groups of three or together, after an
  // optional country prefix; not part of a longer number nor a price.
  static const RE re(QStringLiteral("(?<![\\w+/.,])(?:(?:\\+|00)420" BLANK "?)?[2-9]\\d{2}"
                                    "(?:" BLANK "?-?" BLANK "?\\d{3}){2}"
                                    "(?![\\w/]|[.,]\\d|" BLANK "*(?:Kč|,-|CZK|korun|EUR|€))"),
                     kUnicode);
  return re;
}

const RE& BirthNumberPattern() {
  // Captures year, month and day as two digits each, the optional slash, and the three- or
  // four-digit tail that ValidBirthNumber reads.
  static const RE re(QStringLiteral("(?<![\\w/.])(\\d{2})(\\d{2})(\\d{2})" BLANK "?(/?)" BLANK
                                    "?(\\d{3,4})(?![\\w/]|[.,]\\d)"),
                     kUnicode);
  return re;
}

// A house number: "12", "12a", "1234/5", after an optional "č. p."; not a
// date ("12. 3."), a time ("12:30"), a decimal or a longer number.
const RE& HouseNumberPattern() {
  // Group 1 is the optional "č. p." style marker, group 2 the number itself; FindPrivacyIssues
  // tests both.
  static const RE re(QStringLiteral("(?<![\\w/.,:])((?:č\\." BLANK "?p\\.|čp\\.|č\\." BLANK
                                    "?ev\\.)" BLANK "?)?(\\d{1,5}(?:/\\d{1,5})?[a-z]?)"
                                    "(?![\\w/]|[.:]" BLANK "?\\d|,\\d)"),
                     kUnicode);
  return re;
}

// ", 110 00" or " 11000" right after a house number.
const RE& PscAfterPattern() {
  // With a comma the blank inside the postcode is optional; without one the postcode must be
  // written as two groups after a blank.
  static const RE re(QStringLiteral("^," BLANK "*\\d{3}" BLANK "?\\d{2}(?!\\d)|^" BLANK
                                    "+\\d{3}" BLANK "\\d{2}(?!\\d)"),
                     kUnicode);
  return re;
}

const RE& TownAfterPattern() {
  // A comma and then a capital letter, read as a town after the number.
  static const RE re(QStringLiteral("^," BLANK "*\\p{Lu}"), kUnicode);
  return re;
}

const RE& NotHouseNumberAfter() {
  // A unit after the number, like "85 let", "12 h" or "50 %", shows it is no house number.
  static const RE re(
      QStringLiteral("^" BLANK "*(?:let|lety|roků|roky|rok|hod|h\\b|Kč|korun|dnů|dní|minut|%|°)"),
      kUnicode | RE::CaseInsensitiveOption);
  return re;
}

bool IsStreetWord(QStringView aWord) {
  static const QStringList kWords = {
      QStringLiteral("ulice"),   QStringLiteral("ul."),   QStringLiteral("náměstí"),
      QStringLiteral("nám."),    QStringLiteral("třída"), QStringLiteral("tř."),
      QStringLiteral("nábřeží"), QStringLiteral("nábř."), QStringLiteral("sídliště"),
      QStringLiteral("sídl."),   QStringLiteral("alej")};
  // Matched as whole words, case-insensitively.
  return kWords.contains(aWord.toString(), Qt::CaseInsensitive);
}

bool IsResidenceCue(QStringView aText) {
  // The cue must end the text before the street, as in "bytem Na Louži 12".
  static const RE re(QStringLiteral("(bytem|bydlišt|bydlí|bydlel|bydlela|adres[ae]|adresou)"
                                    "[\\s:,]*$"),
                     kUnicode | RE::CaseInsensitiveOption);
  return re.match(aText).hasMatch();
}

// A ceremony's place named earlier in the sentence: the address after it is
// the hall's, not a home.
bool IsCeremonyPlaceCue(QStringView aText) {
  // The cue may stand anywhere earlier, but no sentence end may lie between it and the street.
  static const RE re(QStringLiteral("(krematori|obřadní\s+s[ií]|smuteční\s+s[ií]|"
                                    "rozlučkov|kostel|kapl[eií]|chrám|hřbitov|síni|"
                                    "pohřební\s+služb|pohřebním\s+ústav)[^.;!?\n]*$"),
                     kUnicode | RE::CaseInsensitiveOption);
  return re.match(aText).hasMatch();
}

// Towns whose numbered districts are no addresses ("Praha 6").
bool IsDistrictTown(QStringView aWord) {
  static const QStringList kTowns = {
      QStringLiteral("Praha"),     QStringLiteral("Brno"),    QStringLiteral("Ostrava"),
      QStringLiteral("Plzeň"),     QStringLiteral("Liberec"), QStringLiteral("Olomouc"),
      QStringLiteral("Pardubice"), QStringLiteral("Opava"),   QStringLiteral("Kladno")};
  // Whole word, case-insensitive, as collected by StreetStart.
  return kTowns.contains(aWord.toString(), Qt::CaseInsensitive);
}

bool IsBlankChar(QChar c) {
  return c == u' ' || c == u'\t' || c == QChar(0x00A0);
}

// The street before a house number at aAt: the run of words that start with a
// capital (a short preposition such as "Na", "U", "K" included, as it is
// capitalised too), with a street word ("náměstí", "ul.") before them.
// Returns its start, or -1 when there is no such word.
qsizetype StreetStart(const QString& aText, qsizetype aAt, QString* aFirstWord, bool* aStreetWord) {
  qsizetype pos = aAt;
  qsizetype start = -1;
  *aStreetWord = false;
  bool first = true;
  while (true) {
    // Walks back word by word from the number: "bytem Na Louži 12" takes "Louži", then "Na", stops
    // at the lowercase "bytem", and returns the start of "Na" with "Na" as the first word.
    qsizetype end = pos;
    while (end > 0 && IsBlankChar(aText[end - 1])) --end;
    if (end == pos && !first) break; // words must be separated by blanks
    // The number itself must be preceded by a blank, else there is no street.
    if (first && end == pos) return -1;
    qsizetype begin = end;
    while (begin > 0 && (aText[begin - 1].isLetter() || aText[begin - 1] == u'.')) --begin;
    // A character that is neither letter nor dot before the blank, like a comma, ends the street.
    if (begin == end) break;
    const QStringView word = QStringView(aText).mid(begin, end - begin);
    if (word.front().isUpper()) {
      start = begin;
      *aFirstWord = word.toString();
      pos = begin;
      first = false;
      continue;
    }
    // A lowercase street word counts only after a capitalised word was taken: "náměstí Míru 5"
    // starts at "náměstí".
    if (start >= 0 && IsStreetWord(word)) {
      start = begin;
      *aStreetWord = true;
    }
    break;
  }
  return start;
}

bool ValidBirthNumber(const QRegularExpressionMatch& m) {
  // Without a slash only a four-digit tail is accepted; with one, three digits are also allowed.
  const bool slash = !m.captured(4).isEmpty();
  const QString tail = m.captured(5);
  if (!slash && tail.size() != 4) return false;
  const int yy = m.captured(1).toInt();
  int mm = m.captured(2).toInt();
  const int dd = m.captured(3).toInt();
  // Month offsets of 70, 50 and 20 are removed, so a month written as 55 is checked as 5.
  if (mm > 70)
    mm -= 70;
  else if (mm > 50)
    mm -= 50;
  else if (mm > 20)
    mm -= 20;
  int year = 1900 + yy;
  // Two-digit years below 54 with a four-digit tail are read as 2000s: "01" becomes 2001.
  if (tail.size() == 4 && yy < 54) year = 2000 + yy;
  if (!QDate(year, mm, dd).isValid()) return false;
  if (tail.size() == 3) return true; // before 1954: no check digit
  const qint64 n = (m.captured(1) + m.captured(2) + m.captured(3) + tail).toLongLong();
  // The ten digits must divide by 11, or leave 10 on the first nine with a final 0.
  const bool checks = n % 11 == 0 || ((n / 10) % 11 == 10 && n % 10 == 0);
  // Written with the slash the form says what it is; without, the check must hold.
  return slash || checks;
}

bool Overlaps(const TPrivacyFinding& a, qsizetype aStart, qsizetype aLength) {
  // Half-open ranges: a finding at 5 of length 5 ends before 10, so a new one starting at 10 does
  // not overlap.
  return a.Start < aStart + aLength && aStart < a.Start + a.Match.size();
}

} // namespace

std::vector<TPrivacyFinding> FindPrivacyIssues(const QString& aText, bool aAddressField) {
  std::vector<TPrivacyFinding> found;
  const auto add = [&](TPrivacyKind aKind, qsizetype aStart, qsizetype aLength) {
    for (const TPrivacyFinding& f : found)
      if (Overlaps(f, aStart, aLength)) return;
    // Id and Caption stay empty here; the list overload fills them.
    found.push_back({aKind, {}, {}, aText.mid(aStart, aLength), aStart});
  };
  for (auto it = EmailPattern().globalMatch(aText); it.hasNext();) {
    const auto m = it.next();
    add(TPrivacyKind::Email, m.capturedStart(), m.capturedLength());
  }
  for (auto it = BirthNumberPattern().globalMatch(aText); it.hasNext();) {
    const auto m = it.next();
    if (ValidBirthNumber(m)) add(TPrivacyKind::BirthNumber, m.capturedStart(), m.capturedLength());
  }
  for (auto it = PhonePattern().globalMatch(aText); it.hasNext();) {
    const auto m = it.next();
    add(TPrivacyKind::Phone, m.capturedStart(), m.capturedLength());
  }
  for (auto it = HouseNumberPattern().globalMatch(aText); it.hasNext();) {
    const auto m = it.next();
    const qsizetype numberEnd = m.capturedEnd();
    const QStringView after = QStringView(aText).mid(numberEnd);
    // A number followed by a unit is skipped before any street is looked for.
    if (NotHouseNumberAfter().match(after).hasMatch()) continue;
    QString firstWord;
    bool streetWord = false;
    const qsizetype start = StreetStart(aText, m.capturedStart(), &firstWord, &streetWord);
    if (start < 0) continue;
    qsizetype end = numberEnd;
    // Any one sign marks a home: the address field itself, a street word, a "č. p." marker, a
    // number with a slash or a residence cue before the street.
    bool marked = aAddressField || streetWord || !m.captured(1).isEmpty() ||
                  m.captured(2).contains(u'/') || IsResidenceCue(QStringView(aText).left(start));
    if (const auto psc = PscAfterPattern().match(after); psc.hasMatch()) {
      marked = true;
      // The postcode joins the finding, so removal takes it along.
      end += psc.capturedLength();
    } else if (TownAfterPattern().match(after).hasMatch() &&
               !(IsDistrictTown(firstWord) && m.captured(2).size() <= 2)) {
      marked = true;
    }
    if (!marked || IsCeremonyPlaceCue(QStringView(aText).left(start))) continue;
    add(TPrivacyKind::HomeAddress, start, end - start);
  }
  // Findings from the separate passes are put in text order.
  std::sort(found.begin(), found.end(),
            [](const TPrivacyFinding& a, const TPrivacyFinding& b) { return a.Start < b.Start; });
  return found;
}

std::vector<TPrivacyFinding> FindPrivacyIssues(const std::vector<TPrivacyText>& aTexts,
                                               bool aCeremonyTimeShown) {
  QStringList places;
  for (const TPrivacyText& text : aTexts)
    if (text.CeremonyPlace) places << text.Text.simplified();
  const auto ceremonyPlace = [&places](const TPrivacyFinding& aFinding) {
    // The street and number; the place may name its town otherwise.
    const QString address = aFinding.Match.simplified().section(u',', 0, 0).trimmed();
    return std::any_of(places.begin(), places.end(), [&](const QString& aPlace) {
      return aPlace.contains(address, Qt::CaseInsensitive);
    });
  };
  std::vector<TPrivacyFinding> result;
  for (const TPrivacyText& text : aTexts) {
    // Texts that name the ceremony's place are never scanned themselves.
    if (text.CeremonyPlace) continue;
    for (TPrivacyFinding f : FindPrivacyIssues(text.Text, text.AddressField)) {
      if (f.Kind == TPrivacyKind::HomeAddress && ceremonyPlace(f)) continue;
      f.Id = text.Id;
      f.Caption = text.Caption;
      if (aCeremonyTimeShown && f.Kind == TPrivacyKind::HomeAddress)
        f.Kind = TPrivacyKind::AddressWithCeremonyTime;
      result.push_back(std::move(f));
    }
  }
  return result;
}

bool NamesTimeOfDay(const QString& aText) {
  // "14:30" and "9.00" count; a time followed by more digits or a dot, like "14.30.2" or "14.30
  // 5", does not.
  static const RE re(QStringLiteral("(?<![\\d.:])([01]?\\d|2[0-3])[:.][0-5]\\d(?![\\d.])"
                                    "(?!" BLANK "*\\d)"),
                     kUnicode);
  return re.match(aText).hasMatch();
}

QString RemoveFinding(const QString& aText, const TPrivacyFinding& aFinding) {
  if (aFinding.Match.isEmpty()) return aText;
  qsizetype at = aFinding.Start;
  // The stored position is used when the text still holds the match there; otherwise its first
  // occurrence; when not found at all the text is returned unchanged.
  if (at < 0 || aText.mid(at, aFinding.Match.size()) != aFinding.Match)
    at = aText.indexOf(aFinding.Match);
  if (at < 0) return aText;
  QString text = aText.left(at) + aText.mid(at + aFinding.Match.size());
  // What the removal leaves: a label without its value, a doubled comma,
  // blanks at either end of a line, an empty line.
  static const RE label(
      QStringLiteral("(?:tel\\.|telefon|mobil|mob\\.|e-mail|email|kontakt|r\\.\\s?č\\.|"
                     "rodné číslo|RČ)" BLANK "*:?" BLANK "*(?=$|[,;\\r\\n])"),
      kUnicode | RE::CaseInsensitiveOption | RE::MultilineOption);
  // A label left without its value is removed: "tel.: " before a line end or comma.
  text.remove(label);
  static const RE commas(QStringLiteral(BLANK "*([,;])(?:" BLANK "*[,;])+"), kUnicode);
  // Doubled separators keep only the first one: "Jan, , Praha" becomes "Jan, Praha".
  text.replace(commas, QStringLiteral("\\1"));
  static const RE blankComma(QStringLiteral(BLANK "+(?=[,;.])"), kUnicode);
  text.remove(blankComma);
  static const RE edges(QStringLiteral("^[ \\t\\x{00A0},;]+|[ \\t\\x{00A0},;]+$"),
                        kUnicode | RE::MultilineOption);
  text.remove(edges);
  static const RE blanks(QStringLiteral(BLANK "{2,}"), kUnicode);
  text.replace(blanks, QStringLiteral(" "));
  static const RE emptyLines(QStringLiteral("(\\r?\\n){3,}"));
  // Three or more line breaks shrink to one empty line, written with CRLF.
  text.replace(emptyLines, QStringLiteral("\r\n\r\n"));
  return text.trimmed();
}

QString PrivacyKindText(TPrivacyKind aKind) {
  switch (aKind) {
  case TPrivacyKind::HomeAddress:
    return QStringLiteral("Adresa bydliště");
  case TPrivacyKind::AddressWithCeremonyTime:
    return QStringLiteral("Adresa bydliště spolu s časem obřadu");
  case TPrivacyKind::BirthNumber:
    return QStringLiteral("Rodné číslo");
  case TPrivacyKind::Phone:
    return QStringLiteral("Telefonní číslo");
  case TPrivacyKind::Email:
    return QStringLiteral("E-mailová adresa");
  }
  // A value outside the enumeration gets an empty text.
  return {};
}

QString PrivacyKindReason(TPrivacyKind aKind) {
  switch (aKind) {
  case TPrivacyKind::HomeAddress:
    return QStringLiteral("Kdokoli na internetu uvidí, kde rodina bydlí.");
  case TPrivacyKind::AddressWithCeremonyTime:
    return QStringLiteral("Oznámení říká, kdy bude byt nebo dům během obřadu prázdný.");
  case TPrivacyKind::BirthNumber:
    return QStringLiteral("Rodné číslo lze zneužít ke krádeži identity.");
  case TPrivacyKind::Phone:
    return QStringLiteral("Zveřejněné číslo mohou zneužít podvodníci.");
  case TPrivacyKind::Email:
    return QStringLiteral("Zveřejněnou adresu mohou zneužít podvodníci.");
  }
  return {};
}

QStringList PrivacyFindingLines(const std::vector<TPrivacyFinding>& aFindings) {
  QStringList lines;
  for (const TPrivacyFinding& f : aFindings)
    lines << QStringLiteral("%1: %2 (%3)").arg(PrivacyKindText(f.Kind), f.Match, f.Caption);
  return lines;
}
