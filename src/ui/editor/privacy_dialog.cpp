/*
 * Shows each privacy finding as a row of text with "Odstranit" and "Ponechat" buttons in a
 * scrolling grid; exec tells whether the user goes on. The dialog keeps its own copy of the
 * findings and calls the remove function as soon as a row's "Odstranit" is pressed, counting each
 * success in fRemoved. "Zrušit" does not undo these removals.
 */
#include "ui/editor/privacy_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TPrivacyDialog::TPrivacyDialog(const QString& aPurpose, std::vector<TPrivacyFinding> aFindings,
                               std::function<bool(const TPrivacyFinding&)> aRemove,
                               QWidget* aParent)
    : QDialog(aParent), fFindings(std::move(aFindings)), fRemove(std::move(aRemove)) {
  setObjectName(QStringLiteral("fPrivacyCheck"));
  setWindowTitle(QStringLiteral("Kontrola osobních údajů"));
  auto* root = new QVBoxLayout(this);
  // The purpose and every part of a finding's text are HTML-escaped because the labels show rich
  // text.
  auto* intro = new QLabel(
      QStringLiteral("<b>Před zveřejněním (%1) zkontrolujte, co parte prozrazuje.</b><br>"
                     "Odstraněný údaj zmizí z parte; tisk a PDF pro tiskárnu se řídí tím, "
                     "co v parte zůstane.")
          .arg(aPurpose.toHtmlEscaped()),
      this);
  intro->setWordWrap(true);
  root->addWidget(intro);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(scroll);
  auto* grid = new QGridLayout(list);
  grid->setColumnStretch(0, 1);
  grid->setVerticalSpacing(10);
  int row = 0;
  for (size_t i = 0; i < fFindings.size(); ++i) {
    const TPrivacyFinding& f = fFindings[i];
    auto* text = new QLabel(
        QStringLiteral("<b>%1:</b> „%2“<br><small>%3 · %4</small>")
            .arg(PrivacyKindText(f.Kind).toHtmlEscaped(), f.Match.simplified().toHtmlEscaped(),
                 f.Caption.toHtmlEscaped(), PrivacyKindReason(f.Kind).toHtmlEscaped()),
        list);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* remove = new QPushButton(QStringLiteral("Odstranit"), list);
    // Buttons are numbered from 1, so the first finding's buttons are "bRemove1" and "bKeep1".
    remove->setObjectName(QStringLiteral("bRemove%1").arg(i + 1));
    auto* keep = new QPushButton(QStringLiteral("Ponechat"), list);
    keep->setObjectName(QStringLiteral("bKeep%1").arg(i + 1));
    auto* state = new QLabel(list);
    state->setMinimumWidth(90);
    grid->addWidget(text, row, 0);
    grid->addWidget(remove, row, 1);
    grid->addWidget(keep, row, 2);
    grid->addWidget(state, row, 3);
    ++row;
    // The index is captured by value, so each row removes its own finding. A missing remove
    // function or a false result shows "nenalezeno" and leaves fRemoved unchanged.
    connect(remove, &QPushButton::clicked, this, [this, i, remove, keep, state] {
      if (fRemove && fRemove(fFindings[i])) {
        ++fRemoved;
        state->setText(QStringLiteral("odstraněno"));
      } else {
        state->setText(QStringLiteral("nenalezeno"));
      }
      // Both buttons are disabled after either choice, so each finding is decided, and removed, at
      // most once.
      remove->setEnabled(false);
      keep->setEnabled(false);
    });
    connect(keep, &QPushButton::clicked, this, [remove, keep, state] {
      state->setText(QStringLiteral("ponecháno"));
      remove->setEnabled(false);
      keep->setEnabled(false);
    });
  }
  // The stretch row below the last finding keeps the rows at the top when the dialog is taller
  // than the list.
  grid->setRowStretch(row, 1);
  scroll->setWidget(list);
  root->addWidget(scroll, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* go = buttons->addButton(QStringLiteral("Pokračovat"), QDialogButtonBox::AcceptRole);
  go->setObjectName(QStringLiteral("bContinue"));
  go->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("bCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  root->addWidget(buttons);
  // The height is 170 plus 64 per finding, capped at 560: three findings give 362, and seven would
  // give 618, which is cut to 560.
  resize(640, std::min(560, 170 + 64 * int(fFindings.size())));
}

bool ShowPrivacyDialog(QWidget* aParent, const QString& aPurpose,
                       const std::vector<TPrivacyFinding>& aFindings,
                       const std::function<bool(const TPrivacyFinding&)>& aRemove) {
  // The findings are copied into the dialog, so the caller's vector is not changed.
  TPrivacyDialog dialog(aPurpose, aFindings, aRemove, aParent);
  return dialog.exec() == QDialog::Accepted;
}
