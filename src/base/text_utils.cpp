/*
 * Pure text helpers built on a few private primitives: TrimBlanks underlies every blank test and
 * trimmed comparison, SplitBy drives all three splitters through a callback that reports the
 * separator length at each position, and FixedDigits supplies the rounded digits that
 * FormatSignedFloat and FormatFileSize build on. The QStringList overloads of the splitters split
 * into a local piece list and copy the texts out. The sentence helpers use a small Czech word list
 * and capital-letter tests to decide whether a phrase starts with a name.
 */
#include "base/text_utils.h"

#include "base/rounding.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {

bool IsTrimChar(QChar c) {
  return c.unicode() <= 32;
}

char16_t AsciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

bool SameAsciiCase(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i].unicode()) != AsciiUpper(b[i].unicode())) return false;
  return true;
}

bool SameCharIgnoringCase(QChar a, QChar b) {
  return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Splits at positions that sepAt reports: it returns the length of the
// separator starting at i, or 0 when there is none.
template <typename SepAt> qsizetype SplitBy(QStringView text, TTextPieces& list, SepAt sepAt) {
  // Example with sep ",": "a,,b," gives "a" at 0, "" at 2 and "b" at 3 and returns 3; the trailing
  // empty piece is dropped because start then equals the size.
  if (text.isEmpty()) return 0;
  qsizetype added = 0, start = 0, i = 0;
  while (i < text.size()) {
    const qsizetype len = sepAt(i);
    if (len <= 0) {
      ++i;
      continue;
    }
    list.append({text.sliced(start, i - start).toString(), start});
    ++added;
    i += len;
    start = i;
  }
  if (start < text.size()) {
    list.append({text.sliced(start).toString(), start});
    ++added;
  }
  return added;
}

// Copies the last count pieces, which are the ones the split just appended.
qsizetype ToStrings(const TTextPieces& pieces, qsizetype count, QStringList& list) {
  for (qsizetype i = pieces.size() - count; i < pieces.size(); ++i) list.append(pieces[i].Text);
  return count;
}

// Fixed-point text of a non-negative value with halves rounded to even.
// The value is scaled first, which is exact for the binary fractions that file
// sizes produce, so a tie such as 1.125 really is a tie.
QString FixedDigits(double x, int decimals) {
  double scaled = x;
  for (int i = 0; i < decimals; ++i) scaled *= 10.0;
  const long long r = Rnd64(scaled);
  QString digits = QString::number(r);
  if (decimals <= 0) return digits;
  // Zero padding leaves at least one integer digit: 0.05 with 2 decimals scales to 5, pads to
  // "005" and returns "0.05" with the user's decimal point.
  if (digits.size() <= decimals) digits.prepend(QString(decimals + 1 - digits.size(), u'0'));
  return digits.left(digits.size() - decimals) + QLocale().decimalPoint() + digits.right(decimals);
}

} // namespace

// The result views s, so it is only valid while the data of s lives.
QStringView TrimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && IsTrimChar(s[b])) ++b;
  while (e > b && IsTrimChar(s[e - 1])) --e;
  return s.sliced(b, e - b);
}

bool IsBlank(QStringView s) {
  return TrimBlanks(s).isEmpty();
}
bool IsNotBlank(QStringView s) {
  return !IsBlank(s);
}

bool SameTextTrimmed(QStringView a, QStringView b) {
  // SameAsciiCase folds only a-z, so "Č" and "č" differ here.
  return a == b || SameAsciiCase(TrimBlanks(a), TrimBlanks(b));
}

bool ContainsText(QStringView s, QStringView part) {
  return !part.isEmpty() && s.contains(part, Qt::CaseInsensitive);
}

bool SameStart(QStringView a, QStringView b) {
  // An empty argument always matches; "Praha" and "pra" match by comparing "Pra" with "pra".
  const qsizetype n = std::min(a.size(), b.size());
  return SameTextTrimmed(a.first(n), b.first(n));
}

bool SameEnd(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  return SameTextTrimmed(a.last(n), b.last(n));
}

bool InTextList(QStringView s, const QStringList& values) {
  // The length test comes before trimming, so a value matches only when it has exactly as many
  // characters as s, blanks included.
  for (const QString& v : values)
    if (v.size() == s.size() && SameTextTrimmed(s, v)) return true;
  return false;
}

