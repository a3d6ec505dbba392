// Shared helpers on 32-bit ARGB pixels and bitmaps: colour arithmetic, parallel
// per-pixel loops and whole-picture conversions.
//
// Colours are TColor32 words 0xAARRGGBB; "Win colours" are the platform's $00BBGGRR
// values. The pixel loops run their items on the worker pool (thWorkingFor) and
// return when every item is done; a pixel procedure may run on several threads at
// once and must only write the pixel it was given. A procedure receives the current
// value and the loop writes it back only when the procedure changed it.
#pragma once

#include <QRect>

#include <cstdint>
#include <functional>

#include "graphics/color32.h"

class TBitmap32;

// --- Colour arithmetic ------------------------------------------------------------

// Each channel a + ((b - a) * w) >> 8; w <= 0 gives a and w >= 255 gives b exactly.
// Inline: the filters call it once a pixel.
constexpr TColor32 Lerp(TColor32 a, TColor32 b, int w) {
  if (w <= 0) return a;
  if (w >= 255) return b;
  TColor32 result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = int((a >> shift) & 0xFFu);
    const int cb = int((b >> shift) & 0xFFu);
    // Arithmetic shift: a negative difference rounds towards minus infinity.
    const int c = ca + (((cb - ca) * w) >> 8);
    result |= TColor32(c & 0xFF) << shift;
  }
  return result;
}

// (|dR| + |dG| + |dB|) / 3, from 0 to 255; alpha is ignored.
double ColorDistance(TColor32 a, TColor32 b);

// Win colours blended by aPercent (integer steps per channel); <= 0 gives aColor1,
// >= 100 gives aColor2.
uint32_t BlendWinColors(uint32_t aColor1, uint32_t aColor2, int aPercent);

// Colour channels c1 + Rnd(p * (c2 - c1) / 100); the alpha is aAlpha.
TColor32 BlendColor32(TColor32 aColor1, TColor32 aColor2, double aPercent, uint8_t aAlpha);

// R, G and B inverted, alpha kept.
constexpr TColor32 InvertColor32(TColor32 aColor) {
  return aColor ^ 0x00FFFFFFu;
}

// Near black for light colours, near white for dark ones, as Win colours...
uint32_t ContrastWinColor(uint32_t aWinColor);
// ...and as opaque pixels.
TColor32 ContrastColor32(TColor32 aColor);

// The HSL lightness scaled by aFactor and clamped to 0..1; hue, saturation and alpha
// are kept. Nearly white pixels (L within 0.05 of 1) and a factor of 1 change nothing.
TColor32 ScaleLightness(TColor32 aColor, double aFactor);

// --- Parallel pixel loops ---------------------------------------------------------

using TPixelProc = std::function<void(int aX, int aY, TColor32& aPixel)>;

// One work item per pixel, for operations that need no row order at all.
void ProcessPixels(TBitmap32& aBitmap, const TPixelProc& aProc);
// One item per row: the source pixel (x, y) goes in, a changed result is written to
// the target at (x, y). Target and source may be one bitmap; widths must match and
// only rows present in both are processed.
void ProcessPixels(TBitmap32& aTarget, const TBitmap32& aSource, const TPixelProc& aProc);
// One item per row, only the pixels with Left <= x <= Right and Top <= y <= Bottom
// (QRect's inclusive right and bottom), clipped to the bitmap.
void ProcessPixels(TBitmap32& aBitmap, const QRect& aRect, const TPixelProc& aProc);

// --- Conversions ------------------------------------------------------------------

// R, G and B become min(255, Rnd((R + G + B) / 2.97)); alpha kept.
void GrayScale(TBitmap32& aBitmap);

// True when at least 16 rows below the first hold a pixel that is not opaque.
bool HasOwnTransparency(const TBitmap32& aBitmap);

// Turns a black-on-white picture with an opaque white background into one whose
// white is transparent and whose dark lines stay nearly opaque. Pictures that carry
// transparency already, or have no white background, are left as they are.
void BlackWhiteAlpha(TBitmap32& aBitmap);

// Gives every pixel equal to aColor alpha 0 and switches the bitmap to blending;
// unless bForce, a picture with its own transparency is left alone.
void MakeColorTransparent(TBitmap32& aBitmap, TColor32 aColor, bool bForce);

// The smallest rectangle around every pixel with alpha of 2 or more (QRect with
// inclusive right/bottom); a null QRect when there is none.
QRect ContentBounds(const TBitmap32& aBitmap);

// Rotates the picture about its centre, clockwise by aDegrees. With bGrow the bitmap
// becomes as large as the rotated picture, otherwise it keeps its size. Uncovered
// pixels take aBackground, which also becomes the outer colour; with bKeepTransparency
// the bitmap is then drawn in transparent mode (pixels of the background colour skipped).
void RotateBitmap(TBitmap32& aBitmap, double aDegrees, bool bGrow, bool bKeepTransparency,
                  TColor32 aBackground);

// Draws aSource rotated clockwise by aDegrees and scaled so that the rotated picture
// fills aDstRect of aTarget (aSource's draw mode and resampler apply).
void DrawRotated(TBitmap32& aTarget, const QRect& aDstRect, const TBitmap32& aSource,
                 double aDegrees);
