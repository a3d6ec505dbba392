/*
 * Implements the three resamplers with per-axis lookup tables. Each Stretch first maps every
 * target column and row of aDstArea to a source index, linear tap or box span. It then walks the
 * target rows, fills one reused row buffer and hands it to the row event, so a receiver must copy
 * any row it keeps. SampleLine works point by point without tables. When the samples are not all
 * opaque, colours are weighted by alpha and alpha by sample weight, and a result with no visible
 * colour keeps one source word unchanged.
 */
#include "graphics/resamplers.h"

#include "graphics/bitmap32.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Alpha-weighted accumulation: colours count in proportion to weight x alpha.
struct TAccumulator {
  // A sums weight x alpha, R, G and B sum weight x alpha x channel, and W sums the plain weights;
  // Result gives alpha as A / W and each channel as its sum / A, both rounded.
  uint64_t A = 0, R = 0, G = 0, B = 0, W = 0;
  TColor32 Heaviest = 0;
  // Ties keep the first sample added, because only a strictly larger weight replaces it.
  uint64_t HeaviestW = 0;

  void Add(TColor32 aColor, uint64_t aWeight) {
    if (aWeight == 0) return;
    const uint64_t wa = uint64_t(aColor >> 24) * aWeight;
    A += wa;
    R += ((aColor >> 16) & 0xFF) * wa;
    G += ((aColor >> 8) & 0xFF) * wa;
    B += (aColor & 0xFF) * wa;
    W += aWeight;
    if (aWeight > HeaviestW) {
      HeaviestW = aWeight;
      Heaviest = aColor;
    }
  }

  TColor32 Result() const {
    // Nothing visible: keep the colour word of the dominant sample (a picture's
    // transparent background keeps its own word, e.g. 0x00FFFFFF).
    if (A == 0) return Heaviest;
    // Example: weights 3 and 1 with alphas 255 and 0 give A = 765 and W = 4, so alpha is (765 + 2)
    // / 4 = 191; the colour comes only from the opaque sample, because dividing by A cancels its
    // weight.
    const uint64_t a = (A + W / 2) / W;
    const uint64_t r = (R + A / 2) / A, g = (G + A / 2) / A, b = (B + A / 2) / A;
    return TColor32((a << 24) | (r << 16) | (g << 8) | b);
  }
};

// Bilinear mix of four pixels with weights fx, fy in 0..256.
inline TColor32 Mix4(TColor32 p00, TColor32 p10, TColor32 p01, TColor32 p11, uint32_t fx,
                     uint32_t fy) {
  // The AND of the four words has alpha 0xFF only when every pixel is opaque.
  if ((p00 & p10 & p01 & p11) >> 24 == 0xFF) {
    // All opaque (the common case): plain channel interpolation.
    const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
    const uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;
    auto ch = [&](int s) {
      // The four weights sum to 65536, so adding 32768 before the shift rounds. Example: fx 128,
      // fy 0 between channels 0 and 255 gives (255 x 32768 + 32768) >> 16 = 128.
      return (((p00 >> s) & 0xFF) * w00 + ((p10 >> s) & 0xFF) * w10 + ((p01 >> s) & 0xFF) * w01 +
              ((p11 >> s) & 0xFF) * w11 + 32768) >>
             16;
    };
    return 0xFF000000u | (ch(16) << 16) | (ch(8) << 8) | ch(0);
  }
  TAccumulator acc;
  acc.Add(p00, uint64_t(256 - fx) * (256 - fy));
  acc.Add(p10, uint64_t(fx) * (256 - fy));
  acc.Add(p01, uint64_t(256 - fx) * fy);
  acc.Add(p11, uint64_t(fx) * fy);
  return acc.Result();
}

// Linear sampling positions along one axis: the target pixel i (0-based within
// the target rectangle) samples between source indexes I0 and I1 with weight F.
struct TLinearTap {
  int I0, I1;
  uint32_t F;
};

