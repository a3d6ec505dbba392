// The canvas model: creating, removing and clearing objects, groups, font
// styles, class names in files and repaint requests to the host.
#include "document/frame.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// A host that is "shown" and records what the canvas asks of it.
class TRecordingHost : public TDrawerHost {
public:
  // Reports itself as shown, with a fixed client size. It keeps every window rectangle the drawer
  // invalidates and counts whole-window invalidations.
  bool IsLive() const override { return true; }
  QSize ClientSize() const override { return QSize(210, 297); }
  void Invalidate(const QRect& aWindowRect) override { Rects.push_back(aWindowRect); }
  void InvalidateAll() override { ++All; }
  std::vector<QRect> Rects;
  int All = 0;
};

// Checks an add with editing off: the object is placed at (-150, -30) with ZOrder 0. With editing
// on and the add not internal, the new object takes one more than the highest ZOrder (7 gives 8)
// and the editing layer. It is centred on the selection's bounds: 100..400 by 100..200 gives (250,
// 150). It then becomes the only selected object.
TEST(RuzozaDrawerAdd, PlacementStackingAndSelection) {
  TKalenoDrawer drawer;
  TDrawObject* first = drawer.Add<TTextObject>();
  EXPECT_DOUBLE_EQ(first->X, -150);
  EXPECT_DOUBLE_EQ(first->Y, -30);
  EXPECT_EQ(first->ZOrder, 0);
  EXPECT_EQ(first->Drawer(), &drawer);

  drawer.SetEditing(true);
  drawer.SetEditingLayer(4);
  TDrawObject* a = drawer.Add<TCell>(true);
  TDrawObject* b = drawer.Add<TCell>(true);
  a->SetBounds(100, 100, 100, 100);
  a->ZOrder = 3;
  b->SetBounds(300, 100, 100, 100);
  b->ZOrder = 7;
  EXPECT_EQ(drawer.SelectionCount(), 0); // internal adds select nothing
  drawer.ChangeSelection(a);
  drawer.ChangeSelection(b);

  TDrawObject* added = drawer.Add<TImageObject>();
  EXPECT_EQ(added->ZOrder, 8);
  EXPECT_EQ(added->LayerIndex, 4);
  EXPECT_EQ(added->Center(), QPoint(250, 150)); // centre of the selection
  EXPECT_EQ(drawer.SelectionCount(), 1);
  EXPECT_TRUE(drawer.Selected(added));
}

// Runs the same checks with and without BeginUpdate/EndUpdate. Remove returns ownership and clears
// the object from the selection, the mouse item and the other focused item, with one FOnEditing
// call. A second Remove of the same pointer returns null and fires nothing.
TEST(RuzozaDrawerRemove, UnlinksEveryRememberedPointerEvenInBulkUpdate) {
  for (bool bulk : {false, true}) {
    SCOPED_TRACE(bulk ? "inside BeginUpdate" : "plain");
    TKalenoDrawer drawer;
    drawer.SetEditing(true);
    TDrawObject* keep = drawer.Add<TCell>(true);
    TDrawObject* gone = drawer.Add<TCell>(true);
    drawer.ChangeSelection(keep);
    drawer.ChangeSelection(gone);
    drawer.SetMouseItem(gone);
    drawer.SetOtherFocusedItem(gone);
    int edits = 0;
    drawer.FOnEditing = [&](TCustomRuzozaDrawer*) { ++edits; };

    if (bulk) drawer.BeginUpdate();
    std::unique_ptr<TDrawObject> taken = drawer.Remove(gone);
    if (bulk) drawer.EndUpdate();

    EXPECT_EQ(taken.get(), gone);
    EXPECT_EQ(drawer.DrawList().Count(), 1);
    EXPECT_FALSE(drawer.Selected(gone));
    EXPECT_TRUE(drawer.Selected(keep));
    EXPECT_EQ(drawer.MouseItem(), nullptr);
    EXPECT_EQ(drawer.OtherFocusedItem(), nullptr);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(drawer.Remove(gone), nullptr); // no longer in the document
    EXPECT_EQ(edits, 1);
  }
}

// Neither setter accepts an object that belongs to another drawer, so both remembered pointers
// stay null.
TEST(RuzozaDrawerRemove, RememberedPointersOnlyTakeDocumentObjects) {
  TKalenoDrawer drawer, other;
  TDrawObject* foreign = other.Add<TCell>(true);
  drawer.SetMouseItem(foreign);
  drawer.SetOtherFocusedItem(foreign);
  EXPECT_EQ(drawer.MouseItem(), nullptr);
  EXPECT_EQ(drawer.OtherFocusedItem(), nullptr);
}

