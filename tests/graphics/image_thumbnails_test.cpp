// Thumbnails of the image browser: the cache key follows the picture's path,
// size and time; broken cache files and unreadable pictures; the size.
#include "base/data_folders.h"
#include "graphics/bitmap32.h"
#include "graphics/image_thumbnails.h"
#include "graphics/jpeg_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class ImageThumbnailsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    qputenv("KALENO_DATA_DIR", QDir(fDir.path()).filePath("data").toUtf8());
    ClearFolderCaches();
  }
  void TearDown() override {
    qunsetenv("KALENO_DATA_DIR");
    ClearFolderCaches();
  }
  QString Photo(const char* aName, QSize aSize, TColor32 aColor = 0xFF3060C0) {
    const QString path = QDir(fDir.path()).filePath(QString::fromUtf8(aName));
    QDir().mkpath(QFileInfo(path).absolutePath());
    TBitmap32 photo(aSize.width(), aSize.height());
    photo.Clear(aColor);
    EXPECT_TRUE(SaveJPEG(photo, path, 90, 4096 * 1024, 0, 0));
    return path;
  }
  QTemporaryDir fDir;
};

TEST_F(ImageThumbnailsTest, CacheFileFollowsPathSizeAndTime) {
  const QString a = Photo("a/foto.jpg", {300, 200});
  const QString b = Photo("b/foto.jpg", {300, 200});
  const QString keyA = ImageThumbnailFile(a);
  ASSERT_FALSE(keyA.isEmpty());
  EXPECT_EQ(keyA, ImageThumbnailFile(a));
  EXPECT_NE(keyA, ImageThumbnailFile(b)) << "same name in another folder";

  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  const QDateTime time = QFileInfo(a).lastModified();
  f.setFileTime(time.addSecs(60), QFileDevice::FileModificationTime);
  f.close();
  const QString touched = ImageThumbnailFile(a);
  EXPECT_NE(keyA, touched) << "a newer time is a new thumbnail";

  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("x");
  f.close();
  QFile g(a);
  ASSERT_TRUE(g.open(QIODevice::ReadWrite));
  g.setFileTime(time.addSecs(60), QFileDevice::FileModificationTime);
  g.close();
  EXPECT_NE(touched, ImageThumbnailFile(a)) << "the same time, another size";
  EXPECT_TRUE(ImageThumbnailFile(QDir(fDir.path()).filePath("missing.jpg")).isEmpty());
}

TEST_F(ImageThumbnailsTest, SizesAndUnreadablePictures) {
  EXPECT_EQ(ImageThumbnailSize({3000, 2000}), QSize(160, 107));
  EXPECT_EQ(ImageThumbnailSize({2000, 3000}), QSize(107, 160));
  EXPECT_EQ(ImageThumbnailSize({5000, 10}), QSize(160, 1));
  EXPECT_EQ(MakeImageThumbnail(Photo("big.jpg", {3000, 2000})).size(), QSize(160, 107));
  EXPECT_EQ(MakeImageThumbnail(Photo("small.jpg", {40, 80})).size(), QSize(80, 160));

  const QString broken = QDir(fDir.path()).filePath("broken.jpg");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xFF\xD8\xFF not really");
  f.close();
  const QImage placeholder = MakeImageThumbnail(broken);
  EXPECT_EQ(placeholder.size(), QSize(96, 128));
  EXPECT_EQ(placeholder.pixel(10, 10), kUnreadableThumbnailColor);
}

TEST_F(ImageThumbnailsTest, LoaderFillsTheCacheAndReplacesABrokenCacheFile) {
  const QString photo = Photo("foto.jpg", {600, 400}, 0xFF20C040);
  TImageThumbnails thumbnails;
  QImage image;
  EXPECT_FALSE(thumbnails.Load(photo, image)) << "cold cache: queued";
  ASSERT_TRUE(thumbnails.Queue().WaitIdle(10000));
  ASSERT_TRUE(thumbnails.Load(photo, image));
  EXPECT_EQ(image.size(), QSize(160, 107));
  EXPECT_NEAR(qGreen(image.pixel(80, 50)), 0xC0, 8);

  // A damaged cache file is deleted and made again, never shown: garbage, a
  // file cut short, and one with a changed pixel but a whole header.
  const QString cacheFile = ImageThumbnailFile(photo);
  const auto cut = [](QByteArray aData) { return aData.left(aData.size() - 7); };
  const auto flip = [](QByteArray aData) {
    aData[aData.size() / 2] = char(aData[aData.size() / 2] ^ 0x10);
    return aData;
  };
  const std::vector<std::function<QByteArray(QByteArray)>> damages = {
      [](QByteArray) { return QByteArray("damaged"); }, cut, flip};
  for (size_t i = 0; i < damages.size(); ++i) {
    QFile cache(cacheFile);
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    const QByteArray whole = cache.readAll();
    cache.close();
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cache.write(damages[i](whole));
    cache.close();
    EXPECT_FALSE(thumbnails.Load(photo, image)) << "damage " << i;
    ASSERT_TRUE(thumbnails.Queue().WaitIdle(10000));
    ASSERT_TRUE(thumbnails.Load(photo, image)) << "damage " << i;
    EXPECT_EQ(image.size(), QSize(160, 107));
    EXPECT_NEAR(qGreen(image.pixel(80, 50)), 0xC0, 8);
  }
  // Nothing half-written is left in the cache folder.
  for (const QString& name : QDir(ImageThumbnailFolder()).entryList(QDir::Files))
    EXPECT_TRUE(name.endsWith(QStringLiteral(".thumb"))) << name.toStdString();
}

} // namespace
