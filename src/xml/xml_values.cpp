// The node functions the readers of every file format use, and the text forms of
// values: reference decoding and encoding, numbers and date-times.
#include "xml/xml_data.h"

#include "base/code_page.h"
#include "base/rounding.h"
#include "base/text_utils.h"
#include "xml/xml_internal.h"

#include <QLocale>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

// ---- nodes ------------------------------------------------------------------

QString XmlElementName(const TElement* aNode) {
  // Returns an empty string both for a null node and for a node that has no pooled name, so
  // callers cannot tell these two cases apart.
  return aNode && aNode->NameID ? aNode->NameID->Data : QString();
}

QString XmlElementValue(const TElement* aNode) {
  return aNode && aNode->ValueID ? aNode->ValueID->Data : QString();
}

void XmlSetRawValue(PElement aNode, const QString& aText) {
  if (aNode) aNode->ValueID = aNode->Xml->PoolValue(aText);
}

// Unlike XmlSetRawValue, passes the text through the decoder first, using the owning data's CDATA
// trimming setting, so "a &amp; b" is stored as "a & b".
void XmlSetValue(PElement aNode, const QString& aText) {
  if (aNode) aNode->ValueID = aNode->Xml->PoolValue(XmlDecodeValue(*aNode->Xml, aText));
}

namespace {

// Elements and attributes share one child list; matching Flags exactly keeps the two kinds apart.
// A nameless child matches only an empty aName. Each child's own text is tried first, then the
// lowercased query against its Folded form.
PElement FindChild(const TElement* aParent, QStringView aName, std::uint8_t aFlags) {
  if (!aParent) return nullptr;
  QString folded; // built on the first child that is not an exact match
  for (TElement* n = aParent->Child; n; n = n->Next) {
    if (n->Flags != aFlags) continue;
    if (!n->NameID) {
      if (aName.isEmpty()) return n;
      continue;
    }
    if (n->NameID->Data == aName) return n;
    // Lowercased only once, at the first child whose exact text differs, so a lookup that matches
    // at once never builds the copy.
    if (folded.isNull()) folded = aName.toString().toLower();
    if (n->NameID->Folded == folded) return n;
  }
  return nullptr;
}

} // namespace

PElement XmlFindElement(const TElement* aParent, QStringView aName) {
  return FindChild(aParent, aName, XmlFlagElement);
}

PElement XmlFindAttribute(const TElement* aParent, QStringView aName) {
  return FindChild(aParent, aName, XmlFlagAttribute);
}

PElement XmlNextSibling(const TElement* aNode) {
  if (!aNode) return nullptr;
  // Attributes are skipped. Two nameless elements match through the pointer test, because both
  // NameID values are null.
  for (TElement* n = aNode->Next; n; n = n->Next) {
    if (n->Flags != XmlFlagElement) continue;
    if (n->NameID == aNode->NameID) return n; // pooled: same text, same entry
    if (n->NameID && aNode->NameID && n->NameID->Folded == aNode->NameID->Folded) return n;
  }
  return nullptr;
}

// An attribute wins over a child element of the same name. A node that is found but has no value
// gives an empty string, not aDefault.
QString XmlReadString(const TElement* aNode, QStringView aName, const QString& aDefault) {
  if (!aNode) return aDefault;
  if (const TElement* a = XmlFindAttribute(aNode, aName)) return XmlElementValue(a);
  if (const TElement* e = XmlFindElement(aNode, aName)) return XmlElementValue(e);
  return aDefault;
}

namespace {

// Decimal with an optional sign, or hexadecimal after "$" or "0x".
bool ParseInt64(QStringView aText, qint64& aOut, bool* aHex = nullptr) {
  // A character outside Latin-1 becomes "?" here, and the whole parse then fails.
  const QByteArray t = aText.trimmed().toLatin1();
  const char* p = t.constData();
  const char* end = p + t.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  int base = 10;
  if (p < end && *p == '$') {
    base = 16;
    ++p;
  } else if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  // Rejects text with no digits and a second sign, as in "-+5", before from_chars sees it.
  if (p == end || *p == '+' || *p == '-') return false;
  quint64 magnitude = 0;
  const auto [last, ec] = std::from_chars(p, end, magnitude, base);
  // Every character must be consumed, and a value too large for 64 unsigned bits gives an error
  // code, so both fall back to the caller's default.
  if (ec != std::errc() || last != end) return false;
  // Only non-negative hexadecimal counts as hex, so "-$1" is never widened as a 32-bit pattern.
  if (aHex) *aHex = base == 16 && !negative;
  // The negative range is one larger, so "-9223372036854775808" (magnitude 2^63) is accepted while
  // "9223372036854775808" is not.
  if (negative ? magnitude > quint64(1) << 63 : magnitude > quint64(INT64_MAX)) return false;
  // The unsigned subtraction wraps, so a magnitude of 2^63 gives exactly the bit pattern of
  // INT64_MIN.
  aOut = negative ? qint64(0 - magnitude) : qint64(magnitude);
  return true;
}

} // namespace

