// The designs offered by the layer choosers: by layer and by the orientation
// of the paper, read from the bundled templates.
#include "notice/layer_designs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kTemplates = QStringLiteral(KALENO_SOURCE_DIR "/data/Template");

QStringList Names(const QStringList& aFiles) {
  QStringList names;
  for (const QString& f : aFiles) names << QFileInfo(f).completeBaseName();
  return names;
}

} // namespace

TEST(LayerDesigns, EachChooserOffersItsLayerForThePapersOrientation) {
  TLayerDesigns designs;
  struct TCase {
    int Layer;
    const char* Folder; // where the bundled designs of the layer live
  };
  for (const TCase c : {TCase{1, "Ramecky"}, TCase{2, "Styly"}, TCase{4, "Pozustali"}}) {
    for (const bool landscape : {false, true}) {
      const QStringList files = designs.Files(kTemplates, c.Layer, landscape);
      SCOPED_TRACE(testing::Message() << "layer " << c.Layer << (landscape ? " landscape" : ""));
      // At least three of each kind for each paper.
      EXPECT_GE(files.size(), 3);
      for (const QString& f : files) {
        EXPECT_TRUE(f.contains(QStringLiteral("/%1/").arg(QLatin1String(c.Folder))))
            << f.toStdString();
        // The bundled landscape designs say so in their names.
        EXPECT_EQ(QFileInfo(f).completeBaseName().endsWith(QStringLiteral(" na šířku")), landscape)
            << f.toStdString();
        EXPECT_EQ(designs.Design(f).Landscape, landscape) << f.toStdString();
      }
    }
  }
  EXPECT_TRUE(designs.Files(kTemplates, 0, false).isEmpty());
}

TEST(LayerDesigns, ASavedTemplateIsOfferedAtOnceAndABrokenFileNever) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TLayerDesigns designs;
  const QString frame = dir.filePath(QStringLiteral("Rámeček.kaleno"));
  ASSERT_TRUE(
      QFile::copy(kTemplates + QStringLiteral("/Ramecky/Rámeček jednoduchý.kaleno"), frame));
  QFile broken(dir.filePath(QStringLiteral("rozbitý.kaleno")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<RuzozaIcon innerWidth=\"2100\"><Item class=");
  broken.close();
  EXPECT_EQ(Names(designs.Files(dir.path(), 1, false)), QStringList{QStringLiteral("Rámeček")});
  EXPECT_TRUE(designs.Files(dir.path(), 1, true).isEmpty());

  // A landscape frame saved into a subfolder, then the upright one replaced by
  // a landscape one under the same name.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("moje")));
  ASSERT_TRUE(
      QFile::copy(kTemplates + QStringLiteral("/Ramecky/Rámeček dvojitá linka na šířku.kaleno"),
                  dir.filePath(QStringLiteral("moje/Široký.kaleno"))));
  ASSERT_TRUE(QFile::remove(frame));
  ASSERT_TRUE(QFile::copy(
      kTemplates + QStringLiteral("/Ramecky/Rámeček šedý dvojitý na šířku.kaleno"), frame));
  EXPECT_TRUE(designs.Files(dir.path(), 1, false).isEmpty());
  EXPECT_EQ(Names(designs.Files(dir.path(), 1, true)),
            (QStringList{QStringLiteral("Rámeček"), QStringLiteral("Široký")}));
}
