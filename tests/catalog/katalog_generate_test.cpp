// Generated catalogues: the bundled poems laid out on notice pages with a
// table of contents, the flows and columns, long poems, manual pages.
#include "catalog/katalog_generate.h"

#include "../support/gui_application.h"

#include "catalog/kaleno_katalog.h"
#include "catalog/manual_source.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_values.h"
#include "graphics/bitmap32.h"
#include "library/parte_library.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Registered at static initialisation, so gtest sets the environment up before any test in this
// binary and tears it down after the last.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TGuiApplicationEnvironment("catalog_tests"));

// Built from the KALENO_SOURCE_DIR macro, so the tests read the library that comes with the
// sources.
const QString kBundledLibrary = QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml");

// Removes U+200B zero-width spaces from a caption, so it can be compared with plain text.
QString Shown(const QString& aCaption) {
  return QString(aCaption).remove(QChar(0x200B));
}

// One page read back: its text objects.
struct TPageText {
  // Name is the object name the checks look for (poem:N, obsah:N, a manual code or the page-number
  // name), and Rect is its drawn rectangle.
  struct TText {
    QString Name, Caption;
    QRect Rect;
  };
  std::vector<TText> Texts;
  // Joins all shown captions with \n; the content checks search this text.
  QString All() const {
    QStringList all;
    for (const TText& t : Texts) all << Shown(t.Caption);
    return all.join(u'\n');
  }
};

// Loads a page into a drawer and keeps only objects with a primary caption. It uses EXPECT checks
// that the page is a notice of the generator's fixed inner size, so a bad page is reported without
// stopping the caller.
TPageText ReadPage(const TKalenoKatalogPage& aPage) {
  EXPECT_TRUE(IsNoticeDocument(aPage.PageData()));
  TKalenoDrawer drawer;
  QByteArray data = aPage.PageData();
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  EXPECT_TRUE(drawer.LoadFromStream(in));
  EXPECT_EQ(drawer.InnerWidth(), kKatalGenPageWidth);
  EXPECT_EQ(drawer.InnerHeight(), kKatalGenPageHeight);
  TPageText page;
  for (TDrawObject* item : drawer.DrawList())
    if (!item->PrimaryCaption.isEmpty())
      page.Texts.push_back({item->Name, item->PrimaryCaption, item->DrawRectangle()});
  return page;
}

// Loaded once on first use and shared by every test that reads the bundled library.
TParteLibrary& BundledLibrary() {
  static TParteLibrary library(kBundledLibrary);
  return library;
}

