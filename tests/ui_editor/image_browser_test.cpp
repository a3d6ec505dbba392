// The image browser and the file manager as windows: a folder's pictures
// with their thumbnails and the search filter, a rename stopped by an
// unreadable document, a rename of one of two files of the same name,
// replacing a file (identical content asks first, a failure keeps the old
// file) and deleting into the backup.
#include "ui_test_support.h"

#include "../support/oversized_png.h"

#include "base/data_folders.h"
#include "base/messages.h"

#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "ui/controls/nice_cells.h"
#include "ui/imagebrowser/browser_texts.h"
#include "ui/imagebrowser/img_browser.h"
#include "ui/shell/kaleno_explorer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a plain one-colour 320 by 200 JPEG at quality 90. Different colours give two photographs
// of one name different content.
QString Photo(const QString& aFile, TColor32 aColor = 0xFF4080C0) {
  QDir().mkpath(QFileInfo(aFile).absolutePath());
  TBitmap32 photo(320, 200);
  photo.Clear(aColor);
  EXPECT_TRUE(SaveJPEG(photo, aFile, 90, 1024, 0, 0));
  return QDir::cleanPath(aFile);
}

// Returns an empty array when the file cannot be opened. Byte-for-byte comparisons use it to prove
// a document was left untouched.
QByteArray Read(const QString& aFile) {
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ImageBrowser, ShowsThumbnailsFiltersAndStopsARenameOnAnUnreadableDocument) {
  TestApp();
  TEditorSandbox box;
  const QString pictures = box.Root() + QStringLiteral("Fotky/");
  const QString ruze = Photo(pictures + QStringLiteral("ruze.jpg"));
  Photo(pictures + QStringLiteral("sub/Růže velká.jpg"));
  Photo(pictures + QStringLiteral("lilie.jpg"));
  QDir().mkpath(box.Root() + QStringLiteral("Parte"));
  TKalenoDrawer notice;
  // The notice refers to the picture only by its file name, ruze.jpg.
  notice.Add<TImageObject>()->ImageName = QStringLiteral("ruze.jpg");
  notice.SaveToFile(box.Root() + QStringLiteral("Parte/a.kaleno"));
  // z.kaleno is cut off mid-tag, so it cannot be parsed as a document.
  QFile broken(box.Root() + QStringLiteral("Parte/z.kaleno"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<RuzozaIcon><Items");
  broken.close();
  const QByteArray before = Read(box.Root() + QStringLiteral("Parte/a.kaleno"));
  // Setup() is shared by every browser. Each test resets it to empty at its end, so the next test
  // does not inherit these folders.
  TfImgBrowser::Setup().DocumentFolders = {box.Root() + QStringLiteral("Parte/")};
  TfImgBrowser::Setup().PictureFolder = pictures;

  TfImgBrowser browser;
  QStringList messages;
  browser.ShowMessage = [&](const QString& t) { messages << t; };
  browser.resize(800, 600);
  browser.show();
  // Thumbnails arrive asynchronously. The loop below waits up to 50 times 200 ms until all three
  // have been signalled.
  QSignalSpy arrived(&browser, &TfImgBrowser::ThumbnailArrived);
  browser.BrowseFolder({pictures});
  EXPECT_EQ(browser.Files().size(), 3) << "subfolders are included in a chooser";
  for (int i = 0; i < 50 && arrived.count() < 3; ++i) arrived.wait(200);
  EXPECT_TRUE(browser.HasThumbnail(ruze));

  // "ru" matches ruze.jpg and "Růže velká.jpg" but not lilie.jpg. A two-character search adds no
  // extra cell to the grid.
  browser.SetSearchText(QStringLiteral("ru"));
  EXPECT_EQ(browser.Files().size(), 2) << "diacritics and case ignored";
  EXPECT_EQ(browser.Cells()->Count(), 2) << "two characters offer no computer search";
  // "ruze" is long enough for the search cell, so the grid holds the two pictures plus that cell.
  browser.SetSearchText(QStringLiteral("ruze"));
  EXPECT_EQ(browser.Cells()->Count(), 3) << "the search cell follows the pictures";

  // With the documents to be updated, the unreadable z.kaleno stops the whole rename. The message
  // names it, the picture keeps its name and a.kaleno stays byte-identical.
  EXPECT_FALSE(browser.RenamePicture(ruze, QStringLiteral("ruze2"), true));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("z.kaleno"))) << messages[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(ruze));
  EXPECT_FALSE(QFileInfo::exists(pictures + QStringLiteral("ruze2.jpg")));
  EXPECT_EQ(Read(box.Root() + QStringLiteral("Parte/a.kaleno")), before);

  QFile::remove(box.Root() + QStringLiteral("Parte/z.kaleno"));
  // Without the broken document the rename goes through. The extension is kept, so "ruze2" becomes
  // ruze2.jpg, and the notice is rewritten to point at it.
  EXPECT_TRUE(browser.RenamePicture(ruze, QStringLiteral("ruze2"), true));
  EXPECT_TRUE(QFileInfo::exists(pictures + QStringLiteral("ruze2.jpg")));
  EXPECT_FALSE(QFileInfo::exists(ruze)) << "renamed, no copy left under the old name";
  TKalenoDrawer after;
  ASSERT_TRUE(after.LoadFromFile(box.Root() + QStringLiteral("Parte/a.kaleno")));
  EXPECT_EQ(after.DrawList()[0]->ImageName, QStringLiteral("ruze2.jpg"));
  TfImgBrowser::Setup() = {};
}

