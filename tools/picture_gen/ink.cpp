/*
 * Drawing helpers for the pictures: Fill, Stroke, Cut and Engrave paint a path onto the painter,
 * and the other functions only build paths in the picture's logical units. Angles are paper
 * angles, counted anticlockwise from the right with y up. Along subtracts the sine and LeafFrame
 * negates the rotation to suit Qt's downward y axis.
 */
#include "picture_gen.h"

#include <QPen>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace ink {

void Fill(QPainter& p, const QPainterPath& aPath, const QColor& aColor) {
  p.fillPath(aPath, aColor);
}

void Stroke(QPainter& p, const QPainterPath& aPath, double aWidth, const QColor& aColor) {
  p.strokePath(aPath, QPen(aColor, aWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void Cut(QPainter& p, const QPainterPath& aPath, double aWidth) {
  const QPainter::CompositionMode mode = p.compositionMode();
  // Clear mode makes every pixel under the stroke fully transparent, whatever was drawn there
  // before. Restoring the saved mode keeps later fills normal.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.strokePath(aPath, QPen(Qt::black, aWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setCompositionMode(mode);
}

void Engrave(QPainter& p, const QPainterPath& aPath, double aInset, double aWidth,
             const QColor& aColor, const QColor& aFill) {
  p.save();
  p.setClipPath(aPath);
  // Both strokes straddle the outline, and the clip keeps only their inner halves. The second
  // stroke, in the fill colour, hides all but a band aWidth wide centred aInset inside. For
  // example, inset 12 and width 4 leave light between 10 and 14 units in.
  Stroke(p, aPath, 2 * aInset + aWidth, aColor);
  Stroke(p, aPath, 2 * aInset - aWidth, aFill);
  p.restore();
}

QPointF Along(QPointF aFrom, double aDegrees, double aDistance) {
  const double a = aDegrees * std::numbers::pi / 180;
  // Subtracting the sine flips y: 90 degrees at distance 10 from (0,0) gives (0,-10), which is
  // above the start.
  return {aFrom.x() + std::cos(a) * aDistance, aFrom.y() - std::sin(a) * aDistance};
}

namespace {

// Maps leaf-local points (x along the leaf, y across it) onto the canvas.
QTransform LeafFrame(QPointF aBase, double aDegrees) {
  QTransform t;
  t.translate(aBase.x(), aBase.y());
  t.rotate(-aDegrees);
  return t;
}

} // namespace

QPainterPath Leaf(QPointF aBase, double aDegrees, double aLength, double aWidth, double aBend) {
  // b shifts the tip and the side control points across the leaf, so aBend 0.1 on length 200 puts
  // the tip 20 units off the axis.
  const double L = aLength, w = aWidth / 2, b = aBend * aLength;
  QPainterPath leaf({0, 0});
  leaf.cubicTo(L * 0.25, -w * 1.1 + b * 0.6, L * 0.7, -w * 0.9 + b, L, b);
  leaf.cubicTo(L * 0.7, w * 0.9 + b, L * 0.25, w * 1.1 + b * 0.6, 0, 0);
  leaf.closeSubpath();
  return LeafFrame(aBase, aDegrees).map(leaf);
}

QPainterPath LeafVein(QPointF aBase, double aDegrees, double aLength, double aBend) {
  const double L = aLength, b = aBend * aLength;
  QPainterPath vein({L * 0.05, 0});
  vein.quadTo(L * 0.5, b * 0.8, L * 0.85, b * 0.95);
  return LeafFrame(aBase, aDegrees).map(vein);
}

QPainterPath MirrorX(const QPainterPath& aPath, double aAxis) {
  QTransform t;
  // Maps x to 2*aAxis - x, so with axis 300 an x of 170 becomes 430.
  t.translate(2 * aAxis, 0);
  t.scale(-1, 1);
  return t.map(aPath);
}

QPainterPath Circle(QPointF aCentre, double aRadius) {
  QPainterPath path;
  path.addEllipse(aCentre, aRadius, aRadius);
  return path;
}

QPainterPath Star(QPointF aCentre, double aOuter, double aInner, int aPoints,
                  double aStartDegrees) {
  QPainterPath star;
  // Vertices alternate between the outer radius (even i) and the inner radius, 180/aPoints degrees
  // apart. Five points give ten vertices 36 degrees apart.
  for (int i = 0; i < 2 * aPoints; ++i) {
    const QPointF point =
        Along(aCentre, aStartDegrees + i * 180.0 / aPoints, i % 2 == 0 ? aOuter : aInner);
    if (i == 0)
      star.moveTo(point);
    else
      star.lineTo(point);
  }
  star.closeSubpath();
  return star;
}

} // namespace ink
