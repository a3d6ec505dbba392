// "Rozložit obsah": the marked items of a notice, each shrunk to its text, stand
// with equal gaps of at most two lines a little above the middle of the room between the
// sheet's margin (or the frame's) and the nearest unmarked items above and
// below; columns side by side move as one row; unmarked items stay where they
// are, marked ones that show nothing keep their turn and take no room.
#include "document/content_flow.h"
#include "document/kaleno_drawer.h"
#include "document/text_layout.h"
#include "document/text_object.h"

#include <gtest/gtest.h>

#include <QRectF>

namespace {

class ContentFlowTest : public ::testing::Test {
protected:
  TDrawObject* Text(const char* aName, const char* aText, QRectF aRect) {
    TDrawObject* item = drawer.Add<TTextObject>(true);
    item->Name = QString::fromUtf8(aName);
    item->PrimaryCaption = QString::fromUtf8(aText);
    item->PrimaryFont.Size = 40;
    item->SetBounds(aRect.x(), aRect.y(), aRect.width(), aRect.height());
    return item;
  }
  void SetUp() override {
    drawer.SetEditing(true);
    drawer.SetEditingLayer(2);
    announcement = Text("~oznameni", "S bolestí oznamujeme", {100, 100, 800, 300});
    name = Text("~jmeno", "Jan Novák", {100, 450, 800, 200});
    empty = Text("~basen", "", {100, 660, 800, 30});
    left = Text("~pozustali", "manželka Marie\nsyn Petr\ndcera Jana", {100, 700, 390, 200});
    right = Text("~pozustali2", "bratr Jiří", {510, 720, 390, 100});
    closing = Text("~zaver", "Děkujeme", {100, 940, 800, 60});
    footer = Text("pata", "Pohřební služba", {100, 1000, 800, 20});
  }
  // The line height of the texts.
  int Line() const { return TQtLayoutFont(LayoutQFont(announcement->PrimaryFont)).LineHeight(); }
  TKalenoDrawer drawer;
  TDrawObject *announcement, *name, *empty, *left, *right, *closing, *footer;
};

TEST_F(ContentFlowTest, SpreadsRowsWithEqualGaps) {
  ASSERT_TRUE(DistributeFlowItems(drawer));
  for (TDrawObject* item : {announcement, name, left, right, closing}) {
    SCOPED_TRACE(item->Name.toStdString());
    EXPECT_EQ(item->Height, TextContentHeight(*item));
    EXPECT_EQ(CaptionOverflow(*item), 0);
  }
  // Rows: the announcement, the name, both columns, the closing line.
  const double rowBottoms[] = {announcement->GetBottom(), name->GetBottom(),
                               std::max(left->GetBottom(), right->GetBottom())};
  const double rowTops[] = {name->Y, left->Y, closing->Y};
  const double gap = rowTops[0] - rowBottoms[0];
  EXPECT_GT(gap, 0);
  EXPECT_LE(gap, 2 * Line() + 0.5);
  for (int i = 1; i < 3; ++i) EXPECT_NEAR(rowTops[i] - rowBottoms[i], gap, 1) << i;
  // Between the sheet's margin and a line above the footer, a third of the
  // free room above, two thirds below.
  EXPECT_NEAR(2 * (announcement->Y - 100), footer->Y - Line() - closing->GetBottom(), 2);
  // The right column keeps its place beside the left one.
  EXPECT_EQ(right->Y - left->Y, 20);
  // Not marked: untouched. Showing nothing: its size and its turn kept, no room taken.
  EXPECT_EQ(QRectF(footer->X, footer->Y, footer->Width, footer->Height),
            QRectF(100, 1000, 800, 20));
  EXPECT_EQ(empty->Height, 30);
  EXPECT_GT(empty->Y, name->GetBottom());
  EXPECT_LT(empty->Y, left->Y);
  // Filled later, it takes its room in its turn.
  empty->PrimaryCaption = QStringLiteral("Kdo v srdci žije, neumírá.");
  ASSERT_TRUE(DistributeFlowItems(drawer));
  EXPECT_NEAR(empty->Y - name->GetBottom(), left->Y - empty->GetBottom(), 1);
  EXPECT_NEAR(empty->Y - name->GetBottom(), name->Y - announcement->GetBottom(), 1);
}

TEST_F(ContentFlowTest, TextsTooLongForTheRoomShrinkTogetherAndKeepAboveTheFooter) {
  QStringList survivors;
  for (int i = 1; i <= 14; ++i) survivors << QStringLiteral("vnuk %1").arg(i);
  // Filled from the data, as texts that may shrink are.
  left->PrimaryCaption = QStringLiteral("%POZUST.SLOUPEC1%");
  drawer.FTextVariables << QStringLiteral("POZUST.SLOUPEC1=") +
                               survivors.join(QStringLiteral("\\r\\n"));
  ASSERT_TRUE(DistributeFlowItems(drawer));
  EXPECT_LT(CaptionFont(*left, false).Size, left->PrimaryFont.Size);
  for (TDrawObject* item : {announcement, name, left, right, closing}) {
    SCOPED_TRACE(item->Name.toStdString());
    EXPECT_EQ(CaptionOverflow(*item), 0);
  }
  EXPECT_GE(announcement->Y, 100);
  EXPECT_LE(closing->GetBottom(), footer->Y + 0.5);
  EXPECT_GE(closing->Y - left->GetBottom(), Line() / 2 - 1);
}

TEST_F(ContentFlowTest, NeedsTwoRowsAndAnEditingCanvas) {
  for (TDrawObject* item : {name, left, right, closing}) item->Name.remove(0, 1);
  EXPECT_FALSE(DistributeFlowItems(drawer));
  name->Name.prepend(FlowItemMark);
  drawer.SetEditing(false);
  EXPECT_FALSE(DistributeFlowItems(drawer));
  EXPECT_EQ(name->Y, 450);
  drawer.SetEditing(true);
  EXPECT_TRUE(DistributeFlowItems(drawer));
}

TEST_F(ContentFlowTest, ADesignMarkedTwiceSpreadsByItselfWhenItsTextsChange) {
  drawer.SetEditing(false);
  EXPECT_FALSE(FlowsByItself(drawer));
  EXPECT_FALSE(ReflowByItself(drawer));
  EXPECT_EQ(name->Y, 450);
  announcement->Name = QStringLiteral("~~oznameni");
  EXPECT_TRUE(FlowsByItself(drawer));
  EXPECT_TRUE(ReflowByItself(drawer));
  const double nameY = name->Y;
  EXPECT_NE(nameY, 450);
  // Again with the same texts: nothing moves.
  EXPECT_FALSE(ReflowByItself(drawer));
  // A change of the data that leaves every height as it was leaves an item
  // the user moved where it is; one that changes a height spreads them again.
  name->Y += 40;
  const std::vector<int> heights = FlowTextHeights(drawer);
  closing->PrimaryCaption = QStringLiteral("Prosíme");
  EXPECT_FALSE(ReflowByItself(drawer, heights));
  EXPECT_EQ(name->Y, nameY + 40);
  name->Y -= 40;
  left->PrimaryCaption += QStringLiteral("\nvnuk Adam");
  EXPECT_TRUE(ReflowByItself(drawer, heights));
  EXPECT_EQ(left->Height, TextContentHeight(*left));
  EXPECT_LT(name->Y, nameY);
  EXPECT_NEAR(2 * (announcement->Y - 100), footer->Y - Line() - closing->GetBottom(), 2);
}

} // namespace

namespace {

// A right column still waiting for its survivors moves with the left one, so
// the two stay side by side once it is filled.
TEST_F(ContentFlowTest, AnEmptyColumnMovesWithTheColumnBesideIt) {
  right->PrimaryCaption.clear();
  right->SetBounds(510, 700, 390, 200);
  ASSERT_TRUE(DistributeFlowItems(drawer));
  EXPECT_EQ(right->Y, left->Y);
  right->PrimaryCaption = QStringLiteral("bratr Jiří");
  ASSERT_TRUE(DistributeFlowItems(drawer));
  EXPECT_EQ(right->Y, left->Y);
}

} // namespace
