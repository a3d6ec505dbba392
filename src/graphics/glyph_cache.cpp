/*
 * Caches glyph coverage masks and walks a laid-out line through them. DrawLargeText shapes the
 * text, splits each pen position into a whole pixel and a quarter-pixel step, and asks the
 * thread's cache for that glyph's mask; a miss fills the glyph outline into a new Alpha8 image.
 * The byte count grows with each insert, and the whole hash is emptied when the next insert would
 * pass the limit.
 */
#include "graphics/glyph_cache.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

size_t qHash(const TGlyphCache::TKey& aKey, size_t aSeed) {
  // Hashes the same four fields operator== compares, so equal keys always hash alike.
  return qHashMulti(aSeed, aKey.Font, aKey.Glyph, aKey.Scale, aKey.Quarter);
}

TGlyphCache& TGlyphCache::ForThread() {
  thread_local TGlyphCache cache;
  return cache;
}

void TGlyphCache::Clear() {
  fGlyphs.clear();
  fBytes = 0;
}

const TGlyphMask& TGlyphCache::Glyph(const QRawFont& aFont, quint32 aGlyph, double aScale,
                                     int aQuarterX, int aQuarterY) {
  // The quarters are packed with x in bits 0–1 and y in bits 2–3, so (2, 3) gives 2 | 12 = 14.
  const TKey key{aFont, aGlyph, aScale, (aQuarterX & 3) | ((aQuarterY & 3) << 2)};
  const auto found = fGlyphs.constFind(key);
  if (found != fGlyphs.constEnd()) return *found;

  TGlyphMask glyph;
  QPainterPath path = aFont.pathForGlyph(aGlyph);
  if (!path.isEmpty()) {
    // The outline at the drawing scale, with the pen at the quarter position.
    path = QTransform::fromScale(aScale, aScale).map(path);
    path.translate((aQuarterX & 3) * 0.25, (aQuarterY & 3) * 0.25);
    const QRectF bounds = path.controlPointRect();
    // The bounds are widened to whole pixels plus one pixel each side for the antialiased edge;
    // QRect corners are inclusive, so x from 3.2 to 10.7 gives columns 2 to 12, width 11.
    const QRect area(
        QPoint(int(std::floor(bounds.left())) - 1, int(std::floor(bounds.top())) - 1),
        QPoint(int(std::ceil(bounds.right())) + 1, int(std::ceil(bounds.bottom())) + 1));
    if (area.width() > 0 && area.height() > 0 && area.width() <= 8192 && area.height() <= 8192) {
      QImage mask(area.size(), QImage::Format_Alpha8);
      if (!mask.isNull()) {
        mask.fill(0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-area.left(), -area.top());
        painter.fillPath(path, QColor(0, 0, 0, 255));
        painter.end();
        glyph.Mask = std::move(mask);
        glyph.Offset = area.topLeft();
      }
    }
  }
  // A blank or oversized glyph is still stored, with a null mask, so it is not outlined again; the
  // 64 extra bytes make each entry count even when its mask is empty.
  const std::size_t bytes = std::size_t(glyph.Mask.sizeInBytes()) + 64;
  if (fBytes + bytes > MaxBytes) Clear();
  fBytes += bytes;
  return *fGlyphs.insert(key, std::move(glyph));
}

void DrawLargeText(const QFont& aFont, const QPaintDevice* aDevice, const QString& aText, double aX,
                   double aBaseline, double aScale, const TGlyphMaskEvent& aGlyph) {
  QTextLayout layout(aText, aFont, const_cast<QPaintDevice*>(aDevice));
  layout.setCacheEnabled(false);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (!line.isValid()) {
    layout.endLayout();
    return;
  }
  line.setLeadingIncluded(false);
  // With the line at (0, 0), run positions are relative to its top, so subtracting the ascent
  // below puts each glyph's baseline at aBaseline.
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  const double ascent = line.ascent();
  TGlyphCache& cache = TGlyphCache::ForThread();
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
      // Pen position in pixels, split into its pixel and a quarter inside it.
      const double px = (aX + positions[i].x()) * aScale;
      const double py = (aBaseline + positions[i].y() - ascent) * aScale;
      const double fx = std::floor(px), fy = std::floor(py);
      int qx = int(std::lround((px - fx) * 4)), qy = int(std::lround((py - fy) * 4));
      int ix = int(fx), iy = int(fy);
      // A fraction that rounds to four quarters carries into the next pixel: px 10.9 gives 0.9 × 4
      // = 3.6, rounded to 4, so qx becomes 0 and ix 11.
      if (qx == 4) qx = 0, ++ix;
      if (qy == 4) qy = 0, ++iy;
      const TGlyphMask& mask = cache.Glyph(font, glyphs[i], aScale, qx, qy);
      if (!mask.Mask.isNull()) aGlyph(mask.Mask, QPoint(ix, iy) + mask.Offset);
    }
  }
}
