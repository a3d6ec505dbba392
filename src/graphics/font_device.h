// The 96-dots-per-inch paint device that text is measured on, and the check
// that Qt's font machinery is there.
//
// Every font size of the program is in points at 96 dpi, so text is measured
// on this device, never with the screen's metrics. The device is per thread and
// read-only, so font metrics made on it may be kept by the thread's caches.
#pragma once

#include <QImage>

// 96 dots per inch in dots per metre, as QImage keeps its resolution.
inline constexpr int kDotsPerMeter96 = 3780;

const QImage& FontMeasureDevice();

// Qt's font database lives in the GUI application object; without one a QFont
// would crash instead of failing. Throws std::runtime_error naming aWhat
// ("Text drawing", "Text layout") when there is none.
void RequireGuiApplication(const char* aWhat);
