// TfParteForm: the canvas view. The paper panel sits in the scroll box scBox,
// sized by the zoom; the zoom buttons, panning with the mouse, the wheel over
// the paper and the status line with the pointer position.
#include "ui/editor/parte_form.h"

#include "base/debug_log.h"
#include "base/rounding.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/value_fields.h"
#include "ui/editor/auto_zoom.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMinZoom = 15;
constexpr int kMaxZoom = 500;
// Free space around the paper inside the scroll box, and the part of the box
// the fitted paper leaves free.
constexpr int kPaperMargin = 8;
// A press that travels farther than this pans the view.
constexpr int kPanSlack = 4;
// The status line is rebuilt at most this often.
constexpr int kLabelIntervalMs = 16;
// Wheel turns over the paper press "+ 1%" / "- 1%" this many times.
constexpr int kWheelZoomSteps = 4;

qint64 NowMs() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

// Runs a function for the events of the objects it watches; true eats the event.
class TEventHook : public QObject {
public:
  TEventHook(QObject* aParent, std::function<bool(QObject*, QEvent*)> aFilter)
      : QObject(aParent), fFilter(std::move(aFilter)) {
    setObjectName(TfParteForm::kEventHookName);
  }
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override { return fFilter(aWatched, aEvent); }

private:
  std::function<bool(QObject*, QEvent*)> fFilter;
};

// Where the middle of the visible part lies on the scroll bar's whole range, 0..1.
double RelativeCentre(const QScrollBar* aBar) {
  const int range = aBar->maximum() - aBar->minimum() + aBar->pageStep();
  if (range <= 0 || aBar->maximum() <= aBar->minimum()) return 0.5;
  return std::clamp((aBar->pageStep() / 2.0 + aBar->value()) / range, 0.0, 1.0);
}

void ScrollToRelativeCentre(QScrollBar* aBar, double aCentre) {
  const int range = aBar->maximum() - aBar->minimum() + aBar->pageStep();
  aBar->setValue(Rnd(aCentre * range - aBar->pageStep() / 2.0));
}

} // namespace

// ---- the scroll box ------------------------------------------------------------------------

QWidget* TfParteForm::CreatePaperBox(QWidget* aParent) {
  scBox = new QScrollArea(aParent);
  scBox->setObjectName(QStringLiteral("scBox"));
  scBox->setFrameShape(QFrame::NoFrame);
  scBox->setWidgetResizable(false);
  scBox->setAlignment(Qt::AlignCenter);
  scBox->setMinimumSize(120, 160);
  QPalette palette = scBox->palette();
  palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  scBox->setPalette(palette);
  scBox->viewport()->setPalette(palette);
  scBox->viewport()->setAutoFillBackground(true);
  panPaperHolder = new QWidget;
  panPaperHolder->setObjectName(QStringLiteral("panPaperHolder"));
  panPaperHolder->setPalette(palette);
  panPaperHolder->setAutoFillBackground(true);
  fPaperView = new TPaperView(panPaperHolder);
  fPaperView->setObjectName(QStringLiteral("panPaper"));
  fPaperView->move(kPaperMargin, kPaperMargin);
  scBox->setWidget(panPaperHolder);

  auto* hook = new TEventHook(this, [this](QObject* aWatched, QEvent* aEvent) {
    try {
      switch (aEvent->type()) {
      case QEvent::Resize:
        if (aWatched == scBox) LayoutPaper(false);
        break;
      case QEvent::Wheel:
        if (aWatched == scBox->viewport())
          return ScrollBoxWheel(static_cast<QWheelEvent*>(aEvent)->angleDelta().y() < 0);
        break;
      case QEvent::MouseButtonPress:
        // A click beside the paper lets go of the selection.
        if (aWatched != scBox && fPainter) {
          if (fPainter->SelectionCount() > 0) fPainter->SelectNone();
          fPaperView->setFocus(Qt::MouseFocusReason);
        }
        break;
      default:
        break;
      }
    } catch (...) {
      DebugLogCurrentException(u"ParteForm.scBox.EXCEPTION");
    }
    return false;
  });
  scBox->installEventFilter(hook);
  scBox->viewport()->installEventFilter(hook);
  panPaperHolder->installEventFilter(hook);

  fPaperView->FOnWheel = [this](bool bTowardUser, Qt::KeyboardModifiers aModifiers) {
    return PainterWheel(bTowardUser, aModifiers);
  };
  connect(fPaperView, &TPaperView::MousePressed, this, &TfParteForm::PainterMousePressed);
  connect(fPaperView, &TPaperView::MouseMoved, this, &TfParteForm::PainterMouseMoved);
  connect(fPaperView, &TPaperView::MouseReleased, this,
          [this](Qt::MouseButton aButton, QPoint) { PainterMouseReleased(aButton); });
  connect(fPaperView, &TPaperView::MouseLeft, this, [this] {
    fPainterMouseDownPressed = false;
    fPainterMouseDownMoving = false;
    UpdatePositionCaption();
  });
  return scBox;
}

