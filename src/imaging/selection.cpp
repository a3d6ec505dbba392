/*
 * Implements TImgSelection's editing, its mask drawing and two automatic selections. Every method
 * that changes the points bumps fRevision, so a mask cached by revision is rebuilt after any edit.
 * Sub-outlines are not stored apart. SubOutlines splits the single point list wherever a point
 * returns within 2 of its sub-outline's start, and BuildMask and Invert rely on that rule.
 * RaySelection casts rays from a seed, FillSelection traces a flood fill's border, and both finish
 * through SetPoints as a free outline.
 */
#include "imaging/selection.h"

#include "base/parallel_for.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_fill.h"
#include "graphics/gr32_utils.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

double Manhattan(QPointF a, QPointF b) {
  return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

} // namespace

void TImgSelection::SetPoints(const QList<QPointF>& aPoints, TKalenoSelectionType aType) {
  fPoints = aPoints;
  fType = aType;
  ++fRevision;
}

void TImgSelection::SetRectangle(QPointF aStart, QPointF aEnd, bool bSquare) {
  if (bSquare) {
    // The square's side is the larger signed difference: from (0, 0) to (10, 4) the end becomes
    // (10, 10).
    const double side = std::max(aEnd.y() - aStart.y(), aEnd.x() - aStart.x());
    aEnd = aStart + QPointF(side, side);
  }
  // Corners go aStart, then the one sharing its row, then aEnd, then the one sharing its column;
  // MovePoint's corner rule uses this order.
  SetPoints({aStart, QPointF(aEnd.x(), aStart.y()), aEnd, QPointF(aStart.x(), aEnd.y())},
            pstRectangle);
}

void TImgSelection::SetEllipse(QPointF aStart, QPointF aEnd, bool bFromCentre, bool bCircle) {
  const QPointF centre = bFromCentre ? aStart : (aStart + aEnd) / 2;
  double rx = std::abs(aEnd.x() - centre.x()), ry = std::abs(aEnd.y() - centre.y());
  const double d = std::round(std::hypot(aEnd.x() - centre.x(), aEnd.y() - centre.y()));
  if (bCircle) rx = ry = d;
  // Larger ellipses get more points, from 12 to 96: a distance of 80 gives 80 / 8 + 16 = 26
  // points.
  const int count = std::clamp(int(std::nearbyint(d / 8 + 16)), 12, 96);
  QList<QPointF> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * std::numbers::pi * i / count;
    points.append(centre + QPointF(rx * std::cos(angle), ry * std::sin(angle)));
  }
  SetPoints(points, pstFree);
}

void TImgSelection::SelectAll(QSize aSize) {
  SetRectangle(QPointF(0, 0), QPointF(aSize.width(), aSize.height()), false);
}

void TImgSelection::Invert(QSize aSize) {
  if (!Exists()) return;
  const double w = aSize.width(), h = aSize.height();
  const qsizetype n = fPoints.size();
  // An outline that already ends in the frame (the first point repeated, then
  // (0,0), (0,H), (W,H), (W,0), (0,0)) loses those six points instead.
  if (n > 8 && Manhattan(fPoints[n - 1], QPointF(0, 0)) < 2 &&
      Manhattan(fPoints[n - 3], QPointF(w, h)) < 2 &&
      Manhattan(fPoints[n - 5], QPointF(0, 0)) < 2) {
    fPoints.resize(n - 6);
  } else {
    // Repeating the first point closes the current sub-outline under SubOutlines' rule, and the
    // frame's final (0,0) closes the frame. The even-odd fill then selects the frame minus the old
    // area.
    fPoints.append(fPoints.first());
    fPoints.append({QPointF(0, 0), QPointF(0, h), QPointF(w, h), QPointF(w, 0), QPointF(0, 0)});
  }
  fType = pstFree;
  ++fRevision;
}

