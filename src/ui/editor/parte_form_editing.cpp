// TfParteForm: the " Editace " page (item fields, add and delete) and the
// quick-edit strip above the canvas.
#include "base/debug_log.h"
#include "document/kaleno_drawer.h"
#include "notice/layer_designs.h"
#include "notice/notice_pictures.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/fast_edit_panel.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {
constexpr qint64 kDragFillMs = 100;
}

void TfParteForm::CreateEditPage() {
  auto* tsEditor = new QWidget(Pager);
  tsEditor->setObjectName(QStringLiteral("tsEditor"));
  auto* ed = new QVBoxLayout(tsEditor);
  ed->setContentsMargins(4, 4, 4, 4);
  fEditPanel = new TItemEditPanel(*this, tsEditor);
  // "Vlož jinou vrstvu": the current layer taken over from another design.
  auto* swapRow = new QHBoxLayout();
  bEditSwitchLayer = new QPushButton(QStringLiteral("Vlož jinou vrstvu"), tsEditor);
  bEditSwitchLayer->setObjectName(QStringLiteral("bEditSwitchLayer"));
  bEditSwitchLayer->setCheckable(true);
  bEditSwitchLayer->setToolTip(
      QStringLiteral("Nahradit prvky aktuální vrstvy stejnou vrstvou jiného designu"));
  QFont big = bEditSwitchLayer->font();
  big.setPointSize(12);
  bEditSwitchLayer->setFont(big);
  connect(bEditSwitchLayer, &QPushButton::clicked, this,
          [this](bool bDown) { bEditSwitchLayerClick(bDown); });
  eEditSwitchLayer = new QComboBox(tsEditor);
  eEditSwitchLayer->setObjectName(QStringLiteral("eEditSwitchLayer"));
  eEditSwitchLayer->setToolTip(QStringLiteral("Design, jehož vrstva nahradí aktuální vrstvu"));
  eEditSwitchLayer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  eEditSwitchLayer->setEnabled(false);
  connect(eEditSwitchLayer, &QComboBox::activated, this, [this](int aIndex) {
    if (aIndex <= 0 || !fPainter) return;
    DesignChooserChanged(fPainter->EditingLayer(), eEditSwitchLayer->itemData(aIndex).toString());
  });
  swapRow->addWidget(bEditSwitchLayer);
  swapRow->addWidget(eEditSwitchLayer, 1);
  ed->addLayout(swapRow);
  // "Rozložit obsah" does what the canvas menu's command of that name does.
  auto* distribute = new QPushButton(QStringLiteral("Rozložit obsah"), tsEditor);
  distribute->setObjectName(QStringLiteral("bDistributeContent"));
  distribute->setToolTip(QStringLiteral("Rozmístit plynoucí texty návrhu se stejnými mezerami"));
  connect(distribute, &QPushButton::clicked, this, [this] {
    if (QAction* action = CanvasAction(u"miDistributeContent")) action->trigger();
  });
  ed->addWidget(distribute, 0, Qt::AlignLeft);
  ed->addWidget(fEditPanel, 1);
  Pager->addWidget(tsEditor);

  // The quick-edit strip sits right under the canvas's tool strip.
  panFastEdit = new TFastEditPanel(*fEditPanel, this);
  panFastEdit->setVisible(false);
  if (QWidget* tools = findChild<QWidget*>(QStringLiteral("panEditTools"))) {
    if (auto* box = qobject_cast<QBoxLayout*>(tools->parentWidget()->layout())) {
      panFastEdit->setParent(tools->parentWidget());
      box->insertWidget(box->indexOf(tools) + 1, panFastEdit);
    }
  }
}

void TfParteForm::UpdateSwitchLayerChooser() {
  if (!eEditSwitchLayer || !fPainter) return;
  const int layer = fPainter->EditingLayer();
  if (fSwitchLayerAsked && layer > 0) {
    // The layer was chosen because "Vlož jinou vrstvu" asked for one.
    fSwitchLayerAsked = false;
    bEditSwitchLayerClick(true);
    return;
  }
  // Another layer than the one the button was pressed for starts again.
  if (bEditSwitchLayer->isChecked() && layer != fSwitchLayerFor)
    bEditSwitchLayer->setChecked(false);
  if (layer <= 0 || !bEditSwitchLayer->isChecked()) {
    eEditSwitchLayer->clear();
    eEditSwitchLayer->setEnabled(false);
    fSwitchLayerFilled = -1;
    return;
  }
  if (eEditSwitchLayer->view()->isVisible()) return;
  if (fSwitchLayerFilled != layer) {
    eEditSwitchLayer->clear();
    eEditSwitchLayer->addItem(QString());
    const bool landscape = GetPaperWidth() > GetPaperHeight();
    for (const QString& f : SharedLayerDesigns().Files(fSettings.ePathTemplate, layer, landscape))
      eEditSwitchLayer->addItem(QFileInfo(f).completeBaseName(), f);
    fSwitchLayerFilled = layer;
  }
  eEditSwitchLayer->setEnabled(eEditSwitchLayer->count() > 1);
}

