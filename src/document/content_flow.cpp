#include "document/content_flow.h"

#include "document/draw_object.h"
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

struct TFlowRow {
  std::vector<std::pair<TDrawObject*, double>> Items; // with their new heights
  double Top = 0, Bottom = 0;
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

// Spreads the flow items; false when there are fewer than two rows of them.
// aChanged tells whether an item moved or changed its height.
bool SpreadFlowItems(TCustomRuzozaDrawer& aDrawer, bool& aChanged) {
  aChanged = false;
  std::vector<TDrawObject*> items;
  double spanTop = 0, spanBottom = 0;
  for (TDrawObject* item : aDrawer.DrawList()) {
    if (!IsFlowItem(*item)) continue;
    if (items.empty() || item->Y < spanTop) spanTop = item->Y;
    if (items.empty() || item->GetBottom() > spanBottom) spanBottom = item->GetBottom();
    items.push_back(item);
  }
  // Text items take the height of their text; those that show none stay out.
  std::vector<std::pair<TDrawObject*, double>> sized;
  for (TDrawObject* item : items) {
    double height = item->Height;
    if (item->ClassType() == TTextObject::StaticClass()) {
      const int text = TextContentHeight(*item);
      if (text <= 0) continue;
      height = text;
    }
    sized.emplace_back(item, height);
  }
  std::stable_sort(sized.begin(), sized.end(),
                   [](const auto& a, const auto& b) { return a.first->Y < b.first->Y; });
  std::vector<TFlowRow> rows;
  for (const auto& [item, height] : sized) {
    const double top = item->Y, bottom = item->Y + height;
    if (rows.empty() || top >= rows.back().Bottom) rows.push_back({{}, top, bottom});
    TFlowRow& row = rows.back();
    row.Items.push_back({item, height});
    row.Bottom = std::max(row.Bottom, bottom);
  }
  if (rows.size() < 2) return false;
  double used = 0;
  for (const TFlowRow& row : rows) used += row.Bottom - row.Top;
  const double gap = std::max(0.0, (spanBottom - spanTop - used) / double(rows.size() - 1));
  aDrawer.BeginUpdate();
  double y = spanTop;
  for (const TFlowRow& row : rows) {
    // Less than half a unit is no move: running again changes nothing.
    const double shift = std::abs(y - row.Top) < 0.5 ? 0 : y - row.Top;
    for (const auto& [item, height] : row.Items) {
      if (shift == 0 && item->Height == height) continue;
      item->DoInvalidate(true);
      item->Height = height;
      item->Y += shift;
      item->DoInvalidate(true);
      aChanged = true;
    }
    y += row.Bottom - row.Top + gap;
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
