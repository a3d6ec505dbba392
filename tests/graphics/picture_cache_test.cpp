/*
 * Tests the cache of reduced picture copies. PictureCacheName puts the requested size, rounded up,
 * into a file name, and ReducedPictureSize decides how large a reduced copy is.
 * LoadPictureFileSized returns the reduced bitmap and leaves a copy in the temp folder, which
 * later loads read instead of the source. Cache files are only checked after thProcWait, which
 * TearDown also calls before the data folder is released. The fixture points KALENO_DATA_DIR into
 * a temporary folder, so cache and temp files are made inside it.
 */
#include "base/data_folders.h"
#include "base/job_queue.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/picture_cache.h"
#include "graphics/picture_io.h"
#include "graphics/png_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PictureCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fData.isValid());
    qputenv("KALENO_DATA_DIR", QDir(fData.path()).filePath("data").toUtf8());
    ClearFolderCaches();
  }
  void TearDown() override {
    thProcWait();
    qunsetenv("KALENO_DATA_DIR");
    ClearFolderCaches();
  }

  // A photograph-like JPEG of one colour in a folder of the temporary tree.
  QString WritePhoto(const QString& aRelativePath, QSize aSize, TColor32 aColor) {
    const QString path = QDir(fData.path()).filePath(aRelativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    TBitmap32 photo(aSize.width(), aSize.height());
    photo.Clear(aColor);
    EXPECT_TRUE(SaveJPEG(photo, path, 90, 4096 * 1024, 0, 0));
    return path;
  }

  // The middle pixel, well away from any edge; for 772 x 579 it is (386, 289).
  static TColor32 Centre(const TBitmap32& aBitmap) {
    return aBitmap.Pixel(aBitmap.Width() / 2, aBitmap.Height() / 2);
  }

  QTemporaryDir fData;
};

// Compares all four bytes, alpha included, and allows a difference of 6 in each, which is enough
// for JPEG loss on a one-colour picture.
bool Near(TColor32 a, TColor32 b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) return false;
  return true;
}

} // namespace

