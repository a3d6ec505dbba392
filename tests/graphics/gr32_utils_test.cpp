/*
 * Unit tests for the colour and bitmap utilities: channel-wise Lerp and ColorDistance, Win-colour
 * and ARGB blends, inverting, contrast and lightness, the ProcessPixels loops, and whole-bitmap
 * conversions (greyscale, paper to alpha, colour keying, content bounds, rotation). Expected
 * values are worked by hand from channel arithmetic, and several cases pin clamping, rounding and
 * draw-mode side effects.
 */
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(ColorArithmeticTest, LerpAndDistance) {
  const struct {
    TColor32 a, b;
    int w;
    TColor32 want;
  } lerps[] = {
      {0xFF000000u, 0xFFFFFFFFu, 0, 0xFF000000u},
      {0xFF000000u, 0xFFFFFFFFu, 255, 0xFFFFFFFFu}, // exact, not 254
      {0x00000000u, 0xFFFFFFFFu, 128, 0x7F7F7F7Fu}, // 255 * 128 >> 8
      {0xFFFFFFFFu, 0x00000000u, 128, 0x7F7F7F7Fu}, // -127.5 floors to -128
      {0x10203040u, 0x10203040u, 77, 0x10203040u},
      {0xFF102030u, 0xFF302010u, 64, 0xFF182028u},
      {0xFF000000u, 0xFFFFFFFFu, -5, 0xFF000000u},
      {0xFF000000u, 0xFFFFFFFFu, 300, 0xFFFFFFFFu},
  };
  for (const auto& c : lerps)
    EXPECT_EQ(Lerp(c.a, c.b, c.w), c.want)
        << std::hex << c.a << " " << c.b << " " << std::dec << c.w;

  const struct {
    TColor32 a, b;
    double want;
  } distances[] = {
      {0xFF000000u, 0xFFFFFFFFu, 254.99745},
      {0x00000000u, 0xFF000000u, 0},            // alpha does not count
      {0xFF0A0000u, 0xFF000014u, 30 * 0.33333}, // |dR| + |dB|
      {0xFF102030u, 0xFF302010u, 64 * 0.33333},
  };
  for (const auto& c : distances) EXPECT_NEAR(ColorDistance(c.a, c.b), c.want, 1e-9);
}

TEST(ColorArithmeticTest, BlendsInvertAndContrast) {
  // The weight is a percentage of B, clamped at 100 (150 gives B). 50% of red 0xFF gives 0x7F.
  EXPECT_EQ(BlendWinColors(0x000000, 0x0000FF, 50), 0x00007Fu);
  EXPECT_EQ(BlendWinColors(0x112233, 0x445566, 0), 0x112233u);
  EXPECT_EQ(BlendWinColors(0x112233, 0x445566, 150), 0x445566u);
  // Each channel is halved, 0xC8→0x64, 0x64→0x32, 0x32→0x19, and the fourth argument becomes the
  // alpha.
  EXPECT_EQ(BlendColor32(0xFF000000u, 0xFFC86432u, 50, 0x80), 0x80643219u); // 25 rounds to even
  EXPECT_EQ(InvertColor32(0x80102030u), 0x80EFDFCFu);
  // 460551 is 0x070707 and 16250871 is 0xF7F7F7: white and yellow get near-black, and dark blue
  // gets near-white.
  EXPECT_EQ(ContrastWinColor(0xFFFFFF), 460551u);
  EXPECT_EQ(ContrastWinColor(0x800000), 16250871u); // dark blue
  EXPECT_EQ(ContrastColor32(0xFFFFFF00u), 0xFF070707u);
  EXPECT_EQ(ScaleLightness(0xFF804020u, 1.0), 0xFF804020u);
  // A colour this close to white is left as it is; otherwise each RGB channel is multiplied by the
  // factor and alpha is kept.
  EXPECT_EQ(ScaleLightness(0x80FAFAFAu, 0.5), 0x80FAFAFAu); // near white is kept
  EXPECT_EQ(ScaleLightness(0x80808080u, 0.5), 0x80404040u);
  EXPECT_EQ(ScaleLightness(0xFF804020u, 0.0), 0xFF000000u);
}

