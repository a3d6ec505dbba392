// Lines, polygons and text of TBitmap32. Qt's rasteriser draws the shape or
// the glyphs as a coverage mask (an 8-bit alpha image) of the clipped area;
// the colour is then blended through that mask with the bitmap's own
// arithmetic, so shapes and text blend exactly like every other drawing.
#include "graphics/bitmap32.h"

#include "graphics/font_device.h"
#include "graphics/glyph_cache.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Builds a zero-filled Alpha8 coverage mask, one byte per pixel, where 0 means untouched and 255
// fully covered. A null image (failed allocation) comes back as it is so callers can stop. Qt
// sizes point fonts on an image by its dots per metre, so text drawn into the mask follows the 96
// pixels per inch that fonts are measured at.
QImage NewMask(QSize aSize) {
  QImage mask(aSize, QImage::Format_Alpha8);
  if (mask.isNull()) return mask;
  mask.fill(0);
  mask.setDotsPerMeterX(kDotsPerMeter96);
  mask.setDotsPerMeterY(kDotsPerMeter96);
  return mask;
}

// The whole-pixel rectangle that holds aRect.
QRect OuterPixels(const QRectF& aRect) {
  // QRect corners are inclusive, hence the minus one: left 2.3 and right 5.0 give pixels 2 to 4,
  // while right 5.01 would add pixel 5.
  return QRect(QPoint(int(std::floor(aRect.left())), int(std::floor(aRect.top()))),
               QPoint(int(std::ceil(aRect.right())) - 1, int(std::ceil(aRect.bottom())) - 1));
}

} // namespace

void TBitmap32::BlendColorSpan(TColor32* aDst, const uint8_t* aCoverage, int aCount,
                               TColor32 aColor) const {
  // A fully covered pixel under an opaque colour is written as it is, without the blend
  // arithmetic.
  const bool opaque = AlphaComponent(aColor) == 255;
  const bool merge = fCombineMode == cmMerge;
  for (int i = 0; i < aCount; ++i) {
    // Masks of text and thin shapes are mostly empty: skip 8 blank bytes at a time.
    while (i + 8 <= aCount) {
      uint64_t eight;
      std::memcpy(&eight, aCoverage + i, 8);
      if (eight != 0) break;
      i += 8;
    }
    if (i >= aCount) break;
    const uint32_t c = aCoverage[i];
    if (c == 0) continue;
    // The coverage byte serves as the blend weight, so partly covered edge pixels take a share of
    // the colour by CombineMode.
    if (c == 255 && opaque)
      aDst[i] = aColor;
    else
      aDst[i] = merge ? MergeRegEx(aColor, aDst[i], c) : BlendRegEx(aColor, aDst[i], c);
  }
}

void TBitmap32::BlendMask(const QImage& aMask, QPoint aOrigin, TColor32 aColor) {
  // The mask must be Alpha8, one coverage byte per pixel. Only its part inside the clip rectangle
  // is blended, with each row offset into the mask by the clipped area's distance from aOrigin.
  const QRect area = QRect(aOrigin, aMask.size()).intersected(fClipRect);
  if (area.isEmpty()) return;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const uint8_t* cov = aMask.constScanLine(y - aOrigin.y()) + (area.left() - aOrigin.x());
    BlendColorSpan(PixelPtr(area.left(), y), cov, area.width(), aColor);
  }
}

void TBitmap32::FillMaskedPath(const QPainterPath& aDrawingPath, TColor32 aColor, bool bAntialias) {
  if (AlphaComponent(aColor) == 0 || fClipRect.isEmpty() || aDrawingPath.isEmpty()) return;
  // Paths come in drawing units; scaling maps them to pixels, so stroke widths shrink with the
  // scale too.
  const QPainterPath aPath = fDrawScale == 1.0
                                 ? aDrawingPath
                                 : QTransform::fromScale(fDrawScale, fDrawScale).map(aDrawingPath);
  // The control-point rectangle holds the whole path, curves included, and is cheaper than exact
  // bounds.
  const QRectF bounds = aPath.controlPointRect();
  // Infinite or NaN coordinates cannot be turned into whole pixels, so such paths draw nothing.
  if (!std::isfinite(bounds.left()) || !std::isfinite(bounds.right()) ||
      !std::isfinite(bounds.top()) || !std::isfinite(bounds.bottom()))
    return;
  // One spare pixel on each side leaves room for antialiased edges; the mask never exceeds the
  // clip rectangle.
  const QRect area = OuterPixels(bounds.adjusted(-1, -1, 1, 1)).intersected(fClipRect);
  if (area.isEmpty()) return;
  QImage mask = NewMask(area.size());
  if (mask.isNull()) return;
  {
    // The painter lives in its own block so it has finished with the mask before BlendMask reads
    // it.
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, bAntialias);
    painter.translate(-area.left(), -area.top());
    // An Alpha8 image keeps only alpha, so opaque black writes pure coverage.
    painter.fillPath(aPath, QColor(0, 0, 0, 255));
  }
  BlendMask(mask, area.topLeft(), aColor);
}

