/*
 * Paints the editor's background layer: the screen-only picture, and the alignment grid with the
 * cells of selected objects tinted. PaintCanvasBackground decides what is drawn and snaps the
 * drawer to the grid size. CanvasGridFor chooses line density and thickness from how wide the
 * paper appears on screen. PaintCanvasGrid turns the grid into pixel spans, records which rows
 * horizontal lines cover, and fills the buffer band by band. Each band writes only its own rows
 * and only reads the shared span and row tables.
 */
#include "notice/canvas_grid.h"

#include "base/parallel_for.h"
#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"
#include "graphics/bitmap32.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rows per loop item: large enough that a band is worth a hand-out, small
// enough that the bands of one paint spread over every worker.
constexpr int kBandRows = 64;

enum TLineKind : uint8_t { lkNone = 0, lkMinor = 1, lkMajor = 2 };

struct TSpan {
  int From = 0, To = 0; // pixels, To exclusive
  TColor32 Color = 0;
};

bool IsMajor(int aPosition) {
  // Major lines lie at multiples of 100 document units whatever the cell: with cells of 20 that is
  // every fifth line, with cells of 5 every twentieth.
  return aPosition % 100 == 0;
}

// The lines of the grid along one axis below aLimit (document units), as
// pixel spans (shifted by aOrigin) split into minor and major ones.
void CollectLines(const TCanvasGrid& aGrid, int aLimit, int aOrigin, std::vector<TSpan>& aMinor,
                  std::vector<TSpan>& aMajor) {
  if (aGrid.Cell <= 0) return;
  const int half = aGrid.Thickness / 2;
  // Lines start one cell in, so none is drawn at the paper's edge, and stop before aLimit; a long
  // long position keeps the last step from overflowing int.
  for (long long position = aGrid.Cell; position < aLimit; position += aGrid.Cell) {
    const bool major = IsMajor(int(position));
    if (!aGrid.AllLines && !major) continue;
    TSpan span;
    // The line is centred on its position: thickness 2 at position 100 with origin 10 covers
    // pixels 109 and 110.
    span.From = int(position) - half + aOrigin;
    span.To = span.From + aGrid.Thickness;
    if (!aGrid.AllLines) {
      span.Color = GridZoomedOutColor;
      aMajor.push_back(span);
    } else if (major) {
      span.Color = GridMajorColor;
      aMajor.push_back(span);
    } else {
      span.Color = GridMinorColor;
      aMinor.push_back(span);
    }
  }
}

void FillSpan(TColor32* aRow, int aFrom, int aTo, TColor32 aColor) {
  if (aFrom < aTo) std::fill(aRow + aFrom, aRow + aTo, aColor);
}

} // namespace

int CanvasGridSize(bool bShowGrid) {
  // 20 with the grid shown; otherwise 5, which then only sets the snap step because no grid is
  // painted.
  return bShowGrid ? 20 : 5;
}

TCanvasGrid CanvasGridFor(int aCell, int aPaperWidth, double aScreenWidth) {
  TCanvasGrid grid;
  grid.Cell = aCell;
  grid.PaperWidth = aPaperWidth;
  // For paper 2000 units wide shown 1600 pixels wide, every line is drawn at thickness 1; at 1200
  // pixels, every line at thickness 2; at 800 pixels, only major lines at thickness 4.
  grid.AllLines = aPaperWidth / 2.0 < aScreenWidth;
  grid.Thickness = aScreenWidth > aPaperWidth * 0.75 ? 1 : 2;
  if (!grid.AllLines) grid.Thickness *= 2;
  return grid;
}

QRect GridCellsAround(const QRect& aRect, int aCell) {
  if (aCell <= 0 || aRect.isEmpty()) return aRect;
  // Rounds outward to whole cells, also for negative coordinates: x 13 and width 10 with cells of
  // 20 give x 0 and width 40; x -5 gives -20.
  auto down = [aCell](int v) { return int(std::floor(double(v) / aCell)) * aCell; };
  auto up = [aCell](int v) { return int(std::ceil(double(v) / aCell)) * aCell; };
  const int left = down(aRect.x()), top = down(aRect.y());
  return QRect(left, top, up(aRect.x() + aRect.width()) - left,
               up(aRect.y() + aRect.height()) - top);
}

