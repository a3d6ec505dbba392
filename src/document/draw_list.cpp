/*
 * Implements TDrawList over a vector of raw pointers whose ownership is fixed at construction. An
 * owning list adopts objects through the unique_ptr Add and hands them back through Extract, while
 * Remove and Clear destroy them. Every removal passes through NoteRemoved, which feeds the chain
 * of live TRemovalWatch objects. Finding filters candidates with PassesPickFilter and ranks them
 * by HitOrderLess. Drawing filters by IsDrawble and by optional clip rectangles, ranks by
 * DrawOrderLess and keeps one object's exception from stopping the others.
 */
#include "document/draw_list.h"

#include "base/debug_log.h"
#include "document/ruzoza_drawer.h"
#include "graphics/bitmap32.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// Y as a sort key: NaN sorts first so the comparison stays a strict weak order.
double YKey(const TDrawObject* aItem) {
  // Two NaN Ys, or a NaN and minus infinity, compare equal here, so such items keep their list
  // order under the stable sorts.
  return std::isnan(aItem->Y) ? -std::numeric_limits<double>::infinity() : aItem->Y;
}

} // namespace

TDrawList::TDrawList(TCustomRuzozaDrawer* aDrawer, bool bOwnsObjects)
    : FDrawer(aDrawer), FOwnsObjects(bOwnsObjects) {}

TDrawList::~TDrawList() {
  // Only an owning list destroys anything here; a non-owning list just forgets its pointers.
  Clear();
}