QRect TImgSelection::BoundsRect() const {
  if (!Exists()) return {};
  double l = fPoints[0].x(), t = fPoints[0].y(), r = l, b = t;
  for (const QPointF& p : fPoints) {
    l = std::min(l, p.x());
    t = std::min(t, p.y());
    r = std::max(r, p.x());
    b = std::max(b, p.y());
  }
  const int il = int(std::floor(l)), it = int(std::floor(t));
  // Left and top round down, while right and bottom round up. For example, x from 2.3 to 7.2 gives
  // left 2 and width 6. A zero-size outline still gives 1 × 1.
  const int ir = int(std::floor(r + 0.99999)), ib = int(std::floor(b + 0.99999));
  return QRect(il, it, std::max(1, ir - il), std::max(1, ib - it));
}

void TImgSelection::Scale(double aFactor) {
  if (!Exists()) return;
  const QRect bounds = BoundsRect();
  const QPointF c(bounds.left() + bounds.width() / 2.0, bounds.top() + bounds.height() / 2.0);
  for (QPointF& p : fPoints) {
    QPointF v = (p - c) * aFactor;
    // At least one pixel per step, so small outlines still grow and shrink.
    for (int axis = 0; axis < 2; ++axis) {
      const double from = axis == 0 ? p.x() - c.x() : p.y() - c.y();
      double& to = axis == 0 ? v.rx() : v.ry();
      if (from == 0) continue;
      // A step of under one pixel is widened to one, away from the centre when growing and toward
      // it otherwise. Factor 1.05 moves 10 to 11 instead of 10.5, and factor 0.95 moves -10 to -9.
      if (std::abs(to - from) < 1) to = from + (aFactor > 1 ? 1 : -1) * (from > 0 ? 1 : -1);
    }
    p = c + v;
  }
  ++fRevision;
}

void TImgSelection::MoveBy(QPointF aDelta) {
  for (QPointF& p : fPoints) p += aDelta;
  ++fRevision;
}

void TImgSelection::MovePoint(int aIndex, QPointF aTo) {
  if (aIndex < 0 || aIndex >= fPoints.size()) return;
  // The corner rule needs exactly four points; after InsertPoint the type stays pstRectangle, but
  // the count is no longer 4.
  if (fType == pstRectangle && fPoints.size() == 4) {
    // Corners go round: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left;
    // the neighbour sharing y comes first for even corners.
    const int prev = (aIndex + 3) % 4, next = (aIndex + 1) % 4;
    if (aIndex % 2 == 0) {
      fPoints[next].setY(aTo.y());
      fPoints[prev].setX(aTo.x());
    } else {
      fPoints[prev].setY(aTo.y());
      fPoints[next].setX(aTo.x());
    }
  }
  fPoints[aIndex] = aTo;
  ++fRevision;
}

void TImgSelection::InsertPoint(int aAfter, QPointF aPoint) {
  fPoints.insert(std::clamp<qsizetype>(aAfter + 1, 0, fPoints.size()), aPoint);
  ++fRevision;
}

void TImgSelection::DeletePoint(int aIndex) {
  if (aIndex < 0 || aIndex >= fPoints.size()) return;
  fPoints.removeAt(aIndex);
  fType = pstFree;
  ++fRevision;
}

