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

  // Screen rectangle of the last drawing, set by DrawTo.
  QRect _LastDrawRect;
};
