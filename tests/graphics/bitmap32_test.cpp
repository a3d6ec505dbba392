/*
 * Unit tests for the 32-bit ARGB pixel layer: colour packing and blend arithmetic, TBitmap32
 * sizing, clipping and copying, Draw under each draw and combine mode, resampler choice and
 * stretched output, and affine Transform. Each test builds small bitmaps from literal pixel lists
 * with the helpers below, runs one operation and checks whole pictures or single pixels against
 * values worked out by hand. Clip rectangles, outer colours, draw modes and resampler names are
 * set on the bitmaps before the drawing call that uses them.
 */
#include "graphics/affine_transformation.h"
#include "graphics/bitmap32.h"
#include "graphics/resamplers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Row-major pixel list of a bitmap, for whole-picture comparisons.
std::vector<TColor32> Pixels(const TBitmap32& aBitmap) {
  // Copies Width × Height words from Bits(), so rows are taken as packed with no padding between
  // them.
  return std::vector<TColor32>(aBitmap.Bits(), aBitmap.Bits() + aBitmap.Width() * aBitmap.Height());
}

// The caller must pass exactly aWidth × aHeight pixels; std::copy does no size check, and a longer
// list would write past the bitmap.
TBitmap32 FromPixels(int aWidth, int aHeight, const std::vector<TColor32>& aPixels) {
  TBitmap32 bitmap(aWidth, aHeight);
  std::copy(aPixels.begin(), aPixels.end(), bitmap.Bits());
  return bitmap;
}

// Opaque grey, used to express the linear resampler's expected mid-tones.
TColor32 Gray(uint8_t aLevel) {
  return Color32(aLevel, aLevel, aLevel);
}

} // namespace

TEST(Color32Test, ComponentsAndPlatformColours) {
  constexpr TColor32 c = Color32(0x12, 0x34, 0x56, 0x78);
  // The packing is alpha in the top byte, then red, green and blue, so 0x78123456 holds A=0x78,
  // R=0x12, G=0x34, B=0x56.
  static_assert(c == 0x78123456u);
  EXPECT_EQ(RedComponent(c), 0x12);
  EXPECT_EQ(GreenComponent(c), 0x34);
  EXPECT_EQ(BlueComponent(c), 0x56);
  EXPECT_EQ(AlphaComponent(c), 0x78);
  EXPECT_EQ(SetAlpha(c, 0xFF), 0xFF123456u);
  // "$BBGGRR": $0000FF is red.
  EXPECT_EQ(Color32FromWinColor(0x0000FF), 0xFFFF0000u);
  // The conversion turns $BBGGRR around and forces alpha to 0xFF; the reverse conversion drops
  // alpha, as the 0x80 case shows.
  EXPECT_EQ(Color32FromWinColor(0x563412), 0xFF123456u);
  EXPECT_EQ(WinColorFromColor32(0x80123456u), 0x563412u);
}

