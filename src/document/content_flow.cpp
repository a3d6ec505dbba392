#include "document/content_flow.h"

#include "document/draw_object.h"
#include "document/frame.h"
#include "document/ruzoza_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Room left under the last line, so rounding never makes a text overflow.
constexpr int kTextAir = 2;
// The height a text is measured in when nothing may shrink it.
constexpr double kTallItem = 100000;
// Texts keep 10 mm from the frame's inner edge.
constexpr double kFlowMargin = 100;
// The largest gap between flowing items, in lines of the smallest of their texts.
constexpr double kMaxGapLines = 2;

struct TFlowRow {
  std::vector<std::pair<TDrawObject*, double>> Items; // with their new heights
  double Top = 0, BoxBottom = 0;                      // of the boxes as they are now
  double Extent = 0;                                  // the height the row needs
  bool Empty = false;                                 // texts that show nothing
};

} // namespace

bool IsFlowItem(const TDrawObject& aItem) {
  return aItem.Visible && aItem.Name.startsWith(FlowItemMark);
}

int TextContentHeight(const TDrawObject& aItem) {
  for (const TCaptionDraw& draw : LayoutCaptions(aItem)) {
    if (draw.Secondary) continue;
    const TQtLayoutFont font(LayoutQFont(CaptionFont(aItem, false)));
    // A single line is centred in its item and raised by the inner offset.
    if (draw.Kind == TCaptionDraw::Line)
      return font.TextHeight() + 2 * int(std::min<long long>(std::llabs(aItem.InSize), 1000)) +
             kTextAir;
    const TTextBlockLayout layout = LayoutTextBlock(font, draw.X, draw.Y, false, draw.Alignment, 0,
                                                    draw.Text, draw.Rect, draw.Rect);
    if (layout.Lines.isEmpty()) return 0;
    const int reached = layout.Lines.last().Y + layout.LineHeight;
    return std::max(0, reached - draw.Rect.y()) + kTextAir;
  }
  return 0;
}

