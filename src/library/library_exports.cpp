/*
 * Writes the library out as HTML pages and reads a translated page back in. ExportForTranslation
 * puts each entry, default translation and manual page into a table row keyed by a protected
 * header cell. ImportTranslation parses the rows with ReadRows and CellText and matches each key
 * against library entries first, then manual pages, then default translations, marking the library
 * changed as it writes. ExportHtmlManual builds one self-contained manual page with embedded
 * style, script and screenshots, and ExportEntryTexts prints one entry's texts in one or three
 * columns. HtmlEscape and HtmlUnescape serve both directions, and WriteExportFile stores any of
 * the resulting byte arrays.
 */
#include "library/library_exports.h"

#include "base/text_utils.h"
#include "library/parte_library.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace {

// Translation tools leave text inside this span marker untouched. Protect wraps placeholders and
// entry names in it, and on import CellText drops it again along with every other tag.
const QString kNoTranslate = QStringLiteral("<span translate=\"no\" class=\"notranslate\">");
// Key cells are header cells carrying the same marker, so keys come back untranslated. ReadRows
// takes the first header cell of a row as its key.
const QString kHeadCell = QStringLiteral("<th translate=\"no\" class=\"notranslate\">");

QString BreaksToHtml(QString aEscaped) {
  // CR LF is replaced before a lone CR or LF, so each pair gives one "<br>", not two.
  aEscaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
  aEscaped.replace(u'\r', QStringLiteral("<br>"));
  aEscaped.replace(u'\n', QStringLiteral("<br>"));
  return aEscaped;
}

// A text for the translator: escaped, line breaks as "<br>", and the program's
// own words (placeholder names, entry names) kept out of the translation.
QString Protect(const QString& aText, const QRegularExpression& aEntryNames) {
  // Escaping comes first, so the span tags added below are not escaped themselves.
  QString html = HtmlEscape(aText);
  // In a text with "%", placeholders are protected and entry names are left alone. For example,
  // "%abc%" becomes "%", the span, "abc</span>%". Only names made of letters, digits and dots
  // count as placeholders.
  if (html.contains(u'%')) {
    static const QRegularExpression kPlaceholder(QStringLiteral("%([A-Za-z0-9.]+)%"));
    html.replace(kPlaceholder, QStringLiteral("%") + kNoTranslate + QStringLiteral("\\1</span>%"));
  } else if (aEntryNames.isValid() && !aEntryNames.pattern().isEmpty()) {
    html.replace(aEntryNames, kNoTranslate + QStringLiteral("\\1</span>"));
  }
  return BreaksToHtml(html);
}

