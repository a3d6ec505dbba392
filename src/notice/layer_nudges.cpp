/*
 * Moves or spreads the items of one layer of a drawer. LayerItems collects every draw-list item
 * with the given LayerIndex. MoveLayerByTag hands each of them to MoveItemByTag, and SpreadLayer
 * shifts each vertically by its offset from the centre of the layer's combined box.
 */
#include "notice/layer_nudges.h"

#include "document/draw_object.h"
#include "document/ruzoza_drawer.h"
#include "notice/notice_pictures.h"

#include <QRect>

#include <vector>

namespace {

std::vector<TDrawObject*> LayerItems(const TCustomRuzozaDrawer& aDrawer, int aLayer) {
  std::vector<TDrawObject*> items;
  for (TDrawObject* item : aDrawer.DrawList())
    if (item->LayerIndex == aLayer) items.push_back(item);
  return items;
}

double CentreY(const QRect& aRect) {
  return aRect.top() + aRect.height() / 2.0;
}

} // namespace

bool MoveLayerByTag(TCustomRuzozaDrawer& aDrawer, int aLayer, int aTag, int aStep) {
  // Other tags return before any item is collected, so nothing moves.
  if (aTag != 8 && aTag != 2 && aTag != 4 && aTag != 6) return false;
  const std::vector<TDrawObject*> items = LayerItems(aDrawer, aLayer);
  for (TDrawObject* item : items) MoveItemByTag(*item, aTag, aStep);
  return !items.empty();
}

bool SpreadLayer(TCustomRuzozaDrawer& aDrawer, int aLayer, double aFactor) {
  const std::vector<TDrawObject*> items = LayerItems(aDrawer, aLayer);
  if (items.empty()) return false;
  // Measured before anything moves, so every item moves about the same middle.
  std::vector<double> centres;
  QRect box;
  for (const TDrawObject* item : items) {
    const QRect r = item->ContentRectangle(0, 0);
    centres.push_back(CentreY(r));
    // A null box starts the union, so the first rectangle becomes the box.
    box = box.isNull() ? r : box.united(r);
  }
  const double middle = CentreY(box);
  // Only Y changes. For example, with factor 0.04 an item centred at 300 around a middle of 200
  // moves 4 down, and one centred at 100 moves 4 up.
  for (size_t i = 0; i < items.size(); ++i) items[i]->Y += (centres[i] - middle) * aFactor;
  return true;
}
