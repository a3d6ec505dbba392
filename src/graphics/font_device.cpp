/*
 * Supplies each thread's 96 dpi measuring image and the QGuiApplication check made before text
 * work.
 */
#include "graphics/font_device.h"

#include <QGuiApplication>

#include <stdexcept>
#include <string>

const QImage& FontMeasureDevice() {
  // Built once per thread on first call: a 1×1 image carrying only the 96 dpi resolution.
  thread_local const QImage device = [] {
    QImage image(1, 1, QImage::Format_Alpha8);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    return image;
  }();
  return device;
}

void RequireGuiApplication(const char* aWhat) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw std::runtime_error(std::string(aWhat) +
                             " needs a QGuiApplication (use QT_QPA_PLATFORM=offscreen "
                             "without a display)");
}
