// TfParteForm: tools over the data of the notice - "Znova slož větu" under the
// composed sentences, random test data ("Vyplnit náhodné údaje", "Náhodný
// obsah"), and "Pořadí průvodce", which lets the user rearrange the process
// buttons and keeps their order in the settings.
#include "ui/editor/parte_form.h"

#include "base/debug_log.h"
#include "notice/notice_values.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/process_steps.h"
#include "ui/editor/value_field_widget.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// The composed sentences and the first part field of each one's panel.
struct TComposed {
  // Field names the composed sentence's value field. Button is the object name of its recompose
  // button and the key prefix for that button's caption and hint. FirstPart is the field that gets
  // the focus after recomposing.
  const char* Field;
  const char* Button;
  const char* FirstPart;
};
// RecomposeAutoClick finds an entry here by matching its Field against the name of the clicked
// sentence.
const TComposed kComposed[] = {
    {"eOznameni", "bOznameniAuto", "eOznameni1"},
    {"ePohrebText", "bPohrebDetailneAuto", "ePohrebUvod"},
    {"eUvodCastiTextem", "bUvodDetailneAuto", "eUvodCast01"},
    {"eZaverDetailne", "bZaverDetailneAuto", "eZaverUvod"},
};

// Hands the events of one widget to a function; true from it eats the event.
class TProcessButtonHook : public QObject {
public:
  // The hook is a child of the watched widget, so it is deleted with it. It carries kEventHookName
  // as its object name.
  TProcessButtonHook(QWidget* aButton, std::function<bool(QEvent*)> aHook)
      : QObject(aButton), fHook(std::move(aHook)) {
    setObjectName(TfParteForm::kEventHookName);
    aButton->installEventFilter(this);
  }

protected:
  // An exception from the hook is logged and the event goes on as unhandled, so it never leaves
  // through Qt's event dispatch.
  bool eventFilter(QObject*, QEvent* aEvent) override {
    try {
      return fHook(aEvent);
    } catch (...) {
      DebugLogCurrentException(u"ParteForm.ProcessButtonHook.EXCEPTION");
      return false;
    }
  }

private:
  std::function<bool(QEvent*)> fHook;
};

} // namespace

// ---- "Znova slož větu" ------------------------------------------------------

void TfParteForm::AddRecomposeButtons() {
  // Only sentences whose field widget exists get a button. If the parent's layout is not a box
  // layout, the button is created but not placed next to the field.
  for (const TComposed& c : kComposed) {
    TValueFieldWidget* w = FieldWidget(QString::fromLatin1(c.Field));
    if (!w) continue;
    // The caption and tooltip are looked up under Button + ".Caption" and ".Hint", with the Czech
    // text as the fallback.
    auto* b = new QPushButton(T(QString::fromLatin1(c.Button) + QStringLiteral(".Caption"),
                                QStringLiteral("Znova slož větu")),
                              w->parentWidget());
    b->setObjectName(QString::fromLatin1(c.Button));
    b->setToolTip(T(QString::fromLatin1(c.Button) + QStringLiteral(".Hint"),
                    QStringLiteral("Zahodí ručně upravený text a složí větu znovu z "
                                   "aktuálních údajů")));
    if (auto* box = qobject_cast<QBoxLayout*>(w->parentWidget()->layout()))
      box->insertWidget(box->indexOf(w) + 1, b, 0, Qt::AlignRight);
    const QString name = QString::fromLatin1(c.Field);
    connect(b, &QPushButton::clicked, this, [this, name] { RecomposeAutoClick(name); });
    // Keying by field name lets UpdateRecomposeButton find the button from a TValueField alone.
    fRecomposeButtons[name] = b;
    // Sets the starting enabled state from the field's current Tag.
    UpdateRecomposeButton(w->Field());
  }
}

// Fields without a recompose button are ignored. A button is enabled only while the field's Tag is
// positive.
void TfParteForm::UpdateRecomposeButton(const TValueField& aField) {
  const auto it = fRecomposeButtons.find(aField.Name());
  if (it != fRecomposeButtons.end()) it->second->setEnabled(aField.Tag > 0);
}

