// Nudging whole layers of a notice: the move and spread buttons of the style and
// survivors layers. Every item whose LayerIndex equals the layer takes part;
// the other layers stay where they are.
#pragma once

class TCustomRuzozaDrawer;

// Spreading and squeezing move each item by this share of its distance from
// the middle of the layer.
inline constexpr double kLayerSpreadFactor = 0.04;

// Moves every item of aLayer by aStep: tag 8 up, 2 down, 4 left, 6 right.
// False (and nothing moved) when the layer has no item or the tag is none of those.
bool MoveLayerByTag(TCustomRuzozaDrawer& aDrawer, int aLayer, int aTag, int aStep);

// Spreads the layer vertically (aFactor > 0) or squeezes it (aFactor < 0):
// each item moves by (centre Y of its content - centre Y of the layer's box)
// x aFactor, the box being the union of the items' content rectangles.
// False when the layer has no item.
bool SpreadLayer(TCustomRuzozaDrawer& aDrawer, int aLayer, double aFactor);
