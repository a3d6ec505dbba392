// A user's walk through the editor, driving the real widgets: a notice for a
// woman is filled in, saved, reopened in a fresh editor, and shows the same
// values and the same picture.
#include "ui_test_support.h"

#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "ui/editor/paper_view.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString FieldText(TfParteForm& aForm, const char* aName) {
  return aForm.FieldWidget(QString::fromLatin1(aName))->Field().Text;
}

QString Variable(const TfParteForm& aForm, const QString& aCode) {
  for (const QString& line : aForm.Painter()->FTextVariables)
    if (line.startsWith(aCode + u'=')) return line.mid(aCode.size() + 1);
  return QStringLiteral("<missing>");
}

QImage Rendered(TfParteForm& aForm) {
  aForm.processTimers();
  // The mark of the item whose field has the focus is the editor's, not the notice's.
  aForm.Painter()->SetOtherFocusedItem(nullptr);
  aForm.PaperView()->InvalidateAll();
  return aForm.PaperView()->Snapshot(QSize(420, 594));
}

// Starts an editor on the sample design, as the program does.
std::unique_ptr<TfParteForm> OpenEditor(TEditorSandbox& aBox) {
  auto form = ShowEditor(aBox);
  EXPECT_TRUE(form);
  form->Commands().SetNewKalenoPending(false);
  EXPECT_TRUE(form->TakeOverDesign(aBox.Sample()));
  form->Commands().SetModified(false);
  return form;
}

} // namespace

TEST(EditorScriptedRun, FillsSavesAndReopensANoticeForAWoman) {
  TEditorSandbox box;
  QImage before;
  const QString file = box.Root() + QStringLiteral("Parte/novakova.kaleno");
  {
    auto form = OpenEditor(box);
    QTest::mouseClick(form->ProcessButton(10), Qt::LeftButton);
    ASSERT_TRUE(form->DataPanel(u"panOsobniUdaje")->isVisible());

    TypeInto(*form, "eJmeno", QStringLiteral("Marie Nováková"));
    TypeInto(*form, "eDatUmrti", QStringLiteral("02.03.2024"));
    TypeInto(*form, "eDatNarozeni", QStringLiteral("15.06.1941"));
    form->processTimers();

    // The female surname switched the title; the age follows the dates.
    EXPECT_EQ(FieldText(*form, "eTitul"), QStringLiteral("paní"));
    EXPECT_EQ(FieldText(*form, "eVek"), QStringLiteral("82"));
    EXPECT_EQ(Variable(*form, QStringLiteral("UDAJE.JMENO")), QStringLiteral("Marie Nováková"));
    EXPECT_EQ(Variable(*form, QStringLiteral("UDAJE.TITUL")), QStringLiteral("paní"));
    EXPECT_TRUE(form->SaveEnabled());
    before = Rendered(*form);
    ASSERT_FALSE(before.isNull());

    box.SaveFileAnswer = file;
    QTest::mouseClick(form->CommandButton(u"bSave"), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_FALSE(form->SaveEnabled());
    EXPECT_FALSE(form->CommandButton(u"bSave")->isEnabled());
    EXPECT_EQ(QFileInfo(form->CurrentFileName()).fileName(), QStringLiteral("novakova.kaleno"));
    // Nothing unsaved: closing asks nothing.
    const int questions = box.Questions;
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_EQ(box.Questions, questions);
    form->FormClose();
  }
  {
    TfParteForm form(nullptr, box.Root());
    form.resize(1300, 900);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.LoadFromFile(file, false));
    EXPECT_EQ(FieldText(form, "eJmeno"), QStringLiteral("Marie Nováková"));
    EXPECT_EQ(FieldText(form, "eTitul"), QStringLiteral("paní"));
    EXPECT_EQ(FieldText(form, "eVek"), QStringLiteral("82"));
    EXPECT_EQ(form.FieldWidget(u"eJmeno")->ShownText(), QStringLiteral("Marie Nováková"));
    EXPECT_FALSE(form.SaveEnabled());
    const QImage after = Rendered(form);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before) << "the reopened notice is drawn differently";
    form.FormClose();
  }
}

TEST(EditorScriptedRun, CloseQuestionDiscardsOnlyOnAnExplicitNo) {
  TEditorSandbox box;
  auto form = OpenEditor(box);
  TypeInto(*form, "eJmeno", QStringLiteral("Jan Novák"));
  // The change check runs on its own timer; a loaded machine may not have
  // reached it within the typing pause.
  form->processTimers();
  ASSERT_TRUE(form->SaveEnabled());
  box.YesNoCancelAnswer = mrCancel; // the dialog closed or "Storno"
  EXPECT_FALSE(form->CloseQuery());
  EXPECT_TRUE(form->SaveEnabled());
  EXPECT_EQ(FieldText(*form, "eJmeno"), QStringLiteral("Jan Novák"));
  box.YesNoCancelAnswer = mrNo;
  EXPECT_TRUE(form->CloseQuery());
  form->FormClose();
}

TEST(EditorScriptedRun, ABrokenFileLeavesTheOpenNoticeUntouched) {
  TEditorSandbox box;
  auto form = OpenEditor(box);
  TypeInto(*form, "eJmeno", QStringLiteral("Jan Novák"));
  const QString broken = box.Root() + QStringLiteral("broken.kaleno");
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<RuzozaIcon><Items><drawitem X=\"1\"");
  }
  const int items = form->Painter()->DrawList().Count();
  box.YesNoCancelAnswer = mrNo;
  const int warnings = box.Warnings;
  EXPECT_FALSE(form->LoadFromFile(broken, false));
  EXPECT_GT(box.Warnings, warnings);
  EXPECT_EQ(form->Painter()->DrawList().Count(), items);
  EXPECT_EQ(FieldText(*form, "eJmeno"), QStringLiteral("Jan Novák"));
  form->FormClose();
}