qint64 XmlReadInt64(const TElement* aNode, QStringView aName, qint64 aDefault) {
  const QString text = XmlReadString(aNode, aName);
  qint64 v = 0;
  return ParseInt64(text, v) ? v : aDefault;
}

int XmlReadInteger(const TElement* aNode, QStringView aName, int aDefault) {
  const QString text = XmlReadString(aNode, aName);
  qint64 v = 0;
  bool hex = false;
  if (!ParseInt64(text, v, &hex)) return aDefault;
  // "$FFFFFFFF" is -1 as a 32-bit value, the way colours are often written.
  if (hex && v > INT_MAX && v <= qint64(UINT32_MAX)) return int(qint32(quint32(v)));
  // Decimal text such as "4294967295" is not hex, so it gets here and returns aDefault.
  if (v < INT_MIN || v > INT_MAX) return aDefault;
  return int(v);
}

double XmlReadFloat(const TElement* aNode, QStringView aName, double aDefault) {
  return XmlStrToFloat(XmlReadString(aNode, aName), aDefault);
}

double XmlStrToFloat(QStringView aText, double aDefault) {
  QByteArray t = aText.trimmed().toLatin1();
  // The program writes "."; files from systems with a decimal comma carry ",".
  if (!t.contains('.')) t.replace(',', '.');
  const char* p = t.constData();
  const char* end = p + t.size();
  // from_chars accepts no "+", so one is skipped by hand. A second sign after it, as in "+-1", is
  // rejected, while a plain "-1" goes to from_chars.
  if (p < end && *p == '+') ++p;
  if (p == end || *p == '+' || (*p == '-' && p != t.constData())) return aDefault;
  double v = 0;
  const auto [last, ec] = std::from_chars(p, end, v, std::chars_format::general);
  // Text such as "inf" or "nan" parses but is not finite, so it gives the default, as does
  // out-of-range text.
  if (ec != std::errc() || last != end || !std::isfinite(v)) return aDefault;
  return v;
}

QString XmlFloatToStr(double aValue) {
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, "%.10f", aValue);
  std::string s(buf, n > 0 && n < int(sizeof buf) ? size_t(n) : 0);
  // Keeps one digit after the separator: 2.5 prints as "2.5000000000" and trims to "2.5", and 3
  // gives "3.0".
  while (s.size() >= 2 && s.back() == '0' && s[s.size() - 2] != '.' && s[s.size() - 2] != ',')
    s.pop_back();
  return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// ---- references -------------------------------------------------------------

