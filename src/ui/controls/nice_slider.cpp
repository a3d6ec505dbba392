/*
 * Implements TNiceSlider, a number slider that draws its own track, marks, handle and text. Every
 * change of the value goes through SetValue, which clamps it into the range and repaints and calls
 * OnChange only when the clamped value differs. Pixel geometry is chained: HandleSize gives
 * TrackStart and TrackEnd, which PosOf and ValueAt use to convert between value and position,
 * flipping the fraction for bottom-up sliders. HandleRect, painting and mouse hit tests all rely
 * on these conversions, while keyboard and wheel steps come from LargeStep scaled by
 * ModifierScale.
 */
#include "ui/controls/nice_slider.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

TNiceSlider::TNiceSlider(QWidget* aParent) : QWidget(aParent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

void TNiceSlider::SetRange(double aMinimal, double aMaximal) {
  fMinimal = aMinimal;
  // A maximum below the minimum is raised to it, leaving a single-value range; the current value
  // is then clamped again through SetValue, which calls OnChange if it moved.
  fMaximal = std::max(aMinimal, aMaximal);
  SetValue(fValue);
  update();
}

void TNiceSlider::SetValue(double aValue) {
  const double v = std::clamp(aValue, fMinimal, fMaximal);
  // Exact comparison: when clamping leaves the value unchanged, as when Right is pressed at the
  // maximum, nothing repaints and OnChange is not called.
  if (v == fValue) return;
  fValue = v;
  update();
  if (OnChange) OnChange();
}

void TNiceSlider::SetSteps(int aSteps) {
  // At least one step, so LargeStep never divides by zero.
  fSteps = std::max(1, aSteps);
  update();
}

void TNiceSlider::SetOrientation(TSliderOrientation aOrientation) {
  fOrientation = aOrientation;
  updateGeometry();
  update();
}

double TNiceSlider::LargeStep() const {
  return (fMaximal - fMinimal) / fSteps;
}

// The factors multiply: Ctrl+Shift gives 10 * 0.01 = 0.1 and Alt+Shift gives 0.00001.
double TNiceSlider::ModifierScale(Qt::KeyboardModifiers aModifiers) {
  double scale = 1;
  if (aModifiers & Qt::AltModifier) scale *= 0.001;
  if (aModifiers & Qt::ShiftModifier) scale *= 0.01;
  if (aModifiers & Qt::ControlModifier) scale *= 10;
  return scale;
}

double TNiceSlider::KeyStep(int aKey, Qt::KeyboardModifiers aModifiers) const {
  const double large = LargeStep();
  double step = 0;
  const bool vertical = Vertical();
  // Example for a range of 0..100 with 10 steps, so large = 10: horizontally Right gives +1 and Up
  // gives -0.01, which the MinStep of 0.1 raises to -0.1; vertically Down gives +1.
  switch (aKey) {
  case Qt::Key_PageUp:
    step = -large;
    break;
  case Qt::Key_PageDown:
    step = large;
    break;
  case Qt::Key_Left:
    step = -(vertical ? large / 1000 : large / 10);
    break;
  case Qt::Key_Right:
    step = vertical ? large / 1000 : large / 10;
    break;
  case Qt::Key_Up:
    step = -(vertical ? large / 10 : large / 1000);
    break;
  case Qt::Key_Down:
    step = vertical ? large / 10 : large / 1000;
    break;
  default:
    return 0;
  }
  // Bottom-up sliders negate the step, so Up and Left increase the value there.
  if (fOrientation == TSliderOrientation::VerticalBottomUp) step = -step;
  step *= ModifierScale(aModifiers);
  // The minimum is applied after the modifier scale: Shift+Right with large = 10 gives 0.01,
  // raised to 0.1. With an empty range the step becomes +MinStep, and is 0 only when MinStep is 0.
  if (std::abs(step) < fMinStep) step = step < 0 ? -fMinStep : fMinStep;
  return step;
}

void TNiceSlider::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
  case Qt::Key_Home:
    SetValue(fMinimal);
    return;
  case Qt::Key_End:
    SetValue(fMaximal);
    return;
  default:
    break;
  }
  const double step = KeyStep(e->key(), e->modifiers());
  // A zero step means the slider does not use the key, so it goes to QWidget, which lets a parent
  // handle it.
  if (step == 0) {
    QWidget::keyPressEvent(e);
    return;
  }
  SetValue(fValue + step);
}