int TfParteForm::GetPaperWidth() const {
  return fPainter ? fPainter->InnerWidth() : 2100;
}

int TfParteForm::GetPaperHeight() const {
  return fPainter ? fPainter->InnerHeight() : 2970;
}

void TfParteForm::LayoutPaper(bool bForce) {
  if (!scBox || !fPaperView) return;
  const QSize box = scBox->size();
  const int tag = box.width() * 10000 + box.height();
  if (!bForce && tag == fPaperLayoutTag) return;
  fPaperLayoutTag = tag;
  const int paperWidth = GetPaperWidth(), paperHeight = GetPaperHeight();
  if (box.width() < 17 || box.height() < 17 || paperWidth <= 0 || paperHeight <= 0) return;

  const double scale = 100.0 / fPageZoom * FitScale();
  const QSize panel(std::max(1, Rnd(paperWidth * scale)), std::max(1, Rnd(paperHeight * scale)));
  if (panel == fPaperView->size()) return;

  // The same part of the paper stays in the middle of the view.
  QScrollBar* horz = scBox->horizontalScrollBar();
  QScrollBar* vert = scBox->verticalScrollBar();
  const double centreX = RelativeCentre(horz), centreY = RelativeCentre(vert);
  scBox->setUpdatesEnabled(false);
  fPaperView->resize(panel);
  // The holder is centred by the scroll box while it is smaller than the box
  // and keeps the margin on every side when it is larger.
  panPaperHolder->resize(panel + QSize(2 * kPaperMargin, 2 * kPaperMargin));
  fPaperView->move(kPaperMargin, kPaperMargin);
  ScrollToRelativeCentre(horz, centreX);
  ScrollToRelativeCentre(vert, centreY);
  scBox->setUpdatesEnabled(true);
}

// ---- zoom ----------------------------------------------------------------------------------

double TfParteForm::FitScale() const {
  const QSize box = scBox ? scBox->size() : QSize();
  const int paperWidth = GetPaperWidth(), paperHeight = GetPaperHeight();
  if (paperWidth <= 0 || paperHeight <= 0) return 1;
  return std::min((box.height() - 2.0 * kPaperMargin) / paperHeight,
                  (box.width() - 2.0 * kPaperMargin) / paperWidth);
}

double TfParteForm::ScreenZoom() const {
  if (!fPaperView) return fPageZoom;
  const double fitWidth = GetPaperWidth() * FitScale();
  // The paper laid out for the stored zoom is what the screen shows; otherwise
  // (a layout still to come) the view's own size tells.
  if (fPaperView->width() == std::max(1, Rnd(fitWidth * 100.0 / fPageZoom))) return fPageZoom;
  return ShownZoom(fPaperView->width(), fitWidth);
}

bool TfParteForm::AutoZoomDown() const {
  return bZoomAuto && bZoomAuto->isEnabled() && bZoomAuto->isChecked();
}

bool TfParteForm::ClientMode() const {
  const auto* b = findChild<QAbstractButton*>(QStringLiteral("bKlient"));
  return b && b->isChecked();
}

