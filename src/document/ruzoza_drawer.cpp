/*
 * Implements the canvas's bookkeeping for the document, the selection, the editing state and
 * repaints. FDrawList owns the objects, while FSelection, FMouseItem and fOtherFocusedItem only
 * point into it, so UnlinkItem runs before an object leaves the list. Repaints go through the
 * host. Invalidate repaints everything unless a BeginUpdate/EndUpdate bracket is open.
 * RequestFullRedraw also forgets the dirty rectangles and marks the buffer stale. InvalidateItem
 * repaints one object's area and, for edits, records a dirty rectangle. A single table maps object
 * classes to their names in files, in both directions.
 */
#include "document/ruzoza_drawer.h"
#include "document/qr_code_object.h"

#include "base/rounding.h"
#include "document/frame.h"
#include "document/image_object.h"
#include "document/text_object.h"
#include "document/text_values.h"
#include "graphics/bitmap32.h"

#include <algorithm>
#include <climits>
#include <set>
#include <unordered_set>

TCustomRuzozaDrawer::TCustomRuzozaDrawer() : fCreationDate(QDateTime::currentDateTime()) {}

// The selection and the remembered pointers are dropped before the list that owns the objects is
// emptied.
TCustomRuzozaDrawer::~TCustomRuzozaDrawer() {
  FMouseItem = nullptr;
  fOtherFocusedItem = nullptr;
  FSelection.Clear();
  FDrawList.Clear();
}

void TCustomRuzozaDrawer::SetHost(TDrawerHost* aHost) {
  // Host() dereferences FHost without a check, so nullptr falls back to the built-in null host.
  FHost = aHost ? aHost : &FNullHost;
}

void TCustomRuzozaDrawer::SetInnerSize(int aWidth, int aHeight) {
  // An unchanged size returns early and costs no full redraw.
  if (aWidth == FInnerWidth && aHeight == FInnerHeight) return;
  FInnerWidth = aWidth;
  FInnerHeight = aHeight;
  RequestFullRedraw();
}

// ---- objects -----------------------------------------------------------------------------

// A new object is centred on the selection (or on the whole document) with its
// default size and goes on top of what it is centred on, in the editing layer.
// Placement and stacking are taken from the objects that existed before it, so
// the first object of an empty document is centred on (0, 0).
TDrawObject* TCustomRuzozaDrawer::Add(TDrawObjectClass aDrawObjectClass, bool bInternal) {
  if (!aDrawObjectClass) aDrawObjectClass = TDrawObject::StaticClass();
  const bool fromSelection = !FSelection.IsEmpty();
  const QPoint reference = fromSelection ? FSelection.CenterPoint() : CenterPoint();
  // New objects stack above the selection's top object, or above the whole document's when nothing
  // is selected.
  const int topZOrder = fromSelection ? FSelection.TopZOrder() : FDrawList.TopZOrder();
  return AddPlaced(aDrawObjectClass, reference, topZOrder, bInternal);
}

TDrawObject* TCustomRuzozaDrawer::AddPlaced(TDrawObjectClass aDrawObjectClass, QPoint aReference,
                                            int aTopZOrder, bool bInternal) {
  if (!aDrawObjectClass) aDrawObjectClass = TDrawObject::StaticClass();
  // The object is created for this canvas and enters the list before Init runs.
  TDrawObject* item = FDrawList.Add(aDrawObjectClass->Create(this));
  item->FDrawer = this;
  item->Init();
  // This provisional stacking index, its position in the list, is replaced below once the
  // placement is known.
  item->ZOrder = FDrawList.Count() - 1;

  BeginUpdate(); // one repaint for the whole creation
  item->SetCenter(aReference.x(), aReference.y(), item->Width, item->Height);
  // INT_MAX stays INT_MAX because adding 1 would overflow; otherwise a top of 4 gives 5.
  item->ZOrder = aTopZOrder == INT_MAX ? INT_MAX : aTopZOrder + 1;
  item->LayerIndex = FEditingLayer;
  // Only objects added by the user while editing become the sole selection and fire FOnChange;
  // internal ones leave the selection alone.
  if (!bInternal && FEditing) {
    FSelection.Clear();
    FSelection.Add(item);
    FireChange();
  }
  EndUpdate();
  // Internal creation skips the repaint, because the file reader overwrites the fields afterwards.
  if (bInternal) return item;
  item->DoInvalidate();
  return item;
}

