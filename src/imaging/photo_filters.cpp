/*
 * Implements the filter panel's tone curves and soft blur. CountTones counts channel values in
 * 64-row bands on the worker pool. MakeToneCurves turns those counts and the slider values into
 * one 256-entry table per channel, so applying a correction costs one lookup per channel. SoftBlur
 * runs three row-then-column box passes. Each pass packs the four channels of a pixel into 16-bit
 * lanes of one 64-bit sum, so a single add and subtract slides the window for every channel.
 */
#include "imaging/photo_filters.h"

#include "base/parallel_for.h"
#include "graphics/bitmap32.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// The four channels of a pixel in 16-bit lanes (B, R, G, A): sums of up to 257
// pixels add all channels at once.
inline uint64_t Lanes(TColor32 p) {
  // A and G move to bits 48 and 32, while R and B stay at 16 and 0, so lane 0 is B, lane 1 is R,
  // lane 2 is G and lane 3 is A. The largest lane sum is 257 × 255 = 65535.
  return (uint64_t(p & 0xFF00FF00u) << 24) | uint64_t(p & 0x00FF00FFu);
}

// The rounded average of a window of aCount pixels summed in lanes, as a
// multiplication (exact for sums below 2^16).
class TAverage {
public:
  // fReciprocal is 2^32 / aCount rounded up, so (sum + half) × fReciprocal >> 32 is the rounded
  // quotient. For aCount 3 and a lane sum of 10, (10 + 1) × 1431655766 >> 32 = 3.
  explicit TAverage(int aCount)
      : fHalf(uint64_t(aCount / 2)), fReciprocal(((uint64_t(1) << 32) + aCount - 1) / aCount) {}
  TColor32 operator()(uint64_t aSum) const {
    auto lane = [&](int aLane) {
      return TColor32(((((aSum >> (16 * aLane)) & 0xFFFF) + fHalf) * fReciprocal) >> 32);
    };
    return lane(0) | lane(1) << 16 | lane(2) << 8 | lane(3) << 24;
  }

private:
  uint64_t fHalf, fReciprocal;
};

void BoxRows(const TBitmap32& aIn, TBitmap32& aOut, int r) {
  const int w = aIn.Width();
  const TAverage average(2 * r + 1);
  thWorkingFor(aIn.Height(), [&](int y) {
    const TColor32* src = aIn.ScanLine(y);
    TColor32* dst = aOut.ScanLine(y);
    // Pixels left of the row repeat src[0], which gives r copies plus the pixel itself; src[1 ...
    // r] are clamped to the last pixel, for rows narrower than r.
    uint64_t sum = Lanes(src[0]) * uint64_t(r + 1);
    for (int i = 1; i <= r; ++i) sum += Lanes(src[std::min(i, w - 1)]);
    for (int x = 0; x < w; ++x) {
      dst[x] = average(sum);
      // Slides the window by adding the pixel entering at x + r + 1 and dropping the one leaving
      // at x - r, both clamped to the row. The difference may borrow across lanes, but the new
      // window sum fits every lane, so the whole word comes out exact.
      sum += Lanes(src[std::min(x + r + 1, w - 1)]) - Lanes(src[std::max(x - r, 0)]);
    }
  });
}

void BoxColumns(const TBitmap32& aIn, TBitmap32& aOut, int r) {
  const int w = aIn.Width(), h = aIn.Height();
  const TAverage average(2 * r + 1);
  // Each band starts its column sums afresh: long bands keep that share small.
  const int band = std::max(64, 4 * r + 2);
  // Bands read rows outside their own but write only their own rows of aOut. SoftBlur always
  // passes different bitmaps as aIn and aOut, so the bands can run in parallel.
  thWorkingFor((h + band - 1) / band, [&](int aBand) {
    const int y0 = aBand * band, y1 = std::min(h, y0 + band);
    thread_local std::vector<uint64_t> sums;
    sums.assign(size_t(w), 0);
    for (int i = y0 - r; i <= y0 + r; ++i) {
      const TColor32* src = aIn.ScanLine(std::clamp(i, 0, h - 1));
      for (int x = 0; x < w; ++x) sums[size_t(x)] += Lanes(src[x]);
    }
    for (int y = y0; y < y1; ++y) {
      TColor32* dst = aOut.ScanLine(y);
      const TColor32* in = aIn.ScanLine(std::min(y + r + 1, h - 1));
      const TColor32* out = aIn.ScanLine(std::max(y - r, 0));
      for (int x = 0; x < w; ++x) {
        dst[x] = average(sums[size_t(x)]);
        sums[size_t(x)] += Lanes(in[x]) - Lanes(out[x]);
      }
    }
  });
}

// The value a channel's level stretch starts at and ends at: the darkest and
// lightest 0.5 % of the counted values left out.
std::pair<int, int> LevelEnds(const std::array<uint64_t, 256>& aCount) {
  uint64_t total = 0;
  for (uint64_t n : aCount) total += n;
  if (total == 0) return {0, 255};
  const uint64_t skip = total / 200;
  int low = 0, high = 255;
  // low becomes the first value at which the running count from 0 upward exceeds skip. With 1000
  // pixels (skip 5), 3 at value 0 and 4 at value 1, low is 1.
  for (uint64_t seen = 0; low < 255 && (seen += aCount[size_t(low)]) <= skip;) ++low;
  for (uint64_t seen = 0; high > 0 && (seen += aCount[size_t(high)]) <= skip;) --high;
  return {low, high};
}

} // namespace