bool ContainsAnyText(QStringView s, const QStringList& values) {
  if (IsBlank(s)) return false;
  for (const QString& v : values)
    if (ContainsText(s, v)) return true;
  return false;
}

bool ContainsAnyChar(QStringView s, QStringView set) {
  for (QChar c : set)
    if (c.unicode() <= 255 && s.contains(c)) return true;
  return false;
}

qsizetype CountChar(QChar c, QStringView s) {
  return s.count(c);
}

void AddWithSeparator(QStringView s, QString& dest, QStringView sep) {
  if (IsBlank(s)) return;
  // dest gets sep only when it already holds non-blank text, so the first item is never preceded
  // by it.
  if (!sep.isEmpty() && IsNotBlank(dest)) dest += sep;
  dest += s;
}

QString FirstNotBlank(QStringView a, QStringView b) {
  if (IsNotBlank(a)) return a.toString();
  if (IsNotBlank(b)) return b.toString();
  return {};
}

QString FirstNotBlank(QStringView a, QStringView b, QStringView c) {
  if (IsNotBlank(a)) return a.toString();
  return FirstNotBlank(b, c);
}

QString JoinLines(const QStringList& list, QStringView sep) {
  return list.join(sep);
}

qsizetype SplitText(QStringView text, QStringView sep, TTextPieces& list) {
  if (sep.isEmpty()) return 0;
  return SplitBy(text, list, [&](qsizetype i) -> qsizetype {
    const QStringView rest = text.sliced(i);
    return rest.startsWith(sep, Qt::CaseInsensitive) ? sep.size() : 0;
  });
}

qsizetype SplitText(QStringView text, QStringView sep, QStringList& list) {
  TTextPieces pieces;
  return ToStrings(pieces, SplitText(text, sep, pieces), list);
}

qsizetype SplitQuoted(QStringView text, QStringView sep, TTextPieces& list) {
  if (sep.isEmpty()) return 0;
  QChar quote; // the quote of the run we are in, or null
  qsizetype scanned = 0;
  // Example with sep ",": in `a "b,c",d` the comma inside the quotes is passed over and the text
  // splits into `a "b,c"` and `d`; an unclosed quote keeps the rest of the text in one piece.
  return SplitBy(text, list, [&](qsizetype i) -> qsizetype {
    // SplitBy visits positions in increasing order, skipping separators whole;
    // track the quotes of every character passed since the last call.
    for (; scanned < i; ++scanned) {
      const QChar c = text[scanned];
      if (quote.isNull()) {
        if (c == u'"' || c == u'\'') quote = c;
      } else if (c == quote) {
        quote = QChar();
      }
    }
    if (!quote.isNull()) return 0;
    if (!text.sliced(i).startsWith(sep, Qt::CaseInsensitive)) return 0;
    // SplitBy jumps over the separator, so its characters are never checked for quotes.
    scanned = i + sep.size();
    return sep.size();
  });
}

qsizetype SplitQuoted(QStringView text, QStringView sep, QStringList& list) {
  TTextPieces pieces;
  return ToStrings(pieces, SplitQuoted(text, sep, pieces), list);
}

qsizetype SplitAtChars(QStringView text, QStringView set, TTextPieces& list) {
  if (set.isEmpty()) return 0;
  // Characters compare by case folding, so a set "x" also splits at "X".
  return SplitBy(text, list, [&](qsizetype i) -> qsizetype {
    for (QChar c : set)
      if (SameCharIgnoringCase(text[i], c)) return 1;
    return 0;
  });
}

qsizetype SplitAtChars(QStringView text, QStringView set, QStringList& list) {
  TTextPieces pieces;
  return ToStrings(pieces, SplitAtChars(text, set, pieces), list);
}

QString NthPart(QStringView text, qsizetype n, QStringView sep) {
  TTextPieces pieces;
  SplitText(text, sep, pieces);
  return (n >= 0 && n < pieces.size()) ? pieces[n].Text : QString();
}

QString TextBefore(QStringView s, QStringView part) {
  // Matching here is case-sensitive, unlike the splitters.
  const qsizetype p = part.isEmpty() ? -1 : s.indexOf(part);
  return (p < 0 ? s : s.first(p)).toString();
}

