// Reduced output drawn at its own scale: it must look like the full-size sheet
// shrunk, cover the whole paper of any canvas, and enlarge above full size.
#include "render_test_support.h"

#include "document/frame.h"

#include <cmath>

namespace {

struct TDifference {
  double Mean = 0; // mean of the largest channel difference per pixel
  double Far = 0;  // share of pixels whose largest channel difference exceeds 96
};

TDifference Compare(const TBitmap32& a, const TBitmap32& b) {
  TDifference result;
  long long sum = 0, far = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const int d = ChannelDifference(a.Pixel(x, y), b.Pixel(x, y));
      sum += d;
      far += d > 96;
    }
  const double n = double(a.Width()) * a.Height();
  result.Mean = sum / n;
  result.Far = far / n;
  return result;
}

TEST(RenderScaled, AReducedNoticeLooksLikeTheFullSheetShrunk) {
  for (const char* name :
       {"notice.kaleno", "cells.kaleno", "frame.kaleno", "pictures.kaleno", "text.kaleno"}) {
    SCOPED_TRACE(name);
    auto drawer = LoadRenderDocument(QString::fromLatin1(name));
    drawer->FTextVariables = QStringList{QStringLiteral("UDAJE.JMENO=Josef Dvořák")};
    TBitmap32 full = RenderSheet(*drawer);
    // Half and a third of the paper's width.
    for (int width : {drawer->InnerWidth() / 2, drawer->InnerWidth() / 3}) {
      SCOPED_TRACE(width);
      const int height =
          int(std::lround(double(drawer->InnerHeight()) / drawer->InnerWidth() * width));
      TBitmap32 shrunk(width, height);
      full.SetDrawMode(dmOpaque);
      full.SetResamplerClassName(u"TDraftResampler");
      shrunk.Draw(shrunk.BoundsRect(), full.BoundsRect(), full);

      TBitmap32 direct;
      drawer->InitOutputPrinting();
      ASSERT_TRUE(drawer->RenderSheetTo(direct, width, clWhite32, true));
      drawer->FinishOutputPrinting();
      ASSERT_EQ(direct.Size(), shrunk.Size());
      EXPECT_EQ(direct.DrawScale(), 1.0);
      // Edges land a fraction of a pixel apart and glyphs are hinted at their
      // own size; misplaced or missing items differ far more than this.
      const TDifference d = Compare(direct, shrunk);
      EXPECT_LT(d.Mean, 5.0);
      EXPECT_LT(d.Far, 0.006);
    }
  }
}

TEST(RenderScaled, TheWholePaperOfAnUnfittedCanvasAndEnlargedOutput) {
  TCustomRuzozaDrawer drawer;
  drawer.SetInnerSize(1000, 500);
  auto* bar = static_cast<TFrame*>(drawer.Add(TFrame::StaticClass(), true));
  bar->SetBounds(500, 250, 100, 100);
  bar->InSize = 1;
  bar->OutSize = 0;
  bar->Color = clBlack32;

  TBitmap32 small;
  ASSERT_TRUE(drawer.RenderSheetTo(small, 100, clWhite32, true));
  EXPECT_EQ(small.Size(), QSize(100, 50));
  // The paper, not the objects' area, fills the picture.
  EXPECT_EQ(small.Pixel(49, 24), clWhite32);
  EXPECT_NE(small.Pixel(55, 30), clWhite32);
  EXPECT_EQ(small.Pixel(61, 36), clWhite32);

  TBitmap32 large;
  ASSERT_TRUE(drawer.RenderSheetTo(large, 2000, clWhite32, true));
  EXPECT_EQ(large.Size(), QSize(2000, 1000));
  EXPECT_EQ(large.Pixel(990, 490), clWhite32);
  EXPECT_NE(large.Pixel(1100, 600), clWhite32);

  TBitmap32 none;
  EXPECT_FALSE(drawer.RenderSheetTo(none, 0, clWhite32, true));
  EXPECT_FALSE(drawer.RenderSheetTo(none, MaxBitmap32Side + 1, clWhite32, true));
}

} // namespace
