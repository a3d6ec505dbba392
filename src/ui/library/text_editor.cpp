/*
 * A modal dialog for editing one text: the constructor stacks a plain-text heading, a
 * QPlainTextEdit and an OK button, then Place sizes and positions the dialog from the owner's
 * window and from the geometry remembered at the last close. done() writes that geometry into a
 * function-local static that every instance in the process shares, so each new editor can reopen
 * where the last one closed. The event filter on the text box turns Enter into acceptance only in
 * single-line mode. Execute wraps construction and exec() and returns the text only when the
 * dialog was accepted.
 */
#include "ui/library/text_editor.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Where the editor was last closed during this run.
QRect& LastGeometry() {
  // Default-constructed, so it is an invalid rectangle until the first close, and Place ignores it
  // until then.
  static QRect r;
  return r;
}

} // namespace

TfTextEditor::TfTextEditor(QWidget* aOwner, const QString& aHeading, const QString& aText,
                           bool bSingleLine)
    : QDialog(aOwner), fSingleLine(bSingleLine) {
  setObjectName(QStringLiteral("fTextEditor"));
  setWindowTitle(QStringLiteral("Textový editor"));
  auto* col = new QVBoxLayout(this);
  lbHeading = new QLabel(QStringLiteral("  %1").arg(aHeading.trimmed()), this);
  lbHeading->setObjectName(QStringLiteral("lbHeading"));
  lbHeading->setTextFormat(Qt::PlainText);
  lbHeading->setStyleSheet(QStringLiteral("font-weight: bold;"));
  col->addWidget(lbHeading);
  QString shown = aText;
  // Windows line breaks become "\n" before the text is shown, so no carriage return stays in the
  // box, and the one-line test below has to look only for "\n".
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  eText = new QPlainTextEdit(shown, this);
  eText->setObjectName(QStringLiteral("eText"));
  eText->installEventFilter(this);
  col->addWidget(eText, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  // OK is not auto-default, so Enter pressed in the box is not taken by the button; in single-line
  // mode the event filter handles it instead.
  buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  col->addWidget(buttons);
  // A one-line text is fully selected, so typing replaces it; a longer text keeps its content and
  // puts the cursor at the start.
  if (!shown.contains(u'\n'))
    eText->selectAll();
  else
    eText->moveCursor(QTextCursor::Start);
  eText->setFocus();
  Place(aOwner);
}

void TfTextEditor::Place(QWidget* aOwner) {
  const QWidget* owner = aOwner ? aOwner->window() : nullptr;
  QSize size(560, 360);
  // The size is at least 560x360 and at least half the owner's window: an owner of 1600x900 gives
  // 800x450, and one of 1000x600 gives 500x300, which grows to 560x360.
  if (owner) size = size.expandedTo(owner->size() / 2);
  const QRect last = LastGeometry();
  // The remembered geometry is used only when it is at least as large in both directions: with a
  // computed size of 800x450, a last size of 700x500 fails on width, so the dialog is centred at
  // 800x450.
  const bool larger =
      last.isValid() && last.width() >= size.width() && last.height() >= size.height();
  if (larger) size = last.size();
  resize(size);
  if (larger) {
    move(last.topLeft());
  } else if (owner) {
    QRect box(QPoint(0, 0), size);
    box.moveCenter(owner->geometry().center());
    move(box.topLeft());
  }
  // Never beyond the screen the owner is on.
  if (const QScreen* screen = owner ? owner->screen() : this->screen()) {
    const QRect area = screen->availableGeometry();
    QRect box = geometry();
    // The size is capped first, so the moves below can always fit the whole box inside the
    // available area, and none of them pushes it off the opposite edge.
    box.setSize(box.size().boundedTo(area.size()));
    if (box.right() > area.right()) box.moveRight(area.right());
    if (box.bottom() > area.bottom()) box.moveBottom(area.bottom());
    if (box.left() < area.left()) box.moveLeft(area.left());
    if (box.top() < area.top()) box.moveTop(area.top());
    setGeometry(box);
  }
}

QString TfTextEditor::Text() const {
  return eText->toPlainText();
}

bool TfTextEditor::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // Only in single-line mode; with Shift held, the key goes on to the edit, which inserts a line
  // break.
  if (aWatched == eText && aEvent->type() == QEvent::KeyPress && fSingleLine) {
    const auto* key = static_cast<QKeyEvent*>(aEvent);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & Qt::ShiftModifier)) {
      accept();
      return true;
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

void TfTextEditor::done(int aResult) {
  // Every close goes through done(), whether by accept or by reject (Escape), so the geometry is
  // saved in both cases.
  LastGeometry() = geometry();
  QDialog::done(aResult);
}

std::optional<QString> TfTextEditor::Execute(QWidget* aOwner, const QString& aHeading,
                                             const QString& aText, bool bSingleLine) {
  TfTextEditor dialog(aOwner, aHeading, aText, bSingleLine);
  // The text is read while the dialog object still exists; a rejected or closed dialog gives
  // nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Text();
}
