// TPaperView: the widget that shows the notice canvas, the paper panel of the
// editor. It is the canvas's host (TDrawerHost): the sheet fills the whole
// widget (the scroll box around it gives it the zoomed paper size), the canvas
// paints into it through PaintFitted, and only the areas the canvas marks as
// damaged are repainted.
//
// Pointer events go to the canvas's mouse editing (buttons, Shift/Ctrl/Alt,
// widget coordinates) and are then reported to the owner (panning, status
// line). Scrolling and zooming show a quick copy of the sheet; a moment after
// the motion ends the shown part is drawn again in full quality. A press and release of the left
// button that neither moved an item nor travelled more than 4 pixels, and was not taken over by the
// owner (CancelClick), is reported as PaperClicked.
#pragma once

#include "document/drawer_host.h"

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>

class TCustomRuzozaDrawer;
class TDrawObject;

class TPaperView : public QWidget, public TDrawerHost {
  Q_OBJECT
public:
  explicit TPaperView(QWidget* aParent = nullptr);
  ~TPaperView() override;

  // Attaches the canvas (nullptr detaches); the view becomes its host.
  void SetDrawer(TCustomRuzozaDrawer* aDrawer);
  TCustomRuzozaDrawer* Drawer() const { return fDrawer; }

  // The sheet's rectangle inside the widget: all of it.
  QRect PaperRect() const { return rect(); }
  // The sheet painted the way the view paints it, aSize large; the view's own
  // scale is kept. Empty without a canvas.
  QImage Snapshot(QSize aSize);
  // How many paint events were served.
  int PaintCount() const { return fPaintCount; }
  // The press being handled is no click any more (the owner panned with it).
  void CancelClick() { fClickCancelled = true; }
  // The wheel, asked before the canvas's own wheel editing: bTowardUser is a
  // turn toward the user; true when the owner took it. Neither taking it, the
  // scroll box gets it.
  std::function<bool(bool bTowardUser, Qt::KeyboardModifiers aModifiers)> FOnWheel;

  // -- TDrawerHost --
  bool IsLive() const override;
  QSize ClientSize() const override;
  bool HasFocus() const override;
  void Invalidate(const QRect& aWindowRect) override;
  // The whole sheet drawn afresh.
  void InvalidateAll() override;
  void ScrollTo(int aScrollLeft, int aScrollTop) override;
  void SetCursor(TDrawerCursor aCursor) override;
  void RepaintNow() override;

Q_SIGNALS:
  // A click on the sheet: the document point and the item there (or none).
  void PaperClicked(QPoint aDocumentPoint, TDrawObject* aItem);
  void PaperDoubleClicked(QPoint aDocumentPoint, TDrawObject* aItem);
  // Emitted after every paint of the sheet.
  void Painted();
  // After the canvas handled the event; positions are global (screen) points.
  void MousePressed(Qt::MouseButton aButton, Qt::KeyboardModifiers aModifiers, QPoint aGlobal);
  void MouseMoved(Qt::MouseButtons aButtons, Qt::KeyboardModifiers aModifiers, QPoint aGlobal);
  void MouseReleased(Qt::MouseButton aButton, QPoint aGlobal);
  void MouseLeft();

protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;
  void wheelEvent(QWheelEvent* aEvent) override;

private:
  QPoint ToDocument(QPoint aWidgetPoint) const;
  TDrawObject* ItemAt(QPoint aDocumentPoint) const;
  void UpdateScale();
  // Redraws the shown part in full quality after paints that only made the
  // quick copy of the sheet (scrolling, zooming).
  void QualityRepaint();

  TCustomRuzozaDrawer* fDrawer = nullptr;
  QTimer fQualityTimer;
  int fPaintCount = 0;
  // The press that may become a click.
  Qt::MouseButton fPressButton = Qt::NoButton;
  QPoint fPressPosition;
  bool fClickCancelled = false;
};
