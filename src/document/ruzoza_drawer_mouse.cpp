// Mouse editing on the canvas: hovering, selecting by click and rubber band,
// dragging and resizing the selection with grid and edge snapping, panning and
// the wheel.
//
// Positions are document units (control points converted by ControlToDocument).
// A handled mouse action makes the canvas ignore clicks for a short while, so
// that one physical click is not processed twice by press and release.
#include "document/ruzoza_drawer.h"

#include "base/rounding.h"
#include "document/text_object.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// After IgnoreClicks(kClickIgnoreMs), ClicksIgnored stays true for this many milliseconds.
constexpr int kClickIgnoreMs = 200;
// A release closer than this to the press (on both axes) is a click.
constexpr int kClickDistance = 8;
// A drag with Shift or Alt locks to its axis after this much movement.
constexpr int kAxisLockDistance = 20;
// Resized edges snap to other objects' edges this close.
constexpr double kEdgeSnapDistance = 5;
// The rubber band must be at least this many window pixels wide and high.
constexpr int kMinBandPixels = 8;

// Integer division truncates toward zero: with grid 5, 13 gives 10 and -13 gives -10. A grid of 0
// or less leaves the value as it is.
int TruncToGrid(int aValue, int aGrid) {
  return aGrid > 0 ? aValue / aGrid * aGrid : aValue;
}

// The test is strict on both axes: a distance of 7 counts as near, and 8 does not.
bool Near(const QPoint& a, const QPoint& b) {
  return std::abs(a.x() - b.x()) < kClickDistance && std::abs(a.y() - b.y()) < kClickDistance;
}

// The value is clamped to half the int range before rounding, so huge products such as 1e12 become
// INT_MAX / 2 and later integer sums stay in range.
int ClampToInt(double aValue) {
  return Rnd(std::clamp(aValue, double(INT_MIN / 2), double(INT_MAX / 2)));
}

} // namespace

// ---- clock and small helpers ----------------------------------------------------------------

qint64 TCustomRuzozaDrawer::GetTickCount() const {
  using namespace std::chrono;
  // A steady clock keeps the ignore window free of wall-clock adjustments.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TCustomRuzozaDrawer::IgnoreClicks(int aMilliseconds) {
  // FMouseProcessed holds a deadline. Each call replaces it, even with an earlier one.
  FMouseProcessed = GetTickCount() + aMilliseconds;
}

bool TCustomRuzozaDrawer::ClicksIgnored() const {
  return GetTickCount() < FMouseProcessed;
}

QPoint TCustomRuzozaDrawer::SnapPoint(const QPoint& aPoint) const {
  // Points are truncated to the grid only while grid snapping is on.
  if (!fSnapGrid) return aPoint;
  return QPoint(TruncToGrid(aPoint.x(), fGridWidth), TruncToGrid(aPoint.y(), fGridHeight));
}

void TCustomRuzozaDrawer::SnapToGrid(bool bEnabled, int aGridWidth, int aGridHeight) {
  fSnapGrid = true;
  // A grid size falls back to 5 when bEnabled is false or the given size is not positive.
  fGridWidth = bEnabled && aGridWidth > 0 ? aGridWidth : 5;
  fGridHeight = bEnabled && aGridHeight > 0 ? aGridHeight : 5;
}

void TCustomRuzozaDrawer::SetDisplayEditing1Lines(bool Value) {
  FDisplayEditing1Lines = Value;
  // Invalidate makes the canvas repaint so the change shows.
  Invalidate();
}

void TCustomRuzozaDrawer::SetDisplayEditing2Lines(bool Value) {
  FDisplayEditing2Lines = Value;
  Invalidate();
}

QRect TCustomRuzozaDrawer::SelectionRect() const {
  // The rectangle is normalised from two corners given in either order: start (50,40) and end
  // (10,90) give left 10, top 40, right 50, bottom 90. It is empty while either corner is unset.
  if (!FSelectionStart || !FSelectionEnd) return QRect();
  const QPoint a = *FSelectionStart, b = *FSelectionEnd;
  return RectLTRB(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                  std::max(a.y(), b.y()));
}

