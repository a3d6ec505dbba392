/*
 * Implements what the labelled fields share: a box layout holding an optional caption label and
 * the subclass's box, the placing of the side buttons, and the change notification. Every text
 * change ends in NotifyChange. It checks the inner, read-only, suppression and lock guards, emits
 * OnChange, restarts the single-shot late timer and then runs AfterChange. Clicks, shortcut keys
 * and double clicks all press buttons through PressButton. Handlers run inside Guarded, so their
 * exceptions stop there. Until the subclass calls SetBox, fBox is null and the layout and button
 * updates leave the box alone.
 */
#include "ui/controls/custom_nice_editor.h"

#include "base/text_utils.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMetaMethod>
#include <QTime>

namespace {

// Clicking the outside caption focuses its field.
class TCaptionClickFilter : public QObject {
public:
  TCaptionClickFilter(QObject* aParent, QWidget* aTarget) : QObject(aParent), fTarget(aTarget) {}
  bool eventFilter(QObject* aObject, QEvent* aEvent) override {
    // Only a press on an enabled field moves the focus; the base call returns false, so the label
    // still receives the event.
    if (aEvent->type() == QEvent::MouseButtonPress && fTarget->isEnabled())
      fTarget->setFocus(Qt::MouseFocusReason);
    return QObject::eventFilter(aObject, aEvent);
  }

private:
  QWidget* fTarget;
};

} // namespace

TCustomNiceEditor::TCustomNiceEditor(QWidget* aParent) : QWidget(aParent) {
  fLateTimer.setSingleShot(true);
  connect(&fLateTimer, &QTimer::timeout, this, [this] {
    // The flag stops a timeout that arrives during teardown from announcing anything.
    if (fDestroying) return;
    Guarded([this] { Q_EMIT OnChangeLater(this); });
  });
  fLayout = new QBoxLayout(QBoxLayout::LeftToRight, this);
  fLayout->setContentsMargins(0, 0, 0, 0);
  fLabel = new QLabel(this);
  fLabel->setVisible(false);
  // The label is always the first item; the direction set in ApplyLayout decides which side of the
  // box it appears on.
  fLayout->addWidget(fLabel);
}

TCustomNiceEditor::~TCustomNiceEditor() {
  fDestroying = true;
  fLateTimer.stop();
  // The box is a child that is deleted only later, in QWidget's destructor, so its connections to
  // this half-destroyed object are cut first.
  if (fBox) fBox->disconnect(this);
}

void TCustomNiceEditor::SetBox(QWidget* aBox) {
  fBox = aBox;
  // Stretch 1 gives all spare room to the box, so the label keeps its own size.
  fLayout->addWidget(aBox, 1);
  setFocusProxy(aBox);
  // The filter is parented to the label and is deleted with it.
  fLabel->installEventFilter(new TCaptionClickFilter(fLabel, aBox));
  ApplyLayout();
}

void TCustomNiceEditor::SetInnerText(const QString& aText) {
  // The scope raises fInnerCount, so NotifyChange and BoxTextChanged return early. It lowers the
  // count again even if SetText throws.
  TNiceInnerScope inner(fInnerCount);
  SetText(aText);
}

void TCustomNiceEditor::SetCaption(const QString& aCaption) {
  fCaption = aCaption;
  UpdateCaptionLabel();
  if (fBox) fBox->update();
}

void TCustomNiceEditor::SetCaptionOptions(const TCaptionOptions& aOptions) {
  fCaptionOptions = aOptions;
  ApplyLayout();
}

QString TCustomNiceEditor::ShownInnerCaption() const {
  QString caption =
      fCaptionOptions.LabelPosition == olpInner ? fCaption : fCaptionOptions.InnerCaption;
  if (OnGetCaption) {
    // If the handler throws, the caption keeps whatever the handler had written into it so far.
    try {
      OnGetCaption(const_cast<TCustomNiceEditor*>(this), caption);
    } catch (...) {
    }
  }
  return caption;
}

QLabel* TCustomNiceEditor::CaptionLabel() const {
  return fCaptionOptions.LabelPosition == olpInner ? nullptr : fLabel;
}

