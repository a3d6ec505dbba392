// Text-carrying drawing objects: TTextObject (one or two captions) and TRectangle
// (a rounded rectangle with captions). Their repaint area is generous because
// captions may overflow the object's rectangle.
#pragma once

#include "document/draw_object.h"

class TTextObject : public TDrawObject {
  KALENO_DRAW_OBJECT_CLASS(TTextObject)
public:
  using TDrawObject::TDrawObject;
  void Init() override;
  // ScreenRect grown by a quarter of its width to each side and twice its height
  // up and down.
  QRect GetInvalidateRect() const override;
  // Draws the captions (text_object_draw.cpp).
  void DrawTo(TBitmap32& ABuffer) override;
  // The rectangle the measured captions occupy.
  using TDrawObject::ContentRectangle;
  QRect ContentRectangle(int aScrollLeft, int aScrollTop) const override;
};

class TRectangle : public TTextObject {
  KALENO_DRAW_OBJECT_CLASS(TRectangle)
public:
  using TTextObject::TTextObject;
  void Init() override;
  void DrawTo(TBitmap32& ABuffer) override;
};
