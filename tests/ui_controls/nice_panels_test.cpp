// The button panel, the cell grid, the caption label and the slider: layout,
// selection with keys, steps, shared pressed state.
#include "ui/controls/nice_buttons_panel.h"
#include "ui/controls/nice_cells.h"
#include "ui/controls/nice_label.h"
#include "ui/controls/nice_slider.h"

#include "base/compressed_text.h"
#include "test_app.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Padding is cleared so the 100-pixel width splits exactly. 100 / 3 leaves one spare pixel, given
// to the first column, hence widths 34, 33, 33 at lefts 0, 34, 67. The fourth button wraps to the
// next row, directly under the first.
TEST(NiceButtonsPanel, ColumnsShareTheWidthAndCategoriesStartRows) {
  EnsureTestApp();
  TNiceButtonsPanel panel;
  panel.Padding = QMargins(0, 0, 0, 0);
  panel.SetOptions(0);
  panel.resize(100, 200);
  panel.show();
  panel.SetColumns(3);
  for (int i = 0; i < 5; ++i) panel.AddButton(QStringLiteral("B%1").arg(i));
  panel.Rebuild();
  const int widths[] = {34, 33, 33, 34, 33};
  const int lefts[] = {0, 34, 67, 0, 34};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(panel.GetButtonByIndex(i)->Rect.width(), widths[i]);
    EXPECT_EQ(panel.GetButtonByIndex(i)->Rect.left(), lefts[i]);
  }
  EXPECT_EQ(panel.GetButtonByIndex(3)->Rect.top(), panel.GetButtonByIndex(0)->Rect.bottom() + 1);

  // Categories "A" and "B" in two columns: two rows, each under its heading.
  panel.Clear();
  panel.SetColumns(2);
  panel.AddButton(QStringLiteral("a"))->Category = QStringLiteral("A");
  panel.AddButton(QStringLiteral("b"))->Category = QStringLiteral("B");
  panel.Rebuild();
  ASSERT_EQ(panel.Headings().size(), 2u);
  const QRect a = panel.GetButtonByIndex(0)->Rect, b = panel.GetButtonByIndex(1)->Rect;
  EXPECT_EQ(a.left(), b.left());
  EXPECT_EQ(panel.Headings()[0].Rect.bottom() + 1, a.top());
  EXPECT_EQ(panel.Headings()[1].Rect.top(), a.bottom() + 1);
  EXPECT_EQ(panel.Headings()[1].Rect.bottom() + 1, b.top());
}

// The comparer orders by descending Id, but it is used only with boAutoSort. Before that, the
// buttons keep their insertion order.
TEST(NiceButtonsPanel, SortingOnlyWithAutoSortAndOwnDataRefusesDefaultHelpers) {
  EnsureTestApp();
  TNiceButtonsPanel panel;
  panel.SetOptions(0);
  panel.OnCompareButtons = [](QObject*, PNButton x, int& r, PNButton y) { r = y->Id - x->Id; };
  for (int id : {1, 2, 3}) panel.AddButton(QString::number(id), -1, id);
  panel.Rebuild();
  EXPECT_EQ(panel.GetButtonByIndex(0)->Id, 1);
  panel.SetOptions(boAutoSort);
  panel.Rebuild();
  EXPECT_EQ(panel.GetButtonByIndex(0)->Id, 3);

  // After SetDataSize, the AddButton overload that takes a caption throws std::logic_error with
  // this message. The argument-free AddButton still returns a button with its Data allocated.
  panel.SetDataSize(16);
  try {
    panel.AddButton(QStringLiteral("x"));
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Buttons has different Data, do not use default functions!");
  }
  EXPECT_NE(panel.AddButton()->Data, nullptr);
}