// Deleting a later object from inside the visit callback means it is never visited. items[2] is
// skipped and three objects remain.
TEST(RuzozaDrawerProcess, FunctionsMayRemoveObjectsWhileVisiting) {
  TKalenoDrawer drawer;
  std::vector<TDrawObject*> items;
  for (int i = 0; i < 4; ++i) items.push_back(drawer.Add<TCell>(true));
  std::vector<TDrawObject*> visited;
  drawer.ProcessEx([&](TDrawObject* aItem) {
    visited.push_back(aItem);
    if (aItem == items[1]) drawer.Delete(items[2]); // a later one goes away
  });
  EXPECT_EQ(visited, (std::vector<TDrawObject*>{items[0], items[1], items[3]}));
  EXPECT_EQ(drawer.DrawList().Count(), 3);

  // Outside editing, ProcessSelected never calls the function. After SelectAll the three remaining
  // objects are selected, and deleting items[1] during the first visit leaves only two visits.
  // Delete(nullptr) in the other visits removes nothing, since the count stays at two.
  drawer.ProcessSelected([&](TDrawObject*) { FAIL() << "only while editing"; });
  drawer.SetEditing(true);
  drawer.SelectAll();
  int count = 0;
  drawer.ProcessSelected([&](TDrawObject* aItem) {
    ++count;
    drawer.Delete(aItem == items[0] ? items[1] : nullptr);
  });
  EXPECT_EQ(count, 2);
}

// Clear empties the objects, the selection, the remembered pointers, the description, the stored
// variables, the background picture and the font styles, and sets the alpha back to 127.
// FTextVariables survives.
TEST(RuzozaDrawerClear, EmptiesTheDocumentButKeepsRunState) {
  TKalenoDrawer drawer;
  drawer.SetEditing(true);
  TDrawObject* item = drawer.Add<TTextObject>();
  drawer.SetMouseItem(item);
  drawer.SetOtherFocusedItem(item);
  drawer.FDescription = "popis";
  drawer.FStoredVariables = {"UDAJE.JMENO=Jan"};
  drawer.FTextVariables = {"UDAJE.JMENO=Jan"};
  drawer.fBackgroundImageName = "pozadi.png";
  drawer.fBackgroundImageAlpha = 30;
  drawer.SetFontStyle("Nadpis", TFont{});

  drawer.Clear();
  EXPECT_TRUE(drawer.DrawList().IsEmpty());
  EXPECT_EQ(drawer.SelectionCount(), 0);
  EXPECT_EQ(drawer.MouseItem(), nullptr);
  EXPECT_EQ(drawer.OtherFocusedItem(), nullptr);
  EXPECT_TRUE(drawer.FDescription.isEmpty());
  EXPECT_TRUE(drawer.FStoredVariables.isEmpty());
  EXPECT_EQ(drawer.FTextVariables.size(), 1);
  EXPECT_TRUE(drawer.fBackgroundImageName.isEmpty());
  EXPECT_EQ(drawer.fBackgroundImageAlpha, 127);
  EXPECT_TRUE(drawer.FontStyles().empty());
}

TEST(RuzozaDrawerGroups, NextIndexAndSelectionFollowTheGroup) {
  TKalenoDrawer drawer;
  // An empty document starts at 1, and otherwise the next index is one past the highest: 4 gives
  // 5.
  EXPECT_EQ(drawer.GetNextGroupIndex(), 1);
  TDrawObject* a = drawer.Add<TCell>(true);
  TDrawObject* b = drawer.Add<TCell>(true);
  TDrawObject* c = drawer.Add<TCell>(true);
  a->GroupIndex = 4;
  b->GroupIndex = 4;
  c->GroupIndex = 2;
  EXPECT_EQ(drawer.GetNextGroupIndex(), 5);

  drawer.ChangeSelection(a); // outside editing nothing is selected
  EXPECT_EQ(drawer.SelectionCount(), 0);
  drawer.SetEditing(true);
  // With editing on, selecting one member selects its whole group, and selecting a member again
  // clears the group.
  drawer.ChangeSelection(a);
  EXPECT_TRUE(drawer.Selected(b));
  EXPECT_FALSE(drawer.Selected(c));
  drawer.ChangeSelection(b);
  EXPECT_EQ(drawer.SelectionCount(), 0);

  a->SetBounds(0, 0, 10, 10);
  b->SetBounds(100, 50, 10, 10);
  // The group's bounds (0, 0)..(110, 60) grown by 12 on each side give (-12, -12)..(122, 72).
  // Index 0 gives an empty rectangle.
  EXPECT_EQ(drawer.GroupItemsRect(4), RectLTRB(-12, -12, 122, 72));
  EXPECT_EQ(drawer.GroupItemsRect(0), QRect(0, 0, 0, 0));

  // The largest index is taken: the smallest free one, not an overflow.
  a->GroupIndex = INT_MAX;
  b->GroupIndex = 1;
  EXPECT_EQ(drawer.GetNextGroupIndex(), 3);
}

