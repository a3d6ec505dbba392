/*
 * Builds 2-D affine maps by appending steps after those already there, then maps points, inverts
 * the map and bounds transformed rectangles. The six public coefficients are the whole state.
 * Rotate and the centred Scale wrap their step in a translation to the centre and back again.
 */
#include "graphics/affine_transformation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

void TAffineTransformation::Clear() {
  *this = TAffineTransformation();
}

void TAffineTransformation::Append(double a11, double a12, double a21, double a22, double aDx,
                                   double aDy) {
  // Every new coefficient reads the old ones, hence the copy; the result maps p to step(old(p)),
  // e.g. a translation by (5, 0) followed by Append(2, 0, 0, 2, 0, 0) gives Dx = 10.
  const TAffineTransformation m = *this;
  M11 = a11 * m.M11 + a21 * m.M12;
  M21 = a11 * m.M21 + a21 * m.M22;
  Dx = a11 * m.Dx + a21 * m.Dy + aDx;
  M12 = a12 * m.M11 + a22 * m.M12;
  M22 = a12 * m.M21 + a22 * m.M22;
  Dy = a12 * m.Dx + a22 * m.Dy + aDy;
}

void TAffineTransformation::Translate(double aDx, double aDy) {
  Append(1, 0, 0, 1, aDx, aDy);
}

void TAffineTransformation::Scale(double aSx, double aSy) {
  Append(aSx, 0, 0, aSy, 0, 0);
}

void TAffineTransformation::Scale(double aSx, double aSy, double aCx, double aCy) {
  Translate(-aCx, -aCy);
  Scale(aSx, aSy);
  Translate(aCx, aCy);
}

void TAffineTransformation::Rotate(double aCx, double aCy, double aDegrees) {
  double c, s;
  const double quarter = aDegrees / 90.0;
  // The magnitude bound keeps the cast to long long in range, and the double modulo folds negative
  // turns into 0..3, e.g. -90 degrees gives q = 3, cos 0, sin -1.
  if (quarter == std::floor(quarter) && std::abs(quarter) < 1e9) {
    // Whole quarter turns exactly, so turned pictures land on whole pixels.
    static constexpr double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
    const int q = int(((long long)quarter % 4 + 4) % 4);
    c = kCos[q];
    s = kSin[q];
  } else {
    const double a = aDegrees * std::numbers::pi / 180.0;
    c = std::cos(a);
    s = std::sin(a);
  }
  Translate(-aCx, -aCy);
  // y points down, so a counter-clockwise turn on screen takes (1, 0) to (0, -1).
  Append(c, -s, s, c, 0, 0);
  Translate(aCx, aCy);
}

QPointF TAffineTransformation::Transform(QPointF aPoint) const {
  return QPointF(M11 * aPoint.x() + M21 * aPoint.y() + Dx,
                 M12 * aPoint.x() + M22 * aPoint.y() + Dy);
}

bool TAffineTransformation::IsInvertible() const {
  const double det = M11 * M22 - M21 * M12;
  // A determinant that is NaN, infinite or within 1e-12 of zero counts as singular, so Inverse
  // never divides by it.
  return std::isfinite(det) && std::abs(det) > 1e-12;
}

TAffineTransformation TAffineTransformation::Inverse() const {
  if (!IsInvertible()) throw std::domain_error("Affine transformation is not invertible");
  const double det = M11 * M22 - M21 * M12;
  TAffineTransformation r;
  r.M11 = M22 / det;
  r.M21 = -M21 / det;
  r.M12 = -M12 / det;
  r.M22 = M11 / det;
  // The inverse translation is minus the inverse linear part applied to (Dx, Dy), so the inverse
  // takes (Dx, Dy) back to the origin.
  r.Dx = -(r.M11 * Dx + r.M21 * Dy);
  r.Dy = -(r.M12 * Dx + r.M22 * Dy);
  return r;
}

QRectF TAffineTransformation::TransformedBounds(const QRectF& aRect) const {
  const QPointF p[4] = {Transform(aRect.topLeft()), Transform(aRect.topRight()),
                        Transform(aRect.bottomLeft()), Transform(aRect.bottomRight())};
  double l = p[0].x(), r = l, t = p[0].y(), b = t;
  // All four corners are needed: a rotation or a negative scale can put any of them at an extreme.
  for (const QPointF& q : p) {
    l = std::min(l, q.x());
    r = std::max(r, q.x());
    t = std::min(t, q.y());
    b = std::max(b, q.y());
  }
  return QRectF(QPointF(l, t), QPointF(r, b));
}
