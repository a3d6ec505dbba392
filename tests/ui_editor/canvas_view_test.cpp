// The editor's canvas view on the real form: dragging an item with the mouse,
// the difference between a drag, a pan and a click, the zoom buttons and the
// paper layout in the scroll box.
#include "ui_test_support.h"

#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "ui/editor/auto_zoom.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CanvasView : public ::testing::Test {
protected:
  void SetUp() override {
    form = ShowEditor(box);
    ASSERT_TRUE(form);
    form->Commands().SetNewKalenoPending(false);
    ASSERT_TRUE(form->TakeOverDesign(box.Sample()));
    form->Commands().SetModified(false);
    form->processTimers();
    view = form->PaperView();
    painter = form->Painter();
  }

  // The item editing page: the canvas edits (and ignores clicks for a moment
  // after the switch).
  void StartEditing() {
    form->SetActivePage(pgEditor);
    form->LateRefresh(true);
    ASSERT_TRUE(painter->Editing());
    QTest::qWait(600);
  }

  QToolButton* Button(const char* aName) const {
    return form->findChild<QToolButton*>(QString::fromLatin1(aName));
  }

  void Mouse(QEvent::Type aType, QPoint aPos, Qt::MouseButton aButton, Qt::MouseButtons aButtons,
             Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    QMouseEvent e(aType, QPointF(aPos), QPointF(view->mapToGlobal(aPos)), aButton, aButtons,
                  aModifiers);
    QApplication::sendEvent(view, &e);
  }
  // Press, a few moves to aTo, release: a user's drag with the left button.
  void Drag(QPoint aFrom, QPoint aTo) {
    Mouse(QEvent::MouseMove, aFrom, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, aFrom, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) {
      QTest::qWait(2);
      Mouse(QEvent::MouseMove, aFrom + (aTo - aFrom) * i / 4, Qt::NoButton, Qt::LeftButton);
    }
    Mouse(QEvent::MouseButtonRelease, aTo, Qt::LeftButton, Qt::NoButton);
  }

  QPoint ToWindow(QPoint aDocument) const {
    return painter->DocumentToWindow(QRect(aDocument, QSize(1, 1))).topLeft();
  }

  // A visible item of the editing layer that is topmost at its centre.
  TDrawObject* PickableItem() const {
    for (TDrawObject* item : painter->DrawList()) {
      const QPoint c = item->Center();
      if (item->Visible && item->Width > 150 && item->Height > 60 &&
          painter->DrawList().Find(c.x(), c.y(), nullptr, false) == item)
        return item;
    }
    return nullptr;
  }

  // A point on the shown part of the paper with no item of the editing layer.
  std::optional<QPoint> EmptyWindowPoint() const {
    const QRect shown = view->visibleRegion().boundingRect();
    for (int y = shown.top() + 20; y < shown.bottom() - 20; y += 15)
      for (int x = shown.left() + 20; x < shown.right() - 20; x += 15) {
        const QPoint doc = painter->ControlToDocument(x, y);
        if (!painter->DrawList().Find(doc.x(), doc.y(), nullptr, false)) return QPoint(x, y);
      }
    return std::nullopt;
  }

  TEditorSandbox box;
  std::unique_ptr<TfParteForm> form;
  TPaperView* view = nullptr;
  TKalenoDrawer* painter = nullptr;
};

} // namespace

TEST_F(CanvasView, DraggingAnItemMovesItAndIsNoClick) {
  StartEditing();
  TDrawObject* item = PickableItem();
  ASSERT_NE(item, nullptr);
  const double x0 = item->X, y0 = item->Y;
  int clicks = 0;
  QObject::connect(view, &TPaperView::PaperClicked, [&clicks] { ++clicks; });

  const QPoint grip = ToWindow(item->Center());
  Mouse(QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
  // The status line tells where the pointer is and how far from the edges.
  const QString status = form->findChild<QLabel*>(QStringLiteral("lbPosition"))->text();
  EXPECT_TRUE(status.startsWith(QStringLiteral("Pozice:  "))) << status.toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral("| od okrajů:  -"))) << status.toStdString();

  Drag(grip, grip + QPoint(40, 24));
  const double dx = item->X - x0, dy = item->Y - y0;
  const double scale = view->width() / double(painter->InnerWidth());
  // The item followed the pointer (within the 5-unit grid and rounding).
  EXPECT_NEAR(dx * scale, 40, 3);
  EXPECT_NEAR(dy * scale, 24, 3);
  EXPECT_TRUE(painter->Selected(item));
  EXPECT_EQ(clicks, 0);

  // A press and release on the spot is a click.
  QTest::qWait(250);
  const QPoint still = ToWindow(item->Center());
  Mouse(QEvent::MouseButtonPress, still, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, still + QPoint(2, 1), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(item->X - x0, dx, 0.01); // the click moved nothing
}

