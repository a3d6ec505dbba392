/*
 * Tests the picture codecs: exact PNG round trips, JPEG round trips within a tolerance, reading by
 * content rather than by file name, pixel limits checked from the header, corrupt input, and the
 * JPEG writer's quality steps, scaling and flattening. The helpers build a picture with gradients
 * and every alpha value, measure the mean colour difference, and encode a bitmap as PNG, JPEG or
 * BMP. Every decoded bitmap is compared with the one it was made from. DecodePicture and VerifyPNG
 * throw on bad or oversized data, while ReadPictureFile and LoadPNG return false.
 */
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"
#include "graphics/jpeg_io.h"
#include "graphics/picture_io.h"
#include "graphics/png_io.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

// A picture with structure (gradients, a sharp edge) and every kind of alpha,
// including fully transparent pixels that still carry a colour.
TBitmap32 TestPicture(int aWidth, int aHeight, bool bAlpha) {
  // Red rises across the width and green down the height, and blue is 40 on the left half and 220
  // on the right. Alpha is (7x + 13y) mod 256, so (0, 0) is fully transparent yet has the colour
  // blue 40. std::max keeps a width or height of 1 from dividing by zero.
  TBitmap32 bitmap(aWidth, aHeight);
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) {
      const auto r = uint8_t(x * 255 / std::max(1, aWidth - 1));
      const auto g = uint8_t(y * 255 / std::max(1, aHeight - 1));
      const auto b = uint8_t(x < aWidth / 2 ? 40 : 220);
      const auto a = bAlpha ? uint8_t((x * 7 + y * 13) % 256) : uint8_t(255);
      bitmap.SetPixel(x, y, Color32(r, g, b, a));
    }
  return bitmap;
}

// Mean absolute difference of the colour channels: small for a faithful lossy copy,
// large for swapped channels, a shifted picture or lost rows.
double MeanChannelDifference(const TBitmap32& a, const TBitmap32& b) {
  // Only the low 24 bits are compared, so alpha is ignored. b is read at every pixel of a, so it
  // must be at least as large.
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int shift = 0; shift < 24; shift += 8)
        sum +=
            std::abs(int((a.Pixel(x, y) >> shift) & 0xFF) - int((b.Pixel(x, y) >> shift) & 0xFF));
  return sum / (3.0 * a.Width() * a.Height());
}

QByteArray Encoded(const TBitmap32& aBitmap, const char* aFormat) {
  if (QByteArray(aFormat) == "png")
    return EncodePNG(aBitmap.Bits(), aBitmap.Width(), aBitmap.Height(), aBitmap.Width(), true);
  if (QByteArray(aFormat) == "jpeg")
    return EncodeJPEG(aBitmap.Bits(), aBitmap.Width(), aBitmap.Height(), aBitmap.Width(), 90);
  // The BMP is written by Qt after conversion to RGB32, which drops alpha; the tests that use it
  // pass opaque pictures.
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  aBitmap.Image().convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
  return bmp;
}

void WriteFile(const QString& aPath, const QByteArray& aData) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aData);
}

} // namespace

TEST(PngCodecTest, RoundTripKeepsColourAndAlphaExactly) {
  const TBitmap32 original = TestPicture(37, 23, true);
  QByteArray png;
  // The PNG keeps alpha, and even the colour of fully transparent pixels must come back bit for
  // bit.
  ASSERT_TRUE(BitmapToPNG(png, original, true));
  TBitmap32 loaded;
  ASSERT_TRUE(PNGToBitmap(png, loaded));
  ASSERT_EQ(loaded.Size(), original.Size());
  for (int y = 0; y < original.Height(); ++y)
    for (int x = 0; x < original.Width(); ++x)
      ASSERT_EQ(loaded.Pixel(x, y), original.Pixel(x, y)) << x << "," << y;
  // A loaded PNG gets opaque white as its outer colour.
  EXPECT_EQ(loaded.OuterColor(), 0xFFFFFFFFu);
}