QString TextAfterLast(QStringView s, QChar c) {
  const qsizetype p = s.lastIndexOf(c);
  return p < 0 ? QString() : s.sliced(p + 1).toString();
}

QString TextBetween(QStringView s, QChar c) {
  const qsizetype p = s.indexOf(c);
  if (p < 0) return {};
  const qsizetype q = s.indexOf(c, p + 1);
  // Example: "a|b|c" gives "b"; "a|b" gives "b" up to the end.
  return (q < 0 ? s.sliced(p + 1) : s.sliced(p + 1, q - p - 1)).toString();
}

QString CutText(QStringView s, qsizetype n) {
  if (s.size() <= n) return s.toString();
  // For n below 4 the result is just "..."; for n = 10 a longer text keeps 6 characters.
  return s.first(std::max<qsizetype>(0, n - 4)).toString() + QStringLiteral("...");
}

QString ReplaceLineBreaks(QStringView s, QStringView by) {
  // Lone CR or LF characters are left as they are.
  return s.toString().replace(QStringLiteral("\r\n"), by.toString());
}

QString RemoveAmpersands(QStringView s) {
  return s.toString().remove(u'&');
}

QString Capitalize(QStringView s) {
  QString r = TrimBlanks(s).toString().toLower();
  if (!r.isEmpty()) r[0] = r[0].toUpper();
  return r;
}

QString LowerFirst(QStringView s) {
  QString r = TrimBlanks(s).toString();
  if (!r.isEmpty()) r[0] = r[0].toLower();
  return r;
}

namespace {

// The small words a place or a phrase begins with; "V kostele sv. Jakuba"
// is a phrase with a name in it, not a name.
bool IsLeadingSmallWord(QStringView aWord) {
  static const QStringList kWords{
      QStringLiteral("a"),   QStringLiteral("do"),   QStringLiteral("k"),    QStringLiteral("ke"),
      QStringLiteral("na"),  QStringLiteral("nad"),  QStringLiteral("o"),    QStringLiteral("od"),
      QStringLiteral("po"),  QStringLiteral("pod"),  QStringLiteral("před"), QStringLiteral("při"),
      QStringLiteral("s"),   QStringLiteral("se"),   QStringLiteral("u"),    QStringLiteral("v"),
      QStringLiteral("ve"),  QStringLiteral("z"),    QStringLiteral("za"),   QStringLiteral("ze"),
      QStringLiteral("dne"), QStringLiteral("mezi"), QStringLiteral("ode"),  QStringLiteral("i")};
  // A word with punctuation attached, such as "V,", is not matched.
  return kWords.contains(aWord.toString().toLower());
}

// True when the part reads as a name: its first word is in capitals, or a later
// word of its first sentence begins with a capital while the first word is no
// small leading word.
bool BeginsWithName(QStringView aPart) {
  // Words are split at plain spaces only, so other blanks stay inside a word.
  const QList<QStringView> words = aPart.split(u' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return false;
  const QStringView first = words.front();
  int letters = 0, capitals = 0;
  for (QChar c : first) {
    if (!c.isLetter()) continue;
    ++letters;
    if (c.isUpper()) ++capitals;
  }
  // A single capital is not enough: "V" has one letter, so "V kostele" goes on to the small-word
  // test.
  if (letters > 1 && capitals == letters) return true;
  if (IsLeadingSmallWord(first)) return false;
  for (qsizetype i = 1; i < words.size(); ++i) {
    const QStringView before = words[i - 1];
    if (before.endsWith(u'.') || before.endsWith(u'!') || before.endsWith(u'?')) {
      // A capital after a full stop begins a sentence, unless the stop ends
      // a short abbreviation: "sv. Jakuba", "nám. Míru", "Ing. Jan" are names.
      const bool abbreviation = before.endsWith(u'.') && before.size() <= 5;
      if (!abbreviation) break;
    }
    if (!words[i].isEmpty() && words[i].front().isUpper()) return true;
  }
  return false;
}

} // namespace

QString FitSentencePart(QStringView aPart, bool bSentenceStart) {
  QString r = aPart.toString();
  // Leading whitespace is kept; the letter changed is the first non-space one, and an all-space
  // part is returned unchanged.
  qsizetype at = 0;
  while (at < r.size() && r[at].isSpace()) ++at;
  if (at == r.size()) return r;
  if (bSentenceStart)
    r[at] = r[at].toUpper();
  else if (!BeginsWithName(aPart))
    r[at] = r[at].toLower();
  return r;
}

QString DigitsOnly(QStringView s) {
  QString r;
  for (QChar c : s)
    if (c >= u'0' && c <= u'9') r += c;
  return r;
}

qint64 DigitsValue(QStringView s) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  qint64 v = 0;
  for (QChar c : s) {
    if (c < u'0' || c > u'9') continue;
    const int d = c.unicode() - u'0';
    // Tests v * 10 + d > kMax without overflowing: with v = 922337203685477580 a digit 7 still
    // fits exactly, a digit 8 saturates.
    if (v > (kMax - d) / 10) return kMax;
    v = v * 10 + d;
  }
  return v;
}

