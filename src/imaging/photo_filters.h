// The photograph corrections of the image editor's filter panel: tone curves
// ("Automaticky vyrovnat", "Světlejší / tmavší", "Kontrast") and a soft blur
// wide enough to hide a scratch ("Rozostření"; negative values sharpen).
//
// Tone curves map each channel through a table, so black stays black and white
// stays white unless the level stretch moves them:
//  - "Automaticky vyrovnat" a: the darkest and lightest 0.5 % of the channel
//    values counted (CountTones) become 0 and 255, the rest stretched between;
//    a > 0 stretches the three channels alike (the colours stay), a < 0 each
//    channel on its own (a colour cast goes too); |a| / 255 is how much of the
//    stretch is taken. A picture whose values lie within 2 levels stays.
//  - "Světlejší / tmavší" b: the gamma curve 255 (v / 255)^g, g = 3^(-b / 255):
//    lighter for b > 0 without washing the shadows out.
//  - "Kontrast" c: 127.5 + (v - 127.5) 4^(c / 255), clipped.
// They apply in that order and round once.
//
// SoftBlur is three box passes of 2r + 1 pixels each way (near a Gaussian of
// sigma r), the picture's edge pixels repeated beyond it; every channel (alpha
// too) is averaged and rounded per pass. It runs on the worker pool by bands.
#pragma once

#include "graphics/color32.h"

#include <array>
#include <cstdint>

class TBitmap32;

struct TToneValues {
  int AutoLevel = 0;  // -255 ... 255
  int Brightness = 0; // -255 ... 255
  int Contrast = 0;   // -255 ... 255
  bool Any() const { return AutoLevel || Brightness || Contrast; }
};

// How many pixels have each value, per channel; only pixels with some alpha,
// and with a mask (same size as the picture) only those whose mask alpha is at
// least 1.
struct TToneHistogram {
  std::array<uint64_t, 256> R{}, G{}, B{};
};
TToneHistogram CountTones(const TBitmap32& aPicture, const TBitmap32* aMask);

struct TToneCurves {
  std::array<uint8_t, 256> R{}, G{}, B{};
  TColor32 operator()(TColor32 c) const {
    return (c & 0xFF000000u) | uint32_t(R[(c >> 16) & 0xFF]) << 16 |
           uint32_t(G[(c >> 8) & 0xFF]) << 8 | B[c & 0xFF];
  }
};
TToneCurves MakeToneCurves(const TToneValues& aValues, const TToneHistogram& aHistogram);

// The blur radius of slider value aValue (1 ... 255) on a picture reduced by
// aScale: value / 4 picture pixels, so 255 reaches 64; 0 when the reduced
// picture would not show it.
int SoftBlurRadius(int aValue, double aScale);
// aOut becomes aIn blurred with radius aRadius (aIn itself for a radius below 1).
void SoftBlur(const TBitmap32& aIn, TBitmap32& aOut, int aRadius);
