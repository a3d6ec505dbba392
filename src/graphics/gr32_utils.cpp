/*
 * Colour helpers, parallel per-pixel loops and whole-bitmap conversions for TBitmap32. Pixel work
 * is spread over thWorkingFor by pixel or by row, each index touching only its own pixel or row.
 * The transparency conversions first check, through HasOwnTransparency and row scans, whether the
 * picture already carries alpha and then leave it alone; the rotations build a
 * TAffineTransformation and hand the pixel work to Transform.
 */
#include "graphics/gr32_utils.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "base/parallel_for.h"
#include "base/rounding.h"
#include "graphics/affine_transformation.h"
#include "graphics/bitmap32.h"
#include "graphics/hsl_color.h"

// --- Colour arithmetic ------------------------------------------------------------

double ColorDistance(TColor32 a, TColor32 b) {
  // Mean absolute channel difference with alpha ignored, about 0 to 255: (10, 20, 30) against (40,
  // 20, 0) gives 60 × 0.33333 ≈ 20.
  const int dr = std::abs(int(RedComponent(a)) - int(RedComponent(b)));
  const int dg = std::abs(int(GreenComponent(a)) - int(GreenComponent(b)));
  const int db = std::abs(int(BlueComponent(a)) - int(BlueComponent(b)));
  return (dr + dg + db) * 0.33333;
}

uint32_t BlendWinColors(uint32_t aColor1, uint32_t aColor2, int aPercent) {
  if (aPercent <= 0) return aColor1 & 0xFFFFFFu;
  if (aPercent >= 100) return aColor2 & 0xFFFFFFu;
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c1 = int((aColor1 >> shift) & 0xFFu);
    const int c2 = int((aColor2 >> shift) & 0xFFu);
    // Integer division truncates towards zero, so 0 to 255 at 50 % gives 127, while 255 to 0 gives
    // 255 − 127 = 128.
    result |= uint32_t(c1 + aPercent * (c2 - c1) / 100) << shift;
  }
  return result;
}

TColor32 BlendColor32(TColor32 aColor1, TColor32 aColor2, double aPercent, uint8_t aAlpha) {
  TColor32 result = TColor32(aAlpha) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c1 = int((aColor1 >> shift) & 0xFFu);
    const int c2 = int((aColor2 >> shift) & 0xFFu);
    // Each channel is rounded and clamped; aAlpha replaces the alpha of both inputs.
    const int c = std::clamp(c1 + Rnd(aPercent * (c2 - c1) * 0.01), 0, 255);
    result |= TColor32(c) << shift;
  }
  return result;
}

namespace {

constexpr uint32_t kNearBlackWin = 460551;   // $070707
constexpr uint32_t kNearWhiteWin = 16250871; // $F7F7F7

bool IsLightColor(int aRed, int aGreen, int aBlue) {
  // Rec. 601 luma above one half counts as light; mid grey 128 gives 0.502, so it is light.
  return (0.299 * aRed + 0.587 * aGreen + 0.114 * aBlue) / 255.0 > 0.5;
}

} // namespace

uint32_t ContrastWinColor(uint32_t aWinColor) {
  return IsLightColor(int(aWinColor & 0xFF), int((aWinColor >> 8) & 0xFF),
                      int((aWinColor >> 16) & 0xFF))
             ? kNearBlackWin
             : kNearWhiteWin;
}

TColor32 ContrastColor32(TColor32 aColor) {
  return Color32FromWinColor(ContrastWinColor(WinColorFromColor32(aColor)));
}

TColor32 ScaleLightness(TColor32 aColor, double aFactor) {
  if (aFactor == 1) return aColor;
  THsl hsl = RgbToHsl(aColor);
  // Colours with lightness within 0.05 of 1, near white, are returned unchanged whatever the
  // factor.
  if (std::abs(hsl.L - 1) <= 0.05) return aColor;
  hsl.L = std::clamp(aFactor * hsl.L, 0.0, 1.0);
  return HslToRgb(hsl, AlphaComponent(aColor));
}

// --- Parallel pixel loops ---------------------------------------------------------

void ProcessPixels(TBitmap32& aBitmap, const TPixelProc& aProc) {
  if (aBitmap.Empty()) return;
  const int width = aBitmap.Width();
  TColor32* bits = aBitmap.Bits();
  // One index per pixel, with x and y recovered through the width; only changed values are stored
  // back.
  thWorkingFor(width * aBitmap.Height(), [&](int aIndex) {
    TColor32& pixel = bits[aIndex];
    TColor32 value = pixel;
    aProc(aIndex % width, aIndex / width, value);
    if (value != pixel) pixel = value;
  });
}

