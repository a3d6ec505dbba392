// Each filter on a small fixture against hand-checked pixels.
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"
#include "graphics/hsl_color.h"
#include "imaging/image_filters.h"
#include "imaging/img_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

struct TFilterCase {
  const char* Name;
  int Width, Height;
  std::function<void(TBitmap32&)> Fill; // the picture
  std::function<void(TImgDocument&)> Set;
  QPoint At;
  TColor32 Expected; // the overlay pixel there
};

TBitmap32 Uniform(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

class FilterOverlay : public testing::TestWithParam<TFilterCase> {};

TEST_P(FilterOverlay, GivesTheHandCheckedPixel) {
  const TFilterCase& c = GetParam();
  TBitmap32 picture(c.Width, c.Height);
  c.Fill(picture);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.ColorRGB = clGreen32;
  doc.BrushAlpha = 255;
  c.Set(doc);
  TBitmap32 overlay;
  doc.ComputeOverlay(overlay);
  EXPECT_EQ(overlay.Pixel(c.At.x(), c.At.y()), c.Expected)
      << std::hex << overlay.Pixel(c.At.x(), c.At.y());
}

void Grey128(TBitmap32& b) {
  b.Clear(Color32(128, 128, 128));
}
void Red(TBitmap32& b) {
  b.Clear(clRed32);
}
void WhiteDotOnBlack(TBitmap32& b) {
  b.Clear(clBlack32);
  b.SetPixel(b.Width() / 2, b.Height() / 2, clWhite32);
}

const TFilterCase kFilterCases[] = {
    // k = 256/256 + 1 = 2: lightness 128/255 halves to 64/255, grey stays grey.
    {"SytostHalvesLightness",
     4,
     4,
     Grey128,
     [](TImgDocument& d) { d.Filters.Sytost = 256 - 1; },
     {1, 1},
     Color32(64, 64, 64)},
    // Barevnost -100: saturation x 0, red becomes the grey of lightness 0.5 (127.5 -> 128).
    {"BarevnostMinus100TurnsGrey",
     4,
     4,
     Red,
     [](TImgDocument& d) { d.Filters.Barevnost = -100; },
     {2, 2},
     Color32(128, 128, 128)},
    // Paleta 85: the hue moves a third of the circle, red to green.
    {"PaletaThirdTurnsRedGreen",
     4,
     4,
     Red,
     [](TImgDocument& d) { d.Filters.Paleta = 85; },
     {0, 0},
     clGreen32},
    {"PaletaFullCircleKeepsColour",
     4,
     4,
     Red,
     [](TImgDocument& d) { d.Filters.Paleta = 255; },
     {0, 0},
     clRed32},
    // 1..23 give no ring: the average is the pixel itself.
    {"BlurBelow24IsIdentity",
     5,
     5,
     WhiteDotOnBlack,
     [](TImgDocument& d) { d.Filters.Blur = 23; },
     {2, 2},
     clWhite32},
    // -23: every channel halved (200,100,50,255 -> 100,50,25,127) and mixed in by
    // 23/256 with the arithmetic shift: R 200 + (-2300 >> 8) = 191, and so on.
    {"BlurMinus23HalvesChannels",
     3,
     3,
     [](TBitmap32& b) { b.Clear(Color32(200, 100, 50)); },
     [](TImgDocument& d) { d.Filters.Blur = -23; },
     {1, 1},
     Color32(191, 95, 47, 243)},
    // 24: one ring, 36 samples of which 16 hit the white centre: average 113,
    // 255 + ((113 - 255) * 24 >> 8) = 241.
    {"Blur24AveragesOneRing",
     7,
     7,
     WhiteDotOnBlack,
     [](TImgDocument& d) { d.Filters.Blur = 24; },
     {3, 3},
     Color32(241, 241, 241)},
    // A lone light pixel in dark surroundings: mean 0, n = 0 - 1 * 0.5 -> 0,
    // alpha |0 - 1| * 512 -> 255.
    {"SmoothDarkensLightSpeck",
     5,
     5,
     WhiteDotOnBlack,
     [](TImgDocument& d) { d.Filters.Smooth = 128; },
     {2, 2},
     clBlack32},
    // b = Round(255 * 100 / 8 / 255) = 12 (half to even); at x = 0 the distance to the
    // inner rectangle is 12, t = 12 / 20, alpha Round(127 * 0.6) = 76, black.
    {"PixelVinetaceBand",
     100,
     100,
     Grey128,
     [](TImgDocument& d) { d.Filters.PixelVinetace = -255; },
     {0, 50},
     SetAlpha(clBlack32, 76)},
    {"PixelVinetaceLeavesCentre",
     100,
     100,
     Grey128,
     [](TImgDocument& d) { d.Filters.PixelVinetace = -255; },
     {50, 50},
     clTransparentWhite32},
    // s = 10, start alpha 80, the outermost frame white at 80.
    {"SharpVinetaceOuterFrame",
     80,
     80,
     Grey128,
     [](TImgDocument& d) { d.Filters.Vinetace = 255; },
     {0, 40},
     SetAlpha(clWhite32, 80)},
    // The longer side equals the value: the divisor is held at 1 instead of 0, so
    // one pixel beside the centre already has f = 1.5 and full alpha.
    {"SphereVinetaceSmallPicture",
     200,
     100,
     Grey128,
     [](TImgDocument& d) { d.Filters.SphereVinetace = 200; },
     {101, 50},
     clWhite32},
    {"SphereVinetaceCorner",
     200,
     100,
     Grey128,
     [](TImgDocument& d) { d.Filters.SphereVinetace = 200; },
     {0, 0},
     clWhite32},
    {"FillColorWashes",
     4,
     4,
     Grey128,
     [](TImgDocument& d) { d.Filters.FillColor = 255; },
     {3, 3},
     clGreen32},
    {"FillColorNegativeInverts",
     4,
     4,
     Grey128,
     [](TImgDocument& d) { d.Filters.FillColor = -255; },
     {3, 3},
     Color32(255, 0, 255)},
    {"SytostNegativeWashesWhite",
     4,
     4,
     Grey128,
     [](TImgDocument& d) { d.Filters.Sytost = -255; },
     {0, 3},
     clWhite32},
    // t = Round(10 * 0.1 * zoom + 1): two frames at zoom 1, three at zoom 2.
    {"RamecekZoom1Inner",
     10,
     10,
     Grey128,
     [](TImgDocument& d) { d.Filters.Ramecek = 10; },
     {1, 5},
     clGreen32},
    {"RamecekZoom1Stops",
     10,
     10,
     Grey128,
     [](TImgDocument& d) { d.Filters.Ramecek = 10; },
     {2, 5},
     clTransparentWhite32},
    {"RamecekGrowsWithZoom",
     10,
     10,
     Grey128,
     [](TImgDocument& d) {
       d.Filters.Ramecek = 10;
       d.Zoom = 2;
     },
     {2, 5},
     clGreen32},
    {"AllZeroIsTransparent", 4, 4, Grey128, [](TImgDocument&) {}, {1, 1}, clTransparentWhite32},
};

INSTANTIATE_TEST_SUITE_P(Filters, FilterOverlay, testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FilterBake, OriginalBringsBackTheReferenceCopy) {
  TBitmap32 picture = Uniform(6, 6, clRed32);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  picture.Clear(clBlue32);
  doc.Filters.Original = 255;
  doc.ApplyFilters();
  EXPECT_EQ(picture.Pixel(3, 3), clRed32);
  EXPECT_FALSE(doc.Filters.Any());
}

TEST(FilterBake, NegativeOriginalDarkensByLuminance) {
  // White reference: grey 255 keeps the overlay pixel; black reference gives black.
  TBitmap32 picture = Uniform(4, 4, clBlack32);
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.Filters.Original = -255;
  TBitmap32 overlay;
  doc.ComputeOverlay(overlay);
  EXPECT_EQ(overlay.Pixel(1, 1), clBlack32);
}

TEST(FilterBake, SelectionLimitsEveryFilter) {
  for (auto set : std::initializer_list<std::function<void(TImgFilterValues&)>>{
           [](TImgFilterValues& v) { v.Blur = -200; },
           [](TImgFilterValues& v) { v.Barevnost = -100; },
           [](TImgFilterValues& v) { v.Sytost = 200; },
           [](TImgFilterValues& v) { v.FillColor = 255; },
           [](TImgFilterValues& v) { v.Paleta = 100; },
           [](TImgFilterValues& v) { v.SphereVinetace = -255; }}) {
    TBitmap32 picture(20, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) picture.SetPixel(x, y, Color32(x * 12, 200 - y * 8, 90));
    const TBitmap32 before(picture);
    TImgDocument doc(false);
    doc.SetSource(&picture);
    doc.Selection().SetRectangle(QPointF(5, 5), QPointF(15, 15), false);
    set(doc.Filters);
    doc.ApplyFilters();
    int changedInside = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
        const bool nearEdge = x >= 4 && x <= 15 && y >= 4 && y <= 15;
        if (!nearEdge) {
          ASSERT_EQ(picture.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
        } else if (inside && picture.Pixel(x, y) != before.Pixel(x, y)) {
          ++changedInside;
        }
      }
    EXPECT_GT(changedInside, 50);
  }
}

TEST(FilterBake, BakingTwiceIsOneUndoStepEach) {
  TBitmap32 picture = Uniform(4, 4, Color32(128, 128, 128));
  TImgDocument doc(false);
  doc.SetSource(&picture);
  doc.Filters.Sytost = 255;
  doc.ApplyFilters();
  ASSERT_NE(picture.Pixel(0, 0), Color32(128, 128, 128));
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(picture.Pixel(0, 0), Color32(128, 128, 128));
  ASSERT_TRUE(doc.Redo());
  EXPECT_NE(picture.Pixel(0, 0), Color32(128, 128, 128));
}

} // namespace