// Each case gives a blend result and its hand-worked value; the loop prints the case name and the
// hex result when a check fails.
TEST(Color32Test, BlendArithmetic) {
  struct Case {
    const char* what;
    TColor32 got, want;
  };
  // Half red over opaque blue: red 255·128/255 ≈ 0x80, blue 255·127/255 = 0x7F. Merging two
  // half-alpha pixels gives alpha ≈ 128 + 128·127/255 = 0xC0, and the colour splits about 2:1
  // between F and B (0xAA red, 0x55 blue).
  const Case cases[] = {
      {"opaque F replaces", BlendReg(0xFF112233u, 0xFF445566u), 0xFF112233u},
      {"transparent F keeps B", BlendReg(0x00112233u, 0x80445566u), 0x80445566u},
      {"half red over blue", BlendReg(0x80FF0000u, 0xFF0000FFu), 0xFF80007Fu},
      {"master alpha halves opaque red", BlendRegEx(0xFFFF0000u, 0xFF0000FFu, 128), 0xFF80007Fu},
      {"blend alpha accumulates", BlendReg(0x80000000u, 0x00FFFFFFu), 0x807F7F7Fu},
      {"merge onto transparent keeps F's colour", MergeReg(0x80FF0000u, 0x000000FFu), 0x80FF0000u},
      {"merge weighs both alphas", MergeReg(0x80FF0000u, 0x800000FFu), 0xC0AA0055u},
      {"merge onto opaque is blend", MergeReg(0x80FF0000u, 0xFF0000FFu), 0xFF80007Fu},
      {"combine weight 0", CombineReg(0xFFFFFFFFu, 0x00000000u, 0), 0x00000000u},
      {"combine weight 255", CombineReg(0xFFFFFFFFu, 0x00000000u, 255), 0xFFFFFFFFu},
      {"combine mixes alpha too", CombineReg(0xFFFFFFFFu, 0x00000000u, 128), 0x80808080u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what << std::hex << " got " << c.got;
}

TEST(Bitmap32Test, SizeClearAndSafeAccess) {
  TBitmap32 b;
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Bits(), nullptr);
  b.SetSize(4, 3);
  // After SetSize the clip rectangle covers the whole bitmap, and new pixels are zero (transparent
  // black).
  EXPECT_EQ(b.ClipRect(), QRect(0, 0, 4, 3));
  EXPECT_THAT(Pixels(b), ::testing::Each(0u));
  b.Clear(0x80FF0000u);
  EXPECT_EQ(b.Pixel(3, 2), 0x80FF0000u);
  // The words are the QImage's ARGB32 pixels.
  EXPECT_EQ(b.Image().pixel(3, 2), 0x80FF0000u);

  b.SetOuterColor(0xFF00FF00u);
  // The clip covers only pixels (1,1) and (2,1). The safe accessors treat anything outside it,
  // including points off the bitmap, as the outer colour, and ignore writes there.
  b.SetClipRect(QRect(1, 1, 2, 1));
  EXPECT_EQ(b.PixelS(0, 0), 0xFF00FF00u);
  EXPECT_EQ(b.PixelS(-5, 99), 0xFF00FF00u);
  EXPECT_EQ(b.PixelS(1, 1), 0x80FF0000u);
  b.SetPixelS(0, 1, clWhite32);
  b.SetPixelS(2, 1, clWhite32);
  EXPECT_EQ(b.Pixel(0, 1), 0x80FF0000u);
  EXPECT_EQ(b.Pixel(2, 1), clWhite32);
  // FillRect is cut down to the clip rectangle, so a rectangle far larger than the bitmap only
  // blackens (1,1) and (2,1).
  b.FillRect(QRect(-10, -10, 100, 100), clBlack32);
  EXPECT_EQ(Pixels(b), (std::vector<TColor32>{0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u,
                                              0x80FF0000u, clBlack32, clBlack32, 0x80FF0000u,
                                              0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u}));

  // A negative side leaves the bitmap empty instead of failing, but a side above MaxBitmap32Side
  // throws.
  b.SetSize(-3, 2);
  EXPECT_TRUE(b.Empty());
  EXPECT_THROW(b.SetSize(MaxBitmap32Side + 1, 1), std::invalid_argument);
}

TEST(Bitmap32Test, CopiesAreIndependent) {
  TBitmap32 a(2, 2);
  a.Clear(clWhite32);
  a.SetDrawMode(dmBlend);
  a.SetMasterAlpha(77);
  a.SetResamplerClassName(u"TLinearResampler");
  // The copy takes the pixels and also the draw mode, master alpha and resampler name.
  TBitmap32 b(a);
  TColor32* bits = b.Bits();
  bits[0] = clBlack32;
  EXPECT_EQ(a.Pixel(0, 0), clWhite32);
  EXPECT_EQ(b.DrawMode(), dmBlend);
  EXPECT_EQ(b.MasterAlpha(), 77);
  EXPECT_EQ(b.ResamplerClassName(), "TLinearResampler");

  // Image() handed out and kept by Qt code must not see later writes either.
  const QImage kept = a.Image();
  a.SetPixel(1, 1, clBlack32);
  EXPECT_EQ(kept.pixel(1, 1), clWhite32);
}

// One source pixel drawn onto one target pixel under each draw mode.
TEST(Bitmap32Test, DrawModes) {
  struct Case {
    const char* what;
    TDrawMode mode;
    TCombineMode combine;
    uint8_t master;
    TColor32 src, dst, want;
  };
  // The source's outer colour is green 0xFF00FF00 in every case; only dmTransparent uses it, as
  // the key colour to skip. dmOpaque ignores master alpha (10 here) and copies the source's alpha
  // 0x40 unchanged, while master alpha 128 on opaque red gives the same result as a half-alpha red
  // pixel.
  const Case cases[] = {
      {"opaque copies alpha as it is", dmOpaque, cmBlend, 10, 0x40FF0000u, 0xFF0000FFu,
       0x40FF0000u},
      {"blend", dmBlend, cmBlend, 255, 0x80FF0000u, 0xFF0000FFu, 0xFF80007Fu},
      {"blend with master alpha", dmBlend, cmBlend, 128, 0xFFFF0000u, 0xFF0000FFu, 0xFF80007Fu},
      {"master alpha 0 draws nothing", dmBlend, cmBlend, 0, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu},
      {"merge onto transparent", dmBlend, cmMerge, 255, 0x80FF0000u, 0x00FFFFFFu, 0x80FF0000u},
      {"transparent mode skips the outer colour", dmTransparent, cmBlend, 255, 0xFF00FF00u,
       0xFF0000FFu, 0xFF0000FFu},
      {"transparent mode copies other pixels", dmTransparent, cmBlend, 255, 0x10FF0000u,
       0xFF0000FFu, 0x10FF0000u},
  };
  for (const Case& c : cases) {
    TBitmap32 src(1, 1), dst(1, 1);
    src.Clear(c.src);
    src.SetDrawMode(c.mode);
    src.SetCombineMode(c.combine);
    src.SetMasterAlpha(c.master);
    src.SetOuterColor(0xFF00FF00u);
    dst.Clear(c.dst);
    dst.Draw(0, 0, src);
    EXPECT_EQ(dst.Pixel(0, 0), c.want) << c.what << std::hex << " got " << dst.Pixel(0, 0);
  }
}

TEST(Bitmap32Test, CustomCombineGetsSourceTargetAndMasterAlpha) {
  TBitmap32 src(2, 1), dst(2, 1);
  src.SetPixel(0, 0, 0xFF000010u);
  src.SetPixel(1, 0, 0);
  dst.Clear(0xFF000100u);
  src.SetDrawMode(dmCustom);
  src.SetMasterAlpha(42);
  std::vector<uint32_t> masters;
  // The handler gets each source pixel F, the target pixel B by reference, and the source's master
  // alpha M. It is called once per pixel, even for the zero pixel, which is why masters holds two
  // entries.
  src.SetOnPixelCombine([&](TColor32 F, TColor32& B, uint32_t M) {
    masters.push_back(M);
    if (F != 0) B += F & 0x00FFFFFFu; // leave the target alone for empty source pixels
  });
  dst.Draw(0, 0, src);
  // 0xFF000100 + 0x000010 = 0xFF000110; the zero source pixel leaves (1,0) as it was.
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF000110u);
  EXPECT_EQ(dst.Pixel(1, 0), 0xFF000100u);
  EXPECT_EQ(masters, (std::vector<uint32_t>{42, 42}));

  // With an empty handler a dmCustom draw writes nothing, so the pixel keeps the 0x110 from the
  // first draw.
  src.SetOnPixelCombine({}); // no handler: nothing drawn
  dst.Draw(0, 0, src);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF000110u);
}

