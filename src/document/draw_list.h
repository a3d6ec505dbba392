// TDrawList: an ordered list of drawing objects with the finding, ordering and
// bounding operations the canvas and the editor use.
//
// A list either owns its objects (the canvas's document list) or only refers to
// them (the selection, temporary lists). An owning list destroys what it holds
// when cleared or destroyed and hands ownership out through Extract; a
// non-owning list never destroys anything. Objects are held at most once only
// where the caller keeps it so (the selection does).
//
// Points given to Find* are control points at the canvas's scroll position (on
// a canvas fitted to its window that is the document point); the hit tests are
// TDrawObject::TestMouse and ContentRectangle.
//
// Drawing order is a consistent, stable order: ascending ZOrder, then ascending
// Y, then list order. Hit order is the reverse idea: higher layers first, then
// higher ZOrder, then the object drawn later.
#pragma once

#include "document/draw_object.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <memory>
#include <vector>

class TDrawList {
public:
  explicit TDrawList(TCustomRuzozaDrawer* aDrawer = nullptr, bool bOwnsObjects = false);
  ~TDrawList();
  TDrawList(const TDrawList&) = delete;
  TDrawList& operator=(const TDrawList&) = delete;

  TCustomRuzozaDrawer* Drawer() const { return FDrawer; }
  bool OwnsObjects() const { return FOwnsObjects; }

  // -- list access --
  int Count() const { return int(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  TDrawObject* Items(int aIndex) const { return FItems.at(size_t(aIndex)); }
  TDrawObject* operator[](int aIndex) const { return Items(aIndex); }
  TDrawObject* First() const { return FItems.empty() ? nullptr : FItems.front(); }
  TDrawObject* Last() const { return FItems.empty() ? nullptr : FItems.back(); }
  int IndexOf(const TDrawObject* aItem) const;
  bool Contains(const TDrawObject* aItem) const { return IndexOf(aItem) >= 0; }
  auto begin() const { return FItems.cbegin(); }
  auto end() const { return FItems.cend(); }

  // -- changing the list --
  // Non-owning lists: appends a reference. Throws std::logic_error on an owning list.
  void Add(TDrawObject* aItem);
  // Owning lists: takes ownership and appends. Throws std::logic_error on a
  // non-owning list. Returns the object.
  TDrawObject* Add(std::unique_ptr<TDrawObject> aItem);
  // Takes the object out; an owning list hands its ownership to the caller, a
  // non-owning list returns nullptr. Not in the list: nullptr, nothing changes.
  std::unique_ptr<TDrawObject> Extract(TDrawObject* aItem);
  // Takes the object out (an owning list destroys it); false when it was not listed.
  bool Remove(TDrawObject* aItem);
  // Empties the list (an owning list destroys its objects, last first).
  void Clear();
  // While a watch lives, every object taken out of the list (Extract, Remove,
  // Clear) is recorded in it, so a caller walking a snapshot of the list can
  // skip removed objects without searching the list for each one.
  class TRemovalWatch {
  public:
    explicit TRemovalWatch(const TDrawList& aList);
    ~TRemovalWatch();
    TRemovalWatch(const TRemovalWatch&) = delete;
    TRemovalWatch& operator=(const TRemovalWatch&) = delete;
    // The objects removed since the last call (or since the watch began).
    std::vector<const TDrawObject*> TakeRemoved();

  private:
    friend class TDrawList;
    const TDrawList& FList;
    TRemovalWatch* FPrevious;
    std::vector<const TDrawObject*> FRemoved;
  };
  // Stable sort by the given order.
  void Sort(const std::function<bool(const TDrawObject*, const TDrawObject*)>& aLess);

  // -- finding (ALast is accepted for the callers' sake and not used) --
  // Topmost object at the point: visible only when asked; while the canvas edits
  // a chosen layer (required, or layer != 0) only objects of that layer; hit by
  // TestMouse or inside ContentRectangle. Hit order decides.
  TDrawObject* Find(int X, int Y, TDrawObject* ALast = nullptr, bool aVisibleOnly = false) const;
  // The object TestMouse hits, other than AExcept, with the largest ZOrder.
  TDrawObject* FindNext(int X, int Y, TDrawObject* AExcept, bool aVisibleOnly = false) const;
  // An object whose top-left corner lies less than 5 units from the point on both axes.
  TDrawObject* FindTopLeft(int X, int Y, TDrawObject* ALast = nullptr,
                           bool aVisibleOnly = false) const;
  // The last object in list order that TestMouse hits, no other filter.
  TDrawObject* FindFast(int X, int Y) const;

  // -- bounds --
  // Union of the members' ScreenRects; the empty rectangle at (0, 0) when empty.
  QRect Rectangle() const;
  QPoint CenterPoint() const;
  // Largest ZOrder, -1 for an empty list.
  int TopZOrder() const;

  // -- drawing --
  // The members to draw, in drawing order: those IsDrawble (visible only when asked).
  std::vector<TDrawObject*> DrawingOrder(bool aVisibleOnly) const;
  // Of those, the members whose ContentRectangle overlaps the union of aRects.
  std::vector<TDrawObject*> DrawingOrder(const QList<QRect>& aRects, bool aVisibleOnly) const;
  // Draws DrawingOrder(aVisibleOnly) one after another; an exception in one
  // object's drawing is swallowed and the next object is drawn.
  void DrawTo(TBitmap32& ABuffer, bool aVisibleOnly);
  // The same for DrawingOrder(aRects, aVisibleOnly).
  void DrawTo(TBitmap32& ABuffer, const QList<QRect>& aRects, bool aVisibleOnly);
  // Clears the union of aRects to aColor and draws the members that overlap it.
  void DrawTo(TBitmap32& ABuffer, TColor32 aColor, const QList<QRect>& aRects, bool aVisibleOnly);

  // The comparisons behind the orders above, for callers that sort their own lists.
  static bool DrawOrderLess(const TDrawObject* a, const TDrawObject* b);
  static bool HitOrderLess(const TDrawObject* a, const TDrawObject* b);

  // Whether Find may return the object: visible when asked, and of the editing
  // layer while the canvas edits a chosen one.
  bool Pickable(const TDrawObject* aItem, bool aVisibleOnly) const {
    return PassesPickFilter(aItem, aVisibleOnly);
  }

private:
  bool PassesPickFilter(const TDrawObject* aItem, bool aVisibleOnly) const;
  // Stable-sorts aItems (taken from this list, so list order breaks ties) in hit order.
  void SortHitOrder(std::vector<TDrawObject*>& aItems) const;

  TCustomRuzozaDrawer* FDrawer;
  bool FOwnsObjects;
  std::vector<TDrawObject*> FItems;        // owned ones are released into unique_ptr on removal
  mutable TRemovalWatch* FWatch = nullptr; // innermost watch; each one chains to the previous
  void NoteRemoved(const TDrawObject* aItem);
};