// A button's own click event replaces the panel's OnButtonClick, so only buttons 2 and 3 reach the
// panel. The TSilentAbort thrown for button 3 does not escape the click. Each click moves the
// mouse over a button and fires OnButtonMouseEnter, three times in all.
TEST(NiceButtonsPanel, ClickRunsTheButtonsOwnEventElseThePanelsAndHoverFollowsTheMouse) {
  EnsureTestApp();
  TNiceButtonsPanel panel;
  panel.SetOptions(0);
  panel.resize(200, 100);
  int own = 0;
  QList<int> clicked;
  QList<QString> entered;
  panel.AddButton(QStringLiteral("vlastní"), -1, 1, [&](QObject*) { ++own; });
  panel.AddButton(QStringLiteral("panel"), -1, 2)->Hint = QStringLiteral("Nápověda");
  panel.AddButton(QStringLiteral("přeruší"), -1, 3);
  panel.OnButtonClick = [&](QObject*, PNButton b) {
    clicked << b->Id;
    if (b->Id == 3) throw TSilentAbort();
  };
  panel.OnButtonMouseEnter = [&](QObject*, PNButton b) { entered << panel.CaptionOf(b); };
  panel.show();
  panel.Rebuild();
  for (int id : {1, 2, 3})
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, panel.FindButton(id)->Rect.center());
  EXPECT_EQ(own, 1);
  EXPECT_EQ(clicked, (QList<int>{2, 3}));
  EXPECT_EQ(entered.size(), 3);
  // Hovering sets MouseButton and makes CurrentHint that button's hint.
  QTest::mouseMove(panel.viewport(), panel.FindButton(2)->Rect.center());
  EXPECT_EQ(panel.MouseButton(), panel.FindButton(2));
  EXPECT_EQ(panel.CurrentHint(), QStringLiteral("Nápověda"));

  // Flat colours: 80 % toward the button's colour.
  panel.ButtonFlat = true;
  panel.FindButton(1)->DefaultData->Color = QColor(0, 0, 0);
  const QColor back = panel.palette().color(QPalette::Window);
  EXPECT_EQ(panel.ButtonColor(panel.FindButton(1)).red(), back.red() - back.red() * 80 / 100);
}

// Seven cells in three columns give rows of 3, 3 and 1. Right and Left cross row ends, and Up in
// the first row moves one cell left. Down from 5 lands on cell 6, the single cell of row 3, and
// Down from the last row stays put. End and Control+Home or Control+End jump within the row or the
// whole grid, and Shift with an arrow does not move.
TEST(NiceCells, KeysMoveTheSelectionAsTheTableSays) {
  EnsureTestApp();
  TNiceCells grid;
  grid.resize(300, 300);
  grid.show();
  grid.SetCollumns(3);
  // With no data there is no selected cell. Setting the data count selects the first cell.
  EXPECT_EQ(grid.SelectedCell(), nullptr);
  grid.SetDataCount(7);
  ASSERT_EQ(grid.SelectedCell(), grid.GetCell(0));
  grid.Relayout();
  EXPECT_EQ(grid.Rows(), 3);

  struct Move {
    int From;
    int Key;
    Qt::KeyboardModifiers Mods;
    int To;
  };
  const Move moves[] = {
      {2, Qt::Key_Right, {}, 3}, // row 1 column 3 -> row 2 column 1
      {3, Qt::Key_Left, {}, 2},  // and back
      {5, Qt::Key_Down, {}, 6},  // the single cell of row 3
      {6, Qt::Key_Down, {}, 6},  // last row, nothing to the right
      {1, Qt::Key_Up, {}, 0},    // first row: one column left
      {4, Qt::Key_Up, {}, 1},    // one row up
      {4, Qt::Key_End, {}, 5},   // end of the row
      {4, Qt::Key_Home, Qt::ControlModifier, 0},
      {1, Qt::Key_End, Qt::ControlModifier, 6},
      {4, Qt::Key_Right, Qt::ShiftModifier, 4}, // Shift: no movement
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.From * 100 + m.Key);
    grid.SetSelectedCell(grid.GetCell(m.From));
    QTest::keyClick(&grid, Qt::Key(m.Key), m.Mods);
    EXPECT_EQ(grid.SelectedCell()->DataIndex, m.To);
  }
}

