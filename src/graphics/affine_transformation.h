// TAffineTransformation: a 2-D affine map from source to target pixel
// coordinates, built up from translations, scalings and rotations. Each call
// appends its step after the ones already there (the last call acts last).
//
// Coordinates are continuous with y pointing down: pixel (x, y) covers
// x..x+1 × y..y+1. Positive rotation angles turn counter-clockwise as seen on
// the screen. A mirror is a scale by -1 about a point.
#pragma once

#include <QPointF>
#include <QRectF>

class TAffineTransformation {
public:
  // Identity.
  void Clear();
  void Translate(double aDx, double aDy);
  void Scale(double aSx, double aSy);
  // Scale about the point (aCx, aCy).
  void Scale(double aSx, double aSy, double aCx, double aCy);
  // Rotation by aDegrees about (aCx, aCy), counter-clockwise on screen.
  void Rotate(double aCx, double aCy, double aDegrees);

  QPointF Transform(QPointF aPoint) const;
  // The inverse; std::domain_error when the map is singular (a zero scale).
  TAffineTransformation Inverse() const;
  bool IsInvertible() const;
  // The bounding box of the transformed rectangle.
  QRectF TransformedBounds(const QRectF& aRect) const;

  // x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;

private:
  void Append(double a11, double a12, double a21, double a22, double aDx, double aDy);
};
