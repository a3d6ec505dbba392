// Mouse editing on the canvas, driven through the host interface as the editor
// widget drives it: pointer sequences against the resulting selection and
// geometry (snapping, axis lock, rubber band, resizing, stepping through stacked
// items), the wheel, and what a drag asks to repaint.
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Stands in for the editor widget: it reports a live, focused 2100 by 2970 client and keeps every
// invalidation and the last cursor so that tests can read them.
class TFakeHost : public TDrawerHost {
public:
  bool IsLive() const override { return true; }
  QSize ClientSize() const override { return QSize(2100, 2970); }
  bool HasFocus() const override { return true; }
  void Invalidate(const QRect& aWindowRect) override { Rects.push_back(aWindowRect); }
  void InvalidateAll() override { ++All; }
  void SetCursor(TDrawerCursor aCursor) override { Cursor = aCursor; }
  std::vector<QRect> Rects;
  int All = 0;
  TDrawerCursor Cursor = TDrawerCursor::Default;
};

// A canvas on a clock the test moves: every event comes 300 ms after the
// previous one, as from a person, so no event falls into the ignore time.
class TTestDrawer : public TKalenoDrawer {
public:
  // Run adds 300 before each event so that consecutive events stay apart; a test can also add less
  // by hand to land inside the ignore time.
  qint64 Now = 100000;

protected:
  qint64 GetTickCount() const override { return Now; }
};

// One pointer event for Run; Shift holds the modifier keys for that event alone.
struct TStep {
  char Kind; // 'm' move, 'd' left press, 'u' left release
  int X, Y;
  TShiftState Shift = 0;
};

