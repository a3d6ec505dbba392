// Renaming a picture inside saved documents: every kind of use (an item, the
// print-under picture, a stored picture value, a catalogue page), folders
// kept, placeholders and other names untouched, the backup, and the stop
// without any change when one document cannot be read.
#include "notice/picture_rename.h"

#include "catalog/kaleno_katalog.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "notice/stored_value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct TRenameFixture : ::testing::Test {
  QString Path(const char* aRelative) const { return dir.filePath(QString::fromUtf8(aRelative)); }
  QByteArray Read(const QString& aFile) const {
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A document whose one use of the picture is made by aUse.
  QString Document(const char* aName, const std::function<void(TKalenoDrawer&)>& aUse) {
    TKalenoDrawer d;
    aUse(d);
    const QString file = Path(aName);
    QDir().mkpath(QFileInfo(file).absolutePath());
    d.SaveToFile(file);
    return file;
  }
  static std::unique_ptr<TKalenoDrawer> Load(const QString& aFile) {
    auto d = std::make_unique<TKalenoDrawer>();
    EXPECT_TRUE(d->LoadFromFile(aFile));
    return d;
  }
  QTemporaryDir dir;
};

TEST_F(TRenameFixture, EveryKindOfUseIsRenamed) {
  const QString item = Document("root/item.kaleno", [](TKalenoDrawer& d) {
    d.Add<TImageObject>()->ImageName = QStringLiteral("Kvetiny\\RUZE.png");
    d.Add<TImageObject>()->ImageName = QStringLiteral("jina.png");
    d.Add<TImageObject>()->ImageName = QStringLiteral("%KATALOG.IMAGE01%ruze.png");
  });
  const QString under = Document("root/sub/under.kaleno", [](TKalenoDrawer& d) {
    d.fBackgroundImageName = QStringLiteral("ruze.png");
  });
  const QString value = Document("root/value.kaleno", [](TKalenoDrawer& d) {
    d.FStoredVariables << QStringLiteral("eHlavniObrazek=") +
                              EncodeStoredValue(QStringLiteral("/home/u/Obrázky/ruze.png"))
                       << QStringLiteral("UDAJE.JMENO=") + EncodeStoredValue(u"ruze.png");
  });
  const QString unrelated = Document("root/other.kaleno", [](TKalenoDrawer& d) {
    d.Add<TImageObject>()->ImageName = QStringLiteral("ruze.png.bak");
  });
  TKalenoDrawer page;
  page.Add<TImageObject>()->ImageName = QStringLiteral("ruze.png");
  const QString pageFile = Path("page.kaleno");
  page.SaveToFile(pageFile);
  TKalenoKatalog k;
  ASSERT_TRUE(k.AddPage()->LoadFromFile(pageFile));
  const QString katalog = Path("katalogy/vzory.katalog");
  QDir().mkpath(Path("katalogy"));
  ASSERT_TRUE(k.SaveToFile(katalog));
  const QByteArray unrelatedBefore = Read(unrelated);

  const TPictureRenamePlan plan = PlanPictureRename(
      {Path("root"), Path("katalogy")}, QStringLiteral("ruze.png"), QStringLiteral("ruze2.png"));
  ASSERT_TRUE(plan.Ok()) << plan.Reason.toStdString();
  EXPECT_EQ(plan.Documents.size(), 5);
  ASSERT_EQ(plan.Changes.size(), 4u);
  const TPictureRenameResult result = ApplyPictureRename(plan, Path("zaloha"));
  EXPECT_EQ(result.Changed.size(), 4);
  EXPECT_TRUE(result.Failed.isEmpty());
  EXPECT_EQ(QDir(Path("zaloha")).entryList(QDir::Files).size(), 4) << "one backup each";

  const auto a = Load(item);
  EXPECT_EQ(a->DrawList()[0]->ImageName, QStringLiteral("Kvetiny\\ruze2.png"));
  EXPECT_EQ(a->DrawList()[1]->ImageName, QStringLiteral("jina.png"));
  EXPECT_EQ(a->DrawList()[2]->ImageName, QStringLiteral("%KATALOG.IMAGE01%ruze.png"));
  EXPECT_EQ(Load(under)->fBackgroundImageName, QStringLiteral("ruze2.png"));
  const auto v = Load(value);
  EXPECT_EQ(DecodeStoredValue(v->FStoredVariables[0].section(u'=', 1)).value_or(QString()),
            QStringLiteral("/home/u/Obrázky/ruze2.png"));
  EXPECT_EQ(DecodeStoredValue(v->FStoredVariables[1].section(u'=', 1)).value_or(QString()),
            QStringLiteral("ruze.png"))
      << "not a picture field";
  EXPECT_EQ(Read(unrelated), unrelatedBefore);

  TKalenoKatalog after;
  ASSERT_TRUE(after.LoadFromFile(katalog));
  auto* p = dynamic_cast<TKalenoKatalogPage*>(after.Item(0));
  ASSERT_NE(p, nullptr);
  TKalenoDrawer pageAfter;
  ASSERT_TRUE(pageAfter.LoadFromString(QString::fromLatin1(p->PageData())) ||
              pageAfter.LoadFromString(QString::fromUtf8(p->PageData())));
  EXPECT_EQ(pageAfter.DrawList()[0]->ImageName, QStringLiteral("ruze2.png"));
}

TEST_F(TRenameFixture, AnUnreadableDocumentStopsEverything) {
  const QString good = Document("root/a.kaleno", [](TKalenoDrawer& d) {
    d.Add<TImageObject>()->ImageName = QStringLiteral("ruze.png");
  });
  const QByteArray before = Read(good);
  const struct {
    const char* what;
    std::function<QString()> make;
  } cases[] = {{"a document cut off",
                [&] {
                  QFile f(Path("root/z.kaleno"));
                  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                  f.write("<RuzozaIcon><Items");
                  return f.fileName();
                }},
               {"a picture value that cannot be decoded",
                [&] {
                  return Document("root/b.kaleno", [](TKalenoDrawer& d) {
                    d.FStoredVariables << QStringLiteral("eHlavniObrazek=%%%not encoded");
                  });
                }},
               {"a broken catalogue", [&] {
                  QFile f(Path("root/k.katalog"));
                  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                  f.write("<Kalatog><Items><Item Class=\"TKalenoKatalogPage\" Data=\"@@@\"/>");
                  return f.fileName();
                }}};
  for (const auto& c : cases) {
    const QString bad = QDir::cleanPath(c.make());
    const TPictureRenamePlan plan =
        PlanPictureRename({Path("root")}, QStringLiteral("ruze.png"), QStringLiteral("ruze2.png"));
    EXPECT_FALSE(plan.Ok()) << c.what;
    EXPECT_TRUE(plan.Changes.empty()) << c.what;
    EXPECT_EQ(plan.Unreadable, bad) << c.what;
    const TPictureRenameResult result = ApplyPictureRename(plan, Path("zaloha"));
    EXPECT_TRUE(result.Changed.isEmpty()) << c.what;
    EXPECT_EQ(Read(good), before) << c.what;
    EXPECT_FALSE(QFileInfo::exists(Path("zaloha"))) << c.what;
    QFile::remove(bad);
  }
}

} // namespace
