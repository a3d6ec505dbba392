// Dragging an item of a full notice (the bundled sample with its pictures) in
// the editor's paper widget at zoom 100, the whole sheet fitted to 660 x 934
// pixels as on a 1080-line screen. One pointer move of 10 pixels goes to the
// widget as a mouse event and the event loop paints what the canvas marked as
// damaged, through the widget's own paint event (offscreen platform).
//   BM_ViewDragMove      the move and the paint it causes
//   BM_ViewFullRepaint   for comparison: the whole sheet drawn afresh
// The counter painted_share is the part of the widget's area the paint events
// covered per move.
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/notice_pictures.h"
#include "ui/editor/paper_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QSize kClient(660, 934);

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_canvas_view";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process, as the test programs keep theirs: a static
  // owner would destroy it at exit after Qt's own globals are gone, which
  // crashed the benchmark after its last result.
  static QApplication* const app = new QApplication(argc, argv);
  Q_UNUSED(app);
}

// Adds up the area of the paint events the view receives.
class TPaintMeter : public QObject {
public:
  long long Area = 0;
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::Paint) {
      for (const QRect& r : static_cast<QPaintEvent*>(aEvent)->region())
        Area += qint64(r.width()) * r.height();
      ++Paints;
    }
    return false;
  }
};

struct TViewScene {
  TKalenoDrawer Drawer;
  TNoticePictureFiles Pictures;
  std::unique_ptr<TPaperView> View;
  TPaintMeter Meter;
  QPoint Grip;
  TDrawObject* Item = nullptr;
};

void SendMouse(TPaperView& aView, QEvent::Type aType, QPoint aPos, Qt::MouseButtons aButtons) {
  const Qt::MouseButton button = aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(aType, QPointF(aPos), QPointF(aView.mapToGlobal(aPos)), button, aButtons,
                Qt::NoModifier);
  QApplication::sendEvent(&aView, &e);
}

std::unique_ptr<TViewScene> StartDrag() {
  EnsureApplication();
  auto scene = std::make_unique<TViewScene>();
  TKalenoDrawer& drawer = scene->Drawer;
  const QString data = QStringLiteral(KALENO_SOURCE_DIR "/data/");
  scene->Pictures.SetBundledFolder(data + QStringLiteral("Images"));
  scene->Pictures.UpdateImageCache();
  drawer.FOnImageBuffer = [s = scene.get()](TCustomRuzozaDrawer* aSender, TDrawObject* aItem,
                                            const QString& aName, TBitmap32& aBuffer) {
    const QSize size = aItem ? QSize(int(aItem->Width), int(aItem->Height)) : QSize();
    s->Pictures.LoadPicture(aName, size, aSender->fGrayScale, aBuffer);
  };
  if (!drawer.LoadFromFile(data + QStringLiteral("Vzory/vzor01.kaleno"))) return nullptr;
  drawer.SetEditingLayerRequired(true);
  drawer.SetEditingLayer(2);

  scene->View = std::make_unique<TPaperView>();
  TPaperView& view = *scene->View;
  view.resize(kClient);
  view.SetDrawer(&drawer);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) return nullptr;
  drawer.SetEditing(true);
  QTest::qWait(600); // clicks are ignored for a moment after editing starts

  // The item of the editing layer nearest the middle of the sheet that is on
  // top at its centre.
  const QPoint middle(drawer.InnerWidth() / 2, drawer.InnerHeight() / 2);
  auto distance = [&](const TDrawObject* aItem) {
    return (aItem->Center() - middle).manhattanLength();
  };
  TDrawObject* target = nullptr;
  for (TDrawObject* item : drawer.DrawList()) {
    const QPoint c = item->Center();
    if (item->Visible && drawer.DrawList().Find(c.x(), c.y()) == item &&
        (!target || distance(item) < distance(target)))
      target = item;
  }
  if (!target) return nullptr;
  scene->Grip = drawer.DocumentToWindow(QRect(target->Center(), QSize(1, 1))).topLeft();
  SendMouse(view, QEvent::MouseMove, scene->Grip, Qt::NoButton);
  SendMouse(view, QEvent::MouseButtonPress, scene->Grip, Qt::LeftButton);
  QApplication::processEvents();
  scene->Item = target;
  view.installEventFilter(&scene->Meter);
  return scene;
}

void BM_ViewDragMove(benchmark::State& state) {
  auto scene = StartDrag();
  if (!scene) {
    state.SkipWithError("the sample notice could not be shown");
    return;
  }
  TPaperView& view = *scene->View;
  int step = 0;
  scene->Meter.Area = 0;
  for (auto _ : state) {
    const int dx = (step++ % 2 == 0) ? 10 : 0; // back and forth by 10 pixels
    SendMouse(view, QEvent::MouseMove, scene->Grip + QPoint(dx, 0), Qt::LeftButton);
    QApplication::processEvents();
  }
  SendMouse(view, QEvent::MouseButtonRelease, scene->Grip, Qt::NoButton);
  state.counters["item_w"] = scene->Item->Width;
  state.counters["item_h"] = scene->Item->Height;
  state.counters["painted_share"] =
      double(scene->Meter.Area) / std::max(1, step) / (kClient.width() * kClient.height());
}
BENCHMARK(BM_ViewDragMove)->Unit(benchmark::kMillisecond);

void BM_ViewFullRepaint(benchmark::State& state) {
  auto scene = StartDrag();
  if (!scene) {
    state.SkipWithError("the sample notice could not be shown");
    return;
  }
  for (auto _ : state) {
    scene->View->InvalidateAll();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ViewFullRepaint)->Unit(benchmark::kMillisecond);

} // namespace
