// PDF export end to end: the file is read back with the poppler tools (page
// size, extracted text, pictures) and its rasterised page is compared with the
// picture export of the same notice.
#include "../support/image_diff.h"
#include "../support/param_names.h"
#include "../support/poppler_tool.h"
#include "document/frame.h"
#include "document/image_object.h"
#include "document/pdf_export.h"
#include "document/vector_output.h"
#include "render_test_support.h"

#include "graphics/bitmap32.h"
#include "graphics/png_io.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The notice with the values the editor would have filled in.
std::unique_ptr<TKalenoDrawer> LoadNotice(const QString& aName) {
  // The values are NAME=value strings, and the first test looks for the name and the birth date in
  // the PDF's extracted text, so those checks pass only if the variables reach the page.
  auto drawer = LoadRenderDocument(aName);
  drawer->FTextVariables = QStringList{
      QStringLiteral("UDAJE.JMENO=Josef Dvořák"), QStringLiteral("UDAJE.NAROZENI=3. března 1936"),
      QStringLiteral("UDAJE.UMRTI=11. dubna 2023"), QStringLiteral("UDAJE.VEK=87")};
  return drawer;
}

class PdfExportTest : public ::testing::Test {
protected:
  // gtest builds a new fixture for each test, so each test writes into its own temporary folder,
  // which is removed with the fixture.
  QTemporaryDir fDir;
  QString File(const QString& aName) const { return fDir.filePath(aName); }
};

TEST_F(PdfExportTest, OnePageOfExactlyThePaperSizeWithCzechText) {
  auto drawer = LoadNotice(QStringLiteral("notice.kaleno"));
  const QString pdf = File(QStringLiteral("notice.pdf"));
  ExportNoticeToPdf(*drawer, pdf, QStringLiteral("Parte"));

  QString errors;
  const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf}, &errors);
  // pdfinfo reports repaired or malformed structure on its error stream, so any output there fails
  // the test.
  EXPECT_TRUE(errors.trimmed().isEmpty()) << errors.toStdString(); // a sound file, no repairs
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
      << info.toStdString();
  // The drawer's inner size is in tenths of a millimetre, so A4 is 2100 x 2970, or 210 x 297 mm;
  // at 72/25.4 points per millimetre, 210 mm gives 595.276 pt and 297 mm gives 841.89 pt.
  EXPECT_TRUE(info.contains(QStringLiteral("595.276 x 841.89 pts (A4)"))) << info.toStdString();

  const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Josef Dvořák"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("3. března 1936"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("příbuzným"))) << text.toStdString();

  const QString fonts = RunTool(QStringLiteral("pdffonts"), {pdf});
  // mid(2) drops the two header lines of pdffonts, the column titles and the dashes, so only one
  // row per font remains.
  const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
  for (const QString& row : rows) // columns: ... emb sub uni object ID
    EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("\\syes\\s+(yes|no)\\s+yes\\s"))))
        << "font not embedded with a Unicode map: " << row.toStdString();
}

TEST_F(PdfExportTest, LandscapePaperGivesALandscapePage) {
  auto drawer = LoadNotice(QStringLiteral("notice.kaleno"));
  // Swapping the sides to 2970 x 2100 tenths of a millimetre must give a page whose width comes
  // first, 841.89 x 595.276 pt.
  drawer->SetInnerSize(2970, 2100);
  const QString pdf = File(QStringLiteral("wide.pdf"));
  ExportNoticeToPdf(*drawer, pdf);
  const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QStringLiteral("841.89 x 595.276 pts"))) << info.toStdString();
}

TEST_F(PdfExportTest, PicturesKeepTheirPixelsWithoutJpegLoss) {
  auto drawer = LoadNotice(QStringLiteral("notice.kaleno"));
  const QString pdf = File(QStringLiteral("pictures.pdf"));
  ExportNoticeToPdf(*drawer, pdf);
  const QImage photo(RenderTestData(QStringLiteral("foto.jpg")));
  ASSERT_FALSE(photo.isNull());
  const QString list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
  // pdfimages -list shows the encoding of each image, and " jpeg " there means the photo was
  // recompressed lossily.
  EXPECT_FALSE(list.contains(QStringLiteral(" jpeg "))) << list.toStdString();
  // This matches the width and height columns followed by the colour column, so the photo must be
  // stored at its full decoded size and not resampled.
  const QRegularExpression fullSize(
      QStringLiteral("\\s%1\\s+%2\\s+(rgb|gray)").arg(photo.width()).arg(photo.height()));
  EXPECT_TRUE(list.contains(fullSize))
      << "photo not at " << photo.width() << "x" << photo.height() << ":\n"
      << list.toStdString();

  // The photo's pixels come back as they were decoded.
  RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, File(QStringLiteral("img"))});
  bool found = false;
  for (const QString& name : QDir(fDir.path()).entryList({QStringLiteral("img-*.png")})) {
    const QImage image(File(name));
    // Images of other sizes belong to other pictures and are skipped; found makes sure at least
    // one full-size image was compared.
    if (image.size() != photo.size()) continue;
    found = true;
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = photo.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        worst = std::max({worst, std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))),
                          std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y))),
                          std::abs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y)))});
    // A difference of at most one level per channel still counts as lossless.
    EXPECT_LE(worst, 1);
  }
  EXPECT_TRUE(found);
}

