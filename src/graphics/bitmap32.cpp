/*
 * Implements a 32-bit ARGB pixel bitmap over a QImage, with a clip rectangle kept in pixels, a
 * drawing scale that turns drawing units into pixels, draw and combine modes, and a resampler.
 * Fills work in drawing units: at scale 1 they cover whole pixels, while at other scales FillRectT
 * weights each edge pixel by its covered fraction. Drawing onto another bitmap either copies rows
 * or stretches them through the source's resampler, optionally keeping the last stretched result.
 * The affine Transform maps each target pixel centre back through the inverse map. The source's
 * draw mode decides how pixels combine in every case. SetClipRect converts with the scale current
 * at that call, so the scale should be set first.
 */
#include "graphics/bitmap32.h"

#include "graphics/affine_transformation.h"
#include "graphics/resamplers.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

// The last resampled copy of a bitmap kept for drawing it again (SetKeepStretched).
// Drawing is const and a shared picture may be drawn from two threads at once, so
// the copy has its own lock.
struct TBitmap32::TStretchMemo {
  std::mutex Lock;
  // The memo is reused only when the image's cache key, the source rectangle, the target size and
  // the resampler name all match those stored here.
  qint64 ContentKey = 0;
  QRect Source;
  QSize Target;
  QString Resampler;
  std::vector<TColor32> Pixels; // Target, row-major
};

namespace {
// Larger targets (a picture under a strong zoom) are resampled each time: most of
// them lies outside the view, and keeping them would cost more memory than it saves.
constexpr qint64 kMaxKeptStretchPixels = 4 * 1024 * 1024;
} // namespace

// Every constructor and move leaves a resampler in place, and SetResampler ignores null, so
// fResampler is dereferenced without a check.
TBitmap32::TBitmap32() : fResampler(std::make_unique<TNearestResampler>()) {}

TBitmap32::TBitmap32(int aWidth, int aHeight) : TBitmap32() {
  SetSize(aWidth, aHeight);
}

// Assign does not copy the stretch memo, so a copy starts without one even when the original kept
// stretched pixels.
TBitmap32::TBitmap32(const TBitmap32& aOther) : TBitmap32() {
  Assign(aOther);
}

TBitmap32& TBitmap32::operator=(const TBitmap32& aOther) {
  if (this != &aOther) Assign(aOther);
  return *this;
}

TBitmap32::TBitmap32(TBitmap32&& aOther) noexcept
    : fImage(std::move(aOther.fImage)), fClipRect(aOther.fClipRect),
      fOuterColor(aOther.fOuterColor), fDrawMode(aOther.fDrawMode),
      fCombineMode(aOther.fCombineMode), fMasterAlpha(aOther.fMasterAlpha),
      fDrawScale(aOther.fDrawScale), fOnPixelCombine(std::move(aOther.fOnPixelCombine)),
      fResampler(std::move(aOther.fResampler)), fFont(std::move(aOther.fFont)),
      fStretchMemo(std::move(aOther.fStretchMemo)) {
  // The moved-from bitmap stays usable: empty, with a resampler.
  aOther.fImage = QImage();
  aOther.fClipRect = QRect();
  aOther.fDrawScale = 1.0;
  aOther.fResampler = std::make_unique<TNearestResampler>();
}

TBitmap32& TBitmap32::operator=(TBitmap32&& aOther) noexcept {
  if (this == &aOther) return *this;
  fImage = std::move(aOther.fImage);
  fClipRect = aOther.fClipRect;
  fOuterColor = aOther.fOuterColor;
  fDrawMode = aOther.fDrawMode;
  fCombineMode = aOther.fCombineMode;
  fMasterAlpha = aOther.fMasterAlpha;
  fDrawScale = aOther.fDrawScale;
  fOnPixelCombine = std::move(aOther.fOnPixelCombine);
  fResampler = std::move(aOther.fResampler);
  fFont = std::move(aOther.fFont);
  // The target's own memo, if any, is dropped and replaced by the source's.
  fStretchMemo = std::move(aOther.fStretchMemo);
  aOther.fImage = QImage();
  aOther.fClipRect = QRect();
  aOther.fDrawScale = 1.0;
  aOther.fResampler = std::make_unique<TNearestResampler>();
  return *this;
}

TBitmap32::~TBitmap32() = default;

void TBitmap32::SetKeepStretched(bool bKeep) {
  // Turning keeping on while a memo exists keeps that memo and its pixels.
  if (!bKeep)
    fStretchMemo.reset();
  else if (!fStretchMemo)
    fStretchMemo = std::make_unique<TStretchMemo>();
}

