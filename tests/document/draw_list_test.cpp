// Orders and finding of the draw list, on a headless notice canvas.
#include "document/draw_list.h"
#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// One object's placement for Place, given in table order as {layer, z-order, x, y, width, height},
// so a case can spell out a whole scene in a single brace list.
struct TSpec {
  int Layer;
  int ZOrder;
  double X, Y, Width, Height;
};

// Objects placed exactly as given (Add(…, true) then overwritten, as the file reader does).
std::vector<TDrawObject*> Place(TCustomRuzozaDrawer& aDrawer, const std::vector<TSpec>& aSpecs) {
  std::vector<TDrawObject*> result;
  for (const TSpec& s : aSpecs) {
    // Each spec becomes a TCell in the drawer's own list, and every listed field is then
    // overwritten, so TCell starting values such as its OutSize of 8 never reach the test.
    TDrawObject* item = aDrawer.Add<TCell>(true);
    item->LayerIndex = s.Layer;
    item->ZOrder = s.ZOrder;
    item->X = s.X;
    item->Y = s.Y;
    item->Width = s.Width;
    item->Height = s.Height;
    item->OutSize = 0;
    result.push_back(item);
  }
  return result;
}

std::vector<int> Indexes(const std::vector<TDrawObject*>& aOrder, const TDrawList& aList) {
  std::vector<int> result;
  for (const TDrawObject* item : aOrder) result.push_back(aList.IndexOf(item));
  return result;
}