// Shift extends the selection from cell 1 to cell 4, four cells in all. A plain selection resets
// it to one cell, and with AllowMultiSelect off Shift selects a single cell.
TEST(NiceCells, ShiftSelectsARangeAndZoomStaysWithinBounds) {
  EnsureTestApp();
  TNiceCells grid;
  grid.resize(300, 300);
  grid.show();
  grid.SetCollumns(2);
  grid.SetDataCount(6);
  grid.Relayout();
  grid.SetSelectedCell(grid.GetCell(1));
  grid.SetSelectedCell(grid.GetCell(4), Qt::ShiftModifier);
  EXPECT_EQ(grid.SelectedCells().size(), 4u);
  grid.SetSelectedCell(grid.GetCell(0));
  EXPECT_EQ(grid.SelectedCells().size(), 1u);
  grid.AllowMultiSelect = false;
  grid.SetSelectedCell(grid.GetCell(3), Qt::ShiftModifier);
  EXPECT_EQ(grid.SelectedCells().size(), 1u);

  // Zoom stays within 0.5 to 2.0, whatever value is asked for.
  for (double z : {0.1, 0.5, 1.3, 2.0, 7.0}) {
    grid.SetZoomLevel(z);
    EXPECT_GE(grid.ZoomLevel(), 0.5);
    EXPECT_LE(grid.ZoomLevel(), 2.0);
  }
  // Row height scales with zoom, 40 × 1.5 = 60. A negative data count is stored as 0.
  grid.SetZoomLevel(1.0);
  grid.SetDefaultRowHeight(40);
  grid.SetZoomLevel(1.5);
  grid.Relayout();
  EXPECT_EQ(grid.GetCell(0)->Height, 60);
  grid.SetDataCount(-3);
  EXPECT_EQ(grid.DataCount(), 0);
}

// The range -255 to 255 spans 510, and 50 steps give a page step of 10.2. Arrows along the track
// move a tenth of that, 1.02. Keys across the track move a hundredth of the arrow step, 0.0102,
// which is raised to the minimum step of 0.1. Control turns an arrow into a page step, and Down
// moves a bottom-up track the opposite way to a plain vertical one.
TEST(NiceSlider, StepsOfKeysAndClamping) {
  EnsureTestApp();
  TNiceSlider s;
  s.SetRange(-255, 255);
  s.SetSteps(50);
  int changes = 0;
  s.OnChange = [&] { ++changes; };
  struct Step {
    TSliderOrientation Orientation;
    int Key;
    Qt::KeyboardModifiers Mods;
    double Delta;
  };
  const Step steps[] = {
      {TSliderOrientation::Horizontal, Qt::Key_PageDown, {}, 10.2},
      {TSliderOrientation::Horizontal, Qt::Key_PageUp, {}, -10.2},
      {TSliderOrientation::Horizontal, Qt::Key_Right, {}, 1.02},
      {TSliderOrientation::Horizontal, Qt::Key_Up, {}, -0.1}, // across: 0.0102, MinStep wins
      {TSliderOrientation::Horizontal, Qt::Key_Right, Qt::ControlModifier, 10.2},
      {TSliderOrientation::Vertical, Qt::Key_Down, {}, 1.02},
      {TSliderOrientation::VerticalBottomUp, Qt::Key_Down, {}, -1.02},
      {TSliderOrientation::VerticalBottomUp, Qt::Key_Up, {}, 1.02},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.Key);
    s.SetOrientation(st.Orientation);
    s.SetValue(0);
    QTest::keyClick(&s, Qt::Key(st.Key), st.Mods);
    EXPECT_NEAR(s.Value(), st.Delta, 1e-9);
  }
  EXPECT_GT(changes, 0);
  // Values are clamped into the range, and Home goes to the minimum.
  s.SetValue(1000);
  EXPECT_EQ(s.Value(), 255);
  QTest::keyClick(&s, Qt::Key_Home);
  EXPECT_EQ(s.Value(), -255);
}

