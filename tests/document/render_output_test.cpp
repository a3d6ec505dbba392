// Off-screen output: the render into the canvas's buffer, the PNG export, the
// thumbnail with its cache file, and what output mode changes in captions.
#include "render_test_support.h"

#include "document/frame.h"
#include "document/text_object.h"
#include "graphics/gr32_utils.h"
#include "graphics/png_io.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TFrame* AddBar(TCustomRuzozaDrawer& aDrawer, QRectF aRect, TColor32 aColor) {
  auto* bar = static_cast<TFrame*>(aDrawer.Add(TFrame::StaticClass(), true));
  bar->SetBounds(aRect.x(), aRect.y(), aRect.width(), aRect.height());
  bar->InSize = 1;
  bar->Color = aColor;
  return bar;
}

TEST(RenderOutput, RenderBufferDrawsTheSheetOnWhiteInABufferWithAMargin) {
  TKalenoDrawer drawer;
  AddBar(drawer, QRectF(2000, 2900, 100, 70), 0xFF0000FFu);
  drawer.InitOutputPrinting();
  drawer.RenderBuffer(2100, 2970, true);
  drawer.FinishOutputPrinting();
  TBitmap32& buffer = drawer.Buffer();
  EXPECT_EQ(buffer.Size(), QSize(2132, 3002));
  EXPECT_EQ(buffer.Pixel(0, 0), clWhite32);
  // Bars are drawn in their colour at 0.8 of its lightness.
  EXPECT_EQ(buffer.Pixel(2099, 2969), ScaleLightness(0xFF0000FFu, 0.8));
  EXPECT_EQ(buffer.ResamplerClassName(), QStringLiteral("TLinearResampler"));
  EXPECT_FALSE(drawer.FRendering);
  EXPECT_EQ(drawer.FAntialiasing, 0);
  EXPECT_FALSE(drawer.FIconPainting);
}

TEST(RenderOutput, PngExportIsScaledToTheAskedWidthAndReplacesTheFileWhole) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("export.png"));
  TKalenoDrawer drawer;
  AddBar(drawer, QRectF(0, 0, 1050, 2970), 0xFF000000u);
  EXPECT_TRUE(drawer.RenderToPNGFile(file, 160, false));
  TBitmap32 written;
  ASSERT_TRUE(LoadPNG(file, written));
  EXPECT_EQ(written.Size(), QSize(160, 226));
  EXPECT_EQ(written.Pixel(40, 100), clBlack32);
  EXPECT_EQ(written.Pixel(120, 100), clWhite32);

  // A transparent export keeps the empty paper transparent.
  EXPECT_TRUE(drawer.RenderToPNGFile(file, 100, true));
  ASSERT_TRUE(LoadPNG(file, written));
  EXPECT_EQ(AlphaComponent(written.Pixel(80, 70)), 0);
  EXPECT_EQ(written.Pixel(20, 70), clBlack32);

  // Nonsense sizes write nothing and keep the old file.
  EXPECT_FALSE(drawer.RenderToPNGFile(file, 0, false));
  EXPECT_TRUE(LoadPNG(file, written));
  // A target that cannot be replaced is reported.
  EXPECT_THROW(drawer.RenderToPNGFile(folder.path(), 100, false), std::runtime_error);
  // So is a read-only file, which stays as it was.
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
  QFile before(file);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray old = before.readAll();
  before.close();
  try {
    drawer.RenderToPNGFile(file, 100, false);
    ADD_FAILURE() << "replaced a read-only file";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Cannot override file ") + file);
  }
  QFile after(file);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), old);
}

TEST(RenderOutput, ThumbnailIsCachedBesideTheDesignAndReadBackLater) {
  QTemporaryDir folder;
  const QString design = folder.filePath(QStringLiteral("vzor.kaleno"));
  TKalenoDrawer drawer;
  AddBar(drawer, QRectF(0, 0, 2100, 1485), 0xFF00FF00u);
  TBitmap32 thumbnail;
  ASSERT_TRUE(drawer.DrawIcon(thumbnail, design, QSize(300, 200)));
  const QString cacheFile = folder.filePath(QStringLiteral("vzor_300_200.png"));
  ASSERT_TRUE(QFile::exists(cacheFile));
  EXPECT_EQ(thumbnail.Size(), QSize(300, 200));
  EXPECT_EQ(thumbnail.Pixel(150, 30), ScaleLightness(0xFF00FF00u, 0.8));
  EXPECT_EQ(thumbnail.Pixel(150, 170), clWhite32);

  // A later request reads the file instead of rendering (made fully opaque).
  TBitmap32 marker(300, 200);
  marker.Clear(0x400000FFu);
  ASSERT_TRUE(SavePNG(cacheFile, marker, true));
  ASSERT_TRUE(drawer.DrawIcon(thumbnail, design, QSize(300, 200)));
  EXPECT_EQ(thumbnail.Pixel(10, 10), 0xFF0000FFu);
}

TEST(RenderOutput, CaptionsShowValuesInOutputAndAsWrittenOnGreyInThumbnails) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(400, 200);
  auto* text = drawer.Add<TTextObject>(true);
  text->SetBounds(20, 20, 360, 160);
  text->PrimaryCaption = QStringLiteral("%UDAJE.JMENO%");
  text->PrimaryFont.Size = 20;
  drawer.FTextVariables << QStringLiteral("UDAJE.JMENO=Jan");

  const TBitmap32 output = RenderSheet(drawer);
  EXPECT_EQ(output.Pixel(25, 25), clWhite32);
  int inkOutput = 0;
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 200; ++y) inkOutput += output.Pixel(x, y) != clWhite32;

  TBitmap32 thumbnail;
  ASSERT_TRUE(drawer.DrawIcon(thumbnail, QString(), QSize(400, 200)));
  EXPECT_EQ(thumbnail.Pixel(25, 25), 0xFFE0E0E0u);
  int inkThumbnail = 0;
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 200; ++y) inkThumbnail += RedComponent(thumbnail.Pixel(x, y)) < 0xC0;
  // "%UDAJE.JMENO%" as written has far more ink than "Jan".
  EXPECT_GT(inkOutput, 20);
  EXPECT_GT(inkThumbnail, 3 * inkOutput);
}

TEST(RenderOutput, IconOfAnUnfittedCanvasSkipsAreasOfFourThousandUnitsOrMore) {
  TCustomRuzozaDrawer drawer; // the generic canvas is not fitted to a window
  AddBar(drawer, QRectF(0, 0, 5000, 100), 0xFF000000u);
  TBitmap32 icon(10, 10);
  icon.Clear(0xFF123456u);
  drawer.DrawIcon(icon, clWhite32, true);
  EXPECT_EQ(icon.Size(), QSize(10, 10));
  EXPECT_EQ(icon.Pixel(5, 5), 0xFF123456u);

  // A smaller area is drawn, the bitmap grown to it, the area's corner at the origin.
  TCustomRuzozaDrawer small;
  AddBar(small, QRectF(100, 100, 50, 20), 0xFF000000u);
  small.DrawIcon(icon, clWhite32, true);
  EXPECT_EQ(icon.Size(), QSize(74, 44)); // ScreenRect grown by 4 and then by 8
  EXPECT_EQ(icon.Pixel(37, 22), clBlack32);
  EXPECT_EQ(icon.Pixel(2, 2), clWhite32);
}

} // namespace
