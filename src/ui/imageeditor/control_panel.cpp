/*
 * Builds a small tool window with two sliders and reports their values as whole numbers. A change
 * to either slider goes to the single OnChange callback. SetPictureSize fits the size slider's
 * upper bound to the picture and keeps its current value within that bound. ChangeSize moves the
 * size slider by a delta.
 */
#include "ui/imageeditor/control_panel.h"

#include "ui/controls/nice_slider.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TfControlPanel::TfControlPanel(QWidget* aParent) : QDialog(aParent, Qt::Tool) {
  setObjectName(QStringLiteral("fControlPanel"));
  setWindowTitle(QStringLiteral("Ovládací panel"));
  auto* layout = new QVBoxLayout(this);
  auto slider = [this, layout](const char* aName, const QString& aCaption, int aMax, int aValue) {
    auto* s = new TNiceSlider(this);
    s->setObjectName(QString::fromLatin1(aName));
    s->Caption = aCaption;
    s->ShowValue = true;
    s->SetRange(0, aMax);
    s->SetMinStep(1);
    s->SetValue(aValue);
    s->ResetValue = aValue;
    s->setMinimumWidth(220);
    s->OnChange = [this] {
      if (OnChange) OnChange();
    };
    layout->addWidget(s);
    return s;
  };
  nsSize = slider("nsSize", QStringLiteral("Velikost"), 200, 0);
  nsStep = slider("nsStep", QStringLiteral("Krokování (ms)"), 200, 50);
  nsStep->SetSteps(40);
  adjustSize();
}

void TfControlPanel::SetPictureSize(int aWidth, int aHeight) {
  // The bound is half the longer side, kept within 1..200. For example, a 1000 x 600 picture gives
  // 500, which is cut to 200. A 1 x 1 picture gives 0, which is raised to 1 so the range never
  // becomes 0..0.
  const int most = std::clamp(std::max(aWidth, aHeight) / 2, 1, 200);
  const double value = std::min(nsSize->Value(), double(most));
  nsSize->SetRange(0, most);
  nsSize->SetValue(value);
}

int TfControlPanel::BrushSize() const {
  return int(std::lround(nsSize->Value()));
}

int TfControlPanel::StepMs() const {
  return int(std::lround(nsStep->Value()));
}

void TfControlPanel::ChangeSize(int aDelta) {
  nsSize->SetValue(nsSize->Value() + aDelta);
}
