#include "ui/editor/paper_view.h"

#include "base/debug_log.h"
#include "document/canvas_interaction.h"
#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"
#include "graphics/bitmap32.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstdlib>

namespace {

const QColor kBackground(0x20, 0x20, 0x20);
// A press that travels farther than this is no click.
constexpr int kClickSlack = 4;
// A paint region of more rectangles than this is painted as one.
constexpr int kMaxPaintRects = 32;
// Quiet time after a quick paint before the shown part is drawn in full quality.
constexpr int kQualityDelayMs = 150;

TShiftState ShiftOf(Qt::KeyboardModifiers aModifiers) {
  TShiftState result = 0;
  if (aModifiers & Qt::ShiftModifier) result |= ssShift;
  if (aModifiers & Qt::AltModifier) result |= ssAlt;
  if (aModifiers & Qt::ControlModifier) result |= ssCtrl;
  return result;
}

bool ButtonOf(Qt::MouseButton aButton, TMouseButton& aResult) {
  switch (aButton) {
  case Qt::LeftButton:
    aResult = TMouseButton::mbLeft;
    return true;
  case Qt::RightButton:
    aResult = TMouseButton::mbRight;
    return true;
  case Qt::MiddleButton:
    aResult = TMouseButton::mbMiddle;
    return true;
  default:
    return false;
  }
}

} // namespace

TPaperView::TPaperView(QWidget* aParent) : QWidget(aParent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  fQualityTimer.setSingleShot(true);
  fQualityTimer.setInterval(kQualityDelayMs);
  connect(&fQualityTimer, &QTimer::timeout, this, [this] {
    try {
      QualityRepaint();
    } catch (...) {
      DebugLogCurrentException(u"PaperView.QualityRepaint.EXCEPTION");
    }
  });
}

TPaperView::~TPaperView() {
  SetDrawer(nullptr);
}

void TPaperView::SetDrawer(TCustomRuzozaDrawer* aDrawer) {
  if (fDrawer == aDrawer) return;
  if (fDrawer) fDrawer->SetHost(nullptr);
  fDrawer = aDrawer;
  if (fDrawer) {
    fDrawer->SetHost(this);
    UpdateScale();
    fDrawer->RequestFullRedraw();
  }
  update();
}

void TPaperView::UpdateScale() {
  if (!fDrawer || fDrawer->InnerWidth() <= 0 || fDrawer->InnerHeight() <= 0 || width() <= 0 ||
      height() <= 0)
    return;
  // The same scales the canvas sets when it paints, so pointer positions are
  // right before the first paint at a new size.
  fDrawer->FScaleWidth = double(width()) / fDrawer->InnerWidth();
  fDrawer->FScaleHeight = double(height()) / fDrawer->InnerHeight();
  fDrawer->FScaleRatio = std::min(fDrawer->FScaleWidth, fDrawer->FScaleHeight);
  fDrawer->FdeScaleWidth = 1 / fDrawer->FScaleWidth;
  fDrawer->FdeScaleHeight = 1 / fDrawer->FScaleHeight;
  fDrawer->FdeScaleRatio = 1 / fDrawer->FScaleRatio;
}

QImage TPaperView::Snapshot(QSize aSize) {
  if (!fDrawer || aSize.isEmpty()) return {};
  TBitmap32 target;
  target.SetSize(aSize.width(), aSize.height());
  try {
    fDrawer->PaintFitted(target, aSize, QRect());
  } catch (...) {
    DebugLogCurrentException(u"PaperView.Snapshot.EXCEPTION");
  }
  UpdateScale();
  return target.Image().copy(0, 0, aSize.width(), aSize.height());
}