TEST(KatalogGenerate, BundledPoemsEachOnceWithContentsPointingAtTheirPages) {
  TParteLibrary& library = BundledLibrary();
  ASSERT_FALSE(library.FileName().isEmpty()) << library.LastError().toStdString();
  const TLibraryEntry* poems = library.GetItems(u"BASEN.VYBER");
  ASSERT_TRUE(poems);
  std::map<int, QString> expected; // number -> first line
  // Only lines with a positive key are numbered poems. Each number maps to the first
  // CRLF-separated line of its value after ChoiceTextToValue.
  for (const TKeyedLines* list : {&poems->AllText, &poems->MenText, &poems->FemText})
    for (const TKeyedLine& line : list->Lines())
      if (line.Key > 0)
        expected[line.Key] = ChoiceTextToValue(line.Text).split(QStringLiteral("\r\n")).first();
  // The three lists hold 72 numbered poems in all, and PreparePoemItems must produce one item for
  // each.
  ASSERT_EQ(expected.size(), 72u);

  // A catalogue with two pages already: generated pages are numbered after them.
  TKalenoKatalog katalog;
  // Two existing pages make the generator start at page 3, and page 1 must stay untouched.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(katalog.AddPage()->LoadFromFile(
        QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor0%1.kaleno").arg(i + 1)));
  const QByteArray firstPage = katalog.PageNumber(1)->PageData();

  TKatalGenItems items = PreparePoemItems(library);
  ASSERT_EQ(items.size(), 72u);
  const TKatalGenSettings settings = PoemGenSettings(false);
  // A separate generator only to read ContentRect, which the checks below use as the page margins.
  const TKatalogGenerator generator(settings);
  const QRect content = generator.ContentRect();
  const TKatalGenResult result = TKatalogGenerator(settings).Generate(items, katalog);
  EXPECT_EQ(result.FirstPage, 3);
  EXPECT_EQ(katalog.Count(), 2 + result.PageCount);
  EXPECT_EQ(katalog.PageNumber(1)->PageData(), firstPage);

  std::map<int, int> pageOfPoem; // number -> catalogue page
  std::map<int, TPageText> pages;
  // Walks every generated page and records, for each poem, the page where a text named poem:N
  // appears.
  for (int p = result.FirstPage; p <= katalog.Count(); ++p) {
    pages[p] = ReadPage(*katalog.PageNumber(p));
    std::set<int> onThisPage;
    for (const auto& t : pages[p].Texts) {
      const auto m = QRegularExpression(QStringLiteral("^poem:(\\d+)$")).match(t.Name);
      if (!m.hasMatch()) continue;
      const int number = m.captured(1).toInt();
      EXPECT_TRUE(content.contains(t.Rect)) << "poem " << number << " leaves the margins";
      // A poem is counted once per page however many texts it has there. The same number on a
      // second page fails as appearing twice.
      if (onThisPage.insert(number).second) {
        EXPECT_EQ(pageOfPoem.count(number), 0u) << "poem " << number << " appears twice";
        pageOfPoem[number] = p;
      }
    }
  }
  EXPECT_EQ(pageOfPoem.size(), expected.size());
  for (const auto& [number, first] : expected) {
    ASSERT_TRUE(pageOfPoem.count(number)) << "poem " << number << " missing";
    EXPECT_TRUE(pages[pageOfPoem[number]].All().contains(first)) << "poem " << number;
  }
  // Titles carry the list a poem belongs to.
  EXPECT_TRUE(pages[pageOfPoem[61]].All().contains(QStringLiteral("číslo 61 – pouze pro muže")));
  EXPECT_TRUE(pages[pageOfPoem[67]].All().contains(QStringLiteral("číslo 67 – pouze pro ženy")));
  EXPECT_TRUE(pages[pageOfPoem[1]].All().contains(QStringLiteral("číslo 1\n")));

  // The contents: one line per poem, each pointing at the page of its poem,
  // on pages after the poems, written there with that number.
  ASSERT_EQ(result.Contents.size(), expected.size());
  // The last page holding any poem; contents texts are looked for only on pages after it.
  const int lastPoemPage =
      std::max_element(pageOfPoem.begin(), pageOfPoem.end(), [](auto& a, auto& b) {
        return a.second < b.second;
      })->second;
  std::set<int> listed;
  // Each poem item records the page it landed on in ObsahPage.
  for (const auto& item : items) {
    const auto* poem = dynamic_cast<const TKatalGenItemPoem*>(item.get());
    ASSERT_TRUE(poem);
    EXPECT_EQ(poem->ObsahPage, pageOfPoem[poem->FPoemNumber]) << poem->FPoemNumber;
  }
  for (const auto& line : result.Contents) {
    // The library binds words with non-breaking spaces; they count as spaces.
    const auto spaced = [](QString aText) {
      return aText.replace(QChar(0x00A0), u' ').simplified();
    };
    // A contents line may be shortened, so it only has to appear, ignoring case and spacing, in
    // the first line of some poem on the page it points to.
    const QString text = spaced(line.Text);
    bool found = false;
    for (const auto& [number, first] : expected)
      if (pageOfPoem[number] == line.Page && spaced(first).contains(text, Qt::CaseInsensitive))
        found = true;
    EXPECT_TRUE(found) << "contents line '" << line.Text.toStdString() << "' -> " << line.Page;
    // The page number must also be drawn on a contents page as a text named obsah:<page> that
    // shows that number.
    bool written = false;
    for (int p = lastPoemPage + 1; p <= katalog.Count(); ++p)
      for (const auto& t : pages[p].Texts)
        written |= t.Name == QStringLiteral("obsah:%1").arg(line.Page) &&
                   Shown(t.Caption) == QString::number(line.Page);
    EXPECT_TRUE(written) << line.Page;
  }
  // The contents come last, on a page captioned Obsah.
  EXPECT_EQ(katalog.PageNumber(katalog.Count())->Caption(), QStringLiteral("Obsah"));
  // Every generated page has its tab (the strip scrolls).
  for (int p = result.FirstPage; p <= katalog.Count(); ++p)
    EXPECT_TRUE(katalog.PageNumber(p)->TabVisible()) << p;

  // Each page prints its catalogue number below the content, and the
  // contents give each poem's number beside its first line.
  for (int p = result.FirstPage; p <= katalog.Count(); ++p) {
    // Exactly one text per page has the page-number name. It shows the catalogue number and lies
    // between the content's bottom and the page's bottom.
    int printed = 0;
    for (const auto& t : pages[p].Texts)
      if (t.Name == QLatin1StringView(kKatalGenPageNumberName)) {
        ++printed;
        EXPECT_EQ(Shown(t.Caption), QString::number(p));
        EXPECT_GE(t.Rect.top(), content.bottom()) << "page " << p;
        EXPECT_LE(t.Rect.bottom(), kKatalGenPageHeight) << "page " << p;
      }
    EXPECT_EQ(printed, 1) << "page " << p;
  }
  std::set<int> numbersListed;
  // Each contents line also carries its poem's number, drawn as "číslo N" under the same
  // obsah:<page> name.
  for (const auto& line : result.Contents) {
    ASSERT_TRUE(expected.count(line.Number)) << line.Text.toStdString();
    EXPECT_EQ(pageOfPoem[line.Number], line.Page) << line.Number;
    numbersListed.insert(line.Number);
    bool written = false;
    for (int p = lastPoemPage + 1; p <= katalog.Count(); ++p)
      for (const auto& t : pages[p].Texts)
        written |= t.Name == QStringLiteral("obsah:%1").arg(line.Page) &&
                   Shown(t.Caption) == QStringLiteral("číslo %1").arg(line.Number);
    EXPECT_TRUE(written) << line.Number;
  }
  EXPECT_EQ(numbersListed.size(), expected.size());

  // The contents' columns: a line's page number keeps clear of the next
  // column's text.
  for (int p = lastPoemPage + 1; p <= katalog.Count(); ++p) {
    // leftEnd is the furthest right edge of contents texts left of the content's centre, and
    // rightStart is the nearest left edge right of it. The gap between them must be at least 50.
    int leftEnd = 0, rightStart = kKatalGenPageWidth;
    for (const auto& t : pages[p].Texts) {
      if (!t.Name.startsWith(u"obsah:")) continue;
      if (t.Rect.center().x() < content.center().x())
        leftEnd = std::max(leftEnd, t.Rect.right());
      else
        rightStart = std::min(rightStart, t.Rect.left());
    }
    EXPECT_GE(rightStart - leftEnd, 50) << "contents page " << p;
  }
}

