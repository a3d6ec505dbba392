// Flood fills with colour tolerance and a time limit.
//
// All three forms share one breadth-first walk from the seed: the seed's colour s is
// compared with every reachable pixel b of the working rectangle. A pixel joins the
// fill when its colour distance to s is within the tolerance and not larger than its
// distance to the fill colour f = Lerp(s, new colour, tolerance). Joined pixels get a
// mark (Rnd(distance) + 1), neighbours (left, right, up, down) are walked next. The
// walk goes in generations and stops after the generation during which the time limit
// ran out (a negative limit never stops it). It is iterative: memory grows with the
// rectangle, never the call stack.
//
// New colours are Win colours ($00BBGGRR). The fills run on the calling thread; only
// the optional clearing of unfilled pixels uses the worker pool.
#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

#include "graphics/color32.h"

class TBitmap32;

struct TFloodFillParams {
  QPoint Seed;
  uint32_t NewColor = 0; // Win colour $00BBGGRR
  int Tolerance = 0;     // 0 ... 255
  int TimeLimitMs = -1;  // negative: no limit
  QRect Rect;            // working rectangle; a null rect means the whole bitmap
};

// Fills aBitmap: pixels near the seed colour become f, shaded towards their own colour
// by their distance; where the mask is partly transparent the result is mixed in by
// the mask's alpha, where it is fully transparent nothing is filled. With
// bClearUnfilled every pixel of the rectangle the walk never reached becomes 0.
// Returns the number of pixels written; nothing happens when the seed already has the
// new colour.
int FillCanvasFromPoint(TBitmap32& aBitmap, const TFloodFillParams& aParams,
                        const TBitmap32* aMask = nullptr, bool bClearUnfilled = false);

// Only marks: aMarks becomes one byte per pixel of the working rectangle (row-major),
// 0 where the walk never came, 1 where it looked, 2 ... 255 for filled pixels
// (Rnd(distance + 1) + 1). A new colour of 0 may equal the seed colour. Returns the
// number of filled pixels.
int FillMarksFromPoint(const TBitmap32& aBitmap, const TFloodFillParams& aParams,
                       std::vector<uint8_t>& aMarks);

// The softer variant for rendered pages: f is the seed colour blended towards the new
// colour by Rnd(tolerance / 255 * 100) %, and shaded pixels keep more of their own
// colour. Returns the number of pixels written.
int FillRenderedFromPoint(TBitmap32& aBitmap, const TFloodFillParams& aParams);
