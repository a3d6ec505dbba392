// The image editor's selection: an outline of float points and the mask made from it.
//
// The outline is kept in picture coordinates (the window multiplies by its zoom to
// show it). Fewer than 2 points mean no selection. A point closer than 2
// (|dx| + |dy| < 2) to the first point of the current sub-outline closes it, so one
// outline may hold several closed sub-outlines one after the other; the mask fills
// them with the even-odd rule, so an inverted selection or a nested sub-outline is a
// hole. pstRectangle marks an outline that is the four corners of an axis-aligned
// rectangle.
#pragma once

#include "graphics/color32.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>

class TBitmap32;

enum TKalenoSelectionType { pstFree, pstRectangle };

class TImgSelection {
public:
  const QList<QPointF>& Points() const { return fPoints; }
  void SetPoints(const QList<QPointF>& aPoints, TKalenoSelectionType aType);
  TKalenoSelectionType Type() const { return fType; }
  bool Exists() const { return fPoints.size() >= 2; }
  void Clear() { SetPoints({}, pstFree); }
  // Changes whenever the outline does (the editor's masks are cached by it).
  quint64 Revision() const { return fRevision; }

  // Rectangle from aStart to aEnd; bSquare makes it a square of side
  // max(dx, dy).
  void SetRectangle(QPointF aStart, QPointF aEnd, bool bSquare);
  // Ellipse through the corners (or, with bFromCentre, around aStart);
  // bCircle makes both radii the rounded distance.
  void SetEllipse(QPointF aStart, QPointF aEnd, bool bFromCentre, bool bCircle);
  // The whole picture as a rectangle.
  void SelectAll(QSize aSize);
  // Adds the picture's frame as a further sub-outline, or removes a frame added so.
  void Invert(QSize aSize);
  // Scales every point about the bounding rectangle's centre; every point moves
  // at least one pixel unless it lies at the centre.
  void Scale(double aFactor);
  void MoveBy(QPointF aDelta);
  // Moves point aIndex; a rectangle's neighbouring corners follow.
  void MovePoint(int aIndex, QPointF aTo);
  void InsertPoint(int aAfter, QPointF aPoint);
  void DeletePoint(int aIndex);
  // Index of the nearest point within aRadius, -1 when none; ties keep the first.
  int NearestPoint(QPointF aPoint, double aRadius) const;

  // The closed sub-outlines.
  QList<QList<QPointF>> SubOutlines() const;
  // Integer bounding rectangle in picture coordinates (null without a selection).
  QRect BoundsRect() const;
  // Draws the mask: aMask becomes aSize, transparent white, the outline (times
  // aScale) filled and outlined in opaque white. A pixel is inside when its alpha
  // is at least 1.
  void BuildMask(TBitmap32& aMask, QSize aSize, double aScale = 1.0) const;

  // "Ray fill" (magic wand): 360 rays from the seed across aPicture stop where the
  // colour leaves the reference; returns false (nothing changed) when the seed is
  // outside or within 2 of aLastSeed. aAlphaValue is the brush alpha (1..255);
  // with bUseColor the reference is aColor and a seed already too far from it
  // clears the selection.
  bool RaySelection(const TBitmap32& aPicture, QPointF aSeed, QPointF aLastSeed, int aAlphaValue,
                    bool bUseColor, TColor32 aColor);
  // "Colour fill outline": the border of a flood fill from the seed, chained by
  // nearest neighbours; false when the seed is outside or within 2 of aLastSeed.
  bool FillSelection(const TBitmap32& aPicture, QPointF aSeed, QPointF aLastSeed, int aAlphaValue);

private:
  QList<QPointF> fPoints;
  TKalenoSelectionType fType = pstFree;
  quint64 fRevision = 0;
};
