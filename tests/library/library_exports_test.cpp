// The library's pages for the outside world: the translation page and its
// reading back, the manual as one HTML page, the printable list of an entry.

#include "library/library_exports.h"
#include "library/parte_library.h"
#include "library_test_files.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Holds markup that would run or render, both kinds of quotes, ampersands, accented letters and a
// CR LF, so every escape the exports make gets exercised.
const QString kTricky = QStringLiteral(
    "<script>alert(\"x\")</script> & 'uvozovky' \"dvojité\"\r\nŽluťoučký kůň & <b>tučně</b>");

// A library holding texts that HTML would otherwise swallow or run.
void Fill(TParteLibrary& aLibrary) {
  TLibraryEntry* e = aLibrary.CreateNewItem(QStringLiteral("ZAVER.UVOD"));
  e->Caption = QStringLiteral("Závěr & <úvod>");
  e->Add(e->AllText, kTricky);
  // A text with two %NAME% fields, which the translation page has to protect.
  e->Add(e->AllText, QStringLiteral("Dne %POHREB.DENKONANI% v %POHREB.CASKONANI% hodin"));
  e->Add(e->MenText, QStringLiteral("Odešel tiše"));
  e->Add(e->FemText, QStringLiteral("<nic>"));
  TLibraryEntry* poems = aLibrary.CreateNewItem(QStringLiteral("BASEN.VYBER"));
  poems->Add(poems->AllText, QStringLiteral("Kdo v srdci žije,\r\nneumírá"), 7);
  // An entry's name written in lower case inside a text. The page still marks it as not to be
  // translated.
  poems->Add(poems->AllText, QStringLiteral("viz zaver.uvod výše"), 12);
  // One interface text. With the two topics and the manual page it makes the four items an import
  // takes back.
  aLibrary.SetDefTranslation(QStringLiteral("bSave.Caption"), QStringLiteral("Uložit"));
  TManualEntry* m = aLibrary.CreateNewManual(QStringLiteral("panZaver.bNic"), true);
  m->fCaption = QStringLiteral("Pozor: \"nic\" <ne>");
  m->AllText = {QStringLiteral("První & druhý"), QString(), QStringLiteral("<i>třetí</i>")};
}

// Holds everything an import may change: the ZAVER.UVOD caption, the three lists of both entries
// with their keys, and the manual page's caption and lines. The defaulted equality compares all of
// them.
struct TSnapshot {
  QString caption;
  QList<QStringList> lists;
  QList<QList<int>> keys;
  QString manualCaption;
  QStringList manualText;
  bool operator==(const TSnapshot&) const = default;
};

// Lists come in a fixed order, AllText, MenText and FemText of ZAVER.UVOD and then of BASEN.VYBER,
// so two snapshots compare list by list.
TSnapshot Snap(const TParteLibrary& aLibrary) {
  TSnapshot s;
  s.caption = aLibrary.GetItems(u"ZAVER.UVOD")->Caption;
  for (const char* name : {"ZAVER.UVOD", "BASEN.VYBER"}) {
    const TLibraryEntry* e = aLibrary.GetItems(QString::fromLatin1(name));
    for (const TKeyedLines* l : {&e->AllText, &e->MenText, &e->FemText}) {
      s.lists << Texts(*l);
      QList<int> k;
      for (const TKeyedLine& line : l->Lines()) k << line.Key;
      s.keys << k;
    }
  }
  s.manualCaption = aLibrary.GetManuals(u"panZaver.bNic")->fCaption;
  s.manualText = aLibrary.GetManuals(u"panZaver.bNic")->AllText;
  return s;
}

// The same library with every text replaced, so an import has to bring them back.
void Scramble(TParteLibrary& aLibrary) {
  for (const char* name : {"ZAVER.UVOD", "BASEN.VYBER"}) {
    TLibraryEntry* e = aLibrary.GetItems(QString::fromLatin1(name));
    e->Caption = QStringLiteral("x");
    // Each list ends up holding one other text, so matching snapshots require the page to bring
    // back every text and every key.
    for (TKeyedLines* l : {&e->AllText, &e->MenText, &e->FemText}) {
      l->Clear();
      l->Append(QStringLiteral("jiný"));
    }
  }
  aLibrary.GetManuals(u"panZaver.bNic")->fCaption = QStringLiteral("x");
  aLibrary.GetManuals(u"panZaver.bNic")->AllText = {QStringLiteral("x")};
}