namespace {

// aRef is "&...;". Appends its character(s) and returns true, or false when it
// is not one of the references the program decodes.
bool DecodeReference(QStringView aRef, QString& aOut) {
  // Only hexadecimal numeric references are decoded: "&#x41;" gives "A", while "&#65;" returns
  // false and stays literal. body.size() > 2 requires at least one digit.
  const QStringView body = aRef.mid(1, aRef.size() - 2);
  if (body.size() > 2 && body[0] == u'#' && (body[1] == u'x' || body[1] == u'X')) {
    const QStringView digits = body.mid(2);
    // Eight hex digits still fit in char32_t, so the sum cannot overflow before the range check.
    if (digits.size() > 8) return false;
    char32_t code = 0;
    for (QChar c : digits) {
      const int d = HexDigitValue(c);
      if (d < 0) return false; // malformed: stays literal text
      code = code * 16 + char32_t(d);
    }
    if (code > 0x10FFFF) return false;
    // A code point above the BMP is appended as a surrogate pair: "&#x1F600;" gives two QChars.
    if (code > 0xFFFF) {
      const char32_t c = code;
      aOut.append(QChar::highSurrogate(c));
      aOut.append(QChar::lowSurrogate(c));
    } else {
      aOut.append(QChar(char16_t(code)));
    }
    return true;
  }
  static constexpr struct {
    QStringView name;
    char16_t ch;
  } kNamed[] = {{u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"lt", u'<'}, {u"gt", u'>'}};
  for (const auto& e : kNamed) {
    // Case-insensitive, so "&AMP;" and "&Lt;" decode too.
    if (body.compare(e.name, Qt::CaseInsensitive) == 0) {
      aOut.append(QChar(e.ch));
      return true;
    }
  }
  return false;
}

QString DecodeReferences(QStringView aText) {
  QString out;
  out.reserve(aText.size());
  const qsizetype n = aText.size();
  qsizetype i = 0;
  while (i < n) {
    const qsizetype amp = aText.indexOf(u'&', i);
    if (amp < 0) {
      out.append(aText.mid(i));
      break;
    }
    out.append(aText.mid(i, amp - i));
    // A reference ends at ";". A space, CR or LF stops the search first, so in "a & b;" the "&" is
    // copied literally and scanning resumes right after it. A tab does not stop it.
    qsizetype j = amp + 1;
    while (j < n) {
      const char16_t c = aText[j].unicode();
      if (c == ';' || c == ' ' || c == '\r' || c == '\n') break;
      ++j;
    }
    if (j < n && aText[j] == u';') {
      const QStringView ref = aText.mid(amp, j - amp + 1);
      // An unknown reference such as "&nbsp;" is copied unchanged.
      if (!DecodeReference(ref, out)) out.append(ref);
      i = j + 1;
    } else {
      out.append(u'&');
      i = amp + 1;
    }
  }
  return out;
}

} // namespace

// The decoder without its UTF-8 step; the reader applies that to the raw bytes.
QString XmlDecodeText(QStringView aValue, bool bTrimCData) {
  if (!XmlTextNeedsDecoding(aValue, bTrimCData)) return aValue.toString();
  // Twelve is the length of "<![CDATA[" plus "]]>". The suffix is removed only if present.
  // References inside the CDATA body are still decoded afterwards.
  if (bTrimCData && aValue.size() >= 12 && aValue.startsWith(u"<![CDATA[")) {
    aValue = aValue.mid(9);
    if (aValue.endsWith(u"]]>")) aValue.chop(3);
  }
  // The shortest reference, "&lt;", has four characters.
  if (aValue.size() > 3 && aValue.contains(u'&')) return DecodeReferences(aValue);
  return aValue.toString();
}

QString XmlDecodeValue(QStringView aValue, TXmlEncoding aEncoding, bool bTrimCData) {
  if (aEncoding == TXmlEncoding::Utf8) {
    // The string goes back to 8-bit with StringToAnsi and those bytes are read as UTF-8, for text
    // whose UTF-8 bytes were taken as code-page characters.
    const QString text = QString::fromUtf8(StringToAnsi(aValue));
    return XmlDecodeText(text, bTrimCData);
  }
  return XmlDecodeText(aValue, bTrimCData);
}

QString XmlDecodeValue(const TXmlData& aXml, QStringView aValue) {
  // Uses only the data's CDATA trimming setting and has no UTF-8 step.
  return XmlDecodeText(aValue, aXml.TrimCData());
}

void XmlAppendEncoded(QByteArray& aOut, QStringView aValue, bool bEnableXmlEncoding) {
  static const char kHex[] = "0123456789ABCDEF";
  for (QChar qc : aValue) {
    const char16_t c = qc.unicode();
    switch (c) {
    case '"':
      aOut.append("&quot;");
      continue;
    case '&':
      aOut.append("&amp;");
      continue;
    case '\'':
      aOut.append("&apos;");
      continue;
    case '<':
      aOut.append("&lt;");
      continue;
    case '>':
      aOut.append("&gt;");
      continue;
    default:
      break;
    }
    // Control characters other than tab and line breaks would break the file
    // (a zero byte even changes how it is recognised), so they become references.
    const bool control = c < 0x20 && c != '\t' && c != '\r' && c != '\n';
    if (c < 0x80 && !control) {
      aOut.append(char(c));
    } else if (bEnableXmlEncoding || control) {
      char buf[10];
      int k = 0;
      buf[k++] = '&';
      buf[k++] = '#';
      buf[k++] = 'x';
      bool started = false;
      // Prints the UTF-16 code unit in hex without leading zeros, keeping at least one digit:
      // U+00E9 gives "&#xE9;", and a zero character gives "&#x0;". At most eight bytes are written
      // into buf.
      for (int shift = 12; shift >= 0; shift -= 4) {
        const int d = (c >> shift) & 0xF;
        if (d || started || shift == 0) {
          buf[k++] = kHex[d];
          started = true;
        }
      }
      buf[k++] = ';';
      aOut.append(buf, k);
    } else {
      // Without the encoding flag, a non-ASCII character goes out as code-page bytes.
      aOut.append(StringToAnsi(QStringView(&qc, 1)));
    }
  }
}

