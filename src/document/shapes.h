// Shapes of the decorative drawing objects: an ellipse and a rounded rectangle
// made of cubic Bézier segments, and a plain rectangle outline, all on 16.16
// fixed-point rectangles (TFixedRect, as TDrawObject::DrawRect gives them).
//
// Curves are flattened by halving each segment until its control polygon is at
// most 8 pixels long (|dx| + |dy|); a segment lying wholly beyond one edge of
// the target's clip rectangle is not divided further, so huge shapes cost no
// more than what shows. Flattening works on local buffers: shapes may be drawn
// on several threads at once (into different bitmaps).
//
// Drawing modes: smOutline (3) a one-pixel antialiased outline, smFill (7) an
// antialiased fill, smFillOutline (15) the fill and then the outline, in one
// colour, blended by the target's combine mode.
//
// Axis-aligned rectangles (outline and fill) take a fast path that computes the
// edge coverage directly instead of rasterising a path, since frames run round
// the whole sheet and are drawn many times over.
#pragma once

#include <vector>

#include "document/draw_object.h"
#include "graphics/color32.h"

#include <QList>
#include <QPointF>

class TBitmap32;

enum TShapeMode : int {
  smOutline = 3,
  smFill = 7,
  smFillOutline = 15,
};

// The Bézier constants: the ellipse's control points lie this fraction of the
// side length from the side's midpoint; the rounded corner's this fraction of
// the radius from the corner.
inline constexpr double EllipseControlFactor = 0.26521648984;
inline constexpr double CornerControlFactor = 0.46956702032;

// Moves every side of the rectangle outwards (positive aDelta) or inwards by
// aDelta pixels.
TFixedRect GrowFixedRect(const TFixedRect& aRect, double aDelta);
TFixedRect OffsetFixedRect(const TFixedRect& aRect, double aDx, double aDy);

// The closed outline of the shape in pixel coordinates (doubles), flattened
// against aClip (pixels). aAngle turns the ellipse by aAngle * pi / 360 radians,
// clockwise on screen, about the rectangle's centre.
QList<QPointF> EllipsePolygon(const TFixedRect& aRect, int aAngle, const QRect& aClip);
QList<QPointF> RoundRectPolygon(const TFixedRect& aRect, TFixed aRadius, const QRect& aClip);

void DrawEllipse(TBitmap32& aBitmap, const TFixedRect& aRect, int aAngle, TShapeMode aMode,
                 TColor32 aColor);
// aRadius in pixels (fixed point); 0 gives the plain rectangle.
void DrawRoundRect(TBitmap32& aBitmap, const TFixedRect& aRect, TFixed aRadius, TShapeMode aMode,
                   TColor32 aColor);
// The axis-aligned rectangle outline or fill.
void DrawRectShape(TBitmap32& aBitmap, const TFixedRect& aRect, TShapeMode aMode, TColor32 aColor);
// The rectangle aOuter without aHole (pixels, fixed point; no hole when aHole
// is empty), blended once with coverage: the same colour over the whole band.
void DrawRectBand(TBitmap32& aBitmap, const TFixedRect& aOuter, const TFixedRect& aHole,
                  TColor32 aColor);