int TDrawList::IndexOf(const TDrawObject* aItem) const {
  if (!aItem) return -1;
  // Linear search; when an object is listed twice, its first position is returned.
  const auto it = std::find(FItems.begin(), FItems.end(), aItem);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TDrawList::Add(TDrawObject* aItem) {
  // Refusing raw pointers here means every object an owning list holds came through the unique_ptr
  // overload, so the list may delete each one.
  if (FOwnsObjects)
    throw std::logic_error("TDrawList::Add: an owning list takes only owned objects");
  if (!aItem) throw std::invalid_argument("TDrawList::Add: no object");
  FItems.push_back(aItem);
}

TDrawObject* TDrawList::Add(std::unique_ptr<TDrawObject> aItem) {
  if (!FOwnsObjects) throw std::logic_error("TDrawList::Add: this list does not own objects");
  if (!aItem) throw std::invalid_argument("TDrawList::Add: no object");
  // The pointer is stored before release, so if push_back throws, aItem still owns the object and
  // frees it.
  FItems.push_back(aItem.get());
  return aItem.release();
}

std::unique_ptr<TDrawObject> TDrawList::Extract(TDrawObject* aItem) {
  const int index = IndexOf(aItem);
  if (index < 0) return nullptr;
  // Only the first occurrence is taken out, and the rest keep their order.
  FItems.erase(FItems.begin() + index);
  NoteRemoved(aItem);
  // For a non-owning list the object lives on; the nullptr only says that no ownership moved.
  return FOwnsObjects ? std::unique_ptr<TDrawObject>(aItem) : nullptr;
}

bool TDrawList::Remove(TDrawObject* aItem) {
  if (!Contains(aItem)) return false;
  // The returned unique_ptr is a temporary, so an owned object is deleted at the end of this
  // statement.
  Extract(aItem); // an owned object is destroyed with the returned pointer
  return true;
}

void TDrawList::Clear() {
  while (!FItems.empty()) {
    TDrawObject* item = FItems.back();
    FItems.pop_back(); // out of the list before it is destroyed
    NoteRemoved(item);
    // The temporary unique_ptr deletes the object when this statement ends.
    if (FOwnsObjects) std::unique_ptr<TDrawObject>{item};
  }
}

void TDrawList::NoteRemoved(const TDrawObject* aItem) {
  // Every watch on the chain records the removal, not only the innermost one, so nested walkers
  // each learn of it.
  for (TRemovalWatch* watch = FWatch; watch; watch = watch->FPrevious)
    watch->FRemoved.push_back(aItem);
}

TDrawList::TRemovalWatch::TRemovalWatch(const TDrawList& aList)
    : FList(aList), FPrevious(aList.FWatch) {
  // FWatch is mutable, so a watch can attach to a list it only sees as const.
  aList.FWatch = this;
}

TDrawList::TRemovalWatch::~TRemovalWatch() {
  // Watches end in the reverse order they began (they live on the stack).
  FList.FWatch = FPrevious;
}

std::vector<const TDrawObject*> TDrawList::TRemovalWatch::TakeRemoved() {
  // The record is handed back and replaced by an empty vector, so the next call returns only later
  // removals.
  return std::exchange(FRemoved, {});
}

void TDrawList::Sort(const std::function<bool(const TDrawObject*, const TDrawObject*)>& aLess) {
  // aLess must be a strict weak order; items it treats as equal keep their list order.
  std::stable_sort(FItems.begin(), FItems.end(), aLess);
}

// ---- orders ------------------------------------------------------------------------------

bool TDrawList::DrawOrderLess(const TDrawObject* a, const TDrawObject* b) {
  // ZOrder decides before Y: a TCellBorder (ZOrder -1) draws before every ZOrder 0 item, wherever
  // it stands.
  if (a->ZOrder != b->ZOrder) return a->ZOrder < b->ZOrder;
  return YKey(a) < YKey(b);
}

bool TDrawList::HitOrderLess(const TDrawObject* a, const TDrawObject* b) {
  // Layer outranks ZOrder: an item on layer 2 with ZOrder 0 is picked over one on layer 1 with
  // ZOrder 5.
  if (a->LayerIndex != b->LayerIndex) return a->LayerIndex > b->LayerIndex;
  if (a->ZOrder != b->ZOrder) return a->ZOrder > b->ZOrder;
  return YKey(a) > YKey(b);
}

void TDrawList::SortHitOrder(std::vector<TDrawObject*>& aItems) const {
  // Candidates come in list order; among equals the one drawn later is on top.
  std::reverse(aItems.begin(), aItems.end());
  // After the reverse, the stable sort keeps equal items in reverse list order: for equal A and B
  // listed A then B, B comes first.
  std::stable_sort(aItems.begin(), aItems.end(), HitOrderLess);
}

// ---- finding -----------------------------------------------------------------------------

bool TDrawList::PassesPickFilter(const TDrawObject* aItem, bool aVisibleOnly) const {
  if (aVisibleOnly && !aItem->Visible) return false;
  // A list without a drawer, such as a temporary one, falls back to each item's own drawer for the
  // layer rule.
  const TCustomRuzozaDrawer* drawer = FDrawer ? FDrawer : aItem->Drawer();
  // Editing layer 0 without the requirement leaves every layer pickable; otherwise the layer
  // filter applies.
  if (drawer && drawer->Editing() &&
      (drawer->EditingLayerRequired() || drawer->EditingLayer() != 0))
    return aItem->LayerIndex >= 0 && aItem->LayerIndex == drawer->EditingLayer();
  return true;
}

TDrawObject* TDrawList::Find(int X, int Y, TDrawObject*, bool aVisibleOnly) const {
  // All hits are gathered and then ranked, so the result does not depend on which item comes first
  // in the list.
  std::vector<TDrawObject*> hits;
  for (TDrawObject* item : FItems)
    if (PassesPickFilter(item, aVisibleOnly) &&
        (item->TestMouse(X, Y) || RectContains(item->ContentRectangle(), X, Y)))
      hits.push_back(item);
  if (hits.empty()) return nullptr;
  SortHitOrder(hits);
  return hits.front();
}

TDrawObject* TDrawList::FindNext(int X, int Y, TDrawObject* AExcept, bool aVisibleOnly) const {
  // Unlike Find, only TestMouse counts, and layer and Y play no part: the result is the last
  // listed item among those with the largest ZOrder.
  TDrawObject* best = nullptr;
  // Later objects win ties: they are drawn on top.
  for (TDrawObject* item : FItems)
    if (item != AExcept && PassesPickFilter(item, aVisibleOnly) && item->TestMouse(X, Y) &&
        (!best || item->ZOrder >= best->ZOrder))
      best = item;
  return best;
}

TDrawObject* TDrawList::FindTopLeft(int X, int Y, TDrawObject*, bool aVisibleOnly) const {
  std::vector<TDrawObject*> hits;
  for (TDrawObject* item : FItems) {
    if (!PassesPickFilter(item, aVisibleOnly)) continue;
    // Each item is compared at its own drawer's scroll position, or at zero scroll when it has
    // none.
    const QPoint scroll = item->Drawer() ? item->Drawer()->ScrollOffset() : QPoint();
    // Example: a click at X 100 with scroll 0 matches an item at X 103, since 3 < 5; an item at X
    // 105 is not matched.
    if (std::fabs(double(X) + scroll.x() - item->X) < 5 &&
        std::fabs(double(Y) + scroll.y() - item->Y) < 5)
      hits.push_back(item);
  }
  if (hits.empty()) return nullptr;
  SortHitOrder(hits);
  return hits.front();
}

TDrawObject* TDrawList::FindFast(int X, int Y) const {
  // Walking from the back returns the first hit found, which is the last listed; there is no
  // visibility or layer filter and no ranking.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
    if ((*it)->TestMouse(X, Y)) return *it;
  return nullptr;
}

// ---- bounds ------------------------------------------------------------------------------

QRect TDrawList::Rectangle() const {
  // Starting from an empty rectangle adds nothing, since UnionRect skips empty ones: a single item
  // far from the origin yields just its own ScreenRect.
  QRect result(0, 0, 0, 0);
  for (const TDrawObject* item : FItems) result = UnionRect(result, item->ScreenRect());
  return result;
}

QPoint TDrawList::CenterPoint() const {
  const QRect r = Rectangle();
  // Integer halving: x 10 and width 5 give a centre x of 12.
  return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2);
}

