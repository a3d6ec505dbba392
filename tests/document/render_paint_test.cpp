// Painting the canvas for its window: the fitted view redraws only what changed,
// repaints without a change draw no object, a larger window starts over, and a
// partial redraw gives the same picture as a full one.
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Fills its rectangle with its colour and counts how often it was drawn.
class TCountingObject : public TDrawObject {
  KALENO_DRAW_OBJECT_CLASS(TCountingObject)
public:
  using TDrawObject::TDrawObject;
  void DrawTo(TBitmap32& ABuffer) override {
    ++Draws;
    ABuffer.FillRectT(DrawRectangle(), DrawColor());
  }
  int Draws = 0;
};

KALENO_DEFINE_DRAW_OBJECT_CLASS(TCountingObject, TDrawObject)

class TWindowHost : public TDrawerHost {
public:
  bool IsLive() const override { return true; }
  QSize ClientSize() const override { return Client; }
  QSize Client{200, 150};
};

// A 400 x 300 sheet shown in a 200 x 150 window, on a striped background
// picture, with three objects in a row.
struct TPaintFixture {
  TWindowHost Host;
  TKalenoDrawer Drawer;
  TCountingObject* Items[3] = {};

  TPaintFixture() {
    Drawer.SetHost(&Host);
    Drawer.SetInnerSize(400, 300);
    Drawer.fBackgroundImageName = QStringLiteral("stripes");
    Drawer.fBackgroundImageAlpha = 255;
    Drawer.FOnImageBuffer = [](TCustomRuzozaDrawer*, TDrawObject*, const QString&,
                               TBitmap32& aBuffer) {
      aBuffer.SetSize(40, 30);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) aBuffer.SetPixel(x, y, (x / 4) % 2 ? 0xFF80C0FFu : clWhite32);
    };
    const TColor32 colors[3] = {0xFFFF0000u, 0xFF00A000u, 0xFF0000FFu};
    for (int i = 0; i < 3; ++i) {
      Items[i] = Drawer.Add<TCountingObject>(true);
      Items[i]->SetBounds(40 + i * 120, 100, 80, 80);
      Items[i]->Color = colors[i];
    }
  }
  int Draws() const { return Items[0]->Draws + Items[1]->Draws + Items[2]->Draws; }
  void ResetDraws() {
    for (TCountingObject* item : Items) item->Draws = 0;
  }
  TBitmap32 Paint(const QRect& aRepaint = QRect()) {
    TBitmap32 window;
    Drawer.PaintFitted(window, Host.Client, aRepaint);
    return window;
  }
};

// Pixels (x, y) where the two pictures differ, within their common client area.
std::map<int, QPoint> Differences(const TBitmap32& a, const TBitmap32& b, QSize aClient) {
  std::map<int, QPoint> result;
  for (int y = 0; y < aClient.height(); ++y)
    for (int x = 0; x < aClient.width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) result[y * aClient.width() + x] = QPoint(x, y);
  return result;
}

TEST(RenderPaint, FirstPaintDrawsAllAndAnUnchangedRepaintDrawsNothing) {
  TPaintFixture f;
  const TBitmap32 first = f.Paint();
  EXPECT_EQ(f.Draws(), 3);
  EXPECT_DOUBLE_EQ(f.Drawer.FScaleWidth, 0.5);
  EXPECT_DOUBLE_EQ(f.Drawer.FdeScaleHeight, 2.0);
  // The middle of the green square, and the background picture beside it.
  EXPECT_EQ(first.Pixel(80, 70), 0xFF00A000u);
  EXPECT_NE(first.Pixel(5, 5), first.Pixel(25, 5)); // stripes 20 window pixels wide
  EXPECT_TRUE(f.Drawer.FBufferPainted);

  // The fast path draws no object and copies only the repaint area grown by 4
  // (with the quick resampler, so only its outline is compared).
  f.ResetDraws();
  TBitmap32 partialOnly;
  partialOnly.SetSize(200, 150);
  partialOnly.Clear(0);
  f.Drawer.PaintFitted(partialOnly, f.Host.Client, QRect(60, 50, 40, 40));
  EXPECT_EQ(partialOnly.Pixel(55, 45), 0u);
  EXPECT_EQ(partialOnly.Pixel(104, 94), 0u);
  EXPECT_NE(partialOnly.Pixel(56, 46), 0u);
  EXPECT_NE(partialOnly.Pixel(103, 93), 0u);
  EXPECT_EQ(partialOnly.Pixel(80, 70), 0xFF00A000u);
  EXPECT_EQ(f.Draws(), 0);
  EXPECT_FALSE(f.Drawer.FNicePainting);
}

