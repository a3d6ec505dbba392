#include "imaging/img_view_buffer.h"

#include "imaging/img_document.h"

#include <algorithm>
#include <cmath>

namespace {

void Reduce(const TBitmap32& aSource, QSize aSize, TBitmap32& aTarget) {
  aTarget.SetSize(aSize);
  aTarget.Clear(clTransparentWhite32);
  aTarget.ResetClipRect();
  TBitmap32 source(aSource);
  source.SetDrawMode(dmOpaque);
  source.SetMasterAlpha(255);
  source.SetResamplerClassName(u"TLinearResampler");
  aTarget.StretchDraw(aTarget.BoundsRect(), source);
  aTarget.SetOuterColor(aSource.OuterColor());
}

QRect ScaleRect(const QRect& aRect, double aScale) {
  if (aRect.isNull()) return aRect;
  const int l = int(std::floor(aRect.left() * aScale)), t = int(std::floor(aRect.top() * aScale));
  const int r = int(std::ceil((aRect.right() + 1) * aScale)),
            b = int(std::ceil((aRect.bottom() + 1) * aScale));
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
    fMaskRevision = ~quint64(0);
  } else if (!fDirty.isNull()) {
    aDoc.ComposeRect(fFull, fDirty);
    if (reduced) {
      // The reduced pixels the rectangle touches, with a margin for the resampler.
      const double scale = double(size.width()) / full.width();
      const QRect target =
          ScaleRect(fDirty, scale).adjusted(-1, -1, 1, 1).intersected(QRect(QPoint(0, 0), size));
      // Whole reduced pixels' worth of source, so the stretch lines up with the
      // full reduction.
      const QRect source(int(std::floor(target.left() / scale)),
                         int(std::floor(target.top() / scale)),
                         int(std::ceil((target.width() + 1) / scale)),
                         int(std::ceil((target.height() + 1) / scale)));
      auto redraw = [&](const TBitmap32& aFrom, TBitmap32& aTo) {
        const QRect from = source.intersected(aFrom.BoundsRect());
        if (from.isEmpty()) return;
        TBitmap32 part(from.width(), from.height());
        for (int y = 0; y < from.height(); ++y)
          std::copy_n(aFrom.PixelPtr(from.left(), from.top() + y), from.width(), part.ScanLine(y));
        part.SetDrawMode(dmOpaque);
        part.SetResamplerClassName(u"TLinearResampler");
        aTo.SetClipRect(target);
        part.DrawTo(aTo, QRect(int(std::lround(from.left() * scale)),
                               int(std::lround(from.top() * scale)),
                               std::max(1, int(std::lround(from.width() * scale))),
                               std::max(1, int(std::lround(from.height() * scale)))));
        aTo.ResetClipRect();
      };
      redraw(fFull, fComposed);
      redraw(aDoc.Current(), fCurrent);
    }
  }
  fDirty = QRect();
  if (!reduced) {
    aTarget.Assign(fFull);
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
  input.Original = aDoc.Original().Size() == full ? &fOriginal : nullptr;
  input.Mask = nullptr;
  input.Scale = scale;
  if (aDoc.Selection().Exists()) {
    if (fMaskRevision != aDoc.Selection().Revision()) {
      aDoc.Selection().BuildMask(fMask, size, scale);
      fMaskRevision = aDoc.Selection().Revision();
    }
    input.Mask = &fMask;
    input.Selection = ScaleRect(input.Selection, scale);
    for (QList<QPointF>& outline : input.Outline)
      for (QPointF& p : outline) p *= scale;
  }
  ComputeFilterOverlay(fOverlay, aDoc.Filters, input);
  BlendFilterOverlay(aTarget, fOverlay, input.Mask);
}