void TBitmap32::SetSize(int aWidth, int aHeight) {
  // Negative sizes count as zero, so SetSize(-5, 10) leaves an empty bitmap rather than throwing.
  aWidth = std::max(aWidth, 0);
  aHeight = std::max(aHeight, 0);
  if (aWidth > MaxBitmap32Side || aHeight > MaxBitmap32Side)
    throw std::invalid_argument("Bitmap size " + std::to_string(aWidth) + " x " +
                                std::to_string(aHeight) + " is too large");
  // The same size returns before anything else, so the old pixels and the clip rectangle stay as
  // they were.
  if (aWidth == Width() && aHeight == Height()) return;
  if (aWidth == 0 || aHeight == 0) {
    fImage = QImage();
  } else {
    QImage image(aWidth, aHeight, QImage::Format_ARGB32);
    if (image.isNull())
      throw std::runtime_error("Out of memory for a bitmap of " + std::to_string(aWidth) + " x " +
                               std::to_string(aHeight));
    // A new bitmap starts fully transparent black.
    image.fill(0u);
    fImage = std::move(image);
  }
  ResetClipRect();
}

TColor32* TBitmap32::Bits() {
  return Empty() ? nullptr : reinterpret_cast<TColor32*>(fImage.bits());
}

const TColor32* TBitmap32::Bits() const {
  return Empty() ? nullptr : reinterpret_cast<const TColor32*>(fImage.constBits());
}

TColor32 TBitmap32::PixelS(int aX, int aY) const {
  // Coordinates here are pixels, whatever the drawing scale; outside the clip the outer colour
  // stands in for the pixel.
  return fClipRect.contains(aX, aY) ? Pixel(aX, aY) : fOuterColor;
}

void TBitmap32::SetPixelS(int aX, int aY, TColor32 aColor) {
  if (fClipRect.contains(aX, aY)) SetPixel(aX, aY, aColor);
}

void TBitmap32::SetPixelTS(int aX, int aY, TColor32 aColor) {
  if (!fClipRect.contains(aX, aY)) return;
  TColor32* p = PixelPtr(aX, aY);
  *p = fCombineMode == cmMerge ? MergeReg(aColor, *p) : BlendReg(aColor, *p);
}

void TBitmap32::Clear(TColor32 aColor) {
  if (!Empty()) fImage.fill(aColor);
}

void TBitmap32::ResetAlpha(uint8_t aAlpha) {
  if (Empty()) return;
  TColor32* p = Bits();
  const qsizetype n = qsizetype(Width()) * Height();
  const TColor32 a = TColor32(aAlpha) << 24;
  // Only the top byte changes, e.g. aAlpha 128 turns 0x12345678 into 0x80345678.
  for (qsizetype i = 0; i < n; ++i) p[i] = (p[i] & 0x00FFFFFFu) | a;
}

void TBitmap32::FillRect(const QRect& aRect, TColor32 aColor) {
  // At scales other than 1 the rectangle grows outward to whole pixels, e.g. scale 1.5 and rect
  // (1, 1, 1, 1) fill pixels 1..2 in both directions; no edge pixel is weighted.
  FillRectPixels(fDrawScale == 1.0 ? aRect : ToPixels(aRect.normalized()), aColor);
}

void TBitmap32::FillRectPixels(const QRect& aRect, TColor32 aColor) {
  const QRect r = aRect.intersected(fClipRect);
  if (r.isEmpty()) return;
  // Plain copies: alpha and combine mode play no part in this fill.
  for (int y = r.top(); y <= r.bottom(); ++y) std::fill_n(PixelPtr(r.left(), y), r.width(), aColor);
}

void TBitmap32::FillRectT(const QRect& aRect, TColor32 aColor) {
  if (fDrawScale != 1.0) {
    // Partly covered edge pixels get their share, so thin lines thin out
    // instead of growing to a whole pixel.
    const QRect n = aRect.normalized();
    // Coverage example: at scale 0.5 a one-unit-wide line at x = 3 spans pixels 1.5..2.0, so pixel
    // 1 gets weight lround(0.5 * 255) = 128.
    FillCoverageRect(n.left() * fDrawScale, n.top() * fDrawScale,
                     (n.left() + n.width()) * fDrawScale, (n.top() + n.height()) * fDrawScale,
                     aColor);
    return;
  }
  const QRect r = aRect.intersected(fClipRect);
  // Fully transparent colours draw nothing, and fully opaque ones take the plain fill with no
  // per-pixel blend.
  if (r.isEmpty() || AlphaComponent(aColor) == 0) return;
  if (AlphaComponent(aColor) == 255) return FillRectPixels(r, aColor);
  const bool merge = fCombineMode == cmMerge;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    TColor32* p = PixelPtr(r.left(), y);
    if (merge)
      for (int i = 0; i < r.width(); ++i) p[i] = MergeReg(aColor, p[i]);
    else
      for (int i = 0; i < r.width(); ++i) p[i] = BlendReg(aColor, p[i]);
  }
}

