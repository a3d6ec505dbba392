#include "document/text_values.h"

#include "base/date_utils.h"
#include "base/text_utils.h"

#include <limits>
#include <string_view>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kNic = QStringLiteral("nic");
const QString kNicMarker = QStringLiteral("<nic>");
const QString kEscapeLineBreak = QStringLiteral("\\r\\n");
const QString kEscapeEmpty = QStringLiteral("\\e");
const QString kCrLf = QStringLiteral("\r\n");

// "nic" or "<nic>" as the whole text empties it; "<nic>" inside is removed.
QString ApplyEmptyMarkers(const QString& aText) {
  if (aText.compare(kNic, Qt::CaseInsensitive) == 0 ||
      aText.compare(kNicMarker, Qt::CaseInsensitive) == 0)
    return {};
  return QString(aText).remove(kNicMarker, Qt::CaseInsensitive);
}

// The tokens that may be placeholders: the text split at blanks and
// punctuation, with placeholders set apart from their neighbours first.
QStringList PlaceholderTokens(const QString& aText) {
  QString work = aText;
  static const std::pair<QString, QString> kApart[] = {
      {QStringLiteral("%%"), QStringLiteral("% %")},
      {QStringLiteral("%."), QStringLiteral("% .")},
      {QStringLiteral(".%"), QStringLiteral(". %")},
      {QStringLiteral("%_"), QStringLiteral("% _")},
      {QStringLiteral("_%"), QStringLiteral("_ %")}};
  for (const auto& [from, to] : kApart) work.replace(from, to);
  QStringList tokens;
  SplitAtChars(work, u"\n\r !()+,-/:;?\\", tokens);
  return tokens;
}

// Replaces aFrom (ignoring case) by aTo, unless the text would grow past aLimit.
bool ReplaceWithin(QString& aText, const QString& aFrom, const QString& aTo, qsizetype aLimit) {
  const qsizetype count = aText.count(aFrom, Qt::CaseInsensitive);
  if (count == 0) return true;
  if (aText.size() + count * (aTo.size() - aFrom.size()) > aLimit) return false;
  aText.replace(aFrom, aTo, Qt::CaseInsensitive);
  return true;
}

// Whether the Czech word for the number a value starts with begins with a
// cluster that takes "ve" rather than "v": dvě, tři, čtyři, dvanáct, třináct,
// čtrnáct, dvacet, třicet, čtyřicet, and the hundreds and thousands of those
// ("ve 13:30 hodin", "ve 2 hodiny", but "v 10:00", "v 15 hodin").
bool NumberTakesVe(QStringView aValue) {
  qint64 n = 0;
  qsizetype digits = 0;
  for (QChar c : aValue) {
    if (c < u'0' || c > u'9' || digits == 12) break;
    n = n * 10 + (c.unicode() - u'0');
    ++digits;
  }
  if (digits == 0) return false;
  for (qint64 group : {qint64(1000000000), qint64(1000000), qint64(1000)})
    if (n >= group) {
      n /= group;
      if (n == 1) return false; // miliarda, milion, tisíc
      break;
    }
  if (n >= 100) n /= 100; // sto, dvě stě, tři sta ...
  if (n >= 20) n /= 10;   // dvacet, třicet, čtyřicet, padesát ...
  return n == 2 || n == 3 || n == 4 || n == 12 || n == 13 || n == 14;
}

bool IsSpaceOrNbsp(QChar c) {
  return c == u' ' || c == QChar(0x00A0);
}

// A preposition "v" or "ve" written just before the placeholder takes the
// form the number in aValue asks for; values that start with no number leave
// the text as written.
void FitPrepositionBefore(QString& aText, const QString& aPlaceholder, const QString& aValue) {
  const QString value = TrimBlanks(aValue).toString();
  if (value.isEmpty() || !value.front().isDigit()) return;
  const bool ve = NumberTakesVe(value);
  const auto isV = [](QChar c) { return c == u'v' || c == u'V'; };
  const auto isE = [](QChar c) { return c == u'e' || c == u'E'; };
  // The preposition is a word of its own: nothing of a word just before it.
  const auto wordStart = [&aText](qsizetype i) {
    return i == 0 || !aText[i - 1].isLetterOrNumber();
  };
  for (qsizetype from = 0;;) {
    const qsizetype at = aText.indexOf(aPlaceholder, from, Qt::CaseInsensitive);
    if (at < 0) break;
    qsizetype start = -1;
    if (at - 2 >= from && IsSpaceOrNbsp(aText[at - 1])) {
      if (isV(aText[at - 2]) && wordStart(at - 2))
        start = at - 2; // "v "
      else if (at - 3 >= from && isE(aText[at - 2]) && isV(aText[at - 3]) && wordStart(at - 3))
        start = at - 3; // "ve "
    }
    if (start < 0) {
      from = at + 1;
      continue;
    }
    const QChar v = aText[start];
    const bool capitalE = start == at - 3 && aText[start + 1] == u'E';
    const QString e = ve ? (v == u'V' && capitalE ? u"E"_s : u"e"_s) : QString();
    const QString fitted = v + e + aText[at - 1];
    aText.replace(start, at - start, fitted);
    from = start + fitted.size() + aPlaceholder.size();
  }
}

