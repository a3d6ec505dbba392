// Files the document commands keep beside the notice: automatic saves and
// their recovery after a kill, the menu of automatic saves, the clean-ups of
// the automatic-save and Temp folders, and the recent-files list.
#include "notice/autosave.h"

#include "base/data_folders.h"
#include "base/settings_store.h"
#include "notice/backups.h"
#include "notice/recent_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Touch(const QString& aFile, const QDateTime& aTime, const QByteArray& aBytes = "x") {
  QDir().mkpath(QFileInfo(aFile).absolutePath());
  QFile f(aFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(aBytes);
  ASSERT_TRUE(f.flush()); // a later flush would set the time again
  // The modification time is set explicitly, so age limits and menu order can be tested against
  // fixed times.
  ASSERT_TRUE(f.setFileTime(aTime, QFileDevice::FileModificationTime));
}

QStringList Names(const QString& aFolder) {
  // Only files are listed, sorted by name, so comparing whole lists does not depend on directory
  // order.
  return QDir(aFolder).entryList(QDir::Files, QDir::Name);
}

class NoticeFiles : public ::testing::Test {
protected:
  // Data and config folders are redirected into the temporary folder. The cached folder paths are
  // cleared so the new variables take effect, and TearDown clears them again so later tests do not
  // keep them.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("KALENO_DATA_DIR", QFile::encodeName(dir.filePath("data")));
    qputenv("KALENO_CONFIG_DIR", QFile::encodeName(dir.filePath("config")));
    ClearFolderCaches();
  }
  void TearDown() override {
    qunsetenv("KALENO_DATA_DIR");
    qunsetenv("KALENO_CONFIG_DIR");
    ClearFolderCaches();
  }
  QTemporaryDir dir;
  const QDateTime now{QDate(2025, 6, 10), QTime(14, 30)};
};

TEST_F(NoticeFiles, AutomaticSaveNames) {
  // The name is the minute stamp of the time, "_AutoSave_", the document's base name and
  // ".autosave". With no document it is "last". A trailing slash on the folder is not doubled.
  EXPECT_EQ(AutoSaveFileName(QStringLiteral("/a/b"), now, QStringLiteral("/x/Jan Novák.kaleno")),
            "/a/b/2025-06-10-14-30_AutoSave_Jan Novák.autosave");
  EXPECT_EQ(AutoSaveFileName(QStringLiteral("/a/b/"), now, QString()),
            "/a/b/2025-06-10-14-30_AutoSave_last.autosave");
  EXPECT_TRUE(IsAutoSaveFileName(QStringLiteral("2025-06-10-14-30_AutoSave_last.autosave")));
  EXPECT_FALSE(IsAutoSaveFileName(QStringLiteral("poznamky.autosave")));
  // A backup name is the document's full file name, a dash, a stamp to the second and ".autosave".
  EXPECT_EQ(BackupFileName(QStringLiteral("/t"), QStringLiteral("/d/novak.kaleno"), now),
            "/t/novak.kaleno-20250610143000.autosave");
  EXPECT_TRUE(IsBackupFileName(QStringLiteral("novak.kaleno-20250610143000.autosave")));
}

// The record of the document's file survives any path, and an automatic
// save from before the record, or of a document without a file, has none.
TEST_F(NoticeFiles, AnAutomaticSaveRecordsTheFileOfItsDocument) {
  const QString folder = dir.filePath("auto");
  TAutoSaveSession session(folder);
  const QString paths[] = {dir.filePath("Parte/horni tisk.kaleno"),
                           dir.filePath("Parte/Dvořák -- ml. 50%.kaleno"),
                           dir.filePath("Katalogy/Rodina.katalog")};
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    // Write returns the path it wrote. The document path read back must match exactly, with
    // spaces, "--", '%' and non-ASCII letters included.
    const QString file = session.Write("<RuzozaIcon/>", path, now);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(AutoSaveDocumentFile(file), path);
  }
  // The catalog keeps its full file name, extension included, so its save cannot be confused with
  // one for a notice of the same base name.
  EXPECT_EQ(QFileInfo(AutoSaveFileName(folder, now, paths[2])).fileName(),
            "2025-06-10-14-30_AutoSave_Rodina.katalog.autosave")
      << "never the name of a notice Rodina.kaleno";
  const QString none = session.Write("<RuzozaIcon/>", QString(), now);
  EXPECT_TRUE(AutoSaveDocumentFile(none).isEmpty());
  // A file holding only the document content, as written here, carries no record, so it reads back
  // as having no document.
  Touch(folder + "/2024-01-01-10-00_AutoSave_stary.autosave", now, "<RuzozaIcon/>");
  EXPECT_TRUE(AutoSaveDocumentFile(folder + "/2024-01-01-10-00_AutoSave_stary.autosave").isEmpty());
  session.CloseSession();
}