TEST(TranslationPage, EscapesEveryTextAndProtectsTheProgramsWords) {
  TParteLibrary library;
  Fill(library);
  const QString page = QString::fromUtf8(ExportForTranslation(library));
  EXPECT_FALSE(page.contains(u"<script>")) << "no text becomes markup";
  EXPECT_FALSE(page.contains(u"<b>tučně"));
  // Quotes and angle brackets become entities, and the CR LF inside a text turns into <br>, the
  // only markup a text gets.
  EXPECT_TRUE(page.contains(u"&lt;script&gt;alert(&quot;x&quot;)"));
  EXPECT_TRUE(page.contains(u"<br>Žluťoučký kůň &amp; &lt;b&gt;"));
  // Only the name between the percent signs goes into a span marked translate=no and notranslate,
  // leaving the signs outside it.
  EXPECT_TRUE(page.contains(
      u"Dne %<span translate=\"no\" class=\"notranslate\">POHREB.DENKONANI</span>% v "
      u"%<span translate=\"no\" class=\"notranslate\">POHREB.CASKONANI</span>% hodin"_qs));
  EXPECT_TRUE(
      page.contains(u"viz <span translate=\"no\" class=\"notranslate\">zaver.uvod</span>"_qs))
      << "an entry's name inside a text is kept as written";
  // A poem's key rides on its list item as the id, so the import can put it back.
  EXPECT_TRUE(page.contains(u"<li id=\"7\">Kdo v srdci žije,<br>neumírá</li>"_qs));
  // An interface text gets a single cell spanning four columns.
  EXPECT_TRUE(page.contains(u"<td colspan=4>Uložit</td>"_qs));
}

TEST(TranslationPage, RoundTripsUnchangedAlsoThroughATranslatorsWrappers) {
  TParteLibrary library;
  Fill(library);
  const TSnapshot before = Snap(library);
  const QByteArray page = ExportForTranslation(library);
  // What a web translator does to a page: each text wrapped twice in <font>.
  QString wrapped = QString::fromUtf8(page);
  // The backreferences keep the tag name and its attributes, so id="7" survives on the wrapped
  // item.
  wrapped.replace(QRegularExpression(QStringLiteral("<(li|td)([^>]*)>")),
                  QStringLiteral("<\\1\\2><font style=\"vertical-align: inherit;\"><font "
                                 "style=\"vertical-align: inherit;\">"));
  wrapped.replace(QRegularExpression(QStringLiteral("</(li|td)>")),
                  QStringLiteral("</font></font></\\1>"));
  // The same scrambled library is restored from the plain page and again from the wrapped one.
  for (const QByteArray& variant : {page, wrapped.toUtf8()}) {
    Scramble(library);
    const TTranslationImport result = ImportTranslation(library, variant);
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Taken, 4) << "two topics, one interface text, one manual page";
    EXPECT_TRUE(Snap(library) == before);
    EXPECT_TRUE(result.Message().contains(u"převzato: 4 položky"));
  }
}

TEST(TranslationPage, AForeignOrDamagedPageChangesOnlyWhatItNames) {
  TParteLibrary library;
  Fill(library);
  const TSnapshot before = Snap(library);
  // An empty page, a page with no table and binary bytes all fail with an error and leave the
  // library as it was.
  for (const QByteArray& junk : {QByteArray(), QByteArray("<html><body>nic tu není</body></html>"),
                                 QByteArray("\x00\xff\xfe garbage", 12)}) {
    const TTranslationImport result = ImportTranslation(library, junk);
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_TRUE(Snap(library) == before);
  }
  // A page cut inside its second row, with a row of a topic this library lacks
  // and a row that lost its list cells.
  const QByteArray page =
      "<table><tr><th>NEZNAMY.KLIC</th><td>cizí</td><td><ul><li>x</li></ul></td></tr>"
      "<tr><th>ZAVER.UVOD</th><td>Nový nadpis</td></tr>"
      "<tr><th>BASEN.VYBER</th><td>Básně</td><td><ul><li id=\"3\">uříznut";
  // Of the three rows, the unknown topic is not created, and the ZAVER.UVOD row sets only its
  // caption because it has no list cell. The row cut off inside an item changes nothing. The
  // result counts one item taken and one skipped.
  const TTranslationImport result = ImportTranslation(library, page);
  ASSERT_TRUE(result.Ok);
  EXPECT_EQ(result.Taken, 1);
  EXPECT_EQ(result.Skipped, 1);
  EXPECT_EQ(library.GetItems(u"ZAVER.UVOD")->Caption, u"Nový nadpis"_qs);
  // Only the caption may differ, so it is copied over before comparing.
  TSnapshot after = Snap(library);
  after.caption = before.caption;
  EXPECT_TRUE(after == before) << "the lists the page did not carry are kept";
  EXPECT_EQ(library.GetItems(u"NEZNAMY.KLIC"), nullptr);

  // A page one byte longer than kMaxTranslationPage is refused.
  EXPECT_FALSE(ImportTranslation(library, QByteArray(kMaxTranslationPage + 1, 'a')).Ok);
}

