// TPaperView: the widget that shows the notice canvas. It is the canvas's host
// (TDrawerHost): the canvas asks it to repaint, and it paints the canvas's
// buffer fitted into its area with the sheet's aspect kept, on the dark
// background of the editor.
//
// Painting: the sheet is rendered once into the canvas's buffer (one pixel per
// document unit) whenever the canvas marks it stale, then scaled to the widget
// and kept, so a repaint without a change costs one image copy. A click
// reports the document point and the item under it.
#pragma once

#include "document/drawer_host.h"

#include <QImage>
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

  // The sheet's rectangle inside the widget.
  QRect PaperRect() const;
  // Renders now when stale (the first paint of a document, tests).
  void RenderNow();
  // How many times the sheet was rendered into the buffer.
  int RenderCount() const { return fRenderCount; }
  // The last scaled picture of the sheet (empty before the first paint).
  const QImage& Picture() const { return fScaled; }

  // -- TDrawerHost --
  bool IsLive() const override;
  QSize ClientSize() const override;
  bool HasFocus() const override;
  void Invalidate(const QRect& aWindowRect) override;
  void InvalidateAll() override;
  void SetCursor(TDrawerCursor aCursor) override;
  void RepaintNow() override;

Q_SIGNALS:
  // A click on the sheet: the document point and the item there (or none).
  void PaperClicked(QPoint aDocumentPoint, TDrawObject* aItem);
  void PaperDoubleClicked(QPoint aDocumentPoint, TDrawObject* aItem);
  // Emitted after the sheet was painted with a fresh render.
  void Painted();

protected:
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;

private:
  QPoint ToDocument(QPoint aWidgetPoint) const;
  TDrawObject* ItemAt(QPoint aDocumentPoint) const;
  void UpdateScale();

  TCustomRuzozaDrawer* fDrawer = nullptr;
  QImage fScaled;
  bool fStale = true;
  int fRenderCount = 0;
};
