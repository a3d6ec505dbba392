// The pictures that ship with the program, drawn as vectors so they can be
// made again at any size.
//
// Each picture draws itself on a logical canvas of Width x Height units (the
// long side is 1000) with antialiasing on a transparent background; the
// program scales that canvas to the pixel size asked for. The drawings are
// dark grey line art or soft silhouettes that print well on a white sheet.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <vector>

struct TPicture {
  const char* Folder; // subfolder of the pictures folder
  const char* Name;   // file name without ".png"
  double Width;
  double Height;
  void (*Draw)(QPainter&);
};

// Every picture, grouped by theme.
void AddCrossPictures(std::vector<TPicture>& aList);
void AddNaturePictures(std::vector<TPicture>& aList);
void AddSymbolPictures(std::vector<TPicture>& aList);

namespace ink {

inline const QColor kDark(40, 40, 40);
inline const QColor kMid(85, 85, 85);
inline const QColor kLight(150, 150, 150);

// Fills aPath with a solid colour.
void Fill(QPainter& p, const QPainterPath& aPath, const QColor& aColor = kDark);
// Strokes aPath with round caps and joins.
void Stroke(QPainter& p, const QPainterPath& aPath, double aWidth, const QColor& aColor = kDark);
// Cuts a transparent line along aPath, to separate overlapping shapes of one
// silhouette.
void Cut(QPainter& p, const QPainterPath& aPath, double aWidth);

// A light line aInset inside the outline of aPath, as if engraved.
// aFill is the colour aPath was filled with.
void Engrave(QPainter& p, const QPainterPath& aPath, double aInset, double aWidth,
             const QColor& aColor = kLight, const QColor& aFill = kDark);

// A pointed leaf from aBase along the angle aDegrees (0 = right, 90 = up, as
// on paper), aLength long and aWidth wide at its widest; aBend curves it.
QPainterPath Leaf(QPointF aBase, double aDegrees, double aLength, double aWidth, double aBend = 0);
// The centre line of the same leaf, for a vein.
QPainterPath LeafVein(QPointF aBase, double aDegrees, double aLength, double aBend = 0);
// The point at aDistance from aFrom along aDegrees (paper angles, y up).
QPointF Along(QPointF aFrom, double aDegrees, double aDistance);
// aPath mirrored across the vertical line x = aAxis.
QPainterPath MirrorX(const QPainterPath& aPath, double aAxis);
QPainterPath Circle(QPointF aCentre, double aRadius);
// A regular star of aPoints points.
QPainterPath Star(QPointF aCentre, double aOuter, double aInner, int aPoints,
                  double aStartDegrees = 90);

} // namespace ink