void TCustomRuzozaDrawer::ResetSelectionRect() {
  FSelectionStart.reset();
  FSelectionEnd.reset();
}

bool TCustomRuzozaDrawer::HasSelectionRect() const {
  const QRect r = SelectionRect();
  return r.width() >= 1 && r.height() >= 1;
}

void TCustomRuzozaDrawer::InvalidateSelectionRect() {
  const QRect r = SelectionRect();
  // The window rectangle is grown by 2 pixels so that the frame drawn on its border is erased as
  // well.
  if (FSelectionStart) Host().Invalidate(InflateRect(DocumentToWindow(r), 2, 2));
}

void TCustomRuzozaDrawer::SetMouseIsDown(bool Value) {
  // Every press or release starts a new ignore window. A press remembers the current hover
  // position, or the origin if none is known yet.
  IgnoreClicks(kClickIgnoreMs);
  if (Value)
    FMouseDownPosition = FMousePosition.value_or(QPoint());
  else
    FMouseDownPosition.reset();
}

double TCustomRuzozaDrawer::MouseDistance() const {
  // This is the straight-line distance from the press: a move of (3,4) gives 5. It is 0 when
  // either position is unknown.
  if (!FMouseDownPosition || !FMousePosition) return 0;
  const QPoint d = *FMousePosition - *FMouseDownPosition;
  return std::hypot(double(d.x()), double(d.y()));
}

bool TCustomRuzozaDrawer::IsDragging() const {
  if (!FMouseDownPosition || !FMouseFirstPosition || !FMousePosition) return false;
  const QPoint d = *FMousePosition - *FMouseFirstPosition;
  // A drag is counted once the larger axis movement from the first position, times FScaleRatio,
  // exceeds 2: at ratio 1, 3 units drags and 2 does not.
  return std::max(std::abs(d.x()), std::abs(d.y())) * FScaleRatio > 2;
}

QRect TCustomRuzozaDrawer::SelectionScreenRect() const {
  // The union of the visible selected items' screen rectangles at offset (0,0). An empty selection
  // leaves (0,0,0,0).
  QRect result(0, 0, 0, 0);
  for (const TDrawObject* item : FSelection)
    if (item->Visible) result = UnionRect(result, item->ScreenRect(0, 0));
  return result;
}

void TCustomRuzozaDrawer::SelectOnly(TDrawObject* aItem) {
  // The old selection is cleared first, so that aItem (with whatever ChangeSelection adds) becomes
  // the whole selection.
  if (FSelection.Count() > 0) SelectNone();
  ChangeSelection(aItem);
}

void TCustomRuzozaDrawer::ScrollIntoView() {
  if (!Host().IsLive()) return;
  const QSize client = Host().ClientSize();
  const QPoint center = CenterPoint();
  // The client size is turned into document units by the de-scale factors, and the view is
  // scrolled so that CenterPoint sits mid-client.
  SetScroll(center.x() - Rnd(client.width() * FdeScaleWidth / 2),
            center.y() - Rnd(client.height() * FdeScaleHeight / 2));
}

// The document-unit bounds of the visible selected items, used as the starting rectangle and
// current rectangle when resizing with proportions kept. The result is a null rectangle when no
// item is visible.
QRectF TCustomRuzozaDrawer::SelectionItemsRect() const {
  QRectF result;
  for (const TDrawObject* item : FSelection)
    if (item->Visible) result |= QRectF(item->X, item->Y, item->Width, item->Height);
  return result;
}

// ---- hovering --------------------------------------------------------------------------------

