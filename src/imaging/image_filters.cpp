#include "imaging/image_filters.h"

#include "base/parallel_for.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"
#include "graphics/hsl_color.h"
#include "imaging/photo_filters.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <vector>

bool TImgFilterValues::Any() const {
  return FillColor || Ramecek || Vinetace || PixelVinetace || SphereVinetace || Blur || Smooth ||
         Barevnost || Paleta || Sytost || Original || AutoLevel || Brightness || Contrast ||
         SoftBlur;
}

namespace {

// Rounds to the nearest integer, halves to even (as nearbyint in the default
// rounding mode): adding and taking away 1.5 * 2^52 leaves the integer, without
// the library call that nearbyint costs on plain x86-64.
int RoundEven(double v) {
  constexpr double kRound = 6755399441055744.0;
  if (!(std::abs(v) < 1e15)) return int(std::nearbyint(v));
  return int((v + kRound) - kRound);
}

// RoundEven for values known to be far below 2^51 (no check, so loops over it
// can run on several values at once).
inline int RoundToInt(double v) {
  constexpr double kRound = 6755399441055744.0;
  return int((v + kRound) - kRound);
}

uint8_t Clamp255(double v) {
  return uint8_t(std::clamp(RoundEven(v), 0, 255));
}

// The colour filters work in the standard HSL model, but without the full round
// trip per pixel. Lightness and saturation are those of RgbToHsl, from the
// largest and smallest channel. Changing only them keeps the hue, and with it
// the order of the channels and where the middle one lies between the other
// two; so the largest channel becomes q, the smallest p (as in HslToRgb), and
// every channel keeps its share of the way between them. The results equal
// the round trip through RgbToHsl and HslToRgb up to rounding: a channel whose
// exact value lies halfway between two integers may come out one apart.
struct TUnitTables {
  double Unit[256];    // i / 255
  double Inverse[256]; // 1 / i (0 for 0)
  constexpr TUnitTables() : Unit(), Inverse() {
    for (int i = 0; i < 256; ++i) {
      Unit[i] = i / 255.0;
      Inverse[i] = i ? 1.0 / i : 0;
    }
  }
};
constexpr TUnitTables kUnits;

// lrint(v * 255) clamped to a channel, as HslToRgb rounds; v is a lightness or
// a channel share, never far outside 0 ... 1.
uint32_t Channel(double v) {
  return uint32_t(std::clamp(RoundToInt(v * 255), 0, 255));
}

struct THslChannels {
  int R, G, B, Top, Bottom; // channels, the largest and the smallest
  double L = 0, S = 0;      // as RgbToHsl gives them

  explicit THslChannels(TColor32 c)
      : R(RedComponent(c)), G(GreenComponent(c)), B(BlueComponent(c)), Top(std::max({R, G, B})),
        Bottom(std::min({R, G, B})) {
    const double mx = kUnits.Unit[Top], mn = kUnits.Unit[Bottom];
    L = (mx + mn) / 2;
    if (Top == Bottom) return;
    // One division with its divisor chosen (no jump on the lightness).
    const double d = mx - mn, divisor = L > 0.5 ? 2 - mx - mn : mx + mn;
    S = d / divisor;
  }

  // The colour with lightness aL and saturation aS and this colour's hue.
  TColor32 With(double aL, double aS, uint8_t aAlpha) const {
    const TColor32 alpha = TColor32(aAlpha) << 24;
    if (aS <= 0 || Top == Bottom) return alpha | Channel(aL) * 0x010101u;
    const double q = aL < 0.5 ? aL * (1 + aS) : aL + aS - aL * aS;
    const double p = 2 * aL - q;
    const uint32_t top = Channel(q), bottom = Channel(p);
    const double step = (q - p) * kUnits.Inverse[Top - Bottom];
    // Every channel's value is worked out and the right one chosen: which
    // channel is the largest changes from pixel to pixel, and jumps on it
    // would mostly be guessed wrong.
    auto channel = [&](int v) {
      return v == Top ? top : v == Bottom ? bottom : Channel(p + (v - Bottom) * step);
    };
    return alpha | channel(R) << 16 | channel(G) << 8 | channel(B);
  }
};

// The colour with its hue turned by aTurn (2 x the slider value, plus 510 for
// negative values, so 0 < aTurn <= 510: the turn in 85ths of a sixth of the
// circle). The hue times the spread d of the channels is a whole number of
// sixths, so the trapezoid of HslToRgb is walked in whole numbers: a position t
// of 85 d units per sixth, the channel Bottom + share / 85 rounded. The share
// over 85 is never a half (85 is odd), so the rounding has no ties and the
// result equals the round trip through HSL in doubles exactly.
TColor32 TurnedHue(TColor32 c, int aTurn) {
  const TColor32 alpha = c & 0xFF000000u;
  const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
  const int top = std::max({r, g, b}), bottom = std::min({r, g, b}), d = top - bottom;
  if (d == 0) return alpha | uint32_t(top) * 0x010101u;
  const int hue = top == r ? g - b + (g < b ? 6 * d : 0) : top == g ? b - r + 2 * d : r - g + 4 * d;
  const int full = 510 * d, sixth = 85 * d;
  int t = 85 * hue + aTurn * d;
  if (t >= full) t -= full;
  auto channel = [&](int aAt) {
    if (aAt < 0) aAt += full;
    if (aAt >= full) aAt -= full;
    const int share = std::clamp(std::min(aAt, 4 * sixth - aAt), 0, sixth);
    return uint32_t(bottom + (2 * share + 85) / 170);
  };
  return alpha | channel(t + 2 * sixth) << 16 | channel(t) << 8 | channel(t - 2 * sixth);
}

// The opacities of one row of the circular vignette, its dy^2 given: darkening
// (bDark) with aDark as the strength, else lightening, which grows with the
// distance. Plain values only, so the loop runs on several pixels at once.
template <bool bDark>
void SphereRow(uint8_t* aOut, int aWidth, double aCx, double aDy2, double aUnit, double aDivisor,
               double aK, float aDark) {
  for (int x = 0; x < aWidth; ++x) {
    const double dx = aCx - x;
    const double dist = std::sqrt(aDy2 + dx * dx) * aUnit;
    const float f = float(dist / aDivisor * aK);
    // Rounded first and limited as whole numbers (limits in doubles would keep
    // the loop to one pixel at a time); the opacity stays far below 2^31.
    const int alpha = RoundToInt(bDark ? double(f * aDark) : f * (dist + 255));
    aOut[x] = uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  }
}

// The smoothing's lightness own / 510 of a pixel (own = largest + smallest
// channel) and the weighted mean of its neighbours' lightness, (inner + outer /
// 4) / 12 / 510 of the sums of the 8 inner and 16 outer ones, by 4 inner + outer
// (the sum plus a quarter is exact in doubles): the same values without three
// divisions a pixel.
struct TSmoothTables {
  double Lightness[511];
  std::vector<double> Mean = std::vector<double>(4 * 8 * 510 + 16 * 510 + 1);
  TSmoothTables() {
    for (int own = 0; own <= 510; ++own) Lightness[own] = own / 510.0;
    for (size_t v = 0; v < Mean.size(); ++v) Mean[v] = (double(v) / 4.0) / 12 / 510;
  }
};

// TurnedHue for a whole picture: the channels above the smallest one depend
// only on the spread d of the channels and the hue position (0 ... 6d - 1), so
// for a large picture they are worked out once per pass for all 195,840 pairs
// and each pixel reads its three offsets at once. Gives exactly TurnedHue.
class THueTurnTable {
public:
  explicit THueTurnTable(int aTurn) : fOffsets(Start(256)) {
    thWorkingFor(255, [&](int i) {
      const int d = i + 1, full = 510 * d, sixth = 85 * d;
      auto channel = [&](int aAt) {
        if (aAt < 0) aAt += full;
        if (aAt >= full) aAt -= full;
        const int share = std::clamp(std::min(aAt, 4 * sixth - aAt), 0, sixth);
        return uint32_t((2 * share + 85) / 170);
      };
      uint32_t* row = fOffsets.data() + Start(d);
      for (int hue = 0; hue < 6 * d; ++hue) {
        int t = 85 * hue + aTurn * d;
        if (t >= full) t -= full;
        row[hue] = channel(t + 2 * sixth) << 16 | channel(t) << 8 | channel(t - 2 * sixth);
      }
    });
  }

