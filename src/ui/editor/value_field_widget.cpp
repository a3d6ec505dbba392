/*
 * Binds one value field of the notice model to an on-screen control and keeps the two in step. The
 * constructor picks the control by field kind and routes its change signal to OnTyped. OnTyped
 * marks the text pending and restarts a single-shot timer; OnLater then writes the text to the
 * model. A list choice (OnChosen), a check-menu entry or leaving the field pushes the value at
 * once. UpdateFromModel writes model state back into the control with fUpdating raised, so the
 * resulting change signals are ignored. It also never overwrites text still pending.
 */
#include "ui/editor/value_field_widget.h"

#include "ui/controls/spell_marks.h"

#include "notice/notice_values.h"
#include "ui/controls/nice_edit.h"
#include "ui/controls/nice_editor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The caption that the field shows: its label text without the padding blanks.
QString ShownCaption(const TValueField& aField) {
  return aField.Caption.trimmed();
}

// Normalises line breaks to CR LF. Existing CR LF pairs are folded first so they do not become CR
// CR LF; for example, "a\r\nb\nc" becomes "a\r\nb\r\nc".
QString WithCrLf(QString aText) {
  aText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  aText.replace(u'\n', QStringLiteral("\r\n"));
  return aText;
}

} // namespace

void TValueFieldWidget::EnableSpellCheck(const TSpellHooks& aHooks) {
  // Only word fields get spell marks; dates, times, digits and pictures fall to the default case
  // and are left unmarked.
  switch (Field().Kind()) {
  case TValueKind::Lines:
    EnableSpellMarks(fLines->MemoBox(), aHooks);
    break;
  case TValueKind::Line:
  case TValueKind::List:
  case TValueKind::CheckList:
    // A list field marks its combo's line box, while line and check-list fields mark the plain
    // line box.
    EnableSpellMarks((fCombo ? fCombo : fLine)->LineBox(), aHooks);
    break;
  default:
    break;
  }
}

void TValueFieldWidget::RemarkSpelling() {
  // Marking formats the text again, which the boxes report as a change of it;
  // the user changed nothing.
  ++fUpdating;
  if (fLines) ::RemarkSpelling(fLines->MemoBox());
  if (fCombo || fLine) ::RemarkSpelling((fCombo ? fCombo : fLine)->LineBox());
  --fUpdating;
}

// Exactly one of fLines, fCombo or fLine is created below, and Control(), Editor() and ShownText()
// depend on that.
TValueFieldWidget::TValueFieldWidget(TNoticeValues& aValues, int aFieldIndex, QWidget* aParent)
    : QWidget(aParent), fValues(aValues), fIndex(aFieldIndex) {
  const TValueField& field = Field();
  setObjectName(field.Name());
  // Single-shot, so each keystroke restarts the 200 ms wait and only the last one fires OnLater.
  fLater.setSingleShot(true);
  fLater.setInterval(kLateInterval);
  connect(&fLater, &QTimer::timeout, this, [this] { OnLater(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  fLabel = new QLabel(this);
  fLabel->setWordWrap(true);
  layout->addWidget(fLabel);

  switch (field.Kind()) {
  case TValueKind::Lines:
    fLines = new TNiceEditor(this);
    fLines->MemoBox()->setTabChangesFocus(true);
    // Height fits four text lines plus a small margin.
    fLines->setFixedHeight(fontMetrics().lineSpacing() * 4 + 10);
    layout->addWidget(fLines);
    break;
  case TValueKind::List:
  case TValueKind::Picture:
    fCombo = new TNiceEdit(this);
    fCombo->SetStyle(csDropDown); // a choice or a text of the user's own
    fCombo->SetInnerButtonStyle(ibsComboList);
    fCombo->SetWheelDisabled(true); // the data panels scroll under the wheel
    connect(fCombo, &TCustomNiceEdit::OnSelect, this, [this] { OnChosen(); });
    if (field.Kind() == TValueKind::Picture) {
      fSideRow = new QHBoxLayout();
      fSideRow->setSpacing(2);
      fSideRow->addWidget(fCombo, 1);
      layout->addLayout(fSideRow);
    } else {
      layout->addWidget(fCombo);
    }
    break;
  case TValueKind::CheckList: {
    auto* row = new QHBoxLayout();
    row->setSpacing(2);
    fLine = new TNiceEdit(this);
    fCheckButton = new QToolButton(this);
    // The check-list menu is opened from this button rather than from the line itself.
    fCheckButton->setText(QStringLiteral("▾"));
    fCheckButton->setToolTip(QStringLiteral("vybrat z nabídky"));
    connect(fCheckButton, &QToolButton::clicked, this, [this] { ShowCheckMenu(); });
    row->addWidget(fLine, 1);
    row->addWidget(fCheckButton);
    layout->addLayout(row);
    break;
  }
  default:
    fLine = new TNiceEdit(this);
    if (field.Kind() == TValueKind::Digits)
      fLine->LineBox()->setValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("[0-9 ]*")), fLine->LineBox()));
    if (field.Kind() == TValueKind::Date) {
      fLine->LineBox()->setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
      TCisButton* calendar = fLine->CisButtons().Add(bsDate, QStringLiteral("…"));
      calendar->setToolTip(QStringLiteral("Vybrat datum v kalendáři"));
    }
    if (field.Kind() == TValueKind::Time) {
      fLine->LineBox()->setPlaceholderText(QStringLiteral("hh:mm"));
      // The hidden button makes the field a time field: "10" becomes "10:00"
      // when it is left and the arrow keys move the time.
      fLine->CisButtons().Add(bsTime)->SetShownInField(false);
    }
    layout->addWidget(fLine);
    break;
  }
  // The settings and the change connection go on whichever control was made above, so every kind
  // reports typing through OnTyped.
  TCustomNiceEditor* control = Control();
  control->setObjectName(field.Name() + QStringLiteral("_edit"));
  control->SetHelpKeyword(field.Def->Code);
  control->SetEnterIsTab(false);
  connect(control, &TCustomNiceEditor::OnChange, this, [this] { OnTyped(); });
  if (!field.Def->Example.isEmpty()) {
    if (fLines)
      fLines->MemoBox()->setPlaceholderText(field.Def->Example);
    else
      (fCombo ? fCombo : fLine)->LineBox()->setPlaceholderText(field.Def->Example);
  }
  // The filter is on the inner box, which actually receives focus; see eventFilter.
  Editor()->installEventFilter(this);
  // All flags are applied once, so the new control starts out showing the model's current state.
  UpdateFromModel(fcText | fcItems | fcCaption | fcVisible);
}

