// The editor's view follows the work on the real form: a click on a drawn
// item brings its field, automatic zoom glides to the field's item and rests
// on the editing pages, and the magnifier shows the sheet under the pointer.
#include "ui_test_support.h"

#include "base/rounding.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "notice/document_commands.h"
#include "notice/notice_pictures.h"
#include "ui/editor/auto_zoom.h"
#include "ui/editor/magnifier_overlay.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AutoZoomForm : public ::testing::Test {
protected:
  void SetUp() override {
    form = ShowEditor(box, true);
    ASSERT_TRUE(form);
    form->Commands().SetNewKalenoPending(false);
    ASSERT_TRUE(form->TakeOverDesign(box.Sample()));
    form->processTimers();
    view = form->PaperView();
    painter = form->Painter();
  }

  TDrawObject* ItemShowing(const QString& aText) const {
    for (TDrawObject* item : painter->DrawList())
      if (item->PrimaryCaption.contains(aText)) return item;
    return nullptr;
  }
  QPoint CentreOnScreen(const TDrawObject& aItem) const {
    return painter->DocumentToWindow(aItem.DrawRectangle(0, 0)).center();
  }
  QTimer* Timer(const char* aName) const {
    return form->findChild<QTimer*>(QString::fromLatin1(aName));
  }
  QToolButton* Button(const char* aName) const {
    return form->findChild<QToolButton*>(QString::fromLatin1(aName));
  }
  // Runs the zoom animation to its end.
  bool Settle() {
    form->ComputeAutoTarget();
    // Generous: in the sanitizer build, whose every comparison is also
    // counted for the fuzz targets, a step of the zoom takes up to a second.
    return QTest::qWaitFor([&] { return !Timer("tmrAutoZoom")->isActive(); }, 150000);
  }
  void MoveOver(QPoint aPoint, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseMove, QPointF(aPoint), QPointF(view->mapToGlobal(aPoint)),
                  Qt::NoButton, Qt::NoButton, aModifiers);
    QApplication::sendEvent(view, &e);
  }

  TEditorSandbox box;
  std::unique_ptr<TfParteForm> form;
  TPaperView* view = nullptr;
  TKalenoDrawer* painter = nullptr;
};

} // namespace

TEST_F(AutoZoomForm, ClickOnAnItemFocusesItsField) {
  struct TCase {
    QString Shows;
    const char* Field;
    int Step;
  } cases[] = {
      {"%UDAJE.JMENO%", "eJmeno", 10},
      // A variant of the date leads to the date's own field.
      {"%UDAJE.NAROZENI.TEXT%", "eDatNarozeni", 10},
      {"%POHREB.TEXTEM%", "ePohrebText", 50},
  };
  for (const TCase& c : cases) {
    form->ProcessButton(1)->click();
    ASSERT_FALSE(form->FieldWidget(QString::fromLatin1(c.Field))->isVisible()) << c.Field;
    TDrawObject* item = ItemShowing(c.Shows);
    ASSERT_NE(item, nullptr) << c.Shows.toStdString();
    QTest::mouseClick(view, Qt::LeftButton, {}, CentreOnScreen(*item));
    QApplication::processEvents();
    EXPECT_TRUE(form->ProcessButton(c.Step)->isChecked()) << c.Field;
    QWidget* editor = form->FieldWidget(QString::fromLatin1(c.Field))->Editor();
    EXPECT_EQ(QApplication::focusWidget(), editor) << c.Field;
    EXPECT_EQ(form->MouseFocusedItem(), item) << c.Field;
    // Entering the field aimed automatic zoom at the clicked item.
    EXPECT_EQ(painter->OtherFocusedItem(), item) << c.Field;
  }

  // The first picture leads to the main picture's field.
  TDrawObject* picture = FindImageObject(*painter, 1);
  ASSERT_NE(picture, nullptr);
  form->ProcessButton(1)->click();
  QTest::mouseClick(view, Qt::LeftButton, {}, CentreOnScreen(*picture));
  QApplication::processEvents();
  EXPECT_TRUE(form->ProcessButton(20)->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), form->FieldWidget(u"eHlavniObrazek")->Editor());
  EXPECT_EQ(form->MouseFocusedItem(), picture);

  // Text that fills in nothing (the footer typed into the design) leads to no
  // field: the whole paper is aimed at.
  TDrawObject* plain = ItemShowing(QStringLiteral("%PRINT.PATA%"));
  ASSERT_NE(plain, nullptr);
  plain->PrimaryCaption = QStringLiteral("Pohřební služba Klid, Husova 12, Brno");
  QTest::mouseClick(view, Qt::LeftButton, {}, CentreOnScreen(*plain));
  QApplication::processEvents();
  EXPECT_TRUE(form->ProcessButton(20)->isChecked()); // the step stays
  EXPECT_EQ(painter->OtherFocusedItem(), nullptr);
  form->ComputeAutoTarget();
  EXPECT_EQ(form->AutoZoomDestination().center(), QRect(0, 0, 2100, 2970).center());
}