std::unique_ptr<TDrawObject> TCustomRuzozaDrawer::Remove(TDrawObject* Item) {
  if (!Item) return nullptr;
  // The object is unlinked before the list releases it, so neither the selection nor the hover or
  // focus pointers keep it.
  UnlinkItem(Item);
  std::unique_ptr<TDrawObject> result = FDrawList.Extract(Item);
  // An object that was not in the list gives nullptr, with no redraw and no event.
  if (!result) return nullptr;
  RequestFullRedraw();
  if (FEditing) FireEditing();
  return result;
}

void TCustomRuzozaDrawer::UnlinkItem(TDrawObject* aItem) {
  FSelection.Remove(aItem);
  if (FMouseItem == aItem) FMouseItem = nullptr;
  if (fOtherFocusedItem == aItem) fOtherFocusedItem = nullptr;
}

// The bulk-update bracket turns all these resets into a single repaint at EndUpdate.
void TCustomRuzozaDrawer::Clear() {
  BeginUpdate();
  FDescription.clear();
  FStoredVariables.clear();
  fApproval = {};
  fBackgroundImageName.clear();
  fBackgroundImageAlpha = 127;
  fOtherFocusedItem = nullptr;
  FMouseItem = nullptr;
  FSelection.Clear();
  FDrawList.Clear();
  FFontStyles.clear();
  // Passing false keeps the picture cache while fPreventImageBufferClearing is set.
  ClearImagesBuffer(false);
  FBufferRects.clear();
  FBufferPainted = false;
  EndUpdate();
}

// Normally one above the largest GroupIndex, so an empty document gets 1. Indices of 0 or less
// mean no group.
int TCustomRuzozaDrawer::GetNextGroupIndex() const {
  int top = 0;
  for (const TDrawObject* item : FDrawList) top = std::max(top, item->GroupIndex);
  if (top < INT_MAX) return top + 1;
  // The largest index is taken; hand out the smallest free one instead of overflowing.
  std::set<int> used;
  for (const TDrawObject* item : FDrawList)
    if (item->GroupIndex > 0) used.insert(item->GroupIndex);
  int result = 1;
  // The set iterates in ascending order, so the loop stops at the first gap: with groups {1, 2, 5,
  // INT_MAX} the result is 3.
  for (int index : used) {
    if (index != result) break;
    ++result;
  }
  return result;
}

QRect TCustomRuzozaDrawer::GroupItemsRect(int aGroupIndex) const {
  QRect result(0, 0, 0, 0);
  // Indices of 0 or less are not groups and give the empty rectangle.
  if (aGroupIndex <= 0) return result;
  for (const TDrawObject* item : FDrawList)
    if (item->GroupIndex == aGroupIndex)
      result = UnionRect(result, InflateRect(item->ScreenRect(), 8, 8));
  return result;
}

void TCustomRuzozaDrawer::InvalidateGroupItems(int aGroupIndex) {
  // Nothing is invalidated during a bulk update, because EndUpdate repaints everything anyway.
  if (IsUpdating() || aGroupIndex <= 0) return;
  const QRect r = GroupItemsRect(aGroupIndex);
  if (!RectIsEmpty(r)) Host().Invalidate(DocumentToWindow(r));
}

QRect TCustomRuzozaDrawer::DrawItemsRect(bool aVisibleOnly) const {
  QRect result(0, 0, 0, 0);
  for (const TDrawObject* item : FDrawList)
    if (!aVisibleOnly || item->Visible)
      result = UnionRect(result, InflateRect(item->ScreenRect(0, 0), 8, 8));
  return result;
}

// The midpoint of all objects' area at scroll (0, 0), grown by 8; Add centres new objects here
// when nothing is selected.
QPoint TCustomRuzozaDrawer::CenterPoint() const {
  const QRect r = DrawItemsRect(false);
  return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2);
}

void TCustomRuzozaDrawer::ProcessEx(const TDrawObjectFunction& aFunction) {
  // A snapshot, so the function may remove objects; removed ones are skipped.
  const std::vector<TDrawObject*> items(FDrawList.begin(), FDrawList.end());
  // The watch collects the objects removed from the list while the function runs.
  TDrawList::TRemovalWatch watch(FDrawList);
  std::unordered_set<const TDrawObject*> removed;
  for (TDrawObject* item : items) {
    if (removed.count(item)) continue;
    aFunction(item);
    // Objects removed during this call are skipped when their turn in the snapshot comes, so the
    // function never receives a destroyed object.
    for (const TDrawObject* gone : watch.TakeRemoved()) removed.insert(gone);
  }
  Invalidate();
}