// The blur's sliding sums against every sample summed one by one, as the rings
// are described: each ring d takes the pixel, its four axis points once and its
// four corners four times; samples outside take the outer colour. Covers the
// borders (the picture is smaller than the largest reach), each ring count and
// a selection mask.
// "Vinětace ostrá" draws one frame per pixel of distance from the edge of the
// selected rectangle: pixels at the same distance match, a strip narrower
// than the frames is covered right to its middle,
// and nothing outside the rectangle changes. On the full picture and reduced.
TEST(FilterSharpVinetace, EveryPixelWearsTheFrameOfItsDistance) {
  for (const QRect area : {QRect(5, 4, 40, 12), QRect(20, 2, 5, 25)})
    for (const double scale : {1.0, 0.5}) {
      const TBitmap32 picture = Uniform(60, 30, Color32(90, 90, 90));
      TImgFilterInput input;
      input.Current = &picture;
      input.Selection = area;
      input.SelectionType = pstRectangle;
      input.Scale = scale;
      TImgFilterValues values;
      values.Vinetace = -255;
      TBitmap32 overlay;
      ComputeFilterOverlay(overlay, values, input);
      std::map<int, TColor32> byDistance;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
          const TColor32 got = overlay.Pixel(x, y);
          if (!area.contains(x, y)) {
            ASSERT_EQ(got, clTransparentWhite32) << x << "," << y;
            continue;
          }
          const int k =
              std::min({x - area.left(), area.right() - x, y - area.top(), area.bottom() - y});
          const auto [at, added] = byDistance.emplace(k, got);
          ASSERT_EQ(got, at->second) << "distance " << k << " at " << x << "," << y;
        }
      EXPECT_EQ(byDistance[0], SetAlpha(clBlack32, AlphaComponent(byDistance[0])));
      if (area.width() == 5) EXPECT_NE(byDistance[2], clTransparentWhite32) << "the strip's middle";
    }
}