int TDrawList::TopZOrder() const {
  // -1 comes back only for an empty list; otherwise the first item sets the value even when it is
  // lower, so items all at ZOrder -3 give -3.
  int result = -1;
  bool any = false;
  for (const TDrawObject* item : FItems) {
    if (!any || item->ZOrder > result) result = item->ZOrder;
    any = true;
  }
  return result;
}

// ---- drawing -----------------------------------------------------------------------------

std::vector<TDrawObject*> TDrawList::DrawingOrder(bool aVisibleOnly) const {
  std::vector<TDrawObject*> result;
  for (TDrawObject* item : FItems)
    if ((!aVisibleOnly || item->Visible) && item->IsDrawble()) result.push_back(item);
  std::stable_sort(result.begin(), result.end(), DrawOrderLess);
  return result;
}

std::vector<TDrawObject*> TDrawList::DrawingOrder(const QList<QRect>& aRects,
                                                  bool aVisibleOnly) const {
  QRect area(0, 0, 0, 0);
  // Items are tested against the bounding union, so one lying in a gap between two rectangles
  // still counts. No rectangles give an empty area, which overlaps nothing.
  for (const QRect& r : aRects) area = UnionRect(area, r);
  std::vector<TDrawObject*> result;
  for (TDrawObject* item : FItems)
    if ((!aVisibleOnly || item->Visible) && item->IsDrawble() &&
        RectsOverlap(item->ContentRectangle(), area))
      result.push_back(item);
  std::stable_sort(result.begin(), result.end(), DrawOrderLess);
  return result;
}

namespace {

void DrawEach(const std::vector<TDrawObject*>& aItems, TBitmap32& ABuffer) {
  for (TDrawObject* item : aItems) {
    try {
      // All objects draw into the same buffer in drawing order, so later ones paint over earlier
      // ones.
      item->DrawTo(ABuffer);
    } catch (...) {
      // One broken object must not stop the rest of the sheet from drawing.
      DebugLogCurrentException(u"TDrawList.DrawTo.EXCEPTION");
    }
  }
}

} // namespace

void TDrawList::DrawTo(TBitmap32& ABuffer, bool aVisibleOnly) {
  DrawEach(DrawingOrder(aVisibleOnly), ABuffer);
}

void TDrawList::DrawTo(TBitmap32& ABuffer, const QList<QRect>& aRects, bool aVisibleOnly) {
  DrawEach(DrawingOrder(aRects, aVisibleOnly), ABuffer);
}

void TDrawList::DrawTo(TBitmap32& ABuffer, TColor32 aColor, const QList<QRect>& aRects,
                       bool aVisibleOnly) {
  QRect area(0, 0, 0, 0);
  for (const QRect& r : aRects) area = UnionRect(area, r);
  // With an empty union nothing is filled and nothing is drawn.
  if (RectIsEmpty(area)) return;
  ABuffer.FillRect(area, aColor);
  // This overload works out the same union again from aRects to choose the objects.
  DrawTo(ABuffer, aRects, aVisibleOnly);
}
