// Editing and arranging the selected items of a canvas without widgets: what
// the editor's item fields, add buttons and canvas menu do to the document.
//
// Every operation works only while the canvas edits and returns whether it
// changed something; a refused input (a number field holding no number, a
// layer outside the notice) changes nothing and returns false. Changes go
// through the canvas's visit of the selection, so the canvas repaints and fires
// FOnEditing once per operation (the editor stores one undo step for it).
#pragma once

#include "document/draw_object.h"
#include "graphics/color32.h"

#include <QString>

class TCustomRuzozaDrawer;

// The item properties the editor's fields are bound to.
enum class TItemProperty {
  X,
  Y,
  Width,
  Height,
  Name,
  LayerIndex,
  PrimaryCaption,
  SecondaryCaption,
  InSize,
  OutSize,
  ZOrder,
  ImageName,
  Alignment,
  PrimaryFontStyle,
  SecondaryFontStyle,
  Angle,
};

// Writes a field's text to every selected item: X, Y, Width, Height as numbers
// (a decimal comma is accepted); InSize, OutSize, ZOrder, Angle as integers;
// Alignment (0..2) and LayerIndex (0..5) as list positions; the rest as text.
bool ApplyItemProperty(TCustomRuzozaDrawer& aDrawer, TItemProperty aProperty,
                       const QString& aValue);
// Colour and transparency together: red, green and blue of aColor with the
// alpha byte aAlpha clamped to 0..255.
bool ApplyItemColor(TCustomRuzozaDrawer& aDrawer, TColor32 aColor, int aAlpha);
// Every selected item's primary (or secondary) font becomes aFont.
bool ApplyItemFont(TCustomRuzozaDrawer& aDrawer, bool bPrimary, const TFont& aFont);

// An item the user adds, in the editing layer, opaque black. When the first
// selected item is of the same class the new one copies it 10 units right and
// down (a picture goes one ZOrder below it); otherwise it is placed at the
// canvas's last mouse position (a coordinate of 0 becomes 200): a text item
// with the text NewTextCaption in a box that holds it, a line as its class
// makes it, anything else 100 x 100. Nothing (nullptr) outside editing or in layer 0.
TDrawObject* AddClassedItem(TCustomRuzozaDrawer& aDrawer, TDrawObjectClass AClass);
inline constexpr char NewTextCaption[] = "Nový text";
// Sizes a text item to hold its primary text, one line per line of the text,
// in its own font (or its style's), with its inner margin around.
void FitTextItem(TDrawObject& aItem);
// An item for the program's own use: opaque black, in the editing layer, no
// placement rules, not selected.
TDrawObject* AddInternalItem(TCustomRuzozaDrawer& aDrawer, TDrawObjectClass AClass);
// Removes every selected item (the caller has asked the user).
bool DeleteSelectedItems(TCustomRuzozaDrawer& aDrawer);

// Selects every item of the first selected item's layer, or of the editing layer.
bool SelectAllInLayer(TCustomRuzozaDrawer& aDrawer);

// Nudging the selection with the keyboard: each step moves by the nudge step
// (KeyNudgeStep units), or by the larger KeyLargeStep with bLarge (Ctrl held).
// A step that follows the previous one within 125 ms (a held key) counts double.
inline constexpr int KeyNudgeStep = 4;
inline constexpr int KeyLargeStep = 40;
class TKeyMoving {
public:
  bool MoveItems(TCustomRuzozaDrawer& aDrawer, int aStepX, int aStepY, qint64 aNowMs,
                 bool bLarge = false);

private:
  qint64 fKeyMovingLastTick = -1000000;
};

// Aligning needs at least two selected items.
enum class TItemAlign {
  Left,    // smallest X
  Right,   // largest right edge
  Tops,    // Y of the first selected item
  Bottoms, // bottom of the first selected item
};
bool AlignItems(TCustomRuzozaDrawer& aDrawer, TItemAlign aAlign);
// Centres the selection, a group (the items sharing a group index) counting as
// one piece that moves as a whole: with several pieces each is centred on the
// centre of the first selected item's piece; with one, it is centred on the
// paper. bVertical centres on the Y axis.
bool CenterItems(TCustomRuzozaDrawer& aDrawer, bool bVertical);
// Grouping and ungrouping need at least two selected items.
bool GroupItems(TCustomRuzozaDrawer& aDrawer);
bool UngroupItems(TCustomRuzozaDrawer& aDrawer);
// Adds aSteps grid widths (heights) to the width (height); no lower bound.
bool SizeItems(TCustomRuzozaDrawer& aDrawer, int aWidthSteps, int aHeightSteps);
// X and Y down to the grid (toward zero), Width and Height up to whole grid cells.
bool SnapItemsToGrid(TCustomRuzozaDrawer& aDrawer);