TEST_F(CanvasView, ZoomButtonsClampAndLayOutThePaper) {
  QScrollArea* scBox = form->ScrollBox();
  // At start automatic zoom is down and the whole paper fits.
  EXPECT_TRUE(form->AutoZoomDown());
  EXPECT_EQ(Button("bZoomCurrent")->text(), QStringLiteral("auto"));
  EXPECT_EQ(form->PageZoom(), 100);
  const double fit = std::min((scBox->height() - 16.0) / form->GetPaperHeight(),
                              (scBox->width() - 16.0) / form->GetPaperWidth());
  EXPECT_NEAR(view->height(), form->GetPaperHeight() * fit, 1);
  EXPECT_EQ(scBox->verticalScrollBar()->maximum(), 0);

  Button("bZoom100")->click();
  EXPECT_FALSE(form->AutoZoomDown());
  EXPECT_TRUE(Button("bZoom100")->isChecked());
  EXPECT_EQ(Button("bZoomCurrent")->text(), QStringLiteral("[100]"));
  // A step lets go of "100%"; the current zoom's button is pressed.
  Button("bZoomPlus")->click();
  EXPECT_EQ(form->PageZoom(), 99);
  EXPECT_FALSE(Button("bZoom100")->isChecked());
  EXPECT_TRUE(Button("bZoomCurrent")->isChecked());

  struct TCase {
    int Asked, Zoom;
    bool MinusEnabled, PlusEnabled;
  } cases[] = {{14, 15, true, false}, {501, 500, false, true}, {50, 50, true, true}};
  for (const TCase& c : cases) {
    form->SetPageZoom(c.Asked);
    EXPECT_EQ(form->PageZoom(), c.Zoom) << c.Asked;
    EXPECT_EQ(Button("bZoomMinus")->isEnabled(), c.MinusEnabled) << c.Asked;
    EXPECT_EQ(Button("bZoomPlus")->isEnabled(), c.PlusEnabled) << c.Asked;
    // The sheet's size on screen in percent of the whole-sheet view.
    EXPECT_EQ(Button("bZoomCurrent")->text(), QStringLiteral("[%1]").arg(ZoomPercent(c.Zoom)));
    EXPECT_NEAR(view->height(), form->GetPaperHeight() * fit * 100 / c.Zoom, 1) << c.Asked;
    // At least 8 pixels of room around the paper, centred when it is smaller.
    const QPoint at = view->mapTo(scBox->viewport(), QPoint(0, 0));
    if (view->width() + 16 <= scBox->viewport()->width())
      EXPECT_NEAR(at.x(), (scBox->viewport()->width() - view->width()) / 2, 1) << c.Asked;
    else
      EXPECT_EQ(view->x(), 8);
  }

  // Zooming keeps the same part of the paper in the middle of the view.
  form->SetPageZoom(30);
  QScrollBar* vert = scBox->verticalScrollBar();
  vert->setValue(vert->maximum() / 3);
  auto centre = [&] {
    return (vert->value() + vert->pageStep() / 2.0) / (vert->maximum() + vert->pageStep());
  };
  const double before = centre();
  Button("bZoomPlus")->click();
  EXPECT_EQ(form->PageZoom(), 29);
  EXPECT_NEAR(centre(), before, 0.01);

  Button("bZoom50")->click();
  EXPECT_EQ(form->PageZoom(),
            std::clamp(int(std::lround(scBox->width() * 100.0 / form->GetPaperWidth())), 15, 500));
  EXPECT_TRUE(Button("bZoom50")->isChecked());
  EXPECT_FALSE(Button("bZoomCurrent")->isChecked());
  // Scrolling shows a quick copy of the sheet first and the full-quality
  // picture a moment later.
  QTest::qWait(300);
  ASSERT_GT(vert->maximum(), 40);
  vert->setValue(vert->value() > 20 ? vert->value() - 20 : vert->value() + 20);
  view->repaint();
  EXPECT_FALSE(painter->FNicePainting);
  QTest::qWait(500);
  EXPECT_TRUE(painter->FNicePainting);

  // The wheel over the paper while editing: four steps, toward the user farther.
  StartEditing();
  form->SetPageZoom(60);
  QWheelEvent wheel(QPointF(20, 20), QPointF(view->mapToGlobal(QPoint(20, 20))), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  EXPECT_EQ(form->PageZoom(), 64);
}

TEST_F(CanvasView, PressAndMoveOnEmptyPaperPansTheView) {
  StartEditing();
  Button("bZoomCurrent")->click(); // automatic zoom and "100%" up
  form->SetPageZoom(30);
  ASSERT_FALSE(form->AutoZoomDown());
  const std::optional<QPoint> spot = EmptyWindowPoint();
  ASSERT_TRUE(spot);
  int clicks = 0;
  QObject::connect(view, &TPaperView::PaperClicked, [&clicks] { ++clicks; });
  QScrollBar* horz = form->ScrollBox()->horizontalScrollBar();
  QScrollBar* vert = form->ScrollBox()->verticalScrollBar();
  horz->setValue(horz->maximum() / 2);
  vert->setValue(vert->maximum() / 2);
  const QPoint scroll0(horz->value(), vert->value());

  // Up to 4 pixels: a click, no pan.
  Mouse(QEvent::MouseButtonPress, *spot, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, *spot + QPoint(4, -4), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, *spot + QPoint(4, -4), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(QPoint(horz->value(), vert->value()), scroll0);
  EXPECT_EQ(clicks, 1);

  // Farther: the paper follows the pointer and the release is no click. The
  // view moves under the pointer, so the events carry screen positions that
  // do not move with it.
  const QPoint screen0 = view->mapToGlobal(*spot);
  auto send = [&](QEvent::Type aType, QPoint aScreenOffset, Qt::MouseButton aButton,
                  Qt::MouseButtons aButtons) {
    const QPoint global = screen0 + aScreenOffset;
    QMouseEvent e(aType, QPointF(view->mapFromGlobal(global)), QPointF(global), aButton, aButtons,
                  Qt::NoModifier);
    QApplication::sendEvent(view, &e);
    QTest::qWait(2);
  };
  send(QEvent::MouseButtonPress, {}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, {3, 2}, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, {-30, -20}, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, {-60, -40}, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {-60, -40}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(QPoint(horz->value(), vert->value()), scroll0 + QPoint(60, 40));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(painter->HasSelectionRect());
}