// Every flow and column count: items inside the margins, none overlapping
// another on its page, in order.
TEST(KatalogGenerate, FlowsKeepItemsWholeInsideTheMarginsWithoutOverlap) {
  // Each ColumnWay runs with 1, 3 and 5 columns. Every item must lie inside the content rectangle
  // and overlap no item placed earlier on the same page.
  for (int way : {1, 2}) {
    for (int columns : {1, 3, 5}) {
      TKatalGenSettings settings = PoemGenSettings(false);
      settings.ColumnWay = way;
      settings.Columns = columns;
      TKatalGenItems items = PreparePoemItems(BundledLibrary());
      TKalenoKatalog katalog;
      const TKatalogGenerator generator(settings);
      TKatalogGenerator(settings).Generate(items, katalog);
      std::map<int, std::vector<QRect>> placed;
      for (const auto& item : items) {
        EXPECT_TRUE(generator.ContentRect().contains(item->PositionRect))
            << way << "/" << columns << " item " << item->Index;
        // An item is never squeezed: its placed height equals the height it asked for.
        EXPECT_EQ(item->PositionRect.height(), item->NeedRect.height());
        for (const QRect& other : placed[item->ObsahPage])
          EXPECT_FALSE(other.intersects(item->PositionRect))
              << way << "/" << columns << " item " << item->Index;
        placed[item->ObsahPage].push_back(item->PositionRect);
      }
      // ColumnWay 1 fills down a column first, so the second item sits below the first at the same
      // x.
      if (way == 1 && columns == 3) {
        // Down the first column first.
        EXPECT_EQ(items[1]->PositionRect.x(), items[0]->PositionRect.x());
        EXPECT_GT(items[1]->PositionRect.y(), items[0]->PositionRect.y());
      }
      // ColumnWay 2 fills across, so the second item shares the first one's y and sits further
      // right.
      if (way == 2 && columns == 3) {
        EXPECT_EQ(items[1]->PositionRect.y(), items[0]->PositionRect.y());
        EXPECT_GT(items[1]->PositionRect.x(), items[0]->PositionRect.x());
      }
    }
  }
}