TEST(FilterBlur, SlidingSumsEqualTheSampleByRingSums) {
  TBitmap32 picture(23, 17);
  uint32_t seed = 12345;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      picture.SetPixel(x, y, seed >> 4 | 0x30000000u);
    }
  picture.SetOuterColor(0xFF102030u);
  for (bool select : {false, true})
    for (int value : {23, 24, 50, 100, 130, 190, 230, 255}) {
      TBitmap32 source(picture);
      TImgDocument doc(false);
      doc.SetSource(&source);
      if (select) doc.Selection().SetEllipse(QPointF(4, 3), QPointF(19, 14), false, false);
      doc.Filters.Blur = value;
      TBitmap32 overlay;
      doc.ComputeOverlay(overlay);
      const TBitmap32* mask = doc.SelectionMask();
      const int n = std::min(value / 24, 9), w = picture.Width(), h = picture.Height();
      auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h ? picture.Pixel(x, y) : picture.OuterColor();
      };
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const TColor32 c = picture.Pixel(x, y);
          if (mask && AlphaComponent(mask->Pixel(x, y)) == 0) {
            ASSERT_EQ(overlay.Pixel(x, y), clTransparentWhite32);
            continue;
          }
          TColor32 average = 0;
          for (int shift = 0; shift < 32; shift += 8) {
            uint32_t sum = 0, count = 0;
            auto add = [&](TColor32 p, uint32_t times) {
              sum += ((p >> shift) & 0xFF) * times;
              count += times;
            };
            for (int d = 0; d <= n; ++d) {
              add(c, d == 0 ? 15 : 1);
              if (d == 0) continue;
              add(at(x - d, y), 1), add(at(x + d, y), 1), add(at(x, y - d), 1),
                  add(at(x, y + d), 1);
              add(at(x - d, y - d), 4), add(at(x + d, y - d), 4), add(at(x - d, y + d), 4),
                  add(at(x + d, y + d), 4);
            }
            average |= (sum / count) << shift;
          }
          ASSERT_EQ(overlay.Pixel(x, y), Lerp(c, average, value))
              << "value " << value << " select " << select << " at " << x << "," << y;
        }
    }
}

