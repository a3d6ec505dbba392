/*
 * Shows a modal dialog with two spin boxes for the width and height of a new picture and hands the
 * chosen size back. Ask builds the dialog with the caller's size as the proposal, runs it, and
 * writes the result into that same QSize only when the user confirms.
 */
#include "ui/imageeditor/new_image_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfNewImage::TfNewImage(QWidget* aParent, QSize aProposed) : QDialog(aParent) {
  setWindowTitle(QStringLiteral("Nový obrázek"));
  setObjectName(QStringLiteral("fNewImage"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Rozměry nového obrázku"), this));
  auto* form = new QFormLayout;
  auto spin = [this](int aValue, const char* aName) {
    auto* s = new QSpinBox(this);
    s->setRange(1, 3200);
    // A proposal out of range is clamped before it is shown: 0 becomes 1 and 5000 becomes 3200.
    s->setValue(std::clamp(aValue, 1, 3200));
    s->setObjectName(QString::fromLatin1(aName));
    return s;
  };
  seWidth = spin(aProposed.width(), "seWidth");
  seHeight = spin(aProposed.height(), "seHeight");
  form->addRow(QStringLiteral("Šířka (px)"), seWidth);
  form->addRow(QStringLiteral("Výška (px)"), seHeight);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QSize TfNewImage::ChosenSize() const {
  return QSize(seWidth->value(), seHeight->value());
}

bool TfNewImage::Ask(QWidget* aParent, QSize& aSize) {
  TfNewImage dialog(aParent, aSize);
  // On cancel, aSize keeps the caller's value.
  if (dialog.exec() != QDialog::Accepted) return false;
  aSize = dialog.ChosenSize();
  return true;
}
