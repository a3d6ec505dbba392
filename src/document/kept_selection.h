// TKeptSelection: the selection of a canvas carried across a reload of its
// document (an undo or redo puts a stored state in place of every item).
//
// It remembers each selected item's place in the list and a copy of it. Restore
// selects, in the reloaded document, the items that are still there: with the
// same number of items, the item of the same class at the same place (the undo
// changed what the items look like, not which they are); otherwise an item
// equal to a remembered copy (the undo added or removed other items). Items
// that are gone stay unselected. Restoring selects only while the canvas edits.
#pragma once

#include "document/draw_object.h"

#include <memory>
#include <vector>

class TCustomRuzozaDrawer;

class TKeptSelection {
public:
  explicit TKeptSelection(const TCustomRuzozaDrawer& aDrawer);
  ~TKeptSelection();
  TKeptSelection(const TKeptSelection&) = delete;
  TKeptSelection& operator=(const TKeptSelection&) = delete;

  bool IsEmpty() const { return fItems.empty(); }
  // Selects the remembered items still found in aDrawer; true when any was.
  bool Restore(TCustomRuzozaDrawer& aDrawer) const;

private:
  struct TKept {
    int Index = -1;
    std::unique_ptr<TDrawObject> Copy;
  };
  std::vector<TKept> fItems;
  int fCount = 0;
};
