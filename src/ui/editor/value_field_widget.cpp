#include "ui/editor/value_field_widget.h"

#include "notice/notice_values.h"
#include "ui/controls/wheel_guard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The caption that the field shows: its label text without the padding blanks.
QString ShownCaption(const TValueField& aField) {
  return aField.Caption.trimmed();
}

QString WithCrLf(QString aText) {
  aText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  aText.replace(u'\n', QStringLiteral("\r\n"));
  return aText;
}

} // namespace

TValueFieldWidget::TValueFieldWidget(TNoticeValues& aValues, int aFieldIndex, QWidget* aParent)
    : QWidget(aParent), fValues(aValues), fIndex(aFieldIndex) {
  const TValueField& field = Field();
  setObjectName(field.Name());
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
    fLines = new QPlainTextEdit(this);
    fLines->setObjectName(field.Name() + QStringLiteral("_edit"));
    fLines->setTabChangesFocus(true);
    fLines->setFixedHeight(fontMetrics().lineSpacing() * 4 + 10);
    connect(fLines, &QPlainTextEdit::textChanged, this, [this] { OnTyped(); });
    layout->addWidget(fLines);
    break;
  case TValueKind::List:
  case TValueKind::Picture:
    fCombo = new QComboBox(this);
    fCombo->setObjectName(field.Name() + QStringLiteral("_edit"));
    fCombo->setEditable(true);
    fCombo->setInsertPolicy(QComboBox::NoInsert);
    fCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fCombo->setMinimumContentsLength(8);
    fCombo->view()->setTextElideMode(Qt::ElideRight);
    connect(fCombo, &QComboBox::activated, this, [this](int aIndex) {
      if (fUpdating) return;
      fLater.stop();
      fPending = false;
      fValues.SetActiveField(&Field());
      fValues.SetItemIndex(Field(), aIndex);
      Q_EMIT UserChanged(this);
    });
    connect(fCombo, &QComboBox::editTextChanged, this, [this] { OnTyped(); });
    GuardWheel(fCombo); // the data panels scroll under the wheel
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
    fLine = new QLineEdit(this);
    fLine->setObjectName(field.Name() + QStringLiteral("_edit"));
    fCheckButton = new QToolButton(this);
    fCheckButton->setText(QStringLiteral("▾"));
    fCheckButton->setToolTip(QStringLiteral("vybrat z nabídky"));
    connect(fCheckButton, &QToolButton::clicked, this, [this] { ShowCheckMenu(); });
    connect(fLine, &QLineEdit::textEdited, this, [this] { OnTyped(); });
    row->addWidget(fLine, 1);
    row->addWidget(fCheckButton);
    layout->addLayout(row);
    break;
  }
  default:
    fLine = new QLineEdit(this);
    fLine->setObjectName(field.Name() + QStringLiteral("_edit"));
    if (field.Kind() == TValueKind::Digits)
      fLine->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), fLine));
    if (field.Kind() == TValueKind::Date) fLine->setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    if (field.Kind() == TValueKind::Time) fLine->setPlaceholderText(QStringLiteral("hh:mm"));
    connect(fLine, &QLineEdit::textEdited, this, [this] { OnTyped(); });
    layout->addWidget(fLine);
    break;
  }
  if (!field.Def->Example.isEmpty()) {
    if (fCombo && fCombo->lineEdit()) fCombo->lineEdit()->setPlaceholderText(field.Def->Example);
    if (fLine) fLine->setPlaceholderText(field.Def->Example);
  }
  Editor()->installEventFilter(this);
  if (fCombo && fCombo->lineEdit()) fCombo->lineEdit()->installEventFilter(this);
  UpdateFromModel(fcText | fcItems | fcCaption | fcVisible);
}

TValueField& TValueFieldWidget::Field() const {
  return fValues.Field(fIndex);
}

QWidget* TValueFieldWidget::Editor() const {
  if (fLines) return fLines;
  if (fCombo) return fCombo;
  return fLine;
}

QString TValueFieldWidget::ShownText() const {
  if (fLines) return WithCrLf(fLines->toPlainText());
  if (fCombo) return fCombo->currentText();
  return fLine->text();
}

void TValueFieldWidget::UpdateCaption() {
  const QString caption = ShownCaption(Field());
  fLabel->setText(caption);
  fLabel->setVisible(!caption.isEmpty());
  fLabel->setStyleSheet(fMissing ? QStringLiteral("color: #d00000;") : QString());
  const QString& hint = Field().Def->Hint;
  Editor()->setToolTip(hint.isEmpty() ? caption : hint);
}

void TValueFieldWidget::UpdateFromModel(unsigned aChanges) {
  const TValueField& field = Field();
  ++fUpdating;
  if (aChanges & fcCaption) UpdateCaption();
  if (fCombo && (aChanges & fcItems)) {
    const QSignalBlocker block(fCombo);
    fCombo->clear();
    fCombo->addItems(field.Items);
    aChanges |= fcText;
  }
  // A typed text that has not reached the model yet is not overwritten.
  if ((aChanges & fcText) && !fPending) {
    if (fLines) {
      const QString shown = WithCrLf(fLines->toPlainText());
      if (shown != field.Text) {
        const QSignalBlocker block(fLines);
        QString text = field.Text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        fLines->setPlainText(text);
      }
    } else if (fCombo) {
      const QSignalBlocker block(fCombo);
      const bool chosen = field.ItemIndex >= 0 && field.ItemIndex < fCombo->count();
      if (chosen) fCombo->setCurrentIndex(field.ItemIndex);
      // A chosen entry reads as the list shows it (a poem by its number and on
      // one line), not as the text it stands for.
      const bool shownAsItem = chosen && field.ItemIndex < field.ItemsStored.size() &&
                               field.ItemsStored[field.ItemIndex] == field.Text;
      if (!shownAsItem && fCombo->currentText() != field.Text) fCombo->setEditText(field.Text);
    } else if (fLine->text() != field.Text) {
      const QSignalBlocker block(fLine);
      fLine->setText(field.Text);
      fLine->setCursorPosition(0);
    }
  }
  if (fCheckButton && (aChanges & fcItems)) fCheckButton->setEnabled(field.Items.size() > 1);
  --fUpdating;
}

void TValueFieldWidget::SetMissing(bool bMissing) {
  if (fMissing == bMissing) return;
  fMissing = bMissing;
  UpdateCaption();
}

void TValueFieldWidget::OnTyped() {
  if (fUpdating) return;
  fPending = true;
  fLater.start();
  Q_EMIT UserChanged(this);
}

void TValueFieldWidget::OnLater() {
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
  for (int i = 1; i < field.Items.size(); ++i) {
    QAction* a = menu.addAction(field.Items[i]);
    a->setCheckable(true);
    a->setChecked(i < field.Checked.size() && field.Checked[i]);
    a->setData(i);
  }
  connect(&menu, &QMenu::triggered, this, [this](QAction* a) {
    CommitNow();
    fValues.SetActiveField(&Field());
    fValues.SetChecked(Field(), a->data().toInt(), a->isChecked());
    Q_EMIT UserChanged(this);
  });
  menu.exec(fLine->mapToGlobal(QPoint(0, fLine->height())));
}

bool TValueFieldWidget::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::FocusIn) {
    Q_EMIT Entered(this);
  } else if (aEvent->type() == QEvent::FocusOut) {
    CommitNow();
    Q_EMIT Left(this);
  }
  return QWidget::eventFilter(aWatched, aEvent);
}
