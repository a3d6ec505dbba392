// The data panels as a user meets them: the wheel over a list scrolls the
// panel instead of changing the choice; dates and times typed loosely or
// picked in the calendar; the words the fields, the menus and the editing
// page show.
#include "ui_test_support.h"

#include "../support/wheel_turn.h"
#include "notice/notice_values.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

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
  auto* combo = poem->Editor();
  ASSERT_TRUE(combo);
  ASSERT_GT(poem->ListCount(), 2);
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

TEST(DataPanels, DatesAndTimesAreTypedLooselyOrPickedFromTheCalendar) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
  form->SetActivePage(pgUdaje);
  form->processTimers();
  const auto control = [&](const char16_t* aName) {
    return qobject_cast<TNiceEdit*>(form->FieldWidget(aName)->Control());
  };
  const auto value = [&](const char16_t* aName) { return form->FieldWidget(aName)->Field().Text; };

  // Typed loosely and left: the field and the notice get the proper form.
  TypeInto(*form, "eDatUmrti", QStringLiteral("5.3.2026"));
  TypeInto(*form, "ePohrebCas", QStringLiteral("10"));
  form->FieldWidget(u"eJmeno")->Editor()->setFocus();
  QCoreApplication::processEvents();
  form->processTimers();
  EXPECT_EQ(value(u"eDatUmrti"), "05.03.2026");
  EXPECT_EQ(value(u"ePohrebCas"), "10:00");

  // The calendar button of a date field writes the picked day.
  TNiceEdit* funeral = control(u"ePohrebDatum");
  ASSERT_TRUE(funeral && funeral->ButtonByStyle(bsDate));
  EXPECT_TRUE(funeral->ButtonByStyle(bsDate)->isVisible());
  funeral->WriteDateFromCalendar(QDate(2026, 3, 12));
  form->processTimers();
  EXPECT_EQ(value(u"ePohrebDatum"), "12.03.2026");

  // A day that does not exist stays as typed for the step check to name it.
  TypeInto(*form, "eDatNarozeni", QStringLiteral("31.2.1940"));
  form->FieldWidget(u"eJmeno")->Editor()->setFocus();
  QCoreApplication::processEvents();
  form->processTimers();
  EXPECT_EQ(value(u"eDatNarozeni"), "31.2.1940");
  form->FormClose();
}

TEST(DataPanels, WordsTheUserReads) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
  form->processTimers();

  // The funeral place goes into the farewell sentence as typed: the empty
  // field shows how it should read.
  auto* place = qobject_cast<QLineEdit*>(form->FieldWidget(u"ePohrebMisto")->Editor());
  ASSERT_TRUE(place);
  EXPECT_EQ(place->placeholderText(), "např. v kostele sv. Jakuba v Brně");
  EXPECT_EQ(place->toolTip(), "Místo konání pohřbu / rozloučení, i s předložkou");

  // A survivor's two relations are told apart.
  const auto label = [&](const char16_t* aField) {
    return form->FieldWidget(aField)->findChild<QLabel*>()->text();
  };
  EXPECT_EQ(label(u"ePoz1Vztah"), "Vztah");
  EXPECT_EQ(label(u"ePoz1Vztah2"), "Druhý vztah");

  EXPECT_EQ(
      form->EditPanel()->Field(u"eEditingAlignment")->Items(),
      QStringList({QStringLiteral("Vlevo"), QStringLiteral("Vpravo"), QStringLiteral("Na střed")}));

  // The menu of the design keeps its title on every page, and its step
  // entries mark the pressed step with their check box only.
  QMenu* menu = form->MainPopup();
  for (int page : {pgDesign, pgUdaje, pgSettings, pgStyl, pgEditor, pgDesign}) {
    form->SetActivePage(page);
    form->processTimers();
    EXPECT_EQ(menu->title(), "Design obsahu") << page;
  }
  bool anyComplete = false;
  for (int step : {1, 10, 20, 30, 40, 50, 60})
    anyComplete = anyComplete || form->ProcessButton(step)->text().contains(u'✓');
  ASSERT_TRUE(anyComplete); // the buttons show which steps are complete
  int checked = 0;
  for (int i = 0; i < 7; ++i) {
    const QAction* a = menu->actions().at(i);
    EXPECT_TRUE(a->text().startsWith(QStringLiteral("Design obsahu - "))) << i;
    EXPECT_FALSE(a->text().contains(u'✓')) << a->text().toStdString();
    if (a->isChecked()) ++checked;
  }
  EXPECT_EQ(checked, 1);
  form->FormClose();
}
