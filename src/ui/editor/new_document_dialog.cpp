// The window that starts a new notice (see new_document_dialog.h).
#include "ui/editor/new_document_dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

// The button box is reset to "OK" alone. Only move strips visible at this point are hidden and
// remembered, so strips that were already hidden stay hidden afterwards. "Ze vzoru" ends the
// dialog with FromSample, which is 2. No button is a default, so Enter reaches keyPressEvent. When
// there is a parent, the dialog is sized and centred over the parent's window.
TfNew::TfNew(QWidget* aParent, QWidget* aPanel)
    : TPanelHostDialog(aParent, aPanel, QStringLiteral("Nový dokument"),
                       QStringLiteral("Pro nový dokument zadejte základní osobní údaje."),
                       QStringLiteral("Další údaje lze doplnit i později; program nyní "
                                      "potřebuje určit rod pro nabídky textů.")) {
  setObjectName(QStringLiteral("fNew"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setStyleSheet(QStringLiteral("#fNew { border: 1px solid #303030; }"));
  QDialogButtonBox* buttons = Buttons();
  // A hidden button of the box comes back whenever the box lays its buttons
  // out again (as adding "Ze vzoru" does), so the box keeps only "OK".
  buttons->setStandardButtons(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  if (aPanel)
    for (QWidget* strip : aPanel->findChildren<QWidget*>())
      if (strip->objectName().startsWith(QStringLiteral("panMove")) && !strip->isHidden()) {
        strip->hide();
        fHiddenStrips << strip;
      }
  fSampleButton = buttons->addButton(QStringLiteral("Ze vzoru"), QDialogButtonBox::ActionRole);
  fSampleButton->setObjectName(QStringLiteral("bFromSample"));
  fSampleButton->setToolTip(QStringLiteral("Vybrat design nového parte ze vzorů"));
  connect(fSampleButton, &QPushButton::clicked, this, [this] { done(FromSample); });
  // Enter is decided in keyPressEvent, not by a default button.
  for (QPushButton* b : buttons->findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  if (aParent && aParent->window()) {
    adjustSize();
    const QRect host = aParent->window()->geometry();
    move(host.center() - rect().center());
  }
}

TfNew::~TfNew() {
  // The pointers are guarded, so strips deleted in the meantime are skipped, and only the
  // remembered strips are shown again.
  for (const QPointer<QWidget>& strip : fHiddenStrips)
    if (strip) strip->show();
}

QPushButton* TfNew::OkButton() const {
  return Buttons()->button(QDialogButtonBox::Ok);
}

void TfNew::keyPressEvent(QKeyEvent* aEvent) {
  if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
    QWidget* focused = QApplication::focusWidget();
    const bool textField = qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused) ||
                           qobject_cast<QPlainTextEdit*>(focused) ||
                           qobject_cast<QComboBox*>(focused) ||
                           qobject_cast<QAbstractSpinBox*>(focused);
    // In text fields, combo boxes and spin boxes, Enter moves focus to the next field. Anywhere
    // else it accepts the dialog. Other keys, Esc among them, go to the base class.
    if (textField)
      focusNextChild();
    else
      accept();
    aEvent->accept();
    return;
  }
  TPanelHostDialog::keyPressEvent(aEvent);
}

void TfNew::mousePressEvent(QMouseEvent* aEvent) {
  if (aEvent->button() == Qt::LeftButton) {
    fDragging = true;
    // The offset is the cursor's distance from the frame's top-left corner, so the grabbed point
    // stays under the cursor while dragging.
    fDragOffset = aEvent->globalPosition().toPoint() - frameGeometry().topLeft();
    aEvent->accept();
    return;
  }
  TPanelHostDialog::mousePressEvent(aEvent);
}

void TfNew::mouseMoveEvent(QMouseEvent* aEvent) {
  if (fDragging && (aEvent->buttons() & Qt::LeftButton)) {
    move(aEvent->globalPosition().toPoint() - fDragOffset);
    aEvent->accept();
    return;
  }
  // A move without the left button ends the drag, so a later move does not jump the window.
  fDragging = false;
  TPanelHostDialog::mouseMoveEvent(aEvent);
}