namespace {

// The text's height at the size it is set in, as if its item were tall enough
// for it (the fit to the item's box does not shrink it then).
int NaturalTextHeight(TDrawObject& aItem) {
  const double height = aItem.Height;
  aItem.Height = kTallItem;
  const int natural = TextContentHeight(aItem);
  aItem.Height = height;
  return natural;
}

// The room the flow may take: between the frame's inner edge less the margin
// (the sheet's edge without a frame) and the nearest items that do not flow
// above and below the middle of the flowing ones (and share their width), a
// line clear of them.
std::pair<double, double> FlowRoom(const TCustomRuzozaDrawer& aDrawer, double aLeft, double aRight,
                                   double aTop, double aBottom, double aClearance) {
  double top = kFlowMargin, bottom = aDrawer.InnerHeight() - kFlowMargin;
  for (const TDrawObject* item : aDrawer.DrawList()) {
    if (!item->Visible || IsFlowItem(*item)) continue;
    if (item->LayerIndex == 1) {
      if (item->ClassType() != TFrame::StaticClass()) continue;
      // Its lines are drawn inwards from its rectangle.
      const double line =
          std::ceil(0.8 * (std::min<long long>(std::llabs(item->OutSize), 1000) + 1));
      top = std::max(top, item->Y + line + kFlowMargin);
      bottom = std::min(bottom, item->GetBottom() - line - kFlowMargin);
      continue;
    }
    if (item->GetRight() <= aLeft || item->X >= aRight) continue;
    if (item->ClassType() == TTextObject::StaticClass() && TextContentHeight(*item) <= 0) continue;
    // Above or below by its middle: a flow that ran over it before does not
    // make it stay out.
    if (item->Y + item->GetBottom() < aTop + aBottom)
      top = std::max(top, item->GetBottom() + aClearance);
    else
      bottom = std::min(bottom, item->Y - aClearance);
  }
  return {top, bottom};
}

// Spreads the flow items; false when there are fewer than two rows of them.
// aChanged tells whether an item moved or changed its height.
bool SpreadFlowItems(TCustomRuzozaDrawer& aDrawer, bool& aChanged) {
  aChanged = false;
  std::vector<TDrawObject*> items;
  for (TDrawObject* item : aDrawer.DrawList())
    if (IsFlowItem(*item)) items.push_back(item);
  // Text items take the height of their text at the size they are set in.
  // A gap is at most two lines of the smallest flowing text.
  struct TSized {
    TDrawObject* Item;
    double Natural; // < 0: shows nothing
  };
  std::vector<TSized> sized;
  double line = 0;
  for (TDrawObject* item : items) {
    double height = item->Height;
    if (item->ClassType() == TTextObject::StaticClass()) {
      const int text = NaturalTextHeight(*item);
      height = text > 0 ? text : -1;
      const int lineHeight =
          TQtLayoutFont(LayoutQFont(StyledCaptionFont(*item, false))).LineHeight();
      if (text > 0 && (line == 0 || lineHeight < line)) line = lineHeight;
    }
    sized.push_back({item, height});
  }
  std::stable_sort(sized.begin(), sized.end(),
                   [](const TSized& a, const TSized& b) { return a.Item->Y < b.Item->Y; });
  // Rows: items side by side (columns) or inside a box that flows (a frame
  // round the survivors) go together; items above one another never do.
  // A text that shows nothing inside a box goes with the box; elsewhere it
  // goes with the texts beside it, empty or not.
  const auto joins = [](const TFlowRow& aRow, const TDrawObject& aItem) {
    if (aItem.Y >= aRow.BoxBottom) return false;
    const TDrawObject& first = *aRow.Items.front().first;
    if (!aRow.Empty && first.ClassType() != TTextObject::StaticClass() && aItem.X >= first.X &&
        aItem.GetRight() <= first.GetRight())
      return true;
    // Columns side by side stay together also while one of them shows
    // nothing: the empty one moves with the other and is filled in place.
    for (const auto& [other, height] : aRow.Items)
      if (aItem.X < other->GetRight() && other->X < aItem.GetRight()) return false;
    return true;
  };
  const auto makeRows = [&sized, &joins](double aScale) {
    std::vector<TFlowRow> rows;
    for (const auto& [item, natural] : sized) {
      const bool text = item->ClassType() == TTextObject::StaticClass();
      // Texts squeezed into less than their height shrink to fit it.
      const double height =
          natural < 0 || !text ? natural : std::max(1.0, std::floor(natural * aScale));
      if (rows.empty() || !joins(rows.back(), *item))
        rows.push_back({{}, item->Y, item->GetBottom(), 0, natural < 0});
      TFlowRow& row = rows.back();
      if (natural >= 0) row.Empty = false;
      row.Items.push_back({item, height});
      row.BoxBottom = std::max(row.BoxBottom, item->GetBottom());
      if (natural >= 0) row.Extent = std::max(row.Extent, item->Y - row.Top + height);
    }
    // A box round other items fits round those that show something, with the
    // room it leaves above them.
    for (TFlowRow& row : rows) {
      auto& [box, boxHeight] = row.Items.front();
      if (row.Empty || box->ClassType() == TTextObject::StaticClass()) continue;
      double inside = -1, above = -1;
      for (size_t k = 1; k < row.Items.size(); ++k) {
        const auto& [item, height] = row.Items[k];
        above = above < 0 ? item->Y - box->Y : std::min(above, item->Y - box->Y);
        if (height >= 0) inside = std::max(inside, item->Y - box->Y + height);
      }
      if (inside < 0) continue;
      boxHeight = inside + std::max(0.0, above);
      row.Extent = std::max(boxHeight, inside);
    }
    return rows;
  };
  const auto used = [](const std::vector<TFlowRow>& aRows) {
    double total = 0;
    for (const TFlowRow& row : aRows) total += row.Extent;
    return total;
  };
  std::vector<TFlowRow> rows = makeRows(1);
  const auto shown =
      std::count_if(rows.begin(), rows.end(), [](const TFlowRow& r) { return !r.Empty; });
  if (shown < 2) return false;
  double spanTop = 0, spanBottom = 0, left = 0, right = 0;
  bool first = true;
  for (const TFlowRow& row : rows)
    for (const auto& [item, height] : row.Items) {
      if (height < 0) continue;
      spanTop = first ? item->Y : std::min(spanTop, item->Y);
      spanBottom = first ? item->GetBottom() : std::max(spanBottom, item->GetBottom());
      left = first ? item->X : std::min(left, item->X);
      right = first ? item->GetRight() : std::max(right, item->GetRight());
      first = false;
    }
  // Plain variables, not a structured binding: the lambda below captures them,
  // which not every compiler accepts of a binding.
  const auto room = FlowRoom(aDrawer, left, right, spanTop, spanBottom, line);
  double roomTop = room.first, roomBottom = room.second;
  // Where they do not fit, they take the room they have now too, and then
  // their texts shrink, with half a line between them.
  const double minGap = line / 2;
  const auto fits = [&](const std::vector<TFlowRow>& aRows) {
    return used(aRows) + minGap * double(shown - 1) <= roomBottom - roomTop;
  };
  if (!fits(rows)) {
    roomTop = std::min(roomTop, spanTop);
    roomBottom = std::max(roomBottom, spanBottom);
    for (double scale = 0.98; !fits(rows) && scale >= MinShrinkPercent / 100.0; scale -= 0.02)
      rows = makeRows(scale);
  }
  const double content = used(rows);
  const double gap = std::clamp((roomBottom - roomTop - content) / double(shown - 1), minGap,
                                std::max(minGap, kMaxGapLines * line));
  // The flow stands a little above the middle of its room, as the eye sees
  // the middle: a third of the room it leaves above it, two thirds below.
  double y =
      roomTop + std::max(0.0, (roomBottom - roomTop - content - gap * double(shown - 1)) / 3);
  aDrawer.BeginUpdate();
  for (size_t r = 0; r < rows.size(); ++r) {
    const TFlowRow& row = rows[r];
    // A text that shows nothing keeps its size and its turn, taking no room:
    // a run of them waits just above the next row, one unit apart, or
    // below the last one.
    double top = y;
    if (row.Empty) {
      size_t first = r, last = r;
      while (first > 0 && rows[first - 1].Empty) --first;
      while (last + 1 < rows.size() && rows[last + 1].Empty) ++last;
      top = last + 1 < rows.size() ? y - double(last + 1 - r) : y - gap + 1 + double(r - first);
    }
    // Less than half a unit is no move: running again changes nothing.
    const double shift = std::abs(top - row.Top) < 0.5 ? 0 : top - row.Top;
    for (const auto& [item, height] : row.Items) {
      const double newHeight = height < 0 ? item->Height : height;
      if (shift == 0 && std::abs(item->Height - newHeight) < 0.5) continue;
      item->DoInvalidate(true);
      item->Height = newHeight;
      item->Y += shift;
      item->DoInvalidate(true);
      aChanged = true;
    }
    if (!row.Empty) y += row.Extent + gap;
  }
  aDrawer.EndUpdate();
  if (aChanged) aDrawer.RequestFullRedraw();
  return true;
}

} // namespace

