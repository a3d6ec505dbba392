// Drawing of TFrame and of the separator lines derived from it.
#include "document/frame.h"
#include "document/shapes.h"
#include "document/text_layout.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"

#include <algorithm>
#include <cstdlib>

namespace {

TFixedRect Normalized(const TFixedRect& aRect) {
  return {std::min(aRect.Left, aRect.Right), std::min(aRect.Top, aRect.Bottom),
          std::max(aRect.Left, aRect.Right), std::max(aRect.Top, aRect.Bottom)};
}

} // namespace

TFrame::TOutlineBand TFrame::OutlineBand() const {
  const TFixedRect first = Normalized(DrawRect());
  const double step = OutSize < 0 ? -0.8 : 0.8;
  const int count = OutSize == 0 ? 0 : CappedLoopCount(std::abs((long long)OutSize) + 1);
  // The last outline, grown step by step as the outlines themselves are.
  TFixedRect last = first;
  for (int i = 0; i < count; ++i) last = GrowFixedRect(last, step);
  const bool inwards = step < 0 && count > 0;
  // Outlines shrunk past the middle turn inside out: they cover the middle.
  const bool turned = inwards && (last.Left > last.Right || last.Top > last.Bottom);
  const TFixedRect outer = inwards ? first : Normalized(last);
  const TFixedRect inner = inwards ? last : first;
  const TFixed onePixel = ToFixed(1.0);
  // An outline of a rectangle two pixels or less across fills it.
  const bool solid = turned || inner.Right - inner.Left <= 2 * onePixel ||
                     inner.Bottom - inner.Top <= 2 * onePixel;
  return {outer, solid ? TFixedRect{} : GrowFixedRect(inner, -1.0)};
}

void TFrame::DrawTo(TBitmap32& ABuffer) {
  const TColor32 color = DrawColor();
  const TColor32 c = ScaleLightness(color, 0.8);
  if (InSize <= 0) {
    const TOutlineBand band = OutlineBand();
    DrawRectBand(ABuffer, band.Outer, band.Hole, c);
  } else {
    DrawRectShape(ABuffer, GrowFixedRect(DrawRect(), OutSize), smFill, c);
  }
  DrawCaptions(*this, ABuffer, color);
}