void TCustomRuzozaDrawer::SetMousePosition(const QPoint& Value) {
  // An unchanged position returns early, so hover, cursor and resize zone are recomputed only on
  // real movement.
  if (FMousePosition == Value) return;
  FMousePosition = Value;
  if (FMouseDownPosition) return; // a drag keeps its object and cursor

  // A selected object under the mouse, in hit order.
  TDrawObject* selectedHit = nullptr;
  // Selected objects are tested first, so that a selected object lying under others still gets its
  // handles. HitOrderLess picks the winner among several hits.
  for (TDrawObject* item : FSelection)
    if (item->TestMouse(Value) || RectContains(item->ContentRectangle(), Value.x(), Value.y()))
      if (!selectedHit || TDrawList::HitOrderLess(item, selectedHit)) selectedHit = item;

  TDrawObject* hovered = nullptr;
  TDrawerCursor cursor = TDrawerCursor::Default;
  // Resize zones are numbered like a numeric keypad: 7, 9, 1 and 3 are the top-left, top-right,
  // bottom-left and bottom-right corners, 4 and 6 the left and right sides, 8 and 2 the top and
  // bottom, and 0 means no zone.
  int resize = 0;
  if (selectedHit) {
    hovered = selectedHit;
    // Zones are measured against the whole selection's bounds, with the scrolled pointer position
    // and a tolerance of 8 units scaled by FdeScaleRatio. Example: left 100 and b 8 make x 95 near
    // the left, which is zone 4 if y lies clear of the corners.
    const QRect r = SelectionScreenRect();
    const QPoint scroll = ScrollOffset();
    const int x = Value.x() + scroll.x(), y = Value.y() + scroll.y();
    const int b = Rnd(8 * FdeScaleRatio);
    const int left = r.x(), right = RectRight(r), top = r.y(), bottom = RectBottom(r);
    const bool nearLeft = std::abs(x - left) <= b, nearRight = std::abs(x - right) <= b;
    const bool nearTop = std::abs(y - top) <= b, nearBottom = std::abs(y - bottom) <= b;
    // The corners where the selection marks sit resize both sides.
    if (nearTop && nearLeft)
      resize = 7;
    else if (nearTop && nearRight)
      resize = 9;
    else if (nearBottom && nearLeft)
      resize = 1;
    else if (nearBottom && nearRight)
      resize = 3;
    else if (y > top + b && y < bottom - b && nearLeft)
      resize = 4;
    else if (y > top + b && y < bottom - b && nearRight)
      resize = 6;
    else if (x > left + b && x < right - b && nearTop)
      resize = 8;
    else if (x > left + b && x < right - b && nearBottom)
      resize = 2;
    switch (resize) {
    case 4:
    case 6:
      cursor = TDrawerCursor::SizeWE;
      break;
    case 2:
    case 8:
      cursor = TDrawerCursor::SizeNS;
      break;
    case 7:
    case 3:
      cursor = TDrawerCursor::SizeNWSE;
      break;
    case 9:
    case 1:
      cursor = TDrawerCursor::SizeNESW;
      break;
    default:
      if (FEditing) cursor = TDrawerCursor::Hand;
      break;
    }
  } else if (FEditing || !FFitToSize) {
    // When no selected object is hit, the hovered object is searched in the draw list only while
    // editing or when not fitted to size.
    hovered = FDrawList.Find(Value.x(), Value.y(), nullptr, false);
  }
  // The cursor and zone are stored so that MouseDown and MouseMove act on what was hovered before
  // the press.
  FMouseDownCursor = cursor;
  FMouseDownResize = resize;
  Host().SetCursor(cursor);

  // Hover stays the same during a move that changed objects, and in fit-to-size view mode.
  if (FAnyItemsMoved || (FFitToSize && !FEditing)) return;
  if (hovered != FMouseItem) {
    SetMouseItem(hovered);
    if (FMouseItem) FLastMousePosition = FMouseItem->Center();
  }
}

// ---- pointer events ------------------------------------------------------------------------

