/*
 * Turns fixed-point rectangles, where 65536 is one drawing unit, into drawn shapes. Ellipses and
 * rounded rectangles become closed paths of cubic segments, which recursive halving flattens into
 * point lists that the bitmap then fills or outlines as polygons. Plain rectangles and rectangular
 * bands skip polygons and go to coverage-weighted rectangle fills, so fractional edges blend in
 * proportion to how much of each pixel they cover. Segments lying wholly past one side of the
 * bitmap's clip are not subdivided.
 */
#include "document/shapes.h"

#include "base/rounding.h"
#include "graphics/bitmap32.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// The divisor that turns TFixedPoint and TFixedRect coordinates into fractional units; for
// example, 98304 becomes 1.5.
constexpr double kFixedOne = 65536.0;
// Stop halving once the control polygon is this short (|dx| + |dy|, fixed point).
constexpr int64_t kFlatness = 8 * 65536;
// Enough for any segment of a shape that fits a bitmap; guards against absurd input.
constexpr int kMaxDepth = 24;

struct TFixedPoint {
  int64_t X = 0, Y = 0;
};

using TBezier = std::array<TFixedPoint, 4>;

struct TFixedClip {
  int64_t Left, Top, Right, Bottom;
};

// Right and Bottom are x + width and y + height, one past the last pixel; QRect(10, 20, 30, 40)
// gives Left 655360 and Right 40 * 65536.
TFixedClip FixedClip(const QRect& aClip) {
  return {int64_t(aClip.x()) * 65536, int64_t(aClip.y()) * 65536,
          int64_t(aClip.x() + aClip.width()) * 65536, int64_t(aClip.y() + aClip.height()) * 65536};
}

// A cubic stays inside the hull of its control points, so if all four lie past the same edge the
// curve cannot enter the clip. Points spread past different edges, such as around a corner, still
// return false and are subdivided.
bool BeyondOneEdge(const TBezier& b, const TFixedClip& c) {
  auto all = [&](auto aTest) { return std::all_of(b.begin(), b.end(), aTest); };
  return all([&](const TFixedPoint& p) { return p.X < c.Left; }) ||
         all([&](const TFixedPoint& p) { return p.X > c.Right; }) ||
         all([&](const TFixedPoint& p) { return p.Y < c.Top; }) ||
         all([&](const TFixedPoint& p) { return p.Y > c.Bottom; });
}

QPointF ToPixels(const TFixedPoint& p) {
  return QPointF(double(p.X) / kFixedOne, double(p.Y) / kFixedOne);
}

// Integer division truncates, so a split point can be off by one fixed unit, which is 1/65536 of a
// unit.
TFixedPoint Mid(const TFixedPoint& a, const TFixedPoint& b) {
  return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

// Appends the segment's points after its start point (which the caller has added).
void Flatten(const TBezier& b, const TFixedClip& aClip, int aDepth, QList<QPointF>& aOut) {
  // Line builds segments whose control points sit on their end points; such a segment is straight
  // and needs only its end point.
  const bool straight =
      b[0].X == b[1].X && b[0].Y == b[1].Y && b[2].X == b[3].X && b[2].Y == b[3].Y;
  // The control polygon's length in the |dx| + |dy| measure is an upper bound on the curve's
  // length, so once it is at most kFlatness the chord is close enough.
  const int64_t length = std::llabs(b[1].X - b[0].X) + std::llabs(b[1].Y - b[0].Y) +
                         std::llabs(b[2].X - b[1].X) + std::llabs(b[2].Y - b[1].Y) +
                         std::llabs(b[3].X - b[2].X) + std::llabs(b[3].Y - b[2].Y);
  // Every stop appends only b[3]: the start point already came from the caller or from the
  // previous segment's end.
  if (straight || length <= kFlatness || aDepth >= kMaxDepth || BeyondOneEdge(b, aClip)) {
    aOut.append(ToPixels(b[3]));
    return;
  }
  // Splits the segment at its middle parameter; m lies on the curve and ends the first half and
  // starts the second, so the points come out in path order. At kMaxDepth one segment yields at
  // most 2^24 points.
  const TFixedPoint p01 = Mid(b[0], b[1]), p12 = Mid(b[1], b[2]), p23 = Mid(b[2], b[3]);
  const TFixedPoint p012 = Mid(p01, p12), p123 = Mid(p12, p23);
  const TFixedPoint m = Mid(p012, p123);
  Flatten({b[0], p01, p012, m}, aClip, aDepth + 1, aOut);
  Flatten({m, p123, p23, b[3]}, aClip, aDepth + 1, aOut);
}

// A closed path of cubic segments (each starts where the previous ended).
QList<QPointF> FlattenPath(const std::vector<TBezier>& aSegments, const QRect& aClip) {
  QList<QPointF> result;
  if (aSegments.empty()) return result;
  const TFixedClip clip = FixedClip(aClip);
  // Because each segment appends its own end, a closed path's last point repeats this first one.
  result.append(ToPixels(aSegments.front()[0]));
  for (const TBezier& segment : aSegments) Flatten(segment, clip, 0, result);
  return result;
}

// A straight segment, written as a cubic whose control points coincide with its ends.
TBezier Line(const TFixedPoint& a, const TFixedPoint& b) {
  return {a, a, b, b};
}

void DrawPolygonShape(TBitmap32& aBitmap, const QList<QPointF>& aPolygon, TShapeMode aMode,
                      TColor32 aColor) {
  // Fewer than three points cannot make an area, so nothing is drawn.
  if (aPolygon.size() < 3) return;
  // Any mode with bit 4 set fills with the winding rule; only smOutline and smFillOutline then
  // also stroke a closed one-pixel line.
  if (aMode & 4) aBitmap.PolygonFS(aPolygon, aColor, pfWinding, true);
  if (aMode == smOutline || aMode == smFillOutline) aBitmap.PolylineFS(aPolygon, aColor, true, 1.0);
}

// Blends aColor over the pixels the rectangle [x0, x1) x [y0, y1) (drawing
// units, fractional) covers, each weighted by how much of it is covered.
void FillCoverage(TBitmap32& aBitmap, double x0, double y0, double x1, double y1, TColor32 aColor) {
  // The negated tests also reject NaN coordinates as well as empty or inverted rectangles.
  if (!(x1 > x0) || !(y1 > y0)) return;
  const double s = aBitmap.DrawScale();
  const double limit = double(MaxBitmap32Side) * 2;
  // Drawing units are scaled to pixels by the target's DrawScale and kept within twice
  // MaxBitmap32Side on either side.
  auto px = [&](double v) { return std::clamp(v * s, -limit, limit); };
  aBitmap.FillCoverageRect(px(x0), px(y0), px(x1), px(y1), aColor);
}

} // namespace