void TBitmap32::FillPath(const QPainterPath& aPath, TColor32 aColor, bool bAntialias) {
  FillMaskedPath(aPath, aColor, bAntialias);
}

void TBitmap32::StrokePath(const QPainterPath& aPath, TColor32 aColor, double aWidth) {
  // Rejects zero, negative, NaN and infinite widths; NaN fails the comparison.
  if (!(aWidth > 0) || !std::isfinite(aWidth)) return;
  QPainterPathStroker stroker;
  stroker.setWidth(aWidth);
  stroker.setCapStyle(Qt::FlatCap);
  stroker.setJoinStyle(Qt::MiterJoin);
  QPainterPath outline = stroker.createStroke(aPath);
  // The stroke's outline overlaps itself at joins; winding fills it once.
  outline.setFillRule(Qt::WindingFill);
  // Strokes are always antialiased.
  FillMaskedPath(outline, aColor, true);
}

void TBitmap32::LineS(int aX1, int aY1, int aX2, int aY2, TColor32 aColor, bool bL) {
  if (fDrawScale != 1.0) {
    // Scaled endpoints are clamped before rounding so lround stays within int range.
    auto px = [&](int v) { return int(std::lround(std::clamp(v * fDrawScale, -1e9, 1e9))); };
    aX1 = px(aX1), aY1 = px(aY1), aX2 = px(aX2), aY2 = px(aY2);
  }
  const int dx = std::abs(aX2 - aX1), dy = -std::abs(aY2 - aY1);
  const int sx = aX1 < aX2 ? 1 : -1, sy = aY1 < aY2 ? 1 : -1;
  int err = dx + dy;
  int x = aX1, y = aY1;
  // The loop stops before the end point. For (0,0) to (3,1) it sets (0,0), (1,0) and (2,1); (3,1)
  // follows only when bL is set. SetPixelTS clips each pixel.
  while (x != aX2 || y != aY2) {
    SetPixelTS(x, y, aColor);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  if (bL) SetPixelTS(aX2, aY2, aColor);
}

void TBitmap32::LineFS(double aX1, double aY1, double aX2, double aY2, TColor32 aColor,
                       double aWidth) {
  // Coordinates and width are in drawing units, scaled later in FillMaskedPath.
  QPainterPath path(QPointF(aX1, aY1));
  path.lineTo(aX2, aY2);
  StrokePath(path, aColor, aWidth);
}

void TBitmap32::PolylineFS(const QList<QPointF>& aPoints, TColor32 aColor, bool bClosed,
                           double aWidth) {
  // A single point or none draws nothing.
  if (aPoints.size() < 2) return;
  QPainterPath path(aPoints.front());
  for (qsizetype i = 1; i < aPoints.size(); ++i) path.lineTo(aPoints[i]);
  if (bClosed) path.closeSubpath();
  StrokePath(path, aColor, aWidth);
}

void TBitmap32::PolygonFS(const QList<QPointF>& aPoints, TColor32 aColor, TPolyFillMode aFillMode,
                          bool bAntialias) {
  PolyPolygonFS({aPoints}, aColor, aFillMode, bAntialias);
}

void TBitmap32::PolyPolygonFS(const QList<QList<QPointF>>& aPolygons, TColor32 aColor,
                              TPolyFillMode aFillMode, bool bAntialias) {
  QPainterPath path;
  // pfAlternate maps to Qt's odd-even rule.
  path.setFillRule(aFillMode == pfWinding ? Qt::WindingFill : Qt::OddEvenFill);
  for (const QList<QPointF>& polygon : aPolygons) {
    // Polygons with fewer than three points enclose no area and are skipped; each one is closed.
    if (polygon.size() < 3) continue;
    path.moveTo(polygon.front());
    for (qsizetype i = 1; i < polygon.size(); ++i) path.lineTo(polygon[i]);
    path.closeSubpath();
  }
  FillMaskedPath(path, aColor, bAntialias);
}

// --- text ---------------------------------------------------------------------

void TBitmap32::RenderText(double aX, double aY, const QString& aText, int aAALevel,
                           TColor32 aColor) {
  if (aText.isEmpty() || AlphaComponent(aColor) == 0 || fClipRect.isEmpty()) return;
  if (!std::isfinite(aX) || !std::isfinite(aY)) return;
  // Throws std::runtime_error when no QGuiApplication exists.
  RequireGuiApplication("Text drawing");
  QFont font = fFont;
  font.setStyleStrategy(aAALevel > 0 ? QFont::PreferAntialias : QFont::NoAntialias);
  const QFontMetricsF metrics(font, &FontMeasureDevice());
  // drawText places text by its baseline, so the top given by the caller is moved down by the
  // ascent.
  const double baseline = aY + metrics.ascent();
  // Ink may reach beyond the advance (italics, overhanging accents): take the
  // union of both, with a pixel to spare.
  const QRectF ink = metrics.boundingRect(aText).translated(aX, baseline);
  const QRectF advance(aX, aY, metrics.horizontalAdvance(aText), metrics.height());
  const double s = fDrawScale;
  const QRectF extent = ink.united(advance);
  // The extent is scaled to pixels with a two-pixel margin, then clipped.
  const QRect area = OuterPixels(QRectF(extent.left() * s, extent.top() * s, extent.width() * s,
                                        extent.height() * s)
                                     .adjusted(-2, -2, 2, 2))
                         .intersected(fClipRect);
  if (area.isEmpty()) return;
  // A 12-point font gives 16 pixels per em, and 8 at a drawing scale of 0.5.
  const double pixelsPerEm =
      (font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0) * s;
  // Only antialiased text without underline, overline or strike-out takes this path; every other
  // font is drawn through the painter below.
  if (aAALevel > 0 && pixelsPerEm >= LargeGlyphPixels && !font.underline() && !font.strikeOut() &&
      !font.overline()) {
    // Qt would fill these glyphs as outlines on every draw; reuse their masks.
    DrawLargeText(font, &FontMeasureDevice(), aText, aX, baseline, s,
                  [&](const QImage& aMask, QPoint aOrigin) {
                    // Glyph masks entirely outside the area are skipped; BlendMask clips the rest.
                    if (QRect(aOrigin, aMask.size()).intersects(area))
                      BlendMask(aMask, aOrigin, aColor);
                  });
    return;
  }
  QImage mask = NewMask(area.size());
  if (mask.isNull()) return;
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::TextAntialiasing, aAALevel > 0);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 255));
    // Unscaled text is placed by offsetting its position; otherwise the painter scales so glyphs
    // shrink with the drawing scale.
    if (s == 1.0) {
      painter.drawText(QPointF(aX - area.left(), baseline - area.top()), aText);
    } else {
      painter.translate(-area.left(), -area.top());
      painter.scale(s, s);
      painter.drawText(QPointF(aX, baseline), aText);
    }
  }
  BlendMask(mask, area.topLeft(), aColor);
}

double TBitmap32::TextWidthF(const QString& aText) const {
  RequireGuiApplication("Text drawing");
  return QFontMetricsF(fFont, &FontMeasureDevice()).horizontalAdvance(aText);
}

int TBitmap32::TextWidth(const QString& aText) const {
  // The small offset keeps a float advance like 40.0000001 at 40, while 40.2 still rounds up to
  // 41.
  return int(std::ceil(TextWidthF(aText) - 1e-6));
}

int TBitmap32::TextHeight(const QString& aText) const {
  RequireGuiApplication("Text drawing");
  // The height comes from the font alone and does not depend on the text.
  return int(std::ceil(QFontMetricsF(fFont, &FontMeasureDevice()).height() - 1e-6));
}

QSize TBitmap32::TextExtent(const QString& aText) const {
  return QSize(TextWidth(aText), TextHeight(aText));
}