TEST(HtmlManual, ListsEveryPageOnceAndEveryLinkResolves) {
  TParteLibrary library;
  // Each page's text is split at LF into lines, so the empty string for panPrazdny becomes a
  // single empty line.
  auto add = [&](const char* name, const char* caption, const QString& text) {
    TManualEntry* m = library.CreateNewManual(QString::fromUtf8(name), true);
    m->fCaption = QString::fromUtf8(caption);
    m->AllText = text.split(u'\n');
  };
  add("a1001", "Popis manuálu", QStringLiteral("Každá položka"));
  add("a1001.popis1", "Další blok", QStringLiteral("doplněk"));
  add("panZaver", "Závěr", QStringLiteral("panel"));
  add("panZaver.bUloz", "Uložit", QStringLiteral("tlačítko"));
  add("panJiny", "Závěr", QStringLiteral("stejný nadpis"));
  add("panPrazdny", "Bez textu", QString());
  add("tsX", "<script>zlé()</script> & \"x\"", QStringLiteral("a <b> & c\n\nkonec"));
  const QString html = QString::fromUtf8(ExportHtmlManual(library));

  // Picks each table-of-contents item's id, title and class. The title holds the page's name.
  static const QRegularExpression kItem(
      QStringLiteral("<li id=\"([^\"]*)\" title=\"([^\"]*)\" class=\"([^\"]*)\""));
  QStringList titles;
  QHash<QString, QString> classOf;
  for (auto it = kItem.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    titles << m.captured(2);
    classOf[m.captured(2)] = m.captured(3);
  }
  // Names come sorted, and a1001.popis1 gets no item of its own. panPrazdny, which has no text, is
  // left out, and a last item titled * closes the list.
  EXPECT_EQ(titles, (QStringList{u"a1001"_qs, u"panJiny"_qs, u"panZaver"_qs, u"panZaver.bUloz"_qs,
                                 u"tsX"_qs, u"*"_qs}));
  EXPECT_EQ(classOf[u"panZaver"_qs], u"hidden same"_qs) << "same caption as panJiny before it";
  EXPECT_EQ(classOf[u"panZaver.bUloz"_qs], u"hidden"_qs) << "a sub-topic of panZaver";
  // The panZaver.bUloz sub-topic is headed as a button, with its caption emphasised.
  EXPECT_TRUE(html.contains(u"Tlačítko <em>Uložit</em>"));
  EXPECT_EQ(html.count(u"data-topic=\"a1001\""), 2) << "the .popis1 block joins its page";
  EXPECT_FALSE(html.contains(u"Bez textu"));

  EXPECT_FALSE(html.contains(u"<script>zlé"));
  EXPECT_TRUE(html.contains(u"&lt;script&gt;zlé()&lt;/script&gt; &amp; &quot;x&quot;"));
  // Each line becomes a paragraph, and the empty middle line becomes a paragraph holding a
  // non-breaking space so it still takes room.
  EXPECT_TRUE(html.contains(u"<p>a &lt;b&gt; &amp; c</p><p>&nbsp;</p><p>konec</p>"));

  // Ids are unique and every in-page link names one of them.
  static const QRegularExpression kId(QStringLiteral("\\sid=\"([^\"]*)\""));
  QSet<QString> ids;
  for (auto it = kId.globalMatch(html); it.hasNext();) {
    const QString id = it.next().captured(1);
    EXPECT_FALSE(ids.contains(id)) << id.toStdString();
    ids.insert(id);
  }
  // In-page links appear both as href="#name" and as getElementById('name'), and each must name an
  // id collected above.
  static const QRegularExpression kRef(QStringLiteral("(?:href=\"#|getElementById\\(')([^\"']+)"));
  for (auto it = kRef.globalMatch(html); it.hasNext();) {
    const QString ref = it.next().captured(1);
    EXPECT_TRUE(ids.contains(ref)) << ref.toStdString();
  }
}

