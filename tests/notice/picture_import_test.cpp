// Pictures that come inside a document or that the user chooses from a file:
// where they go, what a stored name may not do, and that nothing on disk is
// overwritten.
#include "notice/picture_import.h"

#include "graphics/bitmap32.h"
#include "graphics/picture_io.h"
#include "graphics/png_io.h"
#include "notice/notice_pictures.h"

#include "../support/oversized_png.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PictureImport, TargetByNameAndKeptInsideItsFolder) {
  const QString data = QStringLiteral("/d/data"), images = QStringLiteral("/d/obrazky");
  const struct {
    const char* Name;
    const char* Target; // "" = refused
  } cases[] = {
      {"foto.png", "/d/obrazky/Import/foto.png"},
      {"EDIT_1.png", "/d/data/EDIT_1.png"},
      {"clip2.jpg", "/d/data/clip2.jpg"}, // the prefix in any letter case
      {"C:\\Users\\x\\Obrázky\\růže.JPEG", "/d/obrazky/Import/růže.JPEG"},
      {"../../../etc/evil.png", "/d/obrazky/Import/evil.png"},
      {"..\\..\\EDIT.bmp", "/d/data/EDIT.bmp"},
      {"a:b?.png", "/d/obrazky/Import/a_b_.png"},
      {"kytka.png.", "/d/obrazky/Import/kytka.png"},
      {"kytka.gif", ""},
      {"..", ""},
      {"dir/", ""},
      {".png", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ImportedPictureTarget(QString::fromUtf8(c.Name), data, images),
              QString::fromUtf8(c.Target))
        << c.Name;
  EXPECT_EQ(ImportedPictureTarget(QStringLiteral("foto.png"), data, QString()), QString());
}

TEST(PictureImport, WritesByExtensionAndNeverOverwrites) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString images = dir.filePath(QStringLiteral("obrazky"));
  ASSERT_TRUE(QDir().mkpath(data));
  TBitmap32 picture(8, 6);
  picture.Clear(0xFF336699u);
  // The pictures folder is missing: the "Import" folder is not made out of nothing.
  EXPECT_EQ(SaveImportedPicture(QStringLiteral("a.png"), picture, data, {images, {}, data}),
            TPictureImport::Refused);
  ASSERT_TRUE(QDir().mkpath(images));
  const TPictureFolders folders{images, QString(), data};
  for (const char* name : {"a.png", "b.jpg", "c.bmp", "EDIT3.png"}) {
    QString target;
    ASSERT_EQ(SaveImportedPicture(QString::fromLatin1(name), picture, data, folders, &target),
              TPictureImport::Saved)
        << name;
    TBitmap32 back;
    ASSERT_TRUE(ReadPictureFile(target, back)) << name;
    EXPECT_EQ(back.Width(), 8);
    EXPECT_EQ(back.Height(), 6);
  }
  EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/EDIT3.png")));

  // A file already there stays as it is; the picture gets a name of its own.
  const QString existing = images + QStringLiteral("/Import/d.png");
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("mine");
  f.close();
  QString target;
  EXPECT_EQ(SaveImportedPicture(QStringLiteral("d.png"), picture, data, folders, &target),
            TPictureImport::Saved);
  EXPECT_EQ(QFileInfo(target).fileName(), QStringLiteral("d_2.png"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("mine"));
}