// A right click resets the slider: to 0, to the owner's value, or into the
// range when 0 lies outside it; other buttons leave it.
TEST(NiceSlider, RightClickResetsIt) {
  EnsureTestApp();
  // When 0 lies outside the range 1 to 255, a reset value of 0 lands on the minimum, 1. Each case
  // uses a fresh slider, and only the right click changes the value, once.
  struct TCase {
    double Minimal, Maximal, Reset, Expected;
  } cases[] = {{-255, 255, 0, 0}, {1, 255, 20, 20}, {1, 255, 0, 1}};
  for (const TCase& c : cases) {
    TNiceSlider s;
    s.resize(s.sizeHint());
    s.SetRange(c.Minimal, c.Maximal);
    s.ResetValue = c.Reset;
    s.SetValue(100);
    int changes = 0;
    s.OnChange = [&] { ++changes; };
    QTest::mouseClick(&s, Qt::MiddleButton, {}, QPoint(5, s.height() - 5));
    EXPECT_EQ(s.Value(), 100);
    QTest::mouseClick(&s, Qt::RightButton, {}, QPoint(5, s.height() - 5));
    EXPECT_EQ(s.Value(), c.Expected) << c.Minimal << " " << c.Reset;
    EXPECT_EQ(changes, 1);
  }
}

// The top band, one font line high, must be identical at both ends of the range while the whole
// images differ. So the handle moves, but never into the caption's band.
TEST(NiceSlider, TheHandleStaysOutOfTheCaptionAboveAHorizontalTrack) {
  EnsureTestApp();
  TNiceSlider s;
  s.Caption = QStringLiteral("Vinětace čtvercová");
  s.ShowValue = false;
  s.SetRange(-255, 255);
  s.resize(s.sizeHint());
  const int band = s.fontMetrics().height();
  ASSERT_GT(s.height(), band);
  // Moving the handle from end to end changes the track, never the caption's band.
  QImage images[2];
  for (int i = 0; i < 2; ++i) {
    s.SetValue(i == 0 ? -255 : 255);
    images[i] = s.grab().toImage();
  }
  // grab() returns an image at the device pixel ratio, so the band height is scaled to pixel rows.
  const qreal dpr = images[0].devicePixelRatio();
  const int bandRows = int(band * dpr);
  EXPECT_EQ(images[0].copy(0, 0, images[0].width(), bandRows),
            images[1].copy(0, 0, images[1].width(), bandRows));
  EXPECT_NE(images[0], images[1]);
}

// Labels that share a group index act as a radio group: pressing one releases the pressed one of
// the same group. Groups are independent, so other, in group 1, stays down.
TEST(NiceLabel, PressingOneLabelOfAGroupReleasesTheOthers) {
  EnsureTestApp();
  QWidget parent;
  TNiceLabel a(&parent), b(&parent), c(&parent), other(&parent);
  other.SetGroupIndex(1);
  other.SetDown(true);
  a.SetDown(true);
  b.SetDown(true);
  EXPECT_FALSE(a.Down());
  EXPECT_TRUE(b.Down());
  c.SetDown(true);
  EXPECT_FALSE(b.Down());
  EXPECT_TRUE(other.Down());
  // Moving a pressed label into another group releases that group's label.
  c.SetGroupIndex(1);
  EXPECT_FALSE(other.Down());

  // The height follows the texts.
  TNiceLabel l(&parent);
  l.resize(200, 10);
  l.SetCaption(QStringLiteral("Obsah katalogu"));
  const int one = l.AutoHeight(200);
  l.SetSubCaption(
      QStringLiteral("dlouhý popis, který se musí zalomit do několika řádků textu pod nadpisem"));
  EXPECT_GT(l.AutoHeight(200), one);
  EXPECT_GT(l.AutoHeight(80), l.AutoHeight(200));
  EXPECT_EQ(l.height(), l.AutoHeight(200));
}

} // namespace