// Wraps one poem, under the given number, in a fresh BASEN.VYBER entry and prepares its items
// through the pointer overload.
TKatalGenItems OnePoem(const QString& aText, int aNumber = 5) {
  TLibraryEntry entry(QStringLiteral("BASEN.VYBER"));
  entry.Add(entry.AllText, aText, aNumber);
  return PreparePoemItems(&entry);
}

TEST(KatalogGenerate, APoemTallerThanAPageIsSplitIntoPartsKeepingEveryLine) {
  // With 160 lines the poem must be split, which the test checks by expecting more than one item.
  QStringList lines;
  for (int i = 1; i <= 160; ++i) lines << QStringLiteral("verš číslo %1").arg(i);
  TKatalGenItems items = OnePoem(lines.join(u"\r\n"));
  TKalenoKatalog katalog;
  const TKatalGenSettings settings = PoemGenSettings(false);
  const TKatalGenResult result = TKatalogGenerator(settings).Generate(items, katalog);
  ASSERT_GT(items.size(), 1u);
  QStringList seen;
  for (const auto& item : items) {
    const auto& poem = static_cast<const TKatalGenItemPoem&>(*item);
    EXPECT_TRUE(TKatalogGenerator(settings).ContentRect().contains(poem.PositionRect));
    // Only the first part is not marked as continued. The parts' lines, joined in order, must give
    // back every line.
    EXPECT_EQ(poem.FContinued, &item != &items.front());
    seen << poem.FPoem;
  }
  EXPECT_EQ(seen, lines);
  EXPECT_EQ(result.Contents.size(), 1u); // the poem once, at its start
  EXPECT_EQ(result.Contents.front().Page, 1);
  EXPECT_EQ(result.Contents.front().Number, 5) << "the contents keep the split poem's number";
}

TEST(KatalogGenerate, TextsAreShownAsWrittenNotAsPlaceholders) {
  // The text holds a percent sign, a %UDAJE.JMENO% placeholder and angle brackets, all of which
  // must appear as written.
  TKatalGenItems items = OnePoem(QStringLiteral("Sleva 50 % pro %UDAJE.JMENO%\r\n<nic> zůstává"));
  TKalenoKatalog katalog;
  TKatalogGenerator(PoemGenSettings(false)).Generate(items, katalog);
  const TPageText page = ReadPage(*katalog.PageNumber(1));
  bool found = false;
  for (const auto& t : page.Texts) {
    if (t.Name != u"poem:5" || !Shown(t.Caption).contains(u"Sleva")) continue;
    found = true;
    // Even after UDAJE.JMENO is substituted, the shown caption must equal the poem as written.
    const QString shown = Shown(EqualizeTextValue({QStringLiteral("UDAJE.JMENO=Jan")}, t.Caption));
    EXPECT_EQ(shown, QStringLiteral("Sleva 50 % pro %UDAJE.JMENO%\r\n<nic> zůstává"));
  }
  EXPECT_TRUE(found);
}