void ProcessPixels(TBitmap32& aTarget, const TBitmap32& aSource, const TPixelProc& aProc) {
  if (aTarget.Empty() || aSource.Empty()) return;
  if (aTarget.Width() != aSource.Width())
    throw std::invalid_argument("ProcessPixels: source and target widths differ");
  const int width = aTarget.Width();
  // Rows past the shorter of the two bitmaps are left out.
  const int rows = std::min(aTarget.Height(), aSource.Height());
  // Take the source pointer first: when both are one bitmap the target's Bits()
  // may detach the shared image, and the source must then be read from the same copy.
  TColor32* target = aTarget.Bits();
  const TColor32* source = &aSource == &aTarget ? target : aSource.Bits();
  thWorkingFor(rows, [&](int aY) {
    const TColor32* src = source + qsizetype(aY) * width;
    TColor32* dst = target + qsizetype(aY) * width;
    for (int x = 0; x < width; ++x) {
      TColor32 value = src[x];
      aProc(x, aY, value);
      // Only pixels whose value changed are written to the target.
      if (value != src[x]) dst[x] = value;
    }
  });
}

void ProcessPixels(TBitmap32& aBitmap, const QRect& aRect, const TPixelProc& aProc) {
  const QRect area = aRect.normalized() & aBitmap.BoundsRect();
  if (area.isEmpty()) return;
  const int width = aBitmap.Width();
  TColor32* bits = aBitmap.Bits();
  thWorkingFor(aBitmap.Height(), [&](int aY) {
    // Every row is handed to the pool and rows outside the rectangle return at once; the x range
    // is inclusive of area.right().
    if (aY < area.top() || aY > area.bottom()) return;
    TColor32* row = bits + qsizetype(aY) * width;
    for (int x = area.left(); x <= area.right(); ++x) {
      TColor32 value = row[x];
      aProc(x, aY, value);
      if (value != row[x]) row[x] = value;
    }
  });
}

// --- Conversions ------------------------------------------------------------------

namespace {

// Runs aRowProc(row pointer, y) for every row on the worker pool.
template <typename RowProc> void ForEachRow(TBitmap32& aBitmap, RowProc&& aRowProc) {
  if (aBitmap.Empty()) return;
  const int width = aBitmap.Width();
  TColor32* bits = aBitmap.Bits();
  thWorkingFor(aBitmap.Height(), [&](int aY) { aRowProc(bits + qsizetype(aY) * width, aY); });
}

bool RowHasTransparency(const TColor32* aRow, int aWidth) {
  for (int x = 0; x < aWidth; ++x)
    if (aRow[x] < 0xFF000000u) return true;
  return false;
}

} // namespace

void GrayScale(TBitmap32& aBitmap) {
  const int width = aBitmap.Width();
  ForEachRow(aBitmap, [width](TColor32* aRow, int) {
    for (int x = 0; x < width; ++x) {
      const TColor32 c = aRow[x];
      const int sum = RedComponent(c) + GreenComponent(c) + BlueComponent(c);
      // Divides by 2.97 rather than 3, so the grey is slightly lighter than the mean: sum 300
      // gives 101, and white's 765 gives 258, clamped to 255.
      const auto v = uint8_t(std::min(255, Rnd(sum / 2.97)));
      aRow[x] = Color32(v, v, v, AlphaComponent(c));
    }
  });
}

bool HasOwnTransparency(const TBitmap32& aBitmap) {
  const int width = aBitmap.Width();
  int rows = 0;
  // Row 0 is skipped, and at least 16 rows holding any pixel with alpha below 255 are needed
  // before the bitmap counts as having its own alpha.
  for (int y = 1; y < aBitmap.Height(); ++y)
    if (RowHasTransparency(aBitmap.ScanLine(y), width) && ++rows >= 16) return true;
  return false;
}