TEST(Bitmap32Test, DrawIsClippedOnBothSides) {
  // Source 3x2 with distinct pixels, drawn partly off the target and through
  // the target's clip rectangle.
  const TBitmap32 src = FromPixels(3, 2, {1, 2, 3, 4, 5, 6});
  TBitmap32 dst(4, 3);
  dst.Clear(9);
  // Source row 0 lands on target row 1 at x = -1..1, so only 2 and 3 appear, at x 0 and 1; row 1
  // gives 5 and 6 on target row 2.
  dst.Draw(-1, 1, src); // column 0 of the source falls off the left edge
  EXPECT_EQ(Pixels(dst), (std::vector<TColor32>{9, 9, 9, 9, 2, 3, 9, 9, 5, 6, 9, 9}));

  dst.Clear(9);
  dst.SetClipRect(QRect(2, 0, 2, 2));
  // Drawn at x = 1, source column 0 falls on target column 1, outside the clip (columns 2–3), so
  // only columns 1 and 2 of the source appear.
  dst.Draw(1, 0, QRect(0, 0, 3, 2), src);
  EXPECT_EQ(Pixels(dst), (std::vector<TColor32>{9, 9, 2, 3, 9, 9, 5, 6, 9, 9, 9, 9}));

  // A source rectangle reaching outside the source draws only what exists.
  dst.ResetClipRect();
  dst.Clear(9);
  // QRect(1,1,5,5) meets the 3×2 source only at (1,1)-(2,1), so 5 and 6 are drawn at the target's
  // top-left.
  dst.Draw(0, 0, QRect(1, 1, 5, 5), src);
  EXPECT_EQ(Pixels(dst), (std::vector<TColor32>{5, 6, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
}

// Names are matched after trimming and without regard to case. An unknown name throws, and a
// failed set leaves the bitmap's resampler (by default TNearestResampler) as it was.
TEST(ResamplerTest, ChosenByClassName) {
  for (const QString& name : ResamplerClassNames())
    EXPECT_EQ(CreateResampler(name)->ClassName(), name);
  EXPECT_EQ(CreateResampler(u" tdraftresampler ")->ClassName(), "TDraftResampler");
  EXPECT_THROW(CreateResampler(u"TKernelResampler"), std::invalid_argument);
  TBitmap32 b;
  EXPECT_EQ(b.ResamplerClassName(), "TNearestResampler");
  EXPECT_THROW(b.SetResamplerClassName(u""), std::invalid_argument);
  EXPECT_EQ(b.ResamplerClassName(), "TNearestResampler");
}

TEST(ResamplerTest, StretchedResults) {
  struct Case {
    const char* resampler;
    int srcW, srcH;
    std::vector<TColor32> src;
    int dstW, dstH;
    std::vector<TColor32> want;
  };
  const TColor32 K = clBlack32, W = clWhite32, R = clRed32, T = 0;
  // Nearest 4→2: target centres 0.5 and 1.5 map to source 1 and 3, giving W and T. Linear:
  // 0.25·255 = 63.75 → 64 and 0.75·255 = 191.25 → 191, with edge centres clamped to the end
  // pixels. Draft shrinking averages 2×2 blocks: K,W,W,K gives 127.5 → 128, and R,R,T,T gives red
  // at alpha 0x80. Draft enlarging matches linear.
  const Case cases[] = {
      {"TNearestResampler", 2, 1, {K, W}, 4, 2, {K, K, W, W, K, K, W, W}},
      {"TNearestResampler", 4, 1, {K, W, R, T}, 2, 1, {W, T}},
      // Centres of 4 target pixels fall at -0.25, 0.25, 0.75, 1.25 source pixels.
      {"TLinearResampler", 2, 1, {K, W}, 4, 1, {K, Gray(64), Gray(191), W}},
      // Transparent neighbours lower the alpha but do not darken the colour.
      {"TLinearResampler", 2, 1, {T, R}, 4, 1, {T, 0x40FF0000u, 0xBFFF0000u, R}},
      {"TDraftResampler", 4, 2, {K, W, R, R, W, K, T, T}, 2, 1, {Gray(128), 0x80FF0000u}},
      {"TDraftResampler", 2, 1, {K, W}, 4, 1, {K, Gray(64), Gray(191), W}},
  };
  for (const Case& c : cases) {
    TBitmap32 src = FromPixels(c.srcW, c.srcH, c.src);
    src.SetResamplerClassName(QString::fromLatin1(c.resampler));
    TBitmap32 dst(c.dstW, c.dstH);
    dst.StretchDraw(dst.BoundsRect(), src);
    EXPECT_EQ(Pixels(dst), c.want)
        << c.resampler << " " << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH;
  }
}

TEST(ResamplerTest, StretchIntoClippedPartOfTarget) {
  // 2x2 enlarged 2x into (1,1)-(4,4) of a 6x6 target whose clip cuts the last column.
  TBitmap32 src = FromPixels(2, 2, {1, 2, 3, 4});
  TBitmap32 dst(6, 6);
  dst.SetClipRect(QRect(0, 0, 4, 6));
  // QRect(1,1,4,4) spans columns 1–4 and the clip ends at column 3, so the doubled right column of
  // source pixels 2 and 4 shows once and column 4 stays 0.
  dst.Draw(QRect(1, 1, 4, 4), src.BoundsRect(), src);
  EXPECT_EQ(Pixels(dst), (std::vector<TColor32>{0, 0, 0, 0, 0, 0, //
                                                0, 1, 1, 2, 0, 0, //
                                                0, 1, 1, 2, 0, 0, //
                                                0, 3, 3, 4, 0, 0, //
                                                0, 3, 3, 4, 0, 0, //
                                                0, 0, 0, 0, 0, 0}));
}

TEST(TransformTest, QuarterTurnsAndMirror) {
  // Source pixel (x, y) holds 0xFF0000yx.
  TBitmap32 src(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.SetPixel(x, y, 0xFF000000u | TColor32(y << 4 | x));
  struct Case {
    const char* what;
    TAffineTransformation t;
    int dstW, dstH;
    // Target position of source pixel (x, y).
    QPoint (*where)(int x, int y);
  };
  TAffineTransformation turn90, turn180, mirror;
  // Centre (x+0.5, y+0.5) goes to (y+0.5, 2.5−x) once translated by (0,3), which is the centre of
  // target pixel (y, 2−x). As every centre lands on a centre, nearest and linear resampling both
  // copy pixels exactly.
  turn90.Rotate(0, 0, 90); // counter-clockwise on screen
  turn90.Translate(0, 3);
  turn180.Rotate(0, 0, 180);
  turn180.Translate(3, 2);
  // Scaling x by −1 about x = 1.5 maps x to 3 − x, so centre x+0.5 lands on 2.5 − x.
  mirror.Scale(-1, 1, 1.5, 0);
  const Case cases[] = {
      {"90", turn90, 2, 3, [](int x, int y) { return QPoint(y, 2 - x); }},
      {"180", turn180, 3, 2, [](int x, int y) { return QPoint(2 - x, 1 - y); }},
      {"mirror", mirror, 3, 2, [](int x, int y) { return QPoint(2 - x, y); }},
  };
  for (const char* resampler : {"TNearestResampler", "TLinearResampler"}) {
    src.SetResamplerClassName(QString::fromLatin1(resampler));
    for (const Case& c : cases) {
      TBitmap32 dst(c.dstW, c.dstH);
      dst.Clear(0x12345678u);
      Transform(dst, src, c.t);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
          const QPoint p = c.where(x, y);
          EXPECT_EQ(dst.Pixel(p.x(), p.y()), src.Pixel(x, y))
              << resampler << " " << c.what << " source " << x << "," << y;
        }
    }
  }
}

TEST(TransformTest, LeavesTargetOutsideTheTurnedPictureAlone) {
  TBitmap32 src(4, 4);
  src.Clear(clRed32);
  TBitmap32 dst(12, 12);
  dst.Clear(clBlue32);
  TAffineTransformation t;
  // The source centre (2,2) turns in place and moves to (6,6); the 4×4 square becomes a diamond
  // that does not reach (4,4).
  t.Rotate(2, 2, 45);
  t.Translate(4, 4);
  Transform(dst, src, t);
  EXPECT_EQ(dst.Pixel(6, 6), clRed32);  // the centre
  EXPECT_EQ(dst.Pixel(4, 4), clBlue32); // a corner the diamond does not reach
  EXPECT_EQ(dst.Pixel(0, 0), clBlue32);
  int red = 0;
  for (TColor32 p : Pixels(dst)) red += p == clRed32;
  // Resampling along the diamond's edges makes the count of fully red pixels approximate, hence
  // the tolerance of 4 around the 16 source pixels.
  EXPECT_NEAR(red, 16, 4); // the area is kept

  TAffineTransformation flat;
  flat.Scale(0, 1);
  EXPECT_FALSE(flat.IsInvertible());
  // Scaling x by 0 flattens the plane, so there is no inverse; Inverse throws, but Transform
  // returns without drawing.
  EXPECT_THROW(flat.Inverse(), std::domain_error);
  Transform(dst, src, flat); // draws nothing rather than failing
}

// Odd rectangles from callers (empty, inverted, far off, enormous) must neither
// crash nor write outside the target; run under the sanitizer build.
TEST(ResamplerTest, OddRectanglesStayInside) {
  // Empty, zero-width, inverted, far off and huge rectangles, including one whose sides near the
  // int range.
  const QRect rects[] = {QRect(),
                         QRect(0, 0, 0, 5),
                         QRect(5, 5, -3, -3),
                         QRect(-1000000, -1000000, 10, 10),
                         QRect(3, 3, 1, 1),
                         QRect(-2, -2, 1000000, 3),
                         QRect(-1000000000, -1000000000, 2000000000, 2000000000)};
  TBitmap32 src(5, 4);
  src.Clear(clRed32);
  for (const char* resampler : {"TNearestResampler", "TDraftResampler", "TLinearResampler"}) {
    src.SetResamplerClassName(QString::fromLatin1(resampler));
    for (const QRect& dstRect : rects)
      for (const QRect& srcRect : rects) {
        TBitmap32 dst(6, 6);
        dst.SetClipRect(QRect(1, 1, 4, 4));
        // Both Draw overloads are run for every pair; the border ring outside the clip (1,1,4,4)
        // must stay zero.
        dst.Draw(dstRect, srcRect, src);
        dst.Draw(dstRect.left(), dstRect.top(), srcRect, src);
        for (int i = 0; i < 6; ++i) {
          EXPECT_EQ(dst.Pixel(i, 0), 0u);
          EXPECT_EQ(dst.Pixel(0, i), 0u);
          EXPECT_EQ(dst.Pixel(i, 5), 0u);
          EXPECT_EQ(dst.Pixel(5, i), 0u);
        }
      }
  }
}

// The run of covered pixels per row is computed, not tested per pixel: check it
// never reaches past the clip rectangle for assorted turns and scales.
TEST(TransformTest, WritesOnlyInsideTheClipRect) {
  TBitmap32 src(7, 5);
  src.Clear(clRed32);
  for (const char* resampler : {"TNearestResampler", "TLinearResampler"}) {
    src.SetResamplerClassName(QString::fromLatin1(resampler));
    for (double angle : {0.0, 13.0, 45.0, 90.0, 180.0, 271.5, -30.0})
      for (double scale : {0.3, 1.0, 2.7}) {
        TBitmap32 dst(12, 12);
        dst.SetClipRect(QRect(2, 2, 8, 8));
        TAffineTransformation t;
        t.Scale(scale, scale);
        // The order is scale, then a turn about (3,3), then a shift of (2,2), for every mix of
        // angle and scale.
        t.Rotate(3, 3, angle);
        t.Translate(2, 2);
        Transform(dst, src, t);
        int inside = 0;
        for (int y = 0; y < 12; ++y)
          for (int x = 0; x < 12; ++x) {
            // The clip (2,2,8,8) covers columns and rows 2–9, so any index below 2 or from 10 up
            // is outside.
            const bool clipped = x < 2 || y < 2 || x >= 10 || y >= 10;
            if (clipped)
              EXPECT_EQ(dst.Pixel(x, y), 0u) << angle << " " << scale << " at " << x << "," << y;
            else
              inside += dst.Pixel(x, y) != 0;
          }
        // A non-zero count inside the clip shows the transform drew something, so the zero border
        // is not just an empty result.
        EXPECT_GT(inside, 0) << angle << " " << scale;
      }
  }
}
