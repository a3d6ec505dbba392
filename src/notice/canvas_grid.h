// The editor's canvas background: the screen-only picture under the notice and
// the grid drawn while the canvas is edited. Nothing here is ever part of a
// printed or exported notice.
//
// PaintCanvasBackground is the whole background step of a screen paint, given
// the drawer, its drawing buffer and what the editor knows (the loaded
// screen-only picture with its opacity, whether the grid is shown):
//  1. A print-under picture of the document (its own alpha above 0) counts as
//     a painted background; the drawer draws it itself.
//  2. The screen-only picture is blended over the paper with its opacity; it
//     too counts as a painted background.
//  3. While the drawer edits and does not print, its snapping grid becomes 20
//     (grid shown) or 5, and with the grid shown: a white paper unless a
//     background was painted, the grid lines, and the cells under each
//     selected item tinted blue.
//
// The grid in document units (one buffer pixel each): zoomed in (the paper
// wider on screen than half its width in units) every line of the grid,
// minor lines $FFF0F0F0 and lines at multiples of 100 $FFBBBBBB; zoomed out
// only the lines at multiples of 100, in $FFD7D7D7 and twice as thick. The
// thickness is 1 when the paper is wider on screen than three quarters of its
// width, else 2; a line of thickness t at x covers x - t/2 .. x - t/2 + t - 1.
// Lines at multiples of 100 lie over minor lines where they cross.
//
// PaintCanvasGrid splits the buffer into horizontal bands, one loop item
// each; every band draws all lines clipped to its own rows, so no two workers
// touch the same pixel and the result equals a single-threaded paint exactly.
// Only the buffer's clip rectangle is written.
#pragma once

#include "graphics/color32.h"

#include <QList>
#include <QPoint>
#include <QRect>

class TBitmap32;
class TCustomRuzozaDrawer;

inline constexpr TColor32 GridMinorColor = 0xFFF0F0F0u;
inline constexpr TColor32 GridMajorColor = 0xFFBBBBBBu;
inline constexpr TColor32 GridZoomedOutColor = 0xFFD7D7D7u;
inline constexpr TColor32 GridSelectionColor = 0x202050FFu;

struct TCanvasGrid {
  int Cell = 5;          // grid size in document units
  bool AllLines = true;  // every line, or only those at multiples of 100
  int Thickness = 1;     // line thickness in pixels
  int PaperWidth = 2100; // vertical lines stop before it
  QPoint Origin;         // buffer pixel of document point (0, 0)
  QList<QRect> Cells;    // areas tinted blue, already whole cells, document units
};

// The grid size the editor uses: 20 with the grid shown, else 5.
int CanvasGridSize(bool bShowGrid);

// The look of the grid for a paper aPaperWidth units wide shown aScreenWidth
// pixels wide.
TCanvasGrid CanvasGridFor(int aCell, int aPaperWidth, double aScreenWidth);

// The rectangle grown outwards to whole cells of aCell units.
QRect GridCellsAround(const QRect& aRect, int aCell);

// Draws the grid lines and the cells into aBuffer (within its clip rectangle).
// bParallel runs the bands on the parallel loop, else one after another.
void PaintCanvasGrid(TBitmap32& aBuffer, const TCanvasGrid& aGrid, bool bParallel = true);

struct TCanvasBackground {
  TBitmap32* ScreenPicture = nullptr; // loaded screen-only picture, or none
  int ScreenAlpha = 100;              // its opacity 0..255
  bool ShowGrid = false;
};

// The background step of a screen paint (see the header comment). Returns
// whether a background picture lies under the notice.
bool PaintCanvasBackground(TCustomRuzozaDrawer& aDrawer, TBitmap32& aBuffer,
                           const TCanvasBackground& aState);
