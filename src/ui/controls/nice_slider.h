// TNiceSlider: a slider for a number, horizontal, vertical (top to bottom) or
// vertical from bottom to top, with large steps, fine key and wheel steps and
// a snapping double click.
//
// What it promises:
// - Value always lies within [Minimal, Maximal]; every change repaints and
//   calls OnChange.
// - A large step is (Maximal - Minimal) / Steps. Page keys and clicks on the
//   track beside the handle move by one large step; arrow keys along the
//   slider and the wheel by a tenth of it, arrow keys across it by a
//   thousandth. Alt multiplies a key or wheel step by 0.001, Shift by 0.01,
//   Ctrl by 10; a key step never moves the value by less than MinStep.
//   Left/Up decrease and Right/Down increase (reversed from bottom to top).
// - A double click jumps to the place and snaps to the nearest of the Steps + 1
//   marks, unless the owner set OnDoubleClick.
// - A right click resets it to ResetValue (clamped into the range).
// - A horizontal slider's caption and value stand in a band above the track
//   and handle, so that neither covers the text.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

enum class TSliderOrientation { Horizontal, Vertical, VerticalBottomUp };

class TNiceSlider : public QWidget {
  Q_OBJECT
public:
  explicit TNiceSlider(QWidget* aParent = nullptr);

  double Minimal() const { return fMinimal; }
  double Maximal() const { return fMaximal; }
  void SetRange(double aMinimal, double aMaximal);
  double Value() const { return fValue; }
  void SetValue(double aValue);
  int Steps() const { return fSteps; }
  void SetSteps(int aSteps);
  double MinStep() const { return fMinStep; }
  void SetMinStep(double aStep) { fMinStep = aStep < 0 ? 0 : aStep; }
  TSliderOrientation Orientation() const { return fOrientation; }
  void SetOrientation(TSliderOrientation aOrientation);
  // (Maximal - Minimal) / Steps.
  double LargeStep() const;
  // The change a key makes (signed); 0 for keys the slider does not use.
  double KeyStep(int aKey, Qt::KeyboardModifiers aModifiers) const;

  bool ShowValue = true;
  bool ShowSteps = true;
  bool ShowSlide = true;
  bool ShowValueOnSlide = false;
  bool ShowSmall = false;
  int TrackSize = 6;
  int SlideSize = 0; // 0: automatic
  QColor SelectionColor = Qt::red;
  double SelStart = 0;
  double SelEnd = 0;
  QString Caption;
  int Decimals = 0;      // of the value text
  double ResetValue = 0; // what a right click sets

  std::function<void()> OnChange;
  // When set, a double click goes here instead of snapping.
  std::function<void()> OnDoubleClick;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
  bool Vertical() const { return fOrientation != TSliderOrientation::Horizontal; }
  int HandleSize() const;
  // The track's first and last pixel along the slider.
  int TrackStart() const;
  int TrackEnd() const;
  double ValueAt(const QPointF& aPos) const;
  int PosOf(double aValue) const;
  QRect HandleRect() const;
  // The font of the caption and value, and the band they take above a
  // horizontal track (0 when they are drawn elsewhere or not at all).
  QFont TextFont() const;
  int TextBand() const;
  static double ModifierScale(Qt::KeyboardModifiers aModifiers);

  double fMinimal = 0;
  double fMaximal = 100;
  double fValue = 0;
  int fSteps = 10;
  double fMinStep = 0.1;
  TSliderOrientation fOrientation = TSliderOrientation::Horizontal;
  bool fDragging = false;
};