  TColor32 operator()(TColor32 c) const {
    const TColor32 alpha = c & 0xFF000000u;
    const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
    const int top = std::max({r, g, b}), bottom = std::min({r, g, b}), d = top - bottom;
    if (d == 0) return alpha | uint32_t(top) * 0x010101u;
    // All three candidates, so the choice needs no jumps.
    const int byRed = g - b + (g < b ? 6 * d : 0), byGreen = b - r + 2 * d, byBlue = r - g + 4 * d;
    const int hue = top == r ? byRed : top == g ? byGreen : byBlue;
    return alpha | (uint32_t(bottom) * 0x010101u + fOffsets[Start(d) + size_t(hue)]);
  }

private:
  // The first entry of spread d: the rows of the spreads below it hold 6 each.
  static size_t Start(int d) { return size_t(3 * d * (d - 1)); }
  std::vector<uint32_t> fOffsets;
};

// A change of lightness and saturation depends only on the largest and the
// smallest channel (THslChannels), so its outcome for each pair of them is
// worked out once per pass: nothing, a grey, or the new largest and smallest
// channel with the step that places the middle one between them. Applying an
// entry gives exactly what THslChannels::With gives. Small pictures compute the
// entries as they meet them instead of filling the table.
class TLightSatTable {
public:
  struct TEntry {
    double P = 0, Step = 0;      // the new smallest channel (0 ... 1) and the step
    uint8_t Top = 0, Bottom = 0; // the new largest and smallest channel
    enum : uint8_t { kKeep, kGrey, kColour } Kind = kKeep;
  };
  // aChange(L, S, l&, s&) gives the new lightness and saturation; false or the
  // same values leave the colour alone.
  using TChange = std::function<bool(double aL, double aS, double& aNewL, double& aNewS)>;

  TLightSatTable(TChange aChange, bool bTable) : fChange(std::move(aChange)) {
    if (!bTable) return;
    fTable.resize(Index(255, 255) + 1);
    thWorkingFor(256, [&](int top) {
      for (int bottom = 0; bottom <= top; ++bottom) fTable[Index(top, bottom)] = Make(top, bottom);
    });
  }

  // Writes the colour c after the change to aOut; false (aOut untouched) when
  // the change keeps the colour's lightness and saturation.
  [[gnu::always_inline]] bool Apply(TColor32 c, TColor32& aOut) const {
    const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
    const int top = std::max({r, g, b}), bottom = std::min({r, g, b});
    if (fTable.empty()) return Use(Make(top, bottom), c, r, g, b, top, bottom, aOut);
    return Use(fTable[Index(top, bottom)], c, r, g, b, top, bottom, aOut);
  }

private:
  [[gnu::always_inline]] static bool Use(const TEntry& e, TColor32 c, int r, int g, int b, int top,
                                         int bottom, TColor32& aOut) {
    const TColor32 alpha = c & 0xFF000000u;
    if (e.Kind == TEntry::kKeep) return false;
    if (e.Kind == TEntry::kGrey) {
      aOut = alpha | e.Top * 0x010101u;
      return true;
    }
    auto channel = [&](int v) {
      return v == top ? e.Top : v == bottom ? e.Bottom : Channel(e.P + (v - bottom) * e.Step);
    };
    aOut = alpha | channel(r) << 16 | channel(g) << 8 | channel(b);
    return true;
  }

  // Only pairs with bottom <= top occur: a triangle keeps the table small
  // enough for the processor's cache.
  static size_t Index(int aTop, int aBottom) { return size_t(aTop * (aTop + 1) / 2 + aBottom); }

