// What mouse editing draws over the canvas: the selection marks (into the
// sheet buffer, document units) and the guides and rubber band (over the
// window picture, window coordinates).
#include "document/ruzoza_drawer.h"

#include "base/rounding.h"
#include "document/frame.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"

#include <QFont>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The highlight colour of the window system; the model has no palette to ask.
constexpr TColor32 kHighlight = Color32(0x33, 0x99, 0xFF);
// Layout guide colour, used for the fixed guide rectangles, the client centre line and the focused
// object's centre lines.
constexpr TColor32 kLayoutGuide = Color32(240, 240, 240);
// The edge colours are picked by edgeColor in DrawEditingOverlay: kEdgeAligned when another edge
// on the same layer is within 1 unit, kEdgeNear within 5 units, otherwise kEdgeFree.
constexpr TColor32 kEdgeAligned = Color32(128, 223, 240);
constexpr TColor32 kEdgeNear = Color32(255, 96, 160);
constexpr TColor32 kEdgeFree = Color32(224, 224, 224);
constexpr TColor32 kFocusUnfocused = Color32(255, 222, 104);
constexpr TColor32 kLayerMate = Color32(255, 220, 79);
constexpr TColor32 kPositionText = 0x7F7F7F7Fu;

// Positions are written in Arial 16 points (96 dpi).
QFont PositionFont() {
  QFont font(QStringLiteral("Arial"));
  // 16 * 96 / 72 is 21.33 pixels, and Rnd turns it into a whole pixel size.
  font.setPixelSize(Rnd(16 * 96 / 72.0));
  return font;
}

} // namespace

void TCustomRuzozaDrawer::DrawSelectionMarks(TBitmap32& ABuffer) {
  // Marks are not drawn while printing or when the selection is empty.
  if (IsPrinting() || FSelection.IsEmpty()) return;
  // The outline alpha grows with FdeScaleRatio and is clamped to a byte: ratio 2 gives 96, and
  // ratio 6 gives 288, which is held at 255.
  const TColor32 outline =
      Color32(0x7F, 0x7F, 0x7F, uint8_t(std::clamp(Rnd(48 * FdeScaleRatio), 0, 255)));
  // The corner squares are 4 units scaled and truncated, but never smaller than 1: ratio 0.2 gives
  // 0.8, truncated to 0 and raised to 1.
  const int corner = std::max(1, int(4 * FdeScaleRatio));
  // Each mark is two nested outlines, inset 1 and 2 pixels, plus four black squares set inside the
  // corners found by RectRight and RectBottom.
  auto mark = [&](const QRect& r) {
    ABuffer.FrameRectS(r.adjusted(1, 1, -1, -1), outline);
    ABuffer.FrameRectS(r.adjusted(2, 2, -2, -2), outline);
    ABuffer.FillRect(QRect(r.x(), r.y(), corner, corner), clBlack32);
    ABuffer.FillRect(QRect(RectRight(r) - corner, r.y(), corner, corner), clBlack32);
    ABuffer.FillRect(QRect(r.x(), RectBottom(r) - corner, corner, corner), clBlack32);
    ABuffer.FillRect(QRect(RectRight(r) - corner, RectBottom(r) - corner, corner, corner),
                     clBlack32);
  };
  // A group is marked once, by the rectangle of all its items, however many of its members are
  // selected. An item with GroupIndex 0 or less gets its own mark.
  std::set<int> groups;
  for (const TDrawObject* item : FSelection) {
    if (item->GroupIndex <= 0)
      mark(item->ScreenRect());
    else if (groups.insert(item->GroupIndex).second)
      mark(GroupItemsRect(item->GroupIndex));
  }
  // Coordinates are written only when exactly one object is selected.
  if (FSelection.Count() != 1) return;
  const TDrawObject* item = FSelection.First();
  const QRect r = item->ScreenRect();
  try {
    // The buffer's font is saved and restored so that later drawing on the buffer keeps its own
    // font.
    const QFont previous = ABuffer.Font();
    ABuffer.SetFont(PositionFont());
    // "%.0f" writes whole units: X 12.6 and Y 3.2 show as "13 x 3".
    const QString topLeft = QString::asprintf("%.0f x %.0f", item->X, item->Y);
    const QString bottomRight =
        QString::asprintf("%.0f x %.0f", item->GetRight(), item->GetBottom());
    ABuffer.RenderText(r.x() + 8, r.y() + 8, topLeft, 1, kPositionText);
    // The bottom-right text is measured first, so that it ends 8 pixels left of and above the
    // rectangle's far corner.
    const QSize extent = ABuffer.TextExtent(bottomRight);
    ABuffer.RenderText(RectRight(r) - 8 - extent.width(), RectBottom(r) - 8 - extent.height(),
                       bottomRight, 1, kPositionText);
    ABuffer.SetFont(previous);
  } catch (const std::runtime_error&) {
    // No font machinery (no GUI application): the marks go without their positions.
  }
}

