// The fifteen filters of the image editor, computed together into one overlay.
//
// Each filter is a slider value (0 = off; -255 ... 255, "Barevnost" -100 ... 100).
// ComputeFilterOverlay clears the target to transparent white and runs the active
// filters in their fixed order: first the photograph corrections (photo_filters.h:
// the tone curves of Automaticky vyrovnat, Světlejší / tmavší and Kontrast, then
// Rozostření), then Paleta, Rozmazanost, Vinětace čtvercová, Vinětace kruhová,
// Vinětace ostrá, Sytost, Barevnost, Vyhlazení, Originál, Výplň barvou, Rámeček.
// The per-pixel filters read the stage input (first the edited bitmap,
// then the overlay built so far) and write their own target pixel; the others draw
// into the target. Pixels no filter writes stay transparent, so the overlay shows
// the picture through them. Filters that respect the selection touch only pixels
// whose mask alpha is at least 1.
//
// Nothing changes in the picture until BakeFilters blends a fresh overlay into the
// edited bitmap through the mask. All work runs on the worker pool by rows and
// returns when done.
#pragma once

#include "graphics/color32.h"
#include "imaging/selection.h"

#include <QList>
#include <QPointF>
#include <QRect>

class TBitmap32;

struct TImgFilterValues {
  int FillColor = 0;      // "Výplň barvou"
  int Ramecek = 0;        // "Rámeček"
  int Vinetace = 0;       // "Vinětace ostrá"
  int PixelVinetace = 0;  // "Vinětace čtvercová"
  int SphereVinetace = 0; // "Vinětace kruhová"
  int Blur = 0;           // "Rozmazanost"
  int Smooth = 0;         // "Vyhlazení"
  int Barevnost = 0;      // "Barevnost", -100 ... 100
  int Paleta = 0;         // "Paleta"
  int Sytost = 0;         // "Sytost"
  int Original = 0;       // "Originál"
  int AutoLevel = 0;      // "Automaticky vyrovnat"
  int Brightness = 0;     // "Světlejší / tmavší"
  int Contrast = 0;       // "Kontrast"
  int SoftBlur = 0;       // "Rozostření" (negative values sharpen)

  bool Any() const;
  void Reset() { *this = TImgFilterValues(); }
  bool operator==(const TImgFilterValues&) const = default;
};

// What the filters read besides their values.
struct TImgFilterInput {
  const TBitmap32* Current = nullptr;  // the edited bitmap (base picture or layer)
  const TBitmap32* Original = nullptr; // reference copy of the base picture
  const TBitmap32* Mask = nullptr;     // selection mask at the picture's size, or none
  QRect Selection;                     // its bounding rectangle; null without a selection
  TKalenoSelectionType SelectionType = pstFree;
  QList<QList<QPointF>> Outline; // the selection's sub-outlines (picture coordinates)
  TColor32 Color = clWhite32;    // current colour: RGB of the colour box, brush alpha
  double Zoom = 1.0;             // the editor's zoom (the frame grows with it)
  // The pictures above are the picture reduced by this factor (the editor's
  // display while sliders move); reaches given in picture pixels shrink with it,
  // so the reduced overlay looks like the full one reduced. 1 for real work.
  double Scale = 1.0;
};

// aTarget becomes the overlay at the size of aInput.Current.
void ComputeFilterOverlay(TBitmap32& aTarget, const TImgFilterValues& aValues,
                          const TImgFilterInput& aInput);
// Blends the overlay over aTarget (same size) through the mask (none: everywhere).
void BlendFilterOverlay(TBitmap32& aTarget, const TBitmap32& aOverlay, const TBitmap32* aMask);
// Computes the overlay anew and blends it into aBitmap (normally *aInput.Current,
// passed writable); its master alpha and properties stay.
void BakeFilters(TBitmap32& aBitmap, const TImgFilterValues& aValues,
                 const TImgFilterInput& aInput);
