/*
 * Works out the canvas's automatic zoom one step at a time. ComputeAutoTarget turns an item's
 * rectangle into an area in paper units, and SetTarget and Inflate shape the stored destination.
 * Each Step moves the zoom part of the way to WantedZoom, lays the paper out through the caller's
 * callback, and then glides both scroll positions toward the destination's centre. Speed, start
 * time, smoothed velocity and the carried fraction of a pixel stay in the object between steps.
 * Step starts the animation itself and stops it once nothing more is to move.
 */
#include "ui/editor/auto_zoom.h"

#include "base/rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Margins in paper units: around an item's target area, around the whole paper, and around any
// target SetTarget accepts.
constexpr int kTargetMarginX = 120;
constexpr int kTargetMarginY = 60;
constexpr int kPaperMargin = 20;
constexpr int kDestMargin = 50;
constexpr double kSameTargetDistance = 30;
constexpr int kSmallestDest = 10;

// Step's speed ramps from kSpeedFirst toward kSpeedTop by kSpeedRampShare of the remaining gap per
// step until it passes kSpeedRampEnd, then holds at kSpeedTop.
constexpr double kSpeedFirst = 0.0052505;
constexpr double kSpeedRampEnd = 0.0223345;
constexpr double kSpeedTop = 0.02351;
constexpr double kSpeedRampShare = 0.05;
constexpr double kProgressFactor = 0.866;
constexpr double kLeastProgress = 0.00001;

// In MoveAxis an offset under kIgnoredOffset pixels stops that axis; in Step an offset longer than
// kNormalisedOffset is shortened to a quarter of the view before scaling.
constexpr double kIgnoredOffset = 3;
constexpr double kNormalisedOffset = 10;
constexpr double kViewGain = 70.0 / 99.0;
constexpr double kSmoothing = 0.87;
constexpr double kSmoothingForward = 0.86;

QPointF CentreOf(const QRect& aRect) {
  return {aRect.x() + aRect.width() / 2.0, aRect.y() + aRect.height() / 2.0};
}

} // namespace

// A NaN or non-positive fit width and a non-positive shown width give 100; for example, fit 800
// and shown 1600 give 50, so the sheet is twice as large.
double ShownZoom(int aShownWidth, double aFitWidth) {
  if (aShownWidth <= 0 || !(aFitWidth > 0)) return 100;
  return 100.0 * aFitWidth / aShownWidth;
}

int ZoomStep(double aShownZoom, bool bLarger) {
  // A smaller zoom value shows the sheet larger.
  const double z = std::clamp(aShownZoom, double(kMinPageZoom), double(kMaxPageZoom));
  // From 50.4, larger gives ceil 51 minus 1 = 50 and smaller gives floor 50 plus 1 = 51; from a
  // whole 50 the steps are 49 and 51.
  const int next = bLarger ? int(std::ceil(z)) - 1 : int(std::floor(z)) + 1;
  return std::clamp(next, kMinPageZoom, kMaxPageZoom);
}

int ZoomPercent(int aZoom) {
  // Zoom 50 gives 10000 / 50 = 200 % and zoom 200 gives 50 %; a zero or negative zoom shows 100.
  return aZoom > 0 ? Rnd(10000.0 / aZoom) : 100;
}

QRect ComputeAutoTarget(const std::optional<QRect>& aItemRect, QSize aBoxSize, QSize aPaperSize) {
  if (!aItemRect)
    return QRect(QPoint(0, 0), aPaperSize)
        .adjusted(-kPaperMargin, -kPaperMargin, kPaperMargin, kPaperMargin);
  QRect r = aItemRect->normalized();
  // A small item is shown with its surroundings: at one paper unit per pixel
  // this area fills the box's width and half its height.
  if (r.width() < aBoxSize.width() || r.height() < aBoxSize.height() / 2) {
    // Either side being too small replaces the whole rectangle. For example, an item centred at
    // (100, 50) in a 600 x 400 box becomes 600 x 200 at (-200, -50), then 840 x 320 with the
    // margins.
    const QPointF c = CentreOf(r);
    r = QRect(Rnd(c.x() - aBoxSize.width() / 2.0), Rnd(c.y() - aBoxSize.height() / 4.0),
              aBoxSize.width(), aBoxSize.height() / 2);
  }
  return r.adjusted(-kTargetMarginX, -kTargetMarginY, kTargetMarginX, kTargetMarginY);
}