void TfParteForm::RecomposeAutoClick(const QString& aComposedName) {
  TValueFieldWidget* w = FieldWidget(aComposedName);
  if (!w) return;
  // A hand-made text still waiting for its delayed change would come back
  // over the new sentence.
  w->CommitNow();
  // The first part field is focused before the sentence is rebuilt, and only if it is visible
  // within the form.
  const auto* c = std::find_if(std::begin(kComposed), std::end(kComposed),
                               [&](const TComposed& x) { return aComposedName == x.Field; });
  if (c != std::end(kComposed))
    if (TValueFieldWidget* first = FieldWidget(QString::fromLatin1(c->FirstPart));
        first && first->isVisibleTo(this))
      first->Editor()->setFocus(Qt::OtherFocusReason);
  fValues.SetActiveField(nullptr);
  // After RecomposeAuto the button follows the field's new Tag. StoreValues and DataChanged then
  // schedule the undo step and the automatic save.
  fValues.RecomposeAuto(w->Field());
  UpdateRecomposeButton(w->Field());
  StoreValues();
  DataChanged();
}

// ---- random data --------------------------------------------------------------

void TfParteForm::FillRandomData(bool bWithDesign) {
  // The scope guard restores the cursor and calls EndUpdates(true) on every way out, exceptions
  // included, so BeginUpdates is always paired.
  BeginUpdates();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([this] {
    QApplication::restoreOverrideCursor();
    EndUpdates(true);
  });
  // Whatever the user was typing goes before the new data replace it.
  for (TValueFieldWidget* w : fBoxDesignControls) w->CommitNow();
  fValues.SetActiveField(nullptr);
  auto* random = QRandomGenerator::global();
  if (bWithDesign) {
    // Each design chooser is paired with the layer it sets: 1, 2 or 4.
    for (auto [combo, layer] : {std::pair{eDesignVrstvaRamecek, 1},
                                {eDesignVrstvaStyl, 2},
                                {eDesignVrstvaPozustali, 4}}) {
      // Index 0 is never picked. bounded(count) gives 0 to count-1 and max folds 0 onto 1. With 3
      // items the draws 0, 1, 2 give indexes 1, 1, 2, so index 1 is twice as likely. Choosers with
      // fewer than 2 items are skipped.
      if (!combo || combo->count() < 2) continue;
      const int index = std::max(1, int(random->bounded(combo->count())));
      combo->setCurrentIndex(index);
      DesignChooserChanged(layer, combo->itemData(index).toString());
    }
  }
  // A single number from the global generator seeds the whole value fill.
  fValues.FillRandomData(random->generate());
  StoreValues();
  DataChanged();
}

void TfParteForm::AddDataToolCommands() {
  AddRecomposeButtons();
  QAction* random = popMainPopup->addAction(
      T(QStringLiteral("miFillRandomData.Caption"), QStringLiteral("Vyplnit náhodné údaje")));
  random->setObjectName(QStringLiteral("miFillRandomData"));
  connect(random, &QAction::triggered, this, [this] { miFillRandomDataClick(); });
  miProcessOrder = popMainPopup->addAction(
      T(QStringLiteral("miProcessOrder.Caption"), QStringLiteral("Pořadí průvodce")));
  miProcessOrder->setObjectName(QStringLiteral("miProcessOrder"));
  // The action is checkable, and its toggled signal switches the reordering mode on and off.
  miProcessOrder->setCheckable(true);
  connect(miProcessOrder, &QAction::toggled, this, [this](bool bOn) { SetProcessReordering(bOn); });
  // The designer's test content lives on the editing page.
  if (QWidget* page = Pager->widget(pgEditor); page && page->layout()) {
    auto* b = new QPushButton(
        T(QStringLiteral("bRandomContent.Caption"), QStringLiteral("Náhodný obsah")), page);
    b->setObjectName(QStringLiteral("bRandomContent"));
    b->setToolTip(T(QStringLiteral("bRandomContent.Hint"),
                    QStringLiteral("Vyplní údaje náhodným obsahem, design zůstane")));
    connect(b, &QPushButton::clicked, this, [this] { bRandomContentClick(); });
    page->layout()->addWidget(b);
    auto* files = new QPushButton(
        T(QStringLiteral("bFileExplorer.Caption"), QStringLiteral("Správce souborů")), page);
    files->setObjectName(QStringLiteral("bFileExplorer"));
    files->setToolTip(
        T(QStringLiteral("bFileExplorer.Hint"),
          QStringLiteral("Šablony, obrázky, vzory, katalogy a uložená parte na jednom místě")));
    connect(files, &QPushButton::clicked, this, [this] {
      // If no FileManager dialog is registered, the button does nothing.
      if (const auto& show = EditorDialogs().FileManager)
        show(this, {fSettings.ePathTemplate, fSettings.ePathImages, fSettings.ePathVzory,
                    fSettings.ePathKatalogy, fSettings.ePathParte});
    });
    page->layout()->addWidget(files);
  }
  // The saved order is applied before the size policies and the resize hook are set up.
  ApplyProcessButtonOrder();
  // The strip divides its width equally; the captions follow its width.
  for (QToolButton* b : fProcessButtons) {
    // An Ignored horizontal policy lets the layout give each button an equal share whatever the
    // width of its caption. 24 px is the floor.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setMinimumWidth(24);
  }
  // The hook returns false, so the strip still handles its own resize and show events after the
  // captions are refitted.
  new TProcessButtonHook(panProcessButtons, [this](QEvent* aEvent) {
    if (aEvent->type() == QEvent::Resize || aEvent->type() == QEvent::Show)
      FitProcessButtonCaptions();
    return false;
  });
}