void TCustomNiceEditor::ApplyLayout() {
  const TCaptionOptions& o = fCaptionOptions;
  // The table is indexed directly by LabelPosition, so it has one entry for each of the five
  // positions, in the enum's order.
  static constexpr QBoxLayout::Direction kDirections[] = {
      QBoxLayout::LeftToRight, QBoxLayout::LeftToRight, QBoxLayout::TopToBottom,
      QBoxLayout::RightToLeft, QBoxLayout::BottomToTop};
  fLayout->setDirection(kDirections[o.LabelPosition]);
  const bool horizontal = o.LabelPosition == olpLeft || o.LabelPosition == olpRight;
  // With a Distance, the label's fixed size makes the gap itself; otherwise Padding is the gap
  // between label and box.
  fLayout->setSpacing(o.Distance > 0 ? 0 : o.Padding);
  // A fixed size from an earlier call is undone before the options are applied again.
  fLabel->setMinimumSize(0, 0);
  fLabel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  fLabel->setContentsMargins(0, 0, 0, 0);
  // For example, Distance 120 and Padding 6 give a label 120 wide whose right-aligned text ends 6
  // pixels before the box.
  if (o.Distance > 0 && o.LabelPosition == olpLeft) {
    fLabel->setFixedWidth(o.Distance);
    fLabel->setContentsMargins(0, 0, o.Padding, 0);
  } else if (o.Distance > 0 && o.LabelPosition == olpTop) {
    fLabel->setFixedHeight(o.Distance);
  }
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignBottom;
  if (horizontal)
    align = (o.LabelPosition == olpLeft && o.Distance > 0 ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter;
  else if (o.LabelPosition == olpBottom)
    align = Qt::AlignLeft | Qt::AlignTop;
  fLabel->setAlignment(align);
  fLabel->setSizePolicy(horizontal ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                        horizontal ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  UpdateCaptionLabel();
  if (fBox) {
    LayoutButtons();
    fBox->update();
  }
}

void TCustomNiceEditor::UpdateCaptionLabel() {
  const TCaptionOptions& o = fCaptionOptions;
  QString text = fCaption;
  // For example, "Name" becomes "Name:"; "Time: from" and a blank caption stay as they are.
  if (o.AppendColon && !text.contains(u':') && IsNotBlank(text)) text += u':';
  fLabel->setText(text);
  QFont f = font();
  if (o.FontSize > 0) f.setPointSize(o.FontSize);
  if (o.FontStyleSet) {
    f.setWeight(o.FontWeight);
    f.setItalic(o.FontItalic);
    f.setUnderline(o.FontUnderline);
  }
  fLabel->setFont(f);
  QPalette pal = palette();
  if (o.FontColor.isValid()) pal.setColor(QPalette::WindowText, o.FontColor);
  fLabel->setPalette(pal);
  fLabel->setVisible(o.LabelPosition != olpInner && IsNotBlank(fCaption));
}

void TCustomNiceEditor::SetReadOnly(bool b) {
  fReadOnly = b;
  ApplyReadOnly();
}

TNiceValueKind TCustomNiceEditor::ValueKind() const {
  // The first button with a typed style decides: [bsClear, bsDate, bsColor] gives Date.
  for (const TCisButton* b : fCisButtons.List()) {
    switch (b->ButtonStyle()) {
    case bsDate:
      return TNiceValueKind::Date;
    case bsDateTime:
      return TNiceValueKind::DateTime;
    case bsTime:
      return TNiceValueKind::Time;
    case bsColor:
      return TNiceValueKind::Color;
    default:
      break;
    }
  }
  return TNiceValueKind::Text;
}

void TCustomNiceEditor::EndUpdate() {
  // An unmatched EndUpdate at count 0 is ignored rather than making the count negative.
  if (fUpdateCount > 0 && --fUpdateCount == 0) {
    LayoutButtons();
    update();
  }
}

void TCustomNiceEditor::CisButtonsChanged() {
  // While the field is locked, the layout waits for the last EndUpdate.
  if (fBox && fUpdateCount == 0) LayoutButtons();
}

int TCustomNiceEditor::PlaceCisButtons(int aRightReserve, int aTop, int aHeight) {
  int right = fBox->width() - aRightReserve;
  int used = 0;
  const auto& list = fCisButtons.List();
  // The list is walked from its end, so the last button sits at the right. Box width 200, no
  // reserve, buttons of 22 and 30: the last takes 170..200, the first 148..170, and the call
  // returns 52.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TCisButton* b = *it;
    if (!b->IsShownInField()) continue;
    const int w = b->PreferredWidth(aHeight);
    right -= w;
    used += w;
    b->setGeometry(right, aTop, w, aHeight);
    b->show();
  }
  return used;
}

void TCustomNiceEditor::NotifyChange() {
  // The selection is synced before the lock test, so a list follows its text even while the field
  // is locked.
  if (fInnerCount > 0 || fReadOnly) return;
  if (ChangeSuppressed()) return;
  SyncSelectionWithText();
  if (IsLocked()) return;
  Guarded([this] { Q_EMIT OnChange(this); });
  // Restarting on each change gives one OnChangeLater per burst. A negative interval cancels a
  // pending one; 0 never arrives, because SetLateInterval turns it into 1.
  if (fLateInterval > 0 &&
      isSignalConnected(QMetaMethod::fromSignal(&TCustomNiceEditor::OnChangeLater)))
    fLateTimer.start(fLateInterval);
  else if (fLateInterval < 0)
    fLateTimer.stop();
  Guarded([this] { AfterChange(); });
}

void TCustomNiceEditor::BoxTextChanged() {
  if (fInnerCount == 0 && fDeferCount == 0) NotifyChange();
}

void TCustomNiceEditor::PressButton(TCisButton* aButton) {
  if (!aButton || aButton->Owner() != this) return;
  if (fBox && fBox->isEnabled()) fBox->setFocus(Qt::OtherFocusReason);
  // In a read-only field, a button with a default function does nothing further; one without still
  // emits OnButtonClick.
  if (!aButton->isEnabled() || (fReadOnly && aButton->DefaultFunction())) return;
  // Guarding the default function on its own lets OnButtonClick run even when it throws.
  if (aButton->DefaultFunction()) Guarded([&] { RunDefaultFunction(aButton); });
  Guarded([&] { Q_EMIT OnButtonClick(this, aButton); });
}

void TCustomNiceEditor::RunDefaultFunction(TCisButton* aButton) {
  switch (aButton->ButtonStyle()) {
  case bsFile: {
    const QString name = QFileDialog::getOpenFileName(this, QString(), Text());
    if (!name.isEmpty()) SetText(name);
    break;
  }
  case bsDirectory: {
    const QString dir =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Výběr adresáře"), Text());
    if (!dir.isEmpty()) SetText(dir);
    break;
  }
  case bsTime: {
    const QTime now = QTime::currentTime();
    // Rounds to the nearest whole hour: 14:29 gives 14:00, 14:30 gives 15:00, and 23:45 wraps to
    // 00:00.
    const int hour = (now.hour() + (now.minute() >= 30 ? 1 : 0)) % 24;
    SetText(QTime(hour, 0).toString(QString::fromUtf16(kNiceTimeFormat)));
    break;
  }
  case bsClear:
    SetText(QString());
    break;
  case bsColor: {
    // A date button earlier in the row makes the kind Date, and then the colour button opens no
    // dialog.
    if (ValueKind() != TNiceValueKind::Color) break;
    // The value is a platform colour number: blue in the high byte, red low.
    const uint v = uint(NiceColorValue(Text()).value_or(0));
    const QColor start(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(start, this, QStringLiteral("Barva"));
    // The colour is packed back in the same layout, so red 255 alone gives 255.
    if (c.isValid()) SetText(NiceColorText(c.red() | (c.green() << 8) | (c.blue() << 16)));
    break;
  }
  default:
    break;
  }
}

bool TCustomNiceEditor::IsDoubleClickConnected() const {
  return isSignalConnected(QMetaMethod::fromSignal(&TCustomNiceEditor::OnDblClick));
}

bool TCustomNiceEditor::HandleDoubleClick() {
  if (IsDoubleClickConnected()) {
    Guarded([this] { Q_EMIT OnDblClick(this); });
    return true;
  }
  if (!fDblClickSearch) return false;
  // A shown search button is preferred; otherwise the first shown button is used, even if
  // disabled, which PressButton then ignores.
  TCisButton* button = fCisButtons.ButtonByStyle(bsSearch);
  if (!button || !button->IsShownInField()) {
    button = nullptr;
    for (TCisButton* b : fCisButtons.List())
      if (b->IsShownInField()) {
        button = b;
        break;
      }
  }
  if (!button) return false;
  // Queued, so that the double click has finished before a dialog opens.
  QTimer::singleShot(0, button, [this, button] { PressButton(button); });
  return true;
}

bool TCustomNiceEditor::HandleKeyFirst(int aKey, Qt::KeyboardModifiers aMods) {
  if (OnKeyDown) {
    int k = aKey;
    // The handler gets a copy of the key, so setting it to 0 can be detected.
    Guarded([&] { OnKeyDown(this, k, aMods); });
    if (k == 0) return true;
  }
  const QKeyCombination pressed(aMods, Qt::Key(aKey));
  for (TCisButton* b : fCisButtons.List()) {
    // Only the first key of each shortcut is compared, and the first shown button in row order
    // wins.
    if (!b->ButtonShortcut().isEmpty() && b->ButtonShortcut()[0] == pressed &&
        b->IsShownInField()) {
      PressButton(b);
      return true;
    }
  }
  return false;
}