void TBitmap32::HorzLineS(int aX1, int aY, int aX2, TColor32 aColor) {
  // Both ends are inclusive, so a line from 5 to 2 covers x = 2..5, four units.
  if (aX2 < aX1) std::swap(aX1, aX2);
  FillRectT(QRect(QPoint(aX1, aY), QPoint(aX2, aY)), aColor);
}

void TBitmap32::VertLineS(int aX, int aY1, int aY2, TColor32 aColor) {
  if (aY2 < aY1) std::swap(aY1, aY2);
  FillRectT(QRect(QPoint(aX, aY1), QPoint(aX, aY2)), aColor);
}

void TBitmap32::FrameRectS(const QRect& aRect, TColor32 aColor) {
  if (aRect.isEmpty()) return;
  const QRect r = aRect.normalized();
  HorzLineS(r.left(), r.top(), r.right(), aColor);
  // The sides run only between the top and bottom rows, so each corner is drawn once, which
  // matters for translucent colours; a height of 2 draws two rows and no sides, and a width of 1
  // draws only one side.
  if (r.height() > 1) HorzLineS(r.left(), r.bottom(), r.right(), aColor);
  if (r.height() > 2) {
    VertLineS(r.left(), r.top() + 1, r.bottom() - 1, aColor);
    if (r.width() > 1) VertLineS(r.right(), r.top() + 1, r.bottom() - 1, aColor);
  }
}

void TBitmap32::Assign(const TBitmap32& aSource) {
  if (this == &aSource) return;
  // Deep copy: a shared QImage would let a write through one bitmap's Bits()
  // pointer, taken before the copy, show up in the other. A bitmap of the same
  // size takes the pixels into its own memory (a display refreshed while a
  // slider moves would otherwise fault in fresh megabytes each time).
  if (!fImage.isNull() && fImage.size() == aSource.fImage.size() &&
      fImage.format() == aSource.fImage.format()) {
    // The format check guarantees the same byte count, so copy_n stays within both buffers.
    std::copy_n(aSource.Bits(), qsizetype(Width()) * Height(), Bits());
  } else {
    fImage = aSource.fImage.copy();
  }
  fClipRect = aSource.fClipRect;
  fOuterColor = aSource.fOuterColor;
  fDrawMode = aSource.fDrawMode;
  fCombineMode = aSource.fCombineMode;
  fMasterAlpha = aSource.fMasterAlpha;
  fDrawScale = aSource.fDrawScale;
  fOnPixelCombine = aSource.fOnPixelCombine;
  // Each bitmap gets its own resampler instance, so changing one later leaves the other alone.
  fResampler = aSource.fResampler->Clone();
  fFont = aSource.fFont;
}

void TBitmap32::AssignImage(const QImage& aImage) {
  if (aImage.isNull()) {
    SetSize(0, 0);
    return;
  }
  // The side limit is checked before the conversion allocates a copy.
  if (aImage.width() > MaxBitmap32Side || aImage.height() > MaxBitmap32Side)
    throw std::invalid_argument("Picture too large for a bitmap");
  QImage image = aImage.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) throw std::runtime_error("Out of memory converting a picture");
  // Own the pixels even when the conversion returned a shared copy.
  image.detach();
  fImage = std::move(image);
  ResetClipRect();
}

void TBitmap32::SetClipRect(const QRect& aRect) {
  const QRect r = aRect.normalized();
  // The rectangle is in drawing units and becomes pixels with the current scale, e.g. scale 2
  // turns (1, 1, 2, 2) into pixels (2, 2)..(5, 5); SetDrawScale does not convert it again later.
  fClipRect = (fDrawScale == 1.0 ? r : ToPixels(r)).intersected(BoundsRect());
  // An empty intersection becomes a null rectangle, so every contains test on the clip fails.
  if (fClipRect.isEmpty()) fClipRect = QRect();
}