TEST_F(AutoZoomForm, FollowsTheFieldAndRestsOnTheEditingPages) {
  ASSERT_TRUE(form->AutoZoomDown());
  TDrawObject* name = ItemShowing(QStringLiteral("%UDAJE.JMENO%"));
  ASSERT_NE(name, nullptr);
  form->ProcessButton(10)->click();
  form->FieldWidget(u"eJmeno")->Editor()->setFocus();
  ASSERT_TRUE(Settle());
  EXPECT_LT(form->PageZoom(), 100);
  // The name is in the middle of the view.
  QScrollArea* scBox = form->ScrollBox();
  const QPoint centre = view->mapTo(scBox->viewport(), CentreOnScreen(*name));
  EXPECT_NEAR(centre.x(), scBox->viewport()->width() / 2, 40);
  EXPECT_NEAR(centre.y(), scBox->viewport()->height() / 2, 40);

  // Item editing works at the fitted scale; automatic zoom waits meanwhile.
  form->SetActivePage(pgEditor);
  form->processTimers();
  EXPECT_EQ(form->PageZoom(), 100);
  EXPECT_FALSE(form->AutoZoomDown());
  EXPECT_TRUE(Button("bZoom100")->isChecked());

  form->SetActivePage(pgDesign);
  form->processTimers();
  EXPECT_TRUE(form->AutoZoomDown());
  EXPECT_EQ(QApplication::focusWidget(), form->FieldWidget(u"eJmeno")->Editor());
  ASSERT_TRUE(Settle());
  EXPECT_LT(form->PageZoom(), 100);
}

TEST_F(AutoZoomForm, ZoomStepsGoFromTheZoomOnScreen) {
  // Automatic zoom has shown the name up close, then the whole sheet.
  ASSERT_TRUE(form->AutoZoomDown());
  form->ProcessButton(10)->click();
  form->FieldWidget(u"eJmeno")->Editor()->setFocus();
  ASSERT_TRUE(Settle());
  ASSERT_LT(form->PageZoom(), 100);
  form->PageTarget(nullptr);
  ASSERT_TRUE(Settle());
  const int shown = form->PageZoom();
  const int width = view->width();

  Button("bZoomMinus")->click();
  EXPECT_FALSE(form->AutoZoomDown());
  EXPECT_EQ(form->PageZoom(), shown + 1);
  EXPECT_LT(view->width(), width) << "\"- 1%\" makes the sheet smaller";
  EXPECT_EQ(Button("bZoomCurrent")->text(), QStringLiteral("[%1]").arg(ZoomPercent(shown + 1)));
  Button("bZoomPlus")->click();
  Button("bZoomPlus")->click();
  EXPECT_EQ(form->PageZoom(), shown - 1);
  EXPECT_GT(view->width(), width) << "\"+ 1%\" makes it larger";

  // A view that shows another size than the stored zoom (its layout still to
  // come): the step starts from what is on the screen.
  view->resize(view->width() / 2, view->height() / 2);
  const int onScreen = int(std::lround(ShownZoom(view->width(), width * shown / 100.0)));
  Button("bZoomMinus")->click();
  EXPECT_NEAR(form->PageZoom(), onScreen + 1, 1);
}