int TImgSelection::NearestPoint(QPointF aPoint, double aRadius) const {
  int best = -1;
  double bestDist = aRadius;
  for (int i = 0; i < fPoints.size(); ++i) {
    const double d = std::hypot(fPoints[i].x() - aPoint.x(), fPoints[i].y() - aPoint.y());
    // The first point within aRadius (inclusive) is taken, and a later point replaces it only when
    // strictly closer.
    if (d <= bestDist && (best < 0 || d < bestDist)) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

QList<QList<QPointF>> TImgSelection::SubOutlines() const {
  QList<QList<QPointF>> result;
  QList<QPointF> current;
  for (const QPointF& p : fPoints) {
    // The closing point is dropped, not added. A sub-outline needs 2 points before it can close,
    // and a single trailing point is discarded.
    if (current.size() >= 2 && Manhattan(p, current.first()) < 2) {
      result.append(current);
      current.clear();
      continue;
    }
    current.append(p);
  }
  if (current.size() >= 2) result.append(current);
  return result;
}

void TImgSelection::BuildMask(TBitmap32& aMask, QSize aSize, double aScale) const {
  aMask.SetSize(aSize);
  aMask.Clear(clTransparentWhite32);
  aMask.SetCombineMode(cmBlend);
  if (!Exists()) return;
  QList<QList<QPointF>> polygons = SubOutlines();
  for (auto& polygon : polygons) {
    for (QPointF& p : polygon) p *= aScale;
    // Each polygon is closed by repeating its first point. pfAlternate gives the even-odd fill,
    // and the outline is drawn over it in the same colour.
    polygon.append(polygon.first());
  }
  aMask.PolyPolygonFS(polygons, clWhite32, pfAlternate, true);
  for (const auto& polygon : polygons) aMask.PolylineFS(polygon, clWhite32, true);
}

bool TImgSelection::RaySelection(const TBitmap32& aPicture, QPointF aSeed, QPointF aLastSeed,
                                 int aAlphaValue, bool bUseColor, TColor32 aColor) {
  const int w = aPicture.Width(), h = aPicture.Height();
  const int sx = int(std::floor(aSeed.x())), sy = int(std::floor(aSeed.y()));
  if (sx < 0 || sy < 0 || sx >= w || sy >= h) return false;
  if (Manhattan(aSeed, aLastSeed) < 2) return false;
  // Thresholds scale with the brush alpha: 255 gives stop 64 and good 8, and 128 gives about 32
  // and 4. A fixed colour multiplies both by 1.5.
  double stop = aAlphaValue / 255.0 * 64, good = aAlphaValue / 255.0 * 8;
  TColor32 reference = aPicture.Pixel(sx, sy);
  if (bUseColor) {
    reference = aColor;
    stop *= 1.5;
    good *= 1.5;
    if (ColorDistance(aPicture.Pixel(sx, sy), reference) > stop) {
      Clear();
      return true;
    }
  }
  QList<QPointF> outline(360);
  // A ray goes at most half the longer side from the seed, so it ends at the picture edge, at that
  // reach or at the colour stop.
  const int reach = std::max(w, h) / 2;
  thWorkingFor(360, [&](int i) {
    const double angle = i * std::numbers::pi / 180;
    // Ray i points at i degrees, with angle 0 straight down (+y). Each task writes only
    // outline[i], so the parallel writes never meet.
    const double dx = std::sin(angle), dy = std::cos(angle);
    QPointF lastGood = aSeed, end = aSeed;
    int px = sx, py = sy;
    for (int k = 1; k <= reach; ++k) {
      const int x = int(std::floor(aSeed.x() + k * dx)), y = int(std::floor(aSeed.y() + k * dy));
      if (x < 0 || y < 0 || x >= w || y >= h) break;
      if (x == px && y == py) continue;
      px = x;
      py = y;
      const QPointF here(x, y);
      end = here;
      const double distance = ColorDistance(aPicture.Pixel(x, y), reference);
      if (distance > stop) {
        // Without a colour, the ray falls back to the last pixel closer than good, which is the
        // seed if there was none.
        end = bUseColor ? here : lastGood;
        break;
      }
      if (distance < good) lastGood = here;
    }
    outline[i] = end;
  });
  SetPoints(outline, pstFree);
  return true;
}

bool TImgSelection::FillSelection(const TBitmap32& aPicture, QPointF aSeed, QPointF aLastSeed,
                                  int aAlphaValue) {
  const int w = aPicture.Width(), h = aPicture.Height();
  const int sx = int(std::floor(aSeed.x())), sy = int(std::floor(aSeed.y()));
  if (sx < 0 || sy < 0 || sx >= w || sy >= h) return false;
  if (Manhattan(aSeed, aLastSeed) < 2) return false;
  TFloodFillParams params;
  params.Seed = QPoint(sx, sy);
  params.NewColor = WinColorFromColor32(InvertColor32(aPicture.Pixel(sx, sy)));
  params.Tolerance = aAlphaValue / 2;
  params.TimeLimitMs = 400;
  std::vector<uint8_t> marks;
  FillMarksFromPoint(aPicture, params, marks);
  auto filled = [&](int x, int y) { return marks[size_t(y) * w + x] >= 2; };
  QList<QPointF> border;
  std::mutex lock;
  // Tasks 0 ... w-1 scan columns for vertical changes, and w ... w+h-1 scan rows for horizontal
  // ones. Each task appends its points under the lock, so border has no set order until it is
  // sorted.
  thWorkingFor(w + h, [&](int i) {
    QList<QPointF> found;
    if (i < w) {
      for (int y = 1; y < h; ++y)
        if (filled(i, y) != filled(i, y - 1)) found.append(QPointF(i, y));
    } else {
      const int y = i - w;
      for (int x = 1; x < w; ++x)
        if (filled(x, y) != filled(x - 1, y)) found.append(QPointF(x, y));
    }
    const std::lock_guard guard(lock);
    border.append(found);
  });
  // Points on the picture's edge close the outline too.
  for (int x = 0; x < w; ++x) {
    if (filled(x, 0)) border.append(QPointF(x, 0));
    if (filled(x, h - 1)) border.append(QPointF(x, h));
  }
  for (int y = 0; y < h; ++y) {
    if (filled(0, y)) border.append(QPointF(0, y));
    if (filled(w - 1, y)) border.append(QPointF(w, y));
  }
  // Sorting by y and then x lets the pass below drop any point within 2 of the previous kept one,
  // which thins runs along a row.
  std::sort(border.begin(), border.end(), [](QPointF a, QPointF b) {
    return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
  });
  QList<QPointF> kept;
  for (const QPointF& p : border)
    if (kept.isEmpty() || Manhattan(p, kept.last()) >= 2) kept.append(p);
  // With 2 or fewer border points, a small triangle at the seed becomes the outline.
  if (kept.size() <= 2) {
    SetPoints({aSeed, aSeed + QPointF(2, 0), aSeed + QPointF(1, 2)}, pstFree);
    return true;
  }
  const double span =
      std::hypot(kept.last().x() - kept.first().x(), kept.last().y() - kept.first().y());
  // span is the distance from the first to the last sorted point. gap is half of it, kept within 8
  // ... 16, so the chain breaks on a jump of more than 16 ... 32.
  const double gap = std::clamp(span / 2, 8.0, 16.0);
  auto nearest = [&](QPointF from) {
    int best = -1;
    double bestDist = 0;
    for (int i = 0; i < kept.size(); ++i) {
      const double d = std::hypot(kept[i].x() - from.x(), kept[i].y() - from.y());
      if (best < 0 || d < bestDist) {
        best = i;
        bestDist = d;
      }
    }
    return std::make_pair(best, bestDist);
  };
  QList<QPointF> chain;
  QElapsedTimer clock;
  clock.start();
  auto [first, unused] = nearest(aSeed);
  chain.append(kept.takeAt(first));
  // Each step searches all remaining points, and the 3000 ms clock bounds this on long borders.
  // Points within 1 of the chain's end are consumed but not added.
  while (!kept.isEmpty() && clock.elapsed() < 3000) {
    auto [i, d] = nearest(chain.last());
    if (d > 2 * gap) break;
    const QPointF p = kept.takeAt(i);
    if (d > 1) chain.append(p);
  }
  if (kept.size() == 1) chain.append(kept.first());
  SetPoints(chain, pstFree);
  return true;
}