TEST(RuzozaDrawerFontStyles, NamesIgnoreCaseBlankIsRefusedEmptySourceKeeps) {
  TKalenoDrawer drawer, source, empty;
  TFont font;
  font.Size = 20;
  drawer.SetFontStyle("Nadpis", font);
  font.Size = 30;
  // Names match ignoring case, so "NADPIS" replaces the size 20 style with 30. A blank name is
  // refused.
  drawer.SetFontStyle("NADPIS", font);
  drawer.SetFontStyle("  ", font);
  ASSERT_EQ(drawer.FontStyles().size(), 1u);
  ASSERT_NE(drawer.GetFontStyle("nadpis"), nullptr);
  EXPECT_EQ(drawer.GetFontStyle("nadpis")->Size, 30);
  EXPECT_EQ(drawer.GetFontStyle("jiny"), nullptr);

  // An empty source leaves the styles alone. A non-empty source replaces them all, which is why
  // "Nadpis" is gone and two styles remain.
  drawer.AssignFontStyles(empty);
  EXPECT_EQ(drawer.FontStyles().size(), 1u);
  source.SetFontStyle("b", font);
  source.SetFontStyle("A", font);
  drawer.AssignFontStyles(source);
  ASSERT_EQ(drawer.FontStyles().size(), 2u);
  EXPECT_EQ(drawer.FontStyles().begin()->first, "A"); // sorted by name
}

TEST(RuzozaDrawerClassNames, WrittenNamesReadBack) {
  TKalenoDrawer notice;
  TCustomRuzozaDrawer generic;
  struct TCase {
    TDrawObjectClass Class;
    const char* Written;
    bool NoticeOnly;
  } cases[] = {
      {TCell::StaticClass(), "cell", false},
      {TCellBorder::StaticClass(), "cellBorder", false},
      {TFrame::StaticClass(), "frame", false},
      {TRectangle::StaticClass(), "rectangle", false},
      {TTextObject::StaticClass(), "text", false},
      {TImageObject::StaticClass(), "image", false},
      {TVerticalLine::StaticClass(), "vline", true},
      {THorizontalLine::StaticClass(), "hline", true},
      {TDrawObject::StaticClass(), "drawitem", false},
  };
  // Names are read back after trimming and ignoring case. The generic drawer writes "drawitem" for
  // the two line classes and reads "vline" back as the base class, as it does any unknown name.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Written);
    EXPECT_EQ(notice.DrawObjectClassName(c.Class), c.Written);
    EXPECT_EQ(notice.DrawObjectClassFromName(QString(" %1 ").arg(c.Written).toUpper()), c.Class);
    EXPECT_EQ(generic.DrawObjectClassName(c.Class), c.NoticeOnly ? "drawitem" : c.Written);
  }
  EXPECT_EQ(generic.DrawObjectClassFromName(u"vline"), TDrawObject::StaticClass());
  EXPECT_EQ(notice.DrawObjectClassFromName(u"kruh"), TDrawObject::StaticClass());
}

TEST(RuzozaDrawerRepaint, EditRepaintRecordsDirtyAreaAndSkipsBulkUpdates) {
  TKalenoDrawer drawer;
  TRecordingHost host;
  drawer.SetHost(&host);
  TDrawObject* item = drawer.Add<TCell>(true);
  item->SetBounds(100, 100, 50, 50);
  int edits = 0;
  drawer.FOnEditing = [&](TCustomRuzozaDrawer*) { ++edits; };

  host.Rects.clear();
  // During a bulk update the host receives no rectangle.
  drawer.BeginUpdate();
  item->DoInvalidate(true);
  EXPECT_TRUE(host.Rects.empty());
  drawer.EndUpdate();

  // With editing on, an invalidate marks the buffer unpainted and records one dirty rectangle per
  // distinct area. The object's 100..150 becomes 87..163.
  drawer.SetEditing(true);
  drawer.FBufferPainted = true;
  item->DoInvalidate(true);
  item->DoInvalidate(true); // an equal dirty rectangle is listed once
  EXPECT_FALSE(drawer.FBufferPainted);
  ASSERT_EQ(drawer.FBufferRects.size(), 1);
  EXPECT_EQ(drawer.FBufferRects[0], RectLTRB(87, 87, 163, 163)); // grown by 8 and the grid
  EXPECT_FALSE(host.Rects.empty());
  EXPECT_EQ(edits, 2);

  // After the host is set to null, further invalidates add nothing to the recording host.
  drawer.SetHost(nullptr); // back to the null host: headless, no calls reach `host`
  host.Rects.clear();
  item->DoInvalidate(true);
  EXPECT_TRUE(host.Rects.empty());
}

} // namespace
