// TfNewImage: the dialog "Nový obrázek" asking for the size of a new picture
// (each side 1 to 3200 pixels).
#pragma once

#include <QDialog>
#include <QSize>

class QSpinBox;

class TfNewImage : public QDialog {
public:
  explicit TfNewImage(QWidget* aParent, QSize aProposed = QSize(600, 600));
  QSize ChosenSize() const;
  // Asks; false when cancelled.
  static bool Ask(QWidget* aParent, QSize& aSize);

private:
  QSpinBox* seWidth;
  QSpinBox* seHeight;
};