TEST(PixelLoopTest, EachFormVisitsItsPixelsOnceAndWritesOnlyChanges) {
  TBitmap32 bitmap(50, 40);
  bitmap.Clear(0xFF000000u);
  // The counter is atomic so no increment is lost if the callback runs on several threads at once.
  std::atomic<int> visits{0};
  ProcessPixels(bitmap, [&](int x, int y, TColor32& p) {
    ++visits;
    p = Color32(uint8_t(x), uint8_t(y), 0);
  });
  EXPECT_EQ(visits, 50 * 40);
  EXPECT_EQ(bitmap.Pixel(49, 39), Color32(49, 39, 0));

  // Rectangle bounds are inclusive on all sides.
  visits = 0;
  // QRect(QPoint(3,5), QPoint(7,6)) includes both corner points, giving 5 columns by 2 rows.
  ProcessPixels(bitmap, QRect(QPoint(3, 5), QPoint(7, 6)), [&](int, int, TColor32& p) {
    ++visits;
    p = 0xFFFFFFFFu;
  });
  EXPECT_EQ(visits, 5 * 2);
  EXPECT_EQ(bitmap.Pixel(7, 6), 0xFFFFFFFFu);
  EXPECT_EQ(bitmap.Pixel(8, 6), Color32(8, 6, 0));
  EXPECT_EQ(bitmap.Pixel(7, 7), Color32(7, 7, 0));

  // Source to target: unchanged pixels leave the target alone.
  TBitmap32 target(50, 40);
  target.Clear(0xFF123456u);
  // The source bitmap supplies the values the callback sees; the target is written only where the
  // callback changed them, so even columns keep 0xFF123456. The two bitmaps must be the same size.
  ProcessPixels(target, bitmap, [](int x, int, TColor32& p) {
    if (x % 2) p = InvertColor32(p);
  });
  EXPECT_EQ(target.Pixel(0, 3), 0xFF123456u);
  EXPECT_EQ(target.Pixel(1, 3), InvertColor32(Color32(1, 3, 0)));
  TBitmap32 narrow(49, 40);
  EXPECT_THROW(ProcessPixels(narrow, bitmap, [](int, int, TColor32&) {}), std::invalid_argument);
}

TEST(ConversionTest, GrayScaleClampsAndKeepsAlpha) {
  TBitmap32 bitmap(3, 1);
  bitmap.SetPixel(0, 0, 0xFFFFFFFFu);
  bitmap.SetPixel(1, 0, Color32(30, 60, 90, 0x40));
  bitmap.SetPixel(2, 0, 0x00000000u);
  GrayScale(bitmap);
  EXPECT_EQ(bitmap.Pixel(0, 0), 0xFFFFFFFFu);
  // (30 + 60 + 90) / 2.97 = 60.6 rounds to 61; white gives 765 / 2.97 ≈ 257.6, clamped to 255.
  // Alpha stays as it was.
  EXPECT_EQ(bitmap.Pixel(1, 0), Color32(61, 61, 61, 0x40)); // 180 / 2.97 = 60.6
  EXPECT_EQ(bitmap.Pixel(2, 0), 0x00000000u);
}