void TCustomRuzozaDrawer::ProcessSelected(const TDrawObjectFunction& aFunction) {
  // Does nothing outside editing, not even the redraw or the event.
  if (!FEditing) return;
  const std::vector<TDrawObject*> items(FSelection.begin(), FSelection.end());
  for (TDrawObject* item : items)
    if (FSelection.Contains(item)) aFunction(item);
  RequestFullRedraw();
  FireEditing();
}

void TCustomRuzozaDrawer::UpdateTextObjects() {
  // Only objects with a non-blank primary or secondary caption are repainted.
  for (TDrawObject* item : FDrawList)
    if (!item->PrimaryCaption.trimmed().isEmpty() || !item->SecondaryCaption.trimmed().isEmpty())
      item->DoInvalidate();
}

TDrawObject* TCustomRuzozaDrawer::Find(int X, int Y) const {
  const QPoint p = ControlToDocument(X, Y);
  return FDrawList.Find(p.x(), p.y(), nullptr, false);
}

TDrawObject* TCustomRuzozaDrawer::FindFast(int X, int Y) const {
  const QPoint p = ControlToDocument(X, Y);
  return FDrawList.FindFast(p.x(), p.y());
}

// ---- class names in files ------------------------------------------------------------------

namespace {

// Holds the StaticClass function rather than its result, and each lookup calls it.
struct TClassName {
  TDrawObjectClass (*Class)();
  const char* Name;
};

const TClassName GenericClassNames[] = {
    {&TCell::StaticClass, "cell"},           {&TCellBorder::StaticClass, "cellBorder"},
    {&TFrame::StaticClass, "frame"},         {&TRectangle::StaticClass, "rectangle"},
    {&TTextObject::StaticClass, "text"},     {&TImageObject::StaticClass, "image"},
    {&TQrCodeObject::StaticClass, "qrcode"},
};

} // namespace

// Classes missing from the table are written as "drawitem".
QString TCustomRuzozaDrawer::DrawObjectClassName(TDrawObjectClass aClass) const {
  for (const TClassName& entry : GenericClassNames)
    if (entry.Class() == aClass) return QString::fromLatin1(entry.Name);
  return QStringLiteral("drawitem");
}

// An unknown name, "drawitem" included, reads back as a plain TDrawObject, so such a class does
// not survive a save and load.
TDrawObjectClass TCustomRuzozaDrawer::DrawObjectClassFromName(QStringView aName) const {
  const QStringView name = aName.trimmed();
  for (const TClassName& entry : GenericClassNames)
    if (name.compare(QLatin1StringView(entry.Name), Qt::CaseInsensitive) == 0) return entry.Class();
  return TDrawObject::StaticClass();
}

// ---- font styles -------------------------------------------------------------------------

const TFont* TCustomRuzozaDrawer::GetFontStyle(const QString& aName) const {
  // The comparator makes the lookup ignore case; a missing style gives nullptr.
  const auto it = FFontStyles.find(aName);
  return it == FFontStyles.end() ? nullptr : &it->second;
}

TFont* TCustomRuzozaDrawer::GetFontStyle(const QString& aName) {
  const auto it = FFontStyles.find(aName);
  return it == FFontStyles.end() ? nullptr : &it->second;
}

void TCustomRuzozaDrawer::SetFontStyle(const QString& aName, const TFont& Value) {
  // Blank names are ignored. Because keys compare without case, "Title" replaces an existing
  // "title" while the stored key keeps its first spelling.
  if (aName.trimmed().isEmpty()) return;
  FFontStyles[aName] = Value;
  RequestFullRedraw();
}

void TCustomRuzozaDrawer::ClearFontStyles() {
  if (FFontStyles.empty()) return;
  FFontStyles.clear();
  RequestFullRedraw();
}

void TCustomRuzozaDrawer::AssignFontStyles(const TCustomRuzozaDrawer& aDrawer) {
  // Copying from an empty source does not clear this canvas's own styles.
  if (&aDrawer == this || aDrawer.FFontStyles.empty()) return;
  FFontStyles = aDrawer.FFontStyles;
  RequestFullRedraw();
}

// ---- selection ---------------------------------------------------------------------------