  TEntry Make(int aTop, int aBottom) const {
    TEntry e;
    const double mx = kUnits.Unit[aTop], mn = kUnits.Unit[aBottom];
    const double L = (mx + mn) / 2;
    double S = 0;
    if (aTop != aBottom) S = L > 0.5 ? (mx - mn) / (2 - mx - mn) : (mx - mn) / (mx + mn);
    double l = L, s = S;
    if (!fChange(L, S, l, s) || (l == L && s == S)) return e;
    if (s <= 0 || aTop == aBottom) {
      e.Kind = TEntry::kGrey;
      e.Top = uint8_t(Channel(l));
      return e;
    }
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    e.Kind = TEntry::kColour;
    e.Top = uint8_t(Channel(q));
    e.Bottom = uint8_t(Channel(p));
    e.P = p;
    e.Step = (q - p) * kUnits.Inverse[aTop - aBottom];
    return e;
  }

  TChange fChange;
  std::vector<TEntry> fTable;
};

// MergeRegEx(F, B, M) for one value of F's alpha times M (fa), without its
// three divisions per pixel: the divisors depend only on B's alpha, so each
// gets its exact reciprocal once (n / ra == n * ceil(2^40 / ra) >> 40 for
// every n below 2^24, as ra < 2^16). Other weights go to MergeRegEx itself.
class TMergeWith {
public:
  explicit TMergeWith(uint32_t aWeight) : fWeight(aWeight) {
    for (uint32_t ba = 0; ba < 256; ++ba) {
      const uint32_t wb = ba * (255 - aWeight), ra = aWeight * 255 + wb;
      fRows[ba] = {wb, ra / 2, (ra + 127) / 255, ra ? ((uint64_t(1) << 40) + ra - 1) / ra : 0};
    }
    for (uint32_t v = 0; v < 256; ++v) {
      fOverF[v] = uint16_t(MulDiv255(v, aWeight));
      fOverB[v] = uint16_t(MulDiv255(v, 255 - aWeight));
    }
    fOverAlpha = aWeight + MulDiv255(255, 255 - aWeight);
  }

  TColor32 operator()(TColor32 F, TColor32 B, uint32_t M) const {
    const uint32_t fa = MulDiv255(F >> 24, M), ba = B >> 24;
    if (fa != fWeight || fa == 0 || fa == 255 || ba == 0) return MergeRegEx(F, B, M);
    if (ba == 255) return OverOpaque(F, B);
    const TRow& row = fRows[ba];
    const uint32_t wf = fa * 255;
    auto channel = [&](int shift) {
      const uint32_t f = (F >> shift) & 0xFF, b = (B >> shift) & 0xFF;
      return uint32_t((uint64_t(f * wf + b * row.Wb + row.Half) * row.Reciprocal) >> 40);
    };
    return (row.Alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
  }

  // Whether OverOpaque may stand in for operator(): a weight strictly between
  // nothing and everything.
  bool Blends() const { return fWeight > 0 && fWeight < 255; }
  // operator() for an opaque B when F's alpha times M is the weight (Blends()):
  // MergeRegEx then blends as BlendRegEx, a product per channel and weight,
  // read from the tables.
  TColor32 OverOpaque(TColor32 F, TColor32 B) const {
    auto over = [&](int shift) {
      return uint32_t(fOverF[(F >> shift) & 0xFF] + fOverB[(B >> shift) & 0xFF]) << shift;
    };
    return (fOverAlpha << 24) | over(16) | over(8) | over(0);
  }

private:
  struct TRow {
    uint32_t Wb, Half, Alpha;
    uint64_t Reciprocal;
  };
  uint32_t fWeight;
  TRow fRows[256];
  uint16_t fOverF[256], fOverB[256];
  uint32_t fOverAlpha = 0;
};

// One pass of a per-pixel filter over every row of the target.
template <typename F> void ForRows(int aHeight, const F& aRow) {
  thWorkingFor(aHeight, [&](int y) { aRow(y); });
}

class TOverlayBuilder {
public:
  TOverlayBuilder(TBitmap32& aTarget, const TImgFilterValues& aValues, const TImgFilterInput& aIn)
      : T(aTarget), V(aValues), In(aIn), W(aTarget.Width()), H(aTarget.Height()) {
    Source = In.Current;
  }

  void Run() {
    // The circular vignette writes every selected pixel without reading it,
    // so a hue turn or a blur before it would not show.
    const bool covered = V.SphereVinetace != 0;
    if ((V.AutoLevel || V.Brightness || V.Contrast) && !covered) Tones();
    if (V.SoftBlur && !covered) SoftBlurOrSharpen();
    if (V.Paleta && !covered) Paleta();
    if (V.Blur && !covered) Blur();
    if (V.PixelVinetace) PixelVinetace();
    if (V.SphereVinetace) SphereVinetace();
    if (V.Vinetace) SharpVinetace();
    SytostBarevnost();
    if (V.Smooth) Smooth();
    if (V.Original) Original();
    if (V.FillColor) FillColor();
    if (V.Ramecek) Ramecek();
  }

private:
  bool Inside(int x, int y) const { return !In.Mask || AlphaComponent(In.Mask->Pixel(x, y)) >= 1; }
  uint8_t MaskAlpha(int x, int y) const {
    return In.Mask ? AlphaComponent(In.Mask->Pixel(x, y)) : 255;
  }
  // The stage input for a filter that reads neighbours: a copy when it is the
  // target itself, so the rows written meanwhile are not read back.
  const TBitmap32& NeighbourSource() {
    if (Source != &T) return *Source;
    // While a slider moves the same size comes again and again: a snapshot
    // kept on this thread (up to a preview's size) spares faulting in fresh
    // megabytes each time.
    thread_local TBitmap32 kept;
    TBitmap32& snapshot = int64_t(W) * H <= kKeptPixels ? kept : fSnapshot;
    snapshot.SetSize(W, H);
    snapshot.SetOuterColor(T.OuterColor());
    ForRows(H, [&](int y) { std::copy_n(T.ScanLine(y), W, snapshot.ScanLine(y)); });
    return snapshot;
  }
  static constexpr int64_t kKeptPixels = 4'000'000;
  // Selection rectangle clipped to the picture, or the whole picture.
  QRect Area() const {
    return In.Selection.isNull() ? T.BoundsRect() : In.Selection.intersected(T.BoundsRect());
  }

