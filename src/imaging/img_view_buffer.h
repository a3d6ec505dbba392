// TImgViewBuffer: the image editor's display buffer, the composed picture with
// the filter overlay at the editor's zoom.
//
// At a zoom of 1 or more the buffer is the full-size composition (the window
// enlarges it). Below 1 the work is done at the reduced size: the composition
// without filters, the current bitmap and the reference copy are reduced once
// and kept until the pictures change, and the overlay of the active filters is
// computed on the reduced pictures with its reaches scaled. A slider move then
// costs a pass over the shown pixels, not over the whole picture. Baking,
// saving and copying always work on the full picture (TImgDocument).
#pragma once

#include "graphics/bitmap32.h"

#include <QRect>
#include <QtGlobal>

class TImgDocument;

class TImgViewBuffer {
public:
  // The pixels, lines or layers changed: the reduced pictures are made anew.
  void InvalidatePictures() { fPicturesValid = false; }
  // Only aRect (picture pixels) of the current bitmap changed, as after a brush
  // stamp: the next Render recomposes that part alone.
  void InvalidateRect(const QRect& aRect) { fDirty = fDirty.united(aRect); }
  // aTarget becomes the display of aDoc at aScale: full size for aScale >= 1,
  // else the picture's size times aScale (at least 1 x 1).
  void Render(const TImgDocument& aDoc, double aScale, TBitmap32& aTarget);

private:
  TBitmap32 fFull, fComposed, fCurrent, fOriginal, fMask, fOverlay;
  QRect fDirty;
  double fScale = 0;
  bool fPicturesValid = false;
  quint64 fMaskRevision = ~quint64(0);
};