QString NumberText(QStringView s) {
  const QString dec = QLocale().decimalPoint();
  QString r;
  for (QChar c : s) {
    // Other characters, spaces and currency signs included, are dropped: "12.5 Kč" becomes "12",
    // the decimal point and "5".
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-')
      r += c;
    else if (c == u',' || c == u'.')
      r += dec;
  }
  return r;
}

QString FormatSignedFloat(QStringView fmt, double x) {
  if (!std::isfinite(x)) return QString::number(x);
  // The sign goes before the whole picture, prefix text included.
  if (x < 0) return u'-' + FormatSignedFloat(fmt, -x);
  // Picture: prefix, integer placeholders, optional decimals, suffix.
  qsizetype first = -1, last = -1, point = -1;
  bool grouping = false;
  // The placeholder run starts at the first "0" or "#"; a "." counts once, a "," only before the
  // point, and any other character after the start ends the run, leaving the rest as suffix.
  for (qsizetype i = 0; i < fmt.size(); ++i) {
    const QChar c = fmt[i];
    if (c == u'0' || c == u'#') {
      if (first < 0) first = i;
      last = i;
    } else if (c == u'.' && point < 0 && first >= 0) {
      point = i;
      last = i;
    } else if (c == u',' && first >= 0 && point < 0) {
      grouping = true;
      last = i;
    } else if (first >= 0) {
      break;
    }
  }
  // A picture without placeholders is returned trimmed, without the number.
  if (first < 0) return TrimBlanks(fmt.toString()).toString();
  int minInt = 0, minDec = 0, maxDec = 0;
  for (qsizetype i = first; i <= last; ++i) {
    const QChar c = fmt[i];
    const bool dec = point >= 0 && i > point;
    if (c == u'0') (dec ? minDec : minInt)++;
    if (dec && (c == u'0' || c == u'#')) ++maxDec;
  }
  const QString dp = QLocale().decimalPoint();
  // Example: "#,##0.0#" with 1234.5 gives minInt 1, minDec 1, maxDec 2; the digits "1234.50" split
  // into "1234" and "50", the decimals trim to "5", grouping gives "1,234" and the result is
  // "1,234.5" with the user's separators.
  QString digits = FixedDigits(x, maxDec);
  QString intPart = digits, decPart;
  if (maxDec > 0) {
    // FixedDigits puts the decimal point before the last maxDec digits; dp may be longer than one
    // character, hence its size.
    intPart = digits.left(digits.size() - maxDec - dp.size());
    decPart = digits.right(maxDec);
    while (decPart.size() > minDec && decPart.endsWith(u'0')) decPart.chop(1);
  }
  // With "#.##" a value below 1 loses its leading zero: 0.5 gives ".5".
  if (intPart == u"0" && minInt == 0) intPart.clear();
  while (intPart.size() < minInt) intPart.prepend(u'0');
  if (grouping) {
    const QString group = QLocale().groupSeparator();
    // Inserting from the right keeps earlier positions valid: "1234567" gets separators at 4 and
    // then 1, giving "1,234,567".
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, group);
  }
  QString number = intPart;
  if (!decPart.isEmpty()) number += dp + decPart;
  // A zero with no required digits, e.g. 0 with "#.##", would otherwise print nothing.
  if (number.isEmpty()) number = QStringLiteral("0");
  return TrimBlanks(fmt.first(first).toString() + number + fmt.sliced(last + 1).toString())
      .toString();
}