namespace {

QString WritePng(const QString& aFile, TColor32 aColor) {
  QDir().mkpath(QFileInfo(aFile).absolutePath());
  TBitmap32 picture(6, 4);
  picture.Clear(aColor);
  EXPECT_TRUE(SavePNG(aFile, picture, true)) << aFile.toStdString();
  return aFile;
}

QByteArray Bytes(const QString& aFile) {
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A document's picture is never swapped for another of its name: a different
// picture there gives it a new name, the same picture is used as it is, and
// reading the document again writes nothing more.
TEST(PictureImport, APictureOfATakenNameGetsItsOwnNameAndTheSameIsReused) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString images = data + QStringLiteral("/Images");
  const QString bundled = dir.filePath(QStringLiteral("bundled"));
  const TPictureFolders folders{images, bundled, data};
  TBitmap32 theirs(8, 6), ours(8, 6), cross(5, 5);
  theirs.Clear(0xFF336699u);
  ours.Clear(0xFF993322u);
  cross.Clear(0xFF202020u);
  ASSERT_TRUE(QDir().mkpath(images + QStringLiteral("/Rodina")));
  ASSERT_TRUE(QDir().mkpath(bundled + QStringLiteral("/Krize")));
  ASSERT_TRUE(SavePNG(bundled + QStringLiteral("/Krize/kriz.png"), cross, true));
  const auto import = [&](const QString& aName, const TBitmap32& aPicture) {
    QString target;
    const TPictureImport result = SaveImportedPicture(aName, aPicture, data, folders, &target);
    return std::pair(result, QFileInfo(target).fileName());
  };
  for (const char* ext : {"png", "jpg", "bmp"}) {
    SCOPED_TRACE(ext);
    const QString name = QStringLiteral("babicka.%1").arg(QString::fromLatin1(ext));
    // The user's own picture of that name, anywhere in the picture folders.
    const QString own = images + QStringLiteral("/Rodina/") + name;
    ASSERT_TRUE(theirs.Image().convertToFormat(QImage::Format_RGB32).save(own));
    const QByteArray ownBytes = Bytes(own);
    const auto first = import(name, ours);
    EXPECT_EQ(first.first, TPictureImport::Saved);
    EXPECT_EQ(first.second, QStringLiteral("babicka_2.%1").arg(QString::fromLatin1(ext)));
    EXPECT_EQ(Bytes(own), ownBytes);
    // Read again (a JPEG is not the bitmap pixel for pixel): the same file.
    EXPECT_EQ(import(name, ours), std::pair(TPictureImport::Exists, first.second));
    // The user's picture itself, as a document embeds it, keeps its name.
    TBitmap32 shown;
    ASSERT_TRUE(ReadPictureFile(own, shown));
    EXPECT_EQ(import(name, shown), std::pair(TPictureImport::Exists, name));
  }
  // A bundled picture is used where it lies.
  EXPECT_EQ(import(QStringLiteral("kriz.png"), cross),
            std::pair(TPictureImport::Exists, QStringLiteral("kriz.png")));
  EXPECT_FALSE(QFileInfo::exists(images + QStringLiteral("/Import/kriz.png")));
}

TEST(PictureImport, ChosenFileIsCopiedInAndResolvesAfterTheOriginalIsGone) {
  QTemporaryDir dir;
  const QString images = dir.filePath(QStringLiteral("data/Obrazky"));
  const QString bundled = dir.filePath(QStringLiteral("bundled"));
  // Documents live in the root folder, not pictures: one there is copied in too.
  const QString outside = dir.filePath(QStringLiteral("data/Stažené"));
  WritePng(bundled + QStringLiteral("/Kvety/ruze.png"), 0xFF0000FFu);
  WritePng(images + QStringLiteral("/Import/foto_2.png"), 0xFF00FF00u); // an earlier import
  const QString root = dir.filePath(QStringLiteral("data"));
  const TPictureFolders folders{images, bundled, root};
  TNoticePictureFiles files;
  files.SetImageSourcePath(images);
  files.SetBundledFolder(bundled);
  files.SetRootFolder(root);

  // Choosing a photograph copies it in under its own name ...
  const QString photo = WritePng(outside + QStringLiteral("/foto.png"), 0xFF112233u);
  const QByteArray photoBytes = Bytes(photo);
  const TChosenPicture first = TakeChosenPicture(photo, folders);
  ASSERT_TRUE(first.Error.isEmpty()) << first.Error.toStdString();
  EXPECT_TRUE(first.Copied);
  EXPECT_EQ(first.Name, QStringLiteral("foto.png"));
  ASSERT_TRUE(QFile::remove(photo));
  files.UpdateImageCache();
  const QString resolved = files.GetImageFileName(first.Name);
  EXPECT_EQ(QFileInfo(resolved).absoluteFilePath(),
            QFileInfo(images + QStringLiteral("/foto.png")).absoluteFilePath());
  EXPECT_EQ(Bytes(resolved), photoBytes);
  TBitmap32 loaded;
  EXPECT_TRUE(files.LoadPicture(first.Name, QSize(), false, loaded));

  // ... the same picture again is not copied twice ...
  const QString again = dir.filePath(QStringLiteral("jinde/foto.png"));
  QDir().mkpath(QFileInfo(again).absolutePath());
  ASSERT_TRUE(QFile::copy(resolved, again));
  const TChosenPicture same = TakeChosenPicture(again, folders);
  EXPECT_EQ(same.Name, QStringLiteral("foto.png"));
  EXPECT_FALSE(same.Copied);

  // ... and a different picture of a taken name gets the first free one,
  // leaving every picture of that name as it was.
  const TChosenPicture other = TakeChosenPicture(
      WritePng(dir.filePath(QStringLiteral("druha/foto.png")), 0xFF445566u), folders);
  EXPECT_TRUE(other.Copied);
  EXPECT_EQ(other.Name, QStringLiteral("foto_3.png")); // "foto_2.png" lies in "Import"
  EXPECT_EQ(Bytes(images + QStringLiteral("/foto.png")), photoBytes);
  const TChosenPicture rose =
      TakeChosenPicture(WritePng(outside + QStringLiteral("/RUZE.png"), 0xFF778899u), folders);
  EXPECT_EQ(rose.Name, QStringLiteral("RUZE_2.png")); // the bundled "ruze.png" differs

  // A picture of the folders is used where it lies, unless its name would find another.
  const QString lily = WritePng(bundled + QStringLiteral("/Kvety/lilie.png"), 0xFFFFFFFFu);
  const TChosenPicture inside = TakeChosenPicture(lily, folders);
  EXPECT_FALSE(inside.Copied);
  EXPECT_EQ(inside.Name, QStringLiteral("lilie.png"));
  const TChosenPicture shadowed =
      TakeChosenPicture(bundled + QStringLiteral("/Kvety/ruze.png"), folders);
  EXPECT_NE(shadowed.Name, QStringLiteral("ruze.png")); // "RUZE.png" lies in the root folder

  // Every name given finds its own picture.
  files.UpdateImageCache();
  for (const TChosenPicture* c : {&first, &other, &rose, &inside, &shadowed})
    EXPECT_EQ(Bytes(files.GetImageFileName(c->Name)), Bytes(c->File)) << c->Name.toStdString();

  // What is no picture is refused with a reason and writes nothing.
  const QString text = outside + QStringLiteral("/dopis.png");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Vážená paní,");
  f.close();
  const int before = int(QDir(images).entryList(QDir::Files).size());
  for (const QString& bad : {text, outside + QStringLiteral("/neni.png")}) {
    const TChosenPicture refused = TakeChosenPicture(bad, folders);
    EXPECT_TRUE(refused.Name.isEmpty()) << bad.toStdString();
    EXPECT_FALSE(refused.Error.isEmpty()) << bad.toStdString();
  }
  EXPECT_EQ(int(QDir(images).entryList(QDir::Files).size()), before);
}

// A picture with more pixels than the program takes is not taken (its frame
// would stay blank) but named with its size; reduced, it comes in under its
// own name at the largest size within the limit, the file left as it was.
TEST(PictureImport, TooLargePictureIsRefusedWithItsSizeOrTakenReduced) {
  QTemporaryDir dir;
  const QString images = dir.filePath(QStringLiteral("data/Obrazky"));
  const TPictureFolders folders{images, QString(), dir.filePath(QStringLiteral("data"))};
  const QString huge = dir.filePath(QStringLiteral("sken/foto babičky.png"));
  QDir().mkpath(QFileInfo(huge).absolutePath());
  ASSERT_TRUE(WriteOversizedPng(huge));
  const TChosenPicture refused = TakeChosenPicture(huge, folders);
  EXPECT_TRUE(refused.Name.isEmpty());
  EXPECT_TRUE(refused.TooLarge);
  EXPECT_TRUE(refused.Error.contains(QStringLiteral("400 milionů bodů")))
      << refused.Error.toStdString();

  QImage scan(60, 40, QImage::Format_ARGB32);
  scan.fill(QColor(90, 60, 30));
  const QString big = dir.filePath(QStringLiteral("sken/sken (2).png"));
  ASSERT_TRUE(scan.save(big));
  const QByteArray before = Bytes(big);
  EXPECT_TRUE(TakeChosenPicture(big, folders, 600).TooLarge);
  const TChosenPicture reduced = TakeReducedPicture(big, folders, 600);
  ASSERT_EQ(reduced.Name, QStringLiteral("sken (2).png")) << reduced.Error.toStdString();
  EXPECT_TRUE(reduced.Copied);
  EXPECT_EQ(QFileInfo(reduced.File).absolutePath(), QFileInfo(images).absoluteFilePath());
  TBitmap32 taken;
  ASSERT_TRUE(ReadPictureFile(reduced.File, taken));
  EXPECT_EQ(taken.Size(), QSize(30, 20));
  EXPECT_EQ(taken.Pixel(10, 10), Color32(90, 60, 30));
  EXPECT_EQ(Bytes(big), before);
  // The header's promise broken: no picture comes in, the reason is named.
  const TChosenPicture failed = TakeReducedPicture(huge, folders);
  EXPECT_TRUE(failed.Name.isEmpty());
  EXPECT_FALSE(failed.Error.isEmpty());
}
