// Scratch and spot removal: a line painted across a gradient and marked by a
// repair stroke, or a spot inside a selection, is filled from the gradient
// round it; nothing else changes, the fill is one undo step, and an area too
// large is refused with the picture as it was.
#include "graphics/bitmap32.h"
#include "imaging/img_document.h"

#include "gradient_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int Channel(TColor32 c, int aShift) {
  return int((c >> aShift) & 0xFF);
}

// Largest channel difference of two colours.
int Distance(TColor32 a, TColor32 b) {
  int d = 0;
  for (int shift : {0, 8, 16, 24}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
  return d;
}

// The pixels the stroke along y = 24 from x = 8 to 56 with half-width 2 covers.
void Stroke(TImgDocument& aDoc, bool bRepair) {
  for (int x = 8; x <= 56; x += 2)
    bRepair ? aDoc.MarkRepair(QPointF(x, 24), 2) : aDoc.StampCircle(QPointF(x, 24), 2);
  aDoc.EndStroke();
}

struct TRepairFixture : ::testing::Test {
  TBitmap32 clean = Gradient(64, 48), picture = Gradient(64, 48);
  TImgDocument doc{false};
  void SetUp() override {
    doc.SetSource(&picture);
    doc.ColorRGB = clBlack32;
    doc.BrushAlpha = 255;
  }
  // Every pixel that differs from the clean gradient lies in aArea or is
  // within aTolerance of it there; outside aArea nothing differs at all.
  void ExpectHealed(const QRect& aArea, int aTolerance) {
    int changed = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const int d = Distance(picture.Pixel(x, y), clean.Pixel(x, y));
        if (!aArea.contains(x, y)) {
          ASSERT_EQ(d, 0) << x << "," << y;
        } else {
          EXPECT_LE(d, aTolerance) << x << "," << y;
          changed += d > 0;
        }
      }
    EXPECT_GT(changed, 0);
  }
};

TEST_F(TRepairFixture, AStrokeOverAScratchFillsItFromTheSurroundingsInOneUndoStep) {
  Stroke(doc, false);
  ASSERT_EQ(Distance(picture.Pixel(30, 24), clBlack32), 0);
  const TBitmap32 scratched(picture);
  const int steps = doc.UndoHistory().Count();
  Stroke(doc, true);
  ASSERT_TRUE(doc.HasRepairMarks());
  QString error;
  ASSERT_TRUE(doc.RepairMarked(&error)) << error.toStdString();
  EXPECT_FALSE(doc.HasRepairMarks());
  ExpectHealed(QRect(QPoint(5, 21), QPoint(59, 27)), 12);
  EXPECT_EQ(doc.UndoHistory().Count(), steps + 1);
  ASSERT_TRUE(doc.Undo());
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      ASSERT_EQ(picture.Pixel(x, y), scratched.Pixel(x, y)) << x << "," << y;
}

TEST_F(TRepairFixture, ASelectedSpotIsFilledAndAStrokeStopsAtTheSelection) {
  picture.FillRect(QRect(30, 10, 6, 6), clBlack32);
  doc.Selection().SetRectangle(QPointF(28, 8), QPointF(38, 18), false);
  QString error;
  ASSERT_TRUE(doc.RepairSelection(&error)) << error.toStdString();
  // The selection's mask takes its outline's pixels in part; deep inside the
  // wider area the fill strays further from a gradient (5 levels a pixel)
  // than on a thin scratch, yet far less than the spot (90 and more).
  ExpectHealed(QRect(27, 7, 12, 12), 20);

  // Outside selection mode the selection clips the repair stroke as it clips
  // a brush: the scratch outside it stays.
  doc.Selection().Clear();
  Stroke(doc, false);
  doc.Selection().SetRectangle(QPointF(0, 0), QPointF(32, 48), false);
  Stroke(doc, true);
  ASSERT_TRUE(doc.RepairMarked(&error)) << error.toStdString();
  EXPECT_LE(Distance(picture.Pixel(20, 24), clean.Pixel(20, 24)), 12);
  EXPECT_EQ(picture.Pixel(40, 24), clBlack32);
}

TEST_F(TRepairFixture, NothingMarkedOrTooMuchIsRefusedInCzechWithoutAStep) {
  QString error;
  EXPECT_FALSE(doc.RepairMarked(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("Není označeno"))) << error.toStdString();
  EXPECT_FALSE(doc.RepairSelection(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("Vyberte"))) << error.toStdString();

  TBitmap32 large(1500, 1400);
  large.Clear(clWhite32);
  doc.SetSource(&large);
  doc.Selection().SelectAll(large.Size());
  EXPECT_FALSE(doc.RepairSelection(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("menší místo"))) << error.toStdString();
  EXPECT_EQ(doc.UndoHistory().Count(), 0);
}

TEST(RepairLongStroke, AThinStrokeAcrossALargePictureCountsOnlyItsOwnPixels) {
  // The stroke's bounds hold 3 million pixels, more than a fill may take; the
  // stroke itself a few thousand.
  TBitmap32 picture(2000, 1500);
  picture.Clear(clWhite32);
  TImgDocument doc{false};
  doc.SetSource(&picture);
  for (int x = 0; x < 2000; x += 2) doc.MarkRepair(QPointF(x, x * 0.75), 1);
  doc.EndStroke();
  QString error;
  EXPECT_TRUE(doc.RepairMarked(&error)) << error.toStdString();
}

} // namespace
