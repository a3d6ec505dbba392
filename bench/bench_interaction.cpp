// Dragging an item on a full notice in the editor's view at zoom 100 (the
// whole sheet fitted to a 660 x 934 view, as on a 1080-line screen): one
// pointer move of 10 pixels and the repaint it asks for.
//   BM_DragMoveAndRepaint   the move, then the window repaint of the bounding
//                           rectangle of every area the canvas invalidated (what
//                           a widget's paint event receives)
//   BM_DragDamagedAreaOnly  the same with the repaint limited to the dragged
//                           item's old and new place (the guide strips left out)
//   BM_FullRepaint          for comparison: the whole sheet redrawn
#include "bench_support.h"

#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

const QSize kClient(660, 934);

// A shown view: collects what the canvas asks to repaint.
class TBenchHost : public TDrawerHost {
public:
  bool IsLive() const override { return true; }
  QSize ClientSize() const override { return kClient; }
  bool HasFocus() const override { return true; }
  void Invalidate(const QRect& aWindowRect) override { Pending = Pending.united(aWindowRect); }
  void InvalidateAll() override { Pending = QRect(QPoint(0, 0), kClient); }
  QRect Pending;
};

struct TDragScene {
  TBenchHost Host;
  std::unique_ptr<TKalenoDrawer> Drawer = std::make_unique<TKalenoDrawer>();
  TBitmap32 Window;
  QPoint Grip;  // control point on the dragged item
  QRect Damage; // window area of the item's old and new place
};

std::unique_ptr<TDragScene> StartDrag() {
  EnsureGuiApplication();
  auto scene = std::make_unique<TDragScene>();
  TKalenoDrawer& drawer = *scene->Drawer;
  LoadNoticeInto(drawer);
  drawer.SetHost(&scene->Host);
  drawer.SetEditing(true);
  drawer.PaintFitted(scene->Window, kClient, QRect()); // the first, full paint

  // The text item nearest the middle of the sheet is dragged.
  TDrawObject* target = nullptr;
  for (TDrawObject* item : drawer.DrawList())
    if (item->ClassType() == TTextObject::StaticClass() &&
        (!target || std::abs(item->Y - 1485) < std::abs(target->Y - 1485)))
      target = item;
  if (!target) return nullptr;
  const QPoint center = target->Center();
  scene->Grip = QPoint(int(center.x() * drawer.FScaleWidth), int(center.y() * drawer.FScaleHeight));
  drawer.MouseMove(0, scene->Grip.x(), scene->Grip.y());
  drawer.MouseDown(TMouseButton::mbLeft, 0, scene->Grip.x(), scene->Grip.y());
  drawer.PaintFitted(scene->Window, kClient, QRect());
  const QRect place = drawer.DocumentToWindow(target->GetInvalidateRect());
  scene->Damage = InflateRect(place, 40, 8);
  return scene;
}

void RunDrag(benchmark::State& state, bool bDamagedAreaOnly) {
  auto scene = StartDrag();
  if (!scene) {
    state.SkipWithError("no text item in the notice");
    return;
  }
  TKalenoDrawer& drawer = *scene->Drawer;
  int step = 0;
  for (auto _ : state) {
    const int dx = (step++ % 2 == 0) ? 10 : 0; // back and forth by 10 pixels
    scene->Host.Pending = QRect();
    drawer.MouseMove(0, scene->Grip.x() + dx, scene->Grip.y());
    const QRect repaint = bDamagedAreaOnly ? scene->Damage : scene->Host.Pending;
    drawer.PaintFitted(scene->Window, kClient, repaint);
    benchmark::DoNotOptimize(scene->Window.Bits());
  }
  drawer.MouseUp(TMouseButton::mbLeft, 0, scene->Grip.x(), scene->Grip.y());
}

void BM_DragMoveAndRepaint(benchmark::State& state) {
  RunDrag(state, false);
}
BENCHMARK(BM_DragMoveAndRepaint)->Unit(benchmark::kMillisecond);

void BM_DragDamagedAreaOnly(benchmark::State& state) {
  RunDrag(state, true);
}
BENCHMARK(BM_DragDamagedAreaOnly)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
  auto scene = StartDrag();
  if (!scene) {
    state.SkipWithError("no text item in the notice");
    return;
  }
  for (auto _ : state) {
    scene->Drawer->RequestFullRedraw();
    scene->Drawer->PaintFitted(scene->Window, kClient, QRect());
    benchmark::DoNotOptimize(scene->Window.Bits());
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

} // namespace
