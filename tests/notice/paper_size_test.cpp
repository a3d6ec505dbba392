// Turning the paper: items keep their edges at the same fractions of the paper,
// to three decimals, and nothing changes for a refused size.
#include "notice/paper_size.h"

#include "../support/param_names.h"

#include "document/draw_object.h"
#include "document/kaleno_drawer.h"

#include <gtest/gtest.h>

namespace {

// Expected values are three-decimal fractions of upright A4 times the landscape side, e.g. X 1900
// / 2100 = 0.9048 gives 0.905, so WantX is 2970 * 0.905.
struct TItemCase {
  const char* What;
  double X, Y, Width, Height;                 // on A4 upright
  double WantX, WantY, WantRight, WantBottom; // on A4 landscape
};

class PaperSize : public ::testing::TestWithParam<TItemCase> {};

// Moving is on, since the last argument is true; the 1e-9 tolerance holds because the expected
// edges already carry the rounding to three decimals.
TEST_P(PaperSize, UprightToLandscapeKeepsTheEdgesFractions) {
  const TItemCase& c = GetParam();
  TKalenoDrawer drawer;
  drawer.SetInnerSize(2100, 2970);
  TDrawObject* item = drawer.Add(TDrawObject::StaticClass());
  item->SetBounds(c.X, c.Y, c.Width, c.Height);
  ForceDrawerPaperSize(drawer, 2970, 2100, true);
  EXPECT_EQ(drawer.InnerWidth(), 2970);
  EXPECT_EQ(drawer.InnerHeight(), 2100);
  EXPECT_NEAR(item->X, c.WantX, 1e-9) << c.What;
  EXPECT_NEAR(item->Y, c.WantY, 1e-9) << c.What;
  EXPECT_NEAR(item->GetRight(), c.WantRight, 1e-9) << c.What;
  EXPECT_NEAR(item->GetBottom(), c.WantBottom, 1e-9) << c.What;
}

// In the last case -210 / 2100 = -0.1 and the bottom 3267 / 2970 = 1.1, so fractions outside zero
// to one are kept, not clamped.
INSTANTIATE_TEST_SUITE_P(Items, PaperSize,
                         ::testing::Values(
                             // right edge 2100 of 2100 -> 1.000 of 2970
                             TItemCase{"at the right edge", 1900, 100, 200, 100, 2970 * 0.905,
                                       2100 * 0.034, 2970, 2100 * 0.067},
                             TItemCase{"the whole paper", 0, 0, 2100, 2970, 0, 0, 2970, 2100},
                             // 123.4 / 2100 = 0.05876 -> 0.059; 1234.5 / 2970 = 0.41566 -> 0.416
                             TItemCase{"fractions rounded to three decimals", 123.4, 1234.5, 100,
                                       100, 2970 * 0.059, 2100 * 0.416, 2970 * 0.106, 2100 * 0.449},
                             TItemCase{"partly off the paper", -210, 2673, 420, 594, 2970 * -0.1,
                                       2100 * 0.9, 2970 * 0.1, 2100 * 1.1}),
                         NamedCases([](const TItemCase& c) { return std::string(c.What); }));

// Each edge is rounded twice: X 17.3 gives 0.008, i.e. 23.76 on landscape, and back 0.008 again,
// i.e. 16.8, off by 0.5 where 2.1 is allowed.
TEST(PaperSizeRoundTrip, PositionsSurviveToAThousandthOfThePaper) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(2100, 2970);
  const double positions[][4] = {
      {0, 0, 2100, 2970}, {17.3, 999.9, 400, 80}, {1050, 1485, 1049.5, 1484.5}, {2099, 1, 1, 2968}};
  std::vector<TDrawObject*> items;
  for (const auto& p : positions) {
    items.push_back(drawer.Add(TDrawObject::StaticClass()));
    items.back()->SetBounds(p[0], p[1], p[2], p[3]);
  }
  ForceDrawerPaperSize(drawer, 2970, 2100, true);
  ForceDrawerPaperSize(drawer, 2100, 2970, true);
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& p = positions[i];
    // Two roundings to half a thousandth each.
    EXPECT_NEAR(items[i]->X, p[0], 2100 * 0.001) << i;
    EXPECT_NEAR(items[i]->Y, p[1], 2970 * 0.001) << i;
    EXPECT_NEAR(items[i]->GetRight(), p[0] + p[2], 2100 * 0.001) << i;
    EXPECT_NEAR(items[i]->GetBottom(), p[1] + p[3], 2970 * 0.001) << i;
  }
}

