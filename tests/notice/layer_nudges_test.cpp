// Moving and spreading one layer of a notice; the other layers stay put.
#include "notice/layer_nudges.h"

#include "document/image_object.h"
#include "document/kaleno_drawer.h"

#include <gtest/gtest.h>

namespace {

// Each item is 200 wide and 100 tall at X 100, so its centre lies 50 below aY, which the spread
// test counts on.
TImageObject* AddItem(TKalenoDrawer& aDrawer, int aLayer, double aY) {
  auto* item = aDrawer.Add<TImageObject>();
  item->LayerIndex = aLayer;
  item->SetBounds(100, aY, 200, 100);
  return item;
}

} // namespace

TEST(LayerNudges, MoveOnlyTheLayer) {
  TKalenoDrawer drawer;
  TImageObject* a = AddItem(drawer, 2, 100);
  TImageObject* b = AddItem(drawer, 2, 500);
  TImageObject* other = AddItem(drawer, 4, 100);
  // Direction 2 adds 7 to Y and direction 4 takes 3 from X, for every item of layer 2; the layer 4
  // item keeps its place.
  EXPECT_TRUE(MoveLayerByTag(drawer, 2, 2, 7));
  EXPECT_TRUE(MoveLayerByTag(drawer, 2, 4, 3));
  EXPECT_DOUBLE_EQ(a->Y, 107);
  EXPECT_DOUBLE_EQ(b->Y, 507);
  EXPECT_DOUBLE_EQ(a->X, 97);
  EXPECT_DOUBLE_EQ(other->Y, 100);
  EXPECT_DOUBLE_EQ(other->X, 100);
  EXPECT_FALSE(MoveLayerByTag(drawer, 3, 2, 7)); // no such layer
  EXPECT_FALSE(MoveLayerByTag(drawer, 2, 5, 7)); // no such direction
  // The refused calls left the layer untouched.
  EXPECT_DOUBLE_EQ(a->Y, 107);
}

TEST(LayerNudges, SpreadAndSqueezeAboutTheMiddleOfTheLayer) {
  TKalenoDrawer drawer;
  TImageObject* top = AddItem(drawer, 4, 100);    // centre 150
  TImageObject* middle = AddItem(drawer, 4, 450); // centre 500, the middle of the box
  TImageObject* bottom = AddItem(drawer, 4, 800); // centre 850
  TImageObject* other = AddItem(drawer, 2, 100);
  // The layer box spans 100 to 900, middle 500; top's centre lies 350 above it and moves out by
  // 350 × 0.04 = 14, to Y 86.
  ASSERT_TRUE(SpreadLayer(drawer, 4, kLayerSpreadFactor));
  EXPECT_NEAR(top->Y, 100 - 350 * 0.04, 0.51);
  EXPECT_NEAR(middle->Y, 450, 0.51);
  EXPECT_NEAR(bottom->Y, 800 + 350 * 0.04, 0.51);
  EXPECT_DOUBLE_EQ(other->Y, 100);
  // Squeezing works on the new distance, 364 × 0.04 ≈ 14.6, so top lands near 100.6, not exactly
  // back.
  ASSERT_TRUE(SpreadLayer(drawer, 4, -kLayerSpreadFactor));
  EXPECT_NEAR(top->Y, 100, 1.5);
  EXPECT_NEAR(bottom->Y, 800, 1.5);
  // Layer 3 holds no items.
  EXPECT_FALSE(SpreadLayer(drawer, 3, kLayerSpreadFactor));
}
