// TfParteForm: the canvas menu "popEditor" - selections, nudging, aligning,
// centring, grouping, sizing, snapping, display toggles, undo - its
// short-cuts and state, the double-click on the canvas and the font styles
// page's wiring.
//
// Every command checks its own condition when it runs, so a short-cut does
// what the menu would offer and nothing else; popEditorPopup only shows that
// condition as the items' enabled state. A command that changes the document
// ends in CanvasChanged, which runs the change check and so stores one undo
// state.
#include "base/debug_log.h"
#include "document/content_flow.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/canvas_edit_dialogs.h"
#include "ui/editor/font_styles_page.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>

namespace {

// What a command of the canvas menu needs.
enum TCanvasNeed : int {
  // Each action stores its value as an int in data(). CanvasActionAllowed and SyncCanvasShortcuts
  // read it back.
  cnAlways,
  cnDrawer,
  cnEditing,
  cnSelection,   // editing, one selected item or more
  cnSelection2,  // editing, two or more
  cnUndo,        // editing, "Undo" enabled
  cnRedo,        // editing, "Redo" enabled
  cnDelete,      // editing, "Smazat" enabled
  cnUnavailable, // no such service on this system
};

// One row per command. An empty Key means the command is in the menu only and no shortcut is
// registered on the form.
struct TItemSpec {
  const char* Name;
  const char* Caption;
  QKeySequence Key;
  TCanvasNeed Need;
};

} // namespace

