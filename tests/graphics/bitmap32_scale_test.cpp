// Drawing under a drawing scale lands where the same drawing at half the
// coordinates lands without one; thin lines thin out instead of growing; and
// large text drawn through the glyph cache matches Qt's own outlines.
#include "graphics/affine_transformation.h"
#include "graphics/bitmap32.h"
#include "graphics/glyph_cache.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

TBitmap32 Picture() {
  TBitmap32 picture(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, (x + y) % 2 ? clRed32 : clBlue32);
  picture.SetDrawMode(dmBlend);
  return picture;
}

TEST(Bitmap32Scale, DrawingAtHalfScaleMatchesHalvedCoordinates) {
  // Each case draws with coordinates multiplied by k.
  struct Case {
    const char* what;
    std::function<void(TBitmap32&, int k)> draw;
  };
  const TBitmap32 picture = Picture();
  const Case cases[] = {
      {"FillRect",
       [](TBitmap32& b, int k) { b.FillRect(QRect(5 * k, 6 * k, 10 * k, 4 * k), clRed32); }},
      {"FillRectT",
       [](TBitmap32& b, int k) { b.FillRectT(QRect(5 * k, 6 * k, 10 * k, 4 * k), 0x80FF0000u); }},
      {"polygon",
       [](TBitmap32& b, int k) {
         b.PolygonFS({QPointF(3 * k, 3 * k), QPointF(20 * k, 5 * k), QPointF(9 * k, 25 * k)},
                     clBlack32);
       }},
      {"stroke",
       [](TBitmap32& b, int k) { b.LineFS(2 * k, 20 * k, 28 * k, 4 * k, clBlack32, 2.0 * k); }},
      {"stretched picture",
       [&](TBitmap32& b, int k) { b.StretchDraw(QRect(4 * k, 4 * k, 16 * k, 12 * k), picture); }},
      // An unscaled picture measures its pixels in drawing units, so it shrinks too.
      {"unscaled picture",
       [&](TBitmap32& b, int k) {
         if (k == 1)
           b.StretchDraw(QRect(6, 2, 4, 4), picture);
         else
           b.Draw(12, 4, picture);
       }},
      {"transform",
       [&](TBitmap32& b, int k) {
         TAffineTransformation t;
         t.Scale(k, k);
         t.Translate(10 * k, 10 * k);
         Transform(b, picture, t);
       }},
      {"clip",
       [](TBitmap32& b, int k) {
         b.SetClipRect(QRect(4 * k, 4 * k, 10 * k, 10 * k));
         b.FillRect(QRect(0, 0, 30 * k, 30 * k), clGreen32);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap32 plain(32, 32), scaled(32, 32);
    plain.Clear(clWhite32);
    scaled.Clear(clWhite32);
    scaled.SetDrawScale(0.5);
    c.draw(plain, 1);
    c.draw(scaled, 2);
    int differing = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) differing += plain.Pixel(x, y) != scaled.Pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

TEST(Bitmap32Scale, ClipRectsAndThinLinesInDrawingUnits) {
  TBitmap32 b(40, 40);
  b.SetDrawScale(0.25);
  b.SetClipRect(QRect(8, 8, 40, 40));
  EXPECT_EQ(b.PixelClipRect(), QRect(2, 2, 10, 10));
  EXPECT_EQ(b.ClipRect(), QRect(8, 8, 40, 40));
  // A clip that falls between pixels covers every pixel it touches.
  b.SetClipRect(QRect(9, 9, 2, 2));
  EXPECT_EQ(b.PixelClipRect(), QRect(2, 2, 1, 1));
  b.ResetClipRect();
  EXPECT_EQ(b.ClipRect(), QRect(0, 0, 160, 160));

  // A line one unit thick is a quarter-covered pixel row, not a whole one.
  b.Clear(clWhite32);
  b.HorzLineS(0, 40, 159, clBlack32);
  EXPECT_EQ(b.Pixel(5, 10), 0xFFBFBFBFu);
  EXPECT_EQ(b.Pixel(5, 9), clWhite32);
  EXPECT_EQ(b.Pixel(5, 11), clWhite32);

  EXPECT_THROW(b.SetDrawScale(0), std::invalid_argument);
  EXPECT_THROW(b.SetDrawScale(std::nan("")), std::invalid_argument);
  TBitmap32 copy(b);
  EXPECT_EQ(copy.DrawScale(), 0.25);
}

// The glyph mask of Qt's own outline filling, drawn in one go.
QImage QtTextMask(const QFont& aFont, QSize aSize, QPointF aBaseline, const QString& aText) {
  QImage mask(aSize, QImage::Format_Alpha8);
  mask.setDotsPerMeterX(3780);
  mask.setDotsPerMeterY(3780);
  mask.fill(0);
  QPainter painter(&mask);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(aFont);
  painter.setPen(QColor(0, 0, 0, 255));
  painter.drawText(aBaseline, aText);
  return mask;
}

TEST(Bitmap32Scale, LargeTextThroughTheGlyphCacheMatchesQtAndIsReused) {
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(120);
  font.setBold(true);
  const QString name = QStringLiteral("Josef Dvořák");
  TBitmap32 b(900, 200);
  b.Clear(clWhite32);
  b.SetFont(font);
  TGlyphCache::ForThread().Clear();
  b.RenderText(20.25, 10, name, 1, clBlack32);
  const int glyphs = TGlyphCache::ForThread().Count();
  EXPECT_GE(glyphs, 10);

  const QImage device = QtTextMask(font, QSize(1, 1), {}, {});
  const QFontMetricsF metrics(font, &device);
  const QImage qt = QtTextMask(font, b.Size(), QPointF(20.25, 10 + metrics.ascent()), name);
  int inked = 0, far = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const int ours = 255 - int(b.Pixel(x, y) & 0xFF);
      const int theirs = qAlpha(qt.pixel(x, y));
      inked += theirs > 0;
      far += std::abs(ours - theirs) > 64;
    }
  EXPECT_GT(inked, 5000);
  EXPECT_LT(far, inked / 100);

  // A second line reuses the masks.
  b.RenderText(20.25, 100, name, 1, clBlack32);
  EXPECT_EQ(TGlyphCache::ForThread().Count(), glyphs);
}

} // namespace
