// TfImgView: a small floating window that shows one picture (a cut-out of
// the image editor, a picture from a file or the clipboard).
//
// What it promises:
// - The picture is drawn at FScaling (the wheel multiplies it by 1.1 or
//   0.9); a picture narrower than 100 pixels is shown 100 wide. The caption
//   is "Obrázek <w> x <h> px | <scaling> % ". Resizing keeps the aspect.
// - Each shown picture is also kept as "AutoSave_<yyyymmdd_hhnn>.png" in the
//   program's temporary folder, so a cut-out is not lost with the window.
// - Dragging moves the window (Ctrl at the start leaves a copy behind); when
//   OnDropBack is set and takes the picture at the place the drag ends, the
//   window closes (the image editor takes its cut-out back this way).
// - The menu saves, loads, copies and pastes the picture; saving never
//   overwrites a file without asking.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>

class QMenu;

class TfImgView : public QWidget {
  Q_OBJECT
public:
  explicit TfImgView(QWidget* aOwner, const QImage& aPicture, double aScaling = 1.0);

  // A new window over aOwner, centred on aPoint (or the pointer when null).
  static TfImgView* ShowImageView(QWidget* aOwner, const QImage& aPicture, QPoint aPoint = QPoint(),
                                  double aScaling = 1.0);

  const QImage& Picture() const { return FSource; }
  void SetPicture(const QImage& aPicture);
  double Scaling() const { return FScaling; }
  void SetScaling(double aScaling);
  QSize PictureArea() const;
  bool SaveToFile(const QString& aFileName);
  QString AutoSaveFile() const { return fAutoSaveFile; }
  QMenu* Menu() const { return popImgMenu; }

  // Takes the picture dropped at a screen point; true when taken.
  std::function<bool(const QPoint& aGlobal, const QImage& aPicture)> OnDropBack;
  std::function<bool(const QString& aText)> AskYesNo;

protected:
  void paintEvent(QPaintEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void BuildMenu();
  void Resize();
  void AutoSave();
  void SaveAs(bool bEdit);

  QImage FSource;
  double FScaling = 1.0;
  bool FMouseMoving = false;
  QPoint FStartMousePosition;
  bool FTransparentBackground = false;
  bool fSizing = false;
  QString fAutoSaveFile;
  QMenu* popImgMenu = nullptr;
};
