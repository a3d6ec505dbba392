// Work that must survive the end of the program: a catalogue being edited
// when the program was killed comes back as the unsaved catalogue of its
// file, and a text library changed by an imported translation can be saved
// and is asked about when the program closes.
#include "ui_test_support.h"

#include "base/data_folders.h"
#include "catalog/kaleno_katalog.h"
#include "library/library_exports.h"
#include "library/parte_library.h"
#include "notice/autosave.h"
#include "notice/document_commands.h"
#include "notice/notice_values.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/parte_form.h"
#include "ui/library/library_panel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& aFile) {
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Recovery, AKilledCatalogueComesBackAsTheUnsavedCatalogueOfItsFile) {
  TEditorSandbox box;
  const QString file = box.Root() + QStringLiteral("sluzba.katalog");
  {
    TKalenoKatalog k;
    for (const char* sample : {"vzor01.kaleno", "vzor02.kaleno"})
      ASSERT_TRUE(k.AddPage()->LoadFromFile(box.BundledSample(QString::fromLatin1(sample))));
    ASSERT_TRUE(k.SaveToFile(file));
  }
  const QByteArray before = ReadAll(file);
  QString autoFile;
  {
    auto form = ShowEditor(box);
    ASSERT_TRUE(form);
    // A time of its own, so the next start's automatic save is another file.
    form->Commands().SetNow(QDateTime(QDate(2025, 6, 10), QTime(14, 30)));
    ASSERT_TRUE(form->LoadFromFile(file, false));
    form->KatalogEditor()->ChooseTab(2);
    TypeInto(*form, "eJmeno", QStringLiteral("Božena Šťastná"));
    autoFile = form->SaveEmergencyCopy();
    ASSERT_FALSE(autoFile.isEmpty());
    EXPECT_EQ(AutoSaveDocumentFile(autoFile), file);
    EXPECT_TRUE(form->KatalogEditor()->IsOpen());
    // The window goes without closing, as after a kill.
  }
  ASSERT_EQ(ReadAll(file), before);

  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  box.YesNoCancelAnswer = mrYes;
  ASSERT_TRUE(form->Commands().OfferRecovery());
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(ke.IsOpen());
  EXPECT_EQ(ke.Katalog()->FileName(), file);
  EXPECT_TRUE(ke.Unsaved());
  EXPECT_FALSE(QFileInfo::exists(autoFile)) << "the recovered automatic save goes";
  ke.ChooseTab(2);
  EXPECT_EQ(form->Values().FindEditByCode(u"UDAJE.JMENO")->Text, QStringLiteral("Božena Šťastná"));
  // Saved into its own file, no dialog asked.
  box.SaveFileAnswer.clear();
  ASSERT_TRUE(ke.SaveKatalog(false));
  TKalenoKatalog reread;
  ASSERT_TRUE(reread.LoadFromFile(file));
  EXPECT_NE(reread.PageNumber(2)->PageData(),
            ReadAll(box.BundledSample(QStringLiteral("vzor02.kaleno"))));
}

TEST(Recovery, AnImportedTranslationEnablesTheSaveAndIsAskedAboutAtClosing) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TParteLibrary& library = *form->Library();
  const QString libraryFile = form->Settings().ePathLibrary;
  QPushButton* save = form->LibraryPanel()->findChild<QPushButton*>(QStringLiteral("bSaveLibrary"));
  ASSERT_TRUE(save);
  ASSERT_FALSE(library.Changed());
  EXPECT_FALSE(save->isEnabled());
  const int questions = box.Questions;
  ASSERT_TRUE(form->ExitQuery()) << "nothing to ask about";
  EXPECT_EQ(box.Questions, questions);

  // The translator's page: the library's own export with one caption translated.
  TParteLibrary translated(libraryFile);
  ASSERT_TRUE(translated.GetItems(u"ZAVER.UVOD"));
  translated.GetItems(u"ZAVER.UVOD")->Caption = QStringLiteral("Úvod závěru (přeloženo)");
  QFile page(DataFile(u"translations.html"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write(ExportForTranslation(translated));
  page.close();
  form->miImportTranslationClick();
  ASSERT_EQ(library.GetItems(u"ZAVER.UVOD")->Caption, "Úvod závěru (přeloženo)");
  EXPECT_TRUE(save->isEnabled()) << "the import is a change of the library";

  box.YesNoCancelAnswer = mrCancel; // Escape or the window's close button
  EXPECT_FALSE(form->ExitQuery());
  EXPECT_EQ(box.Questions, questions + 1);
  EXPECT_NE(TParteLibrary(libraryFile).GetItems(u"ZAVER.UVOD")->Caption, "Úvod závěru (přeloženo)");

  box.YesNoCancelAnswer = mrYes;
  EXPECT_TRUE(form->ExitQuery());
  EXPECT_EQ(TParteLibrary(libraryFile).GetItems(u"ZAVER.UVOD")->Caption, "Úvod závěru (přeloženo)");
  EXPECT_FALSE(library.Changed());
  EXPECT_FALSE(save->isEnabled());
}

} // namespace