TEST(ConversionTest, BlackWhiteAlphaTurnsPaperTransparentOnlyWhenOpaque) {
  TBitmap32 art(20, 20);
  art.Clear(clWhite32);
  art.SetPixel(5, 5, clBlack32);
  art.SetPixel(6, 5, Color32(128, 128, 128));
  // Channels averaging 254 are still treated as paper and become fully transparent.
  art.SetPixel(7, 5, Color32(254, 254, 253)); // v = 254: counts as paper
  BlackWhiteAlpha(art);
  // The conversion switches the bitmap to dmBlend so the new alpha is used when it is drawn.
  EXPECT_EQ(art.DrawMode(), dmBlend);
  EXPECT_EQ(art.Pixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(art.Pixel(5, 5), 0xFF000000u);
  EXPECT_EQ(art.Pixel(6, 5), Color32(128, 128, 128, 255 ^ 32));
  EXPECT_EQ(AlphaComponent(art.Pixel(7, 5)), 0);

  // 16 rows with their own transparency: untouched.
  TBitmap32 own(20, 20);
  own.Clear(clWhite32);
  // Sixteen rows already carrying partial alpha make the conversion leave the bitmap as it is.
  for (int y = 1; y <= 16; ++y) own.SetPixel(19, y, 0x80FFFFFFu);
  const TBitmap32 before(own);
  BlackWhiteAlpha(own);
  EXPECT_EQ(own.Pixel(0, 0), before.Pixel(0, 0));
  EXPECT_EQ(own.Pixel(5, 5), 0xFFFFFFFFu);
  // A photograph without white paper in row or column 1 keeps its pixels.
  TBitmap32 photo(20, 20);
  photo.Clear(0xFF336699u);
  BlackWhiteAlpha(photo);
  EXPECT_EQ(photo.Pixel(0, 0), 0xFF336699u);
}

TEST(ConversionTest, TransparentColourAndContentBounds) {
  TBitmap32 bitmap(10, 8);
  bitmap.Clear(0x00FFFFFFu);
  EXPECT_TRUE(ContentBounds(bitmap).isNull());
  // Only alpha above 1 counts as content, so the bounds run inclusively from (2,3) to (7,5), and a
  // fully transparent bitmap gives a null rectangle.
  bitmap.SetPixel(2, 3, 0x02000000u); // alpha 2 counts
  bitmap.SetPixel(7, 5, 0xFF000000u);
  bitmap.SetPixel(9, 7, 0x01FFFFFFu); // alpha 1 does not
  EXPECT_EQ(ContentBounds(bitmap), QRect(QPoint(2, 3), QPoint(7, 5)));

  TBitmap32 opaque(4, 4);
  opaque.Clear(0xFFFF00FFu);
  opaque.SetPixel(1, 1, 0xFF000000u);
  // Pixels matching the key get alpha 0 but keep their RGB, and the bitmap is set to dmBlend.
  MakeColorTransparent(opaque, 0xFFFF00FFu, false);
  EXPECT_EQ(opaque.Pixel(0, 0), 0x00FF00FFu);
  EXPECT_EQ(opaque.Pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(opaque.DrawMode(), dmBlend);
}

TEST(ConversionTest, RotateTurnsClockwiseAndGrows) {
  // 3 x 2: red top-left, blue bottom-right.
  TBitmap32 bitmap(3, 2);
  bitmap.Clear(clWhite32);
  bitmap.SetPixel(0, 0, clRed32);
  bitmap.SetPixel(2, 1, clBlue32);
  // Turning 90° clockwise with growing on swaps the sides to 2×3; (0,0) moves to (1,0) and (2,1)
  // to (0,2). The background colour also becomes the outer colour.
  RotateBitmap(bitmap, 90, true, false, 0xFF00FF00u);
  ASSERT_EQ(bitmap.Size(), QSize(2, 3));
  EXPECT_EQ(bitmap.Pixel(1, 0), clRed32); // top-left turns to top-right
  EXPECT_EQ(bitmap.Pixel(0, 2), clBlue32);
  EXPECT_EQ(bitmap.OuterColor(), 0xFF00FF00u);

  // Without growing the size stays and the corners uncovered by a turn show the background.
  TBitmap32 square(20, 10);
  square.Clear(clWhite32);
  // Without growing, the 20×10 picture turned a quarter leaves the left and right ends uncovered,
  // so (0,0) shows the background; the fourth argument being true sets dmTransparent.
  RotateBitmap(square, 90, false, true, 0xFF00FF00u);
  EXPECT_EQ(square.Size(), QSize(20, 10));
  EXPECT_EQ(square.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(square.Pixel(10, 5), clWhite32);
  EXPECT_EQ(square.DrawMode(), dmTransparent);

  // Drawn turned by 90 degrees into a rectangle of the turned shape: a clean quarter turn.
  TBitmap32 target(4, 6);
  target.Clear(clBlack32);
  TBitmap32 source(6, 4);
  source.Clear(clWhite32);
  source.SetPixel(0, 0, clRed32);
  // The 6×4 source is turned into the 4×6 target, so its top-left red pixel lands at the top-right
  // (3,0).
  DrawRotated(target, target.BoundsRect(), source, 90);
  EXPECT_EQ(target.Pixel(3, 0), clRed32);
  EXPECT_EQ(target.Pixel(0, 5), clWhite32);
}