TToneHistogram CountTones(const TBitmap32& aPicture, const TBitmap32* aMask) {
  TToneHistogram total;
  // A mask of another size is ignored, and then every pixel with some alpha counts.
  const bool masked = aMask && aMask->Size() == aPicture.Size();
  const int w = aPicture.Width(), h = aPicture.Height();
  constexpr int kBand = 64;
  std::mutex lock;
  thWorkingFor((h + kBand - 1) / kBand, [&](int aBand) {
    TToneHistogram part;
    for (int y = aBand * kBand; y < std::min(h, (aBand + 1) * kBand); ++y) {
      const TColor32* src = aPicture.ScanLine(y);
      const TColor32* mask = masked ? aMask->ScanLine(y) : nullptr;
      for (int x = 0; x < w; ++x) {
        const TColor32 c = src[x];
        if (!(c >> 24) || (mask && !(mask[x] >> 24))) continue;
        ++part.R[(c >> 16) & 0xFF], ++part.G[(c >> 8) & 0xFF], ++part.B[c & 0xFF];
      }
    }
    std::lock_guard guard(lock);
    for (size_t i = 0; i < 256; ++i)
      total.R[i] += part.R[i], total.G[i] += part.G[i], total.B[i] += part.B[i];
  });
  return total;
}

TToneCurves MakeToneCurves(const TToneValues& aValues, const TToneHistogram& aHistogram) {
  // The level stretch's ends per channel: shared (the three counts together)
  // or each its own.
  std::pair<int, int> ends[3] = {{0, 255}, {0, 255}, {0, 255}};
  if (aValues.AutoLevel > 0) {
    std::array<uint64_t, 256> all{};
    for (size_t i = 0; i < 256; ++i) all[i] = aHistogram.R[i] + aHistogram.G[i] + aHistogram.B[i];
    ends[0] = ends[1] = ends[2] = LevelEnds(all);
  } else if (aValues.AutoLevel < 0) {
    ends[0] = LevelEnds(aHistogram.R);
    ends[1] = LevelEnds(aHistogram.G);
    ends[2] = LevelEnds(aHistogram.B);
  }
  const double share = std::min(std::abs(aValues.AutoLevel), 255) / 255.0;
  const double gamma = std::pow(3.0, -std::clamp(aValues.Brightness, -255, 255) / 255.0);
  const double factor = std::pow(4.0, std::clamp(aValues.Contrast, -255, 255) / 255.0);
  TToneCurves curves;
  std::array<uint8_t, 256>* tables[3] = {&curves.R, &curves.G, &curves.B};
  for (int channel = 0; channel < 3; ++channel) {
    const auto [low, high] = ends[channel];
    for (int v = 0; v < 256; ++v) {
      double t = v;
      // There is no stretch when AutoLevel is 0 (share 0) or when the ends lie within 2 levels;
      // otherwise t moves the share of the way toward the stretched value.
      if (share > 0 && high - low > 2)
        t += share * (std::clamp((v - low) * 255.0 / (high - low), 0.0, 255.0) - v);
      // Brightness 255 gives gamma 1/3, so v = 64 becomes 255 × (64 / 255)^(1/3) ≈ 160.8. Contrast
      // 255 then gives 127.5 + 33.3 × 4 ≈ 260.7, which is clipped to 255.
      if (gamma != 1) t = 255 * std::pow(t / 255, gamma);
      t = 127.5 + (t - 127.5) * factor;
      (*tables[channel])[size_t(v)] = uint8_t(std::clamp(std::lround(t), 0L, 255L));
    }
  }
  return curves;
}

int SoftBlurRadius(int aValue, double aScale) {
  const int full = std::max(1, int(std::lround(std::min(std::abs(aValue), 255) / 4.0)));
  // Value 255 gives 64 (63.75 rounded), which becomes 16 at aScale 0.25. Value 2 gives 1 at full
  // size but 0 at aScale 0.25.
  return aScale < 1 ? int(std::lround(full * aScale)) : full;
}

void SoftBlur(const TBitmap32& aIn, TBitmap32& aOut, int aRadius) {
  aOut.SetSize(aIn.Size());
  aOut.SetOuterColor(aIn.OuterColor());
  if (aIn.Empty()) return;
  // A window of at most 257 pixels keeps the lane sums below 2^16.
  const int r = std::min(aRadius, 128);
  if (r < 1) {
    thWorkingFor(aIn.Height(),
                 [&](int y) { std::copy_n(aIn.ScanLine(y), aIn.Width(), aOut.ScanLine(y)); });
    return;
  }
  // Kept per thread up to a preview's size, as a slider moves.
  thread_local TBitmap32 kept;
  TBitmap32 fresh;
  // The intermediate bitmap is kept per thread and reused for pictures up to 4 000 000 pixels; a
  // larger picture gets a temporary that is freed on return.
  TBitmap32& between = int64_t(aIn.Width()) * aIn.Height() <= 4'000'000 ? kept : fresh;
  between.SetSize(aIn.Size());
  BoxRows(aIn, between, r);
  BoxColumns(between, aOut, r);
  // The later passes alternate between and aOut, so aOut ends with the third pass.
  for (int pass = 1; pass < 3; ++pass) {
    BoxRows(aOut, between, r);
    BoxColumns(between, aOut, r);
  }
}