void TBitmap32::SetDrawScale(double aScale) {
  // The negated test also rejects NaN, which fails every comparison.
  if (!std::isfinite(aScale) || !(aScale > 0))
    throw std::invalid_argument("Drawing scale must be a positive number");
  fDrawScale = aScale;
}

QRect TBitmap32::ToPixels(const QRect& aRect) const {
  if (fDrawScale == 1.0 || aRect.isEmpty()) return aRect;
  // Far-out rectangles saturate instead of overflowing int.
  auto px = [&](double v) { return std::clamp(v * fDrawScale, -1e9, 1e9); };
  // Edges are floored and ceiled outward, so a partly covered pixel counts; the clamp to ±1e9
  // stays within int.
  const double l = px(aRect.left()), t = px(aRect.top());
  const double r = px(double(aRect.left()) + aRect.width());
  const double b = px(double(aRect.top()) + aRect.height());
  return QRect(QPoint(int(std::floor(l)), int(std::floor(t))),
               QPoint(int(std::ceil(r)) - 1, int(std::ceil(b)) - 1));
}

QRect TBitmap32::ToDrawing(const QRect& aPixels) const {
  if (fDrawScale == 1.0 || aPixels.isEmpty()) return aPixels;
  // The conversion back also rounds outward, so it returns every drawing unit that touches the
  // pixels.
  const double l = aPixels.left() / fDrawScale, t = aPixels.top() / fDrawScale;
  const double r = (double(aPixels.left()) + aPixels.width()) / fDrawScale;
  const double b = (double(aPixels.top()) + aPixels.height()) / fDrawScale;
  return QRect(QPoint(int(std::floor(l)), int(std::floor(t))),
               QPoint(int(std::ceil(r)) - 1, int(std::ceil(b)) - 1));
}

