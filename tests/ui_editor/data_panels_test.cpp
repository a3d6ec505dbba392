// The data panels as a user meets them: the wheel over a list scrolls the
// panel instead of changing the choice.
#include "ui_test_support.h"

#include "../support/wheel_turn.h"
#include "notice/notice_values.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

TEST(DataPanels, WheelOverAnUnfocusedListScrollsThePanel) {
  TEditorSandbox box;
  auto form = ShowEditor(box, true);
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
  form->SetActivePage(pgUdaje);
  form->processTimers();
  QCoreApplication::processEvents();

  auto* area = form->findChild<QScrollArea*>(QStringLiteral("scBoxDesign"));
  ASSERT_TRUE(area);
  TValueFieldWidget* poem = form->FieldWidget(u"eBasenSel");
  ASSERT_TRUE(poem);
  auto* combo = qobject_cast<QComboBox*>(poem->Editor());
  ASSERT_TRUE(combo);
  ASSERT_GT(combo->count(), 2);
  area->ensureWidgetVisible(combo, 0, area->viewport()->height() / 3);
  form->FieldWidget(u"eJmeno")->Editor()->setFocus();
  QCoreApplication::processEvents();

  const int chosen = poem->Field().ItemIndex;
  const QString text = poem->Field().Text;
  QScrollBar* bar = area->verticalScrollBar();
  const int scrolled = bar->value();
  TurnWheel(combo, -120);
  form->processTimers();
  EXPECT_EQ(poem->Field().ItemIndex, chosen);
  EXPECT_EQ(poem->Field().Text, text);
  EXPECT_GT(bar->value(), scrolled);
  EXPECT_FALSE(combo->hasFocus());
  form->FormClose();
}
