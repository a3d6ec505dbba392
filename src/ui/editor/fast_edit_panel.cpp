/*
 * Mirrors four fields of the item edit panel in a row of quick edits above the canvas, and writes
 * their delayed changes back to the canvas. Follow fills the row from the first selected item of
 * the drawer it is given. Typing in a quick edit arms its TMirror with the selection of that
 * moment. The delayed OnChangeLater then runs Changed, which copies the text into the mirrored big
 * field and applies it through ApplyToItems. CommitPending applies pending changes early and marks
 * them Committed, so the delayed signal that follows is skipped once.
 */
#include "ui/editor/fast_edit_panel.h"

#include "document/image_object.h"
#include "document/item_arrangement.h"
#include "document/ruzoza_drawer.h"
#include "graphics/color32.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/item_edit_panel.h"

#include <QHBoxLayout>

namespace {

// Quick edits put their caption above the field, without a colon, so the four of them fit side by
// side in one row.
TNiceEdit* NewFastEdit(QWidget* aParent, const char* aName) {
  auto* e = new TNiceEdit(aParent);
  e->setObjectName(QString::fromLatin1(aName));
  TCaptionOptions o = e->CaptionOptions();
  o.LabelPosition = olpTop;
  o.AppendColon = false;
  e->SetCaptionOptions(o);
  e->SetLateInterval(200);
  return e;
}

} // namespace