QByteArray XmlEncodeValue(QStringView aValue, bool bEnableXmlEncoding) {
  QByteArray out;
  // One byte per character is the lower bound; references only grow the output.
  out.reserve(aValue.size());
  XmlAppendEncoded(out, aValue, bEnableXmlEncoding);
  return out;
}

// ---- date-times -------------------------------------------------------------

QDateTime XmlDayNumberToDateTime(double aDayNumber) {
  // Days count from 1899-12-30 and the fraction is the time of day. 1.5 gives 1899-12-31 at 12:00.
  // For -1.25, whole is -1 and the fraction 0.25 adds six hours forward. Beyond ±3e6 days the
  // result is invalid.
  if (!std::isfinite(aDayNumber) || std::fabs(aDayNumber) > 3.0e6) return QDateTime();
  const double whole = std::trunc(aDayNumber);
  qint64 ms = Rnd64(std::fabs(aDayNumber - whole) * 86400000.0);
  QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
  // Rounding can reach a full day, as with 0.9999999999, which becomes midnight of the next day.
  if (ms >= 86400000) {
    ms -= 86400000;
    date = date.addDays(1);
  }
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Format letters are case-insensitive, and the run length picks the width or the name form. Month
// and day names are Czech. Quoted text is copied, and an unclosed quote takes the rest. "h:mm" at
// 9:05 gives "9:05".
QString XmlFormatDateTime(const QDateTime& aDateTime, QStringView aFormat) {
  if (!aDateTime.isValid()) return QString();
  const QDate d = aDateTime.date();
  const QTime t = aDateTime.time();
  const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
  auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, u'0'); };
  QString out;
  bool afterHour = false;
  qsizetype i = 0;
  const qsizetype n = aFormat.size();
  while (i < n) {
    const QChar c = aFormat[i];
    if (c == u'"' || c == u'\'') {
      const qsizetype close = aFormat.indexOf(c, i + 1);
      const qsizetype stop = close < 0 ? n : close;
      out.append(aFormat.mid(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    const char16_t l = c.toLower().unicode();
    qsizetype run = 1;
    while (i + run < n && aFormat[i + run].toLower() == c.toLower()) ++run;
    switch (l) {
    case 'y':
      out.append(run >= 3 ? pad(d.year(), 4) : pad(d.year() % 100, 2));
      break;
    case 'm':
      if (afterHour)
        out.append(pad(t.minute(), run >= 2 ? 2 : 1));
      else if (run >= 4)
        out.append(czech.monthName(d.month(), QLocale::LongFormat));
      else if (run == 3)
        out.append(czech.monthName(d.month(), QLocale::ShortFormat));
      else
        out.append(pad(d.month(), run));
      break;
    case 'd':
      if (run >= 4)
        out.append(czech.dayName(d.dayOfWeek(), QLocale::LongFormat));
      else if (run == 3)
        out.append(czech.dayName(d.dayOfWeek(), QLocale::ShortFormat));
      else
        out.append(pad(d.day(), run));
      break;
    case 'h':
      out.append(pad(t.hour(), run >= 2 ? 2 : 1));
      break;
    case 'n':
      out.append(pad(t.minute(), run >= 2 ? 2 : 1));
      break;
    case 's':
      out.append(pad(t.second(), run >= 2 ? 2 : 1));
      break;
    case 'z':
      out.append(pad(t.msec(), run >= 3 ? 3 : 1));
      break;
    default:
      out.append(aFormat.mid(i, run));
      break;
    }
    if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 'n' || l == 's' || l == 'z')
      afterHour = l == 'h';
    i += run;
  }
  return out;
}