// Each case places its specs in list order and gives the expected drawing order as list indexes;
// in the first case the item at y 500 comes first because its ZOrder 1 is below the other's 2.
TEST(DrawListOrder, DrawingOrderIsZOrderThenYThenListOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    const char* Name;
    std::vector<TSpec> Items;
    std::vector<int> Expected;
  } cases[] = {
      {"z decides before y", {{0, 2, 0, 0, 10, 10}, {0, 1, 0, 500, 10, 10}}, {1, 0}},
      {"equal z: top to bottom", {{0, 5, 0, 300, 10, 10}, {0, 5, 0, 100, 10, 10}}, {1, 0}},
      // Y values less than a unit apart: a truncated difference would call
      // 0.0~0.6 and 0.6~1.2 equal but 0.0 < 1.2, which no sort can honour.
      {"sub-unit y differences",
       {{0, 0, 0, 1.2, 9, 9}, {0, 0, 0, 0.6, 9, 9}, {0, 0, 0, 0.0, 9, 9}},
       {2, 1, 0}},
      {"equal keys keep list order", {{0, 3, 0, 10, 9, 9}, {0, 3, 0, 10, 9, 9}}, {0, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TKalenoDrawer drawer;
    Place(drawer, c.Items);
    EXPECT_EQ(Indexes(drawer.DrawList().DrawingOrder(false), drawer.DrawList()), c.Expected);
  }
  // A NaN Y (never drawable itself) must not break the order of the others.
  TKalenoDrawer drawer;
  // These are sorted in a separate list with DrawOrderLess because DrawingOrder drops undrawable
  // items, as the filter test shows for one past the sheet; here the NaN item is compared and ends
  // up first, before y 1 and y 5.
  auto items = Place(drawer, {{0, 0, 0, 5, 9, 9}, {0, 0, 0, nan, 9, 9}, {0, 0, 0, 1, 9, 9}});
  // Adding raw pointers works here, which the ownership test shows an owning list refuses, so
  // sorted refers to the drawer's objects without taking them.
  TDrawList sorted(&drawer);
  for (TDrawObject* item : items) sorted.Add(item);
  sorted.Sort(TDrawList::DrawOrderLess);
  EXPECT_EQ(sorted[0], items[1]);
  EXPECT_EQ(sorted[1], items[2]);
  EXPECT_EQ(sorted[2], items[0]);
}

TEST(DrawListOrder, DrawingOrderFilters) {
  TKalenoDrawer drawer;
  auto items = Place(drawer, {{0, 0, 10, 10, 50, 50},     // drawn
                              {0, 1, 10, 10, 50, 50},     // hidden
                              {0, 2, 5000, 10, 50, 50},   // right of the sheet
                              {0, 3, 900, 900, 50, 50}}); // away from the dirty area
  items[1]->Visible = false;
  const TDrawList& list = drawer.DrawList();
  EXPECT_EQ(Indexes(list.DrawingOrder(false), list), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(Indexes(list.DrawingOrder(true), list), (std::vector<int>{0, 3}));
  // Both dirty rectangles touch item 0 at 10..60 while item 3 at 900 touches neither, so with
  // dirty areas item 3 drops out; the hidden item 1 still stays unless the flag is true.
  const QList<QRect> dirty{QRect(0, 0, 20, 20), QRect(40, 40, 10, 10)};
  EXPECT_EQ(Indexes(list.DrawingOrder(dirty, false), list), (std::vector<int>{0, 1}));
  EXPECT_EQ(Indexes(list.DrawingOrder(dirty, true), list), (std::vector<int>{0}));
}

TEST(DrawListFind, HigherLayerWinsThenZOrderThenLaterObject) {
  TKalenoDrawer drawer;
  auto items = Place(drawer, {{4, 2, 0, 0, 100, 100},
                              {1, 9, 0, 0, 100, 100},
                              {1, 9, 0, 0, 100, 100},
                              {4, 1, 0, 0, 100, 100}});
  const TDrawList& list = drawer.DrawList();
  // Items 0 and 3 sit on layer 4 above the layer-1 pair, and of those two item 0 has the higher
  // ZOrder; nothing lies under 500,500.
  EXPECT_EQ(list.Find(50, 50), items[0]);
  EXPECT_EQ(list.Find(500, 500), nullptr);
  // Stepping on from item 0 lands on item 2, passing over item 3 although it shares item 0's
  // layer.
  EXPECT_EQ(list.FindNext(50, 50, items[0]), items[2]); // largest ZOrder, later one on ties
  EXPECT_EQ(list.FindNext(50, 50, items[2]), items[1]);
  EXPECT_EQ(list.FindFast(50, 50), items[3]); // last in list order
  items[0]->Visible = false;
  // With the last argument true the hidden item 0 is skipped and item 3, the other layer-4 item,
  // wins; with false, hidden items still count.
  EXPECT_EQ(list.Find(50, 50, nullptr, true), items[3]);
  EXPECT_EQ(list.Find(50, 50, nullptr, false), items[0]);
}

TEST(DrawListFind, EditingLayerRestrictsPicking) {
  TKalenoDrawer drawer;
  auto items = Place(drawer, {{2, 0, 0, 0, 100, 100},
                              {5, 0, 0, 0, 100, 100},
                              {-1, 9, 0, 0, 100, 100},
                              {0, 0, 0, 0, 100, 100}});
  const TDrawList& list = drawer.DrawList();
  // Layers here are 2, 5, -1 and 0; item 1 on layer 5 wins even over item 2's ZOrder 9, so the
  // layer decides first.
  EXPECT_EQ(list.Find(50, 50), items[1]); // not editing: no layer filter

  drawer.SetEditing(true);
  EXPECT_EQ(list.Find(50, 50), items[1]); // editing layer 0, not required: no filter
  drawer.SetEditingLayer(2);
  EXPECT_EQ(list.Find(50, 50), items[0]);
  // Measured from item 0's corner at 0,0, both (3,-4) and (5,0) are 5 away in a straight line, yet
  // only the first is found: what counts is each coordinate being less than 5 apart.
  EXPECT_EQ(list.FindTopLeft(3, -4), items[0]);
  EXPECT_EQ(list.FindTopLeft(5, 0), nullptr); // 5 units away is not "less than 5"
  drawer.SetEditingLayer(0);
  drawer.SetEditingLayerRequired(true);
  EXPECT_EQ(list.Find(50, 50), items[3]);
  drawer.SetEditingLayer(-1);
  EXPECT_EQ(list.Find(50, 50), nullptr); // negative layers are never picked
}

// The items span x 10..300 and y 20..70; the rectangle reaches 4 further on every side even with
// OutSize 0, its centre is the midpoint (155,45), and TopZOrder -5 is the larger of -5 and -7,
// below the empty list's -1.
TEST(DrawListBounds, RectangleCenterAndTopZOrder) {
  TKalenoDrawer drawer;
  const TDrawList& list = drawer.DrawList();
  EXPECT_EQ(list.Rectangle(), QRect(0, 0, 0, 0));
  EXPECT_EQ(list.TopZOrder(), -1);
  Place(drawer, {{0, -5, 10, 20, 100, 50}, {0, -7, 200, 20, 100, 50}});
  EXPECT_EQ(list.Rectangle(), RectLTRB(6, 16, 304, 74));
  EXPECT_EQ(list.CenterPoint(), QPoint(155, 45));
  EXPECT_EQ(list.TopZOrder(), -5);
}

// Records the order it is drawn in; the one named "vadny" fails.
class TProbe : public TDrawObject {
public:
  TProbe(TCustomRuzozaDrawer* aDrawer, std::vector<TDrawObject*>* aLog)
      : TDrawObject(aDrawer), FLog(aLog) {}
  // The log entry is written before the throw, so a failing object still shows where it was
  // reached in the order.
  void DrawTo(TBitmap32&) override {
    FLog->push_back(this);
    if (Name == "vadny") throw std::runtime_error("broken object");
  }
  std::vector<TDrawObject*>* FLog;
};

TEST(DrawListDraw, DrawsInOrderAndSurvivesAFailingObject) {
  TKalenoDrawer drawer;
  std::vector<TDrawObject*> log;
  TDrawList list(&drawer, true);
  auto add = [&](int aZOrder, double aY, const char* aName) {
    TDrawObject* item = list.Add(std::make_unique<TProbe>(&drawer, &log));
    item->ZOrder = aZOrder;
    item->X = 10;
    item->Y = aY;
    item->Name = aName;
    return item;
  };
  TDrawObject* top = add(2, 10, "");
  TDrawObject* broken = add(1, 10, "vadny");
  TDrawObject* lower = add(1, 50, "");
  TBitmap32 buffer;
  buffer.SetSize(100, 100);
  list.DrawTo(buffer, false);
  // The broken probe is drawn first: ZOrder 1 puts it before top and y 10 before lower. Its
  // exception neither stops the two after it nor escapes DrawTo.
  EXPECT_EQ(log, (std::vector<TDrawObject*>{broken, lower, top}));

  log.clear();
  buffer.Clear(0xFF000000u);
  // This overload clears the dirty areas to the given colour and draws only the objects that meet
  // them; of the three, only lower at y 50 is reached.
  list.DrawTo(buffer, 0xFFFFFFFFu, {QRect(0, 40, 30, 30)}, false);
  EXPECT_EQ(log, (std::vector<TDrawObject*>{lower}));
  EXPECT_EQ(buffer.Pixel(0, 40), 0xFFFFFFFFu); // the dirty area is cleared first
  EXPECT_EQ(buffer.Pixel(0, 39), 0xFF000000u);
}

TEST(DrawListOwnership, OwningAndReferencingLists) {
  TKalenoDrawer drawer;
  TDrawList owning(&drawer, true), refs(&drawer, false);
  TDrawObject* a = owning.Add(std::make_unique<TDrawObject>(&drawer));
  TDrawObject* b = owning.Add(std::make_unique<TDrawObject>(&drawer));
  EXPECT_THROW(owning.Add(a), std::logic_error);
  EXPECT_THROW(refs.Add(std::make_unique<TDrawObject>(&drawer)), std::logic_error);
  refs.Add(a);
  refs.Add(b);
  EXPECT_EQ(refs.Extract(a), nullptr); // a reference list hands out no ownership
  EXPECT_EQ(refs.Count(), 1);
  std::unique_ptr<TDrawObject> taken = owning.Extract(a);
  EXPECT_EQ(taken.get(), a);
  EXPECT_EQ(owning.IndexOf(b), 0);
  // a already left the owning list through Extract, so Remove finds nothing and returns false.
  EXPECT_FALSE(owning.Remove(a));
  EXPECT_TRUE(owning.Remove(b));
  EXPECT_TRUE(owning.IsEmpty());
}

} // namespace