bool DistributeFlowItems(TCustomRuzozaDrawer& aDrawer) {
  bool changed = false;
  return aDrawer.Editing() && SpreadFlowItems(aDrawer, changed);
}

bool FlowsByItself(const TCustomRuzozaDrawer& aDrawer) {
  for (const TDrawObject* item : aDrawer.DrawList())
    if (item->Visible && item->Name.startsWith(QString(2, FlowItemMark))) return true;
  return false;
}

bool ReflowByItself(TCustomRuzozaDrawer& aDrawer) {
  bool changed = false;
  return FlowsByItself(aDrawer) && SpreadFlowItems(aDrawer, changed) && changed;
}

std::vector<int> FlowTextHeights(TCustomRuzozaDrawer& aDrawer) {
  std::vector<int> heights;
  if (!FlowsByItself(aDrawer)) return heights;
  for (TDrawObject* item : aDrawer.DrawList())
    if (IsFlowItem(*item) && item->ClassType() == TTextObject::StaticClass()) {
      const int height = NaturalTextHeight(*item);
      heights.push_back(height > 0 ? height : -1);
    }
  return heights;
}

bool ReflowByItself(TCustomRuzozaDrawer& aDrawer, const std::vector<int>& aHeightsBefore) {
  return FlowTextHeights(aDrawer) != aHeightsBefore && ReflowByItself(aDrawer);
}