TValueField& TValueFieldWidget::Field() const {
  return fValues.Field(fIndex);
}

TCustomNiceEditor* TValueFieldWidget::Control() const {
  // Precedence follows the constructor: multi-line first, then list or picture, then the one-line
  // field.
  if (fLines) return fLines;
  if (fCombo) return fCombo;
  return fLine;
}

QWidget* TValueFieldWidget::Editor() const {
  return Control()->Box();
}

QString TValueFieldWidget::ShownText() const {
  // Multi-line text is read back with CR LF so it compares equal to the model's text in
  // UpdateFromModel.
  if (fLines) return WithCrLf(fLines->Text());
  return (fCombo ? fCombo : fLine)->DisplayText();
}

int TValueFieldWidget::ListCount() const {
  return fCombo ? int(fCombo->Items().size()) : 0;
}

void TValueFieldWidget::OpenList() {
  if (!fCombo || fCombo->Items().isEmpty()) return;
  fCombo->LineBox()->setFocus();
  fCombo->DropDown();
}

void TValueFieldWidget::UpdateCaption() {
  const QString caption = ShownCaption(Field());
  fLabel->setText(caption);
  fLabel->setVisible(!caption.isEmpty());
  // The caption turns red while the field is marked missing.
  fLabel->setStyleSheet(fMissing ? QStringLiteral("color: #d00000;") : QString());
  const QString& hint = Field().Def->Hint;
  // The editor's tooltip shows the definition's hint, or the caption when there is no hint.
  Editor()->setToolTip(hint.isEmpty() ? caption : hint);
}