// Two folders hold different photographs of one name. F2 on the one outside
// the picture folders, "Ano" for the documents: the notice that uses the
// other one stays as it was, the file is renamed and nothing is moved into
// the data folder. Renamed in the picture folder, the notice follows.
TEST(ImageBrowser, RenameTouchesOnlyNoticesOfThatVeryFile) {
  TestApp();
  TEditorSandbox box;
  QTemporaryDir elsewhere;
  const QString name = QStringLiteral("babička Anežka upravená.jpg");
  const QString pictures = box.Root() + QStringLiteral("Obrázky/");
  const QString mine = Photo(pictures + name, 0xFF4080C0);
  const QString other = Photo(elsewhere.filePath(name), 0xFFC08040);
  QDir().mkpath(box.Root() + QStringLiteral("Parte"));
  const QString noticeFile = box.Root() + QStringLiteral("Parte/babicka.kaleno");
  TKalenoDrawer notice;
  notice.Add<TImageObject>()->ImageName = name;
  notice.SaveToFile(noticeFile);
  const QByteArray before = Read(noticeFile);
  // The fields are filled in declaration order: the document folders, the picture folder, the
  // sandbox root, and an empty last entry.
  TfImgBrowser::Setup() = {{box.Root() + QStringLiteral("Parte/")}, pictures, box.Root(), {}};

  TfImgBrowser browser(nullptr, true);
  QStringList messages, questions;
  browser.ShowMessage = [&](const QString& t) { messages << t; };
  // Every rename prompt gets the same new name. The yes/no/cancel answer comes from the variable,
  // so the test can switch it between calls.
  browser.AskText = [](const QString&, const QString&) -> std::optional<QString> {
    return QStringLiteral("babička jiná");
  };
  int answer = kAnswerCancel;
  browser.AskYesNoCancel = [&](const QString& t) {
    questions << t;
    return answer;
  };
  browser.resize(800, 600);
  browser.show();
  // The browser shows the temporary folder, which lies outside the picture folders, and selects
  // the copy there.
  browser.BrowseFolder({elsewhere.path()});
  browser.SelectFile(other);
  ASSERT_EQ(browser.SelectedFileName(), other);
  // Cancel on the document question stops the rename after one question.
  browser.RenameSelected(); // Escape on the question: nothing happens
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(other));
  // With "Ano" the outside copy is renamed. The notice uses the copy in the picture folder, so its
  // bytes stay the same, and nothing named like the photo appears in the data folder.
  answer = kAnswerYes;
  browser.RenameSelected();
  const QString renamed = elsewhere.filePath(QStringLiteral("babička jiná.jpg"));
  EXPECT_TRUE(QFileInfo::exists(renamed));
  EXPECT_FALSE(QFileInfo::exists(other)) << "the old name does not stay beside the new one";
  EXPECT_EQ(Read(noticeFile), before) << "the notice uses the other photograph";
  EXPECT_TRUE(QFileInfo::exists(mine));
  EXPECT_TRUE(QDir(DataFolder()).entryList({QStringLiteral("*babi*")}, QDir::Files).isEmpty());

  // Renaming the picture-folder copy does update the notice, because that copy is the one it
  // refers to.
  EXPECT_TRUE(browser.RenamePicture(mine, QStringLiteral("babička nová"), true));
  TKalenoDrawer after;
  ASSERT_TRUE(after.LoadFromFile(noticeFile));
  EXPECT_EQ(after.DrawList()[0]->ImageName, QStringLiteral("babička nová.jpg"));
  TfImgBrowser::Setup() = {};
}