TEST(HtmlManual, ScreenshotsGoIntoThePageAndUnknownOnesAreLeftOut) {
  const struct {
    const char* line;
    const char* name;
  } lines[] = {{"[obrázek: knihovna-textu.png]", "knihovna-textu.png"},
               {"  [obrázek:knihovna-textu.png] ", "knihovna-textu.png"},
               {"[obrázek: ../Library.xml]", ""},
               {"[obrázek: a/b.png]", ""},
               {"Text [obrázek: x.png]", ""}};
  // A picture line is only the marker, with spaces allowed around it and after the colon. A name
  // with a path part, or text before the marker, gives an empty name.
  for (const auto& l : lines)
    EXPECT_EQ(ManualPictureName(QString::fromUtf8(l.line)), QString::fromUtf8(l.name)) << l.line;
  // ManualPicture returns no bytes for a name that steps to the parent directory.
  EXPECT_TRUE(ManualPicture(u"../manual.xml"_qs).isEmpty());

  TParteLibrary library;
  TManualEntry* m = library.CreateNewManual(u"panLibrary"_qs, true);
  m->fCaption = u"Knihovna textů"_qs;
  m->AllText = {u"Úvod."_qs, u"[obrázek: knihovna-textu.png]"_qs, u"[obrázek: neni.png]"_qs};
  const QString html = QString::fromUtf8(ExportHtmlManual(library));
  // knihovna-textu.png is carried by the program and goes in as a base64 data URL. neni.png is not
  // carried, so only one image is written.
  EXPECT_EQ(html.count(u"<img "), 1);
  EXPECT_TRUE(html.contains(u"src=\"data:image/png;base64,iVBORw0KGgo"))
      << "the bundled screenshot itself, in the page";
  EXPECT_FALSE(html.contains(u"neni.png")) << "a picture the program lacks is left out";
}

TEST(EntryTexts, OneAndThreeColumns) {
  TParteLibrary library;
  TLibraryEntry* e = library.CreateNewItem(QStringLiteral("BASEN.VYBER"));
  for (int i = 1; i <= 7; ++i) e->Add(e->AllText, QStringLiteral("Báseň %1 <&>").arg(i), i);
  const QDateTime now(QDate(2025, 2, 10), QTime(8, 17));
  const QString three = QString::fromUtf8(ExportEntryTexts(*e, e->AllText, true, now));
  // Seven poems in three columns take three rows under one head row, and each column has its own
  // Číslo heading. Poem 7 ends its row, with its number padded and bold and its text escaped.
  EXPECT_EQ(three.count(u"<TR valign=\"top\">"), 1 + 3) << "the head and three rows";
  EXPECT_EQ(three.count(u"<TH align=\"left\">Číslo</TH>"), 3);
  EXPECT_TRUE(three.contains(
      u"<TD><B>007.</B></TD><TD><P style=\"page-break-inside: avoid;\">Báseň 7 &lt;&amp;&gt;</P></TD></TR>"_qs));
  const QString one = QString::fromUtf8(ExportEntryTexts(*e, e->AllText, false, now));
  EXPECT_TRUE(one.contains(u"<TH align=\"left\">BASEN.VYBER</TH>"_qs));
  // The date is written in Czech, and either the full or the short weekday is accepted.
  EXPECT_TRUE(one.contains(u"pondělí 10. února 2025 08:17") ||
              one.contains(u"po 10. února 2025 08:17"));

  TLibraryEntry* plain = library.CreateNewItem(QStringLiteral("ZAVER.UVOD"));
  plain->Add(plain->AllText, QStringLiteral("Řádek 1\r\n odsazený  text"));
  const QString lines = QString::fromUtf8(ExportEntryTexts(*plain, plain->AllText, false, now));
  // CR LF becomes <BR>. A leading space and each space of a run become &nbsp;, and the last line
  // also ends in <BR>.
  EXPECT_TRUE(lines.contains(u"Řádek 1<BR>&nbsp;odsazený&nbsp;&nbsp;text<BR>"_qs));
  // No Číslo column appears for this entry.
  EXPECT_FALSE(lines.contains(u"Číslo"));
}

} // namespace