// Picks the largest bold pixel size, from the form font's size (at least 9) downward, at which the
// widest caption of all process steps fits one button. Example: a strip 800 px wide, 10 buttons
// and spacing 6 give (800 - 54) / 10 - 8 = 66 px. If no tried size fits, the loop stops at 8.
void TfParteForm::FitProcessButtonCaptions() {
  if (fProcessButtons.empty()) return;
  const int count = int(fProcessButtons.size());
  auto* box = panProcessButtons->layout();
  const int spacing = box ? box->spacing() : 0;
  // Each button's width less its frame and a small margin on both sides.
  const int room = (panProcessButtons->width() - spacing * (count - 1)) / count - 8;
  QFont bold = font();
  bold.setBold(true);
  const int basePx = std::max(9, QFontInfo(font()).pixelSize());
  int px = basePx;
  for (; px > 8; --px) {
    bold.setPixelSize(px);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const TProcessStep& s : ProcessSteps())
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(s.Caption)));
    if (widest <= room) break;
  }
  // fProcessCaptionPx caches the last size, so the buttons are repainted only when the size
  // changes.
  if (px == fProcessCaptionPx) return;
  fProcessCaptionPx = px;
  for (int i = 0; i < count; ++i) PaintProcessButton(i);
}

// Fills values and designs, switches to the design page, checks the button that ProcessButton(10)
// returns and runs its process handler, then puts the cursor in eTitul.
void TfParteForm::miFillRandomDataClick() {
  FillRandomData(true);
  Pager->setCurrentIndex(pgDesign);
  if (QAbstractButton* udaje = ProcessButton(10)) udaje->setChecked(true);
  bAnyProcessClick(nullptr);
  UpdateProcessButtons();
  if (TValueFieldWidget* titul = FieldWidget(u"eTitul"))
    titul->Editor()->setFocus(Qt::OtherFocusReason);
}

// Nothing changes unless the user confirms. The designs stay as they are and the editor page is
// shown.
void TfParteForm::bRandomContentClick() {
  if (!EditorYesNo(T(QStringLiteral("RandomContent.Confirm"),
                     QStringLiteral("Opravdu chcete vygenerovat nový náhodný obsah?"))))
    return;
  FillRandomData(false);
  SetActivePage(pgEditor);
}

// ---- "Pořadí průvodce" -------------------------------------------------------

void TfParteForm::SetProcessReordering(bool bOn) {
  // ProcessButtonEvent reads this property. Without it every button event passes through
  // untouched.
  panProcessButtons->setProperty("reordering", bOn);
  panProcessButtons->setAutoFillBackground(bOn);
  panProcessButtons->setStyleSheet(
      bOn ? QStringLiteral("#panProcessButtons { background: #87ceeb; }") : QString());
  // The check mark is synced only when it differs, for calls that do not come from the action
  // itself.
  if (miProcessOrder && miProcessOrder->isChecked() != bOn) miProcessOrder->setChecked(bOn);
  // Switching the mode in either direction drops any drag in progress.
  fBtnMoving = nullptr;
  for (QToolButton* b : fProcessButtons) {
    // The property ensures each button gets exactly one hook, however often the mode is toggled.
    // The hooks stay installed while the mode is off.
    if (b->property("reorderHook").toBool()) continue;
    b->setProperty("reorderHook", true);
    new TProcessButtonHook(b, [this, b](QEvent* aEvent) { return ProcessButtonEvent(b, aEvent); });
  }
}