TLinearTap LinearTap(double aPos, int aFirst, int aLast) {
  // aPos is in pixel-centre coordinates (the centre of pixel k is k).
  const double fl = std::floor(aPos);
  int i0 = int(fl);
  // The fraction is rounded to 1/256 steps. A fraction that rounds up to 256, such as 0.999, moves
  // on to the next index with weight 0, which keeps F within 0..255.
  uint32_t f = uint32_t(std::lround((aPos - fl) * 256.0));
  if (f >= 256) {
    ++i0;
    f = 0;
  }
  int i1 = i0 + 1;
  // Clamping repeats the edge pixel. Example: aPos -0.25 gives i0 -1 and i1 0, both become aFirst,
  // and the edge colour comes out unchanged.
  i0 = std::clamp(i0, aFirst, aLast);
  i1 = std::clamp(i1, aFirst, aLast);
  return {i0, i1, f};
}

std::vector<TLinearTap> LinearTaps(int aDstFirst, int aDstStart, int aCount, int aDstSize,
                                   int aSrcFirst, int aSrcSize) {
  std::vector<TLinearTap> taps(static_cast<size_t>(aCount));
  const double scale = double(aSrcSize) / aDstSize;
  for (int i = 0; i < aCount; ++i) {
    // Maps the centre of the target pixel into source centre coordinates. Example: 4 source pixels
    // onto 2 give scale 2, and the first target pixel lands at 0.5, halfway between source 0 and 1
    // (F 128).
    const double pos = aSrcFirst + (aDstStart - aDstFirst + i + 0.5) * scale - 0.5;
    taps[size_t(i)] = LinearTap(pos, aSrcFirst, aSrcFirst + aSrcSize - 1);
  }
  return taps;
}

// Source index under the centre of each target pixel.
std::vector<int> NearestMap(int aDstFirst, int aDstStart, int aCount, int aDstSize, int aSrcFirst,
                            int aSrcSize) {
  std::vector<int> map(static_cast<size_t>(aCount));
  for (int i = 0; i < aCount; ++i) {
    // This is floor((d + 0.5) x src / dst) in integers, so floating-point rounding cannot shift a
    // pixel. Example: 3 source pixels onto 2 pick 0 and 2.
    const int64_t k =
        (int64_t(aDstStart - aDstFirst + i) * 2 + 1) * aSrcSize / (int64_t(aDstSize) * 2);
    map[size_t(i)] = aSrcFirst + int(std::min<int64_t>(k, aSrcSize - 1));
  }
  return map;
}

// Source range [first, last) a target pixel covers when reducing.
struct TBoxSpan {
  int First, Last;
};

std::vector<TBoxSpan> BoxSpans(int aDstFirst, int aDstStart, int aCount, int aDstSize,
                               int aSrcFirst, int aSrcSize) {
  std::vector<TBoxSpan> spans(static_cast<size_t>(aCount));
  for (int i = 0; i < aCount; ++i) {
    const int64_t d = aDstStart - aDstFirst + i;
    // Spans tile the source without gaps or overlap. Example: 5 source pixels onto 2 give [0, 2)
    // and [2, 5). The max keeps at least one pixel in each span.
    int first = int(d * aSrcSize / aDstSize);
    int last = int((d + 1) * aSrcSize / aDstSize);
    last = std::max(last, first + 1);
    spans[size_t(i)] = {aSrcFirst + first, aSrcFirst + std::min(last, aSrcSize)};
  }
  return spans;
}

} // namespace

// --- nearest ------------------------------------------------------------------

std::unique_ptr<TCustomResampler> TNearestResampler::Clone() const {
  return std::make_unique<TNearestResampler>(*this);
}

void TNearestResampler::Stretch(const TBitmap32& aSrc, const QRect& aSrcRect, const QRect& aDstRect,
                                const QRect& aDstArea, const TResampledRowEvent& aRow) const {
  const std::vector<int> xs = NearestMap(aDstRect.left(), aDstArea.left(), aDstArea.width(),
                                         aDstRect.width(), aSrcRect.left(), aSrcRect.width());
  const std::vector<int> ys = NearestMap(aDstRect.top(), aDstArea.top(), aDstArea.height(),
                                         aDstRect.height(), aSrcRect.top(), aSrcRect.height());
  std::vector<TColor32> row(xs.size());
  for (int j = 0; j < aDstArea.height(); ++j) {
    const TColor32* s = aSrc.ScanLine(ys[size_t(j)]);
    for (size_t i = 0; i < xs.size(); ++i) row[i] = s[xs[i]];
    aRow(aDstArea.top() + j, aDstArea.left(), row.data(), aDstArea.width());
  }
}