void TNiceSlider::wheelEvent(QWheelEvent* e) {
  // One wheel notch is 120 units of angle and moves a tenth of a large step: with large = 10, one
  // notch up with Ctrl adds 10. A purely horizontal wheel gives 0 and the event is not accepted.
  const double notches = e->angleDelta().y() / 120.0;
  if (notches == 0) return;
  SetValue(fValue + notches * LargeStep() / 10 * ModifierScale(e->modifiers()));
  e->accept();
}

int TNiceSlider::HandleSize() const {
  // A positive SlideSize wins; otherwise the handle is a third of the slider's thickness, at least
  // 8 pixels (a height of 30 gives 10).
  if (SlideSize > 0) return SlideSize;
  return std::max(8, (Vertical() ? width() : height()) / 3);
}

int TNiceSlider::TrackStart() const {
  return HandleSize() / 2 + 1;
}

int TNiceSlider::TrackEnd() const {
  const int length = Vertical() ? height() : width();
  // Example: width 160 with a 10-pixel handle gives start 6 and end 160 - 5 - 2 = 153. The end
  // stays at least one pixel past the start, so ValueAt never divides by zero.
  return std::max(TrackStart() + 1, length - HandleSize() / 2 - 2);
}

double TNiceSlider::ValueAt(const QPointF& aPos) const {
  const double along = Vertical() ? aPos.y() : aPos.x();
  double f = (along - TrackStart()) / double(TrackEnd() - TrackStart());
  // Positions outside the track clamp to its ends, so dragging past either end gives Minimal or
  // Maximal.
  f = std::clamp(f, 0.0, 1.0);
  if (fOrientation == TSliderOrientation::VerticalBottomUp) f = 1 - f;
  return fMinimal + f * (fMaximal - fMinimal);
}

int TNiceSlider::PosOf(double aValue) const {
  // An empty range maps every value to the track's start, or to its end when the slider runs
  // bottom-up.
  double f = fMaximal > fMinimal ? (aValue - fMinimal) / (fMaximal - fMinimal) : 0;
  if (fOrientation == TSliderOrientation::VerticalBottomUp) f = 1 - f;
  return int(std::lround(TrackStart() + f * (TrackEnd() - TrackStart())));
}

QRect TNiceSlider::HandleRect() const {
  const int at = PosOf(fValue);
  const int h = HandleSize();
  if (Vertical()) return QRect(0, at - h / 2, width(), h);
  // A horizontal handle fills the height below the text band, so it never covers the caption.
  const int band = TextBand();
  return QRect(at - h / 2, band, h, height() - band);
}

QFont TNiceSlider::TextFont() const {
  QFont f = font();
  if (ShowSmall) f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
  return f;
}

int TNiceSlider::TextBand() const {
  // There is no band for vertical sliders, for text drawn on the handle, or when there is neither
  // a value nor a caption to show.
  if (Vertical() || ShowValueOnSlide || (!ShowValue && Caption.isEmpty())) return 0;
  return QFontMetrics(TextFont()).height();
}

void TNiceSlider::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  if (e->button() == Qt::RightButton) {
    SetValue(ResetValue);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  // A press on the handle starts a drag that mouseMoveEvent follows through ValueAt, until the
  // release clears it.
  if (HandleRect().contains(e->position().toPoint())) {
    fDragging = true;
    return;
  }
  // A click beside the handle: one large step towards the click.
  SetValue(fValue + (ValueAt(e->position()) < fValue ? -LargeStep() : LargeStep()));
}