namespace {

// One rectangle of a coverage fill, cut to the clip rectangle: its pixel rows and
// columns and how much of each column it covers (0..255).
struct TCoverageSpan {
  double X0, Y0, X1, Y1;
  // X0..Y1 are the clipped edges in pixels; Right and Bottom are exclusive, and Columns holds one
  // 0..255 weight per column from Left.
  int Left, Right, Top, Bottom;
  std::vector<uint32_t> Columns;
};

double CoverPixel(int aPixel, double aFrom, double aTo) {
  // Example: pixel 2 with range 1.5..2.25 gives min(3, 2.25) - max(2, 1.5) = 0.25.
  return std::clamp(std::min(aPixel + 1.0, aTo) - std::max(double(aPixel), aFrom), 0.0, 1.0);
}

bool MakeCoverageSpan(double aX0, double aY0, double aX1, double aY1, const QRect& aClip,
                      TCoverageSpan& aSpan) {
  aX0 = std::max(aX0, double(aClip.left()));
  aY0 = std::max(aY0, double(aClip.top()));
  aX1 = std::min(aX1, double(aClip.left() + aClip.width()));
  aY1 = std::min(aY1, double(aClip.top() + aClip.height()));
  // The negated tests also reject NaN edges; the column weights are computed once here so each row
  // only scales them.
  if (!(aX1 > aX0) || !(aY1 > aY0)) return false;
  aSpan.X0 = aX0;
  aSpan.Y0 = aY0;
  aSpan.X1 = aX1;
  aSpan.Y1 = aY1;
  aSpan.Left = int(std::floor(aX0));
  aSpan.Right = int(std::ceil(aX1));
  aSpan.Top = int(std::floor(aY0));
  aSpan.Bottom = int(std::ceil(aY1));
  aSpan.Columns.resize(size_t(aSpan.Right - aSpan.Left));
  for (int x = aSpan.Left; x < aSpan.Right; ++x)
    aSpan.Columns[size_t(x - aSpan.Left)] = uint32_t(std::lround(CoverPixel(x, aX0, aX1) * 255));
  return true;
}

// Blends aColor over row y of the span (y within its rows); aRow points at the
// span's first column in that row.
void BlendCoverageRow(const TCoverageSpan& aSpan, int aY, TColor32* aRow, TColor32 aColor,
                      bool bMerge) {
  const uint32_t rowCover = uint32_t(std::lround(CoverPixel(aY, aSpan.Y0, aSpan.Y1) * 255));
  if (rowCover == 0) return;
  const bool opaque = AlphaComponent(aColor) == 255;
  const int count = aSpan.Right - aSpan.Left;
  const uint32_t* columns = aSpan.Columns.data();
  if (rowCover == 255) {
    // Whole rows (the bulk of a filled rectangle): the column weights as they are.
    for (int i = 0; i < count; ++i) {
      const uint32_t weight = columns[i];
      // Runs of fully covered columns with an opaque colour are written with one fill, then the
      // loop resumes after the run.
      if (weight == 255 && opaque) {
        int run = i + 1;
        while (run < count && columns[run] == 255) ++run;
        std::fill(aRow + i, aRow + run, aColor);
        i = run - 1;
      } else if (weight != 0) {
        aRow[i] =
            bMerge ? MergeRegEx(aColor, aRow[i], weight) : BlendRegEx(aColor, aRow[i], weight);
      }
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    // Rounded product of two 0..255 weights, e.g. 128 * 128 gives (16384 + 127) / 255 = 64.
    const uint32_t weight = (columns[i] * rowCover + 127) / 255;
    if (weight == 0) continue;
    if (weight == 255 && opaque)
      aRow[i] = aColor;
    else
      aRow[i] = bMerge ? MergeRegEx(aColor, aRow[i], weight) : BlendRegEx(aColor, aRow[i], weight);
  }
}

} // namespace

void TBitmap32::FillCoverageRect(double aX0, double aY0, double aX1, double aY1, TColor32 aColor) {
  if (AlphaComponent(aColor) == 0 || fClipRect.isEmpty()) return;
  TCoverageSpan span;
  if (!MakeCoverageSpan(aX0, aY0, aX1, aY1, fClipRect, span)) return;
  // One writable pointer for the whole fill (each Bits() call checks for sharing).
  TColor32* const first = PixelPtr(span.Left, span.Top);
  // Rows are exactly Width() pixels apart, since each 32-bit pixel fills a row with no padding.
  const qsizetype stride = Width();
  const bool merge = fCombineMode == cmMerge;
  for (int y = span.Top; y < span.Bottom; ++y)
    BlendCoverageRow(span, y, first + (y - span.Top) * stride, aColor, merge);
}

// Fills the ring between aOuter and aHole, both in pixels: each pixel gets its outer coverage
// minus its hole coverage, each taken as column fraction times row fraction and clamped to 0..255.
void TBitmap32::FillCoverageBand(const QRectF& aOuter, const QRectF& aHole, TColor32 aColor) {
  if (AlphaComponent(aColor) == 0 || fClipRect.isEmpty()) return;
  const QRect clip = fClipRect;
  const double x0 = std::max(aOuter.left(), double(clip.left()));
  const double y0 = std::max(aOuter.top(), double(clip.top()));
  const double x1 = std::min(aOuter.right(), double(clip.left() + clip.width()));
  const double y1 = std::min(aOuter.bottom(), double(clip.top() + clip.height()));
  if (!(x1 > x0) || !(y1 > y0)) return;
  const int left = int(std::floor(x0)), right = int(std::ceil(x1));
  const int top = int(std::floor(y0)), bottom = int(std::ceil(y1));
  auto cover = [](int aPixel, double aFrom, double aTo) {
    return std::clamp(std::min(aPixel + 1.0, aTo) - std::max(double(aPixel), aFrom), 0.0, 1.0);
  };
  const int count = right - left;
  std::vector<double> outerColumns(static_cast<size_t>(count));
  std::vector<double> holeColumns(static_cast<size_t>(count));
  for (int x = left; x < right; ++x) {
    outerColumns[size_t(x - left)] = cover(x, x0, x1);
    holeColumns[size_t(x - left)] = cover(x, aHole.left(), aHole.right());
  }
  // Columns wholly inside the hole: rows wholly inside it skip them.
  const int holeFrom = std::clamp(int(std::ceil(aHole.left())), left, right);
  const int holeTo = std::clamp(int(std::floor(aHole.right())), holeFrom, right);
  const bool merge = fCombineMode == cmMerge;
  const bool opaque = AlphaComponent(aColor) == 255;
  for (int y = top; y < bottom; ++y) {
    const double outerRow = cover(y, y0, y1);
    const double holeRow = cover(y, aHole.top(), aHole.bottom());
    TColor32* row = PixelPtr(left, y);
    for (int i = 0; i < count; ++i) {
      if (holeRow == 1.0 && left + i == holeFrom && holeTo > holeFrom) {
        i = holeTo - left - 1;
        continue;
      }
      const double c = outerColumns[size_t(i)] * outerRow - holeColumns[size_t(i)] * holeRow;
      const uint32_t weight = uint32_t(std::clamp(std::lround(c * 255), 0L, 255L));
      if (weight == 0) continue;
      if (weight == 255 && opaque)
        row[i] = aColor;
      else
        row[i] = merge ? MergeRegEx(aColor, row[i], weight) : BlendRegEx(aColor, row[i], weight);
    }
  }
}

void TBitmap32::SetResampler(std::unique_ptr<TCustomResampler> aResampler) {
  // A null resampler is ignored and the current one stays.
  if (aResampler) fResampler = std::move(aResampler);
}

void TBitmap32::SetResamplerClassName(QStringView aClassName) {
  fResampler = CreateResampler(aClassName);
}

QString TBitmap32::ResamplerClassName() const {
  return fResampler->ClassName();
}

// --- drawing onto another bitmap ---------------------------------------------

void TBitmap32::CombinePixels(TColor32* aDst, const TColor32* aSrc, int aCount) const {
  // This is the source bitmap's mode, since drawing and Transform call it on the source; dmBlend
  // with master alpha 0 leaves the target untouched.
  switch (fDrawMode) {
  case dmOpaque:
    std::copy_n(aSrc, aCount, aDst);
    break;
  case dmBlend:
    if (fMasterAlpha == 0) break;
    if (fCombineMode == cmMerge) {
      for (int i = 0; i < aCount; ++i) aDst[i] = MergeRegEx(aSrc[i], aDst[i], fMasterAlpha);
    } else {
      for (int i = 0; i < aCount; ++i) aDst[i] = BlendRegEx(aSrc[i], aDst[i], fMasterAlpha);
    }
    break;
  case dmCustom:
    if (fOnPixelCombine)
      for (int i = 0; i < aCount; ++i) fOnPixelCombine(aSrc[i], aDst[i], fMasterAlpha);
    break;
  case dmTransparent:
    // Pixels exactly equal to the outer colour are left out, like a colour key.
    for (int i = 0; i < aCount; ++i)
      if (aSrc[i] != fOuterColor) aDst[i] = aSrc[i];
    break;
  }
}

void TBitmap32::DrawTo(TBitmap32& aDst, int aDstX, int aDstY) const {
  DrawTo(aDst, aDstX, aDstY, BoundsRect());
}

void TBitmap32::DrawTo(TBitmap32& aDst, int aDstX, int aDstY, const QRect& aSrcRect) const {
  // At other scales the source's pixel size is taken as drawing units, e.g. at target scale 2 a 10
  // x 10 source covers 20 x 20 pixels.
  if (aDst.fDrawScale == 1.0) return DrawToPixels(aDst, aDstX, aDstY, aSrcRect);
  const QRect src = aSrcRect.normalized();
  DrawTo(aDst, QRect(aDstX, aDstY, src.width(), src.height()), src);
}

void TBitmap32::DrawToPixels(TBitmap32& aDst, int aDstX, int aDstY, const QRect& aSrcRect) const {
  QRect src = aSrcRect.normalized().intersected(BoundsRect());
  if (src.isEmpty()) return;
  // Shift the requested source area to the target, clip there, and shift back.
  const QPoint offset(aDstX - aSrcRect.normalized().left(), aDstY - aSrcRect.normalized().top());
  const QRect dst = src.translated(offset).intersected(aDst.fClipRect);
  if (dst.isEmpty()) return;
  src = dst.translated(-offset);
  if (&aDst == this) {
    // Overlapping copy within one bitmap: go through a copy of the source rows.
    const TBitmap32 copy(*this);
    copy.DrawToPixels(aDst, dst.left(), dst.top(), src);
    return;
  }
  for (int y = 0; y < dst.height(); ++y)
    CombinePixels(aDst.PixelPtr(dst.left(), dst.top() + y), PixelPtr(src.left(), src.top() + y),
                  dst.width());
}

void TBitmap32::DrawTo(TBitmap32& aDst, const QRect& aDstRect) const {
  DrawTo(aDst, aDstRect, BoundsRect());
}

void TBitmap32::DrawTo(TBitmap32& aDst, const QRect& aDstRect, const QRect& aSrcRect) const {
  if (aDst.fDrawScale == 1.0) return DrawToPixels(aDst, aDstRect, aSrcRect);
  // Edges land on the nearest pixel edge.
  const QRect r = aDstRect.normalized();
  const double s = aDst.fDrawScale;
  auto px = [&](double v) { return int(std::lround(std::clamp(v * s, -1e9, 1e9))); };
  const int l = px(r.left()), t = px(r.top());
  // Edges round to the nearest pixel with a floor of one pixel, e.g. at scale 0.3 a one-unit
  // rectangle at x = 0 gives 0 and lround(0.3) = 0, widened to 1.
  const int right = std::max(px(double(r.left()) + r.width()), l + 1);
  const int bottom = std::max(px(double(r.top()) + r.height()), t + 1);
  DrawToPixels(aDst, QRect(l, t, right - l, bottom - t), aSrcRect);
}

void TBitmap32::DrawToPixels(TBitmap32& aDst, const QRect& aDstRect, const QRect& aSrcRect) const {
  const QRect dstRect = aDstRect.normalized();
  const QRect srcRect = aSrcRect.normalized();
  if (dstRect.isEmpty() || srcRect.isEmpty() || Empty()) return;
  // Same size and wholly inside the bitmap needs no resampling and takes the row copy.
  if (dstRect.size() == srcRect.size() && srcRect.intersected(BoundsRect()) == srcRect)
    return DrawToPixels(aDst, dstRect.left(), dstRect.top(), srcRect);
  if (&aDst == this) {
    TBitmap32 copy(*this);
    copy.DrawToPixels(aDst, dstRect, srcRect);
    return;
  }
  // A source rectangle reaching outside the bitmap is cut, and the target
  // rectangle with it in proportion, so the picture is not distorted.
  const QRect src = srcRect.intersected(BoundsRect());
  if (src.isEmpty()) return;
  const double sx = double(dstRect.width()) / srcRect.width();
  const double sy = double(dstRect.height()) / srcRect.height();
  // Example: srcRect (-10, 0, 20, 10) into (0, 0, 40, 20) gives sx = 2 and cut source (0, 0, 10,
  // 10), so the target becomes (20, 0, 20, 20).
  const QRectF dstF(dstRect.left() + (src.left() - srcRect.left()) * sx,
                    dstRect.top() + (src.top() - srcRect.top()) * sy, src.width() * sx,
                    src.height() * sy);
  // QRectF's right and bottom are left plus width and top plus height, so lround minus one gives
  // the inclusive last pixel.
  const QRect dst(QPoint(int(std::lround(dstF.left())), int(std::lround(dstF.top()))),
                  QPoint(int(std::lround(dstF.right())) - 1, int(std::lround(dstF.bottom())) - 1));
  const QRect area = dst.intersected(aDst.fClipRect);
  if (area.isEmpty()) return;
  if (fStretchMemo && qint64(dst.width()) * dst.height() <= kMaxKeptStretchPixels) {
    TStretchMemo& memo = *fStretchMemo;
    const std::lock_guard lock(memo.Lock);
    const QString resampler = fResampler->ClassName();
    // QImage's cache key changes when its pixels are altered, so a changed picture is resampled
    // again.
    const qint64 key = fImage.cacheKey();
    if (memo.ContentKey != key || memo.Source != src || memo.Target != dst.size() ||
        memo.Resampler != resampler) {
      // The whole target, so any later clip is served; resampled pixels depend only
      // on their place within the target rectangle, not on where it lies.
      const QRect whole(QPoint(0, 0), dst.size());
      memo.Pixels.resize(size_t(dst.width()) * size_t(dst.height()));
      fResampler->Stretch(
          *this, src, whole, whole, [&](int aY, int aX, const TColor32* aRow, int aCount) {
            // Stretch reports rows in target coordinates, here relative to (0, 0), so they index
            // the memo directly.
            std::copy_n(aRow, aCount, memo.Pixels.data() + size_t(aY) * dst.width() + aX);
          });
      memo.ContentKey = key;
      memo.Source = src;
      memo.Target = dst.size();
      memo.Resampler = resampler;
    }
    TColor32* target = aDst.PixelPtr(area.left(), area.top());
    // The kept pixels are read from the clipped area's offset within the whole target.
    const TColor32* kept = memo.Pixels.data() + size_t(area.top() - dst.top()) * dst.width() +
                           (area.left() - dst.left());
    // The draw mode is applied on each draw, so changing it does not require new resampled pixels.
    for (int y = 0; y < area.height(); ++y)
      CombinePixels(target + qsizetype(y) * aDst.Width(), kept + size_t(y) * dst.width(),
                    area.width());
    return;
  }
  // Without a memo only the rows and columns of the clipped area are resampled.
  fResampler->Stretch(*this, src, dst, area, [&](int aY, int aX, const TColor32* aRow, int aCount) {
    CombinePixels(aDst.PixelPtr(aX, aY), aRow, aCount);
  });
}

// --- affine transformation ----------------------------------------------------

void Transform(TBitmap32& aDst, const TBitmap32& aSrc,
               const TAffineTransformation& aTransformation) {
  Transform(aDst, aSrc, aTransformation, aSrc.BoundsRect());
}

void Transform(TBitmap32& aDst, const TBitmap32& aSrc, const TAffineTransformation& aTransformation,
               const QRect& aSrcRect) {
  const QRect srcRect = aSrcRect.normalized().intersected(aSrc.BoundsRect());
  // aTransformation maps source pixels to the target's drawing units; a singular map returns
  // without drawing anything.
  if (srcRect.isEmpty() || aDst.Empty() || !aTransformation.IsInvertible()) return;
  if (aDst.DrawScale() != 1.0) {
    // The transformation ends in drawing units; carry it on into pixels.
    TAffineTransformation toPixels = aTransformation;
    toPixels.Scale(aDst.DrawScale(), aDst.DrawScale());
    const double scale = aDst.DrawScale();
    // Scale 1 for the nested call keeps it from appending the scale a second time; the catch
    // restores the caller's scale even when the nested call throws.
    aDst.SetDrawScale(1.0);
    try {
      Transform(aDst, aSrc, toPixels, srcRect);
    } catch (...) {
      aDst.SetDrawScale(scale);
      throw;
    }
    aDst.SetDrawScale(scale);
    return;
  }
  if (&aDst == &aSrc) {
    const TBitmap32 copy(aSrc);
    Transform(aDst, copy, aTransformation, srcRect);
    return;
  }
  const QRectF bounds = aTransformation.TransformedBounds(QRectF(srcRect));
  // Only target pixels inside the transformed source's bounding box, cut to the clip, are visited.
  const QRect area =
      QRect(QPoint(int(std::floor(bounds.left())), int(std::floor(bounds.top()))),
            QPoint(int(std::ceil(bounds.right())) - 1, int(std::ceil(bounds.bottom())) - 1))
          .intersected(aDst.ClipRect());
  if (area.isEmpty()) return;

  const TAffineTransformation inv = aTransformation.Inverse();
  const double l = srcRect.left(), t = srcRect.top();
  const double r = srcRect.left() + srcRect.width(), b = srcRect.top() + srcRect.height();
  // A tiny inset keeps centres that map exactly onto the far edge outside, so a
  // 90-degree turn covers exactly as many pixels as the source has.
  constexpr double eps = 1e-9;
  std::vector<TColor32> row(size_t(area.width()));
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // Source coordinates of the centre of target pixel (x, y) are u0 + x*du, v0 + x*dv.
    const double cy = y + 0.5;
    // The inverse taken at x = 0 and the pixel centre's half step in x; each further pixel adds
    // (du, dv).
    const double u0 = inv.M21 * cy + inv.Dx + inv.M11 * 0.5;
    const double v0 = inv.M22 * cy + inv.Dy + inv.M12 * 0.5;
    const double du = inv.M11, dv = inv.M12;
    // The centres inside the source form one run of x: intersect the half-open
    // ranges l <= u < r and t <= v < b along the row.
    double lo = area.left(), hi = area.right() + 1.0; // x range [lo, hi)
    // Solves aMin <= aStart + x * aStep < aMax - eps for x. Example: u0 0.5, du 1, l 0 and r 4
    // give x1 = -0.5 and x2 just under 3.5, so x = 0..3, four pixels. A near-zero step puts the
    // whole row inside or outside, and hi = lo - 1 empties it.
    auto limit = [&](double aStart, double aStep, double aMin, double aMax) {
      if (std::abs(aStep) < 1e-12) {
        if (aStart < aMin || aStart >= aMax - eps) hi = lo - 1;
        return;
      }
      double x1 = (aMin - aStart) / aStep, x2 = (aMax - eps - aStart) / aStep;
      if (x1 > x2) std::swap(x1, x2);
      lo = std::max(lo, std::ceil(x1));
      hi = std::min(hi, std::floor(x2) + 1);
    };
    limit(u0, du, l, r);
    limit(v0, dv, t, b);
    if (hi <= lo) continue;
    const int x0 = int(lo), count = int(hi - lo);
    // The source's resampler samples the run along the mapped line, and the source's draw mode
    // combines it into the target row.
    aSrc.Resampler().SampleLine(aSrc, srcRect, u0 + x0 * du, v0 + x0 * dv, du, dv, count,
                                row.data());
    aSrc.CombinePixels(aDst.PixelPtr(x0, y), row.data(), count);
  }
}