TEST_F(NoticeFiles, ASessionKilledWhileEditingIsOfferedAtTheNextStart) {
  const QString folder = dir.filePath("auto");
  // The child writes a save and then kills itself with SIGKILL, so no clean-up runs, as after a
  // crash. Exit 3 means the write failed, and exit 4 means the kill did not happen.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TAutoSaveSession session(folder);
    const bool ok = !session
                         .Write("<RuzozaIcon/>", QStringLiteral("novak.kaleno"),
                                QDateTime(QDate(2025, 6, 10), QTime(14, 30)))
                         .isEmpty();
    if (!ok) _exit(3);
    ::kill(::getpid(), SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The parent accepts only death by signal. A normal exit prints the child's code.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);

  // A second program that is running meanwhile keeps its own files.
  TAutoSaveSession running(folder);
  const QString live = running.Write("<RuzozaIcon/>", QString(), now);
  ASSERT_FALSE(live.isEmpty());

  // Only the killed child's save is offered. A second call offers nothing, yet the file stays for
  // the menu.
  const QStringList offered = TAutoSaveSession::TakeOrphanedAutoSaves(folder);
  ASSERT_EQ(offered.size(), 1);
  EXPECT_EQ(QFileInfo(offered.first()).fileName(), "2025-06-10-14-30_AutoSave_novak.autosave");
  QFile written(offered.first());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().startsWith("<RuzozaIcon/>")) << "the whole document";
  EXPECT_TRUE(TAutoSaveSession::TakeOrphanedAutoSaves(folder).isEmpty()) << "offered once";
  EXPECT_TRUE(QFileInfo::exists(offered.first())) << "kept for the menu";

  // A clean close keeps its automatic saves for the menu but offers none.
  running.CloseSession();
  EXPECT_TRUE(QFileInfo::exists(live));
  EXPECT_TRUE(TAutoSaveSession::TakeOrphanedAutoSaves(folder).isEmpty());
  EXPECT_TRUE(ReadAutoFiles(folder).contains(live));
}

TEST_F(NoticeFiles, TheAutomaticSaveMenuDropsOldFilesAndKeepsTheNewest24) {
  const QString folder = dir.filePath("auto");
  Touch(folder + "/stary.autosave", now.addDays(-20));
  // Thirty files are stamped one minute apart going back from now. With b.autosave at now, the
  // newest 24 are b plus f00 through f22, so f22 is last. The twenty-day-old file is dropped
  // either way.
  for (int i = 0; i < 30; ++i)
    Touch(folder + QStringLiteral("/f%1.autosave").arg(i, 2, 10, QLatin1Char('0')),
          now.addSecs(-60 * i));
  Touch(folder + "/b.autosave", now);
  // A .kaleno file is not an automatic save and never appears in the menu.
  Touch(folder + "/jiny.kaleno", now);
  const QStringList files = ReadAutoFiles(folder);
  ASSERT_EQ(files.size(), kAutoFilesMaxCount);
  EXPECT_EQ(QFileInfo(files[0]).fileName(), "b.autosave") << "equal times by name";
  EXPECT_EQ(QFileInfo(files[1]).fileName(), "f00.autosave");
  EXPECT_EQ(QFileInfo(files.last()).fileName(), "f22.autosave");
}

TEST_F(NoticeFiles, TheAutomaticSaveFolderCleanUpDeletesOnlyTheProgramsOwnFiles) {
  // Ages are measured from the real clock because the clean-up is given the current time.
  const QDateTime old = QDateTime::currentDateTime().addDays(-40);
  const QDateTime lastWeek = QDateTime::currentDateTime().addDays(-8);
  // A folder the user chose, outside the data folder: pictures stay.
  const QString user = dir.filePath("Obrazky");
  Touch(user + "/dovolena.png", old);
  Touch(user + "/ikona_100_200.png", old);
  Touch(user + "/poznamky.autosave", old);
  Touch(user + "/2025-01-01-10-00_AutoSave_novak.autosave", old);
  Touch(user + "/2025-01-01-10-00_AutoSave_novy.autosave", QDateTime::currentDateTime());
  Touch(user + "/novak.kaleno-20250101100000.autosave", old);
  // Outside the data folder, only old files matching the automatic-save or backup name patterns
  // go. The new save, the pictures and the unpatterned .autosave stay.
  ClearAutoSaveFolder(user, QDateTime::currentDateTime());
  EXPECT_EQ(Names(user), (QStringList{"2025-01-01-10-00_AutoSave_novy.autosave", "dovolena.png",
                                      "ikona_100_200.png", "poznamky.autosave"}));

  // The default folder inside the data folder: the old caches go as well.
  const QString own = TempFolder();
  Touch(own + "ikona_100_200.png", QDateTime::currentDateTime().addDays(-1));
  Touch(own + "nahled.png", lastWeek);
  Touch(own + "cerstvy.png", QDateTime::currentDateTime());
  // In the program's own temp folder, pictures one and eight days old are deleted as well, and
  // only the fresh one stays.
  ClearAutoSaveFolder(own, QDateTime::currentDateTime());
  EXPECT_EQ(Names(own), QStringList{"cerstvy.png"});
}