bool TAutoZoom::SetTarget(const QRect& aTarget) {
  // With no destination yet (a null rectangle) any target is taken; the stored margin is
  // symmetric, so it does not shift the centre being compared.
  if (!fDestRect.isNull()) {
    const QPointF d = CentreOf(aTarget) - CentreOf(fDestRect);
    if (std::hypot(d.x(), d.y()) <= kSameTargetDistance) return false;
  }
  fDestRect = aTarget.adjusted(-kDestMargin, -kDestMargin, kDestMargin, kDestMargin);
  return true;
}

void TAutoZoom::Inflate(bool bGrow) {
  // Integer division: a side shorter than 8 units does not change.
  const int dx = fDestRect.width() / 8, dy = fDestRect.height() / 8;
  fDestRect = bGrow ? fDestRect.adjusted(-dx, -dy, dx, dy) : fDestRect.adjusted(dx, dy, -dx, -dy);
}

void TAutoZoom::Start(qint64 aNowMs) {
  if (fRunning) return;
  fRunning = true;
  fMoved = false;
  fAnimateStartTick = aNowMs;
  // Velocity and carry are cleared, so the first step glides from rest.
  fVelocity = {};
  fCarry = {};
}

void TAutoZoom::Stop() {
  fRunning = false;
  fVelocity = {};
  fCarry = {};
}

void TAutoZoom::NormaliseDest(QSize aPaperSize) {
  const QRect& d = fDestRect;
  // The whole paper is used without a margin, so the width ratio in WantedZoom then gives exactly
  // 100.
  if (d.width() < kSmallestDest || d.height() < kSmallestDest ||
      d.width() > aPaperSize.width() - kSmallestDest ||
      d.height() > aPaperSize.height() - kSmallestDest)
    fDestRect = QRect(QPoint(0, 0), aPaperSize);
}

int TAutoZoom::WantedZoom(QSize aPaperSize, int aBoxClientHeight) {
  NormaliseDest(aPaperSize);
  if (aPaperSize.width() <= 0 || aPaperSize.height() <= 0) return 100;
  // For example, a destination 500 units wide on paper 1000 wide gives 50; a client height of 400
  // pixels over 1400 units gives a lower bound of 29, so 50 stays.
  int wanted = fDestRect.width() < 2 * aPaperSize.width()
                   ? Rnd(double(fDestRect.width()) / aPaperSize.width() * 100)
                   : Rnd(double(fDestRect.height()) / aPaperSize.height() * 100);
  // Closer than one paper unit per screen pixel shows nothing more.
  wanted = std::max(wanted, Rnd(aBoxClientHeight * 100.0 / aPaperSize.height()));
  // Out of the zoom range the zoom could never arrive and the motion never end.
  return std::clamp(wanted, kMinPageZoom, kMaxPageZoom);
}

int TAutoZoom::MoveAxis(int aScroll, int aMax, double aOffset, double aStep, double& xVelocity,
                        double& xCarry) const {
  // The target is the scroll position that centres the destination, clamped to the scroll range; a
  // negative aMax counts as 0.
  const int target = std::clamp(Rnd(aScroll + aOffset), 0, std::max(aMax, 0));
  // A small offset, or a clamped target already reached, stops the axis and clears its velocity
  // and carry.
  if (std::fabs(aOffset) < kIgnoredOffset || target == aScroll) {
    xVelocity = 0;
    xCarry = 0;
    return aScroll;
  }
  const int dir = target > aScroll ? 1 : -1;
  // One pixel in the direction of travel is added to the step, so the smoothed velocity does not
  // decay to zero while the target is still away.
  const double raw = aStep + dir;
  const double k = dir > 0 ? kSmoothingForward : kSmoothing;
  // Exponential smoothing: from rest with raw 11, the velocity becomes 11 x 0.14 = 1.54 pixels
  // forward (a 0.13 share backward).
  xVelocity = xVelocity * k + raw * (1 - k);
  double pos = aScroll + xCarry + xVelocity;
  // The position never passes the target and never goes below 0.
  if ((dir > 0 && pos > target) || (dir < 0 && pos < target)) pos = target;
  pos = std::max(pos, 0.0);
  int next = Rnd(pos);
  // Every step moves at least one pixel, so the motion ends.
  if (next == aScroll) next = aScroll + dir;
  // The fraction lost to rounding is kept and added in the next step, so slow velocities still add
  // up.
  xCarry = pos - next;
  // Reaching or passing the target lands exactly on it with no carry left.
  if ((dir > 0 && next >= target) || (dir < 0 && next <= target)) {
    next = target;
    xCarry = 0;
  }
  return next;
}