QString PluralCount(qint64 n, QStringView one, QStringView few, QStringView many) {
  // |n| computed without negating the smallest 64-bit value.
  const bool isOne = n == 1 || n == -1;
  const bool isFew = (n >= 2 && n <= 4) || (n >= -4 && n <= -2);
  const QStringView form = isOne ? one : isFew ? few : many;
  // Example: 1 and -1 take one, 3 and -3 few, 0 and 5 many; the number keeps its sign.
  return QString::number(n) + u' ' + form.toString();
}

QString FormatFileSize(qint64 n) {
  const qint64 k = n / 1024;
  const double gb = double(n) / double(1LL << 30);
  const double mb = double(n) / double(1LL << 20);
  const double kb = double(n) / 1024.0;
  // k is the size in whole KB; above 1048576 KB the size is shown in GB with 2, 1 or 0 decimals as
  // it grows, e.g. 2^31 bytes gives "2.00 GB".
  if (k > 104857600) return FixedDigits(gb, 0) + QStringLiteral(" GB");
  if (k > 10485760) return FixedDigits(gb, 1) + QStringLiteral(" GB");
  if (k > 1048576) return FixedDigits(gb, 2) + QStringLiteral(" GB");
  if (n > 104857600) return FixedDigits(mb, 0) + QStringLiteral(" MB");
  if (n > 10485760) return FixedDigits(mb, 1) + QStringLiteral(" MB");
  if (n > 1048576) return FixedDigits(mb, 2) + QStringLiteral(" MB");
  if (n > 100024) return FixedDigits(kb, 0) + QStringLiteral(" KB");
  if (n > 10024) return FixedDigits(kb, 1) + QStringLiteral(" KB");
  // Example: 1536 bytes gives "1.50 KB"; 1024 bytes and any negative size stay in bytes.
  if (n > 1024) return FixedDigits(kb, 2) + QStringLiteral(" KB");
  return QString::number(n) + QStringLiteral(" B");
}

QString FontDescription(QStringView aName, int aSize, bool bBold, bool bItalic, bool bUnderline) {
  QStringList parts{aName.toString(), QString::number(aSize) + QStringLiteral(" b.")};
  if (bBold) parts << QStringLiteral("Tučně");
  if (bItalic) parts << QStringLiteral("Kurzívou");
  if (bUnderline) parts << QStringLiteral("Podtrženě");
  return parts.join(QStringLiteral(", "));
}

QString RemoveDiacritics(QStringView s) {
  static constexpr char16_t kFrom[] = u"ÁÉĚÍÓÚŮÝČĎŇŘŠŤŽáéěíóúůýčćďňřšťž";
  static constexpr char16_t kTo[] = u"AEEIOUUYCDNRSTZaeeiouuyccdnrstz";
  // The two tables are parallel, each letter mapped to the one at the same index; the
  // static_assert keeps their lengths equal.
  static_assert(sizeof(kFrom) == sizeof(kTo));
  QString r = s.toString();
  for (QChar& c : r) {
    // The scan stops at the terminating zero; letters absent from kFrom are kept.
    for (size_t i = 0; kFrom[i]; ++i) {
      if (c.unicode() == kFrom[i]) {
        c = QChar(kTo[i]);
        break;
      }
    }
  }
  return r;
}

QString SearchForm(QStringView s, bool lower) {
  // Lower-casing follows the user's locale and happens before diacritics are removed.
  return RemoveDiacritics(lower ? QLocale().toLower(s.toString()) : s.toString());
}

int HexDigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

QString PercentDecode(QStringView s) {
  QString r;
  r.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    // Two characters must follow "%": a "%4" at the end is kept as it is.
    if (s[i] == u'%' && i + 2 < s.size()) {
      const int hi = HexDigitValue(s[i + 1]), lo = HexDigitValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // Each escape becomes one character of code 0 to 255; escapes are not combined, so
        // "%C3%A9" gives two characters.
        r += QChar(char16_t(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    r += s[i];
  }
  return r;
}
