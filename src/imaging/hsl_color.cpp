/*
 * Converts a pixel to hue, saturation and lightness and back with the usual formulas; the way back
 * goes through a trapezoid per channel.
 */
#include "imaging/hsl_color.h"

#include <algorithm>
#include <cmath>

THsl RgbToHsl(TColor32 aColor) {
  const double r = RedComponent(aColor) / 255.0, g = GreenComponent(aColor) / 255.0,
               b = BlueComponent(aColor) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  THsl result;
  result.L = (mx + mn) / 2;
  // Equal channels are a grey: hue and saturation stay 0.
  if (mx == mn) return result;
  const double d = mx - mn;
  result.S = result.L > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  double h;
  // With red on top, g below b adds 6 sixths so the hue stays in 0 ... 1; pure red gives 0.
  if (mx == r)
    h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  result.H = h / 6;
  return result;
}

namespace {

// Wraps t into the circle, then rises over the first sixth, holds q up to the half, falls until
// two thirds, and stays at p after that.
double HueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

uint32_t Channel(double v) {
  return uint32_t(std::clamp(std::nearbyint(v * 255), 0.0, 255.0));
}

} // namespace

TColor32 HslToRgb(const THsl& aHsl, uint8_t aAlpha) {
  double r, g, b;
  if (aHsl.S <= 0) {
    r = g = b = aHsl.L;
  } else {
    const double q = aHsl.L < 0.5 ? aHsl.L * (1 + aHsl.S) : aHsl.L + aHsl.S - aHsl.L * aHsl.S;
    const double p = 2 * aHsl.L - q;
    r = HueToChannel(p, q, aHsl.H + 1.0 / 3);
    g = HueToChannel(p, q, aHsl.H);
    b = HueToChannel(p, q, aHsl.H - 1.0 / 3);
  }
  return (TColor32(aAlpha) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}