bool TfParteForm::ProcessButtonEvent(QToolButton* aButton, QEvent* aEvent) {
  if (!panProcessButtons->property("reordering").toBool()) return false;
  auto* box = qobject_cast<QBoxLayout*>(panProcessButtons->layout());
  if (!box) return false;
  switch (aEvent->type()) {
  case QEvent::MouseButtonPress: {
    auto* e = static_cast<QMouseEvent*>(aEvent);
    if (e->button() != Qt::LeftButton) return false;
    fBtnMoving = aButton;
    // The grab point is kept in strip coordinates, so it stays comparable while the button itself
    // moves under the pointer.
    fBtnMovingPosition = panProcessButtons->mapFromGlobal(e->globalPosition().toPoint());
    aButton->raise();
    return true;
  }
  case QEvent::MouseMove: {
    if (fBtnMoving != aButton) return false;
    auto* e = static_cast<QMouseEvent*>(aEvent);
    const QPoint at = panProcessButtons->mapFromGlobal(e->globalPosition().toPoint());
    const int dx = at.x() - fBtnMovingPosition.x();
    if (dx == 0) return true;
    // The button follows the pointer; the grab point only when it really moved.
    const int left =
        std::clamp(aButton->x() + dx, 0, panProcessButtons->width() - aButton->width());
    // The grab point moves only with the button. If the button is held at the right edge while the
    // pointer goes 20 px further, nothing moves until the pointer comes back to where it grabbed.
    if (left != aButton->x()) {
      aButton->move(left, aButton->y());
      fBtnMovingPosition = at;
    }
    return true;
  }
  case QEvent::MouseButtonRelease: {
    if (fBtnMoving != aButton) return false;
    fBtnMoving = nullptr;
    // The others keep their order; the dropped one goes before the first
    // whose centre lies right of its own.
    std::vector<QToolButton*> order;
    for (int i = 0; i < box->count(); ++i)
      if (auto* b = qobject_cast<QToolButton*>(box->itemAt(i)->widget()); b && b != aButton)
        order.push_back(b);
    const int centre = aButton->x() + aButton->width() / 2;
    const auto at = std::find_if(order.begin(), order.end(),
                                 [&](QToolButton* b) { return b->x() + b->width() / 2 >= centre; });
    order.insert(at, aButton);
    // All buttons are taken out and re-added in the new order. activate() lays them out at once,
    // so the dragged button snaps into its slot.
    for (QToolButton* b : order) box->removeWidget(b);
    for (QToolButton* b : order) box->addWidget(b);
    box->activate();
    StoreProcessButtonOrder();
    UpdateProcessButtons();
    return true;
  }
  // While reordering, double clicks never reach the buttons.
  case QEvent::MouseButtonDblClick:
    return true;
  default:
    return false;
  }
}

// ProcessButtonOrder turns the stored left positions into indexes of fProcessButtons, and the
// buttons are re-added in that order.
void TfParteForm::ApplyProcessButtonOrder() {
  auto* box = qobject_cast<QBoxLayout*>(panProcessButtons->layout());
  if (!box) return;
  const std::vector<int> order =
      ProcessButtonOrder(TNoticeSettings::ProcessButtonNames(), fSettings.fProcessButtonLefts);
  for (QToolButton* b : fProcessButtons) box->removeWidget(b);
  for (int i : order) box->addWidget(fProcessButtons[size_t(i)]);
  box->activate();
}

// For each layout slot, the widget's object name is matched against ProcessButtonNames. That
// name's entry in fProcessButtonLefts gets ProcessSlotLeft(slot), the value
// ApplyProcessButtonOrder reads back. The settings are then saved at once.
void TfParteForm::StoreProcessButtonOrder() {
  auto* box = qobject_cast<QBoxLayout*>(panProcessButtons->layout());
  if (!box) return;
  const auto& names = TNoticeSettings::ProcessButtonNames();
  for (int slot = 0; slot < box->count(); ++slot) {
    QWidget* w = box->itemAt(slot)->widget();
    if (!w) continue;
    for (size_t n = 0; n < names.size(); ++n)
      if (w->objectName() == QLatin1String(names[n]))
        fSettings.fProcessButtonLefts[n] = ProcessSlotLeft(slot);
  }
  fSettings.DoSaveRegistry(RegistryOptionsName(fRootPath, QStringLiteral("kaleno")));
}
