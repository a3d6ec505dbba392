// The names the print and export commands propose, and the JPEG export of a
// real notice against its rendered sheet.
#include "../support/gui_application.h"
#include "../support/image_diff.h"
#include "notice/print_output.h"

#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/picture_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// KALENO_TEST_DATA comes from the build; the "render" folder holds the notice and the pictures it
// uses.
const QString kRenderData = QStringLiteral(KALENO_TEST_DATA "/render/");

struct TNameCase {
  QDate Date;
  const char* Name;
  const char* Want;
};

TEST(ExportJpegFileName, DateMonthAndPlainName) {
  // Expected form: ISO date, then the month name without accents, then the name with accents
  // stripped and each blank turned into a hyphen. Two inner spaces give two hyphens, outer blanks
  // are dropped, and an empty or blank name becomes "Beze-Jmena".
  const TNameCase cases[] = {
      {QDate(2024, 3, 5), "Jan Novák", "2024-03-05-brezen-Jan-Novak.jpg"},
      {QDate(2023, 9, 30), "  Žofie  Šťastná ", "2023-09-30-zari-Zofie--Stastna.jpg"},
      {QDate(2025, 7, 1), "", "2025-07-01-cervenec-Beze-Jmena.jpg"},
      {QDate(2025, 12, 24), " \t ", "2025-12-24-prosinec-Beze-Jmena.jpg"},
      {QDate(2026, 1, 2), "Ľudmila Müller", "2026-01-02-leden-Ludmila-Muller.jpg"},
      // Path characters never take the name out of the chosen folder.
      {QDate(2026, 5, 6), "../a/b\\c:d*e?", "2026-05-06-kveten-..-a-b-c-d-e-.jpg"},
      // A title's dot at the end makes no second dot before the extension.
      {QDate(2026, 12, 14), "prof. MUDr. Jan Novák, DrSc.",
       "2026-12-14-prosinec-prof.-MUDr.-Jan-Novak,-DrSc.jpg"},
  };
  for (const TNameCase& c : cases)
    EXPECT_EQ(ExportJpegFileName(c.Date, QString::fromUtf8(c.Name)), QString::fromUtf8(c.Want))
        << c.Name;
}

// A kind adds "-kind" before the extension; without one, the plain name is proposed.
TEST(ExportFileName, EachKindProposesItsOwnName) {
  const QDate day(2026, 12, 14);
  const QString name = u"Eva Šťastná"_qs;
  const QString plain = ExportFileName(day, name, u"pdf");
  const QString proof = ExportFileName(day, name, u"pdf", u"nahled");
  const QString shop = ExportFileName(day, name, u"pdf", u"tiskarna");
  EXPECT_EQ(plain, u"2026-12-14-prosinec-Eva-Stastna.pdf"_qs);
  EXPECT_EQ(proof, u"2026-12-14-prosinec-Eva-Stastna-nahled.pdf"_qs);
  EXPECT_EQ(shop, u"2026-12-14-prosinec-Eva-Stastna-tiskarna.pdf"_qs);
}