void TNearestResampler::SampleLine(const TBitmap32& aSrc, const QRect& aSrcRect, double aU,
                                   double aV, double aDU, double aDV, int aCount,
                                   TColor32* aOut) const {
  for (int i = 0; i < aCount; ++i) {
    // The floor of a continuous coordinate is the pixel that covers it; the clamp keeps edge
    // rounding inside the rectangle.
    const int x = std::clamp(int(std::floor(aU + i * aDU)), aSrcRect.left(), aSrcRect.right());
    const int y = std::clamp(int(std::floor(aV + i * aDV)), aSrcRect.top(), aSrcRect.bottom());
    aOut[i] = aSrc.Pixel(x, y);
  }
}

// --- linear -------------------------------------------------------------------

std::unique_ptr<TCustomResampler> TLinearResampler::Clone() const {
  return std::make_unique<TLinearResampler>(*this);
}

void TLinearResampler::Stretch(const TBitmap32& aSrc, const QRect& aSrcRect, const QRect& aDstRect,
                               const QRect& aDstArea, const TResampledRowEvent& aRow) const {
  const auto xs = LinearTaps(aDstRect.left(), aDstArea.left(), aDstArea.width(), aDstRect.width(),
                             aSrcRect.left(), aSrcRect.width());
  const auto ys = LinearTaps(aDstRect.top(), aDstArea.top(), aDstArea.height(), aDstRect.height(),
                             aSrcRect.top(), aSrcRect.height());
  std::vector<TColor32> row(xs.size());
  for (int j = 0; j < aDstArea.height(); ++j) {
    const TLinearTap ty = ys[size_t(j)];
    const TColor32* s0 = aSrc.ScanLine(ty.I0);
    const TColor32* s1 = aSrc.ScanLine(ty.I1);
    for (size_t i = 0; i < xs.size(); ++i) {
      const TLinearTap tx = xs[i];
      row[i] = Mix4(s0[tx.I0], s0[tx.I1], s1[tx.I0], s1[tx.I1], tx.F, ty.F);
    }
    aRow(aDstArea.top() + j, aDstArea.left(), row.data(), aDstArea.width());
  }
}

void TLinearResampler::SampleLine(const TBitmap32& aSrc, const QRect& aSrcRect, double aU,
                                  double aV, double aDU, double aDV, int aCount,
                                  TColor32* aOut) const {
  for (int i = 0; i < aCount; ++i) {
    // Subtracting 0.5 turns SampleLine's continuous coordinates into the pixel-centre coordinates
    // that LinearTap expects.
    const TLinearTap tx = LinearTap(aU + i * aDU - 0.5, aSrcRect.left(), aSrcRect.right());
    const TLinearTap ty = LinearTap(aV + i * aDV - 0.5, aSrcRect.top(), aSrcRect.bottom());
    const TColor32* s0 = aSrc.ScanLine(ty.I0);
    const TColor32* s1 = aSrc.ScanLine(ty.I1);
    aOut[i] = Mix4(s0[tx.I0], s0[tx.I1], s1[tx.I0], s1[tx.I1], tx.F, ty.F);
  }
}

// --- draft --------------------------------------------------------------------

std::unique_ptr<TCustomResampler> TDraftResampler::Clone() const {
  return std::make_unique<TDraftResampler>(*this);
}