TAutoZoomStep TAutoZoom::Step(int aZoom, const TAutoZoomLayout& aBefore, QSize aPaperSize,
                              qint64 aNowMs,
                              const std::function<TAutoZoomLayout(int aZoom)>& aApplyZoom) {
  if (!fRunning) Start(aNowMs);
  const int wanted = WantedZoom(aPaperSize, aBefore.Viewport.height());

  // For example, from 0.0052505 one step adds (0.02351 - 0.0052505) x 0.05, about 0.00091.
  if (fAnimateSpeed <= kStartSpeed)
    fAnimateSpeed = kSpeedFirst;
  else if (fAnimateSpeed < kSpeedRampEnd)
    fAnimateSpeed += (kSpeedTop - fAnimateSpeed) * kSpeedRampShare;
  else
    fAnimateSpeed = kSpeedTop;

  // Progress grows with the seconds since Start, up to one second, scaled by 0.866; it never falls
  // below 0.00001.
  double t = std::min(1.0, (aNowMs - fAnimateStartTick) * 0.001) * kProgressFactor;
  if (t < kLeastProgress) t = kLeastProgress;
  const double factor = t * fAnimateSpeed;

  TAutoZoomStep result;
  result.Zoom = wanted;
  if (aZoom != wanted) {
    const bool grow = wanted > aZoom;
    // Moves by a share of the gap plus one unit, never beyond wanted; for example, zoom 100 toward
    // 50 with factor 0.02 gives Rnd(99) - 1 = 98.
    int z = Rnd(aZoom + factor * (wanted - aZoom)) + (grow ? 1 : -1);
    if ((grow && z > wanted) || (!grow && z < wanted)) z = wanted;
    result.Zoom = z;
  }
  // The scroll is worked out on the view laid out at the new zoom; without a callback or a zoom
  // change, the view before is used.
  const TAutoZoomLayout view =
      result.Zoom != aZoom && aApplyZoom ? aApplyZoom(result.Zoom) : aBefore;

  // The view glides toward the destination's centre.
  result.Scroll = view.Scroll;
  if (view.Paper.width() > 0 && view.Paper.height() > 0 && aPaperSize.width() > 0 &&
      aPaperSize.height() > 0) {
    const QPointF dest = CentreOf(fDestRect);
    // The destination's centre, converted from paper units to content pixels through the paper's
    // laid-out rectangle.
    const QPointF destPx(view.Paper.x() + dest.x() * view.Paper.width() / aPaperSize.width(),
                         view.Paper.y() + dest.y() * view.Paper.height() / aPaperSize.height());
    const QPointF centre(view.Scroll.x() + view.Viewport.width() / 2.0,
                         view.Scroll.y() + view.Viewport.height() / 2.0);
    const QPointF offset = destPx - centre;
    QPointF step = offset;
    const double length = std::hypot(offset.x(), offset.y());
    if (length > kNormalisedOffset) {
      // A quarter of the view, measured in the direction of the offset.
      const double dx = offset.x() / length, dy = offset.y() / length;
      // For example, an 800 x 600 view and an offset of (400, 0) give a quarter of 200, so the
      // step is (200, 0) before it is scaled by speed and 70/99.
      const double quarter =
          0.25 * std::hypot(dx * view.Viewport.width(), dy * view.Viewport.height());
      step = QPointF(dx * quarter, dy * quarter);
    }
    step *= fAnimateSpeed * kViewGain;
    double vx = fVelocity.x(), vy = fVelocity.y(), cx = fCarry.x(), cy = fCarry.y();
    result.Scroll.setX(MoveAxis(view.Scroll.x(), view.ScrollMax.x(), offset.x(), step.x(), vx, cx));
    result.Scroll.setY(MoveAxis(view.Scroll.y(), view.ScrollMax.y(), offset.y(), step.y(), vy, cy));
    fVelocity = QPointF(vx, vy);
    fCarry = QPointF(cx, cy);
  }
  // Another step is needed while the zoom is short of wanted or while either axis moved during
  // this step.
  result.Continue = result.Zoom != wanted || result.Scroll != view.Scroll;
  // Moved stays true once the zoom or scroll differs from what the caller passed in, at any step
  // since Start.
  fMoved = fMoved || result.Zoom != aZoom || result.Scroll != aBefore.Scroll;
  result.Moved = fMoved;
  if (!result.Continue) Stop();
  return result;
}
