// The file manager's folders: listing with search words and sorting, the
// count line, deleting a file (moved into a backup) and archiving the four
// folders.
#include "notice/working_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test builds its files inside a temporary directory that is removed with the fixture, so
// every test starts from an empty tree.
struct TFoldersFixture : ::testing::Test {
  QString Path(const QString& aRelative) const { return QDir(dir.path()).filePath(aRelative); }
  // Creates the parent folders first, then writes aSize bytes and sets the modification time
  // aAgeSeconds back, which is how the tests arrange size and date order.
  void Touch(const QString& aRelative, int aSize = 1, int aAgeSeconds = 0) {
    QDir().mkpath(QFileInfo(Path(aRelative)).absolutePath());
    QFile f(Path(aRelative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(aSize, 'x'));
    // The bytes are flushed before the time is set, so a later write at close cannot move the time
    // back to now.
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(-aAgeSeconds),
                  QFileDevice::FileModificationTime);
  }
  // Reduces rows to their relative paths so a whole listing is checked in one expectation.
  static QStringList Relative(const std::vector<TFileRow>& aRows) {
    QStringList r;
    for (const TFileRow& row : aRows) r << row.Relative;
    return r;
  }
  QTemporaryDir dir;
};

TEST_F(TFoldersFixture, ListsMatchingFilesSortedAndSearched) {
  Touch("vzory/Růže.kaleno", 300, 30);
  Touch("vzory/kriz.jpg", 100, 10);
  Touch("vzory/sub/holub.PNG", 200, 20);
  Touch("vzory/poznamka.txt");
  // The link adds a fifth entry on disk, but the listing still counts four files, the text file
  // among them.
  ASSERT_TRUE(QFile::link(Path("vzory/kriz.jpg"), Path("vzory/odkaz.jpg")));
  const QString folder = Path("vzory");
  const QStringList files = ListFolderFiles(folder);
  EXPECT_EQ(files.size(), 4) << "the link is not listed";

  // The text file is listed but never becomes a row; by name, case is ignored, so kriz comes
  // before Růže.
  EXPECT_EQ(Relative(BuildFileRows(files, folder, {}, TFileSort::Name, false)),
            (QStringList{"kriz.jpg", "Růže.kaleno", "sub/holub.PNG"}));
  // With true, sizes run from largest to smallest: 300, 200, 100.
  EXPECT_EQ(Relative(BuildFileRows(files, folder, {}, TFileSort::Size, true)),
            (QStringList{"Růže.kaleno", "sub/holub.PNG", "kriz.jpg"}));
  // With false, dates run from oldest to newest: 30, 20 and then 10 seconds old.
  EXPECT_EQ(Relative(BuildFileRows(files, folder, {}, TFileSort::Date, false)),
            (QStringList{"Růže.kaleno", "sub/holub.PNG", "kriz.jpg"}));
  // Two words list files containing either; words ignore case and diacritics.
  const auto found = BuildFileRows(files, folder, FileSearchWords(QStringLiteral(" RUZE  holub ")),
                                   TFileSort::Name, false);
  EXPECT_EQ(Relative(found), (QStringList{"Růže.kaleno", "sub/holub.PNG"}));
  // When a filter is given, the count line also says that subfolders are included and quotes the
  // filter.
  EXPECT_EQ(FolderCountLine(found, QStringLiteral("ruze holub")),
            QStringLiteral(
                "složka, včetně všech pod složek, obsahuje 2 soubory pro filtr \"ruze holub\""));
  const auto one =
      BuildFileRows(files, folder, FileSearchWords(QStringLiteral("kriz")), TFileSort::Name, false);
  EXPECT_EQ(FolderCountLine(one, {}), QStringLiteral("složka obsahuje 1 soubor"));
  // Thousands are grouped with spaces.
  EXPECT_EQ(FormatByteCount(1234567), QStringLiteral("1 234 567"));
  EXPECT_EQ(FormatByteCount(12), QStringLiteral("12"));
  // A missing folder or an empty path gives an empty list rather than an error.
  EXPECT_TRUE(ListFolderFiles(Path("missing")).isEmpty());
  EXPECT_TRUE(ListFolderFiles(QString()).isEmpty());
}

TEST_F(TFoldersFixture, DeletingAndArchivingMoveFilesIntoTheBackup) {
  Touch("tpl/a.kaleno");
  Touch("tpl/readme.txt");
  Touch("img/sub/ruze.png");
  Touch("img/notes.txt");
  Touch("vzory/v.kaleno");
  Touch("kat/k.katalog");
  Touch("kat/k.kaleno");
  const auto folders =
      WorkingFolders(Path("tpl"), Path("img"), Path("vzory"), QString() /* not set */);
  // The backup folder sits under the application folder and is named from the date and time down
  // to the minute.
  const QString backup =
      WorkingBackupFolder(Path("app"), QDateTime(QDate(2026, 3, 2), QTime(9, 5)));
  EXPECT_TRUE(backup.endsWith(QStringLiteral("app/Backup_20260302_0905/")));

  // One file deleted: moved aside under its folder's backup name.
  TMoveResult single = MoveToBackup({QDir::cleanPath(Path("img/sub/ruze.png"))}, folders, backup);
  ASSERT_EQ(single.Moved.size(), 1);
  // The file keeps its path below its folder, and the folder is renamed: img becomes Images.
  EXPECT_EQ(single.Moved[0], backup + QStringLiteral("Images/sub/ruze.png"));
  EXPECT_FALSE(QFileInfo::exists(Path("img/sub/ruze.png")));
  Touch("img/sub/ruze.png"); // the same name again does not overwrite the first
  single = MoveToBackup({QDir::cleanPath(Path("img/sub/ruze.png"))}, folders, backup);
  ASSERT_EQ(single.Moved.size(), 1);
  // A second file with the same name gets _1 before its extension.
  EXPECT_EQ(single.Moved[0], backup + QStringLiteral("Images/sub/ruze_1.png"));

  QStringList files = FilesToArchive(folders);
  // Templates give only their .kaleno file, the images folder gives any file, and the folder that
  // is not set gives nothing.
  EXPECT_EQ(files.size(), 3) << files.join(u' ').toStdString(); // a.kaleno, notes.txt, v.kaleno
  // A path that no longer exists lands in Failed, while the others are still moved.
  const TMoveResult all = MoveToBackup(files << Path("vanished.kaleno"), folders, backup);
  EXPECT_EQ(all.Moved.size(), 3);
  EXPECT_EQ(all.Failed, QStringList{Path("vanished.kaleno")});
  for (const char* f : {"Templates/a.kaleno", "Images/notes.txt", "Vzory/v.kaleno"})
    EXPECT_TRUE(QFileInfo::exists(backup + QString::fromLatin1(f))) << f;
  EXPECT_TRUE(QFileInfo::exists(Path("tpl/readme.txt"))) << "not a template";
  EXPECT_TRUE(QFileInfo::exists(Path("kat/k.katalog"))) << "folder not set";
}

TEST(CloudStatus, UnlinkedSaysSo) {
  const TUnlinkedCloud cloud;
  // An unlinked cloud reports this status text for the path it is asked about.
  EXPECT_EQ(cloud.FileStatus(QStringLiteral("Vzory/a.kaleno")), QStringLiteral("nepropojeno"));
}

} // namespace
