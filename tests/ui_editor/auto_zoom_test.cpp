// Automatic zoom without widgets: the target, the destination and the steps
// of the animation against a model of the editor's scroll box.
#include "ui/editor/auto_zoom.h"

#include <QPointF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QSize kPaper(2100, 2970);

// The editor's scroll box: zoom 100 fits the paper with 8 pixels around it,
// and a new zoom keeps the same relative point of the paper in the middle.
struct TFakeBox {
  QSize Viewport{900, 800};
  int Zoom = 100;
  QPoint Scroll;
  int ZoomCalls = 0;

  TAutoZoomLayout Layout() const {
    const double fit = std::min((Viewport.height() - 16.0) / kPaper.height(),
                                (Viewport.width() - 16.0) / kPaper.width());
    const double scale = 100.0 / Zoom * fit;
    const QSize paper(int(std::lround(kPaper.width() * scale)),
                      int(std::lround(kPaper.height() * scale)));
    const QSize content(paper.width() + 16, paper.height() + 16);
    TAutoZoomLayout l;
    l.Viewport = Viewport;
    l.Paper = QRect(QPoint(std::max(8, (Viewport.width() - paper.width()) / 2),
                           std::max(8, (Viewport.height() - paper.height()) / 2)),
                    paper);
    l.ScrollMax = QPoint(std::max(0, content.width() - Viewport.width()),
                         std::max(0, content.height() - Viewport.height()));
    l.Scroll = QPoint(std::clamp(Scroll.x(), 0, l.ScrollMax.x()),
                      std::clamp(Scroll.y(), 0, l.ScrollMax.y()));
    return l;
  }

  TAutoZoomLayout SetZoom(int aZoom) {
    ++ZoomCalls;
    const TAutoZoomLayout before = Layout();
    auto rel = [](int aPos, int aPage, int aRange) {
      return aRange > 0 ? std::clamp((aPos + aPage / 2.0) / aRange, 0.0, 1.0) : 0.5;
    };
    const double rx =
        rel(before.Scroll.x(), Viewport.width(), before.ScrollMax.x() + Viewport.width());
    const double ry =
        rel(before.Scroll.y(), Viewport.height(), before.ScrollMax.y() + Viewport.height());
    Zoom = std::clamp(aZoom, kMinPageZoom, kMaxPageZoom); // as the editor clamps
    const TAutoZoomLayout after = Layout();
    Scroll = QPoint(int(rx * (after.ScrollMax.x() + Viewport.width()) - Viewport.width() / 2.0),
                    int(ry * (after.ScrollMax.y() + Viewport.height()) - Viewport.height() / 2.0));
    return Layout();
  }

  // Runs steps 16 ms apart until the animation stops; the number of steps, or
  // -1 when it did not stop within aLimit.
  int Animate(TAutoZoom& aZoom, int aLimit = 2000) {
    qint64 now = 1000;
    aZoom.Start(now);
    for (int i = 1; i <= aLimit; ++i) {
      const TAutoZoomStep s =
          aZoom.Step(Zoom, Layout(), kPaper, now, [this](int z) { return SetZoom(z); });
      Scroll = s.Scroll;
      if (!s.Continue) return i;
      now += 16;
    }
    return -1;
  }
};

QPointF Centre(const QRect& r) {
  return {r.x() + r.width() / 2.0, r.y() + r.height() / 2.0};
}

} // namespace

TEST(AutoZoom, TargetOfAnItemOrOfThePaper) {
  const QSize box(900, 800);
  struct TCase {
    const char* What;
    std::optional<QRect> Item;
    QRect Expected;
  } cases[] = {
      // Whole paper with 20 around it.
      {"no item", std::nullopt, QRect(-20, -20, 2140, 3010)},
      // Smaller than the box: box-wide and half as high, around its centre.
      {"small item", QRect(1000, 1000, 100, 40), QRect(600 - 120, 1020 - 200 - 60, 1140, 520)},
      // Wide but low: still the box-sized area.
      {"low item", QRect(100, 500, 1900, 100), QRect(600 - 120, 550 - 200 - 60, 1140, 520)},
      // Large enough: the item itself with the margins.
      {"large item", QRect(200, 300, 1700, 900), QRect(80, 240, 1940, 1020)},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ComputeAutoTarget(c.Item, box, kPaper), c.Expected) << c.What;
}

TEST(AutoZoom, NearTargetKeepsTheDestination) {
  TAutoZoom z;
  const QRect first(500, 500, 1000, 400);
  ASSERT_TRUE(z.SetTarget(first));
  EXPECT_EQ(z.DestRect(), first.adjusted(-50, -50, 50, 50));
  EXPECT_FALSE(z.SetTarget(first.translated(30, 0)));  // 30 units: the same place
  EXPECT_FALSE(z.SetTarget(first.translated(18, 24))); // 30 units diagonally
  EXPECT_EQ(z.DestRect(), first.adjusted(-50, -50, 50, 50));
  EXPECT_TRUE(z.SetTarget(first.translated(0, 31)));
  EXPECT_EQ(z.DestRect(), first.translated(0, 31).adjusted(-50, -50, 50, 50));
}

