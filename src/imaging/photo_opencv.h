// The two photograph repairs that the image editor borrows from OpenCV, with
// the editor's own types at the boundary (OpenCV's headers stay in the .cpp).
//
// InpaintMasked fills the pixels a mask marks from their surroundings (the
// fast-marching method): a scratch or a spot painted over or selected
// disappears. Only marked pixels change; a partly marked pixel (mask alpha
// 1 ... 254) takes the filled colour in that proportion. Alpha stays.
//
// DetectFaces finds frontal faces with the cascade that the package opencv-data
// installs, on a copy reduced to at most 800 pixels on its longer side, and
// gives them in picture pixels, largest first.
#pragma once

#include <QRect>
#include <QString>

#include <vector>

class TBitmap32;

// aMask lies over aPicture with its top-left corner at aMaskAt (picture
// pixels); a pixel is marked when the mask's alpha there is at least 1.
// aRadius is how far round a marked pixel the fill looks (1 ... 50). Returns
// the rectangle of marked pixels (null when none).
QRect InpaintMasked(TBitmap32& aPicture, const TBitmap32& aMask, QPoint aMaskAt, int aRadius);

// The cascade file of frontal faces: KALENO_FACE_CASCADE when set, else the
// distribution's file; empty when none is there.
QString FaceCascadeFile();

// Faces of at least 3 % of the reduced picture's shorter side. aError receives
// a Czech reason when the detector cannot run (no cascade file, unreadable).
std::vector<QRect> DetectFaces(const TBitmap32& aPicture, QString* aError = nullptr);
