/*
 * Carries a canvas's selection across a reload. The constructor records the item count and, for
 * each selected item, its list index and a copy it owns. Restore matches by position when the
 * count is unchanged, and otherwise by comparing the visible fields.
 */
#include "document/kept_selection.h"

#include "document/ruzoza_drawer.h"

namespace {

// The same item as far as the user can tell: kind, place, size, layer, names and texts.
bool SameItem(const TDrawObject& a, const TDrawObject& b) {
  return a.ClassType() == b.ClassType() && a.X == b.X && a.Y == b.Y && a.Width == b.Width &&
         a.Height == b.Height && a.LayerIndex == b.LayerIndex && a.GroupIndex == b.GroupIndex &&
         a.ZOrder == b.ZOrder && a.Color == b.Color && a.Name == b.Name &&
         a.PrimaryCaption == b.PrimaryCaption && a.SecondaryCaption == b.SecondaryCaption &&
         a.ImageName == b.ImageName;
}

} // namespace

TKeptSelection::TKeptSelection(const TCustomRuzozaDrawer& aDrawer)
    : fCount(aDrawer.DrawList().Count()) {
  for (const TDrawObject* item : aDrawer.Selection()) {
    TKept kept;
    kept.Index = aDrawer.DrawList().IndexOf(item);
    // The copy comes from the item's own class and is owned by the unique_ptr, so it stays valid
    // after the canvas replaces its items.
    kept.Copy = item->ClassType()->Create(nullptr);
    kept.Copy->Assign(*item);
    fItems.push_back(std::move(kept));
  }
}

TKeptSelection::~TKeptSelection() = default;

bool TKeptSelection::Restore(TCustomRuzozaDrawer& aDrawer) const {
  if (fItems.empty() || !aDrawer.Editing()) return false;
  const TDrawList& list = aDrawer.DrawList();
  const bool sameList = list.Count() == fCount;
  bool any = false;
  for (const TKept& kept : fItems) {
    TDrawObject* found = nullptr;
    if (sameList) {
      if (kept.Index >= 0 && kept.Index < list.Count() &&
          list[kept.Index]->ClassType() == kept.Copy->ClassType())
        found = list[kept.Index];
    } else {
      for (TDrawObject* item : list)
        if (!aDrawer.Selected(item) && SameItem(*item, *kept.Copy)) {
          found = item;
          break;
        }
    }
    if (!found) continue;
    any = true;
    // ChangeSelection toggles, and brings the rest of a group along.
    if (!aDrawer.Selected(found)) aDrawer.ChangeSelection(found);
  }
  return any;
}
