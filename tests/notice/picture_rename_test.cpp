// Renaming a picture inside saved documents: every kind of use (an item, the
// print-under picture, a stored picture value, a catalogue page), folders
// kept, placeholders and other names untouched, the backup, and the stop
// without any change when one document cannot be read; only the uses of that
// very file are renamed, never those of another file of the same name.
#include "notice/picture_rename.h"

#include "catalog/kaleno_katalog.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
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
  // Every path a test builds goes under this fixture's own temporary folder, so each test starts
  // from an empty tree that is removed when it ends.
  QString Path(const char* aRelative) const { return dir.filePath(QString::fromUtf8(aRelative)); }
  QByteArray Read(const QString& aFile) const {
    QFile f(aFile);
    // A file that cannot be opened reads as an empty byte array, so a before-and-after comparison
    // never throws.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A document whose one use of the picture is made by aUse.
  QString Document(const char* aName, const std::function<void(TKalenoDrawer&)>& aUse) {
    TKalenoDrawer d;
    aUse(d);
    const QString file = Path(aName);
    // Names such as "root/sub/under.kaleno" carry subfolders, which must exist before the document
    // can be saved into them.
    QDir().mkpath(QFileInfo(file).absolutePath());
    d.SaveAllToFile(file); // with the pictures it embeds
    return file;
  }
  // A PNG of one colour.
  QString Picture(const char* aName, TColor32 aColor) {
    const QString file = Path(aName);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The size is arbitrary, but the single colour lets a test tell two files of the same name
    // apart by one pixel.
    TBitmap32 b(12, 8);
    b.Clear(aColor);
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
    // returning void.
    EXPECT_TRUE(SavePNG(file, b, true));
    return file;
  }
  static std::unique_ptr<TKalenoDrawer> Load(const QString& aFile) {
    auto d = std::make_unique<TKalenoDrawer>();
    // A failed load is recorded but the drawer is still returned, so the caller's later checks run
    // against whatever was read.
    EXPECT_TRUE(d->LoadFromFile(aFile));
    return d;
  }
  QTemporaryDir dir;
};

