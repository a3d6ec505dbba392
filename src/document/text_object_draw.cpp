// Drawing of the text classes: TTextObject (captions only) and TRectangle (a
// rounded rectangle under its captions), and the caption-measured content
// rectangle they share with pictures and frames.
#include "document/shapes.h"
#include "document/text_layout.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"

void TTextObject::DrawTo(TBitmap32& ABuffer) {
  DrawCaptions(*this, ABuffer, DrawColor());
}

QRect TTextObject::ContentRectangle(int aScrollLeft, int aScrollTop) const {
  return CaptionsContentRectangle(*this, aScrollLeft, aScrollTop);
}

void TRectangle::DrawTo(TBitmap32& ABuffer) {
  const TColor32 color = DrawColor();
  DrawRoundRect(ABuffer, DrawRect(), ToFixed(OutSize), InSize <= 0 ? smOutline : smFillOutline,
                ScaleLightness(color, 0.8));
  DrawCaptions(*this, ABuffer, color);
}
