// The photograph corrections: tone curves against hand-computed values, the
// level stretch from a picture's own values, the soft blur (even, wide enough
// for a scratch, reading the picture beyond the selection) and sharpening.
#include "graphics/bitmap32.h"
#include "imaging/image_filters.h"
#include "imaging/img_document.h"
#include "imaging/photo_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

int Red(TColor32 c) {
  return int((c >> 16) & 0xFF);
}

TEST(ToneCurves, BrightnessAndContrastFollowTheirCurves) {
  struct TCase {
    int Brightness, Contrast, In, Out;
  } cases[] = {
      {0, 0, 64, 64},      {255, 0, 0, 0},     {255, 0, 255, 255}, // ends stay
      {255, 0, 64, 161},                                           // 255 (64 / 255)^(1/3)
      {-255, 0, 200, 123},                                         // 255 (200 / 255)^3
      {0, 255, 100, 18},   {0, 255, 160, 255},                     // 127.5 + (v - 127.5) 4
      {0, -255, 0, 96},                                            // 127.5 - 127.5 / 4
      {128, 128, 64, 102}, // gamma 3^(-128/255), then factor 4^(128/255)
  };
  for (const TCase& c : cases) {
    const TToneCurves curves = MakeToneCurves({0, c.Brightness, c.Contrast}, {});
    EXPECT_EQ(curves.R[size_t(c.In)], c.Out) << c.Brightness << " " << c.Contrast << " " << c.In;
    EXPECT_EQ(curves(Color32(c.In, c.In, c.In, 77)), Color32(c.Out, c.Out, c.Out, 77));
  }
}

// A dull picture (values 50 ... 200) is stretched to the full range; together
// the colours keep their relation, each on its own a colour cast goes.
TEST(ToneCurves, AutomaticLevelStretchesThePicturesOwnRange) {
  TBitmap32 dull(151, 2);
  for (int x = 0; x <= 150; ++x) {
    dull.SetPixel(x, 0, Color32(50 + x, 50 + x, 50 + x));
    dull.SetPixel(x, 1, Color32(50 + x, 50 + x, 50 + x));
  }
  const TToneCurves full = MakeToneCurves({255, 0, 0}, CountTones(dull, nullptr));
  EXPECT_EQ(full.R[50], 0);
  EXPECT_EQ(full.R[200], 255);
  EXPECT_EQ(full.R[125], 128); // 127.5 rounded
  const TToneCurves half = MakeToneCurves({128, 0, 0}, CountTones(dull, nullptr));
  EXPECT_EQ(half.R[50], 25); // half way: 50 - 50 * 128 / 255

  // Red 100 ... 200, blue 20 ... 120: alike keeps the cast, apart removes it.
  TBitmap32 cast(101, 1);
  for (int x = 0; x <= 100; ++x) cast.SetPixel(x, 0, Color32(100 + x, 60 + x, 20 + x));
  const TToneCurves alike = MakeToneCurves({255, 0, 0}, CountTones(cast, nullptr));
  const TToneCurves apart = MakeToneCurves({-255, 0, 0}, CountTones(cast, nullptr));
  EXPECT_GT(alike.R[100], alike.B[20]);
  EXPECT_EQ(apart.R[100], 0);
  EXPECT_EQ(apart.B[20], 0);
  EXPECT_EQ(apart.R[200], 255);
  EXPECT_EQ(apart.B[120], 255);

  // Only the selection is counted: a black corner outside it changes nothing.
  TBitmap32 mask(151, 2);
  mask.Clear(0);
  for (int x = 10; x < 151; ++x) mask.SetPixel(x, 0, 0xFF000000u), mask.SetPixel(x, 1, 0xFF000000u);
  dull.SetPixel(0, 0, clBlack32);
  const TToneCurves masked = MakeToneCurves({255, 0, 0}, CountTones(dull, &mask));
  EXPECT_EQ(masked.R[60], 0);
  // A flat picture stays as it is.
  TBitmap32 flat(8, 8);
  flat.Clear(Color32(90, 90, 90));
  EXPECT_EQ(MakeToneCurves({255, 0, 0}, CountTones(flat, nullptr)).R[90], 90);
}

