// Archiving unused pictures: which pictures count as used (items, the
// print-under picture, stored picture values, catalogue pages; names compared
// without case and diacritics), the stop on unreadable documents, and the move
// with its name suffixes.
#include "notice/picture_archive.h"

#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "notice/stored_value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each name gives two forms, the whole path and the bare stem without folder or extension, both
// trimmed, lower-cased and without diacritics; a blank name gives no forms.
TEST(PictureArchive, UseFormsIgnoreFoldersCaseAndDiacritics) {
  EXPECT_EQ(PictureUseForms(QStringLiteral(" C:\\Obrázky\\Růže.JPG ")),
            (QStringList{QStringLiteral("c:\\obrazky\\ruze.jpg"), QStringLiteral("ruze")}));
  EXPECT_EQ(PictureUseForms(QStringLiteral("sub/Kříž.png")),
            (QStringList{QStringLiteral("sub/kriz.png"), QStringLiteral("kriz")}));
  EXPECT_TRUE(PictureUseForms(QStringLiteral("  ")).isEmpty());
}

// Seven files are made, of which notes.txt is not a picture, so six pictures; the notice uses
// three of them through an item, the print-under picture and a stored value, and the catalogue
// page uses a fourth.
struct TArchiveFixture : ::testing::Test {
  TArchiveFixture() {
    folders.RootFolder = Path("root");
    folders.KatalogFolder = Path("katalogy"); // outside the root on purpose
    folders.ImagesFolder = Path("root/Obrazky");
    for (const char* f :
         {"root/Obrazky/Růže.PNG", "root/Obrazky/unused.jpg", "root/Obrazky/kriz.jpg",
          "root/Obrazky/kat.png", "root/Obrazky/podklad.jpeg", "root/Obrazky/sub/holub.bmp",
          "root/Obrazky/notes.txt"})
      Touch(f);

    QDir().mkpath(Path("root/Parte"));
    QDir().mkpath(Path("katalogy"));
    TKalenoDrawer notice;
    // The full paths differ, so this name reaches Růže.PNG only through the stem form, which drops
    // folder, case and diacritics.
    notice.Add<TImageObject>()->ImageName = QStringLiteral("D:\\jinde\\ruze.png");
    notice.fBackgroundImageName = QStringLiteral("podklad.jpeg");
    notice.FStoredVariables << QStringLiteral("eHlavniObrazek=") +
                                   EncodeStoredValue(QStringLiteral("C:\\Obrazky\\Kříž.jpg"));
    notice.SaveToFile(Path("root/Parte/notice.kaleno"));

    TKalenoDrawer page;
    page.Add<TImageObject>()->ImageName = QStringLiteral("kat.png");
    page.SaveToFile(Path("katalogy/page.kaleno"));
  }
  QString Path(const char* aRelative) const { return dir.filePath(QString::fromUtf8(aRelative)); }
  // Parent folders are made first so any nested path can be written.
  void Touch(const char* aRelative, const QByteArray& aData = "x") {
    const QString file = Path(aRelative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aData);
  }
  // Only file names, sorted, so the checks depend neither on the folder nor on the order of the
  // list.
  QStringList Names(const QStringList& aFiles) const {
    QStringList names;
    for (const QString& f : aFiles) names << QFileInfo(f).fileName();
    names.sort();
    return names;
  }
  QTemporaryDir dir;
  TPictureArchiveFolders folders;
};

// The picture in the sub folder is found and left unused, so subfolders are scanned; the catalogue
// page counts although its folder lies outside the root.
TEST_F(TArchiveFixture, OnlyPicturesNoDocumentNamesAreUnused) {
  const TPictureArchivePlan plan = PlanPictureArchive(folders);
  EXPECT_TRUE(plan.Unreadable.isEmpty());
  EXPECT_EQ(plan.Documents.size(), 2);
  EXPECT_EQ(plan.Pictures.size(), 6);
  EXPECT_EQ(Names(plan.Unused),
            (QStringList{QStringLiteral("holub.bmp"), QStringLiteral("unused.jpg")}));
  EXPECT_EQ(plan.UsedCount(), 4); // 8 names: 4 uses, two names each
}

// A cut-off document and one whose stored value cannot be decoded each make the plan list that
// file and nothing unused; each is removed before the next, so only one is broken at a time.
TEST_F(TArchiveFixture, AnUnreadableDocumentStopsEverything) {
  const std::pair<const char*, QByteArray> broken[] = {
      {"root/broken.kaleno", "<RuzozaIcon><Item"},
      {"root/badvalue.kaleno",
       "<RuzozaIcon><Store><Elem name=\"eHlavniObrazek\">$@@@</Elem></Store></RuzozaIcon>"},
  };
  for (const auto& [file, data] : broken) {
    SCOPED_TRACE(file);
    Touch(file, data);
    const TPictureArchivePlan plan = PlanPictureArchive(folders);
    ASSERT_EQ(plan.Unreadable.size(), 1);
    EXPECT_TRUE(plan.Unreadable[0].contains(QFileInfo(QString::fromLatin1(file)).fileName()));
    EXPECT_TRUE(plan.Unused.isEmpty());
    QFile::remove(Path(file));
  }
}

// The folder name keeps the time to the minute and drops the seconds. With unused.jpg and
// unused_1.jpg already in it, the two unused.jpg files get _2 and _3; gone.png is neither moved
// nor failed.
TEST_F(TArchiveFixture, MovesWithSuffixesAndSkipsVanishedFiles) {
  const QString archive =
      PictureArchiveFolder(Path("data"), QDateTime(QDate(2026, 3, 5), QTime(14, 7, 30)));
  EXPECT_EQ(QFileInfo(archive).fileName(), QStringLiteral("ARCHIV202603051407"));
  Touch("data/ARCHIV202603051407/unused.jpg");
  Touch("data/ARCHIV202603051407/unused_1.jpg");
  Touch("other/unused.jpg");

  const TPictureArchiveResult result =
      ArchivePictures({Path("root/Obrazky/unused.jpg"), Path("root/Obrazky/gone.png"),
                       Path("other/unused.jpg"), Path("root/Obrazky/sub/holub.bmp")},
                      archive);
  EXPECT_EQ(Names(result.Moved),
            (QStringList{QStringLiteral("holub.bmp"), QStringLiteral("unused_2.jpg"),
                         QStringLiteral("unused_3.jpg")}));
  EXPECT_TRUE(result.Failed.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Path("root/Obrazky/unused.jpg")));
  EXPECT_TRUE(QFileInfo::exists(Path("root/Obrazky/kriz.jpg")));
  EXPECT_TRUE(QFileInfo::exists(Path("data/ARCHIV202603051407/unused.jpg")));
}

// A folder under a regular file cannot be made, so the call throws and the picture stays where it
// was.
TEST_F(TArchiveFixture, AnArchiveFolderThatCannotBeMadeMovesNothing) {
  Touch("data/file");
  EXPECT_THROW(ArchivePictures({Path("root/Obrazky/unused.jpg")}, Path("data/file/ARCHIV")),
               std::runtime_error);
  EXPECT_TRUE(QFileInfo::exists(Path("root/Obrazky/unused.jpg")));
}

} // namespace
