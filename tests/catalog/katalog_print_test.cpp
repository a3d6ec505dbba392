// Printing a catalogue: the page field, the booklet's sheets, mirroring of
// even pages and the PDF's pages.
#include "catalog/katalog_print.h"

#include "../support/gui_application.h"

#include "catalog/kaleno_katalog.h"
#include "document/kaleno_drawer.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TGuiApplicationEnvironment("catalog_tests"));

QString Sample(int n) {
  return QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor%1.kaleno")
      .arg(n, 2, 10, QLatin1Char('0'));
}

TEST(KatalogPrint, PageFieldReadsNumbersRangesAndSkipsWords) {
  const struct {
    const char* text;
    std::vector<int> pages;
  } cases[] = {
      {"2, 5-7, slovo", {2, 5, 6, 7}},
      {"", {}},
      {"0, -3, slovo", {}},
      {"7-5", {}},
      {" 3 ,3,1", {1, 3}},
      {"a1 - b3", {1, 2, 3}},
      {"1 - 2 - 4", {1, 2, 3, 4}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParsePageSelection(QString::fromUtf8(c.text)), c.pages) << c.text;
  EXPECT_EQ(DefaultPageSelectionText(3), QStringLiteral("1,2,3"));
  EXPECT_EQ(DefaultPageSelectionText(12), QStringLiteral("1 - 12"));
}

TEST(KatalogPrint, SelectionKeepsOnlyPagesThatExist) {
  QTemporaryDir dir;
  TKalenoKatalog k;
  k.SetTempFolder(dir.path());
  ASSERT_TRUE(k.AddPage()->LoadFromFile(Sample(1)));
  k.AddItem(); // a plain entry is no page
  ASSERT_TRUE(k.AddPage()->LoadFromFile(Sample(2)));
  EXPECT_EQ(SelectedKatalogPages(k, {}), (std::vector<int>{1, 3}));
  EXPECT_EQ(SelectedKatalogPages(k, {2, 3, 9}), (std::vector<int>{3}));
  EXPECT_TRUE(SelectedKatalogPages(k, {2, 9}).empty());
}

// Every selected page lands on exactly one side of one sheet; n pages make
// ceil(n / 4) sheets of two sides, and each sheet reads 4|1, 2|3 (+4 per sheet).
TEST(KatalogPrint, BookletPutsEveryPageOnceInFoldingOrder) {
  for (int n : {1, 4, 5, 6, 8, 9}) {
    const std::vector<TKatalogSheet> sides = KatalogSheets(TKatalogPrintMode::Booklet, n);
    ASSERT_EQ(int(sides.size()), (n + 3) / 4 * 2) << n;
    std::map<int, int> seen;
    for (size_t s = 0; s < sides.size(); ++s) {
      ASSERT_EQ(sides[s].Slots.size(), 2u);
      EXPECT_EQ(sides[s].PaperMillimetres, QSizeF(297, 210));
      EXPECT_EQ(sides[s].Slots[0].Rect, QRectF(0, 0, 1485, 2100));
      EXPECT_EQ(sides[s].Slots[1].Rect, QRectF(1485, 0, 1485, 2100));
      const int base = int(s / 2) * 4;
      const int want[2][2] = {{base + 4, base + 1}, {base + 2, base + 3}};
      for (int half = 0; half < 2; ++half) {
        const int index = sides[s].Slots[half].Index;
        const int expected = want[s % 2][half];
        EXPECT_EQ(index, expected <= n ? expected : 0) << n << " side " << s << " half " << half;
        if (index) ++seen[index];
      }
    }
    ASSERT_EQ(int(seen.size()), n) << n;
    for (const auto& [index, times] : seen) EXPECT_EQ(times, 1) << n << " page " << index;
  }
}

TEST(KatalogPrint, SingleModesPrintOnePagePerSheetOnTheirPaper) {
  const struct {
    TKatalogPrintMode mode;
    QSizeF paper;
  } cases[] = {{TKatalogPrintMode::A4, {210, 297}},
               {TKatalogPrintMode::A5, {148, 210}},
               {TKatalogPrintMode::A3, {297, 420}}};
  for (const auto& c : cases) {
    const auto sheets = KatalogSheets(c.mode, 3);
    ASSERT_EQ(sheets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(sheets[i].PaperMillimetres, c.paper);
      ASSERT_EQ(sheets[i].Slots.size(), 1u);
      EXPECT_EQ(sheets[i].Slots[0].Index, i + 1);
      EXPECT_EQ(sheets[i].Slots[0].Rect.size(), c.paper * 10);
    }
  }
  EXPECT_TRUE(KatalogSheets(TKatalogPrintMode::Booklet, 0).empty());
}

// Mirroring acts on even page numbers only: the frame layer alone or all layers.
TEST(KatalogPrint, MirroringTurnsEvenPagesOnly) {
  QTemporaryDir dir;
  TKalenoKatalog k;
  k.SetTempFolder(dir.path());
  // The sample moved right, so that mirroring moves every object.
  TKalenoDrawer source;
  ASSERT_TRUE(source.LoadFromFile(Sample(1)));
  source.OffsetItems(0, 150, 0);
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    source.SaveToStream(buffer);
  }
  for (int i = 0; i < 3; ++i) k.AddPage()->SetPageData(bytes);
  TKalenoDrawer plain;
  LoadKatalogPage(plain, *k.PageNumber(1), TKatalogMirror::None);
  const double width = plain.InnerWidth();
  int frames = 0, others = 0;
  for (TKatalogMirror mirror : {TKatalogMirror::Frame, TKatalogMirror::All}) {
    for (int page : {2, 3}) {
      TKalenoDrawer d;
      LoadKatalogPage(d, *k.PageNumber(page), mirror);
      ASSERT_EQ(d.DrawList().Count(), plain.DrawList().Count());
      for (int i = 0; i < d.DrawList().Count(); ++i) {
        const TDrawObject& a = *plain.DrawList()[i];
        const TDrawObject& b = *d.DrawList()[i];
        const bool turned = page == 2 && (mirror == TKatalogMirror::All || a.LayerIndex == 1);
        const double x = turned ? width - (a.X + a.Width) : a.X;
        EXPECT_DOUBLE_EQ(b.X, x) << "page " << page << " object " << i;
        if (turned && std::abs(a.X - x) > 1) ++(a.LayerIndex == 1 ? frames : others);
      }
    }
  }
  EXPECT_GT(frames, 0) << "the sample has no frame to mirror";
  EXPECT_GT(others, 0);
}

