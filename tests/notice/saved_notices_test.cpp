// Saved notices in the file manager: the deceased's name read from a notice
// and kept in a cache, searching by it, the files that belong to a notice,
// deleting a notice with them and bringing it back, and the counts of the
// archive question.
#include "notice/deleted_files.h"
#include "notice/saved_notices.h"
#include "notice/stored_value.h"
#include "notice/working_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own QTemporaryDir, which is removed with the fixture, so every path below is
// built under it through Path and no test sees another's files.
struct TNoticesFixture : ::testing::Test {
  QString Path(const QString& aRelative) const { return QDir(dir.path()).filePath(aRelative); }
  // Missing parent folders are created first, so nested names such as "Parte/sub/b.kaleno" can be
  // written in one call; a failed open only fails the expectation, and the absolute path is still
  // returned.
  QString Write(const QString& aRelative, const QByteArray& aBytes) {
    const QString file = Path(aRelative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
    return file;
  }
  // A notice as the program writes it: items, stored values, then pictures.
  static QByteArray Notice(QStringView aDeceased, qsizetype aPictureBytes = 0) {
    // The deceased's name goes into the Store section in its encoded stored form, so
    // ReadDeceasedName has to decode a stored value rather than find plain text.
    QByteArray text =
        "<RuzozaIcon creationDate=\"2026-12-14 10:20:30:000\" innerWidth=\"2100\" "
        "innerHeight=\"2970\" description=\"Parte\">\r\n"
        "  <Item class=\"text\" Name=\"jmeno\" PrimaryCaption=\"%UDAJE.JMENO%\" />\r\n"
        "  <Store>\r\n"
        "    <Elem name=\"eTitul\">" +
        EncodeStoredValue(u"Ing.").toLatin1() +
        "</Elem>\r\n"
        "    <Elem name=\"eJmeno\">" +
        EncodeStoredValue(aDeceased).toLatin1() +
        "</Elem>\r\n"
        "  </Store>\r\n";
    // Picture data is appended after the Store section only when asked for, so a large count (3 <<
    // 20 = 3145728 bytes below) puts megabytes behind the name the reader needs.
    if (aPictureBytes > 0)
      text += "  <Images>\r\n    <Image Name=\"foto.png\" Width=\"4\" Height=\"3\">\r\n"
              "      <Data>" +
              QByteArray(aPictureBytes, 'A') + "</Data>\r\n    </Image>\r\n  </Images>\r\n";
    return text + "</RuzozaIcon>\r\n";
  }
  // Bare file names keep the expectations independent of where the temporary folder lies.
  static QStringList Names(const QStringList& aFiles) {
    QStringList names;
    for (const QString& f : aFiles) names << QFileInfo(f).fileName();
    return names;
  }
  QTemporaryDir dir;
};

TEST_F(TNoticesFixture, DeceasedNameIsReadCachedAndSearched) {
  // The doubled space in the stored name is expected back as a single space, and the 3 MiB picture
  // tail checks that the name is found before the pictures.
  const QString novak = Write("Parte/horni tisk.kaleno", Notice(u"Jan  Novák", 3 << 20));
  const QString dvorak = Write("Parte/sub/b.kaleno", Notice(u"Marie Dvořáková"));
  // A truncated notice and a file that does not exist both give an empty name instead of an error.
  const QString garbage = Write("Parte/rozbite.kaleno", "<RuzozaIcon><Item");
  // The picture has no stored name and can only be found by its file name.
  Write("Parte/novak.png", "x");
  EXPECT_EQ(ReadDeceasedName(novak), QStringLiteral("Jan Novák")) << "read before the pictures";
  EXPECT_EQ(ReadDeceasedName(dvorak), QStringLiteral("Marie Dvořáková"));
  EXPECT_EQ(ReadDeceasedName(garbage), QString());
  EXPECT_EQ(ReadDeceasedName(Path("Parte/chybi.kaleno")), QString());

  // Searched by the name as well as by the file name, without diacritics.
  const QString cache = Path("Temp/jmena.json");
  QDir().mkpath(Path("Temp"));
  {
    // The names instance lives only in this block, so the second part opens a fresh instance on
    // the same cache file.
    TDeceasedNames names(cache);
    const TDeceasedNameOf nameOf = [&](const QString& f) { return names.NameOf(f); };
    const QStringList files = ListFolderFiles(Path("Parte"));
    // Returns the relative paths of the rows that match the search words, in the order given by
    // TFileSort::Name.
    const auto found = [&](const char* aSearch) {
      QStringList r;
      for (const TFileRow& row :
           BuildFileRows(files, Path("Parte"), FileSearchWords(QString::fromUtf8(aSearch)),
                         TFileSort::Name, false, nameOf))
        r << row.Relative;
      return r;
    };
    // "NOVAK" matches the notice through its read name "Jan Novák", ignoring case and diacritics,
    // and matches novak.png through its file name.
    EXPECT_EQ(found("NOVAK"), (QStringList{"horni tisk.kaleno", "novak.png"}));
    EXPECT_EQ(found("dvořáková"), QStringList{"sub/b.kaleno"});
    EXPECT_EQ(found("tisk"), QStringList{"horni tisk.kaleno"});
    // Three reads for the four listed files; the repeated searches must not add any.
    EXPECT_EQ(names.Reads(), 3) << "each notice read once";
    found("marie");
    EXPECT_EQ(names.Reads(), 3) << "answered from the cache";
    // An empty search lists every file, the unreadable notice included.
    EXPECT_EQ(found(""),
              (QStringList{"horni tisk.kaleno", "novak.png", "rozbite.kaleno", "sub/b.kaleno"}));
  }
  // The cache outlives the window; a changed notice is read again.
  Write("Parte/sub/b.kaleno", Notice(u"Marie Svobodová"));
  // Moving the modification time a minute ahead makes the rewritten notice count as changed even
  // when the rewrite lands within the same timestamp as the cached entry.
  QFile changed(dvorak);
  ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
  changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
  changed.close();
  TDeceasedNames again(cache);
  EXPECT_EQ(again.NameOf(novak), QStringLiteral("Jan Novák"));
  // Zero reads: the Novák name is answered from the cache file that the first instance left.
  EXPECT_EQ(again.Reads(), 0);
  EXPECT_EQ(again.NameOf(dvorak), QStringLiteral("Marie Svobodová"));
  // Only the changed notice is read again, giving its new name.
  EXPECT_EQ(again.Reads(), 1);
}

// Companions share the notice's full base name followed by a further suffix; "a.jpg" is a
// different kind of file, "a.v2.kaleno" is its own notice, and "ab." and "b." belong to other
// stems.
TEST_F(TNoticesFixture, CompanionsAreTheNoticesOwnFilesOnly) {
  const QString notice = Write("Parte/a.kaleno", Notice(u"Jan Novák"));
  for (const char* f : {"a.adresy.csv", "a.values.json", "a.kaleno~", "a.jpg", "a.v2.kaleno",
                        "a.v2.adresy.csv", "ab.adresy.csv", "b.adresy.csv"})
    Write(QStringLiteral("Parte/") + QString::fromUtf8(f), "x");
  EXPECT_EQ(Names(NoticeCompanionFiles(notice)),
            (QStringList{"a.adresy.csv", "a.kaleno~", "a.values.json"}));
  // The notice "a.v2" gets only its own address list, not the files of notice "a".
  EXPECT_EQ(Names(NoticeCompanionFiles(Path("Parte/a.v2.kaleno"))), QStringList{"a.v2.adresy.csv"});
  EXPECT_TRUE(NoticeCompanionFiles(Path("Parte/a.jpg")).isEmpty()) << "pictures have none";
}

TEST_F(TNoticesFixture, DeletedNoticeComesBackWithItsCompanions) {
  const QString notice = Write("Parte/horni tisk.kaleno", Notice(u"Jan Novák"));
  const QString values = Write("Parte/horni tisk.values.json", "{}");
  const QString addresses = Write("Parte/horni tisk.adresy.csv", "Jméno;Obec");
  // Owner-only permissions are set so the restore can be checked for keeping them.
  QFile::setPermissions(addresses, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const QString other = Write("Parte/jiny.kaleno", Notice(u"Karel Svoboda"));
  Write("Parte/jiny.adresy.csv", "jiny");
  const auto folders =
      WorkingFolders(Path("tpl"), Path("img"), Path("vzory"), Path("kat"), Path("Parte"));
  // The deleted files land under this folder by their relative path, as the check below with
  // backup + "Parte/…" shows.
  const QString backup =
      WorkingBackupFolder(Path("app"), QDateTime(QDate(2026, 12, 14), QTime(6, 30)));

  const TDeletion deletion = DeleteIntoBackup(notice, folders, backup, QStringLiteral("Jan Novák"),
                                              QDateTime(QDate(2026, 12, 14), QTime(6, 30, 5)));
  // All three files of the notice were moved, and none failed.
  ASSERT_TRUE(deletion.Deleted());
  EXPECT_TRUE(deletion.Failed.isEmpty());
  for (const QString& f : {notice, values, addresses})
    EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
  EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("Parte/horni tisk.adresy.csv")));
  EXPECT_TRUE(QFileInfo::exists(other));
  DeleteIntoBackup(other, folders, backup, QStringLiteral("Karel Svoboda"),
                   QDateTime(QDate(2026, 12, 14), QTime(6, 31)));