void TfParteForm::SetPageZoom(int Value) {
  Value = std::clamp(Value, kMinZoom, kMaxZoom);
  if (Value == fPageZoom) return;
  fPageZoom = Value;
  LayoutPaper(true);
  UpdateZoomButtons();
  if (AutoZoomDown()) {
    if (auto* t = findChild<QTimer*>(QStringLiteral("tmrAutoZoom"))) t->start();
  } else {
    if (auto* t = findChild<QTimer*>(QStringLiteral("tmrAutoTarget"))) t->stop();
    LateRefresh(false);
  }
}

void TfParteForm::UpdateZoomButtons() {
  if (!bZoomCurrent) return;
  if (AutoZoomDown()) {
    bZoomCurrent->setText(QStringLiteral("auto"));
  } else {
    bZoomCurrent->setText(QStringLiteral("[%1]").arg(ZoomPercent(fPageZoom)));
    if (!bZoom50->isChecked() && !bZoom100->isChecked()) {
      bZoomCurrent->setChecked(true);
      for (QToolButton* b : {bZoomOriginal, bZoomAuto}) b->setChecked(false);
    }
  }
  bZoomMinus->setEnabled(fPageZoom < kMaxZoom);
  bZoomPlus->setEnabled(fPageZoom > kMinZoom);
}

QString TfParteForm::ZoomButtonHint(const char* aName) {
  static const std::pair<const char*, const char*> kHints[] = {
      {"bZoom100", "Celá stránka v okně"},
      {"bZoom50", "Větší pohled: tři čtvrtiny skutečné velikosti"},
      {"bZoomMinus", "Trochu přiblížit"},
      {"bZoomPlus", "Trochu oddálit"},
      {"bZoomCurrent", "Nynější přiblížení; „auto“, když pohled sleduje vyplňované pole"},
      {"bZoomOriginal", "Skutečná velikost: jeden bod stránky na jeden bod obrazovky"},
      {"bZoomAuto", "Automatické přiblížení: pohled sleduje právě vyplňované pole"},
  };
  for (const auto& [name, hint] : kHints)
    if (qstrcmp(name, aName) == 0)
      return T(QString::fromLatin1(name) + QStringLiteral(".Hint"), QString::fromUtf8(hint));
  return QString();
}

void TfParteForm::InitZoomButtons() {
  auto button = [this](const char* aName) {
    auto* b = findChild<QToolButton*>(QString::fromLatin1(aName));
    Q_ASSERT(b);
    b->setEnabled(true);
    b->setToolTip(ZoomButtonHint(aName));
    connect(b, &QToolButton::clicked, this, [this, b] {
      try {
        ZoomButtonClick(b);
      } catch (...) {
        DebugLogCurrentException(u"ParteForm.ZoomButtonClick.EXCEPTION");
      }
    });
    return b;
  };
  bZoom100 = button("bZoom100");
  bZoom50 = button("bZoom50");
  bZoomMinus = button("bZoomMinus");
  bZoomPlus = button("bZoomPlus");
  bZoomCurrent = button("bZoomCurrent");
  bZoomOriginal = button("bZoomOriginal");
  bZoomAuto = button("bZoomAuto");
  // One group in which every button may be up; automatic zoom is down at start.
  for (QToolButton* b : {bZoom100, bZoom50, bZoomCurrent, bZoomOriginal, bZoomAuto})
    b->setCheckable(true);
  bZoomAuto->setChecked(true);
  UpdateZoomButtons();
}