// Hover, press and release at one point.
std::vector<TStep> Click(int X, int Y, TShiftState Shift = 0) {
  // The move comes first so the drawer has already tracked the point when the press arrives, as it
  // would with a real pointer.
  return {{'m', X, Y, Shift}, {'d', X, Y, Shift}, {'u', X, Y, Shift}};
}
std::vector<TStep> operator+(std::vector<TStep> a, const std::vector<TStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Layer 2: a, b, c stacked (c on top), d beside them, f far right; layer 3: e.
class InteractionTest : public ::testing::Test {
protected:
  // Geometry: a 100..300, b 120..280 and c 140..260 are nested on both axes; d is 600..800 by
  // 100..300, e 600..800 by 600..800, and f 880..980 by 1000..1100. PointerSequences calls this
  // again for each case after clearing.
  void SetUp() override {
    drawer.SetHost(&host);
    drawer.SetEditing(true);
    auto add = [&](const char* aName, int aLayer, double x, double y, double w, double h, int z) {
      TDrawObject* item = drawer.Add<TCell>(true);
      item->SetBounds(x, y, w, h);
      item->LayerIndex = aLayer;
      item->ZOrder = z;
      item->OutSize = 0; // hit tests on the bare rectangle
      items[aName] = item;
    };
    add("a", 2, 100, 100, 200, 200, 1);
    add("b", 2, 120, 120, 160, 160, 2);
    add("c", 2, 140, 140, 120, 120, 3);
    add("d", 2, 600, 100, 200, 200, 1);
    add("e", 3, 600, 600, 200, 200, 1);
    add("f", 2, 880, 1000, 100, 100, 1);
  }

  void Run(const std::vector<TStep>& aSteps) {
    for (const TStep& step : aSteps) {
      // Every event moves the clock on by 300, keeping each one out of the ignore time; FAIL only
      // leaves Run, so the test goes on.
      drawer.Now += 300;
      switch (step.Kind) {
      case 'm':
        drawer.MouseMove(step.Shift, step.X, step.Y);
        break;
      case 'd':
        drawer.MouseDown(TMouseButton::mbLeft, step.Shift, step.X, step.Y);
        break;
      case 'u':
        drawer.MouseUp(TMouseButton::mbLeft, step.Shift, step.X, step.Y);
        break;
      default:
        FAIL() << "unknown step";
      }
    }
  }

  std::string SelectedNames() const {
    std::string result;
    // std::map walks its keys in order, so the result is alphabetical whatever order the items
    // were selected in, as in "ad".
    for (const auto& [name, item] : items)
      if (drawer.Selected(item)) result += name;
    return result;
  }

  TFakeHost host;
  TTestDrawer drawer;
  std::map<std::string, TDrawObject*> items;
};

// One pointer case: a grid size used for both axes, the steps, the expected selection, and
// optionally one item with its expected geometry.
struct TPointerCase {
  const char* Name;
  int Grid;
  std::vector<TStep> Steps;
  std::string Selection;
  const char* Item = nullptr; // whose geometry is checked
  QRectF Geometry;
};

TEST_F(InteractionTest, PointerSequences) {
  // In the shift drag the first move is 25 right and 5 down, so x is locked: the later downward
  // moves change nothing and the final 35 gives x 635. Top-left with shift at 540,80 takes the
  // larger 60 for a 260 square with the far corner 800,300 fixed, so y becomes 40. Bottom-left
  // with shift at 610,380 takes height 280 over width 190 and keeps the top-right corner, so x
  // becomes 520.
  const TShiftState shift = ssShift, ctrl = ssCtrl;
  // Worked numbers: a drag by 35,45 on a grid of 20 moves by whole cells, 20,40. A right edge
  // dragged to 877 lands on 880, f's left edge on the same layer, while a left edge dragged 42 on
  // a grid of 5 moves 40. A bottom edge dragged 75 on a grid of 20 moves 60.
  const std::vector<TPointerCase> cases = {
      {"click selects the top item", 5, Click(200, 200), "c"},
      {"second click steps to the item below", 5, Click(200, 200) + Click(200, 200), "b"},
      {"click on empty space empties the selection", 5, Click(700, 200) + Click(1500, 1500), ""},
      {"click on another item replaces the selection", 5, Click(700, 200) + Click(110, 110), "a"},
      {"ctrl-click adds an item", 5, Click(700, 200) + Click(110, 110, ctrl), "ad"},
      {"shift-click on a selected item removes it", 5, Click(700, 200) + Click(700, 200, shift),
       ""},
      {"drag moves by whole grid cells (35 -> 20, 45 -> 40)", 20,
       Click(700, 200) +
           std::vector<TStep>{{'m', 700, 200}, {'d', 700, 200}, {'m', 735, 245}, {'u', 735, 245}},
       "d", "d", QRectF(620, 140, 200, 200)},
      {"shift drag locks to the axis it first took", 5,
       Click(700, 200) + std::vector<TStep>{{'m', 700, 200},
                                            {'d', 700, 200},
                                            {'m', 725, 205, shift},
                                            {'m', 725, 260, shift},
                                            {'m', 735, 300, shift},
                                            {'u', 735, 300, shift}},
       "d", "d", QRectF(635, 100, 200, 200)},
      {"dragging several items keeps them all selected", 5,
       std::vector<TStep>{{'m', 50, 50}, {'d', 50, 50}, {'m', 850, 350}, {'u', 850, 350}} +
           std::vector<TStep>{{'m', 700, 200}, {'d', 700, 200}, {'m', 750, 200}, {'u', 750, 200}},
       "abcd", "a", QRectF(150, 100, 200, 200)},
      {"rubber band replaces the selection", 5,
       Click(900, 1050) +
           std::vector<TStep>{{'m', 50, 50}, {'d', 50, 50}, {'m', 850, 350}, {'u', 850, 350}},
       "abcd"},
      {"rubber band with ctrl adds to the selection", 5,
       Click(700, 200) + std::vector<TStep>{{'m', 50, 50, ctrl},
                                            {'d', 50, 50, ctrl},
                                            {'m', 350, 350, ctrl},
                                            {'u', 350, 350, ctrl}},
       "abcd"},
      {"rubber band without ctrl drops the previous selection", 5,
       Click(700, 200) +
           std::vector<TStep>{{'m', 50, 50}, {'d', 50, 50}, {'m', 350, 350}, {'u', 350, 350}},
       "abc"},
      {"rubber band over two layers takes the first item's layer", 5,
       std::vector<TStep>{{'m', 550, 50}, {'d', 550, 50}, {'m', 850, 850}, {'u', 850, 850}}, "d"},
      {"small rubber band is a click on empty space", 5,
       Click(700, 200) +
           std::vector<TStep>{
               {'m', 1500, 1500}, {'d', 1500, 1500}, {'m', 1504, 1504}, {'u', 1504, 1504}},
       ""},
      {"right edge resize snaps onto a nearby edge of the layer", 5,
       Click(700, 200) +
           std::vector<TStep>{{'m', 800, 200}, {'d', 800, 200}, {'m', 877, 200}, {'u', 877, 200}},
       "d", "d", QRectF(600, 100, 280, 200)},
      {"left edge resize moves the left edge only", 5,
       Click(700, 200) +
           std::vector<TStep>{{'m', 600, 200}, {'d', 600, 200}, {'m', 642, 200}, {'u', 642, 200}},
       "d", "d", QRectF(640, 100, 160, 200)},
      {"bottom-right corner resizes both sides", 5,
       Click(700, 200) +
           std::vector<TStep>{{'m', 800, 300}, {'d', 800, 300}, {'m', 850, 340}, {'u', 850, 340}},
       "d", "d", QRectF(600, 100, 250, 240)},
      {"top-left corner without shift follows the pointer on each axis", 5,
       Click(700, 200) +
           std::vector<TStep>{{'m', 600, 100}, {'d', 600, 100}, {'m', 540, 80}, {'u', 540, 80}},
       "d", "d", QRectF(540, 80, 260, 220)},
      {"top-left corner with shift keeps the proportions, the far corner stays", 5,
       Click(700, 200) + std::vector<TStep>{{'m', 600, 100, shift},
                                            {'d', 600, 100, shift},
                                            {'m', 570, 90, shift},
                                            {'m', 540, 80, shift},
                                            {'u', 540, 80, shift}},
       "d", "d", QRectF(540, 40, 260, 260)},
      {"bottom-left corner with shift takes the larger of the two sizes", 5,
       Click(700, 200) + std::vector<TStep>{{'m', 600, 300, shift},
                                            {'d', 600, 300, shift},
                                            {'m', 610, 380, shift},
                                            {'u', 610, 380, shift}},
       "d", "d", QRectF(520, 100, 280, 280)},
      {"bottom edge resize on the grid", 20,
       Click(700, 200) +
           std::vector<TStep>{{'m', 700, 300}, {'d', 700, 300}, {'m', 700, 375}, {'u', 700, 375}},
       "d", "d", QRectF(600, 100, 200, 260)},
  };
  // Each case starts from a fresh scene: items and drawer are cleared, selection and hover are
  // dropped, and SetUp adds the six items again before the grid is set.
  for (const TPointerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    items.clear();
    drawer.Clear();
    drawer.SelectNone();
    drawer.MouseLeave();
    SetUp();
    drawer.SnapToGrid(true, c.Grid, c.Grid);
    Run(c.Steps);
    EXPECT_EQ(SelectedNames(), c.Selection);
    if (c.Item) {
      const TDrawObject* item = items.at(c.Item);
      EXPECT_EQ(QRectF(item->X, item->Y, item->Width, item->Height), c.Geometry);
    }
    // Every sequence ends with a release, so no press and no rubber band may remain.
    EXPECT_FALSE(drawer.MouseIsDown());
    EXPECT_FALSE(drawer.HasSelectionRect());
  }
}

// Resize codes lie like a 3 by 3 grid on d's box: 7, 8 and 9 along the top, 4 and 6 on the sides,
// and 1, 2 and 3 along the bottom. 0 means no resize, with the hand cursor inside d and the
// default one off the selection.
TEST_F(InteractionTest, HoverShowsEdgeAndCornerCursorsOverTheSelection) {
  Run(Click(700, 200));
  const struct {
    int X, Y;
    TDrawerCursor Cursor;
    int Resize;
  } cases[] = {
      {1500, 1500, TDrawerCursor::Default, 0}, {700, 200, TDrawerCursor::Hand, 0},
      {600, 200, TDrawerCursor::SizeWE, 4},    {800, 200, TDrawerCursor::SizeWE, 6},
      {700, 100, TDrawerCursor::SizeNS, 8},    {700, 300, TDrawerCursor::SizeNS, 2},
      {600, 100, TDrawerCursor::SizeNWSE, 7},  {800, 300, TDrawerCursor::SizeNWSE, 3},
      {800, 100, TDrawerCursor::SizeNESW, 9},  {600, 300, TDrawerCursor::SizeNESW, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    Run({{'m', c.X, c.Y}});
    EXPECT_EQ(host.Cursor, c.Cursor);
    EXPECT_EQ(drawer.MouseDownResize(), c.Resize);
  }
}

TEST_F(InteractionTest, ClickWithinTheIgnoreTimeIsDroppedAndOutsideEditingNothingSelects) {
  Run(Click(700, 200) + Click(1500, 1500)); // the second click empties the selection
  ASSERT_EQ(SelectedNames(), "");
  drawer.Now += 50; // the same physical click reported once more
  drawer.MouseMove(0, 200, 200);
  // Pressed only 50 after the last event, this click falls inside the ignore time and selects
  // nothing, while the ordinary click that follows picks c.
  drawer.MouseDown(TMouseButton::mbLeft, 0, 200, 200);
  drawer.MouseUp(TMouseButton::mbLeft, 0, 200, 200);
  EXPECT_EQ(SelectedNames(), "");
  Run(Click(200, 200));
  EXPECT_EQ(SelectedNames(), "c");

  // Outside editing, a click on d selects nothing.
  drawer.SetEditing(false);
  Run(Click(700, 200));
  EXPECT_EQ(SelectedNames(), "");
}

TEST_F(InteractionTest, ClickAfterALayerSwitchPicksInTheNewLayer) {
  // The pointer rests while the layer changes; the press comes at the same point.
  const struct {
    int X, Y;
    std::string Selection;
  } cases[] = {{700, 200, ""}, {700, 700, "e"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    // The pointer rests on its point while the layer is still 2. After the switch, any item kept
    // under the pointer must be on layer 3, so the press at 700,200 over d picks nothing and the
    // one at 700,700 picks e.
    drawer.SetEditingLayer(2);
    Run({{'m', c.X, c.Y}});
    drawer.SetEditingLayer(3);
    EXPECT_TRUE(!drawer.MouseItem() || drawer.MouseItem()->LayerIndex == 3);
    Run({{'d', c.X, c.Y}, {'u', c.X, c.Y}});
    EXPECT_EQ(SelectedNames(), c.Selection);
    drawer.SelectNone();
    drawer.MouseLeave();
  }
}

TEST_F(InteractionTest, DragRepaintsOnlyTheDamagedArea) {
  Run(Click(700, 200) + std::vector<TStep>{{'m', 700, 200}, {'d', 700, 200}});
  // Clearing the buffer rectangles and the full-repaint count after the press leaves only what the
  // 40-unit move asks for.
  drawer.FBufferRects.clear();
  host.All = 0;
  Run({{'m', 740, 200}});
  EXPECT_EQ(host.All, 0);
  ASSERT_FALSE(drawer.FBufferRects.isEmpty());
  QRect dirty;
  for (const QRect& r : drawer.FBufferRects) dirty = UnionRect(dirty, r);
  // Old and new place of d with margins, nothing of the rest of the sheet.
  EXPECT_TRUE(dirty.contains(QRect(600, 100, 240, 200)));
  // These bounds keep the nested items, e and f out of the damaged area, since taking in any of
  // them would widen or heighten it past them.
  EXPECT_LT(dirty.width(), 400);
  EXPECT_LT(dirty.height(), 300);
  Run({{'u', 740, 200}});
}

TEST_F(InteractionTest, PaintingShowsSelectionMarksAndTheRubberBand) {
  TBitmap32 window;
  const QSize client(2100, 2970); // one window pixel per unit
  // With the client the same size as the sheet, each window pixel is one unit, so (597,97) lies 3
  // units left of and above d's top-left corner.
  drawer.PaintFitted(window, client, QRect());
  EXPECT_NE(window.Pixel(597, 97), clBlack32); // d's corner, unselected

  // Selecting d with a click and then starting a ctrl drag on empty space leaves a rubber band
  // open from 1500,1500 to 1700,1700 for the second paint.
  Run(Click(700, 200) + std::vector<TStep>{{'m', 1500, 1500, ssCtrl},
                                           {'d', 1500, 1500, ssCtrl},
                                           {'m', 1700, 1700, ssCtrl}});
  drawer.PaintFitted(window, client, QRect());
  EXPECT_EQ(window.Pixel(597, 97), clBlack32);               // corner mark of the selected d
  EXPECT_NE(window.Pixel(1500, 1600) & 0xFFFFFF, 0xFFFFFFu); // the band's left side
  Run({{'u', 1700, 1700, ssCtrl}});

  // Between InitOutputPrinting and FinishOutputPrinting d is selected again, yet the rendered
  // buffer shows no corner mark at the same pixel.
  drawer.InitOutputPrinting(); // output shows nothing of the editor
  Run(Click(700, 200));
  drawer.RenderBuffer(2100, 2970, true);
  EXPECT_NE(drawer.Buffer().Pixel(597, 97), clBlack32);
  drawer.FinishOutputPrinting();
}

TEST_F(InteractionTest, WheelChangesSizeOrderAndBorder) {
  TDrawObject* border = drawer.Add<TCellBorder>(true);
  border->SetBounds(1000, 2000, 100, 100);
  border->OutSize = 32;
  TDrawObject* rect = drawer.Add<TRectangle>(true);
  rect->SetBounds(1200, 2000, 100, 100);
  rect->OutSize = 10;
  // Both items end up selected, so each wheel turn below acts on the two together; only rect's
  // ZOrder and size are checked.
  drawer.ChangeSelection(border);
  drawer.ChangeSelection(rect);
  const int zOrder = rect->ZOrder;

  // Without modifiers, this wheel turn shrinks every selected OutSize: the border's from 32 to 24
  // and the rectangle's from 10 to 8.
  EXPECT_TRUE(drawer.MouseWheel(false, 0));
  EXPECT_EQ(border->OutSize, 24);
  EXPECT_EQ(rect->OutSize, 8);
  // Shift changes the stacking order instead of any size.
  EXPECT_TRUE(drawer.MouseWheel(true, ssShift));
  EXPECT_EQ(rect->ZOrder, zOrder + 1);
  EXPECT_TRUE(drawer.MouseWheel(true, ssCtrl));
  EXPECT_DOUBLE_EQ(rect->Width, 102); // rnd(100 * 1.025), about the centre
  EXPECT_DOUBLE_EQ(rect->X + rect->Width / 2, 1250);

  drawer.SelectNone();
  EXPECT_TRUE(drawer.MouseWheel(true, 0)); // taken even without a selection
  drawer.SetEditing(false);
  EXPECT_FALSE(drawer.MouseWheel(true, 0));
}

} // namespace
