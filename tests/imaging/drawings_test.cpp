// Lines of the image editor: points, drawing and the list.
#include "graphics/bitmap32.h"
#include "imaging/drawings.h"

#include <gtest/gtest.h>

namespace {

TEST(Drawing, FindPointIndexTiesKeepTheFirst) {
  TBitmap32 owner(100, 100);
  TDrawingLine line(&owner);
  line.AddWorldPoint(10, 10);
  line.AddWorldPoint(20, 10);
  // (15, 10) lies 5 from each point, and the tie goes to index 0, while (19, 10) is nearer the
  // second point.
  EXPECT_EQ(line.FindPointIndex(QPointF(15, 10), 100, 100), 0);
  EXPECT_EQ(line.FindPointIndex(QPointF(19, 10), 100, 100), 1);
  // (50, 50) is near neither point, so no index is found.
  EXPECT_EQ(line.FindPointIndex(QPointF(50, 50), 100, 100), -1);
}

TEST(Drawing, EndUpdateNeverGoesBelowZero) {
  TDrawings list;
  // An EndUpdate with no matching BeginUpdate must leave the count at zero, or the later pair
  // would leave the list still in update.
  list.EndUpdate();
  list.BeginUpdate();
  EXPECT_TRUE(list.InUpdate());
  list.EndUpdate();
  EXPECT_FALSE(list.InUpdate());
}

TEST(Drawing, OnePointDrawsNothingAtWidthOne) {
  TBitmap32 owner(20, 20);
  owner.Clear(clWhite32);
  TDrawingLine line(&owner);
  line.AddWorldPoint(10, 10);
  // A single point gives no segment, so nothing reaches the white bitmap.
  line.Draw(owner);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(owner.Pixel(x, y), clWhite32);
}

TEST(Drawing, WideLineFollowsItsPointsAtAnySize) {
  TBitmap32 owner(100, 100);
  TDrawingLine line(&owner);
  line.SetMasterSize(6);
  line.AddWorldPoint(10, 10);
  line.AddWorldPoint(40, 10);
  line.AddWorldPoint(40, 40);
  line.SetMasterColor(clRed32);
  // Drawn onto a copy twice as large: points are fractions of the size.
  TBitmap32 big(200, 200);
  big.Clear(clWhite32);
  line.Draw(big);
  // (10, 10) and (40, 10) on the 100 x 100 owner land at (20, 20) and (80, 20) here, so (50, 20)
  // is on the first segment and (80, 50) on the second.
  EXPECT_EQ(big.Pixel(50, 20), clRed32);
  EXPECT_EQ(big.Pixel(80, 50), clRed32);
  EXPECT_EQ(big.Pixel(50, 50), clWhite32);
  EXPECT_EQ(line.OutlinePolygon(100, 100).size(), 6);
}

TEST(Drawing, ListCopiesAndNotifiesOutsideUpdates) {
  TBitmap32 owner(50, 50);
  TDrawings list;
  int changes = 0;
  list.SetOnChanged([&] { ++changes; });
  TDrawing* line = list.AddDrawing(std::make_unique<TDrawingLine>(&owner));
  line->AddWorldPoint(5, 5);
  // Adding the drawing and adding its point each notify once.
  EXPECT_EQ(changes, 2);
  list.BeginUpdate();
  line->AddWorldPoint(6, 6);
  list.EndUpdate();
  // A change inside BeginUpdate and EndUpdate notifies nothing, not even when EndUpdate closes it.
  EXPECT_EQ(changes, 2);
  auto copy = list.CreateCopy();
  line->SetWorldPoint(0, QPointF(30, 30));
  // The copy keeps 5 after the original's point moves, so it holds its own points.
  EXPECT_NEAR(copy->Item(0)->GetWorldPoint(0).x(), 5, 1e-4);
  TDrawing* found = nullptr;
  // The list also reports, through found, which drawing owns the matching point.
  EXPECT_EQ(list.FindPointIndex(&owner, QPointF(29, 30), 50, 50, found), 0);
  EXPECT_EQ(found, line);
}

} // namespace