TEST_F(AutoZoomForm, MagnifierShowsTheSheetUnderThePointerAndHides) {
  QAction* toggle = form->ZoomWindowAction();
  ASSERT_NE(toggle, nullptr);
  QTest::keyClick(form.get(), Qt::Key_F1);
  ASSERT_TRUE(toggle->isChecked());
  // The fitted sheet at rest: no zoom animation moves it meanwhile.
  form->SetActivePage(pgEditor);
  form->processTimers();
  view->repaint();

  const QPoint at = view->rect().center();
  MoveOver(at);
  TMagnifierOverlay* lupa = form->ZoomWindow();
  ASSERT_NE(lupa, nullptr);
  EXPECT_TRUE(lupa->isVisible());
  EXPECT_FALSE(
      lupa->geometry().contains(lupa->parentWidget()->mapFromGlobal(view->mapToGlobal(at))));
  const int width = std::min(form->ZoomWindowWidth(), form->window()->width() / 2);
  const QImage& shown = lupa->Picture();
  ASSERT_EQ(shown.size(), QSize(width, int(width * 0.6)));
  // One sheet pixel per screen pixel around the pointer.
  const QPoint doc = painter->ControlToDocument(at.x(), at.y());
  const QImage& sheet = painter->Buffer().Image();
  int compared = 0;
  for (int y = 0; y < shown.height(); y += 37)
    for (int x = 0; x < shown.width(); x += 41) {
      const QPoint s = doc - QPoint(shown.width() / 2, shown.height() / 2) + QPoint(x, y);
      if (s.x() < 0 || s.y() < 0 || s.x() >= painter->InnerWidth() ||
          s.y() >= painter->InnerHeight())
        continue;
      ASSERT_EQ(shown.pixel(x, y), sheet.pixel(s)) << x << "," << y;
      ++compared;
    }
  EXPECT_GT(compared, 50);

  // Ctrl and the wheel narrow it.
  QWheelEvent wheel(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  EXPECT_EQ(lupa->Picture().width(), Rnd(width * 0.9));

  // Leaving the canvas hides it a moment later.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_TRUE(lupa->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !lupa->isVisible(); }, 1000));

  // Off, it stays hidden.
  QTest::keyClick(form.get(), Qt::Key_F1);
  EXPECT_FALSE(toggle->isChecked());
  MoveOver(at);
  EXPECT_FALSE(lupa->isVisible());
}

TEST_F(AutoZoomForm, ClientModeGivesTheCanvasTheWholeWindowAndDesignBringsItBack) {
  QWidget* left = form->findChild<QWidget*>(QStringLiteral("panLeft"));
  ASSERT_NE(left, nullptr);
  form->SetActivePage(pgUdaje);
  Button("bKlient")->click();
  form->processTimers();
  EXPECT_FALSE(left->isVisible());
  EXPECT_EQ(form->ActivePage(), pgEditor);
  EXPECT_TRUE(Button("bZoom100")->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), view);

  // Released: the page shown before comes back.
  Button("bKlient")->click();
  form->processTimers();
  EXPECT_TRUE(left->isVisible());
  EXPECT_EQ(form->ActivePage(), pgUdaje);

  // "Design obsahu" leaves client mode for the design page.
  Button("bKlient")->click();
  Button("bDesign")->click();
  form->processTimers();
  EXPECT_FALSE(Button("bKlient")->isChecked());
  EXPECT_TRUE(left->isVisible());
  EXPECT_TRUE(form->IsDesignPage());
}
