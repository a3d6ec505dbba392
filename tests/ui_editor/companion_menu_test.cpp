// "Navazující tisky" as the user reaches it: two clicks in the main menu open
// the companion print as a new notice that names its source, with the
// source's values; the newspaper print is the column wide and shown in grey.
#include "ui_test_support.h"

#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/notice_values.h"
#include "ui/editor/parte_form.h"
#include "ui/shell/main_form.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QAction* ActionOf(const QList<QAction*>& aActions, QStringView aText) {
  for (QAction* a : aActions)
    if (a->text() == aText) return a;
  return nullptr;
}

TEST(CompanionMenu, TwoClicksOpenThePrintAsANewNoticeThatNamesItsSource) {
  TEditorSandbox box;
  TfMainForm main(QStringList{box.Sample()}, box.Root());
  main.fSkipCloseQuestion = true;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  TfParteForm& form = *main.Editor();
  form.processTimers();
  const QString source = form.CurrentFileName();
  ASSERT_FALSE(source.isEmpty());
  const QString name = form.Values().FindEditByCode(u"UDAJE.JMENO")->Text;
  ASSERT_FALSE(name.isEmpty());

  QAction* mainMenu = ActionOf(main.menuBar()->actions(), u"Hlavní menu");
  ASSERT_TRUE(mainMenu && mainMenu->menu());
  QAction* companions = ActionOf(mainMenu->menu()->actions(), u"Navazující tisky");
  ASSERT_TRUE(companions && companions->menu());
  QAction* thanks = ActionOf(companions->menu()->actions(), u"Poděkování za projevenou soustrast");
  ASSERT_NE(thanks, nullptr);
  thanks->trigger();
  form.processTimers();

  EXPECT_TRUE(form.CurrentFileName().isEmpty());
  EXPECT_TRUE(form.Commands().CanSave());
  const auto reference = form.CompanionSource();
  ASSERT_TRUE(reference);
  EXPECT_EQ(reference->Kind, QStringLiteral("dekovani"));
  EXPECT_EQ(reference->FileName, QFileInfo(source).absoluteFilePath());
  EXPECT_TRUE(
      form.Caption().contains(QStringLiteral("Vytvořeno z parte: ") + QFileInfo(source).fileName()))
      << form.Caption().toStdString();
  EXPECT_EQ(form.Values().FindEditByCode(u"UDAJE.JMENO")->Text, name);
  EXPECT_FALSE(form.Painter()->fGrayScale);

  // The unsaved thank-you card is let go ("Ne"); the newspaper print replaces it.
  box.YesNoCancelAnswer = mrNo;
  QAction* column = ActionOf(companions->menu()->actions(), u"Oznámení do novin, sloupec 45 mm");
  ASSERT_NE(column, nullptr);
  column->trigger();
  form.processTimers();
  EXPECT_EQ(form.Painter()->InnerWidth(), 450);
  EXPECT_TRUE(form.Painter()->fGrayScale);
  const auto second = form.CompanionSource();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Kind, QStringLiteral("noviny"));
  // Made from the thank-you card, it still names the notice.
  EXPECT_EQ(second->FileName, QFileInfo(source).absoluteFilePath());
}

} // namespace