TEST_F(NoticeFiles, TheTempCleanUpDropsTheOldestPicturesAndKeepsForeignFiles) {
  const QString temp = dir.filePath("Temp/");
  const QDateTime cutoff(QDate(2025, 2, 19), QTime(0, 0));
  const QDateTime base = now.addDays(-1);
  // There are kMaxCachedPictures plus six pictures, one second apart. The six oldest, c0000
  // through c0005, must go to bring the count back to the limit.
  for (int i = 0; i < kMaxCachedPictures + 6; ++i)
    Touch(temp + QStringLiteral("c%1.png").arg(i, 4, 10, QLatin1Char('0')), base.addSecs(i));
  // Files in a subfolder are deleted whatever their age.
  Touch(temp + "sub/printPreview_1.png", now);
  Touch(temp + "sub/a.tmp", now);
  Touch(temp + "stary.png", cutoff.addDays(-1));
  // Pictures older than the cutoff go. A text file stays even at one hundred days before the
  // cutoff, because it is not one of the program's files.
  Touch(temp + "dopis.txt", cutoff.addDays(-100));
  // The 32-day-old backup is deleted, and the 2-day-old one stays.
  Touch(temp + "novak.kaleno-20250101100000.autosave", now.addDays(-32));
  Touch(temp + "novak.kaleno-20250601100000.autosave", now.addDays(-2));

  const QStringList deleted = ClearTempFiles(temp, now, cutoff);
  // The total is six excess pictures plus four: both subfolder files, the picture before the
  // cutoff and the old backup.
  EXPECT_EQ(deleted.size(), 6 + 4);
  for (int i = 0; i < 6; ++i)
    EXPECT_FALSE(
        QFileInfo::exists(temp + QStringLiteral("c%1.png").arg(i, 4, 10, QLatin1Char('0'))));
  EXPECT_TRUE(QFileInfo::exists(temp + "c0006.png"));
  EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("c%1.png").arg(kMaxCachedPictures + 5)));
  EXPECT_FALSE(QFileInfo::exists(temp + "sub/printPreview_1.png"));
  EXPECT_FALSE(QFileInfo::exists(temp + "sub/a.tmp"));
  EXPECT_FALSE(QFileInfo::exists(temp + "stary.png"));
  EXPECT_TRUE(QFileInfo::exists(temp + "dopis.txt"));
  EXPECT_FALSE(QFileInfo::exists(temp + "novak.kaleno-20250101100000.autosave"));
  EXPECT_TRUE(QFileInfo::exists(temp + "novak.kaleno-20250601100000.autosave"));
}

TEST_F(NoticeFiles, RecentFilesAreNewestFirstUniqueCappedAndNeverTemporary) {
  TSettingsStore ini;
  for (int i = 0; i < kMaxRecentFiles + 5; ++i)
    AddRecentFile(ini, QStringLiteral("/d/%1.kaleno").arg(i));
  // Adding an existing entry again moves it to the top instead of adding a duplicate.
  AddRecentFile(ini, QStringLiteral("/d/50.kaleno"));
  // Temporary documents, here a ".TMP." name and a .tmkaleno file in a Temp folder, are never
  // added.
  AddRecentFile(ini, QStringLiteral("/tmp/x.TMP.kaleno"));
  AddRecentFile(ini, QStringLiteral("/d/Temp/2024-03-01_katFile_page2_vzor02.tmkaleno"));
  AddRecentFile(ini, QStringLiteral("/d/katalog.katalog"));
  QStringList files = ReadRecentFiles(ini);
  ASSERT_EQ(files.size(), kMaxRecentFiles);
  EXPECT_EQ(files[0], "/d/katalog.katalog");
  EXPECT_EQ(files[1], "/d/50.kaleno");
  // Third comes the newest of the numbered entries, kMaxRecentFiles plus four, which is 104 for a
  // limit of 100.
  EXPECT_EQ(files[2], "/d/104.kaleno");
  EXPECT_EQ(files.count("/d/50.kaleno"), 1);

  QStringList kaleno;
  // With the KALENO filter the catalog entry is left out, so the list has one entry fewer and
  // starts with 50.kaleno.
  ReadOldFiles(ini, kaleno, QStringLiteral("KALENO"));
  EXPECT_EQ(kaleno.size(), kMaxRecentFiles - 1);
  EXPECT_EQ(kaleno[0], "/d/50.kaleno");
}

} // namespace
