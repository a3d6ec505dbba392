// The file manager and the saved notices: the editor opens it over the
// folder of saved notices too, a notice is found by the deceased's name,
// deleted with the files beside it and brought back, and the archive asks
// and reports with the right counts.
#include "ui_test_support.h"

#include "document/kaleno_drawer.h"
#include "notice/stored_value.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/parte_form.h"
#include "ui/shell/kaleno_explorer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, because opening a QFile for writing does not create missing
// directories. It returns the path passed through QDir::cleanPath, which drops doubled separators
// and "." parts. The QFile closes when it goes out of scope, so the bytes are on disk before the
// caller looks.
QString Touch(const QString& aFile, const QByteArray& aBytes = "x") {
  QDir().mkpath(QFileInfo(aFile).absolutePath());
  QFile f(aFile);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aBytes);
  return QDir::cleanPath(aFile);
}

// The sample saved as a notice of aDeceased.
QString SavedNotice(const TEditorSandbox& aBox, const QString& aFile, const QString& aDeceased) {
  // The saved notice starts from a full copy of the sandbox sample, so it loads and lists like a
  // real saved design.
  TKalenoDrawer drawer;
  EXPECT_TRUE(drawer.LoadFromFile(aBox.Sample()));
  // Any existing name entry is dropped first, whatever the case of its key. This leaves exactly
  // one name, the one given, for the explorer's search and label to find.
  drawer.FStoredVariables.removeIf([](const QString& l) {
    return l.startsWith(QStringLiteral("eJmeno="), Qt::CaseInsensitive);
  });
  drawer.FStoredVariables << QStringLiteral("eJmeno=") + EncodeStoredValue(aDeceased);
  // The folder is made before the save, as Touch does.
  QDir().mkpath(QFileInfo(aFile).absolutePath());
  drawer.SaveToFile(aFile);
  return QDir::cleanPath(aFile);
}

// The editor button has to pass five folders to the file manager hook, and the last must be the
// saved-notices path from the settings.
TEST(FileManager, EditorOpensItOverTheSavedNoticesToo) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  QStringList folders;
  // The hook is replaced so that the click records the folder list instead of opening a window.
  EditorDialogs().FileManager = [&](QWidget*, const QStringList& f) { folders = f; };
  auto* button = form->findChild<QPushButton*>(QStringLiteral("bFileExplorer"));
  ASSERT_TRUE(button);
  button->click();
  ASSERT_EQ(folders.size(), 5);
  EXPECT_EQ(folders[4], form->Settings().ePathParte);
  // WorkingFolders turns the five folders into one row each; the fifth row is the one captioned
  // "Parte".
  const auto rows = WorkingFolders(folders[0], folders[1], folders[2], folders[3], folders[4]);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].Caption, QStringLiteral("Parte"));
}

// Only the pattern folder and the notices folder are given; the other three slots stay empty.
TEST(FileManager, FindsDeletesAndRestoresASavedNoticeWithItsFiles) {
  TEditorSandbox box;
  const QString parte = box.Root() + QStringLiteral("Parte/");
  const QString notice =
      SavedNotice(box, parte + QStringLiteral("horni tisk.kaleno"), QStringLiteral("Jan Novák"));
  SavedNotice(box, parte + QStringLiteral("druhy.kaleno"), QStringLiteral("Marie Dvořáková"));
  // These two files share the notice's base name "horni tisk" with other suffixes. Deleting the
  // notice has to take them along, and restoring has to bring them back.
  const QString values = Touch(parte + QStringLiteral("horni tisk.values.json"), "{}");
  const QString addresses = Touch(parte + QStringLiteral("horni tisk.adresy.csv"));
  TfKalenoExplorer explorer(
      WorkingFolders({}, {}, box.Root() + QStringLiteral("Vzory/"), {}, parte));
  explorer.BackupRoot = box.Root() + QStringLiteral("app/");
  QStringList questions, messages, offered;
  // Every question is answered yes and recorded, so the test can count the questions and read
  // their text.
  explorer.AskYesNo = [&](const QString& t) {
    questions << t;
    return true;
  };
  explorer.ShowMessage = [&](const QString& t) { messages << t; };
  // The first deleted entry on offer is always chosen, and the whole offer is kept for checking.
  explorer.ChooseDeleted = [&](const QStringList& aLines) {
    offered = aLines;
    return 0;
  };
  // Row 4 is the folder passed fifth, so both saved notices are listed before any search.
  explorer.ShowFolderRow(4);
  ASSERT_EQ(explorer.Rows().size(), 2u);

  // Found by the deceased's name, which the file name does not carry.
  explorer.SetSearchText(QStringLiteral("novak"));
  // "novak" matches the stored name despite its accent and capital letter. Neither file name
  // contains it, so only the notice with that deceased is left.
  ASSERT_EQ(explorer.Rows().size(), 1u);
  EXPECT_EQ(explorer.Rows()[0].Path, notice);
  // With a single row left, that row becomes the current file without any click.
  EXPECT_EQ(explorer.CurrentFile(), notice);
  auto* label = explorer.findChild<QLabel*>(QStringLiteral("lbCurrentFile"));
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->text().contains(QStringLiteral("Jan Novák"))) << label->text().toStdString();

  // Deleted with the files beside it, and offered back.
  auto* restore = explorer.findChild<QPushButton*>(QStringLiteral("bRestoreFile"));
  ASSERT_TRUE(restore);
  EXPECT_FALSE(restore->isEnabled()) << "nothing deleted yet";
  // One question covers all three files, and it has to name the companion values file.
  ASSERT_TRUE(explorer.DeleteCurrentFile());
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains(QStringLiteral("horni tisk.values.json")));
  for (const QString& f : {notice, values, addresses})
    EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
  // The search text is still set, so the other notice stays filtered out and the grid is empty.
  EXPECT_TRUE(explorer.Rows().empty());
  EXPECT_TRUE(restore->isEnabled());

  // The offer line reads as file name, deceased in brackets, then the count of files deleted with
  // it: two here.
  ASSERT_TRUE(explorer.RestoreDeletedFile());
  ASSERT_EQ(offered.size(), 1);
  EXPECT_TRUE(
      offered[0].startsWith(QStringLiteral("horni tisk.kaleno (Jan Novák) a 2 další soubory")))
      << offered[0].toStdString();
  for (const QString& f : {notice, values, addresses})
    EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
  // After the restore the notice is current again. No message means nothing failed, and the
  // restore button turns off because nothing deleted remains.
  EXPECT_EQ(explorer.CurrentFile(), notice);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  EXPECT_FALSE(restore->isEnabled());
}

