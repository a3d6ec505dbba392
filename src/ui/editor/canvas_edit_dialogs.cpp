#include "ui/editor/canvas_edit_dialogs.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

std::optional<QString> EditTextDialog(QWidget* aParent, const QString& aCaption,
                                      const QString& aText, bool bMultiLine) {
  QDialog dialog(aParent);
  dialog.setObjectName(QStringLiteral("fTextEditor"));
  dialog.setWindowTitle(aCaption.trimmed());
  auto* col = new QVBoxLayout(&dialog);
  col->addWidget(new QLabel(aCaption.trimmed(), &dialog));
  QPlainTextEdit* lines = nullptr;
  QLineEdit* line = nullptr;
  // Texts of items keep CR LF line breaks, as documents store them.
  QString shown = aText;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (bMultiLine) {
    lines = new QPlainTextEdit(shown, &dialog);
    lines->setObjectName(QStringLiteral("eText"));
    col->addWidget(lines, 1);
    dialog.resize(560, 360);
  } else {
    line = new QLineEdit(shown.replace(u'\n', u' '), &dialog);
    line->setObjectName(QStringLiteral("eText"));
    col->addWidget(line);
    dialog.resize(480, dialog.sizeHint().height());
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  col->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  if (line) return line->text();
  QString text = lines->toPlainText();
  text.replace(u'\n', QStringLiteral("\r\n"));
  return text;
}

TPanelHostDialog::TPanelHostDialog(QWidget* aParent, QWidget* aPanel, const QString& aCaption,
                                   const QString& aLine1, const QString& aLine2)
    : QDialog(aParent), fPanel(aPanel) {
  setObjectName(QStringLiteral("fNew"));
  setWindowTitle(aCaption.trimmed());
  auto* col = new QVBoxLayout(this);
  auto* top = new QLabel(aLine2.isEmpty() ? aLine1 : aLine1 + u'\n' + aLine2, this);
  top->setStyleSheet(QStringLiteral("font-weight: bold;"));
  top->setWordWrap(true);
  col->addWidget(top);
  if (fPanel) {
    fOldParent = fPanel->parentWidget();
    fOldVisible = fPanel->isVisibleTo(fOldParent);
    fOldGeometry = fPanel->geometry();
    if (fOldParent) {
      fOldLayout = qobject_cast<QBoxLayout*>(fOldParent->layout());
      if (fOldLayout) fOldIndex = fOldLayout->indexOf(fPanel);
      if (fOldIndex < 0) fOldLayout = nullptr;
      if (fOldLayout) fOldLayout->removeWidget(fPanel);
    }
    const QSize size = fPanel->sizeHint().expandedTo(fPanel->size());
    col->addWidget(fPanel, 1);
    fPanel->setVisible(true);
    resize(size.width() + 20, size.height() + 200);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  fButtons = buttons;
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  col->addWidget(buttons);
}

TPanelHostDialog::~TPanelHostDialog() {
  if (!fPanel) return;
  if (layout()) layout()->removeWidget(fPanel);
  fPanel->setParent(fOldParent);
  if (fOldLayout)
    fOldLayout->insertWidget(std::min(fOldIndex, int(fOldLayout->count())), fPanel);
  else
    fPanel->setGeometry(fOldGeometry);
  fPanel->setVisible(fOldVisible);
}
