/*
 * Runs the canvas's two direct-edit dialogs. EditTextDialog passes the text to the shared text
 * editor and converts its line breaks. TPanelHostDialog moves a panel out of its window into
 * itself when constructed and puts it back when destroyed. The constructor records the panel's
 * parent, layout slot, geometry and visibility, and the destructor restores exactly those.
 */
#include "ui/editor/canvas_edit_dialogs.h"

#include "ui/library/text_editor.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

std::optional<QString> EditTextDialog(QWidget* aParent, const QString& aCaption,
                                      const QString& aText, bool bMultiLine) {
  std::optional<QString> text = TfTextEditor::Execute(aParent, aCaption, aText, !bMultiLine);
  // A cancelled editor returns nothing before any conversion; in a one-line text each LF becomes a
  // space, so "a\nb" becomes "a b".
  if (!text) return std::nullopt;
  // Texts of items keep CR LF line breaks, as documents store them.
  if (bMultiLine)
    text->replace(u'\n', QStringLiteral("\r\n"));
  else
    text->replace(u'\n', u' ');
  return text;
}

TPanelHostDialog::TPanelHostDialog(QWidget* aParent, QWidget* aPanel, const QString& aCaption,
                                   const QString& aLine1, const QString& aLine2)
    : QDialog(aParent), fPanel(aPanel) {
  setObjectName(QStringLiteral("fNew"));
  setWindowTitle(aCaption.trimmed());
  auto* col = new QVBoxLayout(this);
  // The second line goes under the first only when it is not empty.
  auto* top = new QLabel(aLine2.isEmpty() ? aLine1 : aLine1 + u'\n' + aLine2, this);
  top->setStyleSheet(QStringLiteral("font-weight: bold;"));
  top->setWordWrap(true);
  col->addWidget(top);
  if (fPanel) {
    fOldParent = fPanel->parentWidget();
    // Visibility is taken relative to the old parent, so a panel on a hidden page still counts as
    // shown there.
    fOldVisible = fPanel->isVisibleTo(fOldParent);
    fOldGeometry = fPanel->geometry();
    if (fOldParent) {
      fOldLayout = qobject_cast<QBoxLayout*>(fOldParent->layout());
      if (fOldLayout) fOldIndex = fOldLayout->indexOf(fPanel);
      // Only a box layout that actually holds the panel is remembered; otherwise the destructor
      // restores the geometry instead.
      if (fOldIndex < 0) fOldLayout = nullptr;
      if (fOldLayout) fOldLayout->removeWidget(fPanel);
    }
    // The size is measured before the panel moves; the dialog is then made 20 pixels wider and 200
    // pixels taller than that.
    const QSize size = fPanel->sizeHint().expandedTo(fPanel->size());
    // Adding the panel to this layout reparents it to the dialog; stretch 1 gives it the spare
    // room.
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
  // Reparenting hides a widget, so the saved visibility is restored last.
  fPanel->setParent(fOldParent);
  if (fOldLayout)
    fOldLayout->insertWidget(std::min(fOldIndex, int(fOldLayout->count())), fPanel);
  else
    fPanel->setGeometry(fOldGeometry);
  fPanel->setVisible(fOldVisible);
}
