// The pictures that ship in data/Images must print well on a white sheet and be
// found by their file name alone, as the editor looks pictures up.

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(BundledPictures, TransparentDarkAndUniquelyNamed) {
  const QString folder = QStringLiteral(KALENO_SOURCE_DIR "/data/Images");
  QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
  QSet<QString> names;
  int count = 0;
  while (it.hasNext()) {
    const QFileInfo file(it.next());
    SCOPED_TRACE(file.filePath().toStdString());
    ++count;
    EXPECT_FALSE(names.contains(file.fileName().toLower())) << "the name is taken twice";
    names.insert(file.fileName().toLower());
    EXPECT_LT(file.size(), 200 * 1024);

    QImage image(file.filePath());
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(std::max(image.width(), image.height()), 600);
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
      EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();

    // Enough ink to be seen, but a background stays transparent.
    int opaque = 0, light = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (qAlpha(pixel) < 200) continue;
        ++opaque;
        if (qGray(pixel) > 200) ++light;
      }
    EXPECT_GT(opaque, w * h / 50);
    EXPECT_LT(opaque, w * h * 3 / 4);
    EXPECT_LT(light, opaque / 10) << "the drawing is meant to be dark";
  }
  EXPECT_GE(count, 24);
}

} // namespace
