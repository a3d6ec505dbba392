// TfControlPanel: the tool window "Ovládací panel" of the image editor. Its
// slider "Velikost" overrides the larger brush sizes and the line width while
// it is not 0; "Krokování (ms)" is the least time between two brush stamps.
#pragma once

#include <QDialog>

#include <functional>

class TNiceSlider;

class TfControlPanel : public QDialog {
public:
  explicit TfControlPanel(QWidget* aParent);

  // "Velikost" reaches half the picture's longer side, at most 200.
  void SetPictureSize(int aWidth, int aHeight);
  int BrushSize() const; // 0: the buttons' own sizes apply
  int StepMs() const;    // "Krokování (ms)"
  void ChangeSize(int aDelta);
  std::function<void()> OnChange;

private:
  TNiceSlider* nsSize;
  TNiceSlider* nsStep;
};