void TfParteForm::bEditSwitchLayerClick(bool bDown) {
  if (!fPainter) return;
  if (!bDown) {
    UpdateSwitchLayerChooser();
    return;
  }
  if (fPainter->EditingLayer() <= 0) {
    // The background paper is never replaced: the user picks a layer first,
    // and the list of designs opens once it is chosen.
    bEditSwitchLayer->setChecked(false);
    fSwitchLayerAsked = true;
    fEditPanel->AskForLayer();
    return;
  }
  bEditSwitchLayer->setChecked(true);
  fSwitchLayerFor = fPainter->EditingLayer();
  fSwitchLayerFilled = -1;
  UpdateSwitchLayerChooser();
  if (eEditSwitchLayer->isEnabled()) {
    eEditSwitchLayer->setCurrentIndex(0);
    eEditSwitchLayer->setFocus(Qt::OtherFocusReason);
    if (isVisible()) eEditSwitchLayer->showPopup();
  } else {
    ShowNote(QStringLiteral("Pro tuto vrstvu nejsou k dispozici žádné jiné designy."));
  }
}

void TfParteForm::InitEditing() {
  tmrUpdating = AddTimer("tmrUpdating", 1, [this] { DoUpdateEditingValues(); });
  panFastEdit->SetDrawer(fPainter.get());
  // A new selection fills the fields; whoever else listens keeps listening.
  TDrawerNotifyEvent previous = fPainter->FOnChange;
  fPainter->FOnChange = [this, previous](TCustomRuzozaDrawer* aSender) {
    if (previous) previous(aSender);
    RequestEditingUpdate();
  };
}

void TfParteForm::RequestEditingUpdate() {
  if (tmrUpdating) tmrUpdating->start(1);
}

void TfParteForm::DoUpdateEditingValues() {
  if (!fPainter || !fEditPanel) return;
  // While an item is dragged the fields follow it a few times a second, not
  // on every mouse move.
  if (fPainter->MouseIsDown() && fEditPanel->MsSinceFill() < kDragFillMs) {
    tmrUpdating->start(kDragFillMs);
    return;
  }
  BeginUpdates();
  try {
    if (Pager->currentIndex() == pgEditor) {
      fEditPanel->FillFromDrawer(*fPainter);
    } else if (TDrawObject* item =
                   MouseFocusedItem() ? MouseFocusedItem() : fPainter->FirstSelected()) {
      // The item worked on elsewhere decides the current layer.
      if (item->LayerIndex != fPainter->EditingLayer()) {
        fPainter->SetEditingLayer(item->LayerIndex);
        UpdateDesignChoosers();
      }
    }
    UpdateFastPanel();
    if (tmrStoring->isActive()) {
      tmrStoring->stop();
      StoreValues();
    }
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.DoUpdateEditingValues.EXCEPTION");
  }
  EndUpdates(false);
  tmrUpdating->stop();
}

void TfParteForm::UpdateFastPanel() {
  if (!panFastEdit || !fPainter) return;
  const bool shown = FastPanelShown() && fPainter->Editing();
  if (panFastEdit->isVisible() != shown) panFastEdit->setVisible(shown);
  if (shown) panFastEdit->Follow(*fPainter);
}

bool TfParteForm::FastPanelShown() const {
  return fSettings.miShowFastPanelChecked;
}

void TfParteForm::SetFastPanelShown(bool aShown) {
  fSettings.miShowFastPanelChecked = aShown;
  UpdateFastPanel();
}

void TfParteForm::ForgetFastItem() {
  if (panFastEdit) panFastEdit->Forget();
}

void TfParteForm::CommitEditingFields() {
  if (fEditPanel) fEditPanel->CommitPending();
  if (panFastEdit) panFastEdit->CommitPending();
}

TDrawObject* TfParteForm::AddClassedItem(TDrawObjectClass AClass) {
  if (!fPainter || !fPainter->Editing()) return nullptr;
  if (fPainter->EditingLayer() <= 0) {
    // Items never go to the background paper: the user picks a layer first.
    if (Pager->currentIndex() != pgEditor) SetActivePage(pgEditor);
    fEditPanel->AskForLayer();
    return nullptr;
  }
  TDrawObject* item = ::AddClassedItem(*fPainter, AClass);
  // A copy of a picture place is the user's own item: no field takes it over.
  if (item && PictureSlotOf(*item) > 0) item->Name.clear();
  UpdateFastPanel();
  RequestEditingUpdate();
  return item;
}

TDrawObject* TfParteForm::AddClassedItem(TCustomRuzozaDrawer& aDrawer, TDrawObjectClass AClass) {
  if (&aDrawer == fPainter.get()) return AddClassedItem(AClass);
  return ::AddClassedItem(aDrawer, AClass);
}

TDrawObject* TfParteForm::AddInternalItem(TDrawObjectClass AClass) {
  return fPainter ? ::AddInternalItem(*fPainter, AClass) : nullptr;
}

void TfParteForm::bDeleteClick() {
  if (!fPainter || !fPainter->Editing() || fPainter->SelectionCount() == 0) return;
  if (!EditorYesNo(T(QStringLiteral("ParteForm.ConfirmDelete"),
                     QStringLiteral("Opravdu to chcete smazat?"))))
    return;
  DeleteSelectedItems(*fPainter);
  fPaperView->InvalidateAll();
  RequestEditingUpdate();
}