void TCustomRuzozaDrawer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The right button is ignored here, on press and on release.
  if (Button == TMouseButton::mbRight) return;
  // The previous band area is invalidated before it is reset, so that its frame gets erased.
  if (FSelectionStart) InvalidateSelectionRect();
  ResetSelectionRect();
  FMouseScrolling.reset();
  FMouseFirstPosition.reset();
  FMouseDownHandled = false;
  // Outside editing, a press only clears drag, pan and band state.
  if (!FEditing) return;

  // A press without a move before it (touch) still hovers what it presses on.
  const QPoint raw = ControlToDocument(X, Y);
  if (!FMouseDownPosition) SetMousePosition(raw);
  const QPoint p = SnapPoint(raw);
  // The middle button starts panning from the pressed point, and MouseMove scrolls from there.
  if (Button == TMouseButton::mbMiddle) {
    FMouseScrolling = p;
    return;
  }
  FAnyItemsMoved = false;
  // A press inside the ignore window does nothing more.
  if (ClicksIgnored()) return;

  TDrawObject* hovered = FMouseItem;
  TDrawObject* selectedHit = nullptr;
  for (TDrawObject* item : FSelection)
    if (item->TestMouse(raw) || RectContains(item->ContentRectangle(), raw.x(), raw.y()))
      if (!selectedHit || TDrawList::HitOrderLess(item, selectedHit)) selectedHit = item;

  if (selectedHit) {
    // Shift on an edge or corner of the selection is a resize that keeps the
    // proportions, not a change of the selection.
    const bool resizing = FMouseDownResize != 0 && (Shift & ssCtrl) == 0;
    if (HasShiftOrCtrl(Shift) && !resizing) {
      ChangeSelection(selectedHit);
      IgnoreClicks(kClickIgnoreMs);
      // The band is also anchored here, so a following drag without movement of objects extends
      // it.
      FSelectionStart = FSelectionEnd = p;
      FMouseDownHandled = true;
    } else if (hovered) {
      // The press on a hovered selected object starts a move or resize from the snapped point,
      // with no axis lock decided yet.
      FMouseDownPosition = p;
      FMousePosition = p;
      FMouseDefinedMovingStyle = msUnknown;
    } else {
      // A press on a selected object with no hover pans the view.
      FMouseScrolling = p;
    }
    return;
  }
  // With nothing selected, one press on a hovered object selects it and starts dragging it.
  if (FSelection.IsEmpty() && hovered) {
    IgnoreClicks(kClickIgnoreMs);
    SelectOnly(hovered);
    FMouseDownPosition = p;
    FMousePosition = p;
    FMouseDefinedMovingStyle = msUnknown;
    FMouseDownHandled = true;
    Invalidate();
    return;
  }
  // Any other press starts a rubber band. FMouseDownPosition is cleared so that MouseMove takes
  // the band branch.
  FSelectionStart = FSelectionEnd = p;
  FMouseDownPosition.reset();
  FMouseDefinedMovingStyle = msUnknown;
}

void TCustomRuzozaDrawer::MouseMove(TShiftState Shift, int X, int Y) {
  const QPoint raw = ControlToDocument(X, Y);
  SetMousePosition(raw);

  if (FMouseScrolling) {
    // The pan factor is 4 units scaled and truncated, and the anchor moves with the pointer: at
    // ratio 1 a move of 3 to the right scrolls 12.
    const int factor = int(4 * FdeScaleRatio);
    const QPoint d = raw - *FMouseScrolling;
    SetScroll(FScrollLeft + factor * d.x(), FScrollTop + factor * d.y());
    FMouseScrolling = raw;
    return;
  }

  if (FMouseDownPosition) {
    IgnoreClicks(kClickIgnoreMs);
    // The axis lock measures from where the drag began.
    if (!FMouseFirstPosition) {
      // The first move of a drag records where it began and the selection bounds, for the axis
      // lock and for resizing with proportions kept.
      FMouseFirstPosition = *FMouseDownPosition;
      FResizeStartRect = SelectionItemsRect();
    }
    const QPoint p = SnapPoint(raw);
    const QPoint start = *FMouseDownPosition;
    // The zone is the one stored by SetMousePosition before the press, since hovering is frozen
    // while the button is down.
    if (FMouseDownResize != 0) {
      ResizeByMouse(Shift, p);
      return;
    }
    // The deltas are measured from the last handled position, which is moved to p at the end, so
    // each move applies only its own step.
    int dx = p.x() - start.x(), dy = p.y() - start.y();
    // With Shift or Alt, the smaller axis is zeroed on each move until the larger total passes
    // kAxisLockDistance; then the axis stays locked. Example: a total of (25,10) locks
    // horizontally.
    if (Shift & (ssAlt | ssShift)) {
      if (FMouseDefinedMovingStyle == msHorizontal) {
        dy = 0;
      } else if (FMouseDefinedMovingStyle == msVertical) {
        dx = 0;
      } else {
        const int totalX = std::abs(p.x() - FMouseFirstPosition->x());
        const int totalY = std::abs(p.y() - FMouseFirstPosition->y());
        if (totalX >= totalY) {
          dy = 0;
          if (totalX > kAxisLockDistance) FMouseDefinedMovingStyle = msHorizontal;
        } else {
          dx = 0;
          if (totalY > kAxisLockDistance) FMouseDefinedMovingStyle = msVertical;
        }
      }
    }
    if (fSnapGrid) {
      // With grid 5, a step of 7 becomes 5 and a step of -3 becomes 0.
      dx = TruncToGrid(dx, fGridWidth);
      dy = TruncToGrid(dy, fGridHeight);
    }
    if (dx != 0 || dy != 0) {
      // Objects move only when a step is left after snapping, and each real move renews the ignore
      // window.
      MoveSelectedItems(dx, dy);
      IgnoreClicks(kClickIgnoreMs);
    }
    FMouseDownPosition = p;
    return;
  }

  if (FSelectionStart) {
    // The band's end is updated only outside the ignore window; both the old and new areas are
    // repainted.
    if (!ClicksIgnored()) {
      InvalidateSelectionRect();
      FSelectionEnd = raw;
      InvalidateSelectionRect();
    }
    // Extending a band without Shift or Ctrl drops the current selection.
    if (!HasShiftOrCtrl(Shift) && !FSelection.IsEmpty()) SelectNone();
  }
}

