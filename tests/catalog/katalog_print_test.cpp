// Printing a catalogue: the page field, the booklet's sheets, mirroring of
// even pages and the PDF's pages.
#include "catalog/katalog_print.h"

#include "../support/gui_application.h"

#include "../support/poppler_tool.h"

#include "catalog/kaleno_katalog.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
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

// The sides of a booklet in printing order, folded as the mode says, read
// page by page: the indexes in reading order (0 for a blank).
std::vector<int> ReadFolded(const std::vector<std::pair<int, int>>& aSides, bool bNested) {
  // A sheet's back side is printed so that its left half lies behind the
  // front's right half.
  const size_t sheets = aSides.size() / 2;
  std::vector<int> pages;
  auto inner = [&](size_t aSheet) {
    pages.push_back(aSides[2 * aSheet].second);    // front right
    pages.push_back(aSides[2 * aSheet + 1].first); // back left
  };
  auto outer = [&](size_t aSheet) {
    pages.push_back(aSides[2 * aSheet + 1].second); // back right
    pages.push_back(aSides[2 * aSheet].first);      // front left
  };
  if (bNested) {
    // Laid into each other: the first sheet outside, folded all together.
    for (size_t s = 0; s < sheets; ++s) inner(s);
    for (size_t s = sheets; s-- > 0;) outer(s);
  } else {
    // Each sheet folded on its own, the folded sheets stacked.
    for (size_t s = 0; s < sheets; ++s) {
      inner(s);
      outer(s);
    }
  }
  return pages;
}

std::vector<std::pair<int, int>> SideIndexes(const std::vector<TKatalogSheet>& aSides) {
  std::vector<std::pair<int, int>> sides;
  for (const TKatalogSheet& side : aSides) {
    EXPECT_EQ(side.Slots.size(), 2u);
    if (side.Slots.size() == 2) sides.emplace_back(side.Slots[0].Index, side.Slots[1].Index);
  }
  return sides;
}

// Folded as each booklet is meant to be, the pages read 1..n; the stapled
// booklet keeps the last page for the back cover, the blanks before it.
TEST(KatalogPrint, BookletsReadInOrderWhenFoldedAsTheirModeSays) {
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 14}) {
    const int positions = (n + 3) / 4 * 4;
    std::vector<int> stapled(size_t(positions), 0);
    for (int i = 1; i < n; ++i) stapled[size_t(i - 1)] = i;
    stapled[n == 1 ? 0 : size_t(positions - 1)] = n; // a single page stays in front
    std::vector<int> folded;
    for (int i = 1; i <= positions; ++i) folded.push_back(i <= n ? i : 0);

    const auto nested = KatalogSheets(TKatalogPrintMode::StapledBooklet, n);
    ASSERT_EQ(int(nested.size()), positions / 2) << n;
    for (const auto& side : nested) EXPECT_EQ(side.PaperMillimetres, QSizeF(297, 210));
    EXPECT_EQ(ReadFolded(SideIndexes(nested), true), stapled) << n;
    EXPECT_EQ(ReadFolded(SideIndexes(KatalogSheets(TKatalogPrintMode::Booklet, n)), false), folded)
        << n;
    for (int p = 0; p < positions; ++p)
      EXPECT_EQ(SheetPositionPage(TKatalogPrintMode::StapledBooklet, p, n),
                nested[size_t(p / 2)].Slots[size_t(p % 2)].Index);
  }
  EXPECT_EQ(KatalogPrintModeFromValue(QStringLiteral("Brozura")),
            TKatalogPrintMode::StapledBooklet);
  EXPECT_EQ(KatalogPrintModeFromValue(QStringLiteral("4123")), TKatalogPrintMode::Booklet);
}

