/*
 * Parses request text into TQueryInfo's "name=value" lists: the handler name of a URI, query and
 * form parameters, and multipart parts; it also formats an RFC 822 date. Lists are searched
 * without case by FindNameInList and changed by SetValue, so a later duplicate name replaces the
 * earlier value. SplitMultipart finds its delimiters with IndexOfNoCase, so a large body is never
 * lowered as a whole.
 */
#include "web/web_query.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstring>

namespace {

qsizetype FindNameInList(const QStringList& aList, QStringView aName) {
  for (qsizetype i = 0; i < aList.size(); ++i) {
    const QString& item = aList[i];
    const qsizetype eq = item.indexOf(u'=');
    // Requiring eq to equal the name's length both demands a '=' and rules out longer names. For
    // example, aName "id" matches "ID=5" but not "idx=5".
    if (eq == aName.size() && QStringView(item).left(eq).compare(aName, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

QString ValueInList(const QStringList& aList, QStringView aName) {
  const qsizetype at = FindNameInList(aList, aName);
  // Skips the name and its '='. An empty result means absent, since SetValue never stores empty
  // values.
  return at < 0 ? QString() : aList[at].mid(aName.size() + 1);
}

// Like a name=value list of the platform: an empty value removes the name.
void SetValue(QStringList& aList, const QString& aName, const QString& aValue) {
  const qsizetype at = FindNameInList(aList, aName);
  if (aValue.isEmpty()) {
    if (at >= 0) aList.removeAt(at);
  } else if (at >= 0) {
    aList[at] = aName + u'=' + aValue;
  } else {
    aList << aName + u'=' + aValue;
  }
}

// Where aLower (lower-case) occurs in aText from aFrom on, without regard to
// case; -1 when nowhere. Spares a lower-case copy of a whole body.
qsizetype IndexOfNoCase(const QByteArray& aText, const QByteArray& aLower, qsizetype aFrom) {
  const qsizetype n = aText.size(), m = aLower.size();
  const char first = aLower[0];
  const char firstUpper = char(QChar::toUpper(uchar(first)));
  // The first character has no case (for example '-'), so memchr can search for that single byte.
  if (first == firstUpper) {
    // A delimiter begins with "--": jump between its first characters, which
    // a body of Base64 or picture bytes holds seldom.
    const char* data = aText.constData();
    for (qsizetype i = aFrom; i + m <= n;) {
      // The length limits memchr to the starts where all m bytes still fit. For example, n 10, m 4
      // and i 0 search 7 bytes.
      const void* hit = std::memchr(data + i, first, size_t(n - m + 1 - i));
      if (!hit) return -1;
      i = static_cast<const char*>(hit) - data;
      if (qstrnicmp(data + i, aLower.constData(), m) == 0) return i;
      ++i;
    }
    return -1;
  }
  // A letter needs both of its cases checked at each position, byte by byte.
  for (qsizetype i = aFrom; i + m <= n; ++i) {
    const char c = aText[i];
    if ((c == first || c == firstUpper) &&
        qstrnicmp(aText.constData() + i, aLower.constData(), m) == 0)
      return i;
  }
  return -1;
}

QString Decode(QByteArrayView aText) {
  return QString::fromUtf8(QByteArray::fromPercentEncoding(aText.toByteArray()));
}

} // namespace

QString TQueryInfo::Param(QStringView aName) const {
  return ValueInList(Params, aName);
}
QString TQueryInfo::Header(QStringView aName) const {
  return ValueInList(Headers, aName).trimmed();
}

QString WebProcName(QStringView aUri) {
  if (aUri.isEmpty() || (aUri[0] != u'/' && aUri[0] != u'\\')) return {};
  qsizetype end = 1;
  while (end < aUri.size() && aUri[end] != u'?') {
    const QChar c = aUri[end];
    if (c == u' ' || c == u',' || c == u'.' || c == u'/' || c == u'\\') return {};
    ++end;
  }
  return aUri.mid(1, end - 1).toString();
}

void ParseWebParams(QStringView aUri, qsizetype aNameLength, const QByteArray& aBody,
                    QStringList& aParams) {
  // The query starts right after '/' and the name. For example, "/list?a=1" with aNameLength 4
  // puts '?' at index 5.
  const qsizetype query = 1 + aNameLength;
  if (query < aUri.size() && aUri[query] == u'?') {
    const QString decoded = Decode(aUri.mid(query + 1).toUtf8());
    for (QStringView item : QStringView(decoded).split(u'&')) {
      const qsizetype eq = item.indexOf(u'=');
      // A bare item such as "flag" removes that parameter, as SetValue treats an empty value.
      if (eq < 0)
        SetValue(aParams, item.toString(), {});
      else
        SetValue(aParams, item.left(eq).toString(), item.mid(eq + 1).toString());
    }
  }
  if (aBody.contains('=')) {
    // Item by item, so a large body is never copied whole (decoded or wide).
    for (qsizetype from = 0; from <= aBody.size();) {
      qsizetype end = aBody.indexOf('&', from);
      if (end < 0) end = aBody.size();
      const QByteArrayView item = QByteArrayView(aBody).sliced(from, end - from);
      from = end + 1;
      const qsizetype eq = item.indexOf('=');
      if (eq < 0) continue;
      QString value = Decode(item.sliced(eq + 1));
      // Only form-body values have '+' turned into a blank; query values keep it.
      value.replace(u'+', u' ');
      SetValue(aParams, Decode(item.first(eq)), value);
    }
  }
}

QList<QPair<QString, QByteArray>> SplitMultipart(const QByteArray& aBody, int aMaxParts) {
  QList<QPair<QString, QByteArray>> parts;
  const qsizetype firstCr = aBody.indexOf('\r');
  // The delimiter is the body's first line, lowered because IndexOfNoCase expects a lower-case
  // needle.
  const QByteArray delimiter = (firstCr < 0 ? aBody : aBody.left(firstCr)).toLower();
  // An empty delimiter would match everywhere.
  if (delimiter.trimmed().isEmpty()) return parts;
  qsizetype at = IndexOfNoCase(aBody, delimiter, 0);
  while (at >= 0 && parts.size() < aMaxParts) {
    qsizetype pos = at + delimiter.size();
    if (aBody.mid(pos, 2) == "--") break; // the closing delimiter
    if (aBody.mid(pos, 2) == "\r\n")
      pos += 2;
    else if (pos < aBody.size() && aBody[pos] == '\n')
      ++pos;
    QString name;
    bool first = true;
    while (pos < aBody.size()) {
      qsizetype eol = aBody.indexOf('\n', pos);
      if (eol < 0) eol = aBody.size();
      QByteArray line = aBody.mid(pos, eol - pos);
      if (line.endsWith('\r')) line.chop(1);
      pos = eol + 1;
      // An empty line ends the part's headers. Only the first header line is kept, as the part's
      // name.
      if (line.isEmpty()) break;
      if (first) name = QString::fromUtf8(line);
      first = false;
    }
    pos = std::min(pos, aBody.size());
    const qsizetype next = IndexOfNoCase(aBody, delimiter, pos);
    // next - 2 drops the CRLF before the next delimiter. max keeps end from falling before pos on
    // a very short part.
    const qsizetype end = next < 0 ? aBody.size() : std::max(pos, next - 2);
    parts.append({name, aBody.mid(pos, end - pos)});
    at = next;
  }
  return parts;
}

QByteArray Rfc822Date(const QDateTime& aTime) {
  // dayOfWeek runs from 1 for Monday to 7, hence the index minus one.
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate d = aTime.date();
  const QTime t = aTime.time();
  // offsetFromUtc is in seconds. For example, 3600 gives offset 60, which prints as +0100.
  const int offset = aTime.offsetFromUtc() / 60;
  const int absOffset = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02d%02d",
                kDays[d.dayOfWeek() - 1], d.day(), kMonths[d.month() - 1], d.year(), t.hour(),
                t.minute(), t.second(), offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
  return QByteArray(text);
}
