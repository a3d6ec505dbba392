#include "ui/editor/paper_view.h"

#include "base/debug_log.h"
#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/color32.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kMargin = 8;
const QColor kBackground(0x20, 0x20, 0x20);
} // namespace

TPaperView::TPaperView(QWidget* aParent) : QWidget(aParent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(120, 160);
  setFocusPolicy(Qt::ClickFocus);
}

TPaperView::~TPaperView() {
  SetDrawer(nullptr);
}

void TPaperView::SetDrawer(TCustomRuzozaDrawer* aDrawer) {
  if (fDrawer == aDrawer) return;
  if (fDrawer) fDrawer->SetHost(nullptr);
  fDrawer = aDrawer;
  if (fDrawer) fDrawer->SetHost(this);
  InvalidateAll();
}

QRect TPaperView::PaperRect() const {
  if (!fDrawer || fDrawer->InnerWidth() <= 0 || fDrawer->InnerHeight() <= 0) return {};
  const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  if (area.width() <= 0 || area.height() <= 0) return {};
  const double aspect = double(fDrawer->InnerWidth()) / fDrawer->InnerHeight();
  int w = area.width();
  int h = int(w / aspect);
  if (h > area.height()) {
    h = area.height();
    w = int(h * aspect);
  }
  return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
}

void TPaperView::UpdateScale() {
  if (!fDrawer) return;
  const QRect paper = PaperRect();
  if (paper.isEmpty()) return;
  fDrawer->FScaleWidth = double(paper.width()) / fDrawer->InnerWidth();
  fDrawer->FScaleHeight = double(paper.height()) / fDrawer->InnerHeight();
  fDrawer->FdeScaleWidth = 1.0 / fDrawer->FScaleWidth;
  fDrawer->FdeScaleHeight = 1.0 / fDrawer->FScaleHeight;
  fDrawer->FScaleRatio = std::min(fDrawer->FScaleWidth, fDrawer->FScaleHeight);
  fDrawer->FdeScaleRatio = 1.0 / fDrawer->FScaleRatio;
}

void TPaperView::RenderNow() {
  if (!fDrawer) return;
  const QRect paper = PaperRect();
  if (paper.isEmpty()) return;
  if (!fStale && fDrawer->FBufferPainted && fScaled.size() == paper.size()) return;
  UpdateScale();
  const int w = fDrawer->InnerWidth(), h = fDrawer->InnerHeight();
  try {
    fDrawer->UpdateBufferSize(w, h);
    TBitmap32& buffer = fDrawer->Buffer();
    // The view shows the notice as it will be printed: placeholders filled.
    const bool printing = fDrawer->fPrinting;
    fDrawer->fPrinting = true;
    try {
      fDrawer->DrawIcon(buffer, clWhite32, true);
    } catch (...) {
      fDrawer->fPrinting = printing;
      throw;
    }
    fDrawer->fPrinting = printing;
    fDrawer->FBufferPainted = true;
    fScaled = buffer.Image()
                  .copy(0, 0, w, h)
                  .scaled(paper.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ++fRenderCount;
  } catch (...) {
    DebugLogCurrentException(u"PaperView.RenderNow.EXCEPTION");
  }
  fStale = false;
}

void TPaperView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBackground);
  const QRect paper = PaperRect();
  if (!fDrawer || paper.isEmpty()) return;
  const int before = fRenderCount;
  RenderNow();
  if (!fScaled.isNull()) p.drawImage(paper.topLeft(), fScaled);
  p.setPen(QColor(0x50, 0x50, 0x50));
  p.drawRect(paper.adjusted(-1, -1, 0, 0));
  if (fRenderCount != before) Q_EMIT Painted();
}

void TPaperView::resizeEvent(QResizeEvent*) {
  fStale = true;
  UpdateScale();
}

QPoint TPaperView::ToDocument(QPoint aWidgetPoint) const {
  const QRect paper = PaperRect();
  if (!fDrawer || paper.isEmpty()) return {};
  return QPoint(
      int((aWidgetPoint.x() - paper.x()) * double(fDrawer->InnerWidth()) / paper.width()),
      int((aWidgetPoint.y() - paper.y()) * double(fDrawer->InnerHeight()) / paper.height()));
}

TDrawObject* TPaperView::ItemAt(QPoint aDocumentPoint) const {
  if (!fDrawer) return nullptr;
  return fDrawer->DrawList().Find(aDocumentPoint.x(), aDocumentPoint.y(), nullptr, true);
}

void TPaperView::mousePressEvent(QMouseEvent* aEvent) {
  if (aEvent->button() != Qt::LeftButton) return;
  const QPoint doc = ToDocument(aEvent->position().toPoint());
  Q_EMIT PaperClicked(doc, ItemAt(doc));
}

void TPaperView::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  const QPoint doc = ToDocument(aEvent->position().toPoint());
  Q_EMIT PaperDoubleClicked(doc, ItemAt(doc));
}

bool TPaperView::IsLive() const {
  // Rendering for files and previews must not depend on the window, so the
  // canvas is treated as off-screen for output; the view paints its buffer.
  return false;
}

QSize TPaperView::ClientSize() const {
  return size();
}

bool TPaperView::HasFocus() const {
  return hasFocus();
}

void TPaperView::Invalidate(const QRect&) {
  fStale = true;
  update();
}

void TPaperView::InvalidateAll() {
  fStale = true;
  update();
}

void TPaperView::SetCursor(TDrawerCursor aCursor) {
  switch (aCursor) {
  case TDrawerCursor::SizeWE:
    setCursor(Qt::SizeHorCursor);
    break;
  case TDrawerCursor::SizeNS:
    setCursor(Qt::SizeVerCursor);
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
  fStale = true;
  repaint();
}