void TCustomRuzozaDrawer::ChangeSelection(TDrawObject* aItem) {
  if (!FEditing || !FDrawList.Contains(aItem)) return;
  // The clicked object decides the direction, and its group follows. If it was unselected, every
  // member becomes selected, even a member that already was.
  const bool select = !FSelection.Contains(aItem);
  auto setState = [&](TDrawObject* aMember) {
    const bool isSelected = FSelection.Contains(aMember);
    if (select && !isSelected) FSelection.Add(aMember);
    if (!select && isSelected) FSelection.Remove(aMember);
    aMember->DoInvalidate();
  };
  setState(aItem);
  if (aItem->GroupIndex > 0)
    for (TDrawObject* member : FDrawList)
      if (member != aItem && member->GroupIndex == aItem->GroupIndex) setState(member);
  FireChange();
}

void TCustomRuzozaDrawer::SelectNone() {
  // Up to 8 objects are repainted one by one; a larger selection repaints the whole canvas.
  if (FSelection.Count() < 9) {
    const std::vector<TDrawObject*> items(FSelection.begin(), FSelection.end());
    FSelection.Clear();
    for (TDrawObject* item : items) item->DoInvalidate();
  } else {
    FSelection.Clear();
    Invalidate();
  }
  FireChange();
}

void TCustomRuzozaDrawer::SelectAll() {
  for (TDrawObject* item : FDrawList)
    if (!FSelection.Contains(item)) FSelection.Add(item);
  Invalidate();
}

// ---- editing state -----------------------------------------------------------------------

void TCustomRuzozaDrawer::SetEditing(bool Value) {
  IgnoreClicks(512); // the click that switched the mode is not an edit
  // IgnoreClicks runs even when the mode does not change.
  if (Value == FEditing) return;
  FEditing = Value;
  SelectNone();
}

void TCustomRuzozaDrawer::SetEditingLayer(int Value) {
  if (Value == FEditingLayer) return;
  FEditingLayer = Value;
  // Clearing the selection here stops selected objects of the old layer from staying editable.
  SelectNone();
  // The hovered object was picked under the previous layer; pick again at the
  // pointer, so a click right after the switch cannot take an object of another layer.
  if (FMousePosition && !FMouseDownPosition) {
    const QPoint pointer = *FMousePosition;
    FMousePosition.reset();
    SetMousePosition(pointer);
  }
  // The hovered object is dropped when it cannot be picked in the new layer.
  if (FMouseItem && !FDrawList.Pickable(FMouseItem, false)) SetMouseItem(nullptr);
  if (FEditing) {
    RequestFullRedraw();
    if (FOnEditingLayerChange) FOnEditingLayerChange(this);
  }
}

void TCustomRuzozaDrawer::SetMouseItem(TDrawObject* Value) {
  if (Value && !FDrawList.Contains(Value)) Value = nullptr; // only objects of this document
  if (Value == FMouseItem) return;
  TDrawObject* old = FMouseItem;
  FMouseItem = Value;
  // Both the previous and the new hovered object are repainted so their hover look updates.
  if (old) old->DoInvalidate();
  if (Value) Value->DoInvalidate();
}

void TCustomRuzozaDrawer::SetOtherFocusedItem(TDrawObject* Value) {
  if (Value && !FDrawList.Contains(Value)) Value = nullptr;
  if (Value == fOtherFocusedItem) return;
  TDrawObject* old = fOtherFocusedItem;
  fOtherFocusedItem = Value;
  if (old) old->DoInvalidate();
  if (Value) Value->DoInvalidate();
  // Unlike the hover change, a focus change also forces a full redraw.
  RequestFullRedraw();
}

void TCustomRuzozaDrawer::EndUpdate() {
  // An unmatched EndUpdate is ignored, so the count never drops below zero; only the last bracket
  // to close repaints.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) Invalidate();
}

// ---- view state --------------------------------------------------------------------------

void TCustomRuzozaDrawer::SetScroll(int aScrollLeft, int aScrollTop) {
  if (aScrollLeft == FScrollLeft && aScrollTop == FScrollTop) return;
  FScrollLeft = aScrollLeft;
  FScrollTop = aScrollTop;
  // The host is told the new position only when it actually changes.
  Host().ScrollTo(FScrollLeft, FScrollTop);
}