TEST(PrintFileName, TheTitleAsItReadsWithOneDot) {
  // Print names keep spaces and accents, turn "/", ":" and "?" into hyphens, and do not double a
  // dot that ends the title. A title of only dots and blanks falls back to "Parte.pdf".
  const struct {
    const char* Title;
    const char* Want;
  } cases[] = {
      {"Parte prof. MUDr. Jan Novák, DrSc.", "Parte prof. MUDr. Jan Novák, DrSc.pdf"},
      {"Parte Eva Šťastná", "Parte Eva Šťastná.pdf"},
      {"Parte a/b: c?", "Parte a-b- c-.pdf"},
      {" ... ", "Parte.pdf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrintFileName(QString::fromUtf8(c.Title)), QString::fromUtf8(c.Want)) << c.Title;
}

TEST(PrintJobTitle, NameElseFileNameElseBare) {
  // The name is trimmed. A blank name falls back to the document's file name without its folder,
  // and with neither the title is just "Parte".
  EXPECT_EQ(PrintJobTitle(u" Jan Novák "_qs, u"/home/x/a.kaleno"_qs), u"Parte Jan Novák"_qs);
  EXPECT_EQ(PrintJobTitle(u"  "_qs, u"/home/x/Parte/novak.kaleno"_qs), u"Parte novak.kaleno"_qs);
  EXPECT_EQ(PrintJobTitle({}, {}), u"Parte"_qs);
}

class JpegExport : public ::testing::Test {
protected:
  // The GUI application is set up once for the suite, before any test renders.
  static void SetUpTestSuite() { EnsureGuiApplication(); }

  void SetUp() override {
    ASSERT_NO_THROW(drawer.LoadFromFile(kRenderData + QStringLiteral("notice.kaleno")));
    drawer.FTextVariables = QStringList{QStringLiteral("UDAJE.JMENO=Josef Dvořák")};
    // Pictures are loaded by their file name alone from the render data folder, whatever folder
    // the document stores for them.
    drawer.FOnImageBuffer = [](TCustomRuzozaDrawer*, TDrawObject*, const QString& aName,
                               TBitmap32& aBuffer) {
      LoadPictureFile(aBuffer, kRenderData + QFileInfo(aName).fileName(), false);
    };
  }

  TKalenoDrawer drawer;
  QTemporaryDir dir;
};

TEST_F(JpegExport, HalfThePaperLooksLikeTheSheetAndLeavesOutputMode) {
  const QString file = dir.filePath(QStringLiteral("notice.jpg"));
  // The default export is half the paper: 2100 by 2970 paper units give a 1050 by 1485 JPEG.
  // Output mode must be left afterwards, and the file must stay within the size limit.
  ASSERT_TRUE(ExportNoticeToJpeg(drawer, file));
  EXPECT_FALSE(drawer.fPrinting);
  EXPECT_LE(QFileInfo(file).size(), kExportJpegMaxKB * 1024);
  const QImage jpeg(file);
  ASSERT_EQ(jpeg.size(), QSize(1050, 1485));

  // The reference is the sheet rendered in output mode at full paper size; the mean grey
  // difference against it must stay under 3.
  drawer.InitOutputPrinting();
  drawer.RenderBuffer(2100, 2970, true);
  drawer.FinishOutputPrinting();
  EXPECT_LT(MeanGreyDifference(jpeg, drawer.Buffer().Image().copy(0, 0, 2100, 2970)), 3.0);
}

// For a print shop the whole sheet, one pixel per paper unit.
TEST_F(JpegExport, TheFullSheetIsThePapersSizeForPrinting) {
  const QString file = dir.filePath(QStringLiteral("tisk.jpg"));
  // Full gives one pixel per paper unit, 2100 by 2970.
  ASSERT_TRUE(ExportNoticeToJpeg(drawer, file, TJpegExportSize::Full));
  EXPECT_FALSE(drawer.fPrinting);
  const QImage jpeg(file);
  EXPECT_EQ(jpeg.size(), QSize(2100, 2970));
}

TEST_F(JpegExport, AFailedWriteLeavesNoFileAndAnOldOneWhole) {
  const QString missing = dir.filePath(QStringLiteral("no-such-folder/notice.jpg"));
  // The target folder does not exist, so the export fails, leaves no file behind and still leaves
  // output mode.
  EXPECT_FALSE(ExportNoticeToJpeg(drawer, missing));
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_FALSE(drawer.fPrinting);

  // With a zero inner size the export fails, and an existing file at the target must keep its old
  // bytes.
  drawer.SetInnerSize(0, 0); // nothing to render
  const QString old = dir.filePath(QStringLiteral("old.jpg"));
  {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  EXPECT_FALSE(ExportNoticeToJpeg(drawer, old));
  QFile f(old);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("old"));
}

// A printer's page: 1200 dots per inch, the painter scaled from paper units to
// them. Text, lines and pictures land where the sheet has them.
TEST_F(JpegExport, NoticeDrawnOnAHighResolutionPageLooksLikeTheSheet) {
  QImage page(1050, 1485, QImage::Format_RGB32);
  page.fill(Qt::white);
  // 1200 dots per inch divided by 0.0254 metres per inch is about 47244 dots per metre.
  page.setDotsPerMeterX(47244); // 1200 dpi
  page.setDotsPerMeterY(47244);
  {
    QPainter painter(&page);
    painter.scale(0.5, 0.5); // a transform of the caller's stays in force
    // The rectangle is in paper units; under the 0.5 scale, 2100 by 2970 fills the 1050 by 1485
    // page exactly.
    DrawNoticeOnPage(drawer, painter, QRectF(0, 0, 2100, 2970));
    // Drawing must restore the painter's transform to the caller's scale.
    EXPECT_EQ(painter.transform(), QTransform::fromScale(0.5, 0.5));
  }
  EXPECT_FALSE(drawer.fPrinting);
  drawer.InitOutputPrinting();
  drawer.RenderBuffer(2100, 2970, true);
  drawer.FinishOutputPrinting();
  EXPECT_LT(MeanGreyDifference(page, drawer.Buffer().Image().copy(0, 0, 2100, 2970)), 3.0);
}

} // namespace