// The pages of one output share a cache (vector_output.h): a picture drawn
// again with the same pixels is stored once, and a page drawn after another
// on the reused scratch sheets looks as it does drawn alone.
TEST_F(PdfExportTest, PagesSharingACacheStoreAPictureOnceAndLookAsDrawnAlone) {
  auto drawer = LoadNotice(QStringLiteral("notice.kaleno"));
  TImageObject* turned = nullptr;
  for (TDrawObject* item : drawer->DrawList())
    if (auto* picture = dynamic_cast<TImageObject*>(item); picture && !turned) turned = picture;
  ASSERT_NE(turned, nullptr);
  // Turned, the picture is prepared on the scratch sheets.
  turned->Angle = 20;
  // The draw lambda sets X on each call, so shifts are measured from this saved position. The
  // object keeps the last shift afterwards.
  const int x = turned->X;
  const auto draw = [&](QPainter& aPainter, int aShift, TVectorOutputCache* aCache) {
    turned->X = x + aShift;
    DrawDocumentVector(*drawer, aPainter, 0, 0, false, aCache);
  };
  // aShifts: where the turned picture stands on each page.
  const auto pdf = [&](const std::vector<int>& aShifts, bool bShared) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSizeF paper(drawer->InnerWidth() / 10.0, drawer->InnerHeight() / 10.0);
    const auto writer = OpenPdfWriter(buffer, QStringLiteral("sdílení"), paper);
    QPainter painter(writer.get());
    painter.translate(0, PdfTopShift(*writer, paper * (72.0 / 25.4)));
    // One cache serves all pages of one writer. When bShared is false, each page gets nullptr and
    // stores its pictures on its own.
    TVectorOutputCache cache;
    for (size_t i = 0; i < aShifts.size(); ++i) {
      // A new page is opened before every page but the first, so n shifts give n pages.
      if (i > 0) writer->newPage();
      draw(painter, aShifts[i], bShared ? &cache : nullptr);
    }
    painter.end();
    return bytes;
  };
  // This counts image objects by their dictionary entries in the raw PDF bytes.
  const auto images = [](const QByteArray& aPdf) { return aPdf.count("/Subtype /Image"); };
  const QByteArray one = pdf({0}, true);
  ASSERT_GT(images(one), 0);
  // Three identical pages on one cache must store no more images than a single page.
  EXPECT_EQ(images(pdf({0, 0, 0}, true)), images(one));
  // Without the cache, each of the three pages stores its own copy, giving three times the count.
  EXPECT_EQ(images(pdf({0, 0, 0}, false)), 3 * images(one));

  // The second page, after the first on the same cache, and alone.
  const auto rasterPage = [&](const QByteArray& aPdf, int aPage, const QString& aName) {
    const QString file = File(aName + QStringLiteral(".pdf"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(aPdf);
    out.close();
    const QString page = QString::number(aPage);
    // The page is rendered at 50 dpi, from page aPage to the same page. -singlefile writes
    // aName.png without a page number suffix.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), page,
             QStringLiteral("-l"), page, QStringLiteral("-singlefile"), QStringLiteral("-png"),
             file, File(aName)});
    return QImage(File(aName + QStringLiteral(".png")));
  };
  // On page 1 the picture stands at -400, and page 2 then reuses the same cache with the picture
  // at +300. Anything left over on the scratch sheets from page 1 would make this page differ from
  // the lone page at +300.
  const QImage after = rasterPage(pdf({-400, 300}, true), 2, QStringLiteral("after"));
  const QImage alone = rasterPage(pdf({300}, false), 1, QStringLiteral("alone"));
  ASSERT_FALSE(alone.isNull());
  EXPECT_EQ(after.convertToFormat(QImage::Format_RGB32),
            alone.convertToFormat(QImage::Format_RGB32));
}