// A value that prints nothing: blank, "\e", or empty markers only.
bool PrintsNothing(const QString& aValue) {
  if (aValue.compare(kEscapeEmpty, Qt::CaseInsensitive) == 0) return true;
  return IsBlank(ApplyEmptyMarkers(aValue.trimmed()));
}

bool AtLineEdge(const QString& aText, qsizetype aPos) {
  return aPos <= 0 || aPos >= aText.size() || aText[aPos] == u'\r' || aText[aPos] == u'\n' ||
         aText[aPos - 1] == u'\r' || aText[aPos - 1] == u'\n';
}

// A sign of birth or death ("*", "†", "✝") just before a placeholder whose
// value prints nothing goes with it, with the blanks that set it apart: a
// line whose dates are missing prints nothing of them, never "*  †".
void DropSignBeforeEmpty(QString& aText, const QString& aPlaceholder) {
  const auto isSign = [](QChar c) { return c == u'*' || c == QChar(0x2020) || c == QChar(0x271D); };
  for (qsizetype from = 0;;) {
    const qsizetype at = aText.indexOf(aPlaceholder, from, Qt::CaseInsensitive);
    if (at < 0) break;
    qsizetype sign = at;
    while (sign > from && IsSpaceOrNbsp(aText[sign - 1])) --sign;
    if (sign <= from || !isSign(aText[sign - 1])) {
      from = at + 1;
      continue;
    }
    --sign;
    qsizetype start = sign;
    while (start > from && IsSpaceOrNbsp(aText[start - 1])) --start;
    const qsizetype placeholderEnd = at + aPlaceholder.size();
    qsizetype end = placeholderEnd;
    while (end < aText.size() && IsSpaceOrNbsp(aText[end])) ++end;
    const bool edge = AtLineEdge(aText, start) || end >= aText.size() || aText[end] == u'\r' ||
                      aText[end] == u'\n';
    // Blanks on both sides part two other things: one blank stays between them.
    const QString kept = !edge && start < sign && end > placeholderEnd ? u" "_s : QString();
    aText.replace(start, end - start, kept);
    from = start + kept.size();
  }
}

// The texts between any two '%' of a text: every name it can hold as a
// placeholder. A text of very many '%' is not indexed (Complete() false).
class TPlaceholderNames {
public:
  explicit TPlaceholderNames(const QString& aText) { Index(aText); }
  // Indexes aText anew (after a change of it). The names are views of a copy
  // of aText, which stays as it is while the text itself changes.
  void Index(const QString& aText) {
    fText = aText;
    fNames.clear();
    fComplete = true;
    std::vector<qsizetype> marks;
    for (qsizetype i = fText.indexOf(u'%'); i >= 0; i = fText.indexOf(u'%', i + 1)) {
      if (marks.size() == kMaxMarks) {
        fComplete = false;
        return;
      }
      marks.push_back(i);
    }
    for (size_t a = 0; a < marks.size(); ++a)
      for (size_t b = a + 1; b < marks.size(); ++b)
        fNames.push_back(QStringView(fText).sliced(marks[a] + 1, marks[b] - marks[a] - 1));
  }
  // False only when no placeholder of aName can be in the text. A name of
  // plain ASCII letters compares as the placeholder search does (its upper
  // case folds back to it); any other name is left to that search.
  bool MayHold(QStringView aName) const {
    if (!fComplete) return true;
    for (QChar c : aName)
      if (c.unicode() >= 0x80) return true;
    for (QStringView n : fNames)
      if (n.size() == aName.size() && n.compare(aName, Qt::CaseInsensitive) == 0) return true;
    return false;
  }

private:
  static constexpr size_t kMaxMarks = 64;
  QString fText;
  std::vector<QStringView> fNames;
  bool fComplete = true;
};

