// A picture whose every pixel differs from its neighbours: red across, green
// down, blue fixed.
#pragma once

#include "graphics/bitmap32.h"

inline TBitmap32 Gradient(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(x * 255 / w, y * 255 / h, 90));
  return b;
}
