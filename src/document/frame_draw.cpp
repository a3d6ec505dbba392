// Drawing of TFrame and of the separator lines derived from it.
#include "document/frame.h"
#include "document/shapes.h"
#include "document/text_layout.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"

void TFrame::DrawTo(TBitmap32& ABuffer) {
  const TColor32 color = DrawColor();
  const TColor32 c = ScaleLightness(color, 0.8);
  TFixedRect r = DrawRect();
  if (InSize <= 0) {
    // A frame line of outlines 0.8 pixels apart: inwards for a negative
    // OutSize, outwards for a positive one.
    const double step = OutSize < 0 ? -0.8 : 0.8;
    const int count = OutSize == 0 ? 0 : CappedLoopCount(std::abs((long long)OutSize) + 1);
    std::vector<TFixedRect> outlines{r};
    outlines.reserve(size_t(count) + 1);
    for (int i = 0; i < count; ++i) {
      r = GrowFixedRect(r, step);
      outlines.push_back(r);
    }
    DrawRectOutlines(ABuffer, outlines, c);
  } else {
    DrawRectShape(ABuffer, GrowFixedRect(r, OutSize), smFill, c);
  }
  DrawCaptions(*this, ABuffer, color);
}
