/*
 * Turns HTML fragments into plain text with the program's marker characters. HtmlToText walks the
 * input from one '<' to the next and hands each tag to addTag, which writes markers, line breaks
 * or form values. Each text run between tags goes to addRun, which trims it and decodes its
 * entities through DecodeEntities. The two share the last tag's name and attributes, so text after
 * an option that is not selected is dropped.
 */
#include "base/html_text.h"

#include "base/text_utils.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The value of an attribute such as "value=" inside the attributes of a tag.
QString AttributeValue(QStringView aAttrs, QStringView aName) {
  // The name is found anywhere in the attributes, in any letter case; a value without a leading
  // quote is the whole rest of the attributes.
  const qsizetype p = aAttrs.indexOf(aName, 0, Qt::CaseInsensitive);
  if (p < 0) return {};
  const QStringView rest = aAttrs.sliced(p + aName.size());
  if (!rest.startsWith(u'"')) return rest.toString();
  const QStringView inner = rest.sliced(1);
  // The first of '"', blank and '>' that is found, tried in that order, ends a quoted value:
  // "value="ab" x" gives "ab".
  for (QChar end : {QChar(u'"'), QChar(u' '), QChar(u'>')}) {
    const qsizetype q = inner.indexOf(end);
    if (q >= 0) return inner.first(q).toString();
  }
  return inner.toString();
}

bool EndsWithBlank(const QString& s) {
  return s.endsWith(u' ');
}

} // namespace

QString DecodeEntities(QStringView s) {
  static const QString kCDataStart = QStringLiteral("<![CDATA[");
  QStringView t = s;
  // A CDATA wrapper is removed; its content then goes through the same decoding.
  if (t.size() > 12 && t.startsWith(kCDataStart)) {
    t = t.sliced(kCDataStart.size());
    if (t.endsWith(u"]]>")) t.chop(3);
  }
  // Texts of three characters or fewer, or without '&', are returned as they are.
  if (t.size() <= 3 || !t.contains(u'&')) return t.toString();

  QString out;
  out.reserve(t.size());
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c != u'&') {
      out += c;
      continue;
    }
    qsizetype j = i + 1;
    while (j < t.size() && t[j] != u';' && t[j] != u'\n' && t[j] != u'\r' && t[j] != u' ') ++j;
    if (j >= t.size() || t[j] != u';') {
      out += c;
      continue;
    }
    // Lowercased, so "&AMP;" and uppercase hex digits decode too.
    const QString ref = t.sliced(i, j - i + 1).toString().toLower();
    QString decoded;
    if (ref.startsWith(u"&#x")) {
      // The hex digits lie between "&#x" and ';': "&#x41;" gives "41" and so 'A'.
      const QStringView digits = QStringView(ref).sliced(3, ref.size() - 4);
      bool ok = !digits.isEmpty();
      for (QChar d : digits) ok = ok && ((d >= u'0' && d <= u'9') || (d >= u'a' && d <= u'f'));
      const uint code = ok ? digits.toUInt(&ok, 16) : 0;
      // Code points above 0x10FFFF and surrogates throw EntityError.
      if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        throw EntityError("Invalid character reference " + ref.toStdString());
      decoded = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    } else if (ref == u"&amp;") {
      decoded = QStringLiteral("&");
    } else if (ref == u"&quot;") {
      decoded = QStringLiteral("\"");
    } else if (ref == u"&apos;") {
      decoded = QStringLiteral("'");
    } else if (ref == u"&lt;") {
      decoded = QStringLiteral("<");
    } else if (ref == u"&gt;") {
      decoded = QStringLiteral(">");
    } else if (ref == u"&nbsp;") {
      decoded = QStringLiteral(" ");
    } else {
      // Other names, and decimal references such as "&#65;", keep their '&', and the rest is
      // copied on the following passes.
      out += c;
      continue;
    }
    out += decoded;
    // i moves to the ';', so the loop goes on after the reference.
    i = j;
  }
  return out;
}