TEST(FileManager, ReplacesAsksForIdenticalContentAndDeletesIntoTheBackup) {
  TestApp();
  TEditorSandbox box;
  const QString vzory = box.Root() + QStringLiteral("Vzory/");
  // The path is cleaned so it compares equal to the paths the explorer puts in its rows.
  const QString target = QDir::cleanPath(vzory + QStringLiteral("vzor01.kaleno"));
  const QString copy = box.Root() + QStringLiteral("kopie.kaleno");
  ASSERT_TRUE(QFile::copy(target, copy));
  // Four folders are given here. Row 2 is the third of them, the pattern folder.
  TfKalenoExplorer explorer(WorkingFolders({}, {}, vzory, {}));
  explorer.BackupRoot = box.Root() + QStringLiteral("app/");
  QStringList questions, messages;
  QString choice = copy;
  explorer.AskYesNo = [&](const QString& t) {
    questions << t;
    return true;
  };
  explorer.ShowMessage = [&](const QString& t) { messages << t; };
  explorer.ChooseFile = [&](bool, const QString&) { return choice; };
  explorer.ShowFolderRow(2);
  ASSERT_FALSE(explorer.Rows().empty());
  explorer.SetCurrentFile(target);
  // The chosen copy is identical to the target. The first of the two questions says the content is
  // the same, and the replace still succeeds after the yes.
  EXPECT_TRUE(explorer.ReplaceCurrentFile());
  ASSERT_EQ(questions.size(), 2);
  EXPECT_TRUE(questions[0].contains(QStringLiteral("stejný obsah")));

  // A chosen file that cannot be read leaves the old one.
  const QByteArray before = Read(target);
  // The chosen file does not exist, so the replace fails and the target keeps its bytes.
  choice = box.Root() + QStringLiteral("chybi.kaleno");
  EXPECT_FALSE(explorer.ReplaceCurrentFile());
  EXPECT_EQ(Read(target), before);

  questions.clear();
  // Deletion moves the file into exactly one new Backup_* folder under BackupRoot, keeping its
  // folder name. The file also leaves the rows.
  EXPECT_TRUE(explorer.DeleteCurrentFile());
  EXPECT_FALSE(QFileInfo::exists(target));
  const QStringList backups =
      QDir(explorer.BackupRoot).entryList({QStringLiteral("Backup_*")}, QDir::Dirs);
  ASSERT_EQ(backups.size(), 1);
  EXPECT_TRUE(
      QFileInfo::exists(explorer.BackupRoot + backups[0] + QStringLiteral("/Vzory/vzor01.kaleno")));
  for (const TFileRow& r : explorer.Rows()) EXPECT_NE(r.Path, target);
}

} // namespace

namespace {

// The browser names pictures by their file name, counts numbers in names by
// their value, shows a short path without "../", and says why a picture with
// too many pixels cannot be opened instead of showing it as broken.
TEST(ImageBrowser, NamesOrdersAndExplainsPicturesAsAPersonReadsThem) {
  TestApp();
  // The caption is the bare file name, without any folder.
  EXPECT_EQ(BrowserCaption(QStringLiteral("/a/anděl_004.jpg")), QStringLiteral("anděl_004.jpg"));
  const QString deep = QStringLiteral("/home/rodina/Obrázky/walk2-pics/anděl_004.jpg");
  // Even with a limit of 12, the short path keeps the last folder and the file name whole and
  // never puts "../" in front. A path that is already short comes back unchanged.
  const QString path = BrowserShortPath(deep, 12);
  EXPECT_FALSE(path.contains(QStringLiteral("../"))) << path.toStdString();
  EXPECT_TRUE(path.endsWith(QStringLiteral("walk2-pics/anděl_004.jpg"))) << path.toStdString();
  EXPECT_EQ(BrowserShortPath(QStringLiteral("/a/b.png"), 12), QStringLiteral("/a/b.png"));

  QTemporaryDir dir;
  // The photos are written out of order. Listing must order their numbers by value, so 3 comes
  // before 10.
  for (int n : {1, 2, 10, 11, 3}) Photo(dir.filePath(QStringLiteral("velka_foto_%1.jpg").arg(n)));
  const QString huge = dir.filePath(QStringLiteral("sken.png"));
  ASSERT_TRUE(WriteOversizedPng(huge));
  TfImgBrowser browser;
  browser.BrowseFolder({dir.path()});
  QStringList names;
  for (const QString& f : browser.Files()) names << QFileInfo(f).fileName();
  // sken.png sorts first because "s" comes before "v".
  EXPECT_EQ(names, (QStringList{"sken.png", "velka_foto_1.jpg", "velka_foto_2.jpg",
                                "velka_foto_3.jpg", "velka_foto_10.jpg", "velka_foto_11.jpg"}));
  // The oversized PNG gets a note saying it has too many pixels. An ordinary JPEG, here
  // velka_foto_11.jpg, gets no note at all.
  EXPECT_TRUE(browser.PictureNote(huge).contains(QStringLiteral("příliš mnoho bodů")));
  EXPECT_TRUE(browser.PictureNote(browser.Files().last()).isEmpty());
}

} // namespace