void TCustomRuzozaDrawer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == TMouseButton::mbRight) return;
  const QPoint raw = ControlToDocument(X, Y);
  // Click handling runs only for the left button while editing, when MouseDown did not already
  // handle the press, and outside the ignore window.
  if (FEditing && Button == TMouseButton::mbLeft && !FMouseDownHandled && !ClicksIgnored()) {
    bool took = false;
    // The band is finished first. When it took objects, the release is not also a click.
    if (FSelectionStart) {
      InvalidateSelectionRect();
      FSelectionEnd = raw;
      took = TakeRubberBand(Shift);
    }
    // A release after the drag moved something is the end of that drag, not a click.
    const bool click = !took && !FAnyItemsMoved &&
                       ((FMouseDownPosition && Near(raw, *FMouseDownPosition)) ||
                        (FSelectionStart && Near(raw, *FSelectionStart)));
    if (click) {
      const bool toggle = HasShiftOrCtrl(Shift);
      // With Shift or Ctrl a click toggles the object, and otherwise it replaces the selection.
      auto pick = [&](TDrawObject* aItem) { toggle ? ChangeSelection(aItem) : SelectOnly(aItem); };
      if (TDrawObject* hovered = FMouseItem) {
        // A click on an unselected hovered object selects it. On a selected one, the next stacked
        // object below the point is picked.
        if (!Selected(hovered)) {
          pick(hovered);
        } else if (TDrawObject* next = FDrawList.FindNext(raw.x(), raw.y(), hovered, false)) {
          // Repeated clicks step down through stacked objects.
          pick(next);
          SetMouseItem(next);
          FLastMousePosition = next->Center();
        }
      } else if (!FSelection.IsEmpty()) {
        // A click on empty space clears the selection.
        SelectNone();
      }
      IgnoreClicks(kClickIgnoreMs);
    }
  }
  // Drag, pan and band state are cleared after every release that is not the right button.
  FMouseDownPosition.reset();
  FMouseScrolling.reset();
  FMouseFirstPosition.reset();
  FMouseDefinedMovingStyle = msUnknown;
  if (FEditing && FSelectionStart) InvalidateSelectionRect();
  ResetSelectionRect();
  FAnyItemsMoved = false;
  FMouseDownHandled = false;
}