void TDraftResampler::Stretch(const TBitmap32& aSrc, const QRect& aSrcRect, const QRect& aDstRect,
                              const QRect& aDstArea, const TResampledRowEvent& aRow) const {
  // An enlargement along either axis has no box to average, so the whole call goes to bilinear
  // interpolation.
  if (aDstRect.width() > aSrcRect.width() || aDstRect.height() > aSrcRect.height())
    return TLinearResampler::Stretch(aSrc, aSrcRect, aDstRect, aDstArea, aRow);

  const auto xs = BoxSpans(aDstRect.left(), aDstArea.left(), aDstArea.width(), aDstRect.width(),
                           aSrcRect.left(), aSrcRect.width());
  const auto ys = BoxSpans(aDstRect.top(), aDstArea.top(), aDstArea.height(), aDstRect.height(),
                           aSrcRect.top(), aSrcRect.height());
  // Spans ascend, so the first and last spans bound every source column the area needs, and the
  // column sums cover only that range.
  const int colFirst = xs.front().First, colLast = xs.back().Last;
  const size_t cols = size_t(colLast - colFirst);
  // Column sums over the rows of one target row's box: alpha, alpha-weighted
  // colour.
  std::vector<uint64_t> sa(cols), sr(cols), sg(cols), sb(cols);
  std::vector<TColor32> row(xs.size());
  for (int j = 0; j < aDstArea.height(); ++j) {
    const TBoxSpan ty = ys[size_t(j)];
    std::fill(sa.begin(), sa.end(), 0);
    std::fill(sr.begin(), sr.end(), 0);
    std::fill(sg.begin(), sg.end(), 0);
    std::fill(sb.begin(), sb.end(), 0);
    for (int y = ty.First; y < ty.Last; ++y) {
      const TColor32* s = aSrc.ScanLine(y) + colFirst;
      for (size_t c = 0; c < cols; ++c) {
        const TColor32 p = s[c];
        const uint32_t a = p >> 24;
        sa[c] += a;
        sr[c] += ((p >> 16) & 0xFF) * a;
        sg[c] += ((p >> 8) & 0xFF) * a;
        sb[c] += (p & 0xFF) * a;
      }
    }
    const uint64_t rows = uint64_t(ty.Last - ty.First);
    for (size_t i = 0; i < xs.size(); ++i) {
      uint64_t a = 0, r = 0, g = 0, b = 0;
      // Adding the column sums of the span gives the totals for the box without reading its rows
      // again.
      for (int c = xs[i].First - colFirst; c < xs[i].Last - colFirst; ++c) {
        a += sa[size_t(c)];
        r += sr[size_t(c)];
        g += sg[size_t(c)];
        b += sb[size_t(c)];
      }
      if (a == 0) {
        // Nothing visible in the box: keep the word of its first pixel.
        row[i] = aSrc.Pixel(xs[i].First, ty.First);
        continue;
      }
      // Alpha is averaged over all n box pixels, transparent ones included, while colours are
      // divided by the alpha sum. Example: opaque red beside a fully transparent pixel gives alpha
      // (255 + 1) / 2 = 128 and pure red.
      const uint64_t n = rows * uint64_t(xs[i].Last - xs[i].First);
      row[i] = TColor32((((a + n / 2) / n) << 24) | (((r + a / 2) / a) << 16) |
                        (((g + a / 2) / a) << 8) | ((b + a / 2) / a));
    }
    aRow(aDstArea.top() + j, aDstArea.left(), row.data(), aDstArea.width());
  }
}

// --- factory --------------------------------------------------------------------

std::unique_ptr<TCustomResampler> CreateResampler(QStringView aClassName) {
  const QStringView name = aClassName.trimmed();
  if (name.compare(u"TNearestResampler", Qt::CaseInsensitive) == 0)
    return std::make_unique<TNearestResampler>();
  if (name.compare(u"TDraftResampler", Qt::CaseInsensitive) == 0)
    return std::make_unique<TDraftResampler>();
  if (name.compare(u"TLinearResampler", Qt::CaseInsensitive) == 0)
    return std::make_unique<TLinearResampler>();
  throw std::invalid_argument("Unknown resampler class " + name.toString().toStdString());
}

// Lists the same names the factory accepts, and each one matches its class's ClassName.
QStringList ResamplerClassNames() {
  return {QStringLiteral("TNearestResampler"), QStringLiteral("TDraftResampler"),
          QStringLiteral("TLinearResampler")};
}
