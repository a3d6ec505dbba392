// Picture comparison shared by the test programs: how far two renderings of
// the same notice are apart, as the mean absolute grey difference (0..255).
#pragma once

#include <QImage>

#include <cstdlib>

// Both pictures as grey at a's size scaled to aWidth (a's own size when
// aWidth is 0); b is stretched to that size.
inline double MeanGreyDifference(const QImage& a, const QImage& b, int aWidth = 0) {
  const QImage ga = (aWidth > 0 ? a.scaledToWidth(aWidth, Qt::SmoothTransformation) : a)
                        .convertToFormat(QImage::Format_Grayscale8);
  const QImage gb = b.scaled(ga.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_Grayscale8);
  double sum = 0;
  for (int y = 0; y < ga.height(); ++y)
    for (int x = 0; x < ga.width(); ++x)
      sum += std::abs(int(ga.constScanLine(y)[x]) - int(gb.constScanLine(y)[x]));
  return sum / (double(ga.width()) * ga.height());
}