// A frame line of many outlines is one band of the item's colour in the picture
// export and in the PDF alike: the overlapping antialiased outlines were once
// blended one by one into stripes of grey where the PDF was black.
TEST_F(PdfExportTest, FrameBandHasTheItemsColourInThePictureAndThePdf) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(400, 300);
  struct TCase {
    double X, Y;
    int OutSize;
    TColor32 Color;
    // The band is the run of pixels the frame's outlines cover on row 150. BandFrom and BandTo are
    // the first and last columns that lie wholly inside it, so no antialiased edge is compared.
    int BandFrom, BandTo; // columns wholly inside the band on row 150
  };
  // A negative OutSize draws the outlines inwards from the edge: the black frame at x = 20 gives
  // the band 21..29. The blue frame's left edge at 250.4 grows outwards and gives 247..250.
  const TCase cases[] = {
      {20, 20, -11, 0xFF000000u, 21, 29},    // inwards, black, as the samples have it
      {250.4, 60, 6, 0xFF1040C0u, 247, 250}, // outwards from a fractional edge
  };
  for (const TCase& c : cases) {
    auto* frame = drawer.Add<TFrame>(true);
    frame->SetBounds(c.X, c.Y, 100, 180);
    frame->Color = c.Color;
    // With InSize at 0, the band comes only from the OutSize outlines.
    frame->InSize = 0;
    frame->OutSize = c.OutSize;
  }
  const QString pdf = File(QStringLiteral("band.pdf"));
  ExportNoticeToPdf(drawer, pdf);
  // The PDF page is rasterised at exactly the sheet's pixel size, so column x of one image lies
  // over column x of the other.
  const TBitmap32 sheet = RenderSheet(drawer);
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-png"), QStringLiteral("-scale-to-x"), QString::number(sheet.Width()),
           QStringLiteral("-scale-to-y"), QString::number(sheet.Height()),
           QStringLiteral("-singlefile"), pdf, File(QStringLiteral("band"))});
  const QImage page =
      QImage(File(QStringLiteral("band.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(page.size(), sheet.Size());
  for (const TCase& c : cases) {
    // The alpha byte is masked off. Every column of the band must equal its first column exactly
    // in the picture, so a stripe of any other shade fails.
    const QRgb expected = sheet.Pixel(c.BandFrom, 150) & 0xFFFFFFu;
    for (int x = c.BandFrom; x <= c.BandTo; ++x) {
      const QRgb raster = sheet.Pixel(x, 150) & 0xFFFFFFu;
      EXPECT_EQ(raster, expected) << "picture, column " << x;
      // The PDF may differ from the picture by at most 9 in the sum of the three channel
      // differences.
      const QRgb printed = page.pixel(x, 150);
      EXPECT_LE(std::abs(qRed(printed) - qRed(raster)) +
                    std::abs(qGreen(printed) - qGreen(raster)) +
                    std::abs(qBlue(printed) - qBlue(raster)),
                9)
          << "pdf against picture, column " << x;
    }
  }
  // Column 25 lies inside the black case's band, 21..29, and must be pure black rather than grey.
  EXPECT_EQ(sheet.Pixel(25, 150) & 0xFFFFFFu, 0u); // black stays black
}

// Each fixture exported to PDF and rasterised matches the picture export.
class PdfLooksLikePictureTest : public PdfExportTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(PdfLooksLikePictureTest, RasterisedPageMatchesThePictureExport) {
  const QString name = QString::fromLatin1(GetParam());
  auto drawer = LoadNotice(name + QStringLiteral(".kaleno"));
  const QString pdf = File(name + QStringLiteral(".pdf"));
  ExportNoticeToPdf(*drawer, pdf);
  const TBitmap32 sheet = RenderSheet(*drawer);
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-png"), QStringLiteral("-scale-to-x"), QString::number(sheet.Width()),
           QStringLiteral("-scale-to-y"), QString::number(sheet.Height()),
           QStringLiteral("-singlefile"), pdf, File(QStringLiteral("page"))});
  const QImage page(File(QStringLiteral("page.png")));
  ASSERT_FALSE(page.isNull());
  ASSERT_EQ(page.size(), sheet.Size());
  QImage raster = sheet.Image().convertToFormat(QImage::Format_RGB32);
  // The rasterised PDF and the picture export must differ by less than 4.0 on average.
  const double difference = MeanGreyDifference(page, raster, 210);
  EXPECT_LT(difference, 4.0) << name.toStdString();
  // On failure, or when KALENO_KEEP_PDF_PAGES is set, both images are copied into render_failures
  // under the working directory so they can be compared by eye.
  if (difference >= 4.0 || qEnvironmentVariableIsSet("KALENO_KEEP_PDF_PAGES")) {
    QDir().mkpath(QStringLiteral("render_failures"));
    QFile::copy(File(QStringLiteral("page.png")),
                QStringLiteral("render_failures/%1_pdf_page.png").arg(name));
    raster.save(QStringLiteral("render_failures/%1_picture.png").arg(name));
  }
}

// NamedCases turns each fixture name into the test case's name.
INSTANTIATE_TEST_SUITE_P(Fixtures, PdfLooksLikePictureTest,
                         ::testing::Values("notice", "text", "frame", "cells", "pictures",
                                           "layers"),
                         NamedCases([](const char* aName) { return std::string(aName); }));

TEST_F(PdfExportTest, ExportIntoAMissingFolderThrowsAndWritesNothing) {
  auto drawer = LoadNotice(QStringLiteral("notice.kaleno"));
  const QString target = File(QStringLiteral("missing-folder/notice.pdf"));
  // The export must report the failure with std::runtime_error and leave no file, not even a
  // partial one, at the target path.
  EXPECT_THROW(ExportNoticeToPdf(*drawer, target), std::runtime_error);
  EXPECT_FALSE(QFile::exists(target));
}

} // namespace