void TPaperView::paintEvent(QPaintEvent* aEvent) {
  QPainter p(this);
  if (!fDrawer || fDrawer->InnerWidth() <= 0 || fDrawer->InnerHeight() <= 0) {
    p.fillRect(aEvent->rect(), kBackground);
    return;
  }
  // Whether any part went out as the quick copy: the first area of a region
  // may redraw the sheet nicely while the later ones (an overlay moving over
  // the sheet uncovers several) are only copied fast, and those need the
  // good copy too.
  bool drafted = false;
  try {
    // The damaged areas one by one: the guide strips of a dragged item run
    // across the whole sheet, so their bounding rectangle would be all of it.
    const QRegion& region = aEvent->region();
    // A pending redraw of the sheet goes out in one piece: painted area by
    // area, only the first would get the good copy and the quick copies of
    // the others would overwrite it (an overlay over the sheet splits the
    // region of the quality repaint into several areas).
    const bool redraw = !fDrawer->FBufferRects.isEmpty() && !fDrawer->MouseIsDown();
    if (region.rectCount() > kMaxPaintRects || redraw) {
      fDrawer->PaintFitted(p, size(), region.boundingRect());
      drafted = !fDrawer->FNicePainting;
    } else {
      for (const QRect& r : region) {
        fDrawer->PaintFitted(p, size(), r);
        drafted = drafted || !fDrawer->FNicePainting;
      }
    }
  } catch (...) {
    DebugLogCurrentException(u"PaperView.Paint.EXCEPTION");
  }
  ++fPaintCount;
  // The canvas drew fast: only the quick copy of its sheet, or a drag.
  if (drafted && !fDrawer->MouseIsDown()) fQualityTimer.start();
  Q_EMIT Painted();
}

void TPaperView::QualityRepaint() {
  // Started only after a quick copy; a nice paint since then may have covered
  // just a part of what was copied fast, so the flag alone does not tell.
  if (!fDrawer || fDrawer->MouseIsDown()) return;
  const QRect shown = visibleRegion().boundingRect();
  if (shown.isEmpty()) return;
  // The shown part becomes a dirty area of the sheet, so the canvas draws its
  // items again and copies them with its good resampler.
  const QRect area = QRect(fDrawer->ControlToDocument(shown.left(), shown.top()),
                           fDrawer->ControlToDocument(shown.right() + 1, shown.bottom() + 1))
                         .adjusted(-2, -2, 2, 2);
  fDrawer->FBufferRects.append(area);
  update(shown);
}

void TPaperView::resizeEvent(QResizeEvent*) {
  UpdateScale();
}

QPoint TPaperView::ToDocument(QPoint aWidgetPoint) const {
  if (!fDrawer) return {};
  return fDrawer->ControlToDocument(aWidgetPoint.x(), aWidgetPoint.y());
}

TDrawObject* TPaperView::ItemAt(QPoint aDocumentPoint) const {
  if (!fDrawer) return nullptr;
  return fDrawer->DrawList().Find(aDocumentPoint.x(), aDocumentPoint.y(), nullptr, true);
}

void TPaperView::mousePressEvent(QMouseEvent* aEvent) {
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = aEvent->position().toPoint();
  fPressButton = aEvent->button();
  fPressPosition = pos;
  fClickCancelled = false;
  TMouseButton button;
  if (fDrawer && ButtonOf(aEvent->button(), button)) {
    try {
      fDrawer->MouseDown(button, ShiftOf(aEvent->modifiers()), pos.x(), pos.y());
    } catch (...) {
      DebugLogCurrentException(u"PaperView.MouseDown.EXCEPTION");
    }
  }
  Q_EMIT MousePressed(aEvent->button(), aEvent->modifiers(), aEvent->globalPosition().toPoint());
}

void TPaperView::mouseMoveEvent(QMouseEvent* aEvent) {
  const QPoint pos = aEvent->position().toPoint();
  if (fDrawer) {
    try {
      fDrawer->MouseMove(ShiftOf(aEvent->modifiers()), pos.x(), pos.y());
    } catch (...) {
      DebugLogCurrentException(u"PaperView.MouseMove.EXCEPTION");
    }
  }
  Q_EMIT MouseMoved(aEvent->buttons(), aEvent->modifiers(), aEvent->globalPosition().toPoint());
}

