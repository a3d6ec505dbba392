// The notice canvas. TCustomKalenoDrawer is the canvas of an A4 notice
// (2100 x 2970 units, a tenth of a millimetre each, fitted to its window, no
// hover tinting); it adds the two separator line classes with their names in
// files and the layer operations. TKalenoDrawer is the class the editor uses.
//
// The notice's layers are 0..5 (KalenoLayerNames). Layer 0 passed to the layer
// operations means "every object".
#pragma once

#include "document/ruzoza_drawer.h"

#include <array>

inline constexpr int KalenoLayerCount = 6;
// The layer names the user sees, by LayerIndex.
const std::array<QString, KalenoLayerCount>& KalenoLayerNames();

class TCustomKalenoDrawer : public TCustomRuzozaDrawer {
public:
  TCustomKalenoDrawer();

  // "vline" and "hline" first, then the generic names.
  QString DrawObjectClassName(TDrawObjectClass aClass) const override;
  TDrawObjectClass DrawObjectClassFromName(QStringView aName) const override;

  // Whether any object has that layer.
  bool HasLayer(int ALayerIndex) const;
  // Mirrors left to right: X := inner width - (X + Width); captions holding a
  // placeholder flip their alignment between left and right.
  void MirrorItems(int aLayerIndex);
  // Shifts every object (layer 0) or every object of layer >= aLayerIndex.
  void OffsetItems(int aLayerIndex, double aX, double aY);
  // Forgets the dirty rectangles, fires FOnChange, repaints in fast mode and
  // marks the buffer for a full redraw.
  void RequestUpdate();
};

class TKalenoDrawer : public TCustomKalenoDrawer {
public:
  using TCustomKalenoDrawer::TCustomKalenoDrawer;
};
