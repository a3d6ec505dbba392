/*
 * Each test clears a small bitmap to a known background, draws, and compares the set of changed
 * pixels with an expected set of coordinates. Touched and Block both yield ordered sets of (x, y)
 * pairs, so std::set equality checks the exact shape regardless of scan order. The cases cover
 * aliased lines and frames, antialiased fills with fill rules, clipping and blending, and the
 * rendering and measuring of Czech text.
 */
#include "graphics/bitmap32.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <functional>
#include <set>
#include <utility>

namespace {

using TPixelSet = std::set<std::pair<int, int>>;

// Pixels that differ from aBackground.
TPixelSet Touched(const TBitmap32& aBitmap, TColor32 aBackground) {
  TPixelSet result;
  for (int y = 0; y < aBitmap.Height(); ++y)
    for (int x = 0; x < aBitmap.Width(); ++x)
      if (aBitmap.Pixel(x, y) != aBackground) result.insert({x, y});
  return result;
}

// Both bounds are inclusive: Block(1, 1, 3, 1) is the three pixels (1,1), (2,1) and (3,1).
TPixelSet Block(int aLeft, int aTop, int aRight, int aBottom) {
  TPixelSet result;
  for (int y = aTop; y <= aBottom; ++y)
    for (int x = aLeft; x <= aRight; ++x) result.insert({x, y});
  return result;
}

} // namespace