// Searches every descendant of popEditor, including the actions inside submenus, and then the
// form's own actions. Returns the first action whose object name matches. Returns null before
// CreateCanvasMenu has run.
QAction* TfParteForm::CanvasAction(QStringView aName) const {
  if (!popEditor) return nullptr;
  const QString name = aName.toString();
  for (QAction* a : popEditor->findChildren<QAction*>())
    if (a->objectName() == name) return a;
  for (QAction* a : actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

bool TfParteForm::CanvasActionAllowed(const QAction* aAction) const {
  if (!aAction) return false;
  const bool drawer = fPainter != nullptr;
  const QWidget* library = findChild<QWidget*>(QStringLiteral("panLibrary"));
  // A visible library panel counts as not editing, even when the drawer is in editing mode.
  const bool editing = drawer && fPainter->Editing() && !(library && library->isVisible());
  const int selected = editing ? fPainter->SelectionCount() : 0;
  auto buttonEnabled = [this](const char* aName) {
    const QAbstractButton* b = CommandButton(QString::fromLatin1(aName));
    return b && b->isEnabled();
  };
  // An action without data, such as one inserted from outside, reads as 0, which is cnAlways.
  // Submenu entries were given cnSelection by the sub lambda.
  switch (TCanvasNeed(aAction->data().toInt())) {
  case cnAlways:
    return true;
  case cnDrawer:
    return drawer;
  case cnEditing:
    return editing;
  case cnSelection:
    return selected >= 1;
  case cnSelection2:
    return selected >= 2;
  // Undo takes back typed values too, so it is there on every page.
  case cnUndo:
    // Needs no editing state, only the command history.
    return fCommands && fCommands->CanUndo();
  case cnRedo:
    return fCommands && fCommands->CanRedo();
  case cnDelete:
    return editing && buttonEnabled("bDelete");
  case cnUnavailable:
    return false;
  }
  return false;
}

void TfParteForm::CreateCanvasMenu() {
  popEditor = new QMenu(QStringLiteral("Editor"), this);
  popEditor->setObjectName(QStringLiteral("popEditor"));

  // An action with a key is also added to the form, so its shortcut works while the menu is
  // closed. The menu stays its parent either way.
  auto add = [this](QMenu* aMenu, const TItemSpec& aSpec, std::function<void()> aWork) {
    auto* a = new QAction(QString::fromUtf8(aSpec.Caption), aMenu);
    a->setObjectName(QString::fromLatin1(aSpec.Name));
    a->setData(int(aSpec.Need));
    if (!aSpec.Key.isEmpty()) {
      a->setShortcut(aSpec.Key);
      // Short-cuts work while the canvas or any control of the editor has the
      // focus; text fields keep their own editing keys.
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      addAction(a);
    }
    aMenu->addAction(a);
    // The condition is checked again when the action fires, so a shortcut pressed with no
    // selection does nothing. An exception is logged under the action's name.
    connect(a, &QAction::triggered, this, [this, a, aWork = std::move(aWork)] {
      if (!CanvasActionAllowed(a)) return;
      try {
        aWork();
      } catch (...) {
        DebugLogCurrentException(QStringLiteral("ParteForm.") + a->objectName() +
                                 QStringLiteral(".EXCEPTION"));
      }
    });
    return a;
  };
  // Each submenu is enabled by the selection condition in popEditorPopup. Its items' shortcuts
  // still follow their own conditions.
  auto sub = [this](const char* aName, const char* aCaption) {
    QMenu* menu = popEditor->addMenu(QString::fromUtf8(aCaption));
    menu->menuAction()->setObjectName(QString::fromLatin1(aName));
    menu->menuAction()->setData(int(cnSelection));
    return menu;
  };
  const auto ctrl = Qt::CTRL, shift = Qt::SHIFT;

  QMenu* selections = sub("miSelections", "Označení prvků");
  add(selections, {"miSelectAllCurent", "Označit všechny ve vrstvě", ctrl | Qt::Key_A, cnEditing},
      [this] {
        SelectAllInLayer(*fPainter);
        fPaperView->InvalidateAll();
      });
  add(selections, {"miSelectAll", "Označit všechny", ctrl | shift | Qt::Key_A, cnEditing}, [this] {
    fPainter->BeginUpdate();
    fPainter->SelectAll();
    fPainter->EndUpdate();
    fPainter->RequestFullRedraw();
    fPaperView->InvalidateAll();
  });
  add(selections, {"miDeselect", "Zrušit označení", ctrl | Qt::Key_N, cnEditing}, [this] {
    fPainter->BeginUpdate();
    fPainter->SelectNone();
    fPainter->EndUpdate();
    fPainter->RequestFullRedraw();
    fPaperView->InvalidateAll();
  });

  QMenu* moving = sub("miMoveItems", "Posunout prvky");
  // Only a command that reports a change runs CanvasChanged. A snap or an align that moves nothing
  // stores no undo state.
  auto change = [this](bool aChanged) {
    if (aChanged) CanvasChanged();
  };
  add(moving, {"miSnapToGrid", "Zarovnat do sítě", ctrl | shift | Qt::Key_G, cnSelection},
      [this, change] { change(SnapItemsToGrid(*fPainter)); });
  moving->addSeparator();
  // Unit steps in document axes, where y grows downward: Up is (0, -1).
  const struct {
    const char* Name;
    const char* Caption;
    Qt::Key Key;
    int X, Y;
  } kMoves[] = {{"miMoveUp", "Kousek nahoru", Qt::Key_Up, 0, -1},
                {"miMoveDown", "Kousek dolů", Qt::Key_Down, 0, 1},
                {"miMoveLeft", "Kousek doleva", Qt::Key_Left, -1, 0},
                {"miMoveRight", "Kousek doprava", Qt::Key_Right, 1, 0}};
  // Plain arrows nudge by the small step while the canvas has the focus (lists
  // and fields keep their arrows, InitCanvasEditing); Ctrl moves farther.
  for (const auto& m : kMoves)
    add(moving, {m.Name, m.Caption, QKeySequence(m.Key), cnSelection},
        [this, x = m.X, y = m.Y] { MoveItems(x, y); });
  // The same arrow keys held with Ctrl. bLarge asks fKeyMoving for the farther move.
  const struct {
    const char* Name;
    const char* Caption;
    Qt::Key Key;
    int X, Y;
  } kFarMoves[] = {{"miMoveUpFar", "Víc nahoru", Qt::Key_Up, 0, -1},
                   {"miMoveDownFar", "Víc dolů", Qt::Key_Down, 0, 1},
                   {"miMoveLeftFar", "Víc doleva", Qt::Key_Left, -1, 0},
                   {"miMoveRightFar", "Víc doprava", Qt::Key_Right, 1, 0}};
  for (const auto& m : kFarMoves)
    add(moving, {m.Name, m.Caption, ctrl | m.Key, cnSelection},
        [this, x = m.X, y = m.Y] { MoveItems(x, y, true); });
  moving->addSeparator();
  const struct {
    const char* Name;
    const char* Caption;
    Qt::Key Key;
    TItemAlign Align;
  } kAligns[] = {{"miAlignLeft", "Zarovnat vlevo", Qt::Key_Left, TItemAlign::Left},
                 {"miAlignRight", "Zarovnat vpravo", Qt::Key_Right, TItemAlign::Right},
                 {"miAlignTops", "Zarovnat nahoru", Qt::Key_Up, TItemAlign::Tops},
                 {"miAlignBottoms", "Zarovnat dolů", Qt::Key_Down, TItemAlign::Bottoms}};
  // Ctrl+Shift+arrow aligns items to one another, so at least two must be selected.
  for (const auto& m : kAligns)
    add(moving, {m.Name, m.Caption, ctrl | shift | m.Key, cnSelection2},
        [this, change, align = m.Align] { change(AlignItems(*fPainter, align)); });
  moving->addSeparator();
  // Shift+arrow resizes: Right and Down grow the item by 1, Left and Up shrink it by 1.
  const struct {
    const char* Name;
    const char* Caption;
    Qt::Key Key;
    int W, H;
  } kSizes[] = {{"miInflateWidth", "Rozšířit na šířku", Qt::Key_Right, 1, 0},
                {"miDeflateWidth", "Zmenšit na šířku", Qt::Key_Left, -1, 0},
                {"miInflateHeight", "Zvýšit na výšku", Qt::Key_Down, 0, 1},
                {"miDeflateHeight", "Snížit na výšku", Qt::Key_Up, 0, -1}};
  for (const auto& m : kSizes)
    add(moving, {m.Name, m.Caption, shift | m.Key, cnSelection},
        [this, change, w = m.W, h = m.H] { change(SizeItems(*fPainter, w, h)); });

  // Plain letter keys. SyncCanvasShortcuts keeps them enabled only while there is a selection, so
  // typing C or H elsewhere reaches the other controls.
  add(popEditor, {"miCenter", "Vycentrovat", QKeySequence(Qt::Key_C), cnSelection},
      [this, change] { change(CenterItems(*fPainter, false)); });
  add(popEditor, {"miVerticalCenter", "Vystředit", QKeySequence(Qt::Key_H), cnSelection},
      [this, change] { change(CenterItems(*fPainter, true)); });
  // The flowing texts of the design with equal gaps (one undo step).
  add(popEditor, {"miDistributeContent", "Rozložit obsah", {}, cnEditing}, [this, change] {
    change(DistributeFlowItems(*fPainter));
  })->setToolTip(QStringLiteral("Rozmístit plynoucí texty návrhu se stejnými mezerami"));
  popEditor->addSeparator();
  add(popEditor, {"miGroup", "Seskupit", QKeySequence(Qt::Key_G), cnSelection2},
      [this, change] { change(GroupItems(*fPainter)); });
  add(popEditor, {"miUngroup", "Rozdělit", QKeySequence(Qt::Key_U), cnSelection},
      [this, change] { change(UngroupItems(*fPainter)); });
  popEditor->addSeparator();
  // Undo and redo go through the same handlers as the form's buttons.
  add(popEditor, {"miUndo", "Krok zpět", ctrl | Qt::Key_Z, cnUndo}, [this] { bUndoClick(); });
  add(popEditor, {"miRedo", "Krok vpřed", ctrl | Qt::Key_Y, cnRedo}, [this] { bRedoClick(); });
  popEditor->addSeparator();

  // Each toggle handler reads the checked state that Qt has just flipped before the handler runs.
  QAction* cross =
      add(popEditor, {"miShowCross", "Zobrazovat střed prvku", QKeySequence(Qt::Key_L), cnAlways},
          [this] {
            fPainter->SetDisplayEditing2Lines(CanvasAction(u"miShowCross")->isChecked());
            fPaperView->InvalidateAll();
          });
  QAction* borders = add(
      popEditor, {"miShowBorders", "Zobrazovat okraje", QKeySequence(Qt::Key_O), cnAlways}, [this] {
        fPainter->SetDisplayEditing1Lines(CanvasAction(u"miShowBorders")->isChecked());
        fPaperView->InvalidateAll();
      });
  // Showing the grid also switches snapping to a 20 by 20 step. The choice is kept in the
  // settings.
  QAction* grid =
      add(popEditor, {"miShowGrid", "Zobrazovat síť", shift | Qt::Key_G, cnAlways}, [this] {
        fSettings.miShowGridChecked = CanvasAction(u"miShowGrid")->isChecked();
        fPainter->SnapToGrid(fSettings.miShowGridChecked, 20, 20);
        fPainter->RequestFullRedraw();
        fPaperView->InvalidateAll();
      });
  QAction* fast =
      add(popEditor, {"miShowFastPanel", "Zobrazovat rychlý panel", shift | Qt::Key_P, cnAlways},
          [this] {
            SetFastPanelShown(CanvasAction(u"miShowFastPanel")->isChecked());
            LateRefresh(false);
          });
  QAction* touch = add(popEditor, {"miTouchControl", "Dotykové ovládání", {}, cnAlways},
                       [this] { UpdateTouchControls(); });
  // The items become checkable only after they are created. Grid and fast panel take their first
  // state from the settings. Cross and borders get theirs from the painter in popEditorPopup.
  for (QAction* a : {cross, borders, grid, fast, touch}) a->setCheckable(true);
  grid->setChecked(fSettings.miShowGridChecked);
  fast->setChecked(fSettings.miShowFastPanelChecked);
  popEditor->addSeparator();

  add(popEditor, {"miClipCopy", "Kopírovat do schránky", ctrl | Qt::Key_C, cnSelection},
      [this] { ClipCopy(); });
  add(popEditor, {"miClipRemove", "Vyjmout do schránky", ctrl | Qt::Key_X, cnEditing},
      [this] { ClipCut(); });
  add(popEditor, {"miClipPaste", "Vložit ze schránky", ctrl | Qt::Key_V, cnEditing},
      [this] { ClipPaste(); });
  popEditor->addSeparator();
  // cnUnavailable keeps the item disabled, so its empty handler never runs.
  add(popEditor, {"miScanPicture", "Naskenovat obrázek", {}, cnUnavailable}, [] {
  })->setToolTip(QStringLiteral("Skener obrázků není v tomto programu k dispozici."));
  AddPaperOrientationMenu(popEditor);
  // "Zobrazovat lupu" (F1) takes this place once the magnifier exists (InitCanvasEditing).
  popEditor->addSeparator()->setObjectName(QStringLiteral("miShowLupaPlace"));
  add(popEditor, {"miEditImage", "Upravit obrázek", {}, cnSelection}, [this] { EditItemImage(); });
  popEditor->addSeparator();
  // Delete clicks the bDelete button, so it shares that button's enabled state and its work.
  add(popEditor, {"miDelete", "Smazat", QKeySequence(Qt::Key_Delete), cnDelete}, [this] {
    if (QAbstractButton* b = CommandButton(u"bDelete")) b->click();
  });

  connect(popEditor, &QMenu::aboutToShow, this, [this] { popEditorPopup(); });
  // popEditorPopup may have disabled commands that are always allowed, such as those needing only
  // the drawer. Resyncing on hide re-enables them so their shortcuts fire again.
  connect(popEditor, &QMenu::aboutToHide, this, [this] { SyncCanvasShortcuts(); });
}

// Unnamed actions and separators keep their state. The checked states are read back from the
// painter and the settings, because they can change outside the menu.
void TfParteForm::popEditorPopup() {
  if (!popEditor) return;
  auto apply = [this](QAction* a) {
    if (a->objectName().isEmpty() || a->isSeparator()) return;
    a->setEnabled(CanvasActionAllowed(a));
  };
  for (QAction* a : popEditor->findChildren<QAction*>()) apply(a);
  for (QMenu* m : popEditor->findChildren<QMenu*>()) apply(m->menuAction());
  if (fPainter) {
    if (QAction* a = CanvasAction(u"miShowBorders"))
      a->setChecked(fPainter->DisplayEditing1Lines());
    if (QAction* a = CanvasAction(u"miShowCross")) a->setChecked(fPainter->DisplayEditing2Lines());
  }
  if (QAction* a = CanvasAction(u"miShowGrid")) a->setChecked(fSettings.miShowGridChecked);
  if (QAction* a = CanvasAction(u"miShowFastPanel")) a->setChecked(FastPanelShown());
}

void TfParteForm::SyncCanvasShortcuts() {
  if (!popEditor) return;
  // Commands that need the editing canvas or a selection are enabled only
  // then, so their keys (plain letters among them) reach the other controls
  // otherwise; the rest stay enabled and check their condition when run.
  for (QAction* a : popEditor->findChildren<QAction*>()) {
    const auto need = TCanvasNeed(a->data().toInt());
    // cnUnavailable keeps whatever popEditorPopup set, and its trigger guard refuses it anyway.
    if (need == cnUnavailable) continue;
    const bool selective = need == cnEditing || need == cnSelection || need == cnSelection2 ||
                           need == cnUndo || need == cnRedo;
    a->setEnabled(!selective || CanvasActionAllowed(a));
  }
}

// Shortcuts are resynced first, because the command may have changed the selection. Then come the
// redraw and the style fading, and last the change timer.
void TfParteForm::CanvasChanged() {
  if (!fPainter) return;
  SyncCanvasShortcuts();
  fPainter->RequestFullRedraw();
  fPaperView->InvalidateAll();
  UpdateFontStylesTransparency();
  // The change check compares the document with the last state and stores
  // one undo state for the whole command.
  tmrChanging->start();
}

// Each step passes the running clock's elapsed time to fKeyMoving. The clock is started here if
// InitCanvasEditing has not started it yet.
bool TfParteForm::MoveItems(int aStepX, int aStepY, bool bLarge) {
  if (!fPainter) return false;
  if (!fKeyClock.isValid()) fKeyClock.start();
  const bool moved = fKeyMoving.MoveItems(*fPainter, aStepX, aStepY, fKeyClock.elapsed(), bLarge);
  if (moved) CanvasChanged();
  return moved;
}

// With touch control on, the minimum heights are 80, 40, 50 and 48. Off, they return to 41, 28, 30
// and 0. The add buttons are found by their "bAdd" name prefix. Activating the layout applies the
// sizes at once.
void TfParteForm::UpdateTouchControls() {
  const QAction* touch = CanvasAction(u"miTouchControl");
  const bool on = touch && touch->isChecked();
  if (panTop) panTop->setMinimumHeight(on ? 80 : 41);
  if (panTabs) panTabs->setFixedHeight(on ? 40 : 28);
  if (QWidget* tools = findChild<QWidget*>(QStringLiteral("panEditTools")))
    tools->setMinimumHeight(on ? 50 : 30);
  for (QAbstractButton* b : findChildren<QAbstractButton*>())
    if (b->objectName().startsWith(QStringLiteral("bAdd"))) b->setMinimumHeight(on ? 48 : 0);
  if (layout()) layout()->activate();
}

// ---- double-click on the canvas ---------------------------------------------------------------

namespace {

// The topmost item at a document point in any layer (the canvas's own lookup
// keeps to the editing layer).
TDrawObject* ItemAtInAnyLayer(const TCustomRuzozaDrawer& aDrawer, QPoint aPoint) {
  // TestMouse works in scrolled coordinates, while the content rectangle is tested against the
  // unshifted document point. Items with a negative layer are skipped. On equal ZOrder, the later
  // item in the list wins because of >=.
  const QPoint at = aPoint - aDrawer.ScrollOffset();
  TDrawObject* best = nullptr;
  for (TDrawObject* item : aDrawer.DrawList()) {
    if (!item->Visible || item->LayerIndex < 0) continue;
    if (!item->TestMouse(at.x(), at.y()) && !item->ContentRectangle().contains(aPoint)) continue;
    if (!best || item->ZOrder >= best->ZOrder) best = item;
  }
  return best;
}

} // namespace

// "%JMENO%" gives "JMENO". A text of two characters or fewer, such as "%%", or one not wrapped in
// %, gives an empty code.
QString PlaceholderCode(const QString& aText) {
  const bool placeholder = aText.size() > 2 && aText.startsWith(u'%') && aText.endsWith(u'%');
  return placeholder ? aText.mid(1, aText.size() - 2) : QString();
}

// A first double-click on an item selects it and switches to its layer. A second one on the same,
// now focused, item opens its content, unless Ctrl, Shift or Alt is held.
void TfParteForm::PaperDoubleClick(QPoint aDocumentPoint, Qt::KeyboardModifiers aModifiers) {
  if (!fPainter) return;
  TDrawObject* previous = fPainter->Editing() ? fPainter->OtherFocusedItem() : nullptr;
  TDrawObject* item = ItemAtInAnyLayer(*fPainter, aDocumentPoint);
  // The page and the editing mode switch even when the click hits empty paper.
  if (ActivePage() != pgEditor) SetActivePage(pgEditor);
  fPainter->SetEditing(true);
  if (item) {
    fPainter->BeginUpdate();
    if (fPainter->EditingLayer() != item->LayerIndex) fPainter->SetEditingLayer(item->LayerIndex);
    if (fPainter->SelectionCount() > 0) fPainter->SelectNone();
    fPainter->ChangeSelection(item);
    fPainter->SetOtherFocusedItem(item);
    fPainter->EndUpdate();
    fPainter->RequestFullRedraw();
    fPaperView->InvalidateAll();
    LateRefresh(true);
    DoUpdateEditingValues();
  }
  const bool keys = aModifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (item && item == previous && !keys) EditItemContent(item);
  ForgetFastItem();
  UpdateFastPanel();
}

void TfParteForm::EditItemContent(TDrawObject* aItem) {
  // The text is a copy: the item may go while the dialog is open (an undo).
  auto edit = [&](const QString aText, TItemProperty aProperty, const QString& aCaption) {
    if (EditPlaceholderValue(PlaceholderCode(aText))) return;
    const std::optional<QString> edited = EditTextDialog(this, aCaption, aText, true);
    // The change is applied only when the dialog returns a new text and ApplyItemProperty reports
    // a change.
    if (edited && *edited != aText && ApplyItemProperty(*fPainter, aProperty, *edited))
      CanvasChanged();
  };
  // Priority order: primary caption, then secondary caption, then picture.
  if (!aItem->PrimaryCaption.isEmpty())
    edit(aItem->PrimaryCaption, TItemProperty::PrimaryCaption,
         QStringLiteral(" Hlavní text (obsah)"));
  else if (!aItem->SecondaryCaption.isEmpty())
    edit(aItem->SecondaryCaption, TItemProperty::SecondaryCaption,
         QStringLiteral(" Druhý text (popis)"));
  else if (!aItem->ImageName.isEmpty() && EditPanel())
    // The picture choice of " Použitý obrázek", filled from this item just now.
    if (TNiceEdit* picture = EditPanel()->ImageField())
      Q_EMIT picture->OnButtonClick(picture, nullptr);
}

// ---- font styles ----------------------------------------------------------------------------

void TfParteForm::InitCanvasEditing() {
  fKeyClock.start();
  // The plain arrows belong to the canvas only: everywhere else they move in
  // lists, fields and scroll boxes.
  for (const char* name : {"miMoveUp", "miMoveDown", "miMoveLeft", "miMoveRight"})
    if (QAction* a = CanvasAction(QString::fromLatin1(name))) {
      // Moving the plain arrows from the form to the paper view with WidgetShortcut makes them
      // fire only while the canvas itself has the focus.
      removeAction(a);
      fPaperView->addAction(a);
      a->setShortcutContext(Qt::WidgetShortcut);
    }
  // The magnifier action goes in at the placeholder separator's position, and then the separator
  // is removed.
  if (miZoomWindow)
    for (QAction* a : popEditor->actions())
      if (a->objectName() == QStringLiteral("miShowLupaPlace")) {
        popEditor->insertAction(a, miZoomWindow);
        popEditor->removeAction(a);
        break;
      }
  // Snapping starts in step with the grid setting, using the same 20 by 20 step as the miShowGrid
  // handler.
  fPainter->SnapToGrid(fSettings.miShowGridChecked, 20, 20);
  // The double-click is handled later by the timer, outside the paper view's mouse event. The
  // point and the modifiers are stored first, and the modifiers are read when the signal arrives.
  tmrPaperDblClick = AddTimer("tmrPaperDblClick", 1,
                              [this] { PaperDoubleClick(fDblClickPoint, fDblClickModifiers); });
  connect(fPaperView, &TPaperView::PaperDoubleClicked, this, [this](QPoint aPoint, TDrawObject*) {
    fDblClickPoint = aPoint;
    fDblClickModifiers = QGuiApplication::keyboardModifiers();
    tmrPaperDblClick->start();
  });
  // A right-click on the canvas opens popEditor at the cursor. Its aboutToShow handler refreshes
  // the items first.
  fPaperView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(fPaperView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& aPos) { popEditor->popup(fPaperView->mapToGlobal(aPos)); });

  fFontStylesPage->SetDrawer(fPainter.get());
  fFontStylesPage->FOnStylesEdited = [this] {
    fPaperView->InvalidateAll();
    // The change check sees the new styles and stores one undo state.
    tmrChanging->start();
  };
  // The selection decides which styles are faded.
  auto previousChange = fPainter->FOnChange;
  // Keeps the handler that was set before and runs it first.
  fPainter->FOnChange = [this, previousChange](TCustomRuzozaDrawer* aSender) {
    if (previousChange) previousChange(aSender);
    UpdateFontStylesTransparency();
    SyncCanvasShortcuts();
  };
  // Documents bring their styles; a new one starts from the designed ones.
  TDocumentCommands::THooks& h = fCommands->Hooks;
  // Wraps a hook so the new function runs before the earlier one. After chaining X and then Y, the
  // hook runs Y, X, and then the original.
  auto chain = [](std::function<void()>& aHook, std::function<void()> aFirst) {
    aHook = [aFirst = std::move(aFirst), next = aHook] {
      aFirst();
      if (next) next();
    };
  };
  // After a load or a take-over, the styles are reset to the designed ones, read from the
  // document, and stored back without a reload.
  auto takeStyles = [this] {
    ResetFontStyles();
    LoadFontStyles();
    StoreFontStyles(false);
  };
  chain(h.AfterLoad, takeStyles);
  chain(h.AfterTakeOver, takeStyles);
  chain(h.AfterNew, [this] {
    ResetFontStyles();
    StoreFontStyles(false);
  });
  // After an undo, the styles are reread from the restored document.
  chain(h.AfterUndo, [this] { LoadFontStyles(); });
  chain(h.BeforeWrite, [this] { StoreFontStyles(false); });
  ResetFontStyles();
  // The only call that passes true for bReload.
  StoreFontStyles(true);
  SyncCanvasShortcuts();
}

void TfParteForm::LoadFontStyles() {
  fFontStylesPage->LoadFontStyles();
  fPainter->RequestFullRedraw();
  fPaperView->InvalidateAll();
}

void TfParteForm::StoreFontStyles(bool bReload) {
  fFontStylesPage->StoreFontStyles(bReload);
  fPaperView->InvalidateAll();
}

void TfParteForm::UpdateFontStyles() {
  fFontStylesPage->UpdateFontStyles();
}

// Guarded, unlike its neighbours, because CanvasChanged and the painter's FOnChange also reach it.
void TfParteForm::UpdateFontStylesTransparency() {
  if (fFontStylesPage) fFontStylesPage->UpdateFontStylesTransparency();
}

void TfParteForm::ResetFontStyles() {
  fFontStylesPage->ResetFontStyles();
}

// ---- editing the value behind a placeholder ------------------------------------------------

bool TfParteForm::EditPlaceholderValue(const QString& aCode) {
  // Field codes are matched case-insensitively and the first match wins. Returning false lets
  // EditItemContent fall back to the text dialog.
  const QString code = aCode.trimmed();
  if (code.isEmpty()) return false;
  TValueFieldWidget* field = nullptr;
  for (TValueFieldWidget* w : fBoxDesignControls)
    if (code.compare(w->Field().Code(), Qt::CaseInsensitive) == 0) {
      field = w;
      break;
    }
  if (!field) return false;
  TPanel* panel = PanelOfField(field);
  TValueField& value = field->Field();
  // Fields without a panel, and KATALOG. codes, get a plain text dialog. StoreValues runs even
  // when the dialog is cancelled.
  if (!panel || code.startsWith(QStringLiteral("KATALOG."), Qt::CaseInsensitive)) {
    const std::optional<QString> edited =
        EditTextDialog(this, value.Caption, value.Text, field->IsMultiLine());
    if (edited && *edited != value.Text) fValues.SetText(value, *edited, TTextSource::User);
    StoreValues();
    return true;
  }

  // Snapshot of every field on the panel, so that "Storno" can restore the values.
  std::vector<std::pair<TValueField*, QString>> before;
  for (TValueFieldWidget* w : panel->Fields) before.emplace_back(&w->Field(), w->Field().Text);
  const QString caption =
      panel->Caption.trimmed().isEmpty() ? value.Caption.trimmed() : panel->Caption.trimmed();
  bool accepted = false;
  {
    // The dialog shows the panel's own frame. The block ends the dialog before any values are
    // restored or stored.
    TPanelHostDialog dialog(this, panel->Frame, caption, caption,
                            QStringLiteral("Upravte údaj \"%1\"; text na plátně se změní.")
                                .arg(value.Caption.trimmed()));
    field->Editor()->setFocus(Qt::OtherFocusReason);
    accepted = dialog.exec() == QDialog::Accepted;
    // Typing that still waits for its delayed change belongs to the answer.
    for (TValueFieldWidget* w : panel->Fields) w->CommitNow();
  }
  if (!accepted) {
    // "Storno" leaves the values as they were before the dialog.
    for (auto& [f, text] : before)
      if (f->Text != text) fValues.SetText(*f, text, TTextSource::User);
  }
  StoreValues();
  return true;
}