// One round of evaluation. Returns false when the text would grow past the
// limit; aResult is then unusable.
bool EvaluateOnce(const QStringList& aVariables, const QString& aText, qsizetype aLimit,
                  QString& aResult) {
  aResult = ApplyEmptyMarkers(aText);
  if (!aResult.contains(u'%')) return true;

  const QStringList tokens = PlaceholderTokens(aResult);
  // A text names a few of the many variables: the others are passed over
  // without building their placeholders.
  TPlaceholderNames names(aResult);
  for (const QString& line : aVariables) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QStringView nameView = TrimBlanks(QStringView(line).first(eq));
    if (nameView.isEmpty() || !names.MayHold(nameView)) continue;
    const QString name = nameView.toString();
    const QString placeholder = u'%' + name.toUpper() + u'%';
    if (!aResult.contains(placeholder, Qt::CaseInsensitive)) continue;
    QString value = line.sliced(eq + 1);
    if (value.compare(kEscapeEmpty, Qt::CaseInsensitive) == 0)
      value.clear();
    else
      value.replace(kEscapeLineBreak, kCrLf, Qt::CaseInsensitive);
    if (PrintsNothing(value)) DropSignBeforeEmpty(aResult, placeholder);
    FitPrepositionBefore(aResult, placeholder, value);
    if (!ReplaceWithin(aResult, placeholder, value, aLimit)) return false;
    names.Index(aResult);
  }
  // Unresolved placeholders become tabs, which go at the very end.
  for (const QString& token : tokens) {
    if (token.size() > 2 && token.startsWith(u'%') && token.endsWith(u'%'))
      aResult.replace(token, QStringLiteral("\t"), Qt::CaseInsensitive);
  }
  aResult = ApplyEmptyMarkers(aResult);
  aResult.replace(kEscapeLineBreak, kCrLf, Qt::CaseInsensitive);
  if (aResult.compare(kEscapeEmpty, Qt::CaseInsensitive) == 0) aResult.clear();
  return true;
}

} // namespace

QString EqualizeTextValue(const QStringList& aTextVariables, QStringView aText) {
  QString given = aText.toString();
  if (!ApplyEmptyMarkers(given).contains(u'%')) return ApplyEmptyMarkers(given);

  // The first round is the text itself and may be as long as its values make
  // it; later rounds only come from values holding placeholders and are bounded.
  QString result;
  EvaluateOnce(aTextVariables, given, std::numeric_limits<qsizetype>::max(), result);
  for (int round = 1; round < kMaxEqualizeRounds; ++round) {
    if (result == given || !result.contains(u'%') || result.size() > kMaxEqualizeLength) break;
    QString next;
    if (!EvaluateOnce(aTextVariables, result, kMaxEqualizeLength, next)) break;
    given = std::exchange(result, std::move(next));
  }
  result.remove(u'\t');
  return result;
}

namespace {
constexpr std::u16string_view kMonthsGenitive[] = {u"ledna",  u"února",  u"března",    u"dubna",
                                                   u"května", u"června", u"července",  u"srpna",
                                                   u"září",   u"října",  u"listopadu", u"prosince"};
} // namespace

QString MonthNameGenitive(double d) {
  const QDate date = DayNumberToDate(d);
  return date.isValid() ? QStringView(kMonthsGenitive[date.month() - 1]).toString() : QString();
}

int MonthFromGenitive(QStringView aWord) {
  for (int i = 0; i < 12; ++i)
    if (aWord.compare(QStringView(kMonthsGenitive[i]), Qt::CaseInsensitive) == 0) return i + 1;
  return 0;
}

QString WeekdayWithPreposition(double d) {
  static const char16_t* const kDays[] = {u"v pondělí", u"v úterý",  u"ve středu", u"ve čtvrtek",
                                          u"v pátek",   u"v sobotu", u"v neděli"};
  const int weekday = DayOfWeek(d);
  return weekday ? QString::fromUtf16(kDays[weekday - 1]) : QString();
}

QString DateInWords(double d) {
  const QDate date = DayNumberToDate(d);
  if (!date.isValid()) return {};
  return QString::number(date.day()) + QStringLiteral(". ") + MonthNameGenitive(d) + u' ' +
         QString::number(date.year());
}
