/*
 * Runs the breadth-first flood fill behind the three public fill functions. Each of them builds a
 * TFloodFill over the working rectangle and calls Run, which reads the seed, picks the fill colour
 * and walks generations of queued points, while Visit decides, marks and writes one point. Marks
 * is both the visited set and the per-pixel result.
 */
#include "graphics/gr32_fill.h"

#include <QElapsedTimer>

#include <algorithm>

#include "base/parallel_for.h"
#include "base/rounding.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"

namespace {

enum class TFillForm { Bitmap, Marks, Rendered };

// Win-colour style blend of the RGB of two pixels by an integer percentage.
TColor32 BlendRgb(TColor32 aFrom, TColor32 aTo, int aPercent) {
  return Color32FromWinColor(
      BlendWinColors(WinColorFromColor32(aFrom), WinColorFromColor32(aTo), aPercent));
}

struct TFloodFill {
  TFillForm Form;
  const TBitmap32& Source;
  TBitmap32* Target;     // null for the marks form
  const TBitmap32* Mask; // optional
  QRect Area;            // working rectangle within the bitmap
  std::vector<uint8_t>& Marks;

  int Run(const TFloodFillParams& aParams) {
    // Sized before the early returns, so callers get zeroed marks for the rectangle even when no
    // pixel is filled.
    Marks.assign(size_t(Area.width()) * size_t(std::max(0, Area.height())), 0);
    if (Area.isEmpty() || !Area.contains(aParams.Seed)) return 0;
    const TColor32 seed = Source.PixelS(aParams.Seed.x(), aParams.Seed.y());
    const TColor32 wanted = Color32FromWinColor(aParams.NewColor);
    const bool allowSame = Form == TFillForm::Marks && aParams.NewColor == 0;
    if ((seed & 0xFFFFFFu) == (wanted & 0xFFFFFFu) && !allowSame) return 0;
    const int tolerance = std::clamp(aParams.Tolerance, 0, 255);
    // In the rendered form a tolerance of 51 gives Rnd(20) = 20 % towards the new colour.
    const TColor32 fill = Form == TFillForm::Rendered
                              ? BlendRgb(seed, wanted, Rnd(tolerance / 255.0 * 100))
                              : Lerp(seed, wanted, tolerance);

    // Points already queued are not queued again; a point is visited at most once,
    // which keeps the queues within the size of the rectangle.
    std::vector<uint8_t> queued(Marks.size(), 0);
    std::vector<QPoint> current{aParams.Seed}, next;
    queued[Index(aParams.Seed.x(), aParams.Seed.y())] = 1;
    QElapsedTimer clock;
    clock.start();
    int written = 0;
    while (!current.empty()) {
      next.clear();
      for (const QPoint& p : current) {
        if (!Visit(p.x(), p.y(), seed, fill, tolerance)) continue;
        ++written;
        const QPoint neighbours[4] = {
            {p.x() - 1, p.y()}, {p.x() + 1, p.y()}, {p.x(), p.y() - 1}, {p.x(), p.y() + 1}};
        for (const QPoint& n : neighbours) {
          if (!Area.contains(n)) continue;
          const size_t i = Index(n.x(), n.y());
          if (queued[i] || Marks[i]) continue;
          queued[i] = 1;
          next.push_back(n);
        }
      }
      current.swap(next);
      // The clock is read only between generations, so a started generation always finishes.
      if (aParams.TimeLimitMs >= 0 && clock.elapsed() > aParams.TimeLimitMs) break;
    }
    return written;
  }

  size_t Index(int aX, int aY) const {
    return size_t(aY - Area.top()) * size_t(Area.width()) + size_t(aX - Area.left());
  }

