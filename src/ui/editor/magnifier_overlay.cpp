/*
 * Sizes, places and paints the canvas magnifier. ShowAt copies the drawer's sheet around a
 * document point into fPicture, then places the widget inside its host with ZoomWindowPlacement.
 * paintEvent draws that cached picture with its shadow and frame. The free functions hold only the
 * width, height and placement rules.
 */
#include "ui/editor/magnifier_overlay.h"

#include "base/rounding.h"
#include "document/ruzoza_drawer.h"
#include "graphics/bitmap32.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kWideScreen = 2403;
constexpr int kDefaultWidth = 600;
constexpr int kSmallestWidth = 100;
constexpr int kPointerGap = 32;

} // namespace

int InitialZoomWindowWidth(int aScreenWidth) {
  return aScreenWidth > kWideScreen ? aScreenWidth / 4 : kDefaultWidth;
}

int ZoomWindowWidthAfterWheel(int aWidth, bool bTowardUser, int aAreaWidth) {
  const int w = Rnd(aWidth * (bTowardUser ? 0.9 : 1.1));
  // Example: width 600 toward the user gives 540, and an 800-wide area caps it at 400; below a
  // 200-wide area every width becomes 100.
  return std::clamp(w, kSmallestWidth, std::max(kSmallestWidth, aAreaWidth / 2));
}

int ZoomWindowHeight(int aWidth) {
  return int(aWidth * 0.6);
}

QRect ZoomWindowPlacement(QPoint aPointer, QSize aSize, QSize aArea) {
  QRect r(std::max(0, aPointer.x() - kPointerGap - aSize.width()),
          std::max(0, aPointer.y() - kPointerGap - aSize.height()), aSize.width(), aSize.height());
  if (!r.contains(aPointer)) return r;
  // Example: pointer (50,50) with a 600×360 magnifier: r starts at (0,0) and covers it, 50 < 180,
  // so r moves down to top 82 and is returned.
  if (aPointer.y() < r.y() + r.height() / 2)
    r.moveTop(aPointer.y() + kPointerGap);
  else
    r.moveLeft(std::max(0, aArea.width() - aSize.width()));
  if (!r.contains(aPointer)) return r;
  const QRect corner(std::max(0, aArea.width() - aSize.width()),
                     std::max(0, aArea.height() - aSize.height()), aSize.width(), aSize.height());
  return corner.contains(aPointer) ? r : corner;
}

TMagnifierOverlay::TMagnifierOverlay(QWidget* aHost) : QWidget(aHost) {
  setObjectName(QStringLiteral("fZoomCanvas"));
  // Never in the way: the pointer's events and the focus stay with the canvas.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void TMagnifierOverlay::ShowAt(TCustomRuzozaDrawer& aDrawer, QPoint aDocumentPoint, QPoint aPointer,
                               int aWidth) {
  const QSize size(aWidth, ZoomWindowHeight(aWidth));
  if (fPicture.size() != size) fPicture = QImage(size, QImage::Format_ARGB32_Premultiplied);
  // The background fill is what shows wherever the wanted square lies off the sheet.
  fPicture.fill(fBackground);
  {
    // One sheet pixel per screen pixel around the point; beyond the sheet
    // the background shows.
    const QImage& sheet = aDrawer.Buffer().Image();
    const QRect paper =
        QRect(0, 0, aDrawer.InnerWidth(), aDrawer.InnerHeight()).intersected(sheet.rect());
    const QRect wanted(aDocumentPoint.x() - size.width() / 2,
                       aDocumentPoint.y() - size.height() / 2, size.width(), size.height());
    const QRect source = wanted.intersected(paper);
    if (!source.isEmpty()) {
      QPainter p(&fPicture);
      // Source mode copies the sheet's pixels, alpha included, instead of blending them over the
      // background.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      // Example: document point (10,10) at 600×360 gives wanted (-290,-170), so sheet pixel (0,0)
      // lands at (290,170).
      p.drawImage(source.topLeft() - wanted.topLeft(), sheet, source);
    }
  }
  const QWidget* host = parentWidget();
  const QSize area = host ? host->size() : size;
  const QRect place = ZoomWindowPlacement(aPointer, size, area);
  // The widget is kShadow wider and taller than the picture, leaving room for the shadow offsets
  // 1..kShadow.
  setGeometry(QRect(place.topLeft(), size + QSize(kShadow, kShadow)));
  raise();
  show();
  update();
}

void TMagnifierOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect picture(QPoint(0, 0), fPicture.size());
  // The shadow: darker toward the picture's edge.
  for (int i = kShadow; i >= 1; --i) {
    // Alpha runs from 40 at i=4 to 115 at i=1, and the overlapping fills stack.
    const QColor shade(0, 0, 0, 40 + 25 * (kShadow - i));
    p.fillRect(picture.translated(i, i), shade);
  }
  p.drawImage(0, 0, fPicture);
  p.setPen(QColor(0x60, 0x60, 0x60));
  // Shrinking by one keeps the pen's right and bottom lines inside the picture.
  p.drawRect(picture.adjusted(0, 0, -1, -1));
}