void TValueFieldWidget::UpdateFromModel(unsigned aChanges) {
  const TValueField& field = Field();
  ++fUpdating;
  if (aChanges & fcCaption) UpdateCaption();
  if (fCombo && (aChanges & fcItems)) {
    fCombo->BeginUpdate();
    fCombo->SetItems(field.Items);
    fCombo->EndUpdate();
    // Reloading the choices can change what the combo shows, so the text is refreshed as well.
    aChanges |= fcText;
  }
  // A typed text that has not reached the model yet is not overwritten.
  if ((aChanges & fcText) && !fPending) {
    if (fLines) {
      // The text is compared in CR LF form and set in LF form, so an unchanged text is not reset
      // and the cursor stays put.
      if (WithCrLf(fLines->Text()) != field.Text) {
        QString text = field.Text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        fLines->SetInnerText(text);
      }
    } else if (fCombo) {
      const bool chosen = field.ItemIndex >= 0 && field.ItemIndex < fCombo->Items().size();
      fCombo->BeginUpdate();
      // The index is set only when it is in range and differs from the current one, which avoids a
      // needless reselect.
      if (chosen && fCombo->ItemIndex() != field.ItemIndex) fCombo->SetItemIndex(field.ItemIndex);
      fCombo->EndUpdate();
      // A chosen entry reads as the list shows it (a poem by its number and on
      // one line), not as the text it stands for.
      const bool shownAsItem = chosen && field.ItemIndex < field.ItemsStored.size() &&
                               field.ItemsStored[field.ItemIndex] == field.Text;
      // When ItemIndex points at a stored item equal to the model text, the combo keeps showing
      // the list's display form. Otherwise the raw model text is written if it differs.
      if (!shownAsItem && fCombo->DisplayText() != field.Text) fCombo->SetInnerText(field.Text);
    } else if (fLine->DisplayText() != field.Text) {
      fLine->SetInnerText(field.Text);
      // The cursor goes back to the start, so the beginning of a long text stays visible.
      fLine->LineBox()->setCursorPosition(0);
    }
  }
  // Entry 0 is never offered in the check menu, so the button is enabled only when at least one
  // more entry exists.
  if (fCheckButton && (aChanges & fcItems)) fCheckButton->setEnabled(field.Items.size() > 1);
  --fUpdating;
}

void TValueFieldWidget::SetMissing(bool bMissing) {
  // An unchanged state returns early and skips restyling the caption.
  if (fMissing == bMissing) return;
  fMissing = bMissing;
  UpdateCaption();
}

void TValueFieldWidget::OnTyped() {
  // Changes caused by UpdateFromModel or RemarkSpelling arrive here while fUpdating is raised and
  // are ignored.
  if (fUpdating) return;
  fPending = true;
  fLater.start();
  // Listeners hear about the change at once, before the model has received the text.
  Q_EMIT UserChanged(this);
}

void TValueFieldWidget::OnChosen() {
  if (fUpdating) return;
  // A choice goes straight to the model as an item index, so any typed text still waiting is
  // dropped rather than committed.
  fLater.stop();
  fPending = false;
  fValues.SetActiveField(&Field());
  fValues.SetItemIndex(Field(), fCombo->ItemIndex());
  Q_EMIT UserChanged(this);
}

void TValueFieldWidget::OnLater() {
  // Does nothing unless a typed change is waiting, so CommitNow is harmless when nothing was
  // typed.
  if (!fPending) return;
  fPending = false;
  fValues.SetActiveField(&Field());
  fValues.SetText(Field(), ShownText(), TTextSource::User);
}

void TValueFieldWidget::CommitNow() {
  fLater.stop();
  OnLater();
}

QToolButton* TValueFieldWidget::AddSideButton(const QString& aCaption, const QString& aHint) {
  if (!fSideRow) return nullptr;
  auto* b = new QToolButton(this);
  b->setText(aCaption);
  b->setToolTip(aHint);
  fSideRow->addWidget(b);
  return b;
}

void TValueFieldWidget::ShowCheckMenu() {
  TValueField& field = Field();
  QMenu menu(this);
  // Menu entries start at index 1, and each action carries its item index. A Checked list shorter
  // than Items shows the remaining entries unchecked.
  for (int i = 1; i < field.Items.size(); ++i) {
    QAction* a = menu.addAction(field.Items[i]);
    a->setCheckable(true);
    a->setChecked(i < field.Checked.size() && field.Checked[i]);
    a->setData(i);
  }
  connect(&menu, &QMenu::triggered, this, [this](QAction* a) {
    // Typed text is committed first, so the check change applies to the model's current text.
    CommitNow();
    fValues.SetActiveField(&Field());
    fValues.SetChecked(Field(), a->data().toInt(), a->isChecked());
    Q_EMIT UserChanged(this);
  });
  // Opens under the line's bottom-left corner and blocks until the menu closes.
  menu.exec(fLine->mapToGlobal(QPoint(0, fLine->height())));
}

bool TValueFieldWidget::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::FocusIn) {
    Q_EMIT Entered(this);
  } else if (aEvent->type() == QEvent::FocusOut) {
    // Commits before emitting Left, so listeners see the model already updated.
    CommitNow();
    Q_EMIT Left(this);
  }
  // The event is passed on, never consumed, so the box still handles its own focus.
  return QWidget::eventFilter(aWatched, aEvent);
}