  // The per-pixel frame: f(x, y, input pixel, target pixel&) for pixels inside
  // the mask, then the overlay is the next stage's input.
  template <typename F> void PerPixel(const TBitmap32& aInput, bool bRespectMask, const F& f) {
    ForRows(H, [&](int y) {
      const TColor32* src = aInput.ScanLine(y);
      TColor32* dst = T.ScanLine(y);
      for (int x = 0; x < W; ++x)
        if (!bRespectMask || Inside(x, y)) f(x, y, src[x], dst[x]);
    });
    Source = &T;
  }

  void Tones() {
    const TToneHistogram counts = V.AutoLevel ? CountTones(*Source, In.Mask) : TToneHistogram();
    const TToneCurves curves = MakeToneCurves({V.AutoLevel, V.Brightness, V.Contrast}, counts);
    PerPixel(*Source, true, [&](int, int, TColor32 c, TColor32& out) { out = curves(c); });
  }

  // The wide blur (or, negative, an unsharp mask of radius 2) of the stage
  // input. Where an earlier stage wrote nothing the overlay holds no picture,
  // so the neighbours come from the edited bitmap there.
  void SoftBlurOrSharpen() {
    const bool sharpen = V.SoftBlur < 0;
    const int radius = sharpen ? std::max(1, int(std::lround(2 * std::min(1.0, In.Scale))))
                               : SoftBlurRadius(V.SoftBlur, In.Scale);
    if (radius < 1) return;
    const TBitmap32* input = Source;
    thread_local TBitmap32 keptInput, keptBlurred;
    TBitmap32 freshInput, freshBlurred;
    const bool keep = int64_t(W) * H <= kKeptPixels;
    if (Source == &T) {
      TBitmap32& merged = keep ? keptInput : freshInput;
      merged.SetSize(W, H);
      merged.SetOuterColor(T.OuterColor());
      ForRows(H, [&](int y) {
        const TColor32* own = T.ScanLine(y);
        const TColor32* picture = In.Current->ScanLine(y);
        TColor32* dst = merged.ScanLine(y);
        for (int x = 0; x < W; ++x) dst[x] = Inside(x, y) ? own[x] : picture[x];
      });
      input = &merged;
    }
    TBitmap32& blurred = keep ? keptBlurred : freshBlurred;
    SoftBlur(*input, blurred, radius);
    if (!sharpen) {
      PerPixel(blurred, true, [&](int, int, TColor32 b, TColor32& out) { out = b; });
      return;
    }
    // c + k (c - blur) per channel, k up to 2.
    const int k256 = std::min(-V.SoftBlur, 255) * 2;
    ForRows(H, [&](int y) {
      const TColor32* src = input->ScanLine(y);
      const TColor32* soft = blurred.ScanLine(y);
      TColor32* dst = T.ScanLine(y);
      for (int x = 0; x < W; ++x) {
        if (!Inside(x, y)) continue;
        TColor32 result = src[x] & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
          const int c = int((src[x] >> shift) & 0xFF), b = int((soft[x] >> shift) & 0xFF);
          const int v = c + ((c - b) * k256 + (c >= b ? 128 : -128)) / 256;
          result |= TColor32(std::clamp(v, 0, 255)) << shift;
        }
        dst[x] = result;
      }
    });
    Source = &T;
  }

  void Paleta() {
    const int turn = V.Paleta > 0 ? 2 * V.Paleta : 2 * V.Paleta + 510;
    // The table pays off from about a quarter of a megapixel.
    if (int64_t(W) * H < 262144) {
      PerPixel(*Source, true,
               [&](int, int, TColor32 c, TColor32& out) { out = TurnedHue(c, turn); });
      return;
    }
    const THueTurnTable table(turn);
    PerPixel(*Source, true, [&](int, int, TColor32 c, TColor32& out) { out = table(c); });
  }

