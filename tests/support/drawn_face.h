// A face drawn the way a face cascade sees faces: a light oval with dark eyes
// under darker brows, a light bridge of the nose with a shadow under it, a
// dark mouth and hair above. aSize is the face's width in pixels; the
// detector's box comes out round the eyes, nose and mouth, centred near
// aCentre. Shared by the imaging tests and the imaging benchmark.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRectF>

inline void DrawFace(QPainter& p, QPointF aCentre, double aSize) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double s = aSize / 100.0;
  auto at = [&](double x, double y, double w, double h) {
    return QRectF(aCentre.x() + (x - w / 2) * s, aCentre.y() + (y - h / 2) * s, w * s, h * s);
  };
  p.setBrush(QColor(225, 190, 165));
  p.drawEllipse(at(0, 0, 80, 110));
  p.setBrush(QColor(60, 45, 40));
  p.drawEllipse(at(0, -62, 84, 30)); // hair
  p.drawRoundedRect(at(-20, -22, 26, 6), 3 * s, 3 * s);
  p.drawRoundedRect(at(20, -22, 26, 6), 3 * s, 3 * s);
  p.setBrush(QColor(30, 30, 30));
  p.drawEllipse(at(-20, -12, 18, 9));
  p.drawEllipse(at(20, -12, 18, 9));
  p.setBrush(QColor(170, 130, 110));
  p.drawEllipse(at(0, 16, 18, 8));
  p.setBrush(QColor(120, 50, 50));
  p.drawEllipse(at(0, 32, 32, 9));
  p.restore();
}