namespace {

// Each channel of a and b at most aTolerance apart.
bool Near(TColor32 a, TColor32 b, int aTolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > aTolerance) return false;
  return true;
}

// The colour filters reach their result without the full HSL round trip per
// pixel. Against the round trip itself (RgbToHsl, changed, HslToRgb) on 4096
// colours spread over the cube, a grey ramp and scattered colours: the hue turn is exact, the
// lightness and saturation changes may differ by one where the exact channel
// value is a half.
TEST(FilterColour, EqualsTheHslRoundTrip) {
  // Large enough that the filters work from their tables (channel pairs, hue
  // positions); the rest of the picture is scattered colours.
  TBitmap32 picture(512, 512);
  uint32_t seed = 5;
  for (int i = 0; i < 512 * 512; ++i) {
    seed = seed * 1103515245u + 12345u;
    picture.SetPixel(i % 512, i / 512, seed >> 8 | (i % 11 == 0 ? 0x40000000u : 0xFF000000u));
  }
  for (int i = 0; i < 64 * 64; ++i)
    picture.SetPixel(i % 256, i / 256,
                     Color32(uint8_t((i >> 8) * 17), uint8_t((i >> 4 & 15) * 17),
                             uint8_t((i & 15) * 17), uint8_t(i % 7 == 0 ? 100 : 255)));
  for (int i = 0; i < 256; ++i)
    picture.SetPixel(i, 16, Color32(uint8_t(i), uint8_t(i), uint8_t(i)));
  struct TCase {
    int TImgFilterValues::*Field;
    int Value;
    int Tolerance;
    std::function<bool(THsl&, TColor32)> Change; // false: the pixel is left alone
  };
  auto paleta = [](int v) {
    return [v](THsl& h, TColor32) {
      h.H += v / 255.0;
      h.H -= std::floor(h.H);
      return true;
    };
  };
  auto barevnost = [](int v) {
    return [v](THsl& h, TColor32 c) {
      const double s = std::clamp(h.S * (std::abs(v + 100) / 100.0), 0.0, 1.0);
      if (AlphaComponent(c) == 0 || s == h.S) return false;
      h.S = s;
      return true;
    };
  };
  auto sytost = [](int v) {
    return [v](THsl& h, TColor32 c) {
      const double k = v / 256.0 + 1;
      const double l = std::clamp(h.L / k, 0.0, 0.999), s = std::clamp(h.S * k, 0.0, 0.999);
      if (AlphaComponent(c) == 0 || (c & 0xFFFFFF) == 0xFFFFFF || (l == h.L && s == h.S))
        return false;
      h.L = l, h.S = s;
      return true;
    };
  };
  const TCase cases[] = {
      {&TImgFilterValues::Paleta, 1, 0, paleta(1)},
      {&TImgFilterValues::Paleta, 85, 0, paleta(85)},
      {&TImgFilterValues::Paleta, 200, 0, paleta(200)},
      {&TImgFilterValues::Paleta, -37, 0, paleta(-37)},
      {&TImgFilterValues::Paleta, -255, 0, paleta(-255)},
      {&TImgFilterValues::Barevnost, -100, 1, barevnost(-100)},
      {&TImgFilterValues::Barevnost, -50, 1, barevnost(-50)},
      {&TImgFilterValues::Barevnost, 30, 1, barevnost(30)},
      {&TImgFilterValues::Barevnost, 100, 1, barevnost(100)},
      {&TImgFilterValues::Sytost, 1, 1, sytost(1)},
      {&TImgFilterValues::Sytost, 120, 1, sytost(120)},
      {&TImgFilterValues::Sytost, 255, 1, sytost(255)},
  };
  for (const TCase& c : cases) {
    TImgFilterValues values;
    values.*c.Field = c.Value;
    TImgFilterInput input;
    input.Current = &picture;
    TBitmap32 overlay;
    ComputeFilterOverlay(overlay, values, input);
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const TColor32 p = picture.Pixel(x, y);
        THsl hsl = RgbToHsl(p);
        const TColor32 expected =
            c.Change(hsl, p) ? HslToRgb(hsl, AlphaComponent(p)) : clTransparentWhite32;
        const TColor32 got = overlay.Pixel(x, y);
        ASSERT_TRUE(Near(got, expected, c.Tolerance))
            << "value " << c.Value << " colour " << std::hex << p << " got " << got << " expected "
            << expected;
      }
  }
}