  void Blur() {
    const TBitmap32& in = NeighbourSource();
    const int value = V.Blur;
    int n = std::min(std::abs(value) / 24, 9);
    if (In.Scale < 1) n = RoundEven(n * In.Scale);
    if (value > 0) {
      SteadyBlur(in, value, n);
      return;
    }
    // With jitter the diagonal samples fall at random distances, so every
    // sample is read; the framed lane copy spares the bounds checks and the
    // channel unpacking.
    const int pad = n + 1, pw = W + 2 * pad;
    const std::vector<uint64_t> padded = FramedLanes(in, pad);
    const uint32_t count = uint32_t(15 + 21 * n);
    PerPixel(in, true, [&](int x, int y, TColor32 c, TColor32& out) {
      thread_local uint32_t state = std::random_device{}() | 1u;
      // A number from 0 to d, uniformly (xorshift, scaled by multiplication).
      auto draw = [](int d) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return int((uint64_t(state) * uint32_t(d + 1)) >> 32);
      };
      const uint64_t* at = padded.data() + size_t(y + pad) * pw + size_t(x + pad);
      auto P = [&](int dx, int dy) { return at[ptrdiff_t(dy) * pw + dx]; };
      uint64_t sum = 0;
      for (int d = 0; d <= n; ++d) {
        sum += P(0, 0) + P(d, 0) + P(-d, 0) + P(0, d) + P(0, -d);
        sum += 2 * (P(d, d) + P(-d, d) + P(d, -d) + P(-d, -d));
        int e = -draw(d);
        sum += P(-e, -e) + P(e, -e);
        if (d >= 1) {
          e = -draw(d);
          sum += P(-e, -e) + 2 * P(-e, e) + 2 * P(e, e) + P(e, -e);
        }
      }
      auto lane = [&](int aLane) { return uint32_t((sum >> (16 * aLane)) & 0xFFFF) / count; };
      const TColor32 average = lane(0) | (lane(1) << 16) | (lane(2) << 8) | (lane(3) << 24);
      TColor32 dark = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((average >> shift) & 0xFF), own = int((c >> shift) & 0xFF);
        dark |= TColor32(std::max(0, 2 * a - own) / 2) << shift;
      }
      out = Lerp(c, dark, -value);
    });
  }

  // The four channels of a pixel in 16-bit lanes (B, R, G, A), so sums of up to
  // 257 pixels add all channels at once.
  static uint64_t Lanes(TColor32 p) {
    return (uint64_t(p & 0xFF00FF00u) << 24) | uint64_t(p & 0x00FF00FFu);
  }

  static TColor32 FromLanes(uint64_t aLanes) {
    return TColor32(aLanes & 0x00FF00FFu) | TColor32((aLanes >> 24) & 0xFF00FF00u);
  }

  // The input in lanes, framed by aPad pixels of its outer colour, so no read
  // within aPad of the picture needs a bounds check.
  std::vector<uint64_t> FramedLanes(const TBitmap32& in, int aPad) const {
    const int pw = W + 2 * aPad, ph = H + 2 * aPad;
    std::vector<uint64_t> padded(size_t(pw) * ph, Lanes(in.OuterColor()));
    thWorkingFor(H, [&](int y) {
      const TColor32* src = in.ScanLine(y);
      uint64_t* dst = padded.data() + size_t(y + aPad) * pw + aPad;
      for (int x = 0; x < W; ++x) dst[x] = Lanes(src[x]);
    });
    return padded;
  }

  // The blur without jitter. Each ring d >= 1 samples its four axis points once
  // and its four corners four times, and every ring samples the pixel itself, so
  // the weighted sum of n rings is (5 + n) c + H + V + 4 D1 + 4 D2, where H, V, D1
  // and D2 are the sums of the 2n + 1 pixels on the row, the column and the two
  // diagonals through the pixel. Those four sums slide from pixel to pixel and
  // from row to row, so the cost does not grow with the ring count. The result
  // is the same integer average as summing every sample.
  void SteadyBlur(const TBitmap32& in, int value, int n) {
    // Sums are kept four channels at once, one lane each: the largest weighted
    // sum, 255 * (15 + 21 * 9), fits a lane.
    const int pad = n + 1, pw = W + 2 * pad;
    const uint64_t outer = Lanes(in.OuterColor());
    const uint32_t count = uint32_t(15 + 21 * n), own = uint32_t(5 + n);
    // floor(s / count) for s < 2^16 as a multiplication.
    const uint64_t reciprocal = ((uint64_t(1) << 32) + count - 1) / count;
    auto divide = [&](uint64_t aSum, int aLane) {
      return uint32_t((((aSum >> (16 * aLane)) & 0xFFFF) * reciprocal) >> 32);
    };
    constexpr int kBand = 64;
    const int bands = (H + kBand - 1) / kBand;
    thWorkingFor(bands, [&](int band) {
      const int y0 = band * kBand, y1 = std::min(H, y0 + kBand);
      // The band's rows and pad rows above and below it in lanes, framed by
      // the outer colour: every read stays in this small, cached copy.
      const int top = y0 - pad, rows = y1 - y0 + 2 * pad;
      // Kept per worker: a fresh band of megabytes each time costs page faults.
      thread_local std::vector<uint64_t> local;
      local.resize(size_t(pw) * rows);
      for (int r = 0; r < rows; ++r) {
        const int y = top + r;
        uint64_t* dst = local.data() + size_t(r) * pw;
        if (y < 0 || y >= H) {
          std::fill_n(dst, pw, outer);
          continue;
        }
        std::fill_n(dst, pad, outer);
        std::fill_n(dst + pad + W, pad, outer);
        const TColor32* src = in.ScanLine(y);
        for (int x = 0; x < W; ++x) dst[pad + x] = Lanes(src[x]);
      }
      auto rowAt = [&](int y) { return local.data() + size_t(y - top) * pw + pad; };
      auto line = [&](int x, int y, int dx, int dy) {
        uint64_t sum = 0;
        for (int d = -n; d <= n; ++d) sum += rowAt(y + d * dy)[x + d * dx];
        return sum;
      };
      // column[x]: the column through (x, y); down[x - y + H]: the diagonal
      // (x + d, y + d); up[x + y]: the diagonal (x + d, y - d).
      thread_local std::vector<uint64_t> column, down, up;
      column.resize(size_t(W));
      down.resize(size_t(W + H)), up.resize(size_t(W + H));
      for (int y = y0; y < y1; ++y) {
        if (y == y0) {
          for (int x = 0; x < W; ++x) {
            column[size_t(x)] = line(x, y, 0, 1);
            down[size_t(x - y + H)] = line(x, y, 1, 1);
            up[size_t(x + y)] = line(x, y, 1, -1);
          }
        } else {
          const uint64_t* below = rowAt(y + n);
          const uint64_t* above = rowAt(y - n - 1);
          for (int x = 0; x < W; ++x) column[size_t(x)] += below[x] - above[x];
          down[size_t(-y + H)] = line(0, y, 1, 1);
          for (int x = 1; x < W; ++x) down[size_t(x - y + H)] += below[x + n] - above[x - 1 - n];
          for (int x = 0; x < W - 1; ++x) up[size_t(x + y)] += below[x - n] - above[x + 1 + n];
          up[size_t(W - 1 + y)] = line(W - 1, y, 1, -1);
        }
        TColor32* dst = T.ScanLine(y);
        const uint64_t* row = rowAt(y);
        uint64_t h = line(0, y, 1, 0);
        for (int x = 0; x < W; ++x) {
          if (x > 0) h += row[x + n] - row[x - 1 - n];
          if (!Inside(x, y)) continue;
          const uint64_t sum = own * row[x] + h + column[size_t(x)] +
                               4 * (down[size_t(x - y + H)] + up[size_t(x + y)]);
          const uint64_t average = uint64_t(divide(sum, 0)) | uint64_t(divide(sum, 1)) << 16 |
                                   uint64_t(divide(sum, 2)) << 32 | uint64_t(divide(sum, 3)) << 48;
          // Lerp(c, average, value) on all lanes at once: per channel
          // c + ((a - c) * w >> 8) is (c * (256 - w) + a * w) >> 8, at most
          // 255 * 256, so no lane carries into the next.
          dst[x] =
              value >= 255
                  ? FromLanes(average)
                  : FromLanes(((row[x] * uint64_t(256 - value) + average * uint64_t(value)) >> 8) &
                              0x00FF00FF00FF00FFull);
        }
      }
    });
    Source = &T;
  }

  void PixelVinetace() {
    const int value = V.PixelVinetace;
    const double q = value < 0 ? 8 : 6;
    const int side = std::min(W, H);
    const int b = RoundEven(std::abs(value) * side / q / 255);
    if (b <= 0) return;
    const int b2 = RoundEven(std::abs(V.Vinetace) * side / q / 255);
    const QRect s = Area();
    double l = s.left() + b + b2, r = s.right() - b - b2;
    double t = s.top() + b + b2, bo = s.bottom() - b - b2;
    if (l > r) l = r = (s.left() + s.right()) / 2.0;
    if (t > bo) t = bo = (s.top() + s.bottom()) / 2.0;
    const TColor32 color = value < 0 ? clBlack32 : clWhite32;
    const double p = value < 0 ? 127 : 255;
    ForRows(H, [&](int y) {
      if (y < s.top() || y > s.bottom()) return;
      TColor32* dst = T.ScanLine(y);
      const double dy = y < t ? t - y : (y > bo ? y - bo : 0);
      for (int x = s.left(); x <= s.right(); ++x) {
        const double dx = x < l ? l - x : (x > r ? x - r : 0);
        if (dx == 0 && dy == 0) continue;
        const double f = std::clamp(std::sqrt(dx * dx + dy * dy) / (b + 8 * In.Scale), 0.0, 1.0);
        dst[x] = SetAlpha(color, Clamp255(p * f));
      }
    });
    Source = &T;
  }

  void SphereVinetace() {
    const int value = V.SphereVinetace, a = std::abs(value);
    const double k = a / 200.0 + 0.5;
    const TColor32 color = value <= 0 ? clBlack32 : clWhite32;
    // Distances in picture pixels also on a reduced picture.
    const double unit = 1 / std::min(1.0, In.Scale);
    const int m = RoundEven(std::max(W, H) * unit);
    double cx = W / 2, cy = H / 2;
    if (!In.Selection.isNull()) {
      cx = In.Selection.left() + In.Selection.width() / 2.0;
      cy = In.Selection.top() + In.Selection.height() / 2.0;
    }
    // A picture whose longer side equals the value would divide by zero.
    const double divisor = std::max(1, m - a);
    const int dark = 255 - a / 2;
    // The opacities of a row first, in a loop without branches the compiler
    // can run on several pixels at once, then the masked writes.
    ForRows(H, [&](int y) {
      thread_local std::vector<uint8_t> alphas;
      alphas.resize(size_t(W));
      const double dy = 0.888 * (cy - y), dy2 = dy * dy;
      if (value < 0)
        SphereRow<true>(alphas.data(), W, cx, dy2, unit, divisor, k, float(dark));
      else
        SphereRow<false>(alphas.data(), W, cx, dy2, unit, divisor, k, 0);
      TColor32* dst = T.ScanLine(y);
      for (int x = 0; x < W; ++x)
        if (Inside(x, y)) dst[x] = SetAlpha(color, alphas[size_t(x)]);
    });
    Source = &T;
  }

  void SharpVinetace() {
    const int value = V.Vinetace;
    // The frames' opacities as on the full picture; a reduced picture draws
    // every 1 / Scale-th of them.
    const double unit = 1 / std::min(1.0, In.Scale);
    const int s = RoundEven(std::abs(value) * std::min(W, H) * unit / 8.0 / 255);
    std::vector<int> alphas;
    int a = s * 8;
    if (a > 248) a = 255;
    for (int step = 0, i = s >= 400 ? -24 : -(s / 16); step < 2 * s + 1 && a > 0; ++step, ++i) {
      alphas.push_back(std::min(a, 255));
      if (i > 0) a -= i / 4;
    }
    const QRect area = Area();
    if (area.isEmpty()) return;
    const TColor32 color = value > 0 ? clWhite32 : clBlack32;
    // Frame k is the outline of the area shrunk by k pixels: every pixel lies on
    // the frame of its distance to the area's edge, so the rows can be done
    // apart, each pixel blended once with its frame's colour (as drawing the
    // frames one after another does).
    std::vector<TColor32> frames;
    for (int k = 0;; ++k) {
      const size_t j = size_t(k * unit);
      if (j >= alphas.size()) break;
      frames.push_back(SetAlpha(color, uint8_t(alphas[j])));
    }
    const int count = int(frames.size());
    if (count == 0) return;
    ForRows(H, [&](int y) {
      if (y < area.top() || y > area.bottom()) return;
      const int dy = std::min(y - area.top(), area.bottom() - y);
      TColor32* dst = T.ScanLine(y);
      auto blend = [&](int x) {
        const int k = std::min({dy, x - area.left(), area.right() - x});
        if (k < count && frames[size_t(k)] >> 24) dst[x] = MergeReg(frames[size_t(k)], dst[x]);
      };
      if (dy < count) {
        for (int x = area.left(); x <= area.right(); ++x) blend(x);
        return;
      }
      // Only the side bands reach this row.
      const int left = std::min(area.right(), area.left() + count - 1);
      for (int x = area.left(); x <= left; ++x) blend(x);
      for (int x = std::max(left + 1, area.right() - count + 1); x <= area.right(); ++x) blend(x);
    });
  }

  // "Sytost" and "Barevnost" one after the other; with both a positive "Sytost"
  // and "Barevnost" in one pass over the pixels, the second reading what the
  // first left in the target.
  void SytostBarevnost() {
    if (V.Sytost < 0) {
      const TColor32 wash = SetAlpha(clWhite32, uint8_t(std::min(-V.Sytost, 255)));
      const TMergeWith merge(wash >> 24);
      ForRows(H, [&](int y) {
        TColor32* dst = T.ScanLine(y);
        for (int x = 0; x < W; ++x)
          if (const uint8_t m = MaskAlpha(x, y)) dst[x] = merge(wash, dst[x], m);
      });
    }
    const bool table = int64_t(W) * H >= 65536;
    std::optional<TLightSatTable> sytost, barevnost;
    if (V.Sytost > 0) {
      const double k = V.Sytost / 256.0 + 1;
      sytost.emplace(
          [k](double L, double S, double& l, double& s) {
            l = std::clamp(L / k, 0.0, 0.999), s = std::clamp(S * k, 0.0, 0.999);
            return true;
          },
          table);
    }
    if (V.Barevnost) {
      const double k = std::abs(V.Barevnost + 100) / 100.0;
      barevnost.emplace(
          [k](double, double S, double&, double& s) {
            s = std::clamp(S * k, 0.0, 1.0);
            return true;
          },
          table);
    }
    if (!sytost && !barevnost) return;
    // Lightness and saturation leave transparent pixels alone, "Sytost" also white.
    PerPixel(*Source, true, [&](int, int, TColor32 c, TColor32& out) {
      if (sytost) {
        if (AlphaComponent(c) != 0 && (c & 0xFFFFFF) != 0xFFFFFF) sytost->Apply(c, out);
        c = out;
      }
      if (barevnost && AlphaComponent(c) != 0) barevnost->Apply(c, out);
    });
  }

  void Smooth() {
    // The neighbours are read from the lightness plane, made whole before any
    // pixel is written; the second pass reads only the pixel it writes. So the
    // stage input may be the target itself, without a copy.
    const TBitmap32& in = *Source;
    const double k = std::abs(V.Smooth) / 256.0, k1 = k + 1;
    const double kk = V.Smooth < 0 ? 2 * k : k;
    static const TSmoothTables tables;
    // Lightness times 510 (max + min of the channels) once per pixel, framed by
    // two pixels of 510 (lightness 1, as outside the picture counts).
    const int pw = W + 4;
    thread_local std::vector<uint16_t> kept;
    std::vector<uint16_t> fresh;
    std::vector<uint16_t>& plane = int64_t(W) * H <= kKeptPixels ? kept : fresh;
    plane.assign(size_t(pw) * (H + 4), 510);
    ForRows(H, [&](int y) {
      const TColor32* src = in.ScanLine(y);
      uint16_t* dst = plane.data() + size_t(y + 2) * pw + 2;
      for (int x = 0; x < W; ++x) {
        const int r = RedComponent(src[x]), g = GreenComponent(src[x]), b = BlueComponent(src[x]);
        dst[x] = uint16_t(std::max({r, g, b}) + std::min({r, g, b}));
      }
    });
    // The 3 x 3 and 5 x 5 sums round each pixel, from column sums of 3 and 5
    // rows and then row sums of those: a dozen additions a pixel, not 25 reads.
    ForRows(H, [&](int y) {
      thread_local std::vector<int> v3, v5;
      v3.resize(size_t(pw)), v5.resize(size_t(pw));
      const uint16_t* mid = plane.data() + size_t(y + 2) * pw;
      for (int x = 0; x < pw; ++x) {
        v3[size_t(x)] = mid[x - pw] + mid[x] + mid[x + pw];
        v5[size_t(x)] = v3[size_t(x)] + mid[x - 2 * pw] + mid[x + 2 * pw];
      }
      const TColor32* src = in.ScanLine(y);
      TColor32* dst = T.ScanLine(y);
      for (int x = 0; x < W; ++x) {
        if (!Inside(x, y)) continue;
        const size_t at = size_t(x + 2);
        const int block3 = v3[at - 1] + v3[at] + v3[at + 1];
        const int block5 = v5[at - 2] + v5[at - 1] + v5[at] + v5[at + 1] + v5[at + 2];
        const int own = mid[at], inner = block3 - own, outer = block5 - block3;
        // Only a pixel lighter than its weighted mean changes (l > m, see
        // below); in whole numbers that is 48 own > 4 inner + outer.
        if (48 * own <= 4 * inner + outer) continue;
        const double m = tables.Mean[size_t(4 * inner + outer)];
        const double l = tables.Lightness[own];
        const double n = std::clamp(m - (l - m) * kk, 0.0, 1.0);
        if (l <= n) continue;
        const THslChannels hsl(src[x]);
        dst[x] = hsl.With(n, hsl.S, Clamp255(std::abs(n - l) * 512 + AlphaComponent(dst[x]) * k1));
      }
    });
    Source = &T;
  }

  void Original() {
    if (!In.Original || In.Original->Size() != T.Size()) return;
    const int value = V.Original;
    const uint32_t master = uint32_t(std::min(std::abs(value), 255));
    const TMergeWith merge(master); // the reference copy is mostly opaque
    ForRows(H, [&](int y) {
      const TColor32* org = In.Original->ScanLine(y);
      TColor32* dst = T.ScanLine(y);
      for (int x = 0; x < W; ++x) {
        if (!Inside(x, y)) continue;
        const TColor32 f = org[x];
        if (value > 0) {
          // Both opaque, as in a photograph: the weight is the master alpha.
          const bool opaque = (f >> 24) == 255 && (dst[x] >> 24) == 255 && merge.Blends();
          dst[x] = opaque ? merge.OverOpaque(f, dst[x]) : merge(f, dst[x], master);
          continue;
        }
        if (f == 0) continue;
        const int grey =
            (61 * RedComponent(f) + 174 * GreenComponent(f) + 21 * BlueComponent(f)) / 256;
        const TColor32 darker = Lerp(clBlack32, dst[x], grey);
        dst[x] = master > 254 ? darker : Lerp(dst[x], darker, int(master));
      }
    });
  }

  void FillColor() {
    TColor32 color = SetAlpha(In.Color, uint8_t(std::min(std::abs(V.FillColor), 255)));
    if (V.FillColor < 0) color = InvertColor32(color);
    const QRect area = Area();
    const TMergeWith merge(color >> 24);
    ForRows(H, [&](int y) {
      if (y < area.top() || y > area.bottom()) return;
      TColor32* dst = T.ScanLine(y);
      if (!In.Mask && merge.Blends()) {
        // Without a mask the colour's own alpha is the weight.
        for (int x = area.left(); x <= area.right(); ++x)
          dst[x] =
              (dst[x] >> 24) == 255 ? merge.OverOpaque(color, dst[x]) : merge(color, dst[x], 255);
        return;
      }
      for (int x = area.left(); x <= area.right(); ++x)
        if (const uint8_t m = MaskAlpha(x, y)) dst[x] = merge(color, dst[x], m);
    });
  }

  void Ramecek() {
    int t = RoundEven(std::abs(V.Ramecek) * 0.1 * In.Zoom + 1);
    if (In.Scale < 1) t = std::max(1, RoundEven(t * In.Scale));
    TColor32 color = In.Color;
    if (V.Ramecek < 0) color = InvertColor32(color);
    if (In.Selection.isNull() || In.SelectionType == pstRectangle || !In.Mask) {
      QRect rect = Area();
      for (int i = 0; i < t && !rect.isEmpty(); ++i) {
        T.FrameRectS(rect, color);
        rect.adjust(1, 1, -1, -1);
      }
      return;
    }
    // The outline itself, kept inside the selection: the half of the line that
    // falls outside the mask is not drawn.
    TBitmap32 outline(W, H);
    outline.Clear(clTransparent32);
    outline.SetCombineMode(cmMerge);
    for (QList<QPointF> polygon : In.Outline) {
      polygon.append(polygon.first());
      outline.PolylineFS(polygon, color, true);
    }
    ForRows(H, [&](int y) {
      const TColor32* src = outline.ScanLine(y);
      TColor32* dst = T.ScanLine(y);
      for (int x = 0; x < W; ++x)
        if (src[x] >> 24)
          if (const uint8_t m = MaskAlpha(x, y)) dst[x] = MergeRegEx(src[x], dst[x], m);
    });
    if (t <= 1) return;
    // A band of t pixels along the inside of the mask's edge, found by scanning
    // every column both ways and every row both ways.
    std::vector<uint8_t> band(size_t(W) * H, 0);
    auto scan = [&](int count, int length, auto at) {
      thWorkingFor(count, [&](int i) {
        for (int dir = 0; dir < 2; ++dir) {
          int run = 0;
          for (int j = 0; j < length; ++j) {
            const int p = dir == 0 ? j : length - 1 - j;
            const auto [x, y] = at(i, p);
            if (!Inside(x, y)) {
              run = 0;
              continue;
            }
            if (run < t) band[size_t(y) * W + x] = 1;
            ++run;
          }
        }
      });
    };
    scan(W, H, [](int i, int p) { return std::pair(i, p); });
    scan(H, W, [](int i, int p) { return std::pair(p, i); });
    ForRows(H, [&](int y) {
      TColor32* dst = T.ScanLine(y);
      for (int x = 0; x < W; ++x)
        if (band[size_t(y) * W + x]) dst[x] = color;
    });
  }

  TBitmap32& T;
  const TImgFilterValues& V;
  const TImgFilterInput& In;
  const int W, H;
  const TBitmap32* Source = nullptr;
  TBitmap32 fSnapshot;
};

} // namespace