void TCustomRuzozaDrawer::MouseLeave() {
  // Forgetting the position makes the next SetMousePosition recompute hover and cursor.
  FMousePosition.reset();
  FMouseDownPosition.reset();
  FMouseScrolling.reset();
  FMouseDefinedMovingStyle = msUnknown;
}

bool TCustomRuzozaDrawer::TakeRubberBand(TShiftState Shift) {
  // The band size is checked in window pixels, so the 8-pixel minimum holds at any zoom.
  const QRect band = DocumentToWindow(SelectionRect());
  if (band.width() < kMinBandPixels || band.height() < kMinBandPixels) return false;
  // When neither FEditingLayer nor FEditingLayerRequired fixes the layer, the first object taken
  // fixes it, so a band only takes objects of one layer.
  bool layerFixed = FEditingLayer != 0 || FEditingLayerRequired;
  int layer = FEditingLayer;
  std::vector<TDrawObject*> taken;
  std::set<int> groups;
  for (TDrawObject* item : FDrawList) {
    // Objects on negative layers are never taken.
    if (item->LayerIndex < 0 || (layerFixed && item->LayerIndex != layer)) continue;
    const QRect r = DocumentToWindow(item->DrawRectangle());
    // Only objects whose draw rectangle lies wholly inside the band are taken.
    if (r.x() < band.x() || r.y() < band.y() || RectRight(r) > RectRight(band) ||
        RectBottom(r) > RectBottom(band))
      continue;
    // Only the first member of each group is kept.
    if (item->GroupIndex > 0 && !groups.insert(item->GroupIndex).second) continue;
    if (!layerFixed) {
      layer = item->LayerIndex;
      layerFixed = true;
    }
    taken.push_back(item);
  }
  if (taken.empty()) return false;
  // Without Shift or Ctrl the band replaces the selection; with them it adds to it.
  if (!HasShiftOrCtrl(Shift) && !FSelection.IsEmpty()) SelectNone();
  // ChangeSelection brings the rest of each taken object's group along.
  for (TDrawObject* item : taken) ChangeSelection(item);
  return true;
}

bool TCustomRuzozaDrawer::MouseWheel(bool bWheelUp, TShiftState Shift) {
  // False means the wheel was not used (not editing or no focus). True consumes it, even with an
  // empty selection.
  if (!FEditing || !Host().HasFocus()) return false;
  if (FSelection.IsEmpty()) return true;
  const std::vector<TDrawObject*> items(FSelection.begin(), FSelection.end());
  for (TDrawObject* item : items) {
    if (Shift & ssCtrl) {
      // Ctrl scales each object about its centre by 2.5%: a width of 200 becomes 205 on wheel up
      // and 195 on wheel down.
      const double factor = bWheelUp ? 1.025 : 0.975;
      item->SetCenter(item->X + item->Width / 2, item->Y + item->Height / 2,
                      ClampToInt(item->Width * factor), ClampToInt(item->Height * factor));
    } else if (Shift & ssShift) {
      // Shift steps ZOrder by one, stopping at the int limits.
      if (bWheelUp && item->ZOrder < INT_MAX) ++item->ZOrder;
      if (!bWheelUp && item->ZOrder > INT_MIN) --item->ZOrder;
    } else if (InheritsFrom(item->ClassType(), TCellBorder::StaticClass())) {
      // A cell border's OutSize scales by a quarter: 4 becomes 5 up or 3 down.
      item->OutSize = ClampToInt(item->OutSize * (bWheelUp ? 1.25 : 0.75));
    } else {
      // Without a modifier, OutSize steps by 2 for rectangles and by 1 for other objects.
      const int step = InheritsFrom(item->ClassType(), TRectangle::StaticClass()) ? 2 : 1;
      item->OutSize = ClampToInt(double(item->OutSize) + (bWheelUp ? step : -step));
    }
  }
  RequestFullRedraw();
  FireEditing();
  return true;
}

// ---- resizing with the mouse ------------------------------------------------------------------

