// TPictureControls: the controls of one picture panel of the step "Obrázek"
// below its picture field: the transparency, rotation and tint sliders with
// their labels, the mirror button, the two size buttons and the four move
// buttons. One instance per picture (1 = the main picture ... 5, 6 = the
// photograph).
//
// What it promises:
// - It shows the state of its picture item (UpdateFromItem); without the item
//   every control is disabled and the labels show only their captions.
// - A slider changes the item only while the slider has the focus (a wheel
//   turned over an unfocused slider while scrolling the panel changes nothing),
//   and never while the controls are being filled from the item.
// - Every change goes through TfParteForm::ApplyItemChange, which repaints
//   the item, schedules one undo state and asks for a refresh.
// Component names follow the panel: "nsImageAlpha", "lbDruhyAngle",
// "bMoveTreti8", ...; the captions are translated under the label's name.
#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;
class TDrawObject;
class TfParteForm;

class TPictureControls : public QWidget {
  Q_OBJECT
public:
  // aNumber 1..6; aPrefix names the components: "Image", "Druhy", "Treti", ..., "Foto"
  TPictureControls(TfParteForm& aForm, int aNumber, const QString& aPrefix,
                   QWidget* aParent = nullptr);

  int Number() const { return fNumber; }
  // The picture this panel addresses, or null.
  TDrawObject* Item() const;
  // Shows the item's state (or disables everything without it).
  void UpdateFromItem();
  // The three slider captions from the slider positions.
  void UpdateLabels();

  QSlider* AlphaSlider() const { return nsAlpha; }
  QSlider* AngleSlider() const { return nsAngle; }
  QSlider* ColorSlider() const { return nsColor; }
  QLabel* AlphaLabel() const { return lbAlpha; }
  QLabel* AngleLabel() const { return lbAngle; }
  QLabel* ColorLabel() const { return lbColor; }
  QToolButton* MirrorButton() const { return bMirror; }

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  QSlider* AddSlider(const QString& aName, int aMin, int aMax, int aStep);
  QLabel* AddLabel(const QString& aName);
  QToolButton* AddButton(const QString& aName, const QString& aGlyph, const QString& aHint);
  void SliderChanged(QSlider* aSlider);
  void ApplyAlpha(int aValue);
  void ApplyAngle(int aValue);
  void ApplyTint(int aValue);
  void ChooseTintColor();
  void ToggleMirror();
  void Resize(int aDirection);
  void Move(int aTag);
  QString T(const QString& aSuffix, const QString& aDefault) const;

  TfParteForm& fForm;
  int fNumber;
  QString fPrefix;
  int fFilling = 0;
  QSlider* nsAlpha = nullptr;
  QSlider* nsAngle = nullptr;
  QSlider* nsColor = nullptr;
  QLabel* lbAlpha = nullptr;
  QLabel* lbAngle = nullptr;
  QLabel* lbColor = nullptr;
  QToolButton* bMirror = nullptr;
  QToolButton* bSmaller = nullptr;
  QToolButton* bBigger = nullptr;
  QToolButton* bMove[4] = {};
};
