/*
 * Registers TImageObject and sets its defaults (OutSize 4 fits by orientation). Assign restores
 * _LastDrawRect after copying, so a copy still repaints where this picture really was drawn.
 */
#include "document/image_object.h"

KALENO_DEFINE_DRAW_OBJECT_CLASS(TImageObject, TTextObject)

void TImageObject::Init() {
  TTextObject::Init();
  Width = 100;
  Height = 150;
  Color = 0xFF000000u;
  InSize = 0;
  OutSize = 4;
  ImageName.clear();
}

void TImageObject::Assign(const TDrawObject& aObject) {
  const QRect lastDrawRect = _LastDrawRect;
  TTextObject::Assign(aObject);
  _LastDrawRect = lastDrawRect;
}

QRect TImageObject::GetInvalidateRect() const {
  return InflateRect(_LastDrawRect, 4, 4);
}