// A positive aDelta moves every side outward by the same amount; a negative one shrinks the
// rectangle.
TFixedRect GrowFixedRect(const TFixedRect& aRect, double aDelta) {
  const TFixed d = ToFixed(aDelta);
  return {aRect.Left - d, aRect.Top - d, aRect.Right + d, aRect.Bottom + d};
}

TFixedRect OffsetFixedRect(const TFixedRect& aRect, double aDx, double aDy) {
  const TFixed dx = ToFixed(aDx), dy = ToFixed(aDy);
  return {aRect.Left + dx, aRect.Top + dy, aRect.Right + dx, aRect.Bottom + dy};
}

QList<QPointF> EllipsePolygon(const TFixedRect& aRect, int aAngle, const QRect& aClip) {
  const int64_t l = aRect.Left, t = aRect.Top, r = aRect.Right, b = aRect.Bottom;
  const int64_t cx = (l + r) / 2, cy = (t + b) / 2;
  // The control offsets come from the full width and height, so each quarter arc runs from one
  // axis end to the next: top, right, bottom, left.
  const int64_t ox = int64_t((r - l) * EllipseControlFactor);
  const int64_t oy = int64_t((b - t) * EllipseControlFactor);
  std::vector<TBezier> segments{
      {{{cx, t}, {cx + ox, t}, {r, cy - oy}, {r, cy}}},
      {{{r, cy}, {r, cy + oy}, {cx + ox, b}, {cx, b}}},
      {{{cx, b}, {cx - ox, b}, {l, cy + oy}, {l, cy}}},
      {{{l, cy}, {l, cy - oy}, {cx - ox, t}, {cx, t}}},
  };
  if (aAngle != 0) {
    // 360 units of angle are half a turn.
    const double a = aAngle * M_PI / 360.0;
    const double cosA = std::cos(a), sinA = std::sin(a);
    for (TBezier& segment : segments)
      for (TFixedPoint& p : segment) {
        const double dx = double(p.X - cx), dy = double(p.Y - cy);
        p = {cx + int64_t(Rnd(dx * cosA - dy * sinA)), cy + int64_t(Rnd(dy * cosA + dx * sinA))};
      }
  }
  return FlattenPath(segments, aClip);
}

QList<QPointF> RoundRectPolygon(const TFixedRect& aRect, TFixed aRadius, const QRect& aClip) {
  const int64_t l = std::min(aRect.Left, aRect.Right), r = std::max(aRect.Left, aRect.Right);
  const int64_t t = std::min(aRect.Top, aRect.Bottom), b = std::max(aRect.Top, aRect.Bottom);
  // A radius beyond half the shorter side would fold the corners over each other.
  const int64_t radius = std::clamp<int64_t>(aRadius, 0, std::min(r - l, b - t) / 2);
  // How far each corner arc's control points sit from the arc's ends.
  const int64_t d = int64_t(Rnd(double(radius) * CornerControlFactor));
  std::vector<TBezier> segments;
  if (radius == 0) {
    segments = {Line({l, t}, {r, t}), Line({r, t}, {r, b}), Line({r, b}, {l, b}),
                Line({l, b}, {l, t})};
  } else {
    // Starts just right of the top-left corner and alternates straight sides with corner arcs,
    // ending back at that first point.
    segments = {
        Line({l + radius, t}, {r - radius, t}),
        {{{r - radius, t}, {r - d, t}, {r, t + d}, {r, t + radius}}},
        Line({r, t + radius}, {r, b - radius}),
        {{{r, b - radius}, {r, b - d}, {r - d, b}, {r - radius, b}}},
        Line({r - radius, b}, {l + radius, b}),
        {{{l + radius, b}, {l + d, b}, {l, b - d}, {l, b - radius}}},
        Line({l, b - radius}, {l, t + radius}),
        {{{l, t + radius}, {l, t + d}, {l + d, t}, {l + radius, t}}},
    };
  }
  return FlattenPath(segments, aClip);
}

