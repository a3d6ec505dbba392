// Where a catalogue page's preview goes inside a cell of a preview grid: the
// page's A4 proportion fitted into the cell less aMargin on every side,
// centred across and at the top. Shared by the print dialog and the generator.
#pragma once

#include <QRect>

#include <cmath>

inline QRect KatalogPreviewPageRect(const QRect& aCell, int aMargin) {
  const QRect inner = aCell.adjusted(aMargin, aMargin, -aMargin, -aMargin);
  int w = inner.width(), h = int(std::lround(w * 2970.0 / 2100.0));
  if (h > inner.height()) {
    h = inner.height();
    w = int(std::lround(h * 2100.0 / 2970.0));
  }
  return QRect(inner.x() + (inner.width() - w) / 2, inner.y(), w, h);
}