void TNiceSlider::mouseMoveEvent(QMouseEvent* e) {
  if (fDragging) SetValue(ValueAt(e->position()));
  setCursor(fDragging || HandleRect().contains(e->position().toPoint()) ? Qt::PointingHandCursor
                                                                        : Qt::ArrowCursor);
}

void TNiceSlider::mouseReleaseEvent(QMouseEvent*) {
  fDragging = false;
}

void TNiceSlider::mouseDoubleClickEvent(QMouseEvent* e) {
  if (OnDoubleClick) {
    OnDoubleClick();
    return;
  }
  const double large = LargeStep();
  const double at = ValueAt(e->position());
  // Snaps to the nearest mark: with a range of 0..100 and large = 10, a double click at 37 gives
  // round(3.7) = 4, so the value becomes 40. With no large step the value is taken as clicked.
  SetValue(large > 0 ? fMinimal + std::round((at - fMinimal) / large) * large : at);
}

QSize TNiceSlider::sizeHint() const {
  // A horizontal slider's text band takes the font's height; the track, its
  // marks and the handle the 14 pixels below it.
  const int thick = fontMetrics().height() + 14;
  return Vertical() ? QSize(thick, 160) : QSize(160, thick);
}

void TNiceSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const bool vertical = Vertical();
  const int band = TextBand();
  // On a horizontal slider the track is centred in the area below the text band.
  const int mid = vertical ? width() / 2 : band + (height() - band) / 2;
  const int a = TrackStart(), b = TrackEnd();
  auto trackRect = [&](int from, int to) {
    const int lo = std::min(from, to), hi = std::max(from, to);
    return vertical ? QRect(mid - TrackSize / 2, lo, TrackSize, hi - lo)
                    : QRect(lo, mid - TrackSize / 2, hi - lo, TrackSize);
  };
  p.setPen(pal.color(QPalette::Mid));
  p.setBrush(pal.color(QPalette::Base));
  p.drawRoundedRect(trackRect(a, b), 2, 2);
  // The selection is drawn only when SelEnd exceeds SelStart; PosOf does not clamp, so a selection
  // outside the range reaches past the track.
  if (SelEnd > SelStart) {
    p.setPen(Qt::NoPen);
    p.setBrush(SelectionColor);
    p.drawRect(trackRect(PosOf(SelStart), PosOf(SelEnd)));
  }
  if (ShowSteps) {
    p.setPen(pal.color(QPalette::Mid));
    // Steps + 1 marks, one at each end of the track included.
    for (int i = 0; i <= fSteps; ++i) {
      const int at = PosOf(fMinimal + i * LargeStep());
      if (vertical)
        p.drawLine(mid + TrackSize, at, mid + TrackSize + 3, at);
      else // just below the track, inside the room under the text band
        p.drawLine(at, mid + TrackSize / 2 + 1, at, mid + TrackSize / 2 + 3);
    }
  }
  if (ShowSlide) {
    p.setPen(pal.color(QPalette::Dark));
    // The handle is drawn in the highlight colour while the slider has focus.
    p.setBrush(hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
    p.drawRoundedRect(HandleRect().adjusted(1, 1, -1, -1), 3, 3);
  }
  if (ShowValue || !Caption.isEmpty()) {
    QString text = Caption;
    if (ShowValue)
      text += (text.isEmpty() ? QString() : QStringLiteral(" ")) +
              QString::number(fValue, 'f', Decimals);
    p.setFont(TextFont());
    p.setPen(pal.color(QPalette::WindowText));
    // Text drawn on the slide is centred in the handle; otherwise it sits top-right in the band, 2
    // pixels in from each side.
    const QRect r = ShowValueOnSlide ? HandleRect() : rect().adjusted(2, 0, -2, 0);
    p.drawText(r, (ShowValueOnSlide ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignTop), text);
  }
}