TEST(KatalogPrint, PdfHasOnePagePerSideOfTheExactPaper) {
  QTemporaryDir dir;
  TKalenoKatalog k;
  k.SetTempFolder(dir.path());
  for (int n = 1; n <= 6; ++n) ASSERT_TRUE(k.AddPage()->LoadFromFile(Sample(n)));
  TKatalogPrintJob job;
  job.Katalog = &k;
  job.Pages = SelectedKatalogPages(k, {});
  const struct {
    TKatalogPrintMode mode;
    int pages;
    const char* box;
  } cases[] = {{TKatalogPrintMode::A4, 6, "595.276 841.890"},
               {TKatalogPrintMode::A5, 6, "419.528 595.276"},
               {TKatalogPrintMode::A3, 6, "841.890 1190.551"},
               {TKatalogPrintMode::Booklet, 4, "841.890 595.276"}};
  for (const auto& c : cases) {
    job.Mode = c.mode;
    int progress = 0;
    const QByteArray pdf =
        RenderKatalogPdf(job, QStringLiteral("Katalog"), [&](int aDone, int aCount) {
          EXPECT_EQ(aDone, progress + 1);
          EXPECT_EQ(aCount, c.pages);
          progress = aDone;
        });
    EXPECT_EQ(progress, c.pages);
    const QString text = QString::fromLatin1(pdf);
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("/Type /Page\\b"))), c.pages);
    EXPECT_EQ(text.count(QStringLiteral("/MediaBox [0 0 %1]").arg(QLatin1StringView(c.box))),
              c.pages)
        << KatalogPrintModeValue(c.mode).toStdString();
  }
}

} // namespace