void TfParteForm::ZoomButtonClick(QToolButton* aButton) {
  const double screenZoom = ScreenZoom();
  const std::initializer_list<QToolButton*> group = {bZoom100, bZoom50, bZoomCurrent, bZoomOriginal,
                                                     bZoomAuto};
  if (aButton != bZoomAuto) bZoomAuto->setChecked(false);
  if (aButton->isCheckable() && aButton->isChecked())
    for (QToolButton* b : group)
      if (b != aButton) b->setChecked(false);
  // A step away from a preset zoom lets go of its button, so the current
  // zoom's button shows the new value pressed.
  if (aButton == bZoomMinus || aButton == bZoomPlus)
    for (QToolButton* b : {bZoom100, bZoom50, bZoomOriginal}) b->setChecked(false);

  const QSize box = scBox->size();
  if (aButton == bZoom100)
    SetPageZoom(100);
  else if (aButton == bZoom50)
    SetPageZoom(Rnd(box.width() * 100.0 / GetPaperWidth()));
  else if (aButton == bZoomOriginal)
    SetPageZoom(Rnd(box.height() * 100.0 / GetPaperHeight()));
  else if (aButton == bZoomMinus || aButton == bZoomPlus)
    // One step from what the screen shows (automatic zoom may have moved it):
    // "- 1%" makes the sheet smaller, "+ 1%" larger.
    SetPageZoom(ZoomStep(screenZoom, aButton == bZoomPlus));
  // The zoom may not have changed, the buttons' state has.
  UpdateZoomButtons();
}

// ---- the pointer over the paper ------------------------------------------------------------

void TfParteForm::PainterMousePressed(Qt::MouseButton aButton, Qt::KeyboardModifiers aModifiers,
                                      QPoint aGlobal) {
  if (!fPainter) return;
  // The canvas has handled the press: a press that selected an item, or one on
  // the selection, drags it; elsewhere the view may be panned.
  TDrawObject* hovered = fPainter->MouseItem();
  const bool onSelected = hovered && fPainter->Selected(hovered);
  const Qt::KeyboardModifiers keys = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
  if (!fPainter->Editing() || AutoZoomDown() || (bZoom100 && bZoom100->isChecked()) ||
      (aModifiers & keys) || onSelected)
    return;
  fPainterMouseDownPressed = true;
  fPainterMouseDownMoving = false;
  fPainterMouseDownButton = aButton;
  fPainterMouseDownPosition = aGlobal;
  fPainterMouseLastPosition = aGlobal;
  fPainterMouseDownTick = NowMs();
  fPainterMouseDownMovement = QPoint();
}

void TfParteForm::PainterMouseMoved(Qt::MouseButtons aButtons, Qt::KeyboardModifiers aModifiers,
                                    QPoint aGlobal) {
  if (!fPainter) return;
  if (fPainterMouseDownPressed && !(aButtons & fPainterMouseDownButton)) {
    // The release happened somewhere else.
    fPainterMouseDownPressed = false;
    fPainterMouseDownMoving = false;
  }
  if (fPainterMouseDownPressed) {
    if (!fPainterMouseDownMoving) {
      const QPoint d = aGlobal - fPainterMouseDownPosition;
      if (std::abs(d.x()) <= kPanSlack && std::abs(d.y()) <= kPanSlack) return;
      fPainterMouseDownMoving = true;
      fPaperView->CancelClick();
    }
    const qint64 now = NowMs();
    if (now == fPainterMouseDownTick) return; // the movement is taken at the next tick
    fPainterMouseDownTick = now;
    const QPoint d = aGlobal - fPainterMouseLastPosition;
    fPainterMouseLastPosition = aGlobal;
    // The paper follows the pointer.
    scBox->horizontalScrollBar()->setValue(scBox->horizontalScrollBar()->value() - d.x());
    scBox->verticalScrollBar()->setValue(scBox->verticalScrollBar()->value() - d.y());
    fPainterMouseDownMovement += QPoint(std::abs(d.x()), std::abs(d.y()));
    fPainter->SetMouseIsDown(false);
    if ((fPainterMouseDownMovement.x() > kPanSlack || fPainterMouseDownMovement.y() > kPanSlack) &&
        fPainter->HasSelectionRect()) {
      fPainter->ResetSelectionRect();
      fPaperView->update();
    }
    return;
  }
  if (!(aButtons & Qt::LeftButton)) UpdatePositionLabel();
}

void TfParteForm::PainterMouseReleased(Qt::MouseButton aButton) {
  if (aButton != fPainterMouseDownButton) return;
  fPainterMouseDownPressed = false;
  fPainterMouseDownMoving = false;
  fPainterMouseDownButton = Qt::NoButton;
}

