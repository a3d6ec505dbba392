// Editing and arranging the selected items without widgets: field values
// written to every selected item, new items, aligning, centring, grouping,
// sizing, snapping to the grid and keyboard nudging.
#include "document/item_arrangement.h"
#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <functional>

namespace {

QRectF Geometry(const TDrawObject* aItem) {
  return QRectF(aItem->X, aItem->Y, aItem->Width, aItem->Height);
}

class ArrangementTest : public ::testing::Test {
protected:
  void SetUp() override {
    drawer.SetEditing(true);
    drawer.SetEditingLayer(2);
    first = drawer.Add<TTextObject>(true);
    first->SetBounds(300, 500, 200, 100);
    second = drawer.Add<TTextObject>(true);
    second->SetBounds(100, 200, 400, 50);
    drawer.ChangeSelection(first);
    drawer.ChangeSelection(second);
  }
  TKalenoDrawer drawer;
  TDrawObject *first = nullptr, *second = nullptr;
};

TEST_F(ArrangementTest, AlignAndCentre) {
  const struct {
    const char* Name;
    std::function<bool(TKalenoDrawer&)> Command;
    QRectF First, Second;
  } cases[] = {
      {"left: smallest X", [](auto& d) { return AlignItems(d, TItemAlign::Left); },
       QRectF(100, 500, 200, 100), QRectF(100, 200, 450, 50)},
      {"right: largest right edge", [](auto& d) { return AlignItems(d, TItemAlign::Right); },
       QRectF(350, 500, 200, 100), QRectF(100, 200, 450, 50)},
      {"tops: the first selected, not the topmost",
       [](auto& d) { return AlignItems(d, TItemAlign::Tops); }, QRectF(300, 500, 200, 100),
       QRectF(100, 500, 450, 50)},
      {"bottoms: the first selected", [](auto& d) { return AlignItems(d, TItemAlign::Bottoms); },
       QRectF(300, 500, 200, 100), QRectF(100, 550, 450, 50)},
      {"centre on the first item", [](auto& d) { return CenterItems(d, false); },
       QRectF(300, 500, 200, 100), QRectF(175, 200, 450, 50)},
      {"middle on the first item", [](auto& d) { return CenterItems(d, true); },
       QRectF(300, 500, 200, 100), QRectF(100, 525, 450, 50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    first->SetBounds(300, 500, 200, 100);
    second->SetBounds(100, 200, 450, 50);
    EXPECT_TRUE(c.Command(drawer));
    EXPECT_EQ(Geometry(first), c.First);
    EXPECT_EQ(Geometry(second), c.Second);
  }

  // One item is centred on the paper; aligning needs two.
  drawer.ChangeSelection(second);
  EXPECT_FALSE(AlignItems(drawer, TItemAlign::Left));
  EXPECT_TRUE(CenterItems(drawer, false));
  EXPECT_TRUE(CenterItems(drawer, true));
  EXPECT_EQ(Geometry(first), QRectF(950, 1435, 200, 100));
}

TEST_F(ArrangementTest, AGroupCentresAsOnePiece) {
  first->SetBounds(300, 500, 200, 100);
  second->SetBounds(100, 200, 450, 50);
  ASSERT_TRUE(GroupItems(drawer));
  // The group alone goes to the middle of the paper as a whole: its extent
  // 100..550 x 200..600 is centred, the items keep their places in it.
  ASSERT_TRUE(CenterItems(drawer, false));
  ASSERT_TRUE(CenterItems(drawer, true));
  EXPECT_EQ(Geometry(first), QRectF(1025, 1585, 200, 100));
  EXPECT_EQ(Geometry(second), QRectF(825, 1285, 450, 50));

  // A group and a lone item: the group is centred on the lone item chosen first.
  TDrawObject* lone = drawer.Add<TTextObject>(true);
  lone->SetBounds(1400, 100, 100, 100);
  drawer.SelectNone();
  drawer.ChangeSelection(lone);
  drawer.ChangeSelection(first); // brings its group
  ASSERT_EQ(drawer.SelectionCount(), 3);
  ASSERT_TRUE(CenterItems(drawer, false));
  EXPECT_EQ(Geometry(lone), QRectF(1400, 100, 100, 100));
  EXPECT_EQ(Geometry(first), QRectF(1425, 1585, 200, 100));
  EXPECT_EQ(Geometry(second), QRectF(1225, 1285, 450, 50));
}

TEST_F(ArrangementTest, FieldValuesGoToEverySelectedItem) {
  EXPECT_TRUE(ApplyItemProperty(drawer, TItemProperty::X, QStringLiteral(" 12,5 ")));
  EXPECT_TRUE(ApplyItemProperty(drawer, TItemProperty::OutSize, QStringLiteral("7")));
  EXPECT_TRUE(ApplyItemProperty(drawer, TItemProperty::PrimaryCaption, QStringLiteral("%X%")));
  EXPECT_TRUE(ApplyItemColor(drawer, 0xFF102030u, 300));
  for (const TDrawObject* item : {first, second}) {
    EXPECT_DOUBLE_EQ(item->X, 12.5);
    EXPECT_EQ(item->OutSize, 7);
    EXPECT_EQ(item->PrimaryCaption, QStringLiteral("%X%"));
    EXPECT_EQ(item->Color, 0xFF102030u);
  }
  // Refused input changes nothing.
  EXPECT_FALSE(ApplyItemProperty(drawer, TItemProperty::Width, QStringLiteral("široká")));
  EXPECT_FALSE(ApplyItemProperty(drawer, TItemProperty::Y, QStringLiteral("nan")));
  EXPECT_FALSE(ApplyItemProperty(drawer, TItemProperty::LayerIndex, QStringLiteral("6")));
  EXPECT_FALSE(ApplyItemProperty(drawer, TItemProperty::ZOrder, QStringLiteral("1e12")));
  EXPECT_DOUBLE_EQ(first->Width, 200);
  EXPECT_EQ(first->LayerIndex, 2);
  EXPECT_TRUE(ApplyItemProperty(drawer, TItemProperty::LayerIndex, QStringLiteral("5")));
  EXPECT_EQ(second->LayerIndex, 5);
}

TEST_F(ArrangementTest, AddedItemsCopyTheSelectedOneOrGoToTheMouse) {
  drawer.ChangeSelection(second); // only the first stays selected
  TDrawObject* copy = AddClassedItem(drawer, TTextObject::StaticClass());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Geometry(copy), QRectF(310, 510, 200, 100));
  EXPECT_EQ(drawer.FirstSelected(), copy);

  drawer.SelectNone();
  TDrawObject* fresh = AddClassedItem(drawer, TCell::StaticClass());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Geometry(fresh), QRectF(200, 200, 100, 100)); // the mouse never was over the canvas
  EXPECT_EQ(fresh->Color, clBlack32);
  EXPECT_EQ(fresh->LayerIndex, 2);

  // A new text item has a text and a box that holds it on one line, not a
  // 100 x 100 box its 60-point text runs out of.
  drawer.SelectNone();
  TDrawObject* text = AddClassedItem(drawer, TTextObject::StaticClass());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->PrimaryCaption, QString::fromUtf8(NewTextCaption));
  const QList<TCaptionDraw> draws = LayoutCaptions(*text);
  ASSERT_EQ(draws.size(), 1);
  EXPECT_EQ(draws[0].Kind, TCaptionDraw::Line);
  const int lineHeight = TQtLayoutFont(LayoutQFont(CaptionFont(*text, false))).TextHeight();
  const QRect box = text->DrawRectangle();
  EXPECT_GE(draws[0].Y, box.y());
  EXPECT_LE(draws[0].Y + lineHeight, RectBottom(box));
  EXPECT_LT(text->Width, 1000);

