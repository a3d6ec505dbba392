// Conversions between 32-bit pixels and the standard HSL model used by the filters.
//
// Hue, saturation and lightness are 0 ... 1 (hue covers the full circle); a colour
// with saturation 0 is the grey of its lightness. Channels are rounded to the
// nearest integer, halves to even.
#pragma once

#include "graphics/color32.h"

struct THsl {
  double H = 0;
  double S = 0;
  double L = 0;
};

THsl RgbToHsl(TColor32 aColor);
// The colour with the given alpha.
TColor32 HslToRgb(const THsl& aHsl, uint8_t aAlpha);
// Lightness alone (the smoothing filter reads it for 25 pixels per pixel).
inline double HslLightness(TColor32 c) {
  const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
  const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  return (mx + mn) / 510.0;
}
