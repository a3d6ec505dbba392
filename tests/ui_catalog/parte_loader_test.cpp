// Icons of designs: the cache key (full path, size and time of change), an
// icon older than its design is never served, and the workers render what was
// asked for.
#include "notice/parte_loader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

QString Sample(int n) {
  return QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor%1.kaleno")
      .arg(n, 2, 10, QLatin1Char('0'));
}

class ParteLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    qputenv("KALENO_DATA_DIR", fDir.filePath("data").toUtf8());
    QDir().mkpath(fDir.filePath("a"));
    QDir().mkpath(fDir.filePath("b"));
  }
  // Removes any earlier file first, because QFile::copy does not overwrite.
  QString Copy(int aSample, const QString& aTo) {
    const QString to = fDir.filePath(aTo);
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(Sample(aSample), to));
    return to;
  }
  QTemporaryDir fDir;
};

TEST_F(ParteLoaderTest, CacheKeyTellsFoldersAndChangesApart) {
  const QString a = Copy(1, "a/navrh.kaleno");
  const QString b = Copy(2, "b/navrh.kaleno");
  // IconCacheFile names the cache file for a design's icon. The checks show that the full path
  // enters the name, that it repeats for an unchanged file, that a new modification time changes
  // it, and that a missing design gives an empty name.
  const QString keyA = TParteLoader::IconCacheFile(a);
  ASSERT_FALSE(keyA.isEmpty());
  EXPECT_NE(keyA, TParteLoader::IconCacheFile(b)) << "same name, other folder";
  EXPECT_EQ(keyA, TParteLoader::IconCacheFile(a));
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // Moving the modification time five seconds ahead changes the key without touching the contents.
  f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
  f.close();
  EXPECT_NE(TParteLoader::IconCacheFile(a), keyA) << "a changed design gets a new icon";
  EXPECT_TRUE(TParteLoader::IconCacheFile(fDir.filePath("a/chybi.kaleno")).isEmpty());
}

TEST_F(ParteLoaderTest, IconsAreRenderedOnceAndNeverOlderThanTheDesign) {
  const QString a = Copy(1, "a/navrh.kaleno");
  const QString b = Copy(3, "b/navrh.kaleno");
  std::atomic<int> ready{0};
  TParteLoader loader;
  loader.OnIconReady = [&](const QString&) { ++ready; };
  QImage icon;
  // Between BeginLoading and EndLoading, requests only queue: two misses, the repeated one counted
  // once. WaitIdle succeeds at once, and no icon is produced until EndLoading.
  loader.BeginLoading();
  EXPECT_FALSE(loader.LoadFilePreview(a, icon));
  EXPECT_FALSE(loader.LoadFilePreview(b, icon));
  EXPECT_FALSE(loader.LoadFilePreview(b, icon)); // asked twice, queued once
  EXPECT_EQ(loader.Waiting(), 2);
  ASSERT_TRUE(loader.WaitIdle(100)) << "no worker inside the loading bracket";
  EXPECT_EQ(ready, 0);
  loader.EndLoading();
  ASSERT_TRUE(loader.WaitIdle(60000));
  EXPECT_EQ(ready, 2);

  QImage iconA, iconB;
  // After the workers finish, both icons come from the cache at 212 by 300 pixels. They differ
  // although their files share a name.
  ASSERT_TRUE(loader.LoadFilePreview(a, iconA));
  ASSERT_TRUE(loader.LoadFilePreview(b, iconB));
  EXPECT_EQ(iconA.size(), QSize(212, 300));
  EXPECT_NE(iconA, iconB) << "two designs of one name keep their own icons";

  // An icon file older than its design is not served (and is rendered again).
  const QString cache = TParteLoader::IconCacheFile(a);
  QFile c(cache);
  ASSERT_TRUE(c.open(QIODevice::ReadWrite));
  // A cache file a minute older than its design is stale. The next request misses and renders
  // again, calling OnIconReady a third time.
  c.setFileTime(QFileInfo(a).lastModified().addSecs(-60), QFileDevice::FileModificationTime);
  c.close();
  EXPECT_FALSE(loader.LoadFilePreview(a, icon));
  ASSERT_TRUE(loader.WaitIdle(60000));
  EXPECT_TRUE(loader.LoadFilePreview(a, icon));
  EXPECT_EQ(ready, 3);
}

TEST_F(ParteLoaderTest, UnreadableDesignIsAnnouncedWithoutIcon) {
  const QString bad = fDir.filePath("a/spatny.kaleno");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<RuzozaIcon");
  f.close();
  std::atomic<int> ready{0};
  TParteLoader loader;
  loader.OnIconReady = [&](const QString&) { ++ready; };
  QImage icon;
  // A design that cannot be loaded still calls OnIconReady once, so a waiting view hears of it,
  // but no cache file is written.
  EXPECT_FALSE(loader.LoadFilePreview(bad, icon));
  ASSERT_TRUE(loader.WaitIdle(60000));
  EXPECT_EQ(ready, 1);
  EXPECT_FALSE(QFileInfo::exists(TParteLoader::IconCacheFile(bad)));
}

} // namespace