bool TfParteForm::PainterWheel(bool bTowardUser, Qt::KeyboardModifiers aModifiers) {
  if (!fPainter) return false;
  const bool editing = fPainter->Editing();
  // With a selection the canvas's own wheel resizes, restacks or changes the
  // border of the selected items.
  if (editing && fPaperView->hasFocus() && fPainter->SelectionCount() > 0) return false;
  const bool autoDown = AutoZoomDown();
  const bool zoom = (!autoDown && !editing) ||
                    (ClientMode() && !autoDown && fPainter->SelectionCount() == 0) || editing;
  if (!zoom) return false;
  // Toward the user the sheet goes farther away.
  QToolButton* b = bTowardUser ? bZoomMinus : bZoomPlus;
  for (int i = 0; i < kWheelZoomSteps; ++i) b->click();
  LateRefresh(true);
  fPaperView->setFocus(Qt::OtherFocusReason);
  return true;
}

bool TfParteForm::ScrollBoxWheel(bool bTowardUser) {
  if (!ClientMode() || IsDesignPage()) return false;
  (bTowardUser ? bZoomPlus : bZoomMinus)->click();
  return true;
}

// ---- status line ---------------------------------------------------------------------------

void TfParteForm::UpdatePositionLabel() {
  if (!fPainter || !lbPosition) return;
  const qint64 now = NowMs();
  if (now < fNextLabelTick) return;
  fNextLabelTick = now + kLabelIntervalMs;
  const std::optional<QPoint> position = fPainter->MousePosition();
  TDrawObject* item = fPainter->MouseItem();
  if (!item) item = fPainter->FirstSelected();
  if (!item && position)
    item = fPainter->DrawList().Find(position->x(), position->y(), nullptr, true);
  QString name;
  if (item) {
    name = item->DisplayName();
    if (name.isEmpty()) name = item->Name;
  }
  if (name.isEmpty() || !position) {
    UpdatePositionCaption();
    return;
  }
  const int x = position->x(), y = position->y();
  QString text;
  if (fPainter->Editing()) {
    name = fValues.CaptionsForPlaceholders(name); // a field's caption, never its code
    text = QStringLiteral("Pozice:  %1 x %2  | od okrajů:  -%3 x -%4  %5 ")
               .arg(x)
               .arg(y)
               .arg(GetPaperWidth() - x)
               .arg(GetPaperHeight() - y)
               .arg(QStringLiteral(" |  ") + name);
  } else {
    QString shown;
    if (name.contains(u'%'))
      if (const TValueFieldWidget* w = findProcessEdit(name)) shown = FieldCaption(*w);
    text = shown.isEmpty() ? QStringLiteral("Pozice:  %1 x %2").arg(x).arg(y)
                           : QStringLiteral("Pozice:  %1 x %2  |  %3 ").arg(x).arg(y).arg(shown);
  }
  lbPosition->setText(text);
  lbPosition->setVisible(true);
}

QString TfParteForm::FieldCaption(const TValueFieldWidget& aField) const {
  QString caption = aField.Field().Caption;
  if (caption.isEmpty()) {
    const auto& panels = ValuePanelCaptions();
    const int panel = aField.Field().Def->Panel;
    if (panel >= 0 && panel < int(panels.size())) caption = panels[size_t(panel)];
  }
  return caption.trimmed();
}

void TfParteForm::UpdatePositionCaption() {
  if (!lbPosition) return;
  // The line shows the newer of a command's last note and the cloud's last
  // message while it is under a minute old.
  const QDateTime now = QDateTime::currentDateTime();
  const bool note = !fLastNote.isEmpty() && fLastNoteTime.isValid() &&
                    fLastNoteTime.secsTo(now) < 60 &&
                    (!fCloudMessageTime.isValid() || fLastNoteTime >= fCloudMessageTime);
  if (note)
    lbPosition->setText(fLastNote);
  else
    lbPosition->setText(CloudStatusLine(fCloudMessage, fCloudMessageTime, now));
}