void TPaperView::mouseReleaseEvent(QMouseEvent* aEvent) {
  const QPoint pos = aEvent->position().toPoint();
  // The canvas forgets at the release whether the drag moved something.
  const bool dragged = fDrawer && fDrawer->AnyItemsMoved();
  TMouseButton button;
  if (fDrawer && ButtonOf(aEvent->button(), button)) {
    try {
      fDrawer->MouseUp(button, ShiftOf(aEvent->modifiers()), pos.x(), pos.y());
    } catch (...) {
      DebugLogCurrentException(u"PaperView.MouseUp.EXCEPTION");
    }
  }
  if (dragged) fQualityTimer.start(); // the drag was drawn fast
  Q_EMIT MouseReleased(aEvent->button(), aEvent->globalPosition().toPoint());
  const bool click = aEvent->button() == Qt::LeftButton && fPressButton == Qt::LeftButton &&
                     !fClickCancelled && !dragged &&
                     std::abs(pos.x() - fPressPosition.x()) <= kClickSlack &&
                     std::abs(pos.y() - fPressPosition.y()) <= kClickSlack;
  if (aEvent->button() == fPressButton) fPressButton = Qt::NoButton;
  if (click) {
    const QPoint doc = ToDocument(pos);
    Q_EMIT PaperClicked(doc, ItemAt(doc));
  }
}

void TPaperView::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  // The second press of a double click goes to the canvas as a press, but its
  // release is not another click.
  mousePressEvent(aEvent);
  fClickCancelled = true;
  if (aEvent->button() != Qt::LeftButton) return;
  const QPoint doc = ToDocument(aEvent->position().toPoint());
  Q_EMIT PaperDoubleClicked(doc, ItemAt(doc));
}

void TPaperView::leaveEvent(QEvent*) {
  if (fDrawer) fDrawer->MouseLeave();
  fPressButton = Qt::NoButton;
  Q_EMIT MouseLeft();
}

void TPaperView::wheelEvent(QWheelEvent* aEvent) {
  const int delta = aEvent->angleDelta().y();
  if (delta == 0) {
    aEvent->ignore();
    return;
  }
  const bool towardUser = delta < 0;
  bool taken = false;
  try {
    if (FOnWheel) taken = FOnWheel(towardUser, aEvent->modifiers());
    if (!taken && fDrawer) taken = fDrawer->MouseWheel(!towardUser, ShiftOf(aEvent->modifiers()));
  } catch (...) {
    DebugLogCurrentException(u"PaperView.MouseWheel.EXCEPTION");
    taken = true;
  }
  aEvent->setAccepted(taken);
}

bool TPaperView::IsLive() const {
  // The canvas is always shown here; while hidden it still keeps track of
  // what changed, so the first paint after showing is current.
  return true;
}

QSize TPaperView::ClientSize() const {
  return size();
}

bool TPaperView::HasFocus() const {
  return hasFocus();
}

void TPaperView::Invalidate(const QRect& aWindowRect) {
  update(aWindowRect);
}

void TPaperView::InvalidateAll() {
  // A whole-window repaint also follows changes made while the canvas held
  // its repaints back (a bulk update), which left no dirty areas behind: the
  // sheet is drawn afresh.
  if (fDrawer) {
    fDrawer->FBufferRects.clear();
    fDrawer->FBufferPainted = false;
  }
  update();
}

void TPaperView::ScrollTo(int aScrollLeft, int aScrollTop) {
  // The fitted sheet has no scroll position of its own: the scroll box around
  // the view moves it. The canvas's own panning is taken back.
  if (fDrawer && (aScrollLeft != 0 || aScrollTop != 0)) fDrawer->SetScroll(0, 0);
}

void TPaperView::SetCursor(TDrawerCursor aCursor) {
  switch (aCursor) {
  case TDrawerCursor::SizeWE:
    setCursor(Qt::SizeHorCursor);
    break;
  case TDrawerCursor::SizeNS:
    setCursor(Qt::SizeVerCursor);
    break;
  case TDrawerCursor::SizeNWSE:
    setCursor(Qt::SizeFDiagCursor);
    break;
  case TDrawerCursor::SizeNESW:
    setCursor(Qt::SizeBDiagCursor);
    break;
  case TDrawerCursor::Hand:
    setCursor(Qt::PointingHandCursor);
    break;
  default:
    unsetCursor();
    break;
  }
}

void TPaperView::RepaintNow() {
  repaint();
}