  // Returns whether the point was filled; only filled points lead the walk on.
  bool Visit(int aX, int aY, TColor32 aSeed, TColor32 aFill, int aTolerance) {
    // Set to 1 before any test, so a rejected point is looked at only once.
    uint8_t& mark = Marks[Index(aX, aY)];
    if (mark) return false;
    mark = 1;
    int maskAlpha = 255;
    if (Mask) {
      maskAlpha = AlphaComponent(Mask->PixelS(aX, aY));
      if (maskAlpha == 0) return false;
    }
    const TColor32 b = Source.PixelS(aX, aY);
    // A pixel already equal to the fill colour, alpha included, is left alone and does not carry
    // the walk on.
    if (b == aFill) return false;
    double d = 0;
    if (b != aSeed) {
      d = ColorDistance(b, aSeed);
      // Joins only when within the tolerance of the seed and no farther from the seed than from
      // the fill colour.
      if (d > aTolerance || d > ColorDistance(b, aFill)) return false;
    }
    if (Form == TFillForm::Marks) {
      // Marks-form values start at 2: distance 0 gives Rnd(1) + 1 = 2, leaving 1 for points only
      // looked at.
      mark = uint8_t(std::min(255, Rnd(d + 1) + 1));
      return true;
    }
    mark = uint8_t(std::min(255, Rnd(d) + 1));
    TColor32 color = aFill;
    // Pixels within distance 3 of the seed take the plain fill; others are blended back towards
    // their own colour. Distance 60 gives mark 61, so the rendered form uses Rnd(101.87) clamped
    // to 99 % and the bitmap form Rnd(101.67) clamped to 100 %, the pixel's own RGB.
    if (d > 3) {
      const int percent = Form == TFillForm::Rendered ? std::clamp(Rnd(mark * 1.67), 1, 99)
                                                      : std::clamp(Rnd(mark / 0.6), 4, 100);
      color = BlendRgb(aFill, b, percent);
    }
    color |= 0xFF000000u;
    TColor32& pixel = *Target->PixelPtr(aX, aY);
    // A partly transparent mask pixel mixes the result into the current target pixel by the mask's
    // alpha.
    pixel = maskAlpha < 255 ? Lerp(pixel, color, maskAlpha) : color;
    return true;
  }
};

QRect WorkingRect(const TBitmap32& aBitmap, const QRect& aRect) {
  return aRect.isNull() ? aBitmap.BoundsRect() : aRect.normalized() & aBitmap.BoundsRect();
}

} // namespace

// Source and target are one bitmap; each pixel is read only on its own visit, before it is
// written, so reads see the original colours.
int FillCanvasFromPoint(TBitmap32& aBitmap, const TFloodFillParams& aParams, const TBitmap32* aMask,
                        bool bClearUnfilled) {
  std::vector<uint8_t> marks;
  TFloodFill fill{
      TFillForm::Bitmap, aBitmap, &aBitmap, aMask, WorkingRect(aBitmap, aParams.Rect), marks};
  const int written = fill.Run(aParams);
  // Clears only points with mark 0, those never looked at; points looked at but rejected keep
  // their colour. The rows are disjoint, so they run on the pool.
  if (bClearUnfilled && !marks.empty()) {
    const QRect area = fill.Area;
    thWorkingFor(area.height(), [&](int aRow) {
      TColor32* row = aBitmap.PixelPtr(area.left(), area.top() + aRow);
      const uint8_t* rowMarks = marks.data() + size_t(aRow) * size_t(area.width());
      for (int x = 0; x < area.width(); ++x)
        if (!rowMarks[x]) row[x] = 0;
    });
  }
  return written;
}

int FillMarksFromPoint(const TBitmap32& aBitmap, const TFloodFillParams& aParams,
                       std::vector<uint8_t>& aMarks) {
  TFloodFill fill{
      TFillForm::Marks, aBitmap, nullptr, nullptr, WorkingRect(aBitmap, aParams.Rect), aMarks};
  return fill.Run(aParams);
}

int FillRenderedFromPoint(TBitmap32& aBitmap, const TFloodFillParams& aParams) {
  std::vector<uint8_t> marks;
  TFloodFill fill{
      TFillForm::Rendered, aBitmap, &aBitmap, nullptr, WorkingRect(aBitmap, aParams.Rect), marks};
  return fill.Run(aParams);
}
