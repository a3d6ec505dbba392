// TImageObject: a picture (ImageName, a file name or a picture key) with optional
// captions. It remembers where it was last drawn so that a change repaints the
// picture's real area, which its fitting mode may place outside its rectangle.
#pragma once

#include "document/text_object.h"

class TImageObject : public TTextObject {
  KALENO_DRAW_OBJECT_CLASS(TImageObject)
public:
  using TTextObject::TTextObject;
  void Init() override;
  void Assign(const TDrawObject& aObject) override; // keeps _LastDrawRect
  // _LastDrawRect grown by 4 on every side.
  QRect GetInvalidateRect() const override;
  // Captions, then the picture (image_object_draw.cpp).
  void DrawTo(TBitmap32& ABuffer) override;
  // The captions and the rectangle the picture was last drawn in.
  using TTextObject::ContentRectangle;
  QRect ContentRectangle(int aScrollLeft, int aScrollTop) const override;

  // Screen rectangle of the last drawing, set by DrawTo.
  QRect _LastDrawRect;
};

// Where a picture of aPicture pixels goes in the object rectangle aObject:
// aFitMode (OutSize; below 0 or above 4 counts as 4) 0 and 1 stretch it over the
// object, 2 keeps the width, 3 the height, 4 picks 3 for an upright picture and 2
// otherwise; the fitted rectangle is placed by aAlignment (left/right edges
// together or centred, vertically centred).
QRect FitPictureRect(const QRect& aObject, QSize aPicture, int aFitMode, int aAlignment);