void DrawEllipse(TBitmap32& aBitmap, const TFixedRect& aRect, int aAngle, TShapeMode aMode,
                 TColor32 aColor) {
  // A fully transparent colour or an empty clip leaves the bitmap untouched.
  if (AlphaComponent(aColor) == 0 || aBitmap.ClipRect().isEmpty()) return;
  DrawPolygonShape(aBitmap, EllipsePolygon(aRect, aAngle, aBitmap.ClipRect()), aMode, aColor);
}

void DrawRoundRect(TBitmap32& aBitmap, const TFixedRect& aRect, TFixed aRadius, TShapeMode aMode,
                   TColor32 aColor) {
  // A non-positive radius draws a plain rectangle through the coverage path instead of a polygon.
  if (aRadius <= 0) {
    DrawRectShape(aBitmap, aRect, aMode, aColor);
    return;
  }
  if (AlphaComponent(aColor) == 0 || aBitmap.ClipRect().isEmpty()) return;
  DrawPolygonShape(aBitmap, RoundRectPolygon(aRect, aRadius, aBitmap.ClipRect()), aMode, aColor);
}

namespace {

struct TEdges {
  double L, T, R, B;
  // Too small for four bands: the outline is the filled rectangle.
  bool Tiny() const { return R - L <= 2 || B - T <= 2; }
};

// Normalised, so L <= R and T <= B whichever way the fixed rectangle was stored.
TEdges Edges(const TFixedRect& aRect) {
  return {
      std::min(aRect.Left, aRect.Right) / kFixedOne, std::min(aRect.Top, aRect.Bottom) / kFixedOne,
      std::max(aRect.Left, aRect.Right) / kFixedOne, std::max(aRect.Top, aRect.Bottom) / kFixedOne};
}

// The rectangles (drawing units) an outline is drawn as: a one-pixel line just
// inside each edge; the four bands do not overlap, so corners are not blended
// twice.
template <typename TAdd> void OutlineBands(const TEdges& e, TAdd aAdd) {
  if (e.Tiny()) {
    aAdd(e.L, e.T, e.R, e.B);
    return;
  }
  // The top and bottom bands span the full width and the side bands fill only what lies between
  // them; a 10 by 5 rectangle gives two 10 by 1 bands and two 1 by 3 bands.
  aAdd(e.L, e.T, e.R, e.T + 1);
  aAdd(e.L, e.B - 1, e.R, e.B);
  aAdd(e.L, e.T + 1, e.L + 1, e.B - 1);
  aAdd(e.R - 1, e.T + 1, e.R, e.B - 1);
}

} // namespace

void DrawRectShape(TBitmap32& aBitmap, const TFixedRect& aRect, TShapeMode aMode, TColor32 aColor) {
  if (AlphaComponent(aColor) == 0 || aBitmap.ClipRect().isEmpty()) return;
  const TEdges e = Edges(aRect);
  if (aMode & 4) FillCoverage(aBitmap, e.L, e.T, e.R, e.B, aColor);
  // A tiny rectangle that was already filled gets no outline, since the outline would be the same
  // rectangle blended a second time.
  if (aMode == smFill || (aMode != smOutline && e.Tiny())) return;
  OutlineBands(e, [&](double x0, double y0, double x1, double y1) {
    FillCoverage(aBitmap, x0, y0, x1, y1, aColor);
  });
}

void DrawRectBand(TBitmap32& aBitmap, const TFixedRect& aOuter, const TFixedRect& aHole,
                  TColor32 aColor) {
  if (AlphaComponent(aColor) == 0 || aBitmap.ClipRect().isEmpty()) return;
  // The target's DrawScale and the fixed-point divisor are folded into one factor, then results
  // are clamped like FillCoverage does.
  const double s = aBitmap.DrawScale() / kFixedOne;
  const double limit = double(MaxBitmap32Side) * 2;
  auto px = [&](TFixed v) { return std::clamp(double(v) * s, -limit, limit); };
  auto toPixels = [&](const TFixedRect& r) {
    return QRectF(QPointF(px(std::min(r.Left, r.Right)), px(std::min(r.Top, r.Bottom))),
                  QPointF(px(std::max(r.Left, r.Right)), px(std::max(r.Top, r.Bottom))));
  };
  // A hole with no positive width or height is passed as an empty QRectF.
  const bool hole = aHole.Right > aHole.Left && aHole.Bottom > aHole.Top;
  aBitmap.FillCoverageBand(toPixels(aOuter), hole ? toPixels(aHole) : QRectF(), aColor);
}