TEST(PngCodecTest, WithoutAlphaWritesOpaqueColour) {
  const TBitmap32 original = TestPicture(16, 9, true);
  TBitmap32 loaded;
  // With alpha off, each pixel is the original with its alpha forced to 0xFF.
  ASSERT_TRUE(PNGToBitmap(EncodePNG(original.Bits(), 16, 9, 16, false), loaded));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(loaded.Pixel(x, y), original.Pixel(x, y) | 0xFF000000u);
}

TEST(PngCodecTest, ReadsPalettedAndGreyPngsWrittenByOthers) {
  // Qt writes these colour types; the reader must expand them to ARGB words.
  QImage grey(5, 4, QImage::Format_Grayscale8);
  grey.fill(0x80);
  QImage indexed(5, 4, QImage::Format_Indexed8);
  indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 0)});
  indexed.fill(1);
  indexed.setPixel(0, 0, 0);
  // Pixel 7 is (2, 1) in a 5-wide picture. The grey 0x80 expands to opaque 0x808080. In the
  // indexed picture, index 0 (opaque red) is only at the corner, and index 1 (blue with alpha 0)
  // is everywhere else.
  for (const auto& [image, corner, other] : {std::tuple{grey, 0xFF808080u, 0xFF808080u},
                                             std::tuple{indexed, 0xFFFF0000u, 0x000000FFu}}) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const TRawPicture picture = DecodePNG(png);
    ASSERT_EQ(picture.Width, 5);
    EXPECT_EQ(picture.Pixels[0], corner);
    EXPECT_EQ(picture.Pixels[7], other);
  }
}

TEST(JpegCodecTest, RoundTripStaysWithinTolerance) {
  const TBitmap32 original = TestPicture(64, 48, false);
  // Quality 95 keeps the mean difference below 2, and JPEG has no alpha, so every decoded pixel is
  // opaque.
  const TRawPicture decoded =
      DecodeJPEG(EncodeJPEG(original.Bits(), 64, 48, 64, 95), kMaxPicturePixels);
  TBitmap32 loaded;
  RawPictureToBitmap(decoded, loaded);
  ASSERT_EQ(loaded.Size(), original.Size());
  EXPECT_LT(MeanChannelDifference(loaded, original), 2.0);
  for (TColor32 pixel : decoded.Pixels) ASSERT_EQ(pixel >> 24, 0xFFu);
  // A lower quality gives a smaller file.
  EXPECT_LT(EncodeJPEG(original.Bits(), 64, 48, 64, 30).size(),
            EncodeJPEG(original.Bits(), 64, 48, 64, 95).size());
}

TEST(PictureReaderTest, RecognisesFormatsByContent) {
  QTemporaryDir dir;
  const TBitmap32 picture = TestPicture(20, 10, false);
  // The names lie about the content; the content decides.
  const struct {
    const char* name;
    const char* format;
    // The JPEG is allowed a mean difference of 8. PNG and BMP must be exact, since the picture is
    // opaque and BMP's loss of alpha removes nothing.
    double tolerance;
  } cases[] = {{"jpeg_inside.png", "jpeg", 8.0},
               {"png_inside.jpg", "png", 0},
               {"bmp_inside.jpeg", "bmp", 0}};
  for (const auto& c : cases) {
    const QString path = dir.filePath(c.name);
    WriteFile(path, Encoded(picture, c.format));
    TBitmap32 loaded;
    QString error;
    ASSERT_TRUE(ReadPictureFile(path, loaded, kMaxPicturePixels, &error))
        << c.name << error.toStdString();
    ASSERT_EQ(loaded.Size(), picture.Size()) << c.name;
    EXPECT_LE(MeanChannelDifference(loaded, picture), c.tolerance) << c.name;
  }
}

