// Pictures with more pixels than the program takes: the size from the header
// alone, the reason in Czech, the largest size within the limit, and the
// reduced reading of PNG (row by row, exact averages) and JPEG.
#include "../support/oversized_png.h"

#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/picture_reduce.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PictureReduce, LargestSizeWithinTheLimitKeepsTheProportions) {
  struct TCase {
    QSize Size;
    int64_t Max;
    QSize Expected;
  } cases[] = {
      {{20000, 20000}, 100'000'000, {10000, 10000}},
      {{4000, 3000}, 100'000'000, {4000, 3000}}, // fits: unchanged
      {{40, 20}, 200, {20, 10}},
      {{30001, 1}, 10000, {10000, 1}},
      {{12000, 9000}, 100'000'000, {11547, 8660}},
  };
  for (const TCase& c : cases) {
    const QSize got = ReducedPictureSize(c.Size, c.Max);
    EXPECT_EQ(got, c.Expected) << c.Size.width() << "x" << c.Size.height();
    EXPECT_LE(int64_t(got.width()) * got.height(), c.Max);
  }
}

TEST(PictureReduce, TooLargePictureIsNamedWithItsSizeFromTheHeader) {
  QTemporaryDir dir;
  const QString huge = dir.filePath(QStringLiteral("velká.png"));
  ASSERT_TRUE(WriteOversizedPng(huge));
  QSize size;
  EXPECT_TRUE(PictureFileTooLarge(huge, kMaxPicturePixels, &size));
  EXPECT_EQ(size, QSize(20000, 20000));
  const QString text = PictureReadProblemText(huge, QStringLiteral("velká.png"));
  for (const char* part : {"„velká.png“", "20", "400 milionů bodů", "nejvýše 100 milionů bodů"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " in " << text.toStdString();
  const QString question = ReducePictureQuestion(QStringLiteral("velká.png"), size);
  EXPECT_TRUE(question.contains(QStringLiteral("10\u00a0000 × 10\u00a0000")))
      << question.toStdString();

  const QString small = dir.filePath(QStringLiteral("malá.png"));
  ASSERT_TRUE(QImage(30, 20, QImage::Format_ARGB32).save(small));
  EXPECT_FALSE(PictureFileTooLarge(small, kMaxPicturePixels, &size));
  EXPECT_EQ(size, QSize(30, 20));
  const QString broken = dir.filePath(QStringLiteral("rozbitá.png"));
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  EXPECT_TRUE(PictureReadProblemText(broken, QStringLiteral("rozbitá.png"))
                  .contains(QStringLiteral("nelze načíst")));
  EXPECT_TRUE(PictureReadProblemText(dir.filePath(QStringLiteral("není.png")), QStringLiteral("x"))
                  .contains(QStringLiteral("neexistuje")));
  // The header's promise is not kept: the reduced reading fails, it does not crash.
  EXPECT_THROW(ReducePictureFile(huge, 1000), std::runtime_error);
}

// Every reduced pixel is the rounded average of the source pixels that fall
// into it; grey and RGBA files are read alike.
TEST(PictureReduce, PngIsReducedRowByRowToExactAverages) {
  QTemporaryDir dir;
  for (QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_ARGB32}) {
    QImage ramp(40, 20, format);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ramp.setPixel(x, y, qRgba(x * 6, x * 6, x * 6, 255));
    const QString file = dir.filePath(QStringLiteral("ramp%1.png").arg(int(format)));
    ASSERT_TRUE(ramp.save(file));
    const TRawPicture reduced = ReducePictureFile(file, 200);
    ASSERT_EQ(reduced.Width, 20);
    ASSERT_EQ(reduced.Height, 10);
    for (int x : {0, 7, 19}) {
      const uint32_t grey = uint32_t(12 * x + 3);
      EXPECT_EQ(reduced.Pixels[size_t(5 * 20 + x)], 0xFF000000u | grey * 0x010101u) << x;
    }
  }
}

TEST(PictureReduce, JpegIsDecodedAtAScaleWithinTheLimit) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("foto.jpg"));
  TBitmap32 photo(64, 48);
  photo.Clear(Color32(200, 100, 50));
  ASSERT_TRUE(SaveJPEG(photo, file, 95, 4096 * 1024, 0, 0));
  const TRawPicture half = ReducePictureFile(file, 32 * 24);
  EXPECT_EQ(QSize(half.Width, half.Height), QSize(32, 24));
  const TRawPicture tiny = ReducePictureFile(file, 20); // below the decoder's eighth
  EXPECT_LE(tiny.Width * tiny.Height, 20);
  const uint32_t p = tiny.Pixels[0];
  EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 4);
  EXPECT_NEAR(int((p >> 8) & 0xFF), 100, 4);
  EXPECT_NEAR(int(p & 0xFF), 50, 4);
}

} // namespace