void BlackWhiteAlpha(TBitmap32& aBitmap) {
  if (aBitmap.Width() < 2 || aBitmap.Height() < 2 || HasOwnTransparency(aBitmap)) return;
  // Looks along the second row, then the second column, for the opaque white of a
  // paper background; any transparency on the way means the picture has its own.
  enum { kNothing, kWhite, kTransparent } found = kNothing;
  auto look = [&found](TColor32 aPixel) {
    if (aPixel == 0xFFFFFFFFu)
      found = kWhite;
    else if (aPixel < 0xFF000000u)
      found = kTransparent;
    return found != kNothing;
  };
  // Stops at the first opaque white or transparent pixel; the column search at x = 1 runs only
  // when the row found neither.
  for (int x = 0; x < aBitmap.Width() && !look(aBitmap.Pixel(x, 1)); ++x) {
  }
  if (found == kNothing)
    for (int y = 0; y < aBitmap.Height() && !look(aBitmap.Pixel(1, y)); ++y) {
    }
  if (found == kTransparent) return;
  // Reached for both kWhite and kNothing, so the draw mode becomes blending even when no white was
  // found.
  aBitmap.SetDrawMode(dmBlend);
  if (found != kWhite) return;

  std::atomic<bool> transparent{false};
  const int width = aBitmap.Width();
  const TBitmap32& constBitmap = aBitmap;
  // Checks every row, row 0 included, which HasOwnTransparency skipped; once the flag is set,
  // later rows skip their scan.
  thWorkingFor(aBitmap.Height(), [&](int aY) {
    if (!transparent.load(std::memory_order_relaxed) &&
        RowHasTransparency(constBitmap.ScanLine(aY), width))
      transparent = true;
  });
  if (transparent) return;
  ForEachRow(aBitmap, [width](TColor32* aRow, int) {
    for (int x = 0; x < width; ++x) {
      const TColor32 c = aRow[x];
      const int v =
          std::min(255, Rnd((RedComponent(c) + GreenComponent(c) + BlueComponent(c)) / 3.0));
      // Brightness 254 and 255 become fully transparent; otherwise the XOR equals 255 − v/4 since
      // v/4 is at most 63, so brightness 100 gives 230 and black stays opaque.
      const uint8_t alpha = v >= 254 ? 0 : uint8_t(255 ^ (v / 4));
      aRow[x] = SetAlpha(c, alpha);
    }
  });
}

void MakeColorTransparent(TBitmap32& aBitmap, TColor32 aColor, bool bForce) {
  if (!bForce && HasOwnTransparency(aBitmap)) return;
  const int width = aBitmap.Width();
  ForEachRow(aBitmap, [width, aColor](TColor32* aRow, int) {
    for (int x = 0; x < width; ++x)
      if (aRow[x] == aColor) aRow[x] &= 0x00FFFFFFu;
  });
  aBitmap.SetDrawMode(dmBlend);
}

QRect ContentBounds(const TBitmap32& aBitmap) {
  int left = aBitmap.Width(), top = -1, right = -1, bottom = -1;
  for (int y = 0; y < aBitmap.Height(); ++y) {
    const TColor32* row = aBitmap.ScanLine(y);
    int first = -1, last = -1;
    for (int x = 0; x < aBitmap.Width(); ++x)
      if (row[x] > 0x01FFFFFFu) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  // A null QRect when no pixel qualifies; otherwise both corners are inclusive pixel positions.
  if (top < 0) return QRect();
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

void RotateBitmap(TBitmap32& aBitmap, double aDegrees, bool bGrow, bool bKeepTransparency,
                  TColor32 aBackground) {
  if (aBitmap.Empty()) return;
  // Rotates from a copy, since aBitmap is resized and cleared before the picture is drawn into it.
  TBitmap32 source(aBitmap);
  source.SetDrawMode(dmOpaque);
  const double w = aBitmap.Width(), h = aBitmap.Height();
  TAffineTransformation transformation;
  transformation.Rotate(w / 2, h / 2, -aDegrees);
  int newWidth = aBitmap.Width(), newHeight = aBitmap.Height();
  if (bGrow) {
    // Growing sizes the bitmap to the transformed bounds, at least 1 × 1, and shifts by half the
    // growth so the centre stays centred: 100 wide growing to 112 shifts by 6.
    const QRectF bounds = transformation.TransformedBounds(QRectF(0, 0, w, h));
    newWidth = std::max(1, Rnd(bounds.width()));
    newHeight = std::max(1, Rnd(bounds.height()));
    transformation.Translate((newWidth - w) / 2, (newHeight - h) / 2);
  }
  aBitmap.SetSize(newWidth, newHeight);
  aBitmap.Clear(aBackground);
  aBitmap.SetOuterColor(aBackground);
  Transform(aBitmap, source, transformation);
  if (bKeepTransparency) aBitmap.SetDrawMode(dmTransparent);
}

void DrawRotated(TBitmap32& aTarget, const QRect& aDstRect, const TBitmap32& aSource,
                 double aDegrees) {
  if (aSource.Empty() || aDstRect.isEmpty()) return;
  const double w = aSource.Width(), h = aSource.Height();
  TAffineTransformation transformation;
  transformation.Rotate(w / 2, h / 2, -aDegrees);
  const QRectF bounds = transformation.TransformedBounds(QRectF(0, 0, w, h));
  // After rotating about the centre, the bounds are moved to the origin, scaled to the target
  // rectangle's size, possibly unevenly, and moved to its top-left, so the rotated picture fills
  // aDstRect.
  transformation.Translate(-bounds.left(), -bounds.top());
  transformation.Scale(aDstRect.width() / bounds.width(), aDstRect.height() / bounds.height());
  transformation.Translate(aDstRect.left(), aDstRect.top());
  Transform(aTarget, aSource, transformation);
}