TEST(PictureReaderTest, RefusesPicturesAboveThePixelLimitBeforeDecoding) {
  const TBitmap32 picture = TestPicture(40, 30, false); // 1200 pixels
  for (const char* format : {"png", "jpeg", "bmp"}) {
    const QByteArray data = Encoded(picture, format);
    // The limit is inclusive: exactly 1200 pixels decode, 1199 throw PictureTooLargeError.
    EXPECT_NO_THROW(DecodePicture(data, 1200)) << format;
    EXPECT_THROW(DecodePicture(data, 1199), PictureTooLargeError) << format;
  }
  // A forged PNG header announcing 60000 x 60000 pixels must fail on the header alone.
  QByteArray forged = Encoded(TestPicture(1, 1, false), "png");
  const uchar huge[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
  // In the PNG layout, bytes 16 to 23 are the IHDR width and height, big-endian. Changing them
  // also breaks that chunk's CRC, so any exception is accepted.
  forged.replace(16, 8, reinterpret_cast<const char*>(huge), 8);
  EXPECT_ANY_THROW(DecodePicture(forged));
  // BMP sides stay below 15000 pixels whatever the pixel limit.
  QByteArray bmp = Encoded(TestPicture(2, 2, false), "bmp");
  const qint32 wide = 15000;
  // Offset 18 is the width field of the BMP info header, read as a little-endian 32-bit value.
  bmp.replace(18, 4, reinterpret_cast<const char*>(&wide), 4);
  EXPECT_THROW(DecodePicture(bmp), PictureTooLargeError);
}

TEST(PictureReaderTest, CorruptDataFailsCleanly) {
  const TBitmap32 picture = TestPicture(30, 20, false);
  const QByteArray png = Encoded(picture, "png");
  const QByteArray jpeg = Encoded(picture, "jpeg");
  QByteArray pngBadChunk = png;
  pngBadChunk[40] = char(pngBadChunk[40] ^ 0x55); // breaks a CRC
  QByteArray jpegGarbage = jpeg.left(20);
  // The first 20 real JPEG bytes are followed by random bytes up to the original length. The fixed
  // seed makes the data the same on every run.
  std::mt19937 random(7);
  while (jpegGarbage.size() < jpeg.size()) jpegGarbage.append(char(random()));
  const struct {
    const char* what;
    QByteArray data;
  } cases[] = {
      {"empty", QByteArray()},
      {"text", QByteArray("this is no picture at all, just some text")},
      {"png signature only", png.left(8)},
      {"png cut in the header", png.left(20)},
      {"png cut in the data", png.left(png.size() / 2)},
      {"png with a broken chunk", pngBadChunk},
      {"jpeg start only", jpeg.left(3)},
      {"jpeg with garbage after the start", jpegGarbage},
      {"bmp header only", Encoded(picture, "bmp").left(30)},
  };
  for (const auto& c : cases) EXPECT_ANY_THROW(DecodePicture(c.data)) << c.what;
  // Checking a PNG without keeping its pixels finds the same damage.
  for (const auto& c : cases)
    if (QByteArray(c.what).startsWith("png")) EXPECT_ANY_THROW(VerifyPNG(c.data)) << c.what;
  EXPECT_NO_THROW(VerifyPNG(png));
  // VerifyPNG takes its own pixel limit: 30 x 20 = 600, so a limit of 599 refuses the file.
  EXPECT_THROW(VerifyPNG(png, 30 * 20 - 1), PictureTooLargeError);

  QTemporaryDir dir;
  const QString path = dir.filePath("broken.png");
  WriteFile(path, png.left(png.size() / 2));
  // The bitmap starts non-empty, which proves that a failed read empties it.
  TBitmap32 bitmap = TestPicture(3, 3, false);
  EXPECT_FALSE(ReadPictureFile(path, bitmap));
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_FALSE(LoadPNG(dir.filePath("missing.png"), bitmap));
}

TEST(JpegWriterTest, LowersQualityInStepsOfTwentyUntilBelowTheBound) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.jpg");
  // Noise compresses badly, so every step is needed and the last one is kept.
  TBitmap32 noise(300, 300);
  std::mt19937 random(1);
  for (int i = 0; i < 300 * 300; ++i) noise.Bits()[i] = random() | 0xFF000000u;
  auto sizeAt = [&](int aQuality) {
    return EncodeJPEG(noise.Bits(), 300, 300, 300, aQuality).size();
  };
  // Receives the byte count of the final attempt, which must equal the file's size.
  qint64 written = 0;
  // The quality falls in steps of 20 while the result exceeds the bound, and it stops at 30
  // because 10 is not tried.
  ASSERT_TRUE(SaveJPEG(noise, path, 90, 1, 0, 0, &written)); // bound 1024 bytes
  EXPECT_EQ(written, sizeAt(30));                            // 90, 70, 50, 30
  EXPECT_EQ(QFileInfo(path).size(), written);
  ASSERT_TRUE(SaveJPEG(noise, path, 80, 1, 0, 0, &written));
  EXPECT_EQ(written, sizeAt(40)); // 80, 60, 40
  // A bound the first attempt meets keeps the given quality.
  ASSERT_TRUE(SaveJPEG(noise, path, 90, 4000, 0, 0, &written));
  EXPECT_EQ(written, sizeAt(90));
  // A low quality asked for is still written once.
  ASSERT_TRUE(SaveJPEG(noise, path, 10, 1, 0, 0, &written));
  EXPECT_EQ(written, sizeAt(10));
}

