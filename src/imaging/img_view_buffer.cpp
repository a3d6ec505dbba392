/*
 * Renders a document for display at a scale. Between calls it keeps a full-size composition
 * without filters and, below scale 1, box-reduced copies of it, of the current bitmap and of the
 * reference copy. Render rebuilds these whole when the scale, the picture size or their validity
 * changes, and otherwise recomposes only the fDirty rectangle. Filters are computed afresh on each
 * call. At reduced scale the filter input points at the reduced bitmaps and at a selection mask
 * built at the reduced size, which is cached by the selection's revision.
 */
#include "imaging/img_view_buffer.h"

#include "imaging/img_document.h"

#include "base/parallel_for.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// aTarget's pixels in aRect become the averages of the aSource pixels they
// cover (aTarget already has its reduced size). The whole reduction and the
// update of a stamped part give the same pixels.
void ReduceRect(const TBitmap32& aSource, TBitmap32& aTarget, const QRect& aRect) {
  const QRect r = aRect.intersected(aTarget.BoundsRect());
  if (r.isEmpty() || aSource.Empty()) return;
  const double sx = double(aSource.Width()) / aTarget.Width();
  const double sy = double(aSource.Height()) / aTarget.Height();
  // Target pixel i covers source pixels [from, to), always at least one and never past the edge:
  // source 10 to target 4 gives s 2.5 and spans 0-2, 2-5, 5-7, 7-10.
  auto span = [](int i, double s, int limit) {
    const int from = std::min(limit - 1, int(i * s));
    return std::pair(from, std::clamp(int((i + 1) * s), from + 1, limit));
  };
  // Column spans are computed once per rectangle and shared by every row.
  std::vector<std::pair<int, int>> columns(size_t(r.width()));
  for (int x = 0; x < r.width(); ++x) columns[size_t(x)] = span(r.left() + x, sx, aSource.Width());
  // Rows run in parallel; each writes only its own target row.
  thWorkingFor(r.height(), [&](int i) {
    const int y = r.top() + i;
    const auto [y0, y1] = span(y, sy, aSource.Height());
    TColor32* dst = aTarget.PixelPtr(r.left(), y);
    for (int x = 0; x < r.width(); ++x) {
      const auto [x0, x1] = columns[size_t(x)];
      uint32_t a = 0, red = 0, g = 0, b = 0;
      for (int v = y0; v < y1; ++v) {
        const TColor32* src = aSource.ScanLine(v);
        for (int u = x0; u < x1; ++u) {
          const TColor32 p = src[u];
          a += p >> 24, red += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF;
        }
      }
      // Adding half the count rounds to nearest: a channel sum of 5 over 2 pixels gives 3.
      const uint32_t n = uint32_t((y1 - y0) * (x1 - x0)), h = n / 2;
      dst[x] = ((a + h) / n) << 24 | ((red + h) / n) << 16 | ((g + h) / n) << 8 | ((b + h) / n);
    }
  });
}

void Reduce(const TBitmap32& aSource, QSize aSize, TBitmap32& aTarget) {
  aTarget.SetSize(aSize);
  aTarget.ResetClipRect();
  ReduceRect(aSource, aTarget, aTarget.BoundsRect());
  aTarget.SetOuterColor(aSource.OuterColor());
}

QRect ScaleRect(const QRect& aRect, double aScale) {
  // Rounds outward so every touched pixel is covered: left 3, right 4 at scale 0.5 becomes left 1,
  // right 2; a null rectangle stays null.
  if (aRect.isNull()) return aRect;
  const int l = int(std::floor(aRect.left() * aScale)), t = int(std::floor(aRect.top() * aScale));
  const int r = int(std::ceil((aRect.right() + 1) * aScale)),
            b = int(std::ceil((aRect.bottom() + 1) * aScale));
  // The max keeps at least one pixel when a small rectangle shrinks to nothing.
  return QRect(QPoint(l, t), QPoint(std::max(l, r - 1), std::max(t, b - 1)));
}

} // namespace

void TImgViewBuffer::Render(const TImgDocument& aDoc, double aScale, TBitmap32& aTarget) {
  if (!aDoc.HasPicture()) {
    aTarget.Delete();
    return;
  }
  const QSize full = aDoc.Source().Size();
  const QSize size(std::max(1, int(std::lround(full.width() * aScale))),
                   std::max(1, int(std::lround(full.height() * aScale))));
  // A scale that rounds back to the full size counts as unreduced, so the full composition is
  // shown directly.
  const bool reduced = aScale < 1 && size != full;
  if (!fPicturesValid || fScale != aScale || fFull.Size() != full ||
      (reduced && fComposed.Size() != size)) {
    aDoc.Compose(fFull, false);
    if (reduced) {
      Reduce(fFull, size, fComposed);
      Reduce(aDoc.Current(), size, fCurrent);
      Reduce(aDoc.Original(), size, fOriginal);
    }
    fScale = aScale;
    fPicturesValid = true;
    // Forces the reduced selection mask to be rebuilt after a full rebuild.
    fMaskRevision = ~quint64(0);
  } else if (!fDirty.isNull()) {
    aDoc.ComposeRect(fFull, fDirty);
    if (reduced) {
      // The reduced pixels the rectangle touches, with a pixel of margin for rounding.
      const double scale = double(size.width()) / full.width();
      const QRect target =
          ScaleRect(fDirty, scale).adjusted(-1, -1, 1, 1).intersected(QRect(QPoint(0, 0), size));
      ReduceRect(fFull, fComposed, target);
      ReduceRect(aDoc.Current(), fCurrent, target);
    }
  }
  // The dirty rectangle is consumed on both paths, including a full rebuild.
  fDirty = QRect();
  if (!reduced) {
    aTarget.Assign(fFull);
    // At full size the document's own overlay and picture-size mask are used.
    if (aDoc.Filters.Any()) {
      aDoc.ComputeOverlay(fOverlay);
      BlendFilterOverlay(aTarget, fOverlay, aDoc.SelectionMask());
    }
    return;
  }
  aTarget.Assign(fComposed);
  if (!aDoc.Filters.Any()) return;
  TImgFilterInput input = aDoc.FilterInput();
  // Scale by the sizes actually reached, so the mask meets the reduced pixels.
  const double scale = double(size.width()) / full.width();
  input.Current = &fCurrent;
  // The reduced reference copy is offered to the filters only while the reference copy has the
  // picture's size; otherwise they get none.
  input.Original = aDoc.Original().Size() == full ? &fOriginal : nullptr;
  input.Mask = nullptr;
  input.Scale = scale;
  if (aDoc.Selection().Exists()) {
    if (fMaskRevision != aDoc.Selection().Revision()) {
      aDoc.Selection().BuildMask(fMask, size, scale);
      fMaskRevision = aDoc.Selection().Revision();
    }
    input.Mask = &fMask;
    // The selection rectangle and outlines move into reduced coordinates to match the reduced
    // mask.
    input.Selection = ScaleRect(input.Selection, scale);
    for (QList<QPointF>& outline : input.Outline)
      for (QPointF& p : outline) p *= scale;
  }
  ComputeFilterOverlay(fOverlay, aDoc.Filters, input);
  BlendFilterOverlay(aTarget, fOverlay, input.Mask);
}