void TCustomRuzozaDrawer::DrawEditingOverlay(TBitmap32& aWindow, const QRect& aRepaint) {
  if (IsPrinting()) return;
  // Drawing is clipped to the part of the existing clip that needs repainting, and the clip is
  // restored at the end.
  const QRect saved = aWindow.ClipRect();
  aWindow.SetClipRect(aRepaint.intersected(saved));
  // When the host reports an empty client size, the size of the window bitmap is used instead.
  const QSize client = Host().ClientSize().isEmpty() ? aWindow.Size() : Host().ClientSize();
  const int maxX = client.width() - 1, maxY = client.height() - 1;
  // Document x and y become window pixels by scaling only in fit-to-size mode; otherwise they are
  // just rounded.
  auto toWindowX = [&](double x) { return FFitToSize ? Rnd(x * FScaleWidth) : Rnd(x); };
  auto toWindowY = [&](double y) { return FFitToSize ? Rnd(y * FScaleHeight) : Rnd(y); };
  // Guide lines span the whole client area from edge to edge.
  auto vline = [&](double x, TColor32 c) { aWindow.VertLineS(toWindowX(x), 0, maxY, c); };
  auto hline = [&](double y, TColor32 c) { aWindow.HorzLineS(0, toWindowY(y), maxX, c); };

  if (FDisplayEditing1Lines) {
    // There are three guide rectangles on the inner size: a 60-unit margin, an inset of 200 on top
    // and sides with 120 at the bottom, and the middle thirds. For w=1000 and h=600 the thirds run
    // from (333,200) to (666,400).
    const double w = FInnerWidth, h = FInnerHeight;
    const QRectF guides[] = {
        QRectF(QPointF(60, 60), QPointF(w - 60, h - 60)),
        QRectF(QPointF(200, 200), QPointF(w - 200, h - 120)),
        QRectF(QPointF(Rnd(w * 0.333), Rnd(h * 0.333)), QPointF(Rnd(w * 0.666), Rnd(h * 0.666))),
    };
    for (const QRectF& g : guides) {
      vline(g.left(), kLayoutGuide);
      vline(g.right(), kLayoutGuide);
      hline(g.top(), kLayoutGuide);
      hline(g.bottom(), kLayoutGuide);
    }
    // The centre line is taken from the client width, already in window pixels, so it is not
    // scaled.
    aWindow.VertLineS(client.width() / 2, 0, maxY, kLayoutGuide);
  }

  TDrawObject* focused = fOtherFocusedItem;
  // The focus frame is drawn only while the object is still in the draw list.
  if (focused && FDrawList.Contains(focused)) {
    // An editing layer of 1 or more takes precedence; otherwise the focused object's own layer is
    // used.
    const int layer = FEditingLayer >= 1 ? FEditingLayer : focused->LayerIndex;
    const QPoint scroll = ScrollOffset();
    // The focused object's edge lines show only while editing. The scroll offset is removed before
    // the lines are converted to the window.
    if (FEditing) {
      // An edge is coloured by how close the nearest edge of the same direction
      // of another object of the layer is.
      auto edgeColor = [&](double aEdge, bool bVertical) {
        // Because best starts huge, an object with no others on its layer gets kEdgeFree.
        double best = 1e300;
        for (const TDrawObject* other : FDrawList) {
          if (other == focused || other->LayerIndex != layer) continue;
          const double a = bVertical ? other->X : other->Y;
          const double b = bVertical ? other->GetRight() : other->GetBottom();
          best = std::min({best, std::fabs(a - aEdge), std::fabs(b - aEdge)});
        }
        // Example: the focused X is 100. Another object's right edge at 104 gives best 4, so
        // kEdgeNear; an edge at 100.5 gives kEdgeAligned.
        return best <= 1 ? kEdgeAligned : best <= 5 ? kEdgeNear : kEdgeFree;
      };
      vline(focused->X - scroll.x(), edgeColor(focused->X, true));
      vline(focused->GetRight() - scroll.x(), edgeColor(focused->GetRight(), true));
      hline(focused->Y - scroll.y(), edgeColor(focused->Y, false));
      hline(focused->GetBottom() - scroll.y(), edgeColor(focused->GetBottom(), false));
      if (FDisplayEditing2Lines) {
        vline(focused->X + focused->Width / 2 - scroll.x(), kLayoutGuide);
        hline(focused->Y + focused->Height / 2 - scroll.y(), kLayoutGuide);
      }
    }
    // The frame uses the highlight colour while the host has keyboard focus, and the unfocused
    // colour otherwise.
    aWindow.FrameRectS(DocumentToWindow(focused->DrawRectangle()),
                       Host().HasFocus() ? kHighlight : kFocusUnfocused);
    // Objects on the same layer are framed only while editing and only for layers above 0.
    if (FEditing && layer > 0)
      for (const TDrawObject* other : FDrawList) {
        if (other == focused || other->LayerIndex != layer) continue;
        if (InheritsFrom(other->ClassType(), TFrame::StaticClass()) ||
            InheritsFrom(other->ClassType(), TRectangle::StaticClass()))
          continue; // frames, both lines and rectangles would only add clutter
        aWindow.FrameRectS(DocumentToWindow(other->DrawRectangle()), kLayerMate);
      }
  }

  // The rubber band is framed for as long as a selection start exists, from MouseDown until
  // MouseUp resets it.
  if (FSelectionStart) aWindow.FrameRectS(DocumentToWindow(SelectionRect()), kHighlight);
  aWindow.SetClipRect(saved);
}