// With moving off only the paper changes, so the right edge keeps its absolute value 2100.
TEST(PaperSizeOptions, WithoutMovingItemsStayAndTheSizeHookMakesTheChange) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(2100, 2970);
  TDrawObject* item = drawer.Add(TDrawObject::StaticClass());
  item->SetBounds(1900, 100, 200, 100);
  ForceDrawerPaperSize(drawer, 2970, 2100, false);
  EXPECT_EQ(drawer.InnerWidth(), 2970);
  EXPECT_DOUBLE_EQ(item->GetRight(), 2100);

  // The hook may settle on another size than asked; items follow what it made.
  int calls = 0;
  // The hook sees the requested size once and sets 1000 by 1000; the right edge fraction 0.707 is
  // then applied to that width, giving 707.
  ForceDrawerPaperSize(drawer, 2100, 2970, true, [&](int aWidth, int aHeight) {
    ++calls;
    EXPECT_EQ(aWidth, 2100);
    EXPECT_EQ(aHeight, 2970);
    drawer.SetInnerSize(1000, 1000);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(item->GetRight(), 1000 * 0.707, 1e-9); // 2100 / 2970
  // The drawer must not stay updating after a call that ran a hook.
  EXPECT_FALSE(drawer.IsUpdating());
}

// A zero width and a negative height each throw invalid_argument, with the paper, the item and the
// updating state left as before.
TEST(PaperSizeOptions, RefusedSizeChangesNothing) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(2100, 2970);
  TDrawObject* item = drawer.Add(TDrawObject::StaticClass());
  item->SetBounds(10, 20, 30, 40);
  for (auto [w, h] : {std::pair{0, 2970}, {2100, -5}}) {
    EXPECT_THROW(ForceDrawerPaperSize(drawer, w, h, true), std::invalid_argument);
    EXPECT_EQ(drawer.InnerWidth(), 2100);
    EXPECT_EQ(drawer.InnerHeight(), 2970);
    EXPECT_DOUBLE_EQ(item->X, 10);
    EXPECT_DOUBLE_EQ(item->GetBottom(), 60);
    EXPECT_FALSE(drawer.IsUpdating());
  }
}

TEST(PaperRatioText, WritesThreeDecimalsAndReadsOnlyItsOwnForm) {
  TDrawObject item;
  item.SetBounds(1900, 0, 200, 198);
  EXPECT_EQ(PaperRatioText(item, 2100, 2970), QStringLiteral("0.905x0.000|1.000x0.067"));
  for (const char* bad : {"", "0.5x0.5|1x1", "0.5x0.5", "a.bxc.d|e.fxg.h", "0.5x0.5|1.0x1.0|"}) {
    EXPECT_FALSE(ApplyPaperRatioText(item, QString::fromLatin1(bad), 100, 100)) << bad;
    EXPECT_DOUBLE_EQ(item.X, 1900) << bad;
  }
  // Edges are fractions times the given size: left -100, top 500, right 500, bottom 2000, hence
  // width 600 and height 1500.
  ASSERT_TRUE(ApplyPaperRatioText(item, u"-0.100x0.250|0.500x1.000", 1000, 2000));
  EXPECT_DOUBLE_EQ(item.X, -100);
  EXPECT_DOUBLE_EQ(item.Y, 500);
  EXPECT_DOUBLE_EQ(item.Width, 600);
  EXPECT_DOUBLE_EQ(item.Height, 1500);
}

} // namespace

namespace {

// Sizes round to whole points with one point as the floor: 60 * 0.707 = 42.4 gives 42 and 14 *
// 0.707 = 9.9 gives 10; named styles scale too.
TEST(PaperDL, TypeShrinksWithTheItemsFontsStylesAndLineHeights) {
  TKalenoDrawer drawer;
  drawer.SetInnerSize(2100, 2970);
  TDrawObject* item = drawer.Add(TDrawObject::StaticClass());
  item->PrimaryFont.Size = 32;
  item->SecondaryFont.Size = 1;
  item->LineHeight = 60;
  TFont style;
  style.Size = 14;
  drawer.SetFontStyle(QStringLiteral("Jmeno"), style);
  ForceDrawerPaperSize(drawer, kPaperWidthDL, kPaperHeightDL, true);
  ScaleDrawerType(drawer, kTypeScaleDL);
  EXPECT_TRUE(IsPaperDL(drawer.InnerWidth(), drawer.InnerHeight()));
  EXPECT_EQ(item->PrimaryFont.Size, 23);  // 32 * 0.707
  EXPECT_EQ(item->SecondaryFont.Size, 1); // never below one point
  EXPECT_EQ(item->LineHeight, 42);
  EXPECT_EQ(drawer.GetFontStyle(QStringLiteral("Jmeno"))->Size, 10);
  // Scaling back divides: 23 / 0.707 = 32.5 gives 33 and 10 / 0.707 = 14.1 gives 14.
  ScaleDrawerType(drawer, 1 / kTypeScaleDL);
  EXPECT_EQ(item->PrimaryFont.Size, 33); // whole points: back within one
  EXPECT_EQ(drawer.GetFontStyle(QStringLiteral("Jmeno"))->Size, 14);
}

} // namespace
