#include "graphics/bitmap32.h"
#include "graphics/gr32_fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// '.' white paper, '#' black ink, ',' a nearly white speck, 'o' a pale grey.
TBitmap32 FromArt(const std::vector<std::string>& aRows) {
  TBitmap32 bitmap(int(aRows[0].size()), int(aRows.size()));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      TColor32 c = clWhite32;
      switch (aRows[size_t(y)][size_t(x)]) {
      case '#':
        c = clBlack32;
        break;
      case ',':
        c = Color32(250, 250, 250);
        break;
      case 'o':
        c = Color32(200, 200, 200);
        break;
      }
      bitmap.SetPixel(x, y, c);
    }
  return bitmap;
}

// The art again, '*' where the fill changed a pixel and ' ' where it cleared one.
std::vector<std::string> Filled(const TBitmap32& aBitmap, const std::vector<std::string>& aArt) {
  const TBitmap32 before = FromArt(aArt);
  std::vector<std::string> rows = aArt;
  for (int y = 0; y < aBitmap.Height(); ++y)
    for (int x = 0; x < aBitmap.Width(); ++x) {
      const TColor32 c = aBitmap.Pixel(x, y);
      if (c == 0)
        rows[size_t(y)][size_t(x)] = ' ';
      else if (c != before.Pixel(x, y))
        rows[size_t(y)][size_t(x)] = '*';
    }
  return rows;
}

const std::vector<std::string> kArt = {
    "......#...", ".,....#...", "......#.o.", "#######...", "...#......", "...#......",
};

TFloodFillParams Red(QPoint aSeed, int aTolerance) {
  TFloodFillParams params;
  params.Seed = aSeed;
  params.NewColor = 0x0000FF; // Win colour: red
  params.Tolerance = aTolerance;
  return params;
}

} // namespace

TEST(FloodFillTest, FillsTheConnectedAreaWithinTolerance) {
  // The tolerance is also the strength: at 255 the fill colour is the new colour itself.
  TBitmap32 full = FromArt(kArt);
  EXPECT_EQ(FillCanvasFromPoint(full, Red({0, 0}, 255)), 6 * 3);
  EXPECT_EQ(Filled(full, kArt), (std::vector<std::string>{
                                    "******#...",
                                    "******#...",
                                    "******#.o.",
                                    "#######...",
                                    "...#......",
                                    "...#......",
                                }));
  EXPECT_EQ(full.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_NE(full.Pixel(1, 1), 0xFFFF0000u); // the speck is shaded towards its own colour
  EXPECT_GT(RedComponent(full.Pixel(1, 1)), 200);
  EXPECT_LT(GreenComponent(full.Pixel(1, 1)), 60);

  // At 40 the pale grey (distance 55) stays out, at 255 it joins; the ink never does.
  TBitmap32 soft = FromArt(kArt);
  FillCanvasFromPoint(soft, Red({9, 5}, 40));
  auto rows = Filled(soft, kArt);
  EXPECT_EQ(rows[2], "......#*o*");
  EXPECT_EQ(rows[5], "...#******");
  EXPECT_EQ(rows[4].substr(0, 3), "...");
  TBitmap32 hard = FromArt(kArt);
  FillCanvasFromPoint(hard, Red({9, 5}, 255));
  EXPECT_EQ(Filled(hard, kArt)[2], "......#***");

  // Tolerance 0 gives the seed's own colour as fill colour: nothing to do.
  TBitmap32 none = FromArt(kArt);
  EXPECT_EQ(FillCanvasFromPoint(none, Red({0, 0}, 0)), 0);
}

TEST(FloodFillTest, RespectsSeedColourRectangleMaskAndClearing) {
  TBitmap32 bitmap = FromArt(kArt);
  TFloodFillParams same = Red({0, 0}, 255);
  same.NewColor = 0xFFFFFF; // the seed is white already
  EXPECT_EQ(FillCanvasFromPoint(bitmap, same), 0);

  TFloodFillParams inRect = Red({9, 5}, 255);
  inRect.Rect = QRect(QPoint(7, 4), QPoint(9, 5));
  EXPECT_EQ(FillCanvasFromPoint(bitmap, inRect), 6);
  EXPECT_EQ(Filled(bitmap, kArt)[3], "#######...");

  TBitmap32 masked = FromArt(kArt);
  TBitmap32 mask(10, 6);
  mask.Clear(0xFFFFFFFFu);
  mask.FillRect(QRect(0, 1, 10, 1), 0x00000000u); // row 1 is closed off
  mask.SetPixel(0, 0, 0x80FFFFFFu);               // half strength
  FillCanvasFromPoint(masked, Red({2, 0}, 255), &mask, true);
  const auto rows = Filled(masked, kArt);
  // Pixels the walk looked at keep their colour; only those it never reached are cleared.
  EXPECT_EQ(rows[0], "******#   ");
  EXPECT_EQ(rows[1], ".,....    ");
  EXPECT_EQ(masked.Pixel(0, 0), 0xFFFF7F7Fu); // Lerp(white, red, 128)
}

TEST(FloodFillTest, MarksFormAndLargeAreasWithoutRecursion) {
  const TBitmap32 art = FromArt(kArt);
  std::vector<uint8_t> marks;
  TFloodFillParams params = Red({0, 0}, 10);
  params.NewColor = 0; // a marker colour
  EXPECT_EQ(FillMarksFromPoint(art, params, marks), 18);
  ASSERT_EQ(marks.size(), 60u);
  EXPECT_EQ(marks[0], 2);  // Rnd(0 + 1) + 1
  EXPECT_EQ(marks[11], 7); // the speck at distance 5: Rnd(5 + 1) + 1
  EXPECT_EQ(marks[6], 1);  // ink: looked at, not filled
  EXPECT_EQ(marks[59], 0); // never reached
  EXPECT_EQ(art.Pixel(0, 0), clWhite32);

  // A fill over millions of pixels must not exhaust the stack.
  TBitmap32 large(2000, 1500);
  large.Clear(clWhite32);
  EXPECT_EQ(FillCanvasFromPoint(large, Red({1000, 700}, 255)), 2000 * 1500);
  EXPECT_EQ(large.Pixel(1999, 1499), 0xFFFF0000u);
}