// Each side is rounded up to a multiple of 128: 300 becomes 384 and 200 becomes 256, 1 becomes
// 128, 128 stays 128, and 129 becomes 256. The suffix goes before the extension, and a dot in a
// folder name is not taken for one.
TEST(PictureCacheNameTest, RoundsSidesUpToStepsOf128) {
  const struct {
    const char* file;
    int w, h;
    const char* want;
  } cases[] = {
      {"ruze.jpg", 300, 200, "ruze-384x256.jpg"},
      {"a.png", 128, 1, "a-128x128.png"},
      {"a.png", 129, 129, "a-256x256.png"},
      {"C:\\obrazky\\ruze.jpg", 300, 200, "C:\\obrazky\\ruze-384x256.jpg"},
      {"slozka.v2/bez_pripony", 1, 1, "slozka.v2/bez_pripony-128x128"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PictureCacheName(c.file, c.w, c.h), QString(c.want)) << c.file;
}

// An empty QSize means no reduced copy is made. In the first case the grown width of 772 is kept,
// and the height follows the picture's 4:3 proportions: 772 * 3 / 4 = 579.
TEST(PictureCacheNameTest, ReducedSizeGrowsTheRequestAndNeverEnlarges) {
  const struct {
    QSize picture, request, want;
  } cases[] = {
      {{4000, 3000}, {300, 200}, {772, 579}}, // grown to 772 x 514 first
      {{3000, 4000}, {200, 300}, {579, 772}},
      {{640, 480}, {800, 600}, {}},  // smaller than asked: kept as it is
      {{4000, 3000}, {1, 200}, {}},  // degenerate request
      {{600, 3000}, {600, 100}, {}}, // the "reduced" copy would not be smaller
      {{500, 3000}, {600, 100}, {}}, // ... or even larger
      {{500, 400}, {2, 2}, {}},      // tiny requests grow by at least a pixel a step
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReducedPictureSize(c.picture, c.request), c.want)
        << c.picture.width() << "x" << c.picture.height() << " for " << c.request.width() << "x"
        << c.request.height();
  // Even a 2 x 2 request on a large picture gives a usable copy: valid, at least 512 high, and
  // still narrower than the source.
  const QSize tiny = ReducedPictureSize({4000, 3000}, {2, 2});
  EXPECT_TRUE(tiny.isValid());
  EXPECT_GE(tiny.height(), 512);
  EXPECT_LT(tiny.width(), 4000);
}

TEST_F(PictureCacheTest, SecondLoadReadsTheReducedCopy) {
  const QString photo = WritePhoto("fotky/velka.jpg", {1600, 1200}, 0xFF3060A0u);
  TBitmap32 bitmap;
  ASSERT_TRUE(LoadPictureFileSized(bitmap, photo, {300, 200}, false));
  // 1600 x 1200 has the same 4:3 proportions as the first case above, so the size is the same 772
  // x 579.
  EXPECT_EQ(bitmap.Size(), QSize(772, 579));
  EXPECT_TRUE(Near(Centre(bitmap), 0xFF3060A0u));
  thProcWait();
  const QString cacheFile = PictureCacheFile(photo, {300, 200}, false);
  ASSERT_TRUE(QFileInfo::exists(cacheFile));
  EXPECT_TRUE(cacheFile.startsWith(TempFolder()));
  // The name starts with the PictureCacheName form of the rounded request, followed by a further
  // part.
  EXPECT_TRUE(QFileInfo(cacheFile).fileName().startsWith("velka-384x256-"));

  // Put a recognisable picture in the cache's place: the next load must return it.
  TBitmap32 marker(772, 579);
  // The marker is saved losslessly under the cache file's name, so an exactly green centre proves
  // that the load read the cache and not the blue JPEG.
  marker.Clear(0xFF00FF00u);
  ASSERT_TRUE(SavePNG(cacheFile, marker, true));
  ASSERT_TRUE(LoadPictureFileSized(bitmap, photo, {300, 200}, false));
  EXPECT_EQ(Centre(bitmap), 0xFF00FF00u);
  // A picture smaller than the request is returned whole and not cached.
  const QString small = WritePhoto("fotky/mala.jpg", {640, 480}, 0xFF808080u);
  ASSERT_TRUE(LoadPictureFileSized(bitmap, small, {800, 600}, false));
  EXPECT_EQ(bitmap.Size(), QSize(640, 480));
  // Waiting first means that a pending background write would have had time to appear.
  thProcWait();
  EXPECT_FALSE(QFileInfo::exists(PictureCacheFile(small, {800, 600}, false)));
}

TEST_F(PictureCacheTest, SameNameInDifferentFoldersOrEditedGetsItsOwnCopy) {
  const QString red = WritePhoto("karta1/IMG_0001.JPG", {1600, 1200}, 0xFFC02020u);
  const QString blue = WritePhoto("karta2/IMG_0001.JPG", {1600, 1200}, 0xFF2020C0u);
  EXPECT_NE(PictureCacheFile(red, {300, 200}, false), PictureCacheFile(blue, {300, 200}, false));
  // The key differs by folder as well as by the last boolean argument.
  EXPECT_NE(PictureCacheFile(red, {300, 200}, false), PictureCacheFile(red, {300, 200}, true));
  for (int round = 0; round < 2; ++round) { // the second round reads the cached copies
    TBitmap32 bitmap;
    ASSERT_TRUE(LoadPictureFileSized(bitmap, red, {300, 200}, false));
    EXPECT_TRUE(Near(Centre(bitmap), 0xFFC02020u)) << round;
    ASSERT_TRUE(LoadPictureFileSized(bitmap, blue, {300, 200}, false));
    EXPECT_TRUE(Near(Centre(bitmap), 0xFF2020C0u)) << round;
    thProcWait();
  }
  // Edited in place (new content, same name, a later time): the old copy no longer applies.
  const QString before = PictureCacheFile(red, {300, 200}, false);
  WritePhoto("karta1/IMG_0001.JPG", {1600, 1000}, 0xFF20C020u);
  QFile touched(red);
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  // The time is moved a minute ahead, so the modification time surely differs from the first write
  // even if both happen within the same second.
  ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                  QFileDevice::FileModificationTime));
  touched.close();
  EXPECT_NE(PictureCacheFile(red, {300, 200}, false), before);
  TBitmap32 bitmap;
  ASSERT_TRUE(LoadPictureFileSized(bitmap, red, {300, 200}, false));
  EXPECT_TRUE(Near(Centre(bitmap), 0xFF20C020u));
}

