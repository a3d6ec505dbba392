// Drawing of the base object's colour and of the two decorative classes,
// TCell (a shaded ellipse) and TCellBorder (a soft ring).
#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"
#include "document/shapes.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"

namespace {

// The highlight colour the focused object is tinted towards (the usual system
// selection blue; the engine has no access to a desktop palette).
constexpr TColor32 kHighlightColor = 0xFF0078D7u;
constexpr TColor32 kHoverColor = 0xFF0000FFu;
// Successive rings fade out; below this alpha they no longer show.
constexpr int kMinRingAlpha = 6;

TColor32 HalfAlpha(TColor32 aColor) {
  return SetAlpha(aColor, AlphaComponent(aColor) >> 1);
}

} // namespace

TColor32 TDrawObject::DrawColor() const {
  TColor32 result = Color;
  if (!Visible) result = SetAlpha(result, 0x30);
  const TCustomRuzozaDrawer* drawer = Drawer();
  if (!drawer) return result;
  if (drawer->Editing() && drawer->OtherFocusedItem() == this)
    result = BlendColor32(Color, kHighlightColor, 30, 255);
  if (drawer->FAllowColorSmoothing) {
    if (drawer->FIconPainting)
      result = ScaleLightness(result, 0.95);
    else if (drawer->Editing() && drawer->MouseItem() == this)
      result = BlendColor32(result, kHoverColor, 16, AlphaComponent(result));
  }
  return result;
}

void TCell::DrawTo(TBitmap32& ABuffer) {
  const TFixedRect start = DrawRect();
  // Large cells darken: lightness falls with the area and reaches black at 180000.
  TColor32 c = ScaleLightness(DrawColor(), 1.0 - Width * Height / 180000.0);
  DrawEllipse(ABuffer, start, Angle, smFillOutline, c);
  TColor32 ring = ScaleLightness(c, 0.8);
  DrawEllipse(ABuffer, start, Angle, smOutline, ring);

  if (InSize < 50) {
    TFixedRect r = start;
    for (int i = CappedLoopCount(InSize); i > 0; --i) {
      ring = HalfAlpha(ring);
      if (AlphaComponent(ring) < kMinRingAlpha) break;
      r = GrowFixedRect(r, -0.325);
      DrawEllipse(ABuffer, r, Angle, smOutline, ring);
    }
  }

  const TCustomRuzozaDrawer* drawer = Drawer();
  if (drawer && drawer->FIconPainting && OutSize < 50) {
    // A soft shadow falling to the lower right.
    TFixedRect r = start;
    for (int i = CappedLoopCount(OutSize); i > 0; --i) {
      c = HalfAlpha(ScaleLightness(c, AlphaComponent(c) / 255.0));
      if (AlphaComponent(c) < kMinRingAlpha) break;
      DrawEllipse(ABuffer, r, Angle, smOutline, c);
      r = OffsetFixedRect(GrowFixedRect(r, 0.8), 0.4, 0.4);
    }
  }
}

void TCellBorder::DrawTo(TBitmap32& ABuffer) {
  const TFixedRect start = DrawRect();
  const TColor32 a = DrawColor();
  TFixedRect r = start;
  for (int i = CappedLoopCount((long long)OutSize + InSize); i > 0; --i) {
    DrawEllipse(ABuffer, r, Angle, smOutline, a);
    r = GrowFixedRect(r, -0.425);
  }
  // Fading rings inwards (OutSize) and outwards (InSize).
  auto fade = [&](int aCount, TColor32 aColor, double aStep) {
    TFixedRect ring = start;
    for (int i = CappedLoopCount(aCount); i > 0; --i) {
      aColor = HalfAlpha(aColor);
      if (AlphaComponent(aColor) < kMinRingAlpha) break;
      DrawEllipse(ABuffer, ring, Angle, smOutline, aColor);
      ring = GrowFixedRect(ring, aStep);
    }
  };
  if (OutSize < 50) fade(OutSize, a, -0.8);
  if (InSize < 50) fade(InSize, a, 0.8);
}
