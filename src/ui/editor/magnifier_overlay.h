// TMagnifierOverlay: the magnifier of the editor's canvas. It shows the
// canvas's full-resolution sheet around a document point, one sheet pixel per
// screen pixel (no resampling), in a frame with a drop shadow.
//
// It is a child widget lying over the editor's window, not a window of its
// own: it never takes the focus or the mouse (events pass through to the
// canvas below), and it is placed within the window, which every window
// system allows (a separate tool window at the pointer is not placeable
// everywhere). One instance lives from its first use to the end of the
// editor; it is hidden, not destroyed.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class TCustomRuzozaDrawer;

// The magnifier's width on a screen aScreenWidth pixels wide: a quarter of a
// very wide screen, else 600.
int InitialZoomWindowWidth(int aScreenWidth);
// The width after one wheel turn over the canvas with Ctrl held: 0.9 times
// toward the user, 1.1 times away, kept between 100 and half of aAreaWidth.
int ZoomWindowWidthAfterWheel(int aWidth, bool bTowardUser, int aAreaWidth);
// The magnifier's height for a width.
int ZoomWindowHeight(int aWidth);
// Where a magnifier of aSize goes for the pointer at aPointer inside an area
// of aArea (both in the same coordinates, the area's top-left at 0, 0): up
// and left of the pointer; when that covers the pointer, below it (pointer in
// the magnifier's upper half) or at the right edge; last, the bottom right
// corner when that keeps the pointer free.
QRect ZoomWindowPlacement(QPoint aPointer, QSize aSize, QSize aArea);

class TMagnifierOverlay : public QWidget {
  Q_OBJECT
public:
  static constexpr int kShadow = 4;

  // aHost: the widget it lies over (the editor's top-level window).
  explicit TMagnifierOverlay(QWidget* aHost);

  // Shows the sheet of aDrawer around aDocumentPoint in a magnifier aWidth
  // wide, placed for the pointer at aPointer (the host's coordinates).
  void ShowAt(TCustomRuzozaDrawer& aDrawer, QPoint aDocumentPoint, QPoint aPointer, int aWidth);
  // What the magnifier shows (without the shadow).
  const QImage& Picture() const { return fPicture; }
  void SetBackground(const QColor& aColor) { fBackground = aColor; }

protected:
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QImage fPicture;
  QColor fBackground{0x20, 0x20, 0x20};
};