// The damaged copy starts with a real PNG signature and then carries junk, so it fails only while
// decoding. The load must still give the full-size blue picture from the source, and afterwards
// the cache file reads again as a good 772 x 579 copy.
TEST_F(PictureCacheTest, DamagedCachedCopyFallsBackToTheSourceAndIsRewritten) {
  const QString photo = WritePhoto("fotky/velka.jpg", {1600, 1200}, 0xFF3060A0u);
  TBitmap32 bitmap;
  ASSERT_TRUE(LoadPictureFileSized(bitmap, photo, {300, 200}, false));
  thProcWait();
  const QString cacheFile = PictureCacheFile(photo, {300, 200}, false);
  {
    QFile file(cacheFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("\x89PNG\r\n\x1a\n and then nothing useful");
  }
  // Emptying the bitmap first makes the size and colour checks depend only on this load.
  bitmap.Delete();
  ASSERT_TRUE(LoadPictureFileSized(bitmap, photo, {300, 200}, false));
  EXPECT_EQ(bitmap.Size(), QSize(772, 579));
  EXPECT_TRUE(Near(Centre(bitmap), 0xFF3060A0u));
  thProcWait();
  TBitmap32 cached;
  ASSERT_TRUE(ReadPictureFile(cacheFile, cached));
  EXPECT_EQ(cached.Size(), QSize(772, 579));
}

TEST_F(PictureCacheTest, PlainLoadMakesWhiteTransparentExceptForTempFiles) {
  // Black line art on white paper, saved losslessly.
  TBitmap32 art(40, 40);
  // The black band covers columns 10 to 14: (12, 5) is on it and (30, 5) is on the paper.
  art.Clear(clWhite32);
  art.FillRect(QRect(10, 0, 5, 40), clBlack32);
  const QString path = QDir(fData.path()).filePath("kresba.png");
  ASSERT_TRUE(SavePNG(path, art, false));
  TBitmap32 bitmap;
  ASSERT_TRUE(LoadPictureFile(bitmap, path, false));
  // White becomes alpha 0 while its colour bits are kept; black stays opaque.
  EXPECT_EQ(bitmap.Pixel(30, 5), 0x00FFFFFFu);
  EXPECT_EQ(bitmap.Pixel(12, 5), 0xFF000000u);

  const QString inTemp = TempFile(u"kresba.png");
  ASSERT_TRUE(QFile::copy(path, inTemp));
  // The copy lies in the temp folder and is loaded with the flag set, and there white stays
  // opaque.
  ASSERT_TRUE(LoadPictureFile(bitmap, inTemp, true));
  EXPECT_EQ(bitmap.Pixel(30, 5), 0xFFFFFFFFu);

  EXPECT_FALSE(LoadPictureFile(bitmap, QDir(fData.path()).filePath("neni.png"), false));
  // A failed load leaves the bitmap empty.
  EXPECT_TRUE(bitmap.Empty());
  // The fourth argument is a pixel limit one below 40 * 40, so the same file is refused.
  EXPECT_FALSE(LoadPictureFile(bitmap, path, false, 40 * 40 - 1));
}
