// Conversions between 32-bit pixels and the standard HSL model, the one
// definition used by the image filters and the lightness scaling of colours.
//
// Hue, saturation and lightness are 0 ... 1 (hue covers the full circle); a colour
// with saturation 0 is the grey of its lightness. Channels are rounded to the
// nearest integer, halves to even.
#pragma once

#include "graphics/color32.h"

#include <algorithm>
#include <cmath>

struct THsl {
  double H = 0;
  double S = 0;
  double L = 0;
};

// Lightness alone, without the rest of the conversion.
inline double HslLightness(TColor32 c) {
  const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
  const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  return (mx + mn) / 510.0;
}

// Inline: the filters convert every pixel of a picture.
inline THsl RgbToHsl(TColor32 aColor) {
  const double r = RedComponent(aColor) / 255.0, g = GreenComponent(aColor) / 255.0,
               b = BlueComponent(aColor) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  THsl result;
  result.L = (mx + mn) / 2;
  if (mx == mn) return result;
  const double d = mx - mn;
  result.S = result.L > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  double h;
  if (mx == r)
    h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  result.H = h / 6;
  return result;
}

namespace hsl_detail {

inline double HueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

inline uint32_t Channel(double v) {
  // lrint rounds halves to even like nearbyint, without a library call.
  return uint32_t(std::clamp(std::lrint(v * 255), 0L, 255L));
}

} // namespace hsl_detail

// The colour with the given alpha.
inline TColor32 HslToRgb(const THsl& aHsl, uint8_t aAlpha) {
  double r, g, b;
  if (aHsl.S <= 0) {
    r = g = b = aHsl.L;
  } else {
    const double q = aHsl.L < 0.5 ? aHsl.L * (1 + aHsl.S) : aHsl.L + aHsl.S - aHsl.L * aHsl.S;
    const double p = 2 * aHsl.L - q;
    r = hsl_detail::HueToChannel(p, q, aHsl.H + 1.0 / 3);
    g = hsl_detail::HueToChannel(p, q, aHsl.H);
    b = hsl_detail::HueToChannel(p, q, aHsl.H - 1.0 / 3);
  }
  return (TColor32(aAlpha) << 24) | (hsl_detail::Channel(r) << 16) | (hsl_detail::Channel(g) << 8) |
         hsl_detail::Channel(b);
}