void ComputeFilterOverlay(TBitmap32& aTarget, const TImgFilterValues& aValues,
                          const TImgFilterInput& aInput) {
  if (!aInput.Current) return;
  aTarget.SetSize(aInput.Current->Size());
  // Cleared on every worker: a refresh while a slider moves clears megabytes.
  thWorkingFor(aTarget.Height(), [&aTarget](int y) {
    std::fill_n(aTarget.ScanLine(y), aTarget.Width(), clTransparentWhite32);
  });
  aTarget.ResetClipRect();
  aTarget.SetCombineMode(cmMerge);
  aTarget.SetOuterColor(aInput.Current->OuterColor());
  if (!aValues.Any() || aTarget.Empty()) return;
  TOverlayBuilder(aTarget, aValues, aInput).Run();
}

void BlendFilterOverlay(TBitmap32& aTarget, const TBitmap32& aOverlay, const TBitmap32* aMask) {
  if (aTarget.Size() != aOverlay.Size()) return;
  const bool masked = aMask && aMask->Size() == aTarget.Size();
  thWorkingFor(aTarget.Height(), [&](int y) {
    const TColor32* src = aOverlay.ScanLine(y);
    const TColor32* mask = masked ? aMask->ScanLine(y) : nullptr;
    TColor32* dst = aTarget.ScanLine(y);
    for (int x = 0; x < aTarget.Width(); ++x) {
      const uint32_t m = mask ? AlphaComponent(mask[x]) : 255;
      if (m && src[x] >> 24) dst[x] = MergeRegEx(src[x], dst[x], m);
    }
  });
}

void BakeFilters(TBitmap32& aBitmap, const TImgFilterValues& aValues,
                 const TImgFilterInput& aInput) {
  if (!aValues.Any() || aBitmap.Empty()) return;
  TImgFilterInput input = aInput;
  input.Current = &aBitmap;
  TBitmap32 overlay;
  ComputeFilterOverlay(overlay, aValues, input);
  BlendFilterOverlay(aBitmap, overlay, input.Mask);
}
