// 32-bit colours and the per-pixel blend arithmetic of the program's bitmaps.
//
// TColor32 is a plain 0xAARRGGBB word with straight (not premultiplied) alpha:
// 0xFF000000 is opaque black, 0x00FFFFFF transparent white. The platform colour
// (written "$BBGGRR") keeps red in the low byte; Color32FromWinColor and
// WinColorFromColor32 swap between the two. Everything here is constexpr/inline
// and free of Qt so hot pixel loops can use it directly.
//
// Blend semantics (F = foreground, B = background, a = F's alpha scaled by the
// master alpha M):
//   BlendReg   colour = F*a + B*(1-a); alpha = a + Ba*(1-a). Fast; treats B's
//              colour as if it were opaque (right for opaque targets).
//   MergeReg   true "F over B" for straight alpha: colour is weighted by both
//              alphas, so drawing onto a transparent target keeps F's colour
//              exactly instead of mixing in the invisible background colour.
//   CombineReg colour and alpha = F*W + B*(1-W) with an explicit weight W.
// Weights are 0..255; a weight of 255 returns F exactly and 0 returns B.
#pragma once

#include <cstdint>

using TColor32 = uint32_t;

inline constexpr TColor32 clBlack32 = 0xFF000000u;
inline constexpr TColor32 clWhite32 = 0xFFFFFFFFu;
inline constexpr TColor32 clRed32 = 0xFFFF0000u;
inline constexpr TColor32 clGreen32 = 0xFF00FF00u;
inline constexpr TColor32 clBlue32 = 0xFF0000FFu;
inline constexpr TColor32 clGray32 = 0xFF808080u;
inline constexpr TColor32 clTransparent32 = 0x00000000u;
inline constexpr TColor32 clTransparentWhite32 = 0x00FFFFFFu;

constexpr TColor32 Color32(uint8_t aRed, uint8_t aGreen, uint8_t aBlue, uint8_t aAlpha = 0xFF) {
  return (TColor32(aAlpha) << 24) | (TColor32(aRed) << 16) | (TColor32(aGreen) << 8) |
         TColor32(aBlue);
}

constexpr uint8_t AlphaComponent(TColor32 aColor) {
  return uint8_t(aColor >> 24);
}
constexpr uint8_t RedComponent(TColor32 aColor) {
  return uint8_t(aColor >> 16);
}
constexpr uint8_t GreenComponent(TColor32 aColor) {
  return uint8_t(aColor >> 8);
}
constexpr uint8_t BlueComponent(TColor32 aColor) {
  return uint8_t(aColor);
}

constexpr TColor32 SetAlpha(TColor32 aColor, uint8_t aAlpha) {
  return (aColor & 0x00FFFFFFu) | (TColor32(aAlpha) << 24);
}

// Platform colour $00BBGGRR -> opaque 0xFFRRGGBB.
constexpr TColor32 Color32FromWinColor(uint32_t aWinColor) {
  return 0xFF000000u | ((aWinColor & 0xFFu) << 16) | (aWinColor & 0xFF00u) |
         ((aWinColor >> 16) & 0xFFu);
}

// 0xAARRGGBB -> platform colour $00BBGGRR; the alpha is dropped.
constexpr uint32_t WinColorFromColor32(TColor32 aColor) {
  return ((aColor & 0xFFu) << 16) | (aColor & 0xFF00u) | ((aColor >> 16) & 0xFFu);
}

// Exact x*y/255 rounded to nearest, for x, y in 0..255.
constexpr uint32_t MulDiv255(uint32_t x, uint32_t y) {
  const uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// F*W + B*(1-W) on all four channels.
constexpr TColor32 CombineReg(TColor32 F, TColor32 B, uint32_t W) {
  if (W >= 255) return F;
  if (W == 0) return B;
  TColor32 result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t f = (F >> shift) & 0xFFu;
    const uint32_t b = (B >> shift) & 0xFFu;
    result |= (MulDiv255(f, W) + MulDiv255(b, 255 - W)) << shift;
  }
  return result;
}

// F blended over B with F's alpha times the master alpha M.
constexpr TColor32 BlendRegEx(TColor32 F, TColor32 B, uint32_t M) {
  const uint32_t a = MulDiv255(F >> 24, M);
  if (a == 0) return B;
  if (a == 255) return F;
  const uint32_t ia = 255 - a;
  const uint32_t r = MulDiv255((F >> 16) & 0xFF, a) + MulDiv255((B >> 16) & 0xFF, ia);
  const uint32_t g = MulDiv255((F >> 8) & 0xFF, a) + MulDiv255((B >> 8) & 0xFF, ia);
  const uint32_t b = MulDiv255(F & 0xFF, a) + MulDiv255(B & 0xFF, ia);
  const uint32_t resA = a + MulDiv255(B >> 24, ia);
  return (resA << 24) | (r << 16) | (g << 8) | b;
}

constexpr TColor32 BlendReg(TColor32 F, TColor32 B) {
  return BlendRegEx(F, B, 255);
}

// Straight-alpha "over": the background colour counts only as far as it is visible.
constexpr TColor32 MergeRegEx(TColor32 F, TColor32 B, uint32_t M) {
  const uint32_t fa = MulDiv255(F >> 24, M);
  if (fa == 0) return B;
  const uint32_t ba = B >> 24;
  if (fa == 255 || ba == 0) return (F & 0x00FFFFFFu) | (fa << 24);
  if (ba == 255) return BlendRegEx(F, B, M);
  // Weights scaled to 255*255 so the division below keeps full precision.
  const uint32_t wf = fa * 255;
  const uint32_t wb = ba * (255 - fa);
  const uint32_t ra = wf + wb; // result alpha * 255
  auto channel = [&](int shift) {
    const uint32_t f = (F >> shift) & 0xFF;
    const uint32_t b = (B >> shift) & 0xFF;
    return (f * wf + b * wb + ra / 2) / ra;
  };
  const uint32_t resA = (ra + 127) / 255;
  return (resA << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

constexpr TColor32 MergeReg(TColor32 F, TColor32 B) {
  return MergeRegEx(F, B, 255);
}