// The sorted column's arrow points up while the names go up, down once the
// order is turned; a letter typed in the grid goes on in the search box.
TEST(FileManager, SortArrowFollowsTheOrderAndTypingSearches) {
  // Both files hold only one byte, so they are listed by name alone.
  TEditorSandbox box;
  const QString folder = box.Root() + QStringLiteral("Parte/");
  Touch(folder + QStringLiteral("alfa.kaleno"));
  Touch(folder + QStringLiteral("beta.kaleno"));
  TfKalenoExplorer explorer(WorkingFolders({}, {}, {}, {}, folder));
  explorer.show();
  explorer.ShowFolderRow(4);
  QTableWidget* grid = explorer.FilesGrid();
  auto head = [&] { return grid->horizontalHeaderItem(0)->text(); };
  ASSERT_EQ(explorer.Rows().size(), 2u);
  EXPECT_TRUE(explorer.Rows()[0].Relative.startsWith(QStringLiteral("alfa")));
  // Rows start in ascending name order, and the header marks that with an up arrow.
  EXPECT_TRUE(head().endsWith(QStringLiteral("▲"))) << head().toStdString();
  // Sorting by the column that is already sorted reverses the order.
  explorer.SortBy(TFileSort::Name);
  EXPECT_TRUE(explorer.Rows()[0].Relative.startsWith(QStringLiteral("beta")));
  EXPECT_TRUE(head().endsWith(QStringLiteral("▼"))) << head().toStdString();

  auto* search = explorer.findChild<QLineEdit*>(QStringLiteral("eSearch"));
  ASSERT_TRUE(search);
  // The grid gets the focus, as when a user clicks into it, before letters are typed.
  grid->setFocus();
  QTest::keyClicks(grid, QStringLiteral("bet"));
  EXPECT_EQ(search->text(), QStringLiteral("bet"));
  ASSERT_EQ(explorer.Rows().size(), 1u);
  EXPECT_TRUE(explorer.Rows()[0].Relative.startsWith(QStringLiteral("beta")));
  // Keys of the grid itself stay with it.
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(search->text(), QStringLiteral("bet"));
}

// Three folders get one file each, and one saved notice goes into Parte.
TEST(FileManager, ArchiveCountsTheFoldersItEmpties) {
  TEditorSandbox box;
  const QString r = box.Root();
  Touch(r + QStringLiteral("Template/a.kaleno"));
  Touch(r + QStringLiteral("Images/a.png"));
  Touch(r + QStringLiteral("Katalogy/a.katalog"));
  const QString saved = Touch(r + QStringLiteral("Parte/ulozene.kaleno"));
  TfKalenoExplorer explorer(WorkingFolders(
      r + QStringLiteral("Template"), r + QStringLiteral("Images"), r + QStringLiteral("Vzory"),
      r + QStringLiteral("Katalogy"), r + QStringLiteral("Parte")));
  explorer.BackupRoot = r + QStringLiteral("app/");
  QStringList questions, messages;
  explorer.AskYesNo = [&](const QString& t) {
    questions << t;
    return true;
  };
  explorer.ShowMessage = [&](const QString& t) { messages << t; };
  // Four files are archived. The file in Parte is not among them, since it still exists
  // afterwards.
  EXPECT_EQ(explorer.ArchiveAll(), 4);
  ASSERT_EQ(questions.size(), 2);
  // The first question is not checked. The second confirms the deletion, with the count of files
  // and folders spelled out.
  EXPECT_EQ(questions[1], QStringLiteral("Opravdu chcete vymazat 4 soubory ve čtyřech složkách?"));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Program archivoval 4 soubory do složky ")))
      << messages[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(saved)) << "saved notices stay";
}

} // namespace