// Every entry name as one pattern, longest first, matched as a whole word.
QRegularExpression EntryNamePattern(const TParteLibrary& aLibrary) {
  QStringList names;
  // Blank names are left out, and each name is escaped so that a dot in it matches literally.
  for (int i = 0; i < aLibrary.Count(); ++i)
    if (const QString n = aLibrary.GetEntry(i)->Name.trimmed(); !n.isEmpty())
      names << QRegularExpression::escape(n);
  if (names.isEmpty()) return QRegularExpression();
  // Longest names go first because the alternation tries names in order, so at a given position
  // "a.b.c" wins over "a.b".
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  // The lookarounds forbid a word character or a dot on either side, so a name never matches
  // inside a longer word or dotted name. Group 1 is what Protect reinserts as \1.
  return QRegularExpression(
      QStringLiteral("(?<![\\w.])(") + names.join(u'|') + QStringLiteral(")(?![\\w.])"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

void AppendList(QString& aOut, const TKeyedLines& aLines, const QRegularExpression& aNames) {
  // Both flags are settled before anything is written, so a list holding only blank texts adds
  // nothing to its cell.
  bool any = false, keyed = false;
  for (const TKeyedLine& line : aLines.Lines()) {
    any = any || !IsBlank(line.Text);
    keyed = keyed || line.Key != 0;
  }
  if (!any) return;
  aOut += QStringLiteral("<ul>");
  for (const TKeyedLine& line : aLines.Lines()) {
    if (IsBlank(line.Text)) continue;
    // When any key in the list is non-zero, every item carries its key as its id. ReadList reads
    // the id back, with 0 as the default.
    aOut += keyed ? QStringLiteral("<li id=\"%1\">").arg(line.Key) : QStringLiteral("<li>");
    aOut += Protect(line.Text, aNames) + QStringLiteral("</li>");
  }
  aOut += QStringLiteral("</ul>");
}

// -- reading a page back ---------------------------------------------------

struct TCell {
  // The raw attribute text of a td cell, read later for colspan.
  QString Attributes;
  // The cell's inner HTML, tags included.
  QString Html;
};

// One table row read back from the page.
struct TRow {
  // The text of the row's first header cell.
  QString Key;
  QList<TCell> Cells;
};

// The text of a piece of a page: line breaks from "<br>", every other tag
// dropped (the translator's wrappers and the protection included), references
// decoded, the page's own line breaks read as blanks.
QString CellText(QString aHtml) {
  static const QRegularExpression kBreak(QStringLiteral("<\\s*/?\\s*br\\s*/?\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression kTag(QStringLiteral("<[^>]*>"));
  // The page's own line breaks become spaces before "<br>" becomes LF, so only "<br>" produces
  // line breaks in the text.
  aHtml.replace(u'\r', u' ');
  aHtml.replace(u'\n', u' ');
  aHtml.replace(kBreak, QStringLiteral("\n"));
  // Tags are removed before references are decoded, so "&lt;b&gt;" survives as the text "<b>"
  // instead of being taken for a tag.
  aHtml.remove(kTag);
  QString text = HtmlUnescape(aHtml);
  // Tabs and other control characters become spaces; only the LF from "<br>" stays.
  for (QChar& c : text)
    if (c.unicode() < 32 && c != u'\n') c = u' ';
  text.replace(u'\n', QStringLiteral("\r\n"));
  // CR LF matches how the library stores breaks. Trimming also drops any breaks at the ends.
  return text.trimmed();
}

int AttributeInt(const QString& aAttributes, QStringView aName, int aDefault) {
  // The name goes into the pattern as given, and \b stops it from matching the tail of a longer
  // attribute name. Quotes are optional, so colspan=4 and colspan="4" both give 4. At most nine
  // digits are read, so the value fits an int; no match gives aDefault.
  const QRegularExpression re(QStringLiteral("\\b") + aName.toString() +
                                  QStringLiteral("\\s*=\\s*[\"']?\\s*(-?\\d{1,9})"),
                              QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(aAttributes);
  return m.hasMatch() ? m.captured(1).toInt() : aDefault;
}

QList<TRow> ReadRows(const QString& aPage, bool& bTooMany) {
  // The non-greedy matches may span lines; a row without a closing tag is not found.
  static const QRegularExpression kRow(QStringLiteral("<tr\\b[^>]*>(.*?)</tr\\s*>"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression kHead(QStringLiteral("<th\\b[^>]*>(.*?)</th\\s*>"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression kCell(QStringLiteral("<td\\b([^>]*)>(.*?)</td\\s*>"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
  QList<TRow> rows;
  bTooMany = false;
  for (auto it = kRow.globalMatch(aPage); it.hasNext();) {
    // The limit counts kept rows. If another row follows once the limit is reached, bTooMany is
    // set and reading stops.
    if (rows.size() >= kMaxTranslationRows) {
      bTooMany = true;
      break;
    }
    const QString row = it.next().captured(1);
    const QRegularExpressionMatch head = kHead.match(row);
    // Rows without a header cell, or with an empty key, are dropped.
    if (!head.hasMatch()) continue;
    TRow r;
    r.Key = CellText(head.captured(1));
    if (r.Key.isEmpty()) continue;
    // Data cells are searched only after the header cell, so the key cell is never read as a data
    // cell.
    for (auto c = kCell.globalMatch(row, head.capturedEnd()); c.hasNext();) {
      const QRegularExpressionMatch m = c.next();
      r.Cells.append({m.captured(1), m.captured(2)});
    }
    rows.append(r);
  }
  return rows;
}

void ReadList(TLibraryEntry& aEntry, TKeyedLines& aLines, const QString& aCellHtml) {
  static const QRegularExpression kItem(QStringLiteral("<li\\b([^>]*)>(.*?)</li\\s*>"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
  // The list is replaced, not merged: it is cleared even when the cell holds no items.
  aLines.Clear();
  for (auto it = kItem.globalMatch(aCellHtml); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString text = CellText(m.captured(2));
    // Add drops duplicates and marks the library changed. An item without an id gets key 0.
    if (!IsBlank(text)) aEntry.Add(aLines, text, AttributeInt(m.captured(1), u"id", 0));
  }
}

// -- the manual page ---------------------------------------------------------

bool IsPopisBlock(const QString& aName, QString* aParent = nullptr) {
  // Matches a name ending in ".popis" plus one digit from 1 to 9, in any letter case. For
  // "a.b.popis2" the parent is "a.b".
  static const QRegularExpression kPopis(QStringLiteral("^(.*)\\.popis[1-9]$"),
                                         QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = kPopis.match(aName.trimmed());
  if (m.hasMatch() && aParent) *aParent = m.captured(1);
  return m.hasMatch();
}

bool IsButtonName(const QString& aName) {
  // The ".b" test is case-sensitive and checks the whole name, so any name containing ".b", such
  // as "x.bOk", counts.
  return aName.contains(QStringLiteral(".b")) ||
         aName.contains(QStringLiteral(".TSpeedButton"), Qt::CaseInsensitive);
}

bool NeedsButtonWord(const QString& aName, const QString& aCaption) {
  // The button word is added only when the caption does not already contain "Volba " or
  // "Tlačítko".
  return IsButtonName(aName) && !aCaption.contains(QStringLiteral("Volba ")) &&
         !aCaption.contains(QStringLiteral("Tlačítko"));
}

QString TopicId(const QString& aName) {
  QString id = aName.trimmed();
  // Whitespace becomes "_" so the id works in an address; the script looks for addresses starting
  // with "#title-".
  for (QChar& c : id)
    if (c.isSpace()) c = u'_';
  return QStringLiteral("title-") + id;
}

// The ".node" content blocks start hidden and the script shows them. On narrow screens the topic
// list slides in from the left on hover or focus.
const char* const kManualStyle = R"CSS(
body { background: #fff; font-family: Calibri, "Liberation Sans Narrow", "Arial Narrow", sans-serif; margin: 0; color: #222; }
h1 { text-transform: uppercase; }
table.manual { width: 100%; border-collapse: collapse; }
td.topics { width: 30%; vertical-align: top; padding: 0 1em; }
td.content { vertical-align: top; padding: 0 1.5em; background-color: #FFFD; }
ul.seznam { list-style: none; padding: 0; margin: 0; overflow-y: auto; position: sticky; top: 0; }
ul.seznam li { padding: 0.25em 0.5em; cursor: pointer; }
ul.seznam li:hover { background: #ddf; }
ul.seznam li.odd { box-shadow: inset 0 0 0 100px #0000000a; }
ul.seznam li.selected { background: #33D; color: #fff; }
.hidden { display: none; }
.node { display: none; }
.me { margin: 0.6em 0; padding: 0.6em 0.9em; border-radius: 4px; background: #fff8d8; }
.me[data-kind="hint"] { background: #eee; }
.me[data-kind="faq"] { background: #e4ecff; }
.me[data-kind="pozor"] { background: #ffe2e2; }
.me[data-kind="list"] { background: #e2f6e2; }
.nadpis { display: block; font-weight: bold; font-size: 1.15em; }
.obsah { display: block; border-top: 1px solid #ccc; margin-top: 0.4em; }
p.obrazek img { max-width: 100%; border: 1px solid #bbb; }
input.filter { font-size: 1.4em; width: 95%; padding: 0.3em; margin-bottom: 0.5em; }
@media (max-width: 800px) {
  td.topics { position: fixed; left: -80%; width: 80%; background: #fff; transition: left 0.3s; z-index: 2; }
  td.topics:hover, td.topics:focus-within { left: 0; }
}
)CSS";

// sf lowercases and strips accents for searching. select(li) reorders the content blocks: first
// those whose topic contains the item's title, then, for longer dotted names, those whose topic
// starts with the part before the last dot. Each block is moved to the end of its container in
// that order, and all others are hidden. The first shown block keeps full size; later ones are
// smaller and dimmed. runFilter shows and stripes the matching items and selects the first; if
// only the "*" item is left, it selects none and says so. On load, the "#title-" topic from the
// address, read before filtering rewrites it, is selected.
const char* const kManualScript = R"JS(
function sf(t) { return (t || '').normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase(); }
function items() { return Array.from(document.querySelectorAll('#seznam li')); }
var blockOrder = null;
function blocks() { return blockOrder || (blockOrder = Array.from(document.querySelectorAll('div.node'))); }
function shown() { return items().filter(function (i) { return i.style.display !== 'none'; }); }
function select(li) {
  items().forEach(function (i) { i.classList.remove('selected'); });
  var heading = document.getElementById('manualObsah');
  var filter = document.getElementById('nodeFilter').value;
  if (!li) {
    blocks().forEach(function (b) { b.style.display = 'none'; });
    heading.textContent = 'Manuál nemá nic o \u201e' + filter + '\u201c';
    return;
  }
  li.classList.add('selected');
  var name = li.title;
  if (li.id) history.replaceState(null, '', '#' + li.id);
  var parent = '';
  var dot = name.lastIndexOf('.');
  if (name.indexOf('.') > 0 && dot > 3) parent = name.substring(0, dot);
  var all = name === '*' || filter.trim() === '*';
  // The topic's own blocks come first, then those of its panel, each in the manual's order.
  var own = [], near = [], rest = [];
  blocks().forEach(function (b) {
    var id = b.getAttribute('data-topic');
    if (all || id.indexOf(name) >= 0) own.push(b);
    else if (parent && id.indexOf(parent) === 0) near.push(b);
    else rest.push(b);
  });
  var first = true;
  own.concat(near, rest).forEach(function (b) {
    var on = rest.indexOf(b) < 0;
    b.parentNode.appendChild(b);
    b.style.display = on ? 'block' : 'none';
    if (on) {
      b.style.fontSize = first ? '' : '0.95em';
      b.style.opacity = first ? '' : '0.75';
      b.style.margin = first ? '' : '0 2em';
      first = false;
    }
  });
  heading.textContent = 'Obsah pro zvolené téma';
}
function li(el) { select(el); }
function runFilter() {
  var f = sf(document.getElementById('nodeFilter').value.trim());
  var matching = {};
  blocks().forEach(function (b) {
    if (sf(b.getAttribute('data-topic') + ' ' + b.textContent).indexOf(f) >= 0)
      matching[b.getAttribute('data-topic')] = true;
  });
  var odd = false;
  items().forEach(function (i) {
    var on = f === '*' || i.title === '*' ||
      (!i.classList.contains('hidden') && sf(i.id + ' ' + i.textContent + ' ' + i.title).indexOf(f) >= 0) ||
      (f !== '' && matching[i.title] === true);
    i.style.display = on ? '' : 'none';
    if (on) { i.classList.toggle('odd', odd); odd = !odd; }
  });
  var s = shown();
  select(f === '' && s.length ? s[0] : (s.length && !(s.length === 1 && s[0].title === '*') ? s[0] : null));
}
function move(step) {
  var s = shown();
  var cur = s.findIndex(function (i) { return i.classList.contains('selected'); });
  var next = s[Math.min(s.length - 1, Math.max(0, cur + step))];
  if (next) { select(next); next.scrollIntoView({block: 'nearest'}); }
}
function fit() { document.getElementById('seznam').style.height = Math.round(window.innerHeight * 0.8) + 'px'; }
window.addEventListener('resize', fit);
window.addEventListener('load', function () {
  fit();
  var input = document.getElementById('nodeFilter');
  input.addEventListener('input', runFilter);
  input.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowDown') { move(1); e.preventDefault(); }
    if (e.key === 'ArrowUp') { move(-1); e.preventDefault(); }
  });
  // Read the address before the filter selects a topic and rewrites it.
  var hash = decodeURIComponent(location.hash || '');
  runFilter();
  var target = hash.indexOf('#title-') === 0 ? document.getElementById(hash.substring(1)) : null;
  // The topic is scrolled into its list only: a tall page must still open at its top.
  if (target) { select(target); target.scrollIntoView({block: 'nearest'}); target.focus({preventScroll: true}); window.scrollTo(0, 0); }
  else input.focus();
});
)JS";

QString BlockKind(const TParteLibrary& aLibrary, const QString& aCaption) {
  // The rules are tried in order and the first one wins: a caption containing "pozor" in any case,
  // then "?" or "!", then ":", then equality with the library's text for "Napoveda.Doporuceni".
  // Otherwise there is no kind and no data-kind attribute.
  if (aCaption.toLower().contains(QStringLiteral("pozor"))) return QStringLiteral("pozor");
  if (aCaption.contains(u'?') || aCaption.contains(u'!')) return QStringLiteral("faq");
  if (aCaption.contains(u':')) return QStringLiteral("list");
  if (aCaption ==
      aLibrary.Translate(QStringLiteral("Napoveda.Doporuceni"), QStringLiteral("doporučení")))
    return QStringLiteral("hint");
  return {};
}

// -- the entry's text list ---------------------------------------------------

QString EntryText(const QString& aText) {
  QString html = HtmlEscape(aText);
  // Double spaces become two no-break spaces so runs of spaces survive in HTML; "   " becomes two
  // no-break spaces and a space.
  html.replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;"));
  // Breaks are unified to LF before splitting.
  html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  html.replace(u'\r', u'\n');
  // A browser would collapse a space at the start of a line, so that space becomes a no-break
  // space.
  html.replace(QStringLiteral("\n "), QStringLiteral("\n&nbsp;"));
  const QStringList lines = html.split(u'\n');
  // A single line gets no "<BR>". Otherwise every line, the last included, is followed by one:
  // "a\r\nb" gives "a<BR>b<BR>".
  if (lines.size() == 1) return html;
  QString out;
  for (const QString& line : lines) out += line + QStringLiteral("<BR>");
  return out;
}

} // namespace

QString HtmlEscape(QStringView aText) {
  QString out;
  // Reserves one eighth extra room for the longer entities.
  out.reserve(aText.size() + aText.size() / 8);
  for (const QChar c : aText) {
    switch (c.unicode()) {
    case u'&':
      out += QStringLiteral("&amp;");
      break;
    case u'<':
      out += QStringLiteral("&lt;");
      break;
    case u'>':
      out += QStringLiteral("&gt;");
      break;
    case u'"':
      out += QStringLiteral("&quot;");
      break;
    // The apostrophe gets a numeric reference; HtmlUnescape decodes both "&#39;" and "&apos;".
    case u'\'':
      out += QStringLiteral("&#39;");
      break;
    default:
      out += c;
    }
  }
  return out;
}

QString HtmlUnescape(QStringView aText) {
  // "nbsp" decodes to a plain space, so a no-break space does not survive a round trip.
  static const QHash<QString, char32_t> kNamed = {
      {QStringLiteral("amp"), U'&'},   {QStringLiteral("lt"), U'<'},
      {QStringLiteral("gt"), U'>'},    {QStringLiteral("quot"), U'"'},
      {QStringLiteral("apos"), U'\''}, {QStringLiteral("nbsp"), U' '},
      {QStringLiteral("bdquo"), U'„'}, {QStringLiteral("ldquo"), U'“'},
      {QStringLiteral("rdquo"), U'”'}, {QStringLiteral("ndash"), U'–'},
      {QStringLiteral("mdash"), U'—'}, {QStringLiteral("hellip"), U'…'}};
  QString out;
  out.reserve(aText.size());
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar c = aText[i];
    // An "&" is treated as a reference only when a ";" follows no more than 12 characters later;
    // anything else is copied as it is.
    const qsizetype end = c == u'&' ? aText.indexOf(u';', i + 1) : -1;
    if (end < 0 || end - i > 12) {
      out += c;
      continue;
    }
    const QStringView ref = aText.mid(i + 1, end - i - 1);
    char32_t code = 0;
    bool ok = false;
    if (ref.startsWith(u'#')) {
      // "&#x41;" is read as hex 41 and "&#65;" as decimal; both give code 65.
      const bool hex = ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X');
      const uint value = ref.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
      // Zero, values above 0x10FFFF and surrogate codes are rejected, and the "&" stays literal.
      ok = ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
      code = value;
    } else if (auto it = kNamed.find(ref.toString()); it != kNamed.end()) {
      code = *it;
      ok = true;
    }
    // For a failed reference only the "&" is copied. The loop goes on with the next character, so
    // the rest of the reference is copied as text.
    if (!ok) {
      out += c;
      continue;
    }
    out += QString::fromUcs4(&code, 1);
    // Jumps to the ";", and the loop's increment moves past it.
    i = end;
  }
  return out;
}

QByteArray ExportForTranslation(const TParteLibrary& aLibrary) {
  // Built once and used for every text on the page.
  const QRegularExpression names = EntryNamePattern(aLibrary);
  QString out;
  out += QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"cs\">\r\n<head><meta charset=\"utf-8\">"
                        "<title>Kaleno - překlad</title></head>\r\n<body>\r\n\r\n<table>\r\n"
                        "<thead><tr>");
  // The head row has header cells only, so on import it has no data cells and is neither taken nor
  // counted.
  for (const char* head : {"Název", "Nadpis", "VšeTexty", "MužiTexty", "ŽenyTexty"})
    out += kHeadCell + QString::fromUtf8(head) + QStringLiteral("</th>");
  out += QStringLiteral("</tr></thead>\r\n<tbody>\r\n");
  for (int i = 0; i < aLibrary.Count(); ++i) {
    const TLibraryEntry& e = *aLibrary.GetEntry(i);
    // Each entry row holds the key, the caption, then the three lists in AllText, MenText, FemText
    // order; ImportTranslation reads them back by position.
    out += QStringLiteral("<tr>") + kHeadCell + HtmlEscape(e.Name) + QStringLiteral("</th><td>") +
           HtmlEscape(e.Caption) + QStringLiteral("</td>");
    for (const TKeyedLines* lines : {&e.AllText, &e.MenText, &e.FemText}) {
      out += QStringLiteral("<td>");
      AppendList(out, *lines, names);
      out += QStringLiteral("</td>");
    }
    out += QStringLiteral("</tr>\r\n");
  }
  // Each default translation row has one cell spanning four columns, and the import recognises
  // these rows by that colspan.
  for (const TTranslationLine& line : aLibrary.DefaultTranslations())
    out += QStringLiteral("<tr>") + kHeadCell + HtmlEscape(line.Name) +
           QStringLiteral("</th><td colspan=4>") + Protect(line.Value, names) +
           QStringLiteral("</td></tr>\r\n");
  // Each manual row holds the key, the caption and the text in a cell spanning three columns.
  // Pages sharing a name appear in library order, which the import relies on.
  for (int i = 0; i < aLibrary.ManualCount(); ++i) {
    const TManualEntry& m = *aLibrary.GetManual(i);
    out += QStringLiteral("<tr>") + kHeadCell + HtmlEscape(m.ComponentName) +
           QStringLiteral("</th><td>") + HtmlEscape(m.fCaption) +
           QStringLiteral("</td><td colspan=3>");
    // Manual lines are joined with CR LF, which Protect turns into "<br>".
    if (!m.AllText.isEmpty()) out += Protect(m.AllText.join(QStringLiteral("\r\n")), names);
    out += QStringLiteral("</td></tr>\r\n");
  }
  out += QStringLiteral("</tbody></table>\r\n\r\n</body></html>\r\n");
  return out.toUtf8();
}

QString TTranslationImport::Message() const {
  // A failed import reports only its error.
  if (!Ok) return Error;
  QString text = QStringLiteral("Z překladu převzato: %1.")
                     .arg(PluralCount(Taken, u"položka", u"položky", u"položek"));
  // The sentence about unknown keys appears only when some row was skipped.
  if (Skipped > 0)
    text += QStringLiteral(" Neznámé položky (ponechány beze změny): %1.").arg(Skipped);
  return text;
}

TTranslationImport ImportTranslation(TParteLibrary& aLibrary, const QByteArray& aPage) {
  TTranslationImport result;
  // The size is checked on the raw bytes, before decoding.
  if (aPage.size() > kMaxTranslationPage) {
    result.Error = QStringLiteral("Soubor s překladem je příliš velký.");
    return result;
  }
  bool tooMany = false;
  const QList<TRow> rows = ReadRows(QString::fromUtf8(aPage), tooMany);
  if (tooMany) {
    result.Error = QStringLiteral("Soubor s překladem má příliš mnoho řádků.");
    return result;
  }
  // If no row has a key, the page is rejected with no changes.
  if (rows.isEmpty()) {
    result.Error = QStringLiteral("V souboru nejsou žádné texty k převzetí (není to stránka "
                                  "s překladem knihovny nebo je poškozená).");
    return result;
  }
  QHash<QString, int> manualSeen; // several pages may share one name
  for (const TRow& row : rows) {
    // An entry row needs at least the caption cell. A row whose key names an entry but has no
    // cells falls through to the later checks.
    if (TLibraryEntry* entry = aLibrary.GetItems(row.Key); entry && !row.Cells.isEmpty()) {
      const QString caption = CellText(row.Cells[0].Html);
      // The caption counts as a change only when it differs, but the lists are rewritten and
      // DoChanged is called regardless.
      if (caption != entry->Caption) {
        entry->Caption = caption;
        aLibrary.DoChanged();
      }
      TKeyedLines* lists[] = {&entry->AllText, &entry->MenText, &entry->FemText};
      // Only the list cells present are read: a row with two cells replaces AllText alone and
      // leaves the other lists as they were.
      for (int l = 0; l < 3 && l + 1 < row.Cells.size(); ++l)
        ReadList(*entry, *lists[l], row.Cells[l + 1].Html);
      aLibrary.DoChanged();
      ++result.Taken;
      continue;
    }
    QList<TManualEntry*> pages;
    // Collects every manual page with this name, compared trimmed and ignoring case, in library
    // order.
    for (int i = 0; i < aLibrary.ManualCount(); ++i)
      if (aLibrary.GetManual(i)->ComponentName.trimmed().compare(row.Key, Qt::CaseInsensitive) == 0)
        pages << aLibrary.GetManual(i);
    if (!pages.isEmpty()) {
      // The n-th row with this key, counted ignoring case, goes to the n-th such page. Rows beyond
      // the page count are ignored but still counted.
      const int nth = manualSeen[row.Key.toLower()]++;
      if (nth >= pages.size() || row.Cells.isEmpty()) continue;
      TManualEntry& page = *pages[nth];
      // The caption is replaced even when it is empty.
      page.fCaption = CellText(row.Cells[0].Html);
      // The text is replaced only when the second cell spans three columns; an empty text empties
      // the page.
      if (row.Cells.size() > 1 && AttributeInt(row.Cells[1].Attributes, u"colspan", 1) == 3) {
        const QString text = CellText(row.Cells[1].Html);
        page.AllText = text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
      }
      aLibrary.DoChanged();
      ++result.Taken;
      continue;
    }
    // A single cell spanning four columns marks a default translation. It is taken only when the
    // library's default for the key differs from the key itself.
    if (!row.Cells.isEmpty() && AttributeInt(row.Cells[0].Attributes, u"colspan", 1) == 4 &&
        aLibrary.GetDefTranslation(row.Key) != row.Key) {
      const QString text = CellText(row.Cells[0].Html);
      // An empty translation is not stored, but the row still counts as handled rather than
      // skipped.
      if (!text.isEmpty()) {
        aLibrary.SetTranslation(row.Key, text);
        ++result.Taken;
      }
      continue;
    }
    // The head row and keys this library does not have.
    if (!row.Cells.isEmpty()) ++result.Skipped;
  }
  // Ok is set even when nothing was taken; Message then reports zero.
  result.Ok = true;
  return result;
}

QString ManualPictureName(const QString& aLine) {
  // The whole line must be the marker: "[obrázek: name.png]" with optional spaces, where the name
  // is 1 to 64 letters, digits, "_" or "-" followed by ".png".
  static const QRegularExpression picture(
      QStringLiteral("^\\s*\\[obrázek:\\s*([A-Za-z0-9_-]{1,64}\\.png)\\s*\\]\\s*$"));
  const QRegularExpressionMatch m = picture.match(aLine);
  return m.hasMatch() ? m.captured(1) : QString();
}

QByteArray ManualPicture(const QString& aName) {
  // The name must survive being wrapped in the marker and matched again, so only names the marker
  // pattern allows are opened; no name with a path separator gets through.
  if (aName.isEmpty() || aName != ManualPictureName(QStringLiteral("[obrázek: %1]").arg(aName)))
    return {};
  // The picture is read from the application's Qt resources, not from disk.
  QFile file(QStringLiteral(":/kaleno/") + aName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // At most 4 MiB (4 << 20 bytes) are read; a failed open gives an empty array.
  return file.read(4 << 20);
}

QByteArray ExportHtmlManual(const TParteLibrary& aLibrary) {
  // A manual page together with its trimmed caption.
  struct TPage {
    const TManualEntry* Entry;
    QString Caption;
  };
  QList<TPage> pages;
  for (int i = 0; i < aLibrary.ManualCount(); ++i) {
    const TManualEntry* m = aLibrary.GetManual(i);
    const QString caption = m->Caption().trimmed();
    // Pages with only blank text or no caption are left out of both the topic list and the
    // content.
    if (!IsBlank(m->AllText.join(QString())) && !caption.isEmpty()) pages.append({m, caption});
  }
  // Sorted by lowercase name in locale order. The sort is stable, so pages sharing a name keep
  // library order.
  std::stable_sort(pages.begin(), pages.end(), [](const TPage& a, const TPage& b) {
    return QString::localeAwareCompare(a.Entry->ComponentName.toLower(),
                                       b.Entry->ComponentName.toLower()) < 0;
  });

  QString out;
  out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"cs\"><head>"
                        "<meta http-equiv=\"Content-Language\" content=\"cs\">"
                        "<meta charset=\"utf-8\">"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                        "<title>Kaleno MANUAL</title><style>");
  out += QString::fromUtf8(kManualStyle);
  out += QStringLiteral("</style><script>");
  out += QString::fromUtf8(kManualScript);
  out += QStringLiteral("</script></head>\n<body>\n<table class=\"manual\"><tbody><tr>"
                        "<td class=\"topics\"><h3>Seznam témat</h3>"
                        "<input type=\"text\" id=\"nodeFilter\" class=\"filter\" "
                        "placeholder=\" vyhledávání\" autocomplete=\"off\">\n"
                        "<ul class=\"seznam\" id=\"seznam\">\n");
  // lastShown is the last name that got a visible list item; later names that start with it are
  // hidden as its sub-topics.
  QString lastShown;
  QStringList captionsShown;
  QHash<QString, bool> listed;
  for (const TPage& p : pages) {
    const QString name = p.Entry->ComponentName.trimmed();
    // Popis blocks get no list item of their own, and a name already listed, ignoring case, is
    // listed only once.
    if (IsPopisBlock(name) || listed.contains(name.toLower())) continue;
    listed.insert(name.toLower(), true);
    QString cls;
    // Example: after "a.b" is shown, "a.b.c" is hidden and lastShown stays "a.b"; then "a.c" is
    // shown and becomes lastShown.
    if (!lastShown.isEmpty() && name.startsWith(lastShown, Qt::CaseInsensitive) &&
        name != lastShown)
      cls = QStringLiteral("hidden");
    else
      lastShown = name;
    // A caption already used by an earlier item hides this item too, even a top-level topic.
    if (captionsShown.contains(p.Caption)) cls = QStringLiteral("hidden same");
    captionsShown << p.Caption;
    const QString caption = NeedsButtonWord(name, p.Caption)
                                ? QStringLiteral("Tlačítko <em>%1</em>").arg(HtmlEscape(p.Caption))
                                : HtmlEscape(p.Caption);
    out += QStringLiteral("<li id=\"%1\" title=\"%2\" class=\"%3\" tabindex=\"-1\" "
                          "onclick=\"li(this)\">%4</li>\n")
               .arg(HtmlEscape(TopicId(name)), HtmlEscape(name), cls, caption);
  }
  // The "*" item shows every block, and its id "title-all" lets an address open it.
  out += QStringLiteral("<li id=\"title-all\" title=\"*\" class=\"\" tabindex=\"-1\" "
                        "onclick=\"li(this)\">Všechny body</li>\n</ul></td>\n"
                        "<td class=\"content\"><h3 id=\"manualObsah\">Obsah</h3>\n");
  // Blocks are numbered from 1 in sorted page order.
  int block = 0;
  for (const TPage& p : pages) {
    QString topic = p.Entry->ComponentName.trimmed();
    QString parent;
    // A popis block takes its parent's topic, so it is shown together with that topic's own
    // blocks.
    if (IsPopisBlock(topic, &parent)) topic = parent;
    const QString kind = BlockKind(aLibrary, p.Caption);
    const QString heading = NeedsButtonWord(p.Entry->ComponentName, p.Caption)
                                ? QStringLiteral("Tlačítko ") + p.Caption
                                : p.Caption;
    // The first arg fills %1 with the number; the second fills %2 to %4 in one pass.
    out +=
        QStringLiteral("<div class=\"node\" id=\"node-%1\" data-topic=\"%2\"><div class=\"me\"%3>"
                       "<div class=\"nadpis\">%4</div><div class=\"obsah\">")
            .arg(++block)
            .arg(HtmlEscape(topic),
                 kind.isEmpty() ? QString() : QStringLiteral(" data-kind=\"%1\"").arg(kind),
                 HtmlEscape(heading));
    for (const QString& line : p.Entry->AllText) {
      // A screenshot goes into the page itself, so the page stays one file.
      if (const QString picture = ManualPictureName(line); !picture.isEmpty()) {
        const QByteArray png = ManualPicture(picture);
        // An unreadable picture is left out, and the marker line itself is never printed.
        if (!png.isEmpty())
          out += QStringLiteral(
                     "<p class=\"obrazek\"><img alt=\"%1\" src=\"data:image/png;base64,%2\"></p>")
                     .arg(HtmlEscape(heading), QString::fromLatin1(png.toBase64()));
        continue;
      }
      // A blank line keeps its height as a paragraph holding a no-break space.
      out += IsBlank(line) ? QStringLiteral("<p>&nbsp;</p>")
                           : QStringLiteral("<p>") + HtmlEscape(line) + QStringLiteral("</p>");
    }
    out += QStringLiteral("</div></div></div>\n");
  }
  out += QStringLiteral("</td></tr></tbody></table>\n</body></html>\n");
  return out.toUtf8();
}

QByteArray ExportEntryTexts(const TLibraryEntry& aEntry, const TKeyedLines& aLines,
                            bool bThreeColumns, const QDateTime& aNow) {
  bool numbered = false;
  // Any key above 0 switches on the number columns.
  for (const TKeyedLine& line : aLines.Lines()) numbered = numbered || line.Key > 0;
  const QLocale cs(QLocale::Czech, QLocale::CzechRepublic);
  QString out;
  out += QStringLiteral("<!DOCTYPE html>\n<HTML lang=\"cs\">\n<HEAD>\n<META charset=\"utf-8\">\n");
  // The export time appears in the page title, formatted in Czech.
  out += QStringLiteral("<TITLE>Kaleno | %1 | Export textu z knihovny programu Kaleno</TITLE>\n")
             .arg(HtmlEscape(cs.toString(aNow, QStringLiteral("ddd d. MMMM yyyy hh:mm"))));
  out += QStringLiteral("<STYLE>\n * { color: #222; }\n th, td { font-size: 0.8em; }\n"
                        " td { padding: 0.3em; padding-bottom: 1em; }\n"
                        " td:has(b) { border-right: 1px solid #EEF; }\n td b { font-size: 16px; }\n"
                        " th { color: #444; }\n tr { border-top: 1px solid #EEE; }\n"
                        " thead tr th { margin-top: 2em; padding-top: 2em; }\n"
                        " thead tr { border-top: 0; }\n</STYLE>\n</HEAD>\n");
  const QString table = QStringLiteral(
      "<TABLE CELLPADDING=2 CELLSPACING=2 style=\"border-collapse: collapse; width: 100%\">\n");
  QString title = aEntry.Caption.trimmed();
  if (!bThreeColumns) {
    // In the single-column layout the title falls back from Caption to Name, then to "Popis".
    if (title.isEmpty()) title = aEntry.Name.trimmed();
    if (title.isEmpty()) title = QStringLiteral("Popis");
    out += QStringLiteral("<BODY>\n") + table + QStringLiteral("<THEAD>");
    out += numbered
               ? QStringLiteral("<TR><TH align=\"left\">Číslo</TH><TH align=\"left\">%1</TH></TR>")
                     .arg(HtmlEscape(title))
               : QStringLiteral("<TR><TH align=\"left\">%1</TH></TR>").arg(HtmlEscape(title));
    out += QStringLiteral("</THEAD>\n");
    for (const TKeyedLine& line : aLines.Lines()) {
      // Numbers are padded to three digits and followed by a dot: key 7 gives "007.".
      out += numbered ? QStringLiteral("<TR valign=\"top\"><TD>%1.</TD><TD>")
                            .arg(line.Key, 3, 10, QLatin1Char('0'))
                      : QStringLiteral("<TR valign=\"top\"><TD>");
      out += QStringLiteral("<P style=\"page-break-inside: avoid; page-break-after: avoid;\">") +
             EntryText(line.Text) + QStringLiteral("</P></TD></TR>\n");
    }
  } else {
    // The three-column title falls back only to "Text", not to the Name.
    if (title.isEmpty()) title = QStringLiteral("Text");
    out += QStringLiteral("<BODY style=\"margin: 0; padding: 0\">\n") + table +
           QStringLiteral("<THEAD><TR valign=\"top\">");
    // The headings are repeated once for each of the three columns.
    for (int c = 0; c < 3; ++c) {
      if (numbered) out += QStringLiteral("<TH align=\"left\">Číslo</TH>");
      out += QStringLiteral("<TH align=\"left\">%1</TH>").arg(HtmlEscape(title));
    }
    out += QStringLiteral("</TR></THEAD>\n");
    for (int i = 0; i < aLines.Count(); ++i) {
      // A row opens at every third text and closes after the third text or after the last one: 7
      // texts give rows of 3, 3 and 1, the last row having fewer cells.
      if (i % 3 == 0) out += QStringLiteral("<TR valign=\"top\">");
      out += numbered ? QStringLiteral("<TD><B>%1.</B></TD><TD>")
                            .arg(aLines.Key(i), 3, 10, QLatin1Char('0'))
                      : QStringLiteral("<TD>");
      out += QStringLiteral("<P style=\"page-break-inside: avoid;\">") + EntryText(aLines.Text(i)) +
             QStringLiteral("</P></TD>");
      if (i % 3 == 2 || i + 1 == aLines.Count()) out += QStringLiteral("</TR>\n");
    }
  }
  out += QStringLiteral("</TABLE>\n</BODY>\n</HTML>\n");
  return out.toUtf8();
}

void WriteExportFile(const QString& aFileName, const QByteArray& aBytes) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any existing file as it was.
  QSaveFile file(aFileName);
  // A short write also counts as a failure. Any failure throws runtime_error with the file name
  // and the device's error text.
  if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size() || !file.commit())
    throw std::runtime_error(
        QStringLiteral("Cannot write %1: %2").arg(aFileName, file.errorString()).toStdString());
}
