// TAutoZoom: automatic zoom of the editor's canvas, without widgets. It keeps
// the destination (fDestRect, paper units) that the view glides to and works
// out one animation step at a time; the editor applies the zoom and the scroll
// positions it returns.
//
// What it promises:
// - ComputeAutoTarget gives the area to show for an item (at least as wide as
//   the scroll box and half as high, so a small item is seen with what is
//   around it) or the whole paper; SetTarget takes it only when its centre is
//   more than 30 units from the current destination's centre, so a field on
//   the same line does not restart the motion.
// - A destination smaller than 10 units or within 10 units of the paper's
//   size shows the whole paper.
// - The wanted zoom is never closer than one paper unit per screen pixel and
//   always within kMinPageZoom..kMaxPageZoom, so every animation ends: each
//   step moves the zoom by at least one unit toward the wanted value and each
//   scroll position by at least one pixel toward its target, never beyond.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

inline constexpr int kMinPageZoom = 15;
inline constexpr int kMaxPageZoom = 500;

// The zoom value that shows the paper aShownWidth pixels wide when the whole
// paper fits at aFitWidth pixels (zoom 100); not rounded.
double ShownZoom(int aShownWidth, double aFitWidth);
// The zoom after one step of "- 1%" (bLarger false: the sheet gets smaller) or
// "+ 1%" (bLarger true: larger) from the zoom on screen aShownZoom. Every step
// changes the view by at least one zoom unit and stays in kMinPageZoom..kMaxPageZoom.
int ZoomStep(double aShownZoom, bool bLarger);
// What the zoom shows, for the user: the sheet's size on screen in percent of
// the whole-sheet view (zoom 100 is 100 %, zoom 50 twice as large: 200 %).
int ZoomPercent(int aZoom);

// The view of the paper after a zoom was applied, in pixels of the scroll box.
struct TAutoZoomLayout {
  QSize Viewport;   // visible part of the scroll box
  QRect Paper;      // the paper inside the scrolled content
  QPoint Scroll;    // scroll positions
  QPoint ScrollMax; // largest scroll positions; 0 where the axis does not scroll
};

struct TAutoZoomStep {
  int Zoom = 100;
  QPoint Scroll;
  bool Continue = false; // run another step
  bool Moved = false;    // the zoom or the view changed since the animation started
};

// The area automatic zoom aims at, in paper units: around aItemRect (the
// item's drawn rectangle), or the whole paper with a margin when there is none.
QRect ComputeAutoTarget(const std::optional<QRect>& aItemRect, QSize aBoxSize, QSize aPaperSize);

class TAutoZoom {
public:
  static constexpr double kStartSpeed = 0.005;

  QRect DestRect() const { return fDestRect; }
  void SetDestRect(const QRect& aRect) { fDestRect = aRect; }
  // Takes a new target (ComputeAutoTarget): true when the destination changed.
  bool SetTarget(const QRect& aTarget);
  // The wheel over the canvas: grows (or shrinks) the destination by an eighth
  // of its size on every side.
  void Inflate(bool bGrow);

  // Starts the animation clock unless an animation runs.
  void Start(qint64 aNowMs);
  bool Running() const { return fRunning; }
  void Stop();
  double Speed() const { return fAnimateSpeed; }

  // The zoom that shows the destination (normalised as a step would), for a
  // scroll box whose visible part is aBoxClientHeight pixels high.
  int WantedZoom(QSize aPaperSize, int aBoxClientHeight);

  // One step from zoom aZoom and the view aBefore. aApplyZoom lays the paper
  // out at a new zoom and returns the resulting view (called only when the
  // zoom changes).
  TAutoZoomStep Step(int aZoom, const TAutoZoomLayout& aBefore, QSize aPaperSize, qint64 aNowMs,
                     const std::function<TAutoZoomLayout(int aZoom)>& aApplyZoom);

private:
  void NormaliseDest(QSize aPaperSize);
  int MoveAxis(int aScroll, int aMax, double aOffset, double aStep, double& xVelocity,
               double& xCarry) const;

  QRect fDestRect;
  double fAnimateSpeed = kStartSpeed;
  qint64 fAnimateStartTick = 0;
  bool fRunning = false;
  bool fMoved = false;
  // Smoothed movement of the view per step and the part of a pixel not yet
  // moved, per axis.
  QPointF fVelocity;
  QPointF fCarry;
};