// "Vyhlazení" from sliding sums against the 5 x 5 neighbourhood read pixel by
// pixel and the round trip through HSL, on noise (where most pixels change)
// with the outside counting as lightness 1.
TEST(FilterSmooth, EqualsTheNeighbourhoodByHand) {
  TBitmap32 picture(19, 13);
  uint32_t seed = 99;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      picture.SetPixel(x, y, seed >> 4 | 0xFF000000u);
    }
  for (int value : {-255, -60, 40, 128, 255}) {
    TImgFilterValues values;
    values.Smooth = value;
    TImgFilterInput input;
    input.Current = &picture;
    TBitmap32 overlay;
    ComputeFilterOverlay(overlay, values, input);
    const double k = std::abs(value) / 256.0, kk = value < 0 ? 2 * k : k;
    auto lightness = [&](int x, int y) {
      return picture.BoundsRect().contains(x, y) ? HslLightness(picture.Pixel(x, y)) * 510 : 510;
    };
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        double inner = 0, outer = 0;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            if (dx == 0 && dy == 0) continue;
            (std::abs(dx) <= 1 && std::abs(dy) <= 1 ? inner : outer) += lightness(x + dx, y + dy);
          }
        const double m = (inner + outer / 4.0) / 12 / 510, l = lightness(x, y) / 510;
        const double n = std::clamp(m - (l - m) * kk, 0.0, 1.0);
        TColor32 expected = clTransparentWhite32;
        if (l > n) {
          THsl hsl = RgbToHsl(picture.Pixel(x, y));
          hsl.L = n;
          // The overlay there was transparent before this filter.
          const double alpha = std::abs(n - l) * 512;
          expected = HslToRgb(hsl, uint8_t(std::clamp(std::nearbyint(alpha), 0.0, 255.0)));
        }
        ASSERT_TRUE(Near(overlay.Pixel(x, y), expected, 1))
            << "value " << value << " at " << x << "," << y << std::hex << " got "
            << overlay.Pixel(x, y) << " expected " << expected;
      }
  }
}

} // namespace
