#include "ui/imageeditor/screen_color.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

std::optional<QColor> ScreenColorAt(QPoint aGlobal) {
  QScreen* screen = QGuiApplication::screenAt(aGlobal);
  if (!screen) return std::nullopt;
  const QPoint at = aGlobal - screen->geometry().topLeft();
  const QPixmap pixel = screen->grabWindow(0, at.x(), at.y(), 1, 1);
  if (pixel.isNull()) return std::nullopt;
  const QImage image = pixel.toImage();
  if (image.isNull() || image.width() < 1 || image.height() < 1) return std::nullopt;
  return QColor(image.pixel(0, 0));
}