  drawer.SetEditingLayer(0);
  EXPECT_EQ(AddClassedItem(drawer, TCell::StaticClass()), nullptr);
  EXPECT_EQ(drawer.DrawList().Count(), 5);
}

TEST_F(ArrangementTest, GroupsSizingGridAndNudging) {
  ASSERT_TRUE(GroupItems(drawer));
  EXPECT_GT(first->GroupIndex, 0);
  EXPECT_EQ(first->GroupIndex, second->GroupIndex);
  drawer.SelectNone();
  drawer.ChangeSelection(first); // the group follows
  EXPECT_EQ(drawer.SelectionCount(), 2);
  ASSERT_TRUE(UngroupItems(drawer));
  EXPECT_EQ(second->GroupIndex, 0);

  drawer.SnapToGrid(true, 10, 10);
  first->SetBounds(27.5, 13, 31, 40);
  ASSERT_TRUE(SnapItemsToGrid(drawer));
  EXPECT_EQ(Geometry(first), QRectF(20, 10, 40, 40));
  ASSERT_TRUE(SizeItems(drawer, 1, -2));
  EXPECT_EQ(Geometry(first), QRectF(20, 10, 50, 20));

  TKeyMoving keys;
  ASSERT_TRUE(keys.MoveItems(drawer, 1, 0, 1000));
  EXPECT_DOUBLE_EQ(first->X, 24);
  ASSERT_TRUE(keys.MoveItems(drawer, 1, 0, 1100)); // a held key: double step
  EXPECT_DOUBLE_EQ(first->X, 32);
  ASSERT_TRUE(keys.MoveItems(drawer, 0, -1, 1500));
  EXPECT_DOUBLE_EQ(first->Y, 6);
  ASSERT_TRUE(keys.MoveItems(drawer, 0, 1, 2000, true)); // Ctrl: the larger step
  EXPECT_DOUBLE_EQ(first->Y, 6 + KeyLargeStep);
  ASSERT_TRUE(keys.MoveItems(drawer, -1, 0, 2050, true)); // held
  EXPECT_DOUBLE_EQ(first->X, 32 - 2 * KeyLargeStep);

  drawer.SetEditing(false);
  EXPECT_FALSE(keys.MoveItems(drawer, 1, 0, 3000));
}

} // namespace
