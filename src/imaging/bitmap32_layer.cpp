/*
 * Each layer takes the next id from a shared atomic counter, then starts transparent white,
 * blended and merged.
 */
#include "imaging/bitmap32_layer.h"

#include <atomic>

namespace {
std::atomic<int> gNextLayerId{1};
}

TBitmap32Layer::TBitmap32Layer(int aWidth, int aHeight, const QString& aCaption)
    : TBitmap32(aWidth, aHeight), FCaption(aCaption), fId(gNextLayerId++) {
  Clear(clTransparentWhite32);
  SetDrawMode(dmBlend);
  SetCombineMode(cmMerge);
}
