// "Ze vzoru" and "Dokument": the samples of a folder listed with pictures of
// their sheets, the chosen one given back, and both buttons going through it.
#include "ui_test_support.h"

#include "notice/document_commands.h"
#include "notice/notice_thumbnails.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/sample_chooser.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// True when the icon holds more than one colour: a rendered sheet, not the
// blank tile shown while it is on its way.
bool ShowsASheet(const QIcon& aIcon) {
  const QImage image = aIcon.pixmap(TSampleChooser::kThumbSide).toImage();
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      const QRgb c = image.pixel(x, y);
      if (qAlpha(c) == 255 && qGray(c) < 128) return true; // dark print
    }
  return false;
}

} // namespace

TEST(SampleChooser, ListsTheSamplesWithTheirPicturesAndGivesBackTheChoice) {
  TEditorSandbox box;
  const QString folder = box.Root() + QStringLiteral("Vzory");
  QDir().mkpath(folder + QStringLiteral("/Na šířku"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor02.kaleno"),
                          folder + QStringLiteral("/Na šířku/vzor02.kaleno")));
  QFile broken(folder + QStringLiteral("/poškozený.kaleno"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<RuzozaIcon");
  broken.close();

  TSampleChooser dialog(QStringLiteral("Ze vzoru"), folder, {});
  QListWidget* list = dialog.List();
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "poškozený");
  EXPECT_TRUE(list->item(1)->text().startsWith(QStringLiteral("vzor01")));
  QTRY_COMPARE_WITH_TIMEOUT(dialog.ThumbnailsDone(), 3, 20000);
  EXPECT_FALSE(ShowsASheet(list->item(0)->icon()));
  EXPECT_TRUE(list->item(0)->text().endsWith(QStringLiteral("(nelze načíst)")));
  for (int i : {1, 2}) EXPECT_TRUE(ShowsASheet(list->item(i)->icon())) << i;
  // The description of the document under its name.
  EXPECT_FALSE(list->item(1)->text().section(u'\n', 1).isEmpty());
  // The pictures are kept: a second opening reads them from the cache.
  EXPECT_TRUE(
      QFileInfo::exists(NoticeThumbnailCacheFile(box.Sample(), TSampleChooser::kThumbSide)));

  list->setCurrentRow(2);
  EXPECT_EQ(dialog.ChosenFile(), folder + QStringLiteral("/Na šířku/vzor02.kaleno"));
  list->setCurrentRow(1);
  EXPECT_EQ(dialog.ChosenFile(), box.Sample());
}

// A template the firm saved a moment ago is offered first; the layer designs
// below the templates folder are no whole notices and are not.
TEST(SampleChooser, OffersTheFirmsOwnTemplatesFirst) {
  TEditorSandbox box;
  const QString templates = box.Root() + QStringLiteral("Template");
  QDir().mkpath(templates + QStringLiteral("/Ramecky"));
  ASSERT_TRUE(QFile::copy(box.Sample(), templates + QStringLiteral("/Firemní design.kaleno")));
  ASSERT_TRUE(QFile::copy(box.Sample(), templates + QStringLiteral("/Ramecky/Rámeček.kaleno")));
  TSampleChooser dialog(QStringLiteral("Ze vzoru"), box.Root() + QStringLiteral("Vzory"), {},
                        nullptr, templates);
  QListWidget* list = dialog.List();
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("Šablona: Firemní design")))
      << list->item(0)->text().toStdString();
  EXPECT_TRUE(list->item(1)->text().startsWith(QStringLiteral("vzor01")));
  list->setCurrentRow(0);
  EXPECT_EQ(dialog.ChosenFile(),
            QFileInfo(templates + QStringLiteral("/Firemní design.kaleno")).absoluteFilePath());
}

TEST(SampleChooser, BothTopBarButtonsChooseFromTheSamples) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  QStringList asked;
  EditorDialogs().ChooseSample = [&](QWidget*, const QString& aCaption, const QString& aFolder,
                                     const QString& aTemplates,
                                     const TThumbnailPictures& aPictures) {
    asked << aCaption + u'|' + QDir(aFolder).absolutePath();
    EXPECT_EQ(QDir(aTemplates).absolutePath(),
              QDir(box.Root() + QStringLiteral("Template")).absolutePath());
    EXPECT_TRUE(bool(aPictures));
    return box.Sample();
  };
  const QString samples = QDir(box.Root() + QStringLiteral("Vzory")).absolutePath();
  // The new notice is made, as the main window does at the start.
  form->Commands().SetNewKalenoPending(false);
  form->findChild<QAbstractButton*>(QStringLiteral("bBrowse"))->click();
  form->processTimers();
  EXPECT_EQ(form->Commands().FileName(), box.Sample());
  form->findChild<QAbstractButton*>(QStringLiteral("bDocuments"))->click();
  form->processTimers();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], QStringLiteral("Ze vzoru|") + samples);
  EXPECT_EQ(asked[1], QStringLiteral("Převzít design|") + samples);
  form->FormClose();
}

// While the program is still making its new notice, "Ze vzoru" does nothing:
// a sample chosen then would be mixed into the notice being made.
TEST(SampleChooser, ZeVzoruWaitsUntilTheNewNoticeIsMade) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  int asked = 0;
  EditorDialogs().ChooseSample = [&](QWidget*, const QString&, const QString&, const QString&,
                                     const TThumbnailPictures&) {
    ++asked;
    return box.Sample();
  };
  auto* browse = form->findChild<QAbstractButton*>(QStringLiteral("bBrowse"));
  ASSERT_TRUE(browse);
  form->Commands().SetNewKalenoPending(true);
  browse->click();
  form->processTimers();
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(form->Commands().FileName().isEmpty());
  form->Commands().SetNewKalenoPending(false);
  browse->click();
  form->processTimers();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(form->Commands().FileName(), box.Sample());
  form->FormClose();
}