void TCustomRuzozaDrawer::ResizeByMouse(TShiftState Shift, const QPoint& p) {
  const int zone = FMouseDownResize;
  // The keypad-like zone number becomes the set of edges being dragged.
  const bool left = zone == 1 || zone == 4 || zone == 7;
  const bool right = zone == 3 || zone == 6 || zone == 9;
  const bool top = zone == 7 || zone == 8 || zone == 9;
  const bool bottom = zone == 1 || zone == 2 || zone == 3;
  bool acted = false;
  // Proportions are kept only for a corner with Shift, and only when the starting bounds are not
  // empty, which also keeps the scale division from dividing by zero.
  if ((left || right) && (top || bottom) && (Shift & ssShift) && !FResizeStartRect.isEmpty()) {
    acted = ResizeKeepingProportions(p, left, top);
  } else {
    const QPoint start = *FMouseDownPosition;
    // Only the axes of the dragged edges change; each delta goes to the left or right and top or
    // bottom edge as the zone says.
    int dx = left || right ? p.x() - start.x() : 0;
    int dy = top || bottom ? p.y() - start.y() : 0;
    if (fSnapGrid) {
      dx = TruncToGrid(dx, fGridWidth);
      dy = TruncToGrid(dy, fGridHeight);
    }
    acted = ResizeSelectedItems(left ? dx : 0, top ? dy : 0, right ? dx : 0, bottom ? dy : 0);
  }
  // The reference point moves only when ResizeSelectedItems reports work, which is false only for
  // an empty selection.
  if (acted) {
    IgnoreClicks(kClickIgnoreMs);
    FMouseDownPosition = p;
  }
}

bool TCustomRuzozaDrawer::ResizeKeepingProportions(const QPoint& p, bool bLeft, bool bTop) {
  // The corner opposite the dragged one stays; the selection takes the
  // proportions it had when the drag began, as large as the larger of the two
  // sizes the pointer asks for. Sizes are whole units.
  const QRectF start = FResizeStartRect;
  // The total is taken from the first position, so the target is worked out afresh from the start
  // bounds on every move.
  const QPoint total = p - FMouseFirstPosition.value_or(p);
  const double anchorX = bLeft ? start.right() : start.left();
  const double anchorY = bTop ? start.bottom() : start.top();
  const double cornerX = (bLeft ? start.left() : start.right()) + total.x();
  const double cornerY = (bTop ? start.top() : start.bottom()) + total.y();
  const double askedWidth = bLeft ? anchorX - cornerX : cornerX - anchorX;
  const double askedHeight = bTop ? anchorY - cornerY : cornerY - anchorY;
  // Example: the start is (0,0) 100x50 and the bottom-right corner is dragged by (20,30). The
  // asked size is 120x80, the scale is max(1.2, 1.6) = 1.6, and the target is (0,0) 160x80.
  const double scale = std::max(askedWidth / start.width(), askedHeight / start.height());
  const double width = std::max(1, ClampToInt(start.width() * scale));
  const double height = std::max(1, ClampToInt(start.height() * scale));
  const QRectF target(bLeft ? anchorX - width : anchorX, bTop ? anchorY - height : anchorY, width,
                      height);
  // ResizeSelectedItems takes relative edge changes, so the target is turned into deltas against
  // the current bounds.
  const QRectF now = SelectionItemsRect();
  auto delta = [](double aTo, double aFrom) {
    const double d = aTo - aFrom;
    // Tiny floating differences become an exact 0, so an edge that does not move stays untouched.
    return std::fabs(d) < 1e-9 ? 0.0 : d;
  };
  // Snapping one edge to a neighbour would spoil the proportions.
  return ResizeSelectedItems(delta(target.left(), now.left()), delta(target.top(), now.top()),
                             delta(target.right(), now.right()),
                             delta(target.bottom(), now.bottom()), false);
}

// ---- moving and resizing --------------------------------------------------------------------

bool TCustomRuzozaDrawer::MoveSelectedItems(double aMoveX, double aMoveY) {
  if (FSelection.IsEmpty()) return false;
  // A zero move succeeds without marking anything moved.
  if (aMoveX == 0 && aMoveY == 0) return true;
  // FAnyItemsMoved keeps the release from counting as a click and keeps hovering frozen.
  FAnyItemsMoved = true;
  const std::vector<TDrawObject*> items(FSelection.begin(), FSelection.end());
  for (TDrawObject* item : items) {
    // Edit repaints, so only the old and new areas are redrawn.
    item->DoInvalidate(true);
    item->Move(aMoveX, aMoveY);
    item->DoInvalidate(true);
  }
  return true;
}