// Zoomed far out, the quick repaint shows every letter the full one shows: a
// letter's thin stem is never skipped between two window pixels.
TEST(RenderPaint, AQuickRepaintOfAReducedSheetKeepsEveryLetter) {
  TWindowHost host;
  host.Client = QSize(262, 371); // an A4 sheet at an eighth
  TKalenoDrawer drawer;
  drawer.SetHost(&host);
  drawer.SetInnerSize(2100, 2970);
  auto* line = drawer.Add<TTextObject>(true);
  line->SetBounds(100, 1000, 1900, 120);
  line->PrimaryFont.Name = QStringLiteral("Liberation Serif");
  line->PrimaryFont.Size = 11;
  line->PrimaryCaption = QStringLiteral("Bohumila Křenková, maminka Lilian");
  TBitmap32 full, quick;
  drawer.PaintFitted(full, host.Client, QRect());
  ASSERT_TRUE(drawer.FNicePainting);
  drawer.PaintFitted(quick, host.Client, QRect());
  ASSERT_FALSE(drawer.FNicePainting);
  // Each column of the line that has ink in the full picture has it in the quick one.
  int inked = 0;
  for (int x = 0; x < host.Client.width(); ++x) {
    int fullDarkest = 255, quickDarkest = 255;
    for (int y = 120; y < 145; ++y) {
      fullDarkest = std::min(fullDarkest, int(RedComponent(full.Pixel(x, y))));
      quickDarkest = std::min(quickDarkest, int(RedComponent(quick.Pixel(x, y))));
    }
    if (fullDarkest >= 240) continue;
    ++inked;
    EXPECT_LT(quickDarkest, 250) << "column " << x << " lost its ink";
  }
  EXPECT_GT(inked, 20);
}

TEST(RenderPaint, AChangedItemRepaintsOnlyItsAreaAndMatchesAFullRedraw) {
  TPaintFixture f;
  f.Drawer.SetEditing(true);
  const TBitmap32 before = f.Paint();
  f.ResetDraws();

  f.Items[1]->Color = 0xFFFFC000u;
  f.Items[1]->DoInvalidate(true);
  ASSERT_FALSE(f.Drawer.FBufferRects.isEmpty());
  const TBitmap32 after = f.Paint();
  // Only the changed object overlaps its dirty area.
  EXPECT_EQ(f.Items[1]->Draws, 1);
  EXPECT_EQ(f.Items[0]->Draws + f.Items[2]->Draws, 0);
  EXPECT_TRUE(f.Drawer.FBufferRects.isEmpty());

  // Everything that changed lies inside the object's window rectangle.
  const QRect own = f.Drawer.DocumentToWindow(f.Items[1]->DrawRectangle());
  const auto changed = Differences(before, after, f.Host.Client);
  EXPECT_FALSE(changed.empty());
  for (const auto& [key, p] : changed) EXPECT_TRUE(own.contains(p)) << p.x() << "," << p.y();

  // A partial redraw leaves the same picture as drawing the sheet anew (the
  // background picture included).
  f.Drawer.RequestFullRedraw();
  const TBitmap32 full = f.Paint();
  EXPECT_TRUE(Differences(after, full, f.Host.Client).empty());
}

TEST(RenderPaint, ALargerWindowOrAnOffScreenRenderStartsOver) {
  TPaintFixture f;
  f.Drawer.SetEditing(true);
  f.Paint();
  f.ResetDraws();

  // Dirty rectangles cannot be patched into a window picture that grew.
  f.Items[0]->DoInvalidate(true);
  f.Host.Client = QSize(300, 225);
  const TBitmap32 bigger = f.Paint();
  EXPECT_EQ(f.Draws(), 3);
  EXPECT_DOUBLE_EQ(f.Drawer.FScaleRatio, 0.75);
  EXPECT_EQ(bigger.Pixel(120, 105), 0xFF00A000u);

  // Nor into a buffer an output render has overwritten.
  f.ResetDraws();
  f.Drawer.RenderBuffer(400, 300, true);
  f.Items[0]->DoInvalidate(true);
  const TBitmap32 afterOutput = f.Paint();
  EXPECT_EQ(f.Draws(), 3 + 3); // the render and the full redraw
  EXPECT_TRUE(Differences(bigger, afterOutput, f.Host.Client).empty());
}

TEST(RenderPaint, HooksFireInOrderAndThePainterGetsTheSamePicture) {
  TPaintFixture f;
  std::vector<QString> calls;
  f.Drawer.FOnBackground = [&](TCustomRuzozaDrawer*, TBitmap32&) {
    calls.push_back(QStringLiteral("background:%1").arg(f.Draws()));
  };
  f.Drawer.FOnForeground = [&](TCustomRuzozaDrawer*, TBitmap32& aBuffer) {
    calls.push_back(QStringLiteral("foreground:%1").arg(f.Draws()));
    aBuffer.FillRect(QRect(0, 0, 20, 20), 0xFF000000u); // on top of everything
  };
  const TBitmap32 bitmap = f.Paint();
  EXPECT_EQ(calls,
            (std::vector<QString>{QStringLiteral("background:0"), QStringLiteral("foreground:3")}));
  EXPECT_EQ(bitmap.Pixel(4, 4), 0xFF000000u);

  QImage image(200, 150, QImage::Format_ARGB32);
  image.fill(0);
  f.Drawer.RequestFullRedraw();
  {
    QPainter painter(&image);
    f.Drawer.PaintFitted(painter, f.Host.Client, QRect());
  }
  for (int y = 0; y < 150; y += 7)
    for (int x = 0; x < 200; x += 7) ASSERT_EQ(image.pixel(x, y), bitmap.Pixel(x, y));
  EXPECT_GE(f.Drawer.fLastDrawingTime, 0);
  EXPECT_LT(f.Drawer.fLastDrawingTime, 1000);
}

} // namespace
