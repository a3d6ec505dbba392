/*
 * Turns typed date and time text into QDate and QTime values, measured against a reference moment,
 * and rewrites field text into the fixed formats. ParseNiceDate reads the text in one of three
 * ways: as numbers between separators, as a run of digits cut into pairs, or as a date word that
 * moves the reference day. Any missing day, month or year comes from the reference day.
 * ParseNiceTime reads hours and minutes the same way. The Normalize functions call the parsers and
 * give back the unchanged text when parsing fails.
 */
#include "ui/controls/nice_dates.h"

#include "base/date_utils.h"
#include "base/text_utils.h"
#include "ui/controls/nice_types.h"

#include <algorithm>

namespace {

// A part that is missing, empty or not an integer gives nothing, so the caller falls back to the
// reference value. For example, the empty third part of "12.5." takes the current year.
std::optional<int> PartNumber(const QStringList& aParts, int aIndex) {
  if (aIndex >= aParts.size()) return std::nullopt;
  bool ok = false;
  const int n = TrimBlanks(aParts[aIndex]).toString().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

bool IsWholeNumber(QStringView s) {
  return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// Moves aRef as a date word says. False when the word is not understood.
bool ApplyDateWord(QStringView aWord, QDate& aRef) {
  // "dnes" is tested on the trimmed raw word, before SearchForm, and leaves aRef as it is.
  if (TrimBlanks(aWord).compare(u"dnes", Qt::CaseInsensitive) == 0) return true;
  QString word = SearchForm(TrimBlanks(aWord));
  bool moved = false;
  // Only the first past marker found is applied, once, as a jump of seven days back. The marker is
  // then cut out, so the remaining word can still name a weekday.
  for (const char16_t* past : {u"minule", u"minuly", u"minuli", u"minulou"}) {
    if (word.contains(QStringView(past))) {
      aRef = aRef.addDays(-7);
      word.remove(QStringView(past).toString());
      moved = true;
      break;
    }
  }
  // "pristi" is looked for only when no past marker matched, so the two never add up.
  if (!moved && word.contains(u"pristi")) {
    aRef = aRef.addDays(7);
    word.remove(QStringLiteral("pristi"));
    moved = true;
  }
  word = word.trimmed();
  // A word that held only a marker counts as understood, and it moves by a whole week.
  if (word.isEmpty()) return moved;
  if (word == u"vcera") {
    aRef = aRef.addDays(-1);
    return true;
  }
  if (word == u"zitra") {
    aRef = aRef.addDays(1);
    return true;
  }
  static const struct {
    const char16_t* Name;
    int Day;
  } kWeekdays[] = {{u"pondeli", 1}, {u"podneli", 1}, {u"utery", 2},   {u"streda", 3},
                   {u"stredu", 3},  {u"ctvrtek", 4}, {u"ctrvtek", 4}, {u"patek", 5},
                   {u"sobota", 6},  {u"sobotu", 6},  {u"nedele", 7},  {u"nedeli", 7}};
  // Several spellings map to the same day number. The day is resolved from the possibly shifted
  // reference through PreviousWeekday.
  for (const auto& w : kWeekdays) {
    if (word == QStringView(w.Name)) {
      aRef = DayNumberToDate(PreviousWeekday(DateToDayNumber(aRef), w.Day));
      return true;
    }
  }
  return false;
}

} // namespace

std::optional<QDate> ParseNiceDate(QStringView aText, const QDateTime& aNow) {
  const QStringView text = TrimBlanks(aText);
  if (text.isEmpty()) return std::nullopt;
  QDate ref = aNow.date();
  QStringList parts;
  // Example "12.5.": the parts are "12", "5" and an empty part, which gives day 12, month 5 and
  // the reference year.
  if (ContainsAnyChar(text, u",-./\\")) {
    SplitAtChars(text, u",-./\\", parts);
    // Separators without a single number in between are no date.
    if (std::none_of(parts.begin(), parts.end(),
                     [](const QString& p) { return IsWholeNumber(TrimBlanks(p)); }))
      return std::nullopt;
  } else if (IsWholeNumber(text)) {
    // A digit run is cut as day, month and year. "120523" gives 12, 05 and 23, then 12 May 2023.
    // "1205" keeps the reference year.
    parts << text.mid(0, 2).toString();
    if (text.size() > 2) parts << text.mid(2, 2).toString();
    if (text.size() > 4) parts << text.mid(4, 4).toString();
  } else if (!ApplyDateWord(text, ref)) {
    // A date word leaves parts empty, so day, month and year all come from the moved reference.
    return std::nullopt;
  }
  // A day or month out of range is no date, as 31.4. is: it is never moved
  // to the nearest day that exists.
  const int day = PartNumber(parts, 0).value_or(ref.day());
  const int month = PartNumber(parts, 1).value_or(ref.month());
  int year = PartNumber(parts, 2).value_or(ref.year());
  // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950. Larger or negative years
  // stay as typed.
  if (year >= 0 && year < 50)
    year += 2000;
  else if (year >= 50 && year < 100)
    year += 1900;
  const QDate date(year, month, day);
  return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QTime> ParseNiceTime(QStringView aText, const QDateTime& aNow) {
  const QStringView text = TrimBlanks(aText);
  if (text.isEmpty()) return std::nullopt;
  QStringList parts;
  // A digit run "1430" gives 14:30. A lone "9" gives "9" and an empty part, and so 09:00.
  if (IsWholeNumber(text))
    parts << text.mid(0, 2).toString() << text.mid(2, 2).toString();
  else
    SplitAtChars(text, u" ,./:", parts);
  const QTime ref = aNow.time();
  int hour = ref.hour();
  int minute = ref.minute();
  // A non-numeric hour keeps the reference hour. Out-of-range values are pinned, so "2575" gives
  // 23:59.
  if (!parts.isEmpty()) hour = std::clamp(PartNumber(parts, 0).value_or(ref.hour()), 0, 23);
  // With a second part present but unreadable, the minute is 0, not the reference minute.
  if (parts.size() > 1) minute = std::clamp(PartNumber(parts, 1).value_or(0), 0, 59);
  return QTime(hour, minute);
}

QString NormalizeNiceDate(QStringView aText, const QDateTime& aNow) {
  if (IsBlank(aText)) return QString();
  const auto date = ParseNiceDate(aText, aNow);
  return date ? date->toString(QString::fromUtf16(kNiceDateFormat)) : aText.toString();
}

QString NormalizeNiceTime(QStringView aText, const QDateTime& aNow) {
  if (IsBlank(aText)) return QString();
  const auto time = ParseNiceTime(aText, aNow);
  return time ? time->toString(QString::fromUtf16(kNiceTimeFormat)) : aText.toString();
}

QString NormalizeNiceDateTime(QStringView aText, const QDateTime& aNow) {
  const QStringView text = TrimBlanks(aText);
  if (text.isEmpty()) return QString();
  // The time is the last blank-separated word when it holds a colon.
  QStringView datePart = text;
  QStringView timePart;
  const qsizetype blank = text.lastIndexOf(u' ');
  // Example "1.2.2024 14:30": the last word holds a colon, so "14:30" is the time. Without a colon
  // the whole text is read as a date.
  if (blank > 0 && text.mid(blank + 1).contains(u':')) {
    datePart = text.left(blank);
    timePart = text.mid(blank + 1);
  }
  const auto date = ParseNiceDate(datePart, aNow);
  if (!date) return aText.toString();
  // Dereferencing is sound here because ParseNiceTime fails only on blank text, and timePart holds
  // at least the colon. No time gives midnight.
  const QTime time = timePart.isEmpty() ? QTime(0, 0) : *ParseNiceTime(timePart, aNow);
  return QDateTime(*date, time).toString(QString::fromUtf16(kNiceDateTimeFormat));
}