TEST(KatalogGenerate, BadTemplateOrNothingToLayOutLeavesTheCatalogueAlone) {
  TKalenoKatalog katalog;
  ASSERT_TRUE(katalog.AddPage()->LoadFromFile(
      QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor01.kaleno")));
  katalog.SetChanged(false);
  TKatalGenSettings settings = PoemGenSettings(false);
  // A template that is not a notice makes Generate throw, leaving the catalogue with its one page
  // and still unchanged.
  settings.PageTemplate = "ne parte";
  TKatalGenItems items = OnePoem(QStringLiteral("Jeden verš"));
  EXPECT_THROW(TKatalogGenerator(settings).Generate(items, katalog), std::runtime_error);
  EXPECT_EQ(katalog.Count(), 1);
  EXPECT_FALSE(katalog.IsChanged());

  // Only unnumbered poems, or no poem entry: nothing to lay out.
  TLibraryEntry unnumbered(QStringLiteral("BASEN.VYBER"));
  unnumbered.Add(unnumbered.AllText, QStringLiteral("bez čísla"));
  // A poem without a number gives no item, and a null entry gives none either.
  EXPECT_TRUE(PreparePoemItems(&unnumbered).empty());
  EXPECT_TRUE(PreparePoemItems(nullptr).empty());
  TKatalGenItems none;
  // Empty items produce no pages and add nothing to the catalogue.
  EXPECT_EQ(TKatalogGenerator(PoemGenSettings(false)).Generate(none, katalog).PageCount, 0);
  EXPECT_EQ(katalog.Count(), 1);
}

TEST(KatalogGenerate, PageTemplateIsTheStartOfEveryPage) {
  QFile file(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor01.kaleno"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  TKatalGenSettings settings = PoemGenSettings(false);
  settings.PageTemplate = file.readAll();
  // Counts the template's own texts by loading it as the only page of a throwaway catalogue.
  const int templateTexts = [&] {
    TKalenoKatalog one;
    one.AddPage()->SetPageData(settings.PageTemplate);
    return int(ReadPage(*one.PageNumber(1)).Texts.size());
  }();
  TKatalGenItems items = OnePoem(QStringLiteral("Jeden verš"));
  TKalenoKatalog katalog;
  TKatalogGenerator(settings).Generate(items, katalog);
  ASSERT_GE(katalog.Count(), 1);
  // The template's texts, the poem's title and lines, the page's number.
  EXPECT_EQ(int(ReadPage(*katalog.PageNumber(1)).Texts.size()), templateTexts + 3);
}

TEST(KatalogGenerate, ContentsIndentEntriesThatContinueTheOneBefore) {
  // The entries come back sorted by text. An entry that begins with the text of the one before is
  // shown as its remainder, capitalised and indented by a non-breaking space and four spaces,
  // keeping its page 4.
  const TKatalGenItems items = BuildContents({{QStringLiteral("Tlačítko uložit"), 4},
                                              {QStringLiteral("Tlačítko"), 3},
                                              {QStringLiteral("Pohřeb"), 7}});
  ASSERT_EQ(items.size(), 3u);
  const auto text = [&](size_t i) {
    return static_cast<const TKatalGenItemObsah&>(*items[i]).FClanek;
  };
  EXPECT_EQ(text(0), QStringLiteral("Pohřeb"));
  EXPECT_EQ(text(1), QStringLiteral("Tlačítko"));
  EXPECT_EQ(text(2), QString(QChar(0x00A0)) + QStringLiteral("    Uložit"));
  EXPECT_EQ(static_cast<const TKatalGenItemObsah&>(*items[2]).FStranka, 4);
  // fNewPage stays false for "Tlačítko", the entry the next one continues.
  EXPECT_FALSE(items[1]->fNewPage);
}

TEST(KatalogGenerate, ManualPagesOnceMarkedBlocksOutsideTheContents) {
  TParteLibrary library;
  // Adds a manual entry with its caption, its lines and its order number Poradi.
  auto add = [&](const char* aName, const char* aCaption, const char* aText, int aPoradi) {
    TManualEntry* m = library.CreateNewManual(QString::fromUtf8(aName), true);
    m->fCaption = QString::fromUtf8(aCaption);
    m->AllText = QString::fromUtf8(aText).split(u'\n');
    m->Poradi = aPoradi;
  };
  add("a0000", "Úvod", "Úvodní stránka nápovědy.", 1);
  add("a1000", "Práce s programem", "Kapitola o práci.", 2);
  add("a1001", "Uložení", "Jak uložit parte.", 3);
  add("a1002", "Uložení znovu", "jak  ULOŽIT parte.", 4); // same text as a1001
  add("a1003", "Pozor na zálohy", "Zálohujte.", 5);
  add("panZaver.bUlozit", "Uložit", "Uloží parte.", 6);
  add("a2000", "Tisk", "", 7); // no text
  TKatalGenItems items = PrepareManualItems(library);
  QStringList codes;
  for (const auto& item : items) codes << static_cast<TKatalGenItemManual&>(*item).FManCode;
  // a1002 is dropped because its text matches a1001 when case and repeated spaces are ignored, and
  // a2000 because it has no text.
  EXPECT_EQ(codes, (QStringList{"a0000", "a1000", "a1001", "a1003", "panZaver.bUlozit"}));
  const auto& pozor = static_cast<TKatalGenItemManual&>(*items[3]);
  // The "Pozor" entry gets a colour and no contents caption, and it is left out of the contents.
  EXPECT_NE(pozor.FManColor, 0u);
  EXPECT_TRUE(pozor.ObsahCaption.isEmpty());
  // The introduction and the chapter entry a1000 are headers.
  EXPECT_TRUE(static_cast<TKatalGenItemManual&>(*items[0]).Header);
  EXPECT_TRUE(static_cast<TKatalGenItemManual&>(*items[1]).Header);
  const auto& button = static_cast<TKatalGenItemManual&>(*items[4]);
  // The dotted entry panZaver.bUlozit is captioned "Tlačítko Uložit", not with its own caption
  // "Uložit".
  EXPECT_EQ(button.FManCaption, QStringLiteral("Tlačítko Uložit"));

  TKalenoKatalog katalog;
  const TKatalGenResult result =
      TKatalogGenerator(ManualGenSettings(false)).Generate(items, katalog);
  ASSERT_GE(result.PageCount, 2);
  std::set<QString> names;
  // Every page except the last must, taken together, draw a text under each entry's code.
  for (int p = 1; p < katalog.Count(); ++p)
    for (const auto& t : ReadPage(*katalog.PageNumber(p)).Texts) names.insert(t.Name);
  for (const QString& code : codes) EXPECT_TRUE(names.count(code)) << code.toStdString();
  // The introduction on its page, the chapter starting the next one.
  ASSERT_EQ(result.Contents.size(), 4u);
  for (const auto& line : result.Contents) {
    EXPECT_FALSE(line.Text.contains(u"Pozor"));
    // Four contents lines without Pozor: Úvod on page 1 and the rest on page 2.
    EXPECT_EQ(line.Page, line.Text == QStringLiteral("Úvod") ? 1 : 2);
  }
  EXPECT_EQ(katalog.PageNumber(1)->Caption(), QStringLiteral("Úvod"));
  EXPECT_EQ(katalog.PageNumber(2)->Caption(), QStringLiteral("Práce s programem"));
}

} // namespace

namespace {

TEST(KatalogGenerate, TheProgramsManualEveryPageOnceWithContentsAtItsPage) {
  TParteLibrary library;
  // EnsureManualLoaded fills the library with the program's manual, which must hold at least
  // kMinManualEntries entries.
  ASSERT_TRUE(EnsureManualLoaded(library));
  ASSERT_GE(library.ManualCount(), kMinManualEntries);
  TKatalGenItems items = PrepareManualItems(library);
  ASSERT_GT(items.size(), 10u);
  TKalenoKatalog katalog;
  const TKatalGenResult result =
      TKatalogGenerator(ManualGenSettings(false)).Generate(items, katalog);
  std::map<QString, std::set<int>> pagesOf; // entry name -> pages it is drawn on
  for (int p = 1; p <= katalog.Count(); ++p)
    for (const auto& t : ReadPage(*katalog.PageNumber(p)).Texts) pagesOf[t.Name].insert(p);
  std::set<QString> codes;
  for (const auto& item : items) {
    const auto& manual = static_cast<const TKatalGenItemManual&>(*item);
    // Continued parts share their entry's code, so only first parts must be unique. Every part's
    // code must be drawn somewhere, and an entry with a contents caption must appear on its
    // contents page.
    if (!manual.FContinued) EXPECT_TRUE(codes.insert(manual.FManCode).second);
    ASSERT_TRUE(pagesOf.count(manual.FManCode)) << manual.FManCode.toStdString();
    if (!manual.ObsahCaption.isEmpty())
      EXPECT_TRUE(pagesOf[manual.FManCode].count(manual.ObsahPage))
          << manual.FManCode.toStdString();
  }
  ASSERT_FALSE(result.Contents.empty());
  // Every contents line points before the final page, which holds the contents itself.
  for (const auto& line : result.Contents) EXPECT_LT(line.Page, katalog.Count());
  EXPECT_EQ(katalog.PageNumber(katalog.Count())->Caption(), QStringLiteral("Obsah"));
}

// The contents of the program's manual: every topic once, named as its page
// heads it, in the manual's order, each sub-entry under a page it belongs to.
TEST(KatalogGenerate, ManualContentsFollowTheManualsOrderAndOutline) {
  TParteLibrary library;
  ASSERT_TRUE(EnsureManualLoaded(library));
  std::map<QString, int> poradi;
  for (int i = 0; i < library.ManualCount(); ++i)
    poradi[library.GetManual(i)->ComponentName] = library.GetManual(i)->Poradi;
  TKatalGenItems items = PrepareManualItems(library);
  TKalenoKatalog katalog;
  const TKatalGenResult result =
      TKatalogGenerator(ManualGenSettings(false)).Generate(items, katalog);

  // The contents lines, item by item: the page's own heading, its page.
  std::vector<const TKatalGenItemManual*> topics;
  // Items with a contents caption match the contents lines one for one, in the same order.
  for (const auto& item : items)
    if (!item->ObsahCaption.isEmpty())
      topics.push_back(static_cast<const TKatalGenItemManual*>(item.get()));
  ASSERT_EQ(result.Contents.size(), topics.size());
  EXPECT_EQ(int(topics.size()), library.ManualCount()) << "every topic once";
  std::set<QString> codes;
  for (size_t i = 0; i < topics.size(); ++i) {
    const auto& line = result.Contents[i];
    EXPECT_TRUE(codes.insert(topics[i]->FManCode).second) << topics[i]->FManCode.toStdString();
    EXPECT_EQ(line.Text, topics[i]->FManCaption) << topics[i]->FManCode.toStdString();
    EXPECT_EQ(line.Page, topics[i]->ObsahPage);
    bool headed = false;
    // The page a line points to must draw the topic's heading under its code.
    for (const auto& t : ReadPage(*katalog.PageNumber(line.Page)).Texts)
      headed |= t.Name == topics[i]->FManCode && Shown(t.Caption) == line.Text;
    EXPECT_TRUE(headed) << line.Text.toStdString() << " on page " << line.Page;
    if (i > 0) EXPECT_GE(poradi[topics[i]->FManCode], poradi[topics[i - 1]->FManCode]);
  }
  // The first topic is the manual's title, at level 0.
  EXPECT_EQ(result.Contents.front().Text, QStringLiteral("Nápověda k programu"));
  EXPECT_EQ(result.Contents.front().Level, 0);

  // A sub-entry hangs under the nearest entry one level up, which must be its
  // chapter ("a1000" for "a1001") or its window ("fOkno" for "fOkno.eX").
  auto belongs = [](const QString& aChild, const QString& aParent) {
    // A chapter code aN000 owns the other codes that start with aN; any other parent owns the
    // codes that extend it with a dot.
    const QRegularExpression chapter(QStringLiteral("^a(\\d)000$"));
    if (const auto m = chapter.match(aParent); m.hasMatch())
      return aChild != aParent && aChild.startsWith(u'a' + m.captured(1));
    return aChild.startsWith(aParent + u'.');
  };
  std::map<QString, QString> parentOf;
  for (size_t i = 0; i < topics.size(); ++i) {
    const int level = result.Contents[i].Level;
    ASSERT_GE(level, 0);
    if (level == 0) continue;
    // Walks back to the nearest earlier line one level up; reaching the start without one means
    // the outline skips a level.
    size_t p = i;
    while (p > 0 && result.Contents[p - 1].Level != level - 1) --p;
    ASSERT_GT(p, 0u) << topics[i]->FManCode.toStdString();
    const QString parent = topics[p - 1]->FManCode;
    EXPECT_TRUE(belongs(topics[i]->FManCode, parent))
        << topics[i]->FManCode.toStdString() << " under " << parent.toStdString();
    parentOf[topics[i]->FManCode] = parent;
  }
  EXPECT_EQ(parentOf[QStringLiteral("a1001")], QStringLiteral("a1000"));
  EXPECT_EQ(parentOf[QStringLiteral("fKalenoExplorer.gridFolders")],
            QStringLiteral("fKalenoExplorer"));
  // panKatalog must have no parent recorded, so it sits at the top level.
  EXPECT_EQ(parentOf.count(QStringLiteral("panKatalog")), 0u);
}

} // namespace

namespace {

// A picture paragraph of a manual page becomes the picture itself, carried
// inside the page; one the program does not carry becomes a note naming it.
TEST(KatalogGenerate, ManualPicturesAreDrawnNotPrintedAsTheirMarker) {
  TParteLibrary library;
  TManualEntry* m = library.CreateNewManual(QStringLiteral("fOkno"), true);
  m->fCaption = QStringLiteral("Okno");
  // Two picture paragraphs: one the program carries and one it does not.
  m->AllText = {QStringLiteral("Text nad obrázkem."), QStringLiteral("[obrázek: hlavni-okno.png]"),
                QStringLiteral("Text pod obrázkem."), QStringLiteral("[obrázek: neni-tu.png]")};
  TKatalGenItems items = PrepareManualItems(library);
  ASSERT_EQ(items.size(), 1u);
  TKalenoKatalog katalog;
  TKatalogGenerator(ManualGenSettings(false)).Generate(items, katalog);
  ASSERT_GE(katalog.Count(), 1);
  const auto& item = static_cast<const TKatalGenItemManual&>(*items[0]);
  // One part per paragraph. The carried picture gets a size and the missing one an empty size.
  ASSERT_EQ(item.Parts().size(), 4u);
  EXPECT_FALSE(item.Parts()[1].Size.isEmpty());
  EXPECT_TRUE(item.Parts()[3].Size.isEmpty());

  const TPageText text = ReadPage(*katalog.PageNumber(1));
  EXPECT_FALSE(text.All().contains(u"[obrázek")) << text.All().toStdString();
  EXPECT_TRUE(text.All().contains(u"Text pod obrázkem."));
  // No "[obrázek" marker text remains, and the missing picture becomes the note from
  // KatalGenMissingPicture.
  EXPECT_TRUE(text.All().contains(KatalGenMissingPicture(QStringLiteral("neni-tu.png"))));

  // The page alone (no picture folders) draws the screenshot where it stands.
  TKalenoDrawer drawer;
  QByteArray data = katalog.PageNumber(1)->PageData();
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(drawer.LoadFromStream(in));
  const TDrawObject* picture = nullptr;
  for (const TDrawObject* o : drawer.DrawList())
    if (InheritsFrom(o->ClassType(), TImageObject::StaticClass())) picture = o;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Name, QStringLiteral("fOkno"));
  TBitmap32 sheet;
  drawer.InitOutputPrinting();
  // Renders the page 420 pixels wide on white; scale converts page units to those pixels.
  ASSERT_TRUE(drawer.RenderSheetTo(sheet, 420, clWhite32, true));
  drawer.FinishOutputPrinting();
  const QRect r = picture->DrawRectangle();
  const double scale = 420.0 / kKatalGenPageWidth;
  int coloured = 0;
  // Samples every third pixel inside the picture's scaled rectangle, two pixels in from each edge,
  // and counts those that are not opaque white.
  for (int y = int(r.top() * scale) + 2; y < int(r.bottom() * scale) - 2; y += 3)
    for (int x = int(r.left() * scale) + 2; x < int(r.right() * scale) - 2; x += 3)
      coloured += sheet.Image().pixel(x, y) != 0xFFFFFFFFu;
  EXPECT_GT(coloured, 50) << "the screenshot is drawn";
}

} // namespace