void PaintCanvasGrid(TBitmap32& aBuffer, const TCanvasGrid& aGrid, bool bParallel) {
  const QRect clip = aBuffer.PixelClipRect().intersected(aBuffer.BoundsRect());
  if (clip.isEmpty() || aGrid.Cell <= 0 || aGrid.Thickness <= 0) return;
  const int clipLeft = clip.x(), clipRight = clip.x() + clip.width();

  std::vector<TSpan> minorColumns, majorColumns, minorRows, majorRows;
  CollectLines(aGrid, aGrid.PaperWidth, aGrid.Origin.x(), minorColumns, majorColumns);
  CollectLines(aGrid, aBuffer.Height() - aGrid.Origin.y(), aGrid.Origin.y(), minorRows, majorRows);
  for (std::vector<TSpan>* spans : {&minorColumns, &majorColumns}) {
    for (TSpan& s : *spans) {
      s.From = std::max(s.From, clipLeft);
      s.To = std::min(s.To, clipRight);
    }
  }

  // Which horizontal line covers each row; a major line wins over a minor one.
  std::vector<uint8_t> rowKind(size_t(aBuffer.Height()), lkNone);
  std::vector<TColor32> rowColor(size_t(aBuffer.Height()), 0);
  auto markRows = [&](const std::vector<TSpan>& aSpans, TLineKind aKind) {
    for (const TSpan& s : aSpans)
      for (int y = std::max(s.From, 0); y < std::min(s.To, aBuffer.Height()); ++y) {
        rowKind[size_t(y)] = aKind;
        rowColor[size_t(y)] = s.Color;
      }
  };
  markRows(minorRows, lkMinor);
  markRows(majorRows, lkMajor);

  std::vector<QRect> cells;
  for (const QRect& c : aGrid.Cells) {
    // Cells are in paper coordinates; shifting them by the origin puts them in buffer pixels
    // before clipping.
    const QRect r = c.translated(aGrid.Origin).intersected(clip);
    if (!r.isEmpty()) cells.push_back(r);
  }
  const bool merge = aBuffer.CombineMode() == cmMerge;
  TColor32* const bits = aBuffer.Bits();
  const int width = aBuffer.Width();

  // Rounds up: a clip 130 rows high gives three bands, the last of two rows.
  const int bandCount = (clip.height() + kBandRows - 1) / kBandRows;
  auto paintBand = [&](int aBand) {
    const int top = clip.y() + aBand * kBandRows;
    const int bottom = std::min(top + kBandRows, clip.y() + clip.height());
    for (int y = top; y < bottom; ++y) {
      TColor32* row = bits + qsizetype(y) * width;
      const uint8_t kind = rowKind[size_t(y)];
      // A major row is solid across the clip, so no column shows through it.
      if (kind == lkMajor) {
        FillSpan(row, clipLeft, clipRight, rowColor[size_t(y)]);
        continue;
      }
      // A minor row is solid too, but major columns are drawn over it; on rows without a line,
      // major columns are drawn after minor ones and cover them where they meet.
      if (kind == lkMinor)
        FillSpan(row, clipLeft, clipRight, rowColor[size_t(y)]);
      else
        for (const TSpan& s : minorColumns) FillSpan(row, s.From, s.To, s.Color);
      for (const TSpan& s : majorColumns) FillSpan(row, s.From, s.To, s.Color);
    }
    // Each cell rectangle is tinted on its own, so overlapping selections
    // show darker where they overlap.
    for (const QRect& cell : cells) {
      const int from = std::max(cell.y(), top);
      const int to = std::min(cell.y() + cell.height(), bottom);
      for (int y = from; y < to; ++y) {
        TColor32* p = bits + qsizetype(y) * width + cell.x();
        for (int x = 0; x < cell.width(); ++x, ++p)
          *p = merge ? MergeRegEx(GridSelectionColor, *p, 255)
                     : BlendRegEx(GridSelectionColor, *p, 255);
      }
    }
  };
  if (bParallel)
    thFor(bandCount, paintBand);
  else
    thForSequential(bandCount, paintBand);
}

bool PaintCanvasBackground(TCustomRuzozaDrawer& aDrawer, TBitmap32& aBuffer,
                           const TCanvasBackground& aState) {
  bool painted =
      aDrawer.fBackgroundImageAlpha > 0 && !aDrawer.fBackgroundImageName.trimmed().isEmpty();
  const QPoint shift = aDrawer.ScrollOffset();
  const QRect paper(-shift.x(), -shift.y(), aDrawer.InnerWidth(), aDrawer.InnerHeight());

  // The screen-only picture never reaches output, whichever way output is drawn.
  if (!aDrawer.fPrinting && aState.ScreenPicture && !aState.ScreenPicture->Empty()) {
    TBitmap32& picture = *aState.ScreenPicture;
    // Blended even when fully opaque: its transparent parts must keep the
    // paper under them instead of punching holes into the buffer.
    picture.SetDrawMode(dmBlend);
    picture.SetCombineMode(cmMerge);
    picture.SetMasterAlpha(uint8_t(std::clamp(aState.ScreenAlpha, 0, 255)));
    picture.SetResamplerClassName(aDrawer.FNicePainting ? u"TDraftResampler"
                                                        : u"TNearestResampler");
    aBuffer.StretchDraw(paper, picture);
    // The picture's master alpha is left at 255 rather than at ScreenAlpha.
    picture.SetMasterAlpha(255);
    painted = true;
  }

  if (aDrawer.Editing() && !aDrawer.fPrinting) {
    const int cell = CanvasGridSize(aState.ShowGrid);
    // Snapping is reset only when the cell size differs, as when the grid is switched on or off
    // (20 or 5).
    if (aDrawer.fGridWidth != cell || aDrawer.fGridHeight != cell)
      aDrawer.SnapToGrid(aState.ShowGrid, cell, cell);
    if (aState.ShowGrid) {
      // With nothing painted, the buffer is cleared to white first, so the grid is not drawn over
      // what the buffer held.
      if (!painted) aBuffer.FillRect(aBuffer.BoundsRect(), clWhite32);
      TCanvasGrid grid =
          CanvasGridFor(cell, aDrawer.InnerWidth(), aDrawer.InnerWidth() * aDrawer.FScaleWidth);
      grid.Origin = paper.topLeft();
      for (const TDrawObject* item : aDrawer.Selection())
        grid.Cells << GridCellsAround(item->DrawRectangle(0, 0), cell);
      PaintCanvasGrid(aBuffer, grid);
    }
  }
  return painted;
}