TEST_F(TRenameFixture, EveryKindOfUseIsRenamed) {
  // The picture to rename lives in "obrazky", which is passed as a picture folder, so a bare
  // "ruze.png" in a document resolves to it.
  const QString ruze = Picture("obrazky/ruze.png", clRed32);
  const QString item = Document("root/item.kaleno", [](TKalenoDrawer& d) {
    // The stored name differs in case and has a folder prefix; the expected result
    // "Kvetiny\\ruze2.png" keeps the prefix and replaces only the file part with the new name as
    // given.
    d.Add<TImageObject>()->ImageName = QStringLiteral("Kvetiny\\RUZE.png");
    d.Add<TImageObject>()->ImageName = QStringLiteral("jina.png");
    // A name behind a catalogue placeholder is expected back unchanged.
    d.Add<TImageObject>()->ImageName = QStringLiteral("%KATALOG.IMAGE01%ruze.png");
  });
  const QString under = Document("root/sub/under.kaleno", [](TKalenoDrawer& d) {
    // This document sits one folder deeper, so the plan must descend into subfolders of each root.
    d.fBackgroundImageName = QStringLiteral("ruze.png");
  });
  const QString value = Document("root/value.kaleno", [](TKalenoDrawer& d) {
    // Stored values are "code=encoded value"; the picture field's absolute path is expected
    // renamed with its folder kept, while the same text under UDAJE.JMENO is left alone.
    d.FStoredVariables << QStringLiteral("eHlavniObrazek=") +
                              EncodeStoredValue(QStringLiteral("/home/u/Obrázky/ruze.png"))
                       << QStringLiteral("UDAJE.JMENO=") + EncodeStoredValue(u"ruze.png");
  });
  const QString unrelated = Document("root/other.kaleno", [](TKalenoDrawer& d) {
    // This name only begins with the picture's name; the file must stay byte for byte the same.
    d.Add<TImageObject>()->ImageName = QStringLiteral("ruze.png.bak");
  });
  TKalenoDrawer page;
  page.Add<TImageObject>()->ImageName = QStringLiteral("ruze.png");
  const QString pageFile = Path("page.kaleno");
  // The page is saved outside both roots and reaches the plan only inside the catalogue, so the
  // catalogue is the one document that carries it.
  page.SaveToFile(pageFile);
  TKalenoKatalog k;
  ASSERT_TRUE(k.AddPage()->LoadFromFile(pageFile));
  const QString katalog = Path("katalogy/vzory.katalog");
  QDir().mkpath(Path("katalogy"));
  // The plan's five documents are item, under, value and other under "root", plus this catalogue.
  // Four of them change: every one except "other".
  ASSERT_TRUE(k.SaveToFile(katalog));
  const QByteArray unrelatedBefore = Read(unrelated);

  const TPictureRenamePlan plan = PlanPictureRename({Path("root"), Path("katalogy")}, ruze,
                                                    QStringLiteral("ruze2.png"), {Path("obrazky")});
  ASSERT_TRUE(plan.Ok()) << plan.Reason.toStdString();
  EXPECT_EQ(plan.Documents.size(), 5);
  ASSERT_EQ(plan.Changes.size(), 4u);
  // The backup folder gets one copy of each changed document, which the directory count of 4
  // checks.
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
  // The cast fails and the test stops if the first item read back is not a catalogue page.
  auto* p = dynamic_cast<TKalenoKatalogPage*>(after.Item(0));
  ASSERT_NE(p, nullptr);
  TKalenoDrawer pageAfter;
  // Either decoding of the page's stored bytes is accepted, so the check does not depend on which
  // text encoding the catalogue used.
  ASSERT_TRUE(pageAfter.LoadFromString(QString::fromLatin1(p->PageData())) ||
              pageAfter.LoadFromString(QString::fromUtf8(p->PageData())));
  EXPECT_EQ(pageAfter.DrawList()[0]->ImageName, QStringLiteral("ruze2.png"));
}

TEST_F(TRenameFixture, AnUnreadableDocumentStopsEverything) {
  const QString good = Document("root/a.kaleno", [](TKalenoDrawer& d) {
    d.Add<TImageObject>()->ImageName = QStringLiteral("ruze.png");
  });
  const QByteArray before = Read(good);
  // Each case writes one document that cannot be read, next to the readable one, and returns its
  // path.
  const struct {
    const char* what;
    std::function<QString()> make;
  } cases[] = {{"a document cut off",
                [&] {
                  QFile f(Path("root/z.kaleno"));
                  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                  // An XML fragment cut off before any element is closed.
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
                  // A catalogue page whose data is "@@@" and whose root element is never closed.
                  f.write("<Kalatog><Items><Item Class=\"TKalenoKatalogPage\" Data=\"@@@\"/>");
                  return f.fileName();
                }}};
  const QString ruze = Picture("obrazky/ruze.png", clRed32);
  for (const auto& c : cases) {
    // The path is normalised so it can be compared with the normalised path the plan reports in
    // Unreadable.
    const QString bad = QDir::cleanPath(c.make());
    const TPictureRenamePlan plan =
        PlanPictureRename({Path("root")}, ruze, QStringLiteral("ruze2.png"), {Path("obrazky")});
    EXPECT_FALSE(plan.Ok()) << c.what;
    EXPECT_TRUE(plan.Changes.empty()) << c.what;
    EXPECT_EQ(plan.Unreadable, bad) << c.what;
    // Applying a plan that failed must change nothing and must not even create the backup folder.
    const TPictureRenameResult result = ApplyPictureRename(plan, Path("zaloha"));
    EXPECT_TRUE(result.Changed.isEmpty()) << c.what;
    EXPECT_EQ(Read(good), before) << c.what;
    EXPECT_FALSE(QFileInfo::exists(Path("zaloha"))) << c.what;
    QFile::remove(bad);
  }
}