  // Deletion records are read back from the application folder; the one from 6:31 comes before the
  // one from 6:30:05.
  std::vector<TDeletedFile> deleted = ListDeletedFiles(Path("app"));
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(QFileInfo(deleted[0].Originals[0]).fileName(), QStringLiteral("jiny.kaleno"))
      << "the latest first";
  // The caption gives the deceased in parentheses and the two companions as a count, drops the
  // seconds of the deletion time and shows the folder with native separators.
  EXPECT_EQ(DeletedFileCaption(deleted[1]),
            QStringLiteral("horni tisk.kaleno (Jan Novák) a 2 další soubory, odstraněno "
                           "14.12.2026 06:30 ze složky ") +
                QDir::toNativeSeparators(Path("Parte")));

  // Back where it was, with its companions, owner-only as before.
  TRestoreResult restored = RestoreDeletedFile(deleted[1]);
  // The original name was free, so the notice returns to its own path.
  EXPECT_EQ(restored.Document, notice);
  EXPECT_FALSE(restored.Renamed);
  for (const QString& f : {notice, values, addresses})
    EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
  // The group and other read bits stay clear after the move back.
  EXPECT_EQ(QFile::permissions(addresses) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
  // Restoring removes the record, leaving only the other deletion.
  ASSERT_EQ(ListDeletedFiles(Path("app")).size(), 1u) << "its record is gone";

  // A new notice took the name meanwhile, and another notice's file the next
  // one: nothing is overwritten, both come back under one free name.
  const QByteArray taken = Notice(u"Nový");
  // "jiny" is taken by a new notice and "jiny_1" by another notice's address list, so the first
  // suffix is rejected for the whole set and "_2" is used for both the notice and its companion.
  Write("Parte/jiny.kaleno", taken);
  Write("Parte/jiny_1.adresy.csv", "cizi");
  restored = RestoreDeletedFile(ListDeletedFiles(Path("app")).at(0));
  EXPECT_TRUE(restored.Renamed);
  EXPECT_EQ(restored.Document, Path("Parte/jiny_2.kaleno"));
  EXPECT_TRUE(QFileInfo::exists(Path("Parte/jiny_2.adresy.csv")));
  EXPECT_FALSE(QFileInfo::exists(Path("Parte/jiny_1.kaleno")));
  QFile kept(Path("Parte/jiny.kaleno"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The notice that took the name keeps its own bytes.
  EXPECT_EQ(kept.readAll(), taken);
  EXPECT_TRUE(ListDeletedFiles(Path("app")).empty());
}

TEST_F(TNoticesFixture, ArchiveCountsFilesAndFoldersInCzech) {
  const auto folders =
      WorkingFolders(Path("tpl"), Path("img"), Path("vzory"), Path("kat"), Path("Parte"));
  // Five working folders; the last one, captioned "Parte", holds the saved notices.
  ASSERT_EQ(folders.size(), 5u);
  EXPECT_EQ(folders[4].Caption, QStringLiteral("Parte"));
  Write("tpl/a.kaleno", "x");
  Write("img/a.png", "x");
  Write("vzory/a.kaleno", "x");
  Write("vzory/b.kaleno", "x");
  Write("kat/a.katalog", "x");
  Write("Parte/ulozene.kaleno", "x");
  const QStringList files = FilesToArchive(folders);
  // Six files are written but five are returned, because the one under Parte is left out.
  EXPECT_EQ(files.size(), 5) << "saved notices are not archived";
  // Five files in the four remaining folders; the noun takes the Czech plural form for its count
  // and the folder count is written out as a word.
  EXPECT_EQ(ArchiveQuestion(files, folders),
            QStringLiteral("Opravdu chcete vymazat 5 souborů ve čtyřech složkách?"));
  struct TCase {
    QStringList Files;
    const char* Question;
  } cases[] = {
      {{Path("img/a.png")}, "Opravdu chcete vymazat 1 soubor v jedné složce?"},
      {{Path("vzory/a.kaleno"), Path("vzory/b.kaleno"), Path("kat/a.katalog")},
       "Opravdu chcete vymazat 3 soubory ve dvou složkách?"},
      {{Path("tpl/a.kaleno"), Path("img/a.png"), Path("vzory/a.kaleno")},
       "Opravdu chcete vymazat 3 soubory ve třech složkách?"},
  };
  // The cases cover one file in one folder, and three files in two and in three folders.
  for (const TCase& c : cases)
    EXPECT_EQ(ArchiveQuestion(c.Files, folders), QString::fromUtf8(c.Question));
  // Counts of 1, 4 and 89 give the three Czech forms "soubor", "soubory" and "souborů".
  EXPECT_EQ(ArchivedMessage(1, QStringLiteral("/z/")),
            QStringLiteral("Program archivoval 1 soubor do složky /z/"));
  EXPECT_EQ(ArchivedMessage(4, QStringLiteral("/z/")),
            QStringLiteral("Program archivoval 4 soubory do složky /z/"));
  EXPECT_EQ(ArchivedMessage(89, QStringLiteral("/z/")),
            QStringLiteral("Program archivoval 89 souborů do složky /z/"));
}

} // namespace