TEST(SoftBlur, EvenPictureStaysAndALineSpreadsEvenly) {
  TBitmap32 even(40, 30);
  even.Clear(Color32(37, 140, 201));
  TBitmap32 out;
  SoftBlur(even, out, 9);
  for (QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
    EXPECT_EQ(out.Pixel(p.x(), p.y()), Color32(37, 140, 201));

  TBitmap32 line(64, 8);
  line.Clear(clBlack32);
  for (int y = 0; y < 8; ++y)
    for (int x = 28; x < 36; ++x) line.SetPixel(x, y, clWhite32);
  SoftBlur(line, out, 8);
  EXPECT_EQ(out.Pixel(0, 4), clBlack32) << "beyond three radii";
  EXPECT_LT(Red(out.Pixel(31, 4)), 200);
  EXPECT_GT(Red(out.Pixel(20, 4)), 0);
  for (int d = 0; d < 30; ++d) EXPECT_EQ(out.Pixel(31 - d, 4), out.Pixel(32 + d, 4)) << d;
  EXPECT_EQ(out.Pixel(31, 0), out.Pixel(31, 7)) << "the edge rows repeat the picture";
}

// At full strength an 8 px scratch on a 12-megapixel photograph's scale
// (a grey picture here) is gone to within a few levels; the old
// "Rozmazanost" at full strength leaves it plain.
TEST(SoftBlur, FullStrengthHidesAnEightPixelScratch) {
  TBitmap32 picture(400, 60);
  picture.Clear(Color32(120, 120, 120));
  for (int y = 0; y < 60; ++y)
    for (int x = 196; x < 204; ++x) picture.SetPixel(x, y, clWhite32);
  auto deviation = [&](const TImgFilterValues& aValues) {
    TImgFilterInput input;
    input.Current = &picture;
    TBitmap32 overlay;
    ComputeFilterOverlay(overlay, aValues, input);
    return Red(overlay.Pixel(200, 30)) - 120;
  };
  TImgFilterValues soft, old;
  soft.SoftBlur = 255;
  old.Blur = 255;
  EXPECT_LE(deviation(soft), 8);
  EXPECT_GT(deviation(old), 40);
}

// The corrections change only the selection; the blur at its edge mixes
// with the picture outside it, never with the empty overlay there.
TEST(PhotoFilters, RespectTheSelectionAndReadThePictureBeyondIt) {
  TBitmap32 picture(60, 40);
  picture.Clear(Color32(128, 128, 128));
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.Selection().SetRectangle(QPointF(0, 0), QPointF(30, 40), false);
  doc.Filters.Brightness = 255;
  doc.Filters.SoftBlur = 40;
  TBitmap32 overlay;
  doc.ComputeOverlay(overlay);
  EXPECT_EQ(overlay.Pixel(45, 20), clTransparentWhite32) << "outside: the picture shows";
  const TColor32 inside = overlay.Pixel(5, 20), edge = overlay.Pixel(29, 20);
  EXPECT_EQ(inside >> 24, 0xFFu);
  EXPECT_GT(Red(inside), 180);
  EXPECT_EQ(edge >> 24, 0xFFu) << "no transparency pulled in";
  EXPECT_GT(Red(edge), 128);
  EXPECT_LT(Red(edge), Red(inside));

  // Baked, with an undo step like every filter.
  doc.ApplyFilters();
  EXPECT_GT(Red(picture.Pixel(5, 20)), 180);
  EXPECT_EQ(picture.Pixel(45, 20), Color32(128, 128, 128));
  doc.Undo();
  EXPECT_EQ(picture.Pixel(5, 20), Color32(128, 128, 128));
}

TEST(PhotoFilters, NegativeRozostreniSharpensAnEdge) {
  TBitmap32 step(40, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x)
      step.SetPixel(x, y, x < 20 ? Color32(100, 100, 100) : Color32(150, 150, 150));
  TImgFilterInput input;
  input.Current = &step;
  TImgFilterValues values;
  values.SoftBlur = -255;
  TBitmap32 overlay;
  ComputeFilterOverlay(overlay, values, input);
  EXPECT_LT(Red(overlay.Pixel(19, 5)), 100);
  EXPECT_GT(Red(overlay.Pixel(20, 5)), 150);
  EXPECT_EQ(overlay.Pixel(5, 5), Color32(100, 100, 100)) << "flat parts stay";
  EXPECT_EQ(overlay.Pixel(35, 5), Color32(150, 150, 150));
}

} // namespace
