// Changing the paper of a notice (A4 upright 2100 x 2970 units, landscape
// 2970 x 2100) with its items following the paper.
//
// Each item keeps its edges at the same fractions of the paper: left and right
// of the width, top and bottom of the height. The fractions are kept to three
// decimals, so a position survives to a thousandth of the paper; an item at the
// right edge of the old paper ends at the right edge of the new one, and its
// size follows the paper's proportions.
#pragma once

#include <QString>

#include <functional>

class TCustomRuzozaDrawer;
class TDrawObject;

// The item's edges as fractions of the paper: "%.3fx%.3f|%.3fx%.3f" of left,
// top, right and bottom (three decimals, a dot as the decimal mark).
QString PaperRatioText(const TDrawObject& aItem, int aPaperWidth, int aPaperHeight);

// Places the item by the fractions of PaperRatioText on a paper of the given
// size: left and top first, then the right and bottom edges (so its size
// follows). False, and the item untouched, for text not of that form.
bool ApplyPaperRatioText(TDrawObject& aItem, QStringView aText, int aPaperWidth, int aPaperHeight);

// Gives the canvas a paper of aWidth x aHeight inside one update of the
// canvas. With bMoveItems every item is rescaled to the new paper. aSetPaperSize
// makes the size change (the editor also lays its view out again); without it
// the canvas's inner size is set. Sizes below 1 unit are refused
// (std::invalid_argument) before anything changes.
void ForceDrawerPaperSize(TCustomRuzozaDrawer& aDrawer, int aWidth, int aHeight, bool bMoveItems,
                          const std::function<void(int aWidth, int aHeight)>& aSetPaperSize = {});

// The insert of a DL envelope, 99 x 210 mm, and the factor by which its type
// is smaller than on A4: the paper's height shrinks by it, so the texts keep
// their share of the page's height.
inline constexpr int kPaperWidthDL = 990, kPaperHeightDL = 2100;
inline constexpr double kTypeScaleDL = 2100.0 / 2970.0;
bool IsPaperDL(int aWidth, int aHeight);

// Multiplies every font size of the canvas (the items' own fonts and the
// shared font styles) and every fixed line height by aFactor, rounding to
// whole points (at least 1).
void ScaleDrawerType(TCustomRuzozaDrawer& aDrawer, double aFactor);