namespace {

// The first other object's near or far edge within the snap distance of aEdge.
template <class TNear, class TFar>
std::optional<double> SnapEdge(const TDrawList& aList, const TDrawObject* aItem, double aEdge,
                               TNear aNearEdge, TFar aFarEdge) {
  for (const TDrawObject* other : aList) {
    // Objects are checked in list order, and the first one on the same layer with its near or far
    // edge within 5 units wins; the near edge is checked before the far edge.
    if (other == aItem || other->LayerIndex != aItem->LayerIndex) continue;
    if (std::fabs(aNearEdge(other) - aEdge) <= kEdgeSnapDistance) return aNearEdge(other);
    if (std::fabs(aFarEdge(other) - aEdge) <= kEdgeSnapDistance) return aFarEdge(other);
  }
  return std::nullopt;
}

} // namespace

bool TCustomRuzozaDrawer::ResizeSelectedItems(double aSizeLeft, double aSizeTop, double aSizeRight,
                                              double aSizeBottom, bool bSnapEdges) {
  if (FSelection.IsEmpty()) return false;
  // All-zero deltas succeed without touching any object.
  if (aSizeLeft == 0 && aSizeTop == 0 && aSizeRight == 0 && aSizeBottom == 0) return true;
  FAnyItemsMoved = true;
  auto left = [](const TDrawObject* o) { return o->X; };
  auto right = [](const TDrawObject* o) { return o->GetRight(); };
  auto top = [](const TDrawObject* o) { return o->Y; };
  auto bottom = [](const TDrawObject* o) { return o->GetBottom(); };
  const std::vector<TDrawObject*> items(FSelection.begin(), FSelection.end());
  for (TDrawObject* item : items) {
    item->DoInvalidate(true);
    // The left and top deltas move the edge while changing the size by the same amount, so the
    // opposite edge stays: X 10 and width 50 with left 5 give X 15 and width 45, and the right
    // edge stays at 60.
    item->Width -= aSizeLeft;
    item->X += aSizeLeft;
    item->Height -= aSizeTop;
    item->Y += aSizeTop;
    // The right and bottom deltas add to the size, and fabs keeps the result non-negative: a width
    // of 45 with a right delta of -60 gives 15.
    item->Width = std::fabs(item->Width + aSizeRight);
    item->Height = std::fabs(item->Height + aSizeBottom);
    // The path that keeps proportions skips snapping and just repaints.
    if (!bSnapEdges) {
      item->DoInvalidate(true);
      continue;
    }
    // A snapped edge moves alone; the opposite edge stays where it is. Only
    // the edges being dragged snap.
    if (const auto v =
            aSizeLeft != 0 ? SnapEdge(FDrawList, item, item->X, left, right) : std::nullopt) {
      // Width is taken from GetRight before X changes, so the right edge holds: with the right
      // edge at 60 and a snap to 12, the width becomes 48 and X becomes 12.
      item->Width = item->GetRight() - *v;
      item->X = *v;
    }
    if (const auto v = aSizeRight != 0 ? SnapEdge(FDrawList, item, item->GetRight(), left, right)
                                       : std::nullopt)
      item->SetRight(*v);
    if (const auto v =
            aSizeTop != 0 ? SnapEdge(FDrawList, item, item->Y, top, bottom) : std::nullopt) {
      // As for the left edge: Height is taken from GetBottom before Y changes, so the bottom edge
      // holds.
      item->Height = item->GetBottom() - *v;
      item->Y = *v;
    }
    if (const auto v = aSizeBottom != 0 ? SnapEdge(FDrawList, item, item->GetBottom(), top, bottom)
                                        : std::nullopt)
      item->SetBottom(*v);
    // The second invalidation repaints the object's new area.
    item->DoInvalidate(true);
  }
  return true;
}