TFastEditPanel::TFastEditPanel(TItemEditPanel& aBig, QWidget* aParent)
    : QWidget(aParent), fBig(aBig) {
  setObjectName(QStringLiteral("panFastEdit"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(4);
  eFastInput1 = NewFastEdit(this, "eFastInput1");
  eFastInput2 = NewFastEdit(this, "eFastInput2");
  eFastInput3 = NewFastEdit(this, "eFastInput3");
  eFastColor = NewFastEdit(this, "eFastColor");
  eFastColor->CisButtons().Add(bsColor, QStringLiteral("barva"));
  // Each mirror pairs a quick edit with the big field of fBig that it copies captions, lists and
  // styles from. ItemValue tells the mirrors apart by their quick edit.
  fMirrors = {{eFastInput1, fBig.PrimaryField(), {}, false},
              {eFastInput2, fBig.SecondaryField(), {}, false},
              {eFastInput3, fBig.ImageField(), {}, false},
              {eFastColor, fBig.ColorField(), {}, false}};
  for (const TMirror& m : fMirrors) {
    row->addWidget(m.Fast, 1);
    TNiceEdit* fast = m.Fast;
    // The first keystroke after a change was applied records the selection, so the change later
    // goes to those items even if the selection moved meanwhile; later keystrokes keep it.
    // Clearing Committed lets a new edit after CommitPending be applied again. Without a drawer
    // nothing is armed, and Changed takes the selection of its own moment.
    connect(fast, &TCustomNiceEditor::OnChange, this, [this, fast] {
      TMirror* mirror = Mirror(fast);
      if (!mirror) return;
      mirror->Committed = false;
      if (mirror->Armed || !fDrawer) return;
      mirror->Items = SelectedItemList(*fDrawer);
      mirror->Armed = true;
    });
    // When CommitPending already applied this value, the delayed signal is swallowed once and the
    // flag is reset, so the change is not applied twice.
    connect(fast, &TCustomNiceEditor::OnChangeLater, this, [this, fast] {
      TMirror* mirror = Mirror(fast);
      if (mirror && mirror->Committed) {
        mirror->Committed = false;
        return;
      }
      Changed(fast);
    });
    // Every quick edit starts disabled; Follow enables the row only when an item is selected.
    fast->setEnabled(false);
  }
}

TFastEditPanel::TMirror* TFastEditPanel::Mirror(TNiceEdit* aFast) {
  for (TMirror& m : fMirrors)
    if (m.Fast == aFast) return &m;
  return nullptr;
}

QString TFastEditPanel::ItemValue(const TMirror& aMirror, const TDrawObject& aItem) const {
  if (aMirror.Fast == eFastInput1) return aItem.PrimaryCaption;
  if (aMirror.Fast == eFastInput2) return aItem.SecondaryCaption;
  if (aMirror.Fast == eFastInput3) return aItem.ImageName;
  return NiceColorText(int(WinColorFromColor32(aItem.Color)));
}

// Follow keeps the drawer, so that Changed works on the canvas the row last showed.
void TFastEditPanel::Follow(TCustomRuzozaDrawer& aDrawer) {
  fDrawer = &aDrawer;
  TDrawObject* item = aDrawer.FirstSelected();
  // The picture field is shown only for items whose class inherits from TImageObject; the other
  // three fields stay visible.
  eFastInput3->setVisible(item && InheritsFrom(item->ClassType(), TImageObject::StaticClass()));
  if (!item) {
    fLastFastEditItem = nullptr;
    for (const TMirror& m : fMirrors) {
      m.Fast->setEnabled(false);
      FillEdit(m.Fast, QString());
    }
    return;
  }
  // The pointer is only compared. A different first item makes every field reload its list and
  // style from the big field, not just its value.
  const bool changed = item != fLastFastEditItem;
  fLastFastEditItem = item;
  // Example: an item named "A", whose big primary caption is "Text", at 10.4, 20 with size 30 x 40
  // gives "A - Text, 10x20 | 30x40". %.0f rounds to whole units.
  eFastInput1->SetCaption(
      QStringLiteral("%1 - %2, ").arg(item->Name, fBig.PrimaryField()->Caption().trimmed()) +
      QString::asprintf("%.0fx%.0f | %.0fx%.0f", item->X, item->Y, item->Width, item->Height));
  eFastInput2->SetCaption(fBig.SecondaryField()->Caption());
  eFastInput3->SetCaption(fBig.ImageField()->Caption());
  // The colour field keeps only the first word of the big field's caption.
  eFastColor->SetCaption(fBig.ColorField()->Caption().trimmed().section(u' ', 0, 0));
  for (const TMirror& m : fMirrors) {
    m.Fast->setEnabled(true);
    // A field the user is in, or one whose delayed change is still waiting, keeps what was typed,
    // even when the item changed.
    if (FocusWithin(m.Fast) || m.Fast->ChangeLaterPending()) continue;
    const QString value = ItemValue(m, *item);
    if (changed) {
      m.Fast->BeginUpdate();
      // Inside BeginUpdate/EndUpdate each refill first empties the list and the text, then copies
      // the button style, combo style and lists from the big field.
      m.Fast->SetItems({});
      m.Fast->SetInnerText(QString());
      m.Fast->SetInnerButtonStyle(m.Big->InnerButtonStyle());
      m.Fast->SetStyle(m.Big->Style());
      m.Fast->SetItems(m.Big->Items());
      m.Fast->SetItemsStored(m.Big->ItemsStored());
      m.Fast->SetItemsStoredPreview(m.Big->ItemsStoredPreview());
      m.Fast->EndUpdate();
    }
    // For the same item, only a value that differs from the field's text is rewritten.
    if (changed || m.Fast->Text() != value) FillEdit(m.Fast, value);
  }
}

void TFastEditPanel::Changed(TNiceEdit* aFast) {
  TMirror* m = Mirror(aFast);
  if (!m || !fDrawer) return;
  TCustomRuzozaDrawer& d = *fDrawer;
  // Armed items win over the current selection. The mirror is disarmed either way, so the next
  // typing records a fresh selection.
  std::vector<TDrawObject*> items = m->Armed ? m->Items : SelectedItemList(d);
  m->Armed = false;
  m->Items.clear();
  // Items deleted or replaced since the typing began are left out; with none left nothing is
  // applied.
  std::erase_if(items, [&d](TDrawObject* aItem) { return !d.DrawList().Contains(aItem); });
  if (items.empty()) return;
  const QString value = aFast->Text();
  // Only the first item is compared: with several items selected, a value equal to the first
  // item's is not applied to the others either.
  if (value == ItemValue(*m, *items.front())) return;
  // The big field takes the text before it is applied, including colour text that the parse below
  // rejects.
  FillEdit(m->Big, value);
  if (aFast == eFastColor) {
    const std::optional<int> color = NiceColorValue(value);
    if (!color) return;
    // Only the colour comes from the text; the first item's alpha is given to every target item.
    const int alpha = AlphaComponent(items.front()->Color);
    ApplyToItems(d, items,
                 [&] { ApplyItemColor(d, Color32FromWinColor(uint32_t(*color)), alpha); });
    return;
  }
  // Any quick edit other than the first two and the colour is the picture field.
  const TItemProperty property = aFast == eFastInput1   ? TItemProperty::PrimaryCaption
                                 : aFast == eFastInput2 ? TItemProperty::SecondaryCaption
                                                        : TItemProperty::ImageName;
  ApplyToItems(d, items, [&] { ApplyItemProperty(d, property, value); });
}

void TFastEditPanel::CommitPending() {
  for (TMirror& m : fMirrors)
    if (m.Fast->ChangeLaterPending() && !m.Committed) {
      Changed(m.Fast);
      m.Committed = true;
    }
}
