// Pictures that come inside a document: where they go, what a stored name may
// not do, and that nothing on disk is overwritten.
#include "notice/picture_import.h"

#include "graphics/bitmap32.h"
#include "graphics/picture_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
  EXPECT_EQ(SaveImportedPicture(QStringLiteral("a.png"), picture, data, images),
            TPictureImport::Refused);
  ASSERT_TRUE(QDir().mkpath(images));
  for (const char* name : {"a.png", "b.jpg", "c.bmp", "EDIT3.png"}) {
    QString target;
    ASSERT_EQ(SaveImportedPicture(QString::fromLatin1(name), picture, data, images, &target),
              TPictureImport::Saved)
        << name;
    TBitmap32 back;
    ASSERT_TRUE(ReadPictureFile(target, back)) << name;
    EXPECT_EQ(back.Width(), 8);
    EXPECT_EQ(back.Height(), 6);
  }
  EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/EDIT3.png")));

  // A file already there stays as it is.
  const QString existing = images + QStringLiteral("/Import/d.png");
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("mine");
  f.close();
  EXPECT_EQ(SaveImportedPicture(QStringLiteral("d.png"), picture, data, images),
            TPictureImport::Exists);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("mine"));
}
