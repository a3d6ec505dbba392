#include "imaging/image_filters.h"

#include "base/parallel_for.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"
#include "imaging/hsl_color.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

bool TImgFilterValues::Any() const {
  return FillColor || Ramecek || Vinetace || PixelVinetace || SphereVinetace || Blur || Smooth ||
         Barevnost || Paleta || Sytost || Original;
}

namespace {

int RoundEven(double v) {
  return int(std::nearbyint(v));
}

uint8_t Clamp255(double v) {
  return uint8_t(std::clamp(RoundEven(v), 0, 255));
}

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
    if (V.Paleta) Paleta();
    if (V.Blur) Blur();
    if (V.PixelVinetace) PixelVinetace();
    if (V.SphereVinetace) SphereVinetace();
    if (V.Vinetace) SharpVinetace();
    if (V.Sytost) Sytost();
    if (V.Barevnost) Barevnost();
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
    fSnapshot.Assign(T);
    return fSnapshot;
  }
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

  void Paleta() {
    const double shift = V.Paleta / 255.0;
    PerPixel(*Source, true, [&](int, int, TColor32 c, TColor32& out) {
      THsl hsl = RgbToHsl(c);
      hsl.H = hsl.H + shift;
      hsl.H -= std::floor(hsl.H);
      out = HslToRgb(hsl, AlphaComponent(c));
    });
  }

  void Blur() {
    const TBitmap32& in = NeighbourSource();
    const int value = V.Blur, n = std::min(std::abs(value) / 24, 9);
    const bool jitter = value < 0;
    const TColor32 outer = in.OuterColor();
    PerPixel(in, true, [&](int x, int y, TColor32 c, TColor32& out) {
      thread_local std::minstd_rand random(std::random_device{}());
      uint32_t sa = 0, sr = 0, sg = 0, sb = 0, count = 0;
      auto add = [&](int dx, int dy) {
        const int px = x + dx, py = y + dy;
        const TColor32 p = px >= 0 && py >= 0 && px < W && py < H ? in.Pixel(px, py) : outer;
        sa += p >> 24;
        sr += (p >> 16) & 0xFF;
        sg += (p >> 8) & 0xFF;
        sb += p & 0xFF;
        ++count;
      };
      if (!jitter) {
        // Without jitter every ring d >= 1 samples its four axis points once and its
        // four corners four times, and ring 0 is the pixel itself 15 times: the
        // same sums from 8n + 1 reads instead of 21n + 15.
        const bool inside = x - n >= 0 && y - n >= 0 && x + n < W && y + n < H;
        auto at = [&](int dx, int dy) {
          return inside ? in.Pixel(x + dx, y + dy) : [&] {
            const int px = x + dx, py = y + dy;
            return px >= 0 && py >= 0 && px < W && py < H ? in.Pixel(px, py) : outer;
          }();
        };
        auto addWeighted = [&](TColor32 p, uint32_t w) {
          sa += (p >> 24) * w;
          sr += ((p >> 16) & 0xFF) * w;
          sg += ((p >> 8) & 0xFF) * w;
          sb += (p & 0xFF) * w;
        };
        addWeighted(c, uint32_t(15 + n));
        for (int d = 1; d <= n; ++d) {
          addWeighted(at(-d, 0), 1), addWeighted(at(d, 0), 1);
          addWeighted(at(0, -d), 1), addWeighted(at(0, d), 1);
          addWeighted(at(-d, -d), 4), addWeighted(at(d, -d), 4);
          addWeighted(at(-d, d), 4), addWeighted(at(d, d), 4);
        }
        count = uint32_t(15 + 21 * n);
      }
      for (int d = 0; jitter && d <= n; ++d) {
        const int dd = jitter ? -d : d;
        add(0, 0);
        add(-dd, 0), add(dd, 0), add(0, -dd), add(0, dd);
        add(-dd, -dd), add(dd, -dd), add(-dd, -dd), add(-dd, dd);
        add(-dd, dd), add(dd, dd), add(dd, -dd), add(dd, dd);
        int e = jitter ? -int(random() % uint32_t(d + 1)) : d;
        add(-e, -e), add(e, -e);
        if (d >= 1) {
          if (jitter) e = -int(random() % uint32_t(d + 1));
          add(-e, -e), add(-e, e), add(-e, e), add(e, e), add(e, -e), add(e, e);
        }
      }
      const TColor32 average =
          ((sa / count) << 24) | ((sr / count) << 16) | ((sg / count) << 8) | (sb / count);
      if (value > 0) {
        out = Lerp(c, average, value);
        return;
      }
      TColor32 dark = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((average >> shift) & 0xFF), own = int((c >> shift) & 0xFF);
        dark |= TColor32(std::max(0, 2 * a - own) / 2) << shift;
      }
      out = Lerp(c, dark, -value);
    });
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
        const double f = std::clamp(std::hypot(dx, dy) / (b + 8), 0.0, 1.0);
        dst[x] = SetAlpha(color, Clamp255(p * f));
      }
    });
    Source = &T;
  }

  void SphereVinetace() {
    const int value = V.SphereVinetace, a = std::abs(value);
    const double k = a / 200.0 + 0.5;
    const TColor32 color = value <= 0 ? clBlack32 : clWhite32;
    const int m = std::max(W, H);
    double cx = W / 2, cy = H / 2;
    if (!In.Selection.isNull()) {
      cx = In.Selection.left() + In.Selection.width() / 2.0;
      cy = In.Selection.top() + In.Selection.height() / 2.0;
    }
    // A picture whose longer side equals the value would divide by zero.
    const double divisor = std::max(1, m - a);
    PerPixel(*Source, true, [&](int x, int y, TColor32, TColor32& out) {
      const double dist = std::sqrt(std::pow(0.888 * (cy - y), 2) + std::pow(cx - x, 2));
      const float f = float(dist / divisor * k);
      const double alpha = value < 0 ? f * (255 - a / 2) : f * (dist + 255);
      out = SetAlpha(color, Clamp255(alpha));
    });
  }

  void SharpVinetace() {
    const int value = V.Vinetace;
    const int s = RoundEven(std::abs(value) * std::min(W, H) / 8.0 / 255);
    int a = s * 8;
    if (a > 248) a = 255;
    QRect rect = Area();
    const TColor32 color = value > 0 ? clWhite32 : clBlack32;
    int i = s >= 400 ? -24 : -(s / 16);
    for (int step = 0; step < 2 * s + 1 && !rect.isEmpty() && a > 0; ++step) {
      T.FrameRectS(rect, SetAlpha(color, uint8_t(std::min(a, 255))));
      rect.adjust(1, 1, -1, -1);
      if (i > 0) a -= i / 4;
      ++i;
    }
  }

  void Sytost() {
    const int value = V.Sytost;
    if (value < 0) {
      const TColor32 wash = SetAlpha(clWhite32, uint8_t(std::min(-value, 255)));
      ForRows(H, [&](int y) {
        TColor32* dst = T.ScanLine(y);
        for (int x = 0; x < W; ++x)
          if (const uint8_t m = MaskAlpha(x, y)) dst[x] = MergeRegEx(wash, dst[x], m);
      });
      return;
    }
    const double k = value / 256.0 + 1;
    PerPixel(*Source, true, [&](int, int, TColor32 c, TColor32& out) {
      if (AlphaComponent(c) == 0 || (c & 0xFFFFFF) == 0xFFFFFF) return;
      THsl hsl = RgbToHsl(c);
      const double l = std::clamp(hsl.L / k, 0.0, 0.999), s = std::clamp(hsl.S * k, 0.0, 0.999);
      if (l == hsl.L && s == hsl.S) return;
      hsl.L = l;
      hsl.S = s;
      out = HslToRgb(hsl, AlphaComponent(c));
    });
  }

  void Barevnost() {
    const double k = std::abs(V.Barevnost + 100) / 100.0;
    PerPixel(*Source, true, [&](int, int, TColor32 c, TColor32& out) {
      if (AlphaComponent(c) == 0) return;
      THsl hsl = RgbToHsl(c);
      const double s = std::clamp(hsl.S * k, 0.0, 1.0);
      if (s == hsl.S) return;
      hsl.S = s;
      out = HslToRgb(hsl, AlphaComponent(c));
    });
  }

  void Smooth() {
    const TBitmap32& in = NeighbourSource();
    const double k = std::abs(V.Smooth) / 256.0, k1 = k + 1;
    const double kk = V.Smooth < 0 ? 2 * k : k;
    auto L = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < W && y < H ? HslLightness(in.Pixel(x, y)) : 1.0;
    };
    PerPixel(in, true, [&](int x, int y, TColor32 c, TColor32& out) {
      double inner = 0, outer = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          if (dx == 0 && dy == 0) continue;
          if (std::abs(dx) == 2 || std::abs(dy) == 2)
            outer += L(x + dx, y + dy);
          else
            inner += L(x + dx, y + dy);
        }
      const double m = (inner + outer / 4) / 12;
      const double l = HslLightness(c);
      const double n = std::clamp(m - (l - m) * kk, 0.0, 1.0);
      if (l <= n) return;
      THsl hsl = RgbToHsl(c);
      hsl.L = n;
      out = HslToRgb(hsl, Clamp255(std::abs(n - l) * 512 + AlphaComponent(out) * k1));
    });
  }

  void Original() {
    if (!In.Original || In.Original->Size() != T.Size()) return;
    const int value = V.Original;
    const uint32_t master = uint32_t(std::min(std::abs(value), 255));
    ForRows(H, [&](int y) {
      const TColor32* org = In.Original->ScanLine(y);
      TColor32* dst = T.ScanLine(y);
      for (int x = 0; x < W; ++x) {
        if (!Inside(x, y)) continue;
        const TColor32 f = org[x];
        if (value > 0) {
          dst[x] = MergeRegEx(f, dst[x], master);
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
    ForRows(H, [&](int y) {
      if (y < area.top() || y > area.bottom()) return;
      TColor32* dst = T.ScanLine(y);
      for (int x = area.left(); x <= area.right(); ++x)
        if (const uint8_t m = MaskAlpha(x, y)) dst[x] = MergeRegEx(color, dst[x], m);
    });
  }

  void Ramecek() {
    const int t = RoundEven(std::abs(V.Ramecek) * 0.1 * In.Zoom + 1);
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
    for (QList<QPointF> polygon : In.Outline) {
      polygon.append(polygon.first());
      T.PolylineFS(polygon, color, true);
    }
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
  aTarget.Clear(clTransparentWhite32);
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