TEST(AutoZoom, WantedZoom) {
  struct TCase {
    const char* What;
    QRect Dest;
    int BoxClientHeight;
    int Expected;
  } cases[] = {
      {"half the paper wide", QRect(0, 0, 1050, 600), 600, 50},
      // Not closer than one paper unit per pixel: 900 * 100 / 2970.
      {"tiny destination", QRect(100, 100, 200, 100), 900, 30},
      {"narrower than 10: whole paper", QRect(100, 100, 9, 500), 600, 100},
      {"lower than 10: whole paper", QRect(100, 100, 500, 9), 600, 100},
      {"nearly the paper: whole paper", QRect(0, 0, 2095, 1000), 600, 100},
      {"beyond the paper: whole paper", QRect(-70, -70, 2240, 3110), 600, 100},
      // One unit per pixel would be 606: kept within the zoom range.
      {"huge box", QRect(100, 100, 400, 300), 18000, 500},
  };
  for (const TCase& c : cases) {
    TAutoZoom z;
    z.SetDestRect(c.Dest);
    EXPECT_EQ(z.WantedZoom(kPaper, c.BoxClientHeight), c.Expected) << c.What;
  }
}

TEST(AutoZoom, AnimationArrivesAndStops) {
  struct TCase {
    const char* What;
    std::optional<QRect> Item;
    int StartZoom;
  } cases[] = {
      {"name near the top", QRect(500, 700, 1100, 120), 100},
      {"picture at the bottom right", QRect(1500, 2400, 400, 400), 100},
      {"back to the whole paper", std::nullopt, 40},
  };
  for (const TCase& c : cases) {
    TFakeBox box;
    box.Zoom = c.StartZoom;
    box.Scroll = box.Layout().ScrollMax / 2;
    TAutoZoom z;
    z.SetTarget(ComputeAutoTarget(c.Item, box.Viewport, kPaper));
    const int wanted = z.WantedZoom(kPaper, box.Viewport.height());
    int lastZoom = box.Zoom;
    const int steps = box.Animate(z);
    ASSERT_GT(steps, 0) << c.What;
    EXPECT_LT(steps, 300) << c.What; // a few seconds at most
    EXPECT_FALSE(z.Running()) << c.What;
    // At rest, a step moves nothing (and the editor redraws nothing).
    const TAutoZoomStep rest =
        z.Step(box.Zoom, box.Layout(), kPaper, 90000, [&](int v) { return box.SetZoom(v); });
    EXPECT_FALSE(rest.Continue) << c.What;
    EXPECT_FALSE(rest.Moved) << c.What;
    EXPECT_EQ(box.Zoom, wanted) << c.What;
    EXPECT_NE(box.Zoom, lastZoom) << c.What;
    // The destination's centre is in the middle of the view, or the view is
    // at the end of its range.
    const TAutoZoomLayout l = box.Layout();
    const QPointF dest = Centre(z.DestRect());
    const double px = l.Paper.x() + dest.x() * l.Paper.width() / kPaper.width();
    const double py = l.Paper.y() + dest.y() * l.Paper.height() / kPaper.height();
    const double offX = px - (l.Scroll.x() + l.Viewport.width() / 2.0);
    const double offY = py - (l.Scroll.y() + l.Viewport.height() / 2.0);
    EXPECT_TRUE(std::fabs(offX) < 3 || l.Scroll.x() == 0 || l.Scroll.x() == l.ScrollMax.x())
        << c.What << " x offset " << offX;
    EXPECT_TRUE(std::fabs(offY) < 3 || l.Scroll.y() == 0 || l.Scroll.y() == l.ScrollMax.y())
        << c.What << " y offset " << offY;
  }
}

TEST(AutoZoom, EachStepMovesTheZoomAtLeastOneUnit) {
  TFakeBox box;
  TAutoZoom z;
  z.SetTarget(ComputeAutoTarget(QRect(800, 800, 300, 60), box.Viewport, kPaper));
  const int wanted = z.WantedZoom(kPaper, box.Viewport.height());
  ASSERT_LT(wanted, 100);
  qint64 now = 0;
  z.Start(now); // progress starts near 0, so only the unit step moves the zoom
  int zoom = box.Zoom;
  TAutoZoomStep s = z.Step(zoom, box.Layout(), kPaper, now, [&](int v) { return box.SetZoom(v); });
  EXPECT_EQ(s.Zoom, 99);
  EXPECT_DOUBLE_EQ(z.Speed(), 0.0052505);
  while (s.Continue && box.Zoom != wanted) {
    zoom = box.Zoom;
    box.Scroll = s.Scroll;
    now += 16;
    s = z.Step(zoom, box.Layout(), kPaper, now, [&](int v) { return box.SetZoom(v); });
    ASSERT_LT(s.Zoom, zoom);
    ASSERT_GE(s.Zoom, wanted);
  }
  EXPECT_GT(z.Speed(), 0.0052505);
  EXPECT_LE(z.Speed(), 0.02351);
}

TEST(AutoZoom, ZoomOutOfRangeStillEnds) {
  // A box so high that one unit per pixel is beyond the largest zoom: the
  // animation aims at 500 instead of chasing a zoom it can never set.
  TFakeBox box;
  box.Viewport = QSize(900, 16000);
  TAutoZoom z;
  z.SetTarget(ComputeAutoTarget(QRect(800, 800, 300, 60), box.Viewport, kPaper));
  EXPECT_GT(box.Animate(z), 0);
  EXPECT_EQ(box.Zoom, kMaxPageZoom);
}

TEST(AutoZoom, WheelGrowsAndShrinksTheDestination) {
  TAutoZoom z;
  z.SetDestRect(QRect(800, 800, 800, 400));
  z.Inflate(true);
  EXPECT_EQ(z.DestRect(), QRect(700, 750, 1000, 500));
  z.Inflate(false); // an eighth of the grown size
  EXPECT_EQ(z.DestRect(), QRect(825, 812, 750, 376));
}
