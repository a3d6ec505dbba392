// "Nový" on the real editor: after the close question the next notice starts
// clean (the fields, the photograph of the deceased, the undo history, the
// file name) in the same design, and the window TfNew asks for the personal
// data in the notice's own fields; "Ze vzoru" goes on to another design.
// "Vymazat obsah" empties the data and keeps the design.
#include "ui_test_support.h"

#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/notice_pictures.h"
#include "notice/notice_values.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/new_document_dialog.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NewNotice : public testing::Test {
protected:
  void SetUp() override {
    QDir().mkpath(box.Root() + QStringLiteral("Parte"));
    form = ShowEditor(box);
    ASSERT_TRUE(form);
    form->Commands().SetNewKalenoPending(false);
    ASSERT_TRUE(form->LoadFromFile(box.Sample(), false));
    form->processTimers();
    // The previous client's notice: data, a photograph, changes, a file.
    TypeInto(*form, "eJmeno", QStringLiteral("Marie Nováková"));
    TypeInto(*form, "eDatUmrti", QStringLiteral("12.03.2026"));
    TypeInto(*form, "ePoz1Jmeno", QStringLiteral("Jan Novák"));
    TDrawObject* photo = FindImageObject(*form->Painter(), NoticePhotoNumber);
    if (!photo) photo = AddPhotoSlot(*form->Painter());
    photo->ImageName = QStringLiteral("ruze.png");
    QTest::qWait(600);
    form->processTimers();
    ASSERT_TRUE(
        form->SaveToFile(box.Root() + QStringLiteral("Parte/novakova.kaleno"), true, false));
    TypeInto(*form, "eJmeno", QStringLiteral("Marie Nováková Svobodová"));
    QTest::qWait(600);
    form->processTimers();
    ASSERT_TRUE(form->Commands().CanUndo());
    designItems = form->Painter()->DrawList().Count();
  }
  void TearDown() override { EditorDialogs().NewDocument = nullptr; }

  QString Text(const char* aName) {
    return form->Values().FindEditByName(QString::fromLatin1(aName))->Text;
  }

  TEditorSandbox box;
  std::unique_ptr<TfParteForm> form;
  int designItems = 0;
};

} // namespace

TEST_F(NewNotice, StartsCleanInTheSameDesignAndAsksForThePersonalData) {
  int shown = 0;
  QWidget* panel = form->DataPanel(u"panOsobniUdaje");
  QWidget* panelParent = panel->parentWidget();
  EditorDialogs().NewDocument = [&](QDialog& aDialog) {
    ++shown;
    auto* dialog = dynamic_cast<TfNew*>(&aDialog);
    EXPECT_TRUE(dialog);
    if (!dialog) return int(TfNew::Cancelled);
    EXPECT_EQ(dialog->Panel(), panel);
    EXPECT_TRUE(dialog->isAncestorOf(form->FieldWidget(u"eJmeno")));
    EXPECT_TRUE(dialog->SampleButton()->isVisibleTo(dialog));
    // Shown as the user sees it: "OK" and "Ze vzoru", no "Storno", and the
    // panel's move buttons stay behind in the editor.
    dialog->show();
    QCoreApplication::processEvents();
    for (const QPushButton* b : dialog->findChildren<QPushButton*>())
      EXPECT_FALSE(b->isVisible() && b->text().contains(u"Storno"));
    for (const QWidget* strip : panel->findChildren<QWidget*>())
      if (strip->objectName().startsWith(u"panMove")) EXPECT_FALSE(strip->isVisible());
    dialog->hide();
    // The previous person is gone before the window asks for the next one.
    EXPECT_EQ(Text("eJmeno"), QString());
    TypeInto(*form, "eJmeno", QStringLiteral("Josef Dvořák"));
    return int(TfNew::Ok);
  };

  // "Storno" at the close question: nothing changes.
  box.YesNoCancelAnswer = mrCancel;
  form->CommandButton(u"bNew")->click();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Text("eJmeno"), QStringLiteral("Marie Nováková Svobodová"));

  box.YesNoCancelAnswer = mrNo;
  form->CommandButton(u"bNew")->click();
  form->processTimers();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(panel->parentWidget(), panelParent) << "the panel is back in the editor";
  int strips = 0;
  for (const QWidget* strip : panel->findChildren<QWidget*>())
    if (strip->objectName().startsWith(u"panMove")) {
      ++strips;
      EXPECT_FALSE(strip->isHidden()) << "the move buttons are back";
    }
  EXPECT_EQ(strips, 1);
  EXPECT_EQ(Text("eJmeno"), QStringLiteral("Josef Dvořák"));
  for (const char* field : {"eDatUmrti", "eVek", "ePoz1Jmeno"})
    EXPECT_EQ(Text(field), QString()) << field;
  EXPECT_EQ(Text("eTitul"), QStringLiteral("pan"));
  const TDrawObject* photo = FindImageObject(*form->Painter(), NoticePhotoNumber);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->ImageName, QString());
  EXPECT_EQ(form->Painter()->DrawList().Count(), designItems);
  EXPECT_EQ(form->CurrentFileName(), QString());
  // The undo history is the new notice's own: the name typed into the
  // window, then nothing further back.
  EXPECT_EQ(form->Commands().UndoStates().Count(), 2);
  form->bUndoClick();
  form->processTimers();
  EXPECT_EQ(Text("eJmeno"), QString());
  EXPECT_FALSE(form->CommandButton(u"bUndo")->isEnabled());
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("lbCurrentFileName"))->text(),
            QStringLiteral("nový soubor"));
  bool hasOldName = false;
  for (const QString& line : form->Painter()->FTextVariables)
    hasOldName = hasOldName || line.contains(QStringLiteral("Nováková"));
  EXPECT_FALSE(hasOldName) << "the sheet shows nothing of the previous person";
}

TEST_F(NewNotice, FromSampleGoesOnToAnotherDesign) {
  EditorDialogs().NewDocument = [](QDialog&) { return int(TfNew::FromSample); };
  box.YesNoCancelAnswer = mrNo;
  box.OpenFileAnswer = box.BundledSample(QStringLiteral("vzor02.kaleno"));
  form->bNewClick();
  form->processTimers();
  EXPECT_NE(form->Painter()->DrawList().Count(), designItems);
  EXPECT_EQ(Text("eJmeno"), QString());
}

TEST_F(NewNotice, VymazatObsahEmptiesTheDataAndKeepsTheDesign) {
  auto* clear = form->findChild<QPushButton*>(QStringLiteral("bDeleteContent"));
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->toolTip(), QStringLiteral("Vymazat obsah, ale ponechat design"));
  box.YesNoCancelAnswer = mrNo;
  box.YesNoAnswer = true;
  clear->click();
  form->processTimers();
  for (const char* field : {"eJmeno", "eDatUmrti", "ePoz1Jmeno"})
    EXPECT_EQ(Text(field), QString()) << field;
  EXPECT_EQ(form->Painter()->DrawList().Count(), designItems);
}