TEST(Bitmap32DrawTest, AliasedLinesAndFrames) {
  struct Case {
    const char* what;
    std::function<void(TBitmap32&)> draw;
    TPixelSet want;
  };
  // LineS leaves out its end point unless the last argument is true, so the line from x 1 to 4
  // covers only x 1..3; the line from x -5 keeps only its in-bitmap part, x 0..2.
  const Case cases[] = {
      {"horizontal without last point", [](TBitmap32& b) { b.LineS(1, 1, 4, 1, clRed32); },
       Block(1, 1, 3, 1)},
      {"diagonal with last point",
       [](TBitmap32& b) { b.LineS(3, 3, 0, 0, clRed32, true); },
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"clipped at the bitmap edge", [](TBitmap32& b) { b.LineS(-5, 2, 2, 2, clRed32, true); },
       Block(0, 2, 2, 2)},
      {"frame",
       [](TBitmap32& b) { b.FrameRectS(QRect(1, 1, 3, 3), clRed32); },
       {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
      {"vertical run, reversed ends", [](TBitmap32& b) { b.VertLineS(4, 3, 1, clRed32); },
       Block(4, 1, 4, 3)},
  };
  for (const Case& c : cases) {
    TBitmap32 b(6, 5);
    b.Clear(clWhite32);
    c.draw(b);
    EXPECT_EQ(Touched(b, clWhite32), c.want) << c.what;
    // Touched only shows which pixels changed; this also requires each one to be pure red rather
    // than a blend.
    for (const auto& [x, y] : c.want) EXPECT_EQ(b.Pixel(x, y), clRed32) << c.what;
  }
}

TEST(Bitmap32DrawTest, AntialiasedShapesCoverTheirArea) {
  TBitmap32 b(10, 10);
  // A pixel-aligned band and square are covered exactly, with no fringe.
  b.Clear(clWhite32);
  b.LineFS(0, 2.5, 10, 2.5, clBlack32, 1.0);
  EXPECT_EQ(Touched(b, clWhite32), Block(0, 2, 9, 2));
  EXPECT_EQ(b.Pixel(5, 2), clBlack32);

  b.Clear(clWhite32);
  // Corners at integer coordinates 1 and 4 fully cover pixels 1..3 on each axis.
  b.PolygonFS({{1, 1}, {4, 1}, {4, 4}, {1, 4}}, clBlack32);
  EXPECT_EQ(Touched(b, clWhite32), Block(1, 1, 3, 3));
  EXPECT_EQ(b.Pixel(2, 2), clBlack32);

  // A diagonal edge gives partly covered pixels between full and empty ones.
  b.Clear(clWhite32);
  b.PolygonFS({{0, 0}, {10, 0}, {0, 10}}, clBlack32);
  EXPECT_EQ(b.Pixel(1, 1), clBlack32);
  EXPECT_EQ(b.Pixel(8, 8), clWhite32);
  // Pixel (4,5) holds x+y from 9 to 11, and the edge x+y=10 runs through its middle, so it is only
  // partly covered; alpha stays 255 because the background is opaque.
  const uint8_t edge = RedComponent(b.Pixel(4, 5)); // the diagonal crosses this pixel
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
  EXPECT_EQ(AlphaComponent(b.Pixel(4, 5)), 255);

  // Without antialiasing every pixel is all or nothing.
  b.Clear(clWhite32);
  b.PolygonFS({{0, 0}, {10, 0}, {0, 10}}, clBlack32, pfAlternate, false);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const TColor32 p = b.Pixel(x, y);
      EXPECT_TRUE(p == clBlack32 || p == clWhite32) << x << "," << y;
    }
}

TEST(Bitmap32DrawTest, ShapesBlendAndRespectTheClipRect) {
  TBitmap32 b(8, 8);
  b.Clear(clWhite32);
  b.SetClipRect(QRect(2, 2, 3, 3));
  // Half-transparent black (alpha 0x80) over white gives 255 * (1 - 128/255) = 127 per channel,
  // and only inside the clip, pixels 2..4.
  b.PolygonFS({{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 0x80000000u);
  EXPECT_EQ(Touched(b, clWhite32), Block(2, 2, 4, 4));
  EXPECT_EQ(b.Pixel(3, 3), Color32(127, 127, 127));

  // Fill rules: the inner square of two nested ones is a hole only for alternate.
  b.ResetClipRect();
  const QList<QList<QPointF>> nested = {{{0, 0}, {8, 0}, {8, 8}, {0, 8}},
                                        {{2, 2}, {6, 2}, {6, 6}, {2, 6}}};
  b.Clear(clWhite32);
  // Both squares run the same way round, so inside the inner one the winding count is 2: even,
  // hence a hole, under alternate, but non-zero, hence filled, under winding.
  b.PolyPolygonFS(nested, clBlack32, pfAlternate);
  EXPECT_EQ(b.Pixel(4, 4), clWhite32);
  EXPECT_EQ(b.Pixel(1, 1), clBlack32);
  b.Clear(clWhite32);
  b.PolyPolygonFS(nested, clBlack32, pfWinding);
  EXPECT_EQ(b.Pixel(4, 4), clBlack32);

  // A closed outline stays a ring; degenerate input draws nothing.
  b.Clear(clWhite32);
  // A stroke 2 wide centred on the edge x=1 covers x 0..2, so pixel (1,4) is inked while the
  // ring's centre is not.
  b.PolylineFS({{1, 1}, {7, 1}, {7, 7}, {1, 7}}, clBlack32, true, 2.0);
  EXPECT_EQ(b.Pixel(1, 4), clBlack32);
  EXPECT_EQ(b.Pixel(4, 4), clWhite32);
  b.Clear(clWhite32);
  // A two-point polygon has no area, and the zero-width and infinite-coordinate lines are
  // degenerate too; none of them may ink a pixel.
  b.PolygonFS({{1, 1}, {5, 5}}, clBlack32);
  b.LineFS(0, 0, 5, 5, clBlack32, 0);
  b.LineFS(0, 0, qInf(), 5, clBlack32);
  EXPECT_TRUE(Touched(b, clWhite32).empty());
}

TEST(Bitmap32DrawTest, CzechTextRendersAndMeasures) {
  const QString text = QStringLiteral("Příliš žluťoučký kůň");
  TBitmap32 b(400, 60);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(24);
  b.SetFont(font);

  const QSize extent = b.TextExtent(text);
  EXPECT_GT(b.TextWidth(text), b.TextWidth(QStringLiteral("Příliš")));
  EXPECT_GT(extent.width(), 150);
  EXPECT_LT(extent.width(), 330);
  EXPECT_GE(extent.height(), 24);
  EXPECT_LE(extent.height(), 34);

  // Level 0 must give only fully black ink, and level 1 must give some partly covered pixels.
  for (int aa : {0, 1}) {
    b.Clear(clWhite32);
    b.RenderText(10, 10, text, aa, clBlack32);
    const TPixelSet ink = Touched(b, clWhite32);
    ASSERT_GT(ink.size(), 300u) << "aa " << aa;
    bool partial = false;
    for (const auto& [x, y] : ink) {
      // Ink stays within the measured box (a pixel or two of overhang allowed).
      EXPECT_GE(x, 8);
      EXPECT_LE(x, 10 + extent.width() + 2);
      EXPECT_GE(y, 8);
      EXPECT_LE(y, 10 + extent.height() + 2);
      partial |= b.Pixel(x, y) != clBlack32;
    }
    EXPECT_EQ(partial, aa > 0) << "antialiasing only at level 1";
  }

  // Diacritics are drawn: the caron of "Ř" puts ink above the top of "R".
  auto topOfInk = [&](const QString& aText) {
    b.Clear(clWhite32);
    b.RenderText(10, 10, aText, 1, clBlack32);
    const TPixelSet ink = Touched(b, clWhite32);
    // Starting at the bitmap height lets std::min find the topmost inked row.
    int top = b.Height();
    for (const auto& [x, y] : ink) top = std::min(top, y);
    return top;
  };
  EXPECT_LT(topOfInk(QStringLiteral("Ř")), topOfInk(QStringLiteral("R")));

  // Point sizes are taken at 96 dpi: 18 pt is the 24 px font.
  TBitmap32 c;
  QFont points(QStringLiteral("Liberation Sans"));
  points.setPointSize(18);
  c.SetFont(points);
  EXPECT_EQ(c.TextWidth(text), b.TextWidth(text));
}

TEST(Bitmap32DrawTest, TextIsClippedAndSkipsInvisibleColour) {
  TBitmap32 b(200, 40);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(20);
  b.SetFont(font);
  b.Clear(clWhite32);
  // A colour with zero alpha must leave every pixel untouched.
  b.RenderText(5, 5, QStringLiteral("Kůň"), 1, 0x00000000u);
  EXPECT_TRUE(Touched(b, clWhite32).empty());
  // The text starts at x 5, so the 12-pixel-wide clip cuts it off partway through the first word.
  b.SetClipRect(QRect(0, 0, 12, 40));
  b.RenderText(5, 5, QStringLiteral("Kůň Kůň"), 1, clBlack32);
  const TPixelSet ink = Touched(b, clWhite32);
  EXPECT_FALSE(ink.empty());
  for (const auto& [x, y] : ink) EXPECT_LT(x, 12);
}
