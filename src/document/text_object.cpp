/*
 * Sets the defaults of text objects and rounded rectangles, each Init running its base first, and
 * widens the text object's repaint area so overflowing captions are repainted.
 */
#include "document/text_object.h"

// ---- TTextObject ---------------------------------------------------------------------

KALENO_DEFINE_DRAW_OBJECT_CLASS(TTextObject, TDrawObject)

void TTextObject::Init() {
  TDrawObject::Init();
  Width = 300;
  Height = 60;
  Color = 0xFF000000u;
  InSize = 8;
  OutSize = 8;
}

QRect TTextObject::GetInvalidateRect() const {
  // Captions may run past the rectangle (long lines, large fonts).
  const QRect r = ScreenRect();
  // For the default 300 by 60 object this adds 75 at each side and 120 above and below.
  return InflateRect(r, r.width() / 4, r.height() * 2);
}

KALENO_DEFINE_DRAW_OBJECT_CLASS(TRectangle, TTextObject)

void TRectangle::Init() {
  // Runs first so the sizes and colour set below replace the text object's defaults.
  TTextObject::Init();
  Width = Height = 96;
  Color = JitterColor(0xF0CDF1CDu);
  InSize = 0;
  OutSize = 16;
}
