// The poem panel as a user meets it in a woman's notice: picking a poem from
// the "Báseň" list, also after narrowing it by its search, puts the poem into
// the notice and onto the canvas; the search alone puts nothing in; her list
// offers no poem written for a man.
#include "ui_test_support.h"

#include "document/kaleno_drawer.h"
#include "notice/notice_values.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString Variable(const TfParteForm& aForm, const QString& aName) {
  for (const QString& line : aForm.Painter()->FTextVariables)
    if (line.startsWith(aName + u'=')) return line.mid(aName.size() + 1);
  return {};
}

TEST(PoemPanel, PickingPutsThePoemInTheSearchOnlyNarrowsTheList) {
  TEditorSandbox box;
  auto form = ShowEditor(box, true);
  ASSERT_TRUE(form);
  ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
  form->SetActivePage(pgUdaje);
  TypeInto(*form, "eJmeno", QStringLiteral("Marie Nováková"));
  form->processTimers();
  QCoreApplication::processEvents();

  // The panels about the deceased speak of her.
  EXPECT_EQ(form->DataPanel(u"panOsobniUdaje")
                ->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
                ->text(),
            "Osobní údaje zemřelé");

  TValueFieldWidget* list = form->FieldWidget(u"eBasenSel");
  auto* combo = qobject_cast<TNiceEdit*>(list->Control());
  auto* poem = qobject_cast<QPlainTextEdit*>(form->FieldWidget(u"eBasen")->Editor());
  auto* search = qobject_cast<QLineEdit*>(form->FieldWidget(u"eBasenFilter")->Editor());
  ASSERT_TRUE(combo && poem && search);
  QStringList offered;
  offered = combo->Items();
  EXPECT_GT(offered.size(), 60);
  EXPECT_TRUE(offered.filter(QStringLiteral("Odešla jsi tiše")).size() == 1);
  EXPECT_TRUE(offered.filter(QStringLiteral("Odešel jsi tiše")).isEmpty());
  EXPECT_TRUE(offered.filter(QStringLiteral("Tatínku")).isEmpty());

  // A pick from the list.
  const int pick = int(offered.indexOf(offered.filter(QStringLiteral("Odešla jsi tiše")).first()));
  combo->ChooseFromList(pick);
  form->processTimers();
  EXPECT_EQ(poem->toPlainText(),
            "Odešla jsi tiše, bez rozloučení,\nzůstal jen smutek, který nic nezmění.");
  EXPECT_EQ(Variable(*form, QStringLiteral("BASEN.TEXT")),
            "Odešla jsi tiše, bez rozloučení,\\r\\nzůstal jen smutek, který nic nezmění.");
  EXPECT_TRUE(combo->DisplayText().startsWith(QStringLiteral("067 Odešla jsi tiše")))
      << combo->DisplayText().toStdString();

  // A search that leaves one poem only narrows the list; its caption tells
  // what was found, and choosing the poem puts it in.
  TypeInto(*form, "eBasenFilter", QStringLiteral("skřivan"));
  form->processTimers();
  EXPECT_EQ(list->findChild<QLabel*>()->text(), "Báseň (se slovy \"skřivan\", nalezeno 1)");
  EXPECT_EQ(int(combo->Items().size()), 2);
  EXPECT_EQ(poem->toPlainText(),
            "Odešla jsi tiše, bez rozloučení,\nzůstal jen smutek, který nic nezmění.");
  combo->ChooseFromList(1);
  form->processTimers();
  EXPECT_EQ(poem->toPlainText(), "Nad polem stoupá skřivan k nebi,\ntak i tvá duše vzhůru letí.");

  // Enter in the search opens the list it narrowed.
  TypeInto(*form, "eBasenFilter", QStringLiteral("tiše"));
  EXPECT_TRUE(search->hasFocus());
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_TRUE(combo->DroppedDown());
  combo->CloseUp();
  EXPECT_GT(int(combo->Items().size()), 2);
  EXPECT_EQ(poem->toPlainText(), "Nad polem stoupá skřivan k nebi,\ntak i tvá duše vzhůru letí.");
  form->FormClose();
}

} // namespace