TEST(JpegWriterTest, BoundsSizesAndFlattensTransparencyOverWhite) {
  // The bound argument is read as kilobytes when small (500) and as bytes when large (5000), and 0
  // gives 65535.
  EXPECT_EQ(JPEGByteBound(500), 500 * 1024);
  EXPECT_EQ(JPEGByteBound(5000), 5000);
  EXPECT_EQ(JPEGByteBound(0), 65535);
  EXPECT_EQ(JPEGOutputSize(QSize(2100, 2970), 1485, 1050), QSize(991, 1402));
  // A second argument of zero keeps the original size.
  EXPECT_EQ(JPEGOutputSize(QSize(2100, 2970), 0, 1050), QSize(2100, 2970));

  QTemporaryDir dir;
  const QString path = dir.filePath("page.jpg");
  TBitmap32 page(200, 100);
  page.Clear(clTransparent32); // transparent black
  page.FillRect(QRect(0, 0, 100, 100), 0xFF0000FFu);
  // Only the left half is opaque blue; the transparent right half must come out white, not black.
  ASSERT_TRUE(SaveJPEG(page, path, 90, 500, 50, 50));
  TBitmap32 loaded;
  ASSERT_TRUE(ReadPictureFile(path, loaded));
  EXPECT_EQ(loaded.Size(), QSize(48, 25)); // 200 x 100 shrunk by 0.92 until 50 wide
  EXPECT_LE(ColorDistance(loaded.Pixel(5, 10), 0xFF0000FFu), 8);
  EXPECT_LE(ColorDistance(loaded.Pixel(40, 10), 0xFFFFFFFFu), 8);
}

TEST(JpegWriterTest, RefusesEmptyPicturesAndTargetsThatCannotBeReplaced) {
  QTemporaryDir dir;
  // An empty bitmap and a folder in the file's place both throw, but a missing parent folder only
  // returns false.
  EXPECT_THROW(SaveJPEG(TBitmap32(), dir.filePath("x.jpg"), 90, 500, 0, 0), std::runtime_error);
  // A folder where the file should be cannot be replaced by it.
  QDir(dir.path()).mkdir("taken.jpg");
  EXPECT_THROW(SaveJPEG(TestPicture(4, 4, false), dir.filePath("taken.jpg"), 90, 500, 0, 0),
               std::runtime_error);
  EXPECT_FALSE(
      SaveJPEG(TestPicture(4, 4, false), dir.filePath("no/such/folder.jpg"), 90, 500, 0, 0));
}