// Two folders hold different files of one name. Renaming one of them renames
// a use only where the document's name leads to that very file (through its
// own folder, an absolute path, or the picture folders), and where a document
// embeds a copy, only when the copy is that file's picture; the copy goes
// along under the new name.
TEST_F(TRenameFixture, OnlyUsesOfThatVeryFileAreRenamed) {
  const QString name = QStringLiteral("babička Anežka upravená.png");
  // The data folder's copy is red and is the one the picture folders lead to; the copy in "jinde"
  // is blue and is the one being renamed.
  Picture("data/Images/babička Anežka upravená.png", clRed32);
  const QString other = Picture("jinde/babička Anežka upravená.png", clBlue32);
  // Each document has one item using aName. When aEmbedded is given, that bitmap is also stored in
  // the document under the same name.
  auto uses = [&](const char* aFile, const QString& aName, const TBitmap32* aEmbedded) {
    return Document(aFile, [&](TKalenoDrawer& d) {
      d.Add<TImageObject>()->ImageName = aName;
      if (aEmbedded) d.FPictureStore.AddBitmap(aName, *aEmbedded, QString());
    });
  };
  // Blue matches the pixels of the renamed file and green matches neither file.
  TBitmap32 blue(12, 8), green(12, 8);
  blue.Clear(clBlue32);
  green.Clear(clGreen32);
  // Expected outcomes: a bare name in "root" resolves through the picture folder to the red file,
  // so it is kept. A bare name in "jinde" resolves to the blue file in its own folder, and an
  // absolute path leads to it directly. An embedded copy counts only when its pixels are that
  // file's.
  const struct {
    const char* file;
    QString name;
    const TBitmap32* embedded;
    bool renamed;
  } cases[] = {
      {"root/data.kaleno", name, nullptr, false},                   // the data folder's picture
      {"jinde/vedle.kaleno", name, nullptr, true},                  // its own folder
      {"root/cesta.kaleno", QDir::cleanPath(other), nullptr, true}, // by its path
      {"jinde/kopie.kaleno", name, &blue, true},                    // a copy of that picture
      {"jinde/jina.kaleno", name, &green, false},                   // a copy of another picture
  };
  QStringList files;
  std::vector<QByteArray> before;
  for (const auto& c : cases) {
    files << uses(c.file, c.name, c.embedded);
    before.push_back(Read(files.last()));
  }
  const TPictureRenamePlan plan = PlanPictureRename(
      {Path("root"), Path("jinde")}, other, QStringLiteral("nová.png"), {Path("data/Images")});
  ASSERT_TRUE(plan.Ok()) << plan.Reason.toStdString();
  const TPictureRenameResult result = ApplyPictureRename(plan, Path("zaloha"));
  EXPECT_TRUE(result.Failed.isEmpty());
  // A document's presence in Changed must match its case's flag, and every document not renamed
  // must keep its exact bytes.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(result.Changed.contains(files[int(i)]), c.renamed) << c.file;
    if (!c.renamed) {
      EXPECT_EQ(Read(files[int(i)]), before[i]) << c.file;
      continue;
    }
    const auto d = Load(files[int(i)]);
    // The check uses endsWith because a use written as a full path keeps its folder part.
    EXPECT_TRUE(d->DrawList()[0]->ImageName.endsWith(QStringLiteral("nová.png"))) << c.file;
    if (!c.embedded) continue;
    // After the rename the embedded copy must be found under the new name and still be blue; (3,3)
    // lies inside the 12 by 8 bitmap.
    const int at = d->FPictureStore.IndexOf(d->DrawList()[0]->ImageName);
    ASSERT_GE(at, 0) << c.file << ": the embedded copy goes along";
    ASSERT_NE(d->FPictureStore.Bitmap(at), nullptr);
    EXPECT_EQ(d->FPictureStore.Bitmap(at)->Pixel(3, 3), clBlue32);
  }
}

} // namespace