QPoint TCustomRuzozaDrawer::ScrollOffset() const {
  // An off-screen icon render draws at FIconShift instead of the scroll position.
  return FIconPainting ? FIconShift : QPoint(FScrollLeft, FScrollTop);
}

QPoint TCustomRuzozaDrawer::ControlToDocument(int X, int Y) const {
  if (!FFitToSize) return QPoint(X, Y);
  // When fitted, the point is scaled by the de-scale factors and rounded: with FdeScaleWidth 2.5,
  // X = 10 gives 25.
  return QPoint(Rnd(X * FdeScaleWidth), Rnd(Y * FdeScaleHeight));
}

QRect TCustomRuzozaDrawer::DocumentToWindow(const QRect& aRect) const {
  if (!FFitToSize) return aRect;
  // The corners are scaled separately and rounded, so the edges line up with neighbouring scaled
  // rectangles.
  return RectLTRB(Rnd(aRect.x() * FScaleWidth), Rnd(aRect.y() * FScaleHeight),
                  Rnd(RectRight(aRect) * FScaleWidth), Rnd(RectBottom(aRect) * FScaleHeight));
}

// ---- repainting --------------------------------------------------------------------------

void TCustomRuzozaDrawer::Invalidate() {
  if (!IsUpdating()) Host().InvalidateAll();
}

void TCustomRuzozaDrawer::RequestFullRedraw() {
  // An empty FBufferRects means everything must be drawn again.
  FBufferRects.clear();
  FBufferPainted = false;
  Invalidate();
}

void TCustomRuzozaDrawer::InvalidateItem(TDrawObject* aItem, bool bEditInvalidating) {
  // Nothing happens for a null object, a host that is not live, or during a bulk update.
  if (!aItem || !Host().IsLive() || IsUpdating()) return;
  // Outside editing, the object's area is repainted only when bEditInvalidating asks for it.
  const bool repaint = bEditInvalidating || FEditing;
  if (repaint) FBufferPainted = false;
  // A grouped object repaints its whole group's rectangle instead of its own.
  if (aItem->GroupIndex > 0) {
    if (repaint) InvalidateGroupItems(aItem->GroupIndex);
  } else if (repaint) {
    QRect area = DocumentToWindow(aItem->GetInvalidateRect());
    if (bEditInvalidating || FFitToSize) area = InflateRect(area, 8, 8);
    // Selected objects get 24 more on each side.
    if (FSelection.Contains(aItem)) area = InflateRect(area, 24, 24);
    Host().Invalidate(area);
  }
  // The dirty-rectangle bookkeeping below is done only for an edit while editing.
  if (!(bEditInvalidating && FEditing)) return;

  // The margin grows with the grid: with a 5 x 5 grid the union is grown by 13 on each side.
  const QRect dirty = InflateRect(UnionRect(aItem->DrawRectangle(), aItem->ContentRectangle()),
                                  8 + fGridWidth, 8 + fGridHeight);
  // An identical rectangle is not recorded twice.
  if (!FBufferRects.contains(dirty)) FBufferRects.append(dirty);
  const QRect window = DocumentToWindow(dirty);
  Host().Invalidate(window);
  const QRect own = DocumentToWindow(aItem->DrawRectangle());
  Host().Invalidate(own);
  // Strips along the object's edges, where the guide lines run.
  const QSize client = Host().ClientSize();
  // Strips 8 pixels wide, centred on each vertical and horizontal edge and spanning the whole
  // client.
  for (int x : {own.x(), RectRight(own)}) Host().Invalidate(QRect(x - 4, 0, 8, client.height()));
  for (int y : {own.y(), RectBottom(own)}) Host().Invalidate(QRect(0, y - 4, client.width(), 8));
  FireEditing();
}

void TCustomRuzozaDrawer::FireEditing() {
  if (FOnEditing) FOnEditing(this);
}

void TCustomRuzozaDrawer::FireChange() {
  if (FOnChange) FOnChange(this);
}

// ---- placeholders and picture cache --------------------------------------------------------

QString TCustomRuzozaDrawer::EqualizeTextValue(TDrawObject*, QStringView aText) const {
  // The object is not used: placeholders are filled from FTextVariables only.
  return ::EqualizeTextValue(FTextVariables, aText);
}

void TCustomRuzozaDrawer::ClearImagesBuffer(bool bForced) {
  // While clearing is prevented, only bForced empties the cache.
  if (fPreventImageBufferClearing && !bForced) return;
  FImagesBuffer.clear();
}
