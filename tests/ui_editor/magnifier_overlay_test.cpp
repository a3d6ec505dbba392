// The magnifier's size and placement rules.
#include "ui/editor/magnifier_overlay.h"

#include <gtest/gtest.h>

TEST(Magnifier, SizeFollowsTheScreenAndTheWheel) {
  EXPECT_EQ(InitialZoomWindowWidth(2560), 640);
  EXPECT_EQ(ZoomWindowHeight(640), 384);
  EXPECT_EQ(InitialZoomWindowWidth(1920), 600);
  EXPECT_EQ(ZoomWindowHeight(600), 360);
  EXPECT_EQ(InitialZoomWindowWidth(2403), 600);

  struct TCase {
    int Width;
    bool TowardUser;
    int Area, Expected;
  } cases[] = {
      {600, true, 1600, 540},  // 0.9 toward the user
      {600, false, 1600, 660}, // 1.1 away
      {105, true, 1600, 100},  // not below 100
      {700, false, 1200, 600}, // not above half the area
      {300, false, 150, 100},  // a tiny area still leaves 100
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ZoomWindowWidthAfterWheel(c.Width, c.TowardUser, c.Area), c.Expected)
        << c.Width << (c.TowardUser ? " toward" : " away") << " in " << c.Area;
}

TEST(Magnifier, PlacedBesideThePointer) {
  const QSize size(600, 360);
  struct TCase {
    const char* What;
    QPoint Pointer;
    QSize Area;
    QPoint Expected;
  } cases[] = {
      {"up and left", {1000, 800}, {1600, 1000}, {368, 408}},
      {"kept inside at the left", {100, 700}, {1600, 1000}, {0, 308}},
      {"below a pointer near the top", {100, 100}, {1600, 1000}, {0, 132}},
      {"to the right edge", {300, 300}, {1600, 1000}, {1000, 0}},
      {"bottom right corner at last", {400, 200}, {1000, 800}, {400, 440}},
      // Even the corner would cover the pointer: it stays at the right edge.
      {"nowhere free", {400, 300}, {700, 500}, {100, 0}},
  };
  for (const TCase& c : cases) {
    const QRect r = ZoomWindowPlacement(c.Pointer, size, c.Area);
    EXPECT_EQ(r.topLeft(), c.Expected) << c.What;
    EXPECT_EQ(r.size(), size) << c.What;
  }
}
