/*
 * Sets up the rendering tests' shared helpers. A global test environment is registered during
 * static initialisation, so a QGuiApplication exists before any test measures a font.
 * LoadRenderDocument and RenderTestData both resolve names against one render data folder.
 * RenderSheet must wrap RenderBuffer in InitOutputPrinting and FinishOutputPrinting before copying
 * the drawer's buffer. CompareWithReference either rewrites the reference PNG or counts the pixels
 * whose ChannelDifference exceeds the tolerance, and writes failure pictures when too many do.
 */
#include "render_test_support.h"

#include "../support/gui_application.h"

#include "graphics/picture_cache.h"
#include "graphics/png_io.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace {

// Fonts need a QGuiApplication; this one serves every test of the document
// test program.
const auto* const kRenderEnvironment =
    ::testing::AddGlobalTestEnvironment(new TGuiApplicationEnvironment("document_tests"));

} // namespace

// Compares the four 8-bit channels at shifts 0, 8, 16 and 24 and keeps the largest gap. For
// example, 0xFF000000 against 0x00000000 gives 255, from alpha alone.
int ChannelDifference(TColor32 a, TColor32 b) {
  int result = 0;
  for (int shift = 0; shift < 32; shift += 8)
    result = std::max(result, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return result;
}

QString RenderTestData(const QString& aName) {
  // The name is appended as given, so a name with a folder in it stays below render/.
  return QStringLiteral(KALENO_TEST_DATA "/render/") + aName;
}

std::unique_ptr<TKalenoDrawer> LoadRenderDocument(const QString& aName) {
  auto drawer = std::make_unique<TKalenoDrawer>();
  drawer->LoadFromFile(RenderTestData(aName));
  // Only the file-name part of the requested picture is kept, so any folder in the document's
  // image name is ignored. A picture that is not found leaves the buffer as the drawer passed it.
  drawer->FOnImageBuffer = [](TCustomRuzozaDrawer*, TDrawObject*, const QString& aImageName,
                              TBitmap32& aBuffer) {
    const QString file = RenderTestData(QFileInfo(aImageName).fileName());
    if (QFileInfo(file).isFile()) LoadPictureFile(aBuffer, file, false);
  };
  return drawer;
}

TBitmap32 RenderSheet(TCustomRuzozaDrawer& aDrawer) {
  // Output mode is switched on only around RenderBuffer. The copy below reads the buffer that this
  // render leaves behind.
  aDrawer.InitOutputPrinting();
  aDrawer.RenderBuffer(aDrawer.InnerWidth(), aDrawer.InnerHeight(), true);
  aDrawer.FinishOutputPrinting();
  TBitmap32 sheet(aDrawer.InnerWidth(), aDrawer.InnerHeight());
  // The opaque draw mode copies the buffer's pixels unchanged instead of blending them onto the
  // new sheet.
  aDrawer.Buffer().SetDrawMode(dmOpaque);
  sheet.Draw(0, 0, sheet.BoundsRect(), aDrawer.Buffer());
  return sheet;
}

::testing::AssertionResult CompareWithReference(const TBitmap32& aActual,
                                                const QString& aReferenceName, int aTolerance,
                                                double aMaxDiffering) {
  const QString referenceFile = RenderTestData(aReferenceName);
  // Only the exact value 1 switches to writing references. In that mode no comparison is made and
  // the write result alone decides success.
  if (qEnvironmentVariableIntValue("KALENO_UPDATE_RENDER_REFERENCES") == 1) {
    if (!SavePNG(referenceFile, aActual, true))
      return ::testing::AssertionFailure() << "cannot write " << referenceFile.toStdString();
    return ::testing::AssertionSuccess();
  }
  TBitmap32 reference;
  if (!LoadPNG(referenceFile, reference))
    return ::testing::AssertionFailure() << "no reference " << referenceFile.toStdString();
  // A size mismatch fails at once, because the per-pixel loop below indexes both pictures with the
  // actual picture's size.
  if (reference.Size() != aActual.Size())
    return ::testing::AssertionFailure()
           << aReferenceName.toStdString() << ": size " << aActual.Width() << "x"
           << aActual.Height() << ", reference " << reference.Width() << "x" << reference.Height();

  TBitmap32 diff(aActual.Width(), aActual.Height());
  long long differing = 0;
  int worst = 0;
  for (int y = 0; y < aActual.Height(); ++y)
    for (int x = 0; x < aActual.Width(); ++x) {
      const int d = ChannelDifference(aActual.Pixel(x, y), reference.Pixel(x, y));
      worst = std::max(worst, d);
      const bool bad = d > aTolerance;
      differing += bad;
      // In the difference picture, failing pixels are red. Other pixels keep each channel shifted
      // down by two (0..63) and raised by 0xC0, giving 192..255: black becomes 0xFFC0C0C0 and
      // white stays white.
      diff.SetPixel(x, y,
                    bad ? clRed32
                        : (0xFF000000u | ((aActual.Pixel(x, y) >> 2) & 0x3F3F3F) | 0xC0C0C0u));
    }
  // The allowance is truncated. With the default 0.002 on a 200 x 150 picture, 60 differing pixels
  // still pass and 61 fail.
  const long long allowed = (long long)(aMaxDiffering * aActual.Width() * aActual.Height());
  if (differing <= allowed) return ::testing::AssertionSuccess();

  QDir().mkpath(QStringLiteral("render_failures"));
  // baseName drops both folder and extension, so "x/notice.png" leads to
  // render_failures/notice_actual.png.
  const QString base = QStringLiteral("render_failures/") + QFileInfo(aReferenceName).baseName();
  SavePNG(base + QStringLiteral("_actual.png"), aActual, true);
  SavePNG(base + QStringLiteral("_diff.png"), diff, false);
  return ::testing::AssertionFailure()
         << aReferenceName.toStdString() << ": " << differing << " pixels differ by more than "
         << aTolerance << " (allowed " << allowed << ", worst " << worst << "); see "
         << QFileInfo(base).absoluteFilePath().toStdString() << "_actual.png / _diff.png";
}
