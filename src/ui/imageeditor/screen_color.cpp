#include "ui/imageeditor/screen_color.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

std::optional<QColor> FirstPixel(const QPixmap& aPixmap) {
  const QImage image = aPixmap.toImage();
  if (image.isNull() || image.width() < 1 || image.height() < 1) return std::nullopt;
  return QColor(image.pixel(0, 0));
}

} // namespace

std::optional<QColor> ScreenColorAt(QPoint aGlobal) {
  if (QScreen* screen = QGuiApplication::screenAt(aGlobal)) {
    const QPoint at = aGlobal - screen->geometry().topLeft();
    if (auto color = FirstPixel(screen->grabWindow(0, at.x(), at.y(), 1, 1))) return color;
  }
  // Where the platform keeps the screen to itself, the program's own windows
  // can still be read as they are drawn.
  QWidget* window = QApplication::topLevelAt(aGlobal);
  // Off every screen the platform knows, a window of the program may still lie there.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!window && w->isVisible() && w->geometry().contains(aGlobal)) window = w;
  if (!window) return std::nullopt;
  return FirstPixel(window->grab(QRect(window->mapFromGlobal(aGlobal), QSize(1, 1))));
}