QString HtmlToText(QStringView s) {
  // Text without '<' is returned unchanged, entities included.
  if (!s.contains(u'<')) return s.toString();

  QString out;
  QString lastTag, lastAttrs;

  const auto addRun = [&](QStringView run) {
    // Runs after an option tag without "selected" are dropped, so only the chosen option's text
    // appears.
    if (lastTag == u"<option" && !lastAttrs.contains(u"selected", Qt::CaseInsensitive)) return;
    // A lone blank between tags adds one separating blank, never at the start or after another
    // blank.
    if (run == u" ") {
      if (!out.isEmpty() && !EndsWithBlank(out)) out += u' ';
      return;
    }
    const QStringView trimmed = TrimBlanks(run);
    if (!trimmed.isEmpty()) out += DecodeEntities(trimmed);
  };

  const auto addTag = [&](QStringView tag) {
    // tag runs from "<" up to and including its first ">"
    const QStringView inner = tag.endsWith(u'>') ? tag.chopped(1) : tag;
    const qsizetype blank = inner.indexOf(u' ');
    // The name keeps its '<' or '</', so the tests below compare against "<b", "</b" and the like.
    const QString name = TrimBlanks(blank < 0 ? inner : inner.first(blank)).toString().toLower();
    const QString attrs = blank < 0 ? QString() : TrimBlanks(inner.sliced(blank + 1)).toString();
    lastTag = name;
    lastAttrs = attrs;

    const auto is = [&](std::initializer_list<const char16_t*> names) {
      for (const char16_t* n : names)
        if (name == QStringView(n)) return true;
      return false;
    };
    if (name == u"<input") {
      out += QChar(kMarkBoldOff);
      const QString value = AttributeValue(attrs, u"value=");
      if (IsNotBlank(value)) {
        out += value;
      } else if (AttributeValue(attrs, u"type=").compare(u"checkbox", Qt::CaseInsensitive) == 0) {
        // The added leading blank lets " checked" match a whole attribute even when it comes
        // first.
        if ((u' ' + attrs).contains(u" checked", Qt::CaseInsensitive))
          out += u'[' + QString(QChar(kMarkBoldOn)) + u'X' + QChar(kMarkBoldOff) + u']';
        else
          out += QStringLiteral("( )");
      }
    } else if (is({u"<b", u"<strong"})) {
      out += QChar(kMarkBoldOn);
    } else if (is({u"</b", u"</strong"})) {
      out += QChar(kMarkBoldOff);
    } else if (is({u"<h1", u"<h2", u"<h3"})) {
      out += QChar(kMarkHeadingStart);
      out += QChar(kMarkBoldOn);
    } else if (name == u"<hr") {
      out += kCrLf;
      out += QChar(kMarkRule);
    } else if (is({u"</h1", u"</h2", u"</h3"})) {
      out += QChar(kMarkHeadingEnd);
      out += QChar(kMarkBoldOff);
      out += kCrLf + kCrLf;
    } else if (is({u"<td", u"<th", u"<select"})) {
      if (IsNotBlank(out) && !EndsWithBlank(out)) out += u' ';
    } else if (is({u"</p", u"</div", u"<br", u"<tr", u"</li", u"</textarea"})) {
      // A break is added only after text that does not already end a line, so nested closing tags
      // give one CR LF.
      if (IsNotBlank(out) && !out.endsWith(u'\n')) out += kCrLf;
    }
  };

  qsizetype lt = s.indexOf(u'<');
  // When s starts with '<', lt is 0 and this first run is empty.
  addRun(s.first(lt));
  while (lt >= 0) {
    const qsizetype next = s.indexOf(u'<', lt + 1);
    const QStringView part = next < 0 ? s.sliced(lt + 1) : s.sliced(lt + 1, next - lt - 1);
    const qsizetype gt = part.indexOf(u'>');
    if (gt < 0) {
      // Without a '>' before the next '<', the text after this '<' is kept as text.
      addRun(part);
    } else {
      // part starts after '<', so its '>' sits at lt + 1 + gt and the tag is gt + 2 characters
      // long: for "<b>x" gt is 1, giving "<b>".
      addTag(s.sliced(lt, gt + 2));
      addRun(part.sliced(gt + 1));
    }
    lt = next;
  }
  return out;
}
