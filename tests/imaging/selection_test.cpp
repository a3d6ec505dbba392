// Selection shapes, the mask, and the tools that fill and delete through it.
#include "graphics/bitmap32.h"
#include "imaging/img_document.h"
#include "imaging/selection.h"

#include <gtest/gtest.h>

namespace {

// A mask pixel counts as selected when its alpha is at least 1, so outline pixels that are only
// partly covered count as inside just as fully covered ones do.
bool Inside(const TBitmap32& aMask, int x, int y) {
  return AlphaComponent(aMask.Pixel(x, y)) >= 1;
}

TEST(Selection, EllipsePointCountIsBounded) {
  // Round(d / 8 + 16) points: a tiny ellipse has 16, a huge one at most 96.
  TImgSelection s;
  // The corners are one pixel apart, so the size term is near zero and the count falls to the
  // floor of 16.
  s.SetEllipse(QPointF(10, 10), QPointF(11, 11), false, false);
  EXPECT_EQ(s.Points().size(), 16);
  s.SetEllipse(QPointF(0, 0), QPointF(5000, 5000), true, true);
  EXPECT_EQ(s.Points().size(), 96);
  // After this call the selection reports the free-outline type rather than a shape type of its
  // own.
  EXPECT_EQ(s.Type(), pstFree);
}

TEST(Selection, RectangleSquareAndBounds) {
  TImgSelection s;
  // The last argument asks for a square. The 10x5 drag grows to 10x10 by matching the height to
  // the width, and the top-left corner stays at (2, 3).
  s.SetRectangle(QPointF(2, 3), QPointF(12, 8), true);
  EXPECT_EQ(s.Type(), pstRectangle);
  EXPECT_EQ(s.BoundsRect(), QRect(2, 3, 10, 10));
}

TEST(Selection, MaskInvertAndInvertBack) {
  TImgSelection s;
  s.SetRectangle(QPointF(5, 5), QPointF(15, 15), false);
  // The point list is kept so it can be compared after two inversions. Invert must be its own
  // inverse and give back the exact rectangle.
  const QList<QPointF> rectangle = s.Points();
  TBitmap32 mask;
  s.BuildMask(mask, QSize(20, 20));
  EXPECT_TRUE(Inside(mask, 10, 10));
  EXPECT_FALSE(Inside(mask, 1, 1));
  // Inverting over the 20x20 picture turns the rectangle into a hole. The outside pixel (1, 1)
  // becomes selected and the centre (10, 10) no longer is.
  s.Invert(QSize(20, 20));
  s.BuildMask(mask, QSize(20, 20));
  EXPECT_FALSE(Inside(mask, 10, 10)) << "the first outline is a hole";
  EXPECT_TRUE(Inside(mask, 1, 1));
  s.Invert(QSize(20, 20));
  EXPECT_EQ(s.Points(), rectangle);
}

TEST(Selection, ScalingKeepsTheCentrePointAndGrows) {
  TImgSelection s;
  // Point 2 at (5, 5) is the outline's notch and also the centre of its 0..10 bounds. Scaling
  // about that centre must leave it where it is.
  s.SetPoints({QPointF(0, 0), QPointF(10, 0), QPointF(5, 5), QPointF(10, 10), QPointF(0, 10)},
              pstFree);
  // Corner (0, 0) lies 5 units from the centre. Plain multiplication by 1.025 would move it only
  // to x = -0.125, yet the test expects x <= -1, so each side grows by at least a whole unit.
  s.Scale(1.025);
  EXPECT_EQ(s.Points()[2], QPointF(5, 5));
  EXPECT_LE(s.Points()[0].x(), -1);
  EXPECT_GE(s.Points()[3].x(), 11);
}

TEST(Selection, RectangleCornerDragKeepsItRectangular) {
  TImgSelection s;
  s.SetRectangle(QPointF(0, 0), QPointF(10, 10), false);
  // Point 2 is the corner opposite (0, 0). Dragging it to (20, 30) moves its neighbours too: point
  // 1 takes the new x and point 3 the new y, so the outline stays axis-aligned.
  s.MovePoint(2, QPointF(20, 30));
  EXPECT_EQ(s.Points()[1], QPointF(20, 0));
  EXPECT_EQ(s.Points()[3], QPointF(0, 30));
}

TEST(Selection, RaySelectionTwiceAtTheSameSpotDoesNothing) {
  TBitmap32 picture(40, 40);
  picture.Clear(clWhite32);
  picture.FillRect(QRect(10, 10, 20, 20), clBlack32);
  TImgSelection s;
  ASSERT_TRUE(s.RaySelection(picture, QPointF(20, 20), QPointF(-100, -100), 128, false, 0));
  const QRect bounds = s.BoundsRect();
  // The square covers 10..29; the bounds are checked loosely, with one pixel of slack on the left.
  EXPECT_GE(bounds.left(), 9);
  EXPECT_LE(bounds.right(), 30);
  // A second call one pixel away, with the previous spot passed as the second point, must return
  // false and change nothing.
  EXPECT_FALSE(s.RaySelection(picture, QPointF(21, 20), QPointF(20, 20), 128, false, 0));
}

TEST(Selection, FillSelectionOutlinesTheRegion) {
  TBitmap32 picture(40, 40);
  picture.Clear(clWhite32);
  picture.FillRect(QRect(10, 10, 20, 20), clBlack32);
  TImgSelection s;
  // With tolerance 20 the white border stays out of the region, so the outline hugs the black
  // square within a pixel at x = 10 and x = 30.
  ASSERT_TRUE(s.FillSelection(picture, QPointF(20, 20), QPointF(-100, -100), 20));
  const QRect bounds = s.BoundsRect();
  EXPECT_NEAR(bounds.left(), 10, 1);
  EXPECT_NEAR(bounds.right(), 30, 1);
}

// One parameter set. Name is the instance suffix, OnLayer works on a fresh layer instead of the
// base, Fill chooses filling over deleting, and Expected is the centre pixel afterwards.
struct TDeleteCase {
  const char* Name;
  bool OnLayer;
  bool Fill;
  TColor32 Expected;
};

class DeleteSelection : public testing::TestWithParam<TDeleteCase> {};

TEST_P(DeleteSelection, ChangesOnlyTheSelection) {
  const TDeleteCase& c = GetParam();
  TBitmap32 picture(20, 20);
  picture.Clear(clBlue32);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.ColorRGB = clRed32;
  doc.BrushAlpha = 255;
  if (c.OnLayer) {
    doc.RequestLayer(TImgDocument::lrAddLayer);
    // The new layer starts transparent. Clearing it to blue makes a delete visible as a change
    // from blue to transparent white.
    doc.Current().Clear(clBlue32);
  }
  doc.Selection().SetRectangle(QPointF(5, 5), QPointF(15, 15), false);
  doc.FillDeleteSelection(c.Fill);
  // Deleting gives white on the base and transparent white on a layer, and filling gives red on
  // either. The corner (1, 1) lies outside the selection and must stay blue in every case.
  EXPECT_EQ(doc.Current().Pixel(10, 10), c.Expected);
  EXPECT_EQ(doc.Current().Pixel(1, 1), clBlue32);
}

// The lambda names each instance after its case, for example
// Cases/DeleteSelection.ChangesOnlyTheSelection/DeleteOnLayer.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteSelection,
                         testing::Values(TDeleteCase{"DeleteOnBase", false, false, clWhite32},
                                         TDeleteCase{"DeleteOnLayer", true, false,
                                                     clTransparentWhite32},
                                         TDeleteCase{"FillOnBase", false, true, clRed32},
                                         TDeleteCase{"FillOnLayer", true, true, clRed32}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FloodFill, FillsTheConnectedRegionInsideTheSelection) {
  TBitmap32 picture(30, 30);
  picture.Clear(clWhite32);
  picture.FillRect(QRect(0, 15, 30, 1), clBlack32); // a wall
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.ColorRGB = clRed32;
  doc.BrushAlpha = 255;
  // The selection ends at x = 20, so the fill from (2, 2) is bounded both by that edge and by the
  // black row at y = 15.
  doc.Selection().SetRectangle(QPointF(0, 0), QPointF(20, 30), false);
  // The returned count is only expected to be positive.
  EXPECT_GT(doc.FloodFill(QPoint(2, 2)), 0);
  EXPECT_EQ(picture.Pixel(5, 5), clRed32);
  EXPECT_EQ(picture.Pixel(5, 15), clBlack32);
  EXPECT_EQ(picture.Pixel(25, 5), clWhite32) << "outside the selection";
  EXPECT_EQ(picture.Pixel(5, 20), clWhite32) << "behind the wall";
}

TEST(Brush, PaintingIsClippedToTheSelectionOutsideSelectionMode) {
  TBitmap32 picture(30, 30);
  picture.Clear(clWhite32);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.ColorRGB = clBlack32;
  doc.BrushAlpha = 255;
  // The selection covers x up to 15. The 6-wide square at (15, 15) straddles that edge, so only
  // its left part, such as x = 12, gets painted.
  doc.Selection().SetRectangle(QPointF(0, 0), QPointF(15, 30), false);
  doc.StampSquare(QPointF(15, 15), 6);
  EXPECT_EQ(picture.Pixel(12, 15), clBlack32);
  EXPECT_EQ(picture.Pixel(18, 15), clWhite32);
  // In selection mode the same stamp is not clipped and reaches x = 18.
  doc.SelectionMode = true;
  doc.StampSquare(QPointF(15, 15), 6);
  EXPECT_EQ(picture.Pixel(18, 15), clBlack32);
}

TEST(Brush, CircleIsRoundAndOriginalBrushRestores) {
  TBitmap32 picture(40, 40);
  picture.Clear(clWhite32);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.ColorRGB = clBlack32;
  doc.BrushAlpha = 255;
  doc.StampCircle(QPointF(20, 20), 10);
  doc.EndStroke();
  EXPECT_EQ(picture.Pixel(20, 20), clBlack32);
  // Pixel (11, 11) lies inside the bounding square but about 12.7 from the centre, which is beyond
  // a size-10 circle.
  EXPECT_EQ(picture.Pixel(11, 11), clWhite32) << "the corner of the square stays";
  // Alpha 255 gives master 127: each stamp mixes about half of the original back.
  for (int i = 0; i < 12; ++i) doc.StampOriginal(QPointF(20, 20), 3);
  // If about half the gap is mixed back per stamp, a 255 gap shrinks by a factor of 4096 over 12
  // stamps, to well under 15.
  EXPECT_GT(RedComponent(picture.Pixel(20, 20)), 240);
}

TEST(Mirror, SwapsColumnsWithinTheSelectionOnly) {
  TBitmap32 picture(10, 4);
  // Column x has red x * 20, so each pixel's red shows which column it came from.
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 4; ++y) picture.SetPixel(x, y, Color32(uint8_t(x * 20), 0, 0));
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.Selection().SetRectangle(QPointF(2, 0), QPointF(6, 4), false);
  // The selection spans columns 2..5, and the mirror swaps only within them: column 2 takes 5's
  // red and 5 takes 2's. Columns 0 and 8 keep their own.
  doc.Mirror(true);
  EXPECT_EQ(RedComponent(picture.Pixel(2, 1)), 5 * 20);
  EXPECT_EQ(RedComponent(picture.Pixel(5, 1)), 2 * 20);
  EXPECT_EQ(RedComponent(picture.Pixel(0, 1)), 0);
  EXPECT_EQ(RedComponent(picture.Pixel(8, 1)), 8 * 20);
}

} // namespace