// A landscape page in a portrait slot is turned a quarter to the left and
// fills the slot; a page of the slot's orientation is only scaled.
TEST(KatalogPrint, LandscapePagesAreTurnedToFillPortraitSlots) {
  const QRectF slot(1485, 0, 1485, 2100);
  const QTransform turned = KatalogPagePlacement(QSizeF(2970, 2100), slot);
  const QRectF covered = turned.mapRect(QRectF(0, 0, 2970, 2100));
  EXPECT_NEAR(covered.width() * covered.height(), slot.width() * slot.height(), 1500);
  EXPECT_TRUE(slot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(covered));
  // The page's top edge along the slot's left edge: its top-left corner
  // lands at the slot's bottom-left.
  const QPointF topLeft = turned.map(QPointF(0, 0));
  EXPECT_NEAR(topLeft.x(), slot.left(), 0.5);
  EXPECT_NEAR(topLeft.y(), slot.bottom(), 0.5);
  const QTransform upright = KatalogPagePlacement(QSizeF(2100, 2970), slot);
  EXPECT_NEAR(upright.map(QPointF(0, 0)).y(), 0, 0.5);
  EXPECT_FALSE(upright.isRotating());
  EXPECT_FALSE(KatalogPageTurned(QSizeF(2100, 2100), QSizeF(2100, 2970)));

  // Drawn: a bundled landscape design inks the whole height of an A4 sheet.
  QTemporaryDir dir;
  TKalenoKatalog k;
  k.SetTempFolder(dir.path());
  ASSERT_TRUE(k.AddPage()->LoadFromFile(Sample(5)));
  TKatalogPrintJob job;
  job.Katalog = &k;
  job.Pages = {1};
  const std::vector<TKatalogSheet> sheets = KatalogSheets(TKatalogPrintMode::A4, 1);
  QImage sheet(210, 297, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  {
    QPainter painter(&sheet);
    painter.scale(0.1, 0.1);
    DrawKatalogSheet(job, sheets.front(), painter);
  }
  int top = sheet.height(), bottom = -1;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x)
      if (sheet.pixel(x, y) != 0xFFFFFFFFu) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(bottom - top, sheet.height() * 9 / 10) << "inked rows " << top << " to " << bottom;
}

// Every bundled design printed as a stapled booklet: the PDF's halves, laid
// into each other and folded, read the designs in order, the back cover last.
TEST(KatalogPrint, StapledBookletPdfOfTheBundledDesignsReadsInOrder) {
  QTemporaryDir dir;
  TKalenoKatalog k;
  k.SetTempFolder(dir.path());
  const QStringList designs = QDir(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory"))
                                  .entryList({QStringLiteral("*.kaleno")}, QDir::Files, QDir::Name);
  ASSERT_GE(designs.size(), 10);
  for (const QString& name : designs)
    ASSERT_TRUE(k.AddPage()->LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/") + name));
  const int n = k.Count();
  TKatalogPrintJob job;
  job.Katalog = &k;
  job.Pages = SelectedKatalogPages(k, {});
  job.Mode = TKatalogPrintMode::StapledBooklet;
  // Each page carries a mark of its number, big in the middle of the page.
  job.Prepare = [](TKalenoDrawer& aDrawer, const TKalenoKatalogPage& aPage) {
    TDrawObject* mark = aDrawer.AddPlaced(TTextObject::StaticClass(), QPoint(0, 0),
                                          aDrawer.DrawList().TopZOrder(), true);
    mark->X = aDrawer.InnerWidth() / 4;
    mark->Y = aDrawer.InnerHeight() / 2;
    mark->Width = aDrawer.InnerWidth() / 2;
    mark->Height = 200;
    mark->PrimaryCaption = QStringLiteral("ZNACKA%1X").arg(aPage.GetPageNumber());
    mark->PrimaryFont.Name = QStringLiteral("Arial");
    mark->PrimaryFont.Size = 90;
    mark->Color = 0xFF000000u;
    mark->LayerIndex = 2;
  };
  const QByteArray pdf = RenderKatalogPdf(job, QStringLiteral("Brožura"));
  const QString file = dir.filePath(QStringLiteral("brozura.pdf"));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
  }
  const int sides = (n + 3) / 4 * 2;
  std::vector<std::pair<int, int>> halves;
  const QRegularExpression mark(QStringLiteral("ZNACKA(\\d+)X"));
  for (int side = 1; side <= sides; ++side) {
    int found[2] = {0, 0};
    for (int half = 0; half < 2; ++half) {
      QString text = RunTool(
          QStringLiteral("pdftotext"),
          {QStringLiteral("-f"), QString::number(side), QStringLiteral("-l"), QString::number(side),
           QStringLiteral("-x"), QString::number(half * 421), QStringLiteral("-y"),
           QStringLiteral("0"), QStringLiteral("-W"), QStringLiteral("421"), QStringLiteral("-H"),
           QStringLiteral("596"), file, QStringLiteral("-")});
      text.remove(QRegularExpression(QStringLiteral("\\s")));
      const auto m = mark.match(text);
      if (m.hasMatch()) found[half] = m.captured(1).toInt();
    }
    halves.emplace_back(found[0], found[1]);
  }
  std::vector<int> expected;
  for (int i = 1; i < (n + 3) / 4 * 4; ++i) expected.push_back(i < n ? i : 0);
  expected.push_back(n);
  EXPECT_EQ(ReadFolded(halves, true), expected);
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
