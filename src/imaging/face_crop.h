// "Oříznout na obličej": where the portrait of one face is cut from a picture.
//
// The cut has the portrait frame's proportions (width / height), holds the
// face horizontally in its middle with its centre at 42 % of the height from
// the top, so the hair and some room above it stay in, and is 2.8 times as
// high as the face found (the face, the neck and the shoulders' start). Near
// the picture's borders it moves inside; where the picture is too small for
// it, it shrinks keeping the proportions. The rectangle is always inside the
// picture and at least one pixel large.
#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

#include <vector>

// The oval frame of the notices' photograph: 3 wide to 4 high.
constexpr double kPortraitAspect = 3.0 / 4.0;

QRect PortraitCropRect(const QRect& aFace, QSize aPicture, double aAspect = kPortraitAspect);

// The face that a click at aPoint chooses: the smallest one containing it (a
// face inside another's rectangle stays reachable), -1 when none does.
int FaceAt(const std::vector<QRect>& aFaces, QPointF aPoint);
