// Reading and writing notice documents: fields, round trips, damaged files,
// embedded pictures and safe saving.
#include "document/frame.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/picture_names.h"
#include "graphics/bitmap32.h"
#include "xml/xml_data.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Fixture(const char* aName) {
  return QStringLiteral(KALENO_TEST_DATA "/documents/") + QString::fromUtf8(aName);
}

QByteArray SaveAll(TCustomRuzozaDrawer& aDrawer) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  aDrawer.SaveAllToStream(buffer);
  return buffer.data();
}

void LoadBytes(TCustomRuzozaDrawer& aDrawer, QByteArray aBytes) {
  QBuffer buffer(&aBytes);
  buffer.open(QIODevice::ReadOnly);
  aDrawer.LoadFromStream(buffer);
}

QString Stored(const TCustomRuzozaDrawer& aDrawer, const QString& aName) {
  for (const QString& line : aDrawer.FStoredVariables)
    if (line.section(u'=', 0, 0).compare(aName, Qt::CaseInsensitive) == 0)
      return line.section(u'=', 1);
  return QStringLiteral("<absent>");
}

TEST(KalenoFormat, ReadsEveryPartOfADocument) {
  TKalenoDrawer d;
  ASSERT_TRUE(d.LoadFromFile(Fixture("czech.kaleno")));
  EXPECT_EQ(d.FDescription, QStringLiteral("Parte pro pana Dvořáka – vzor"));
  EXPECT_EQ(d.fCreationDate.toString("yyyy-MM-dd hh:mm:ss.zzz"), "2023-05-14 10:20:30.123");
  ASSERT_EQ(d.DrawList().Count(), 4);

  const TDrawObject* text = d.DrawList()[0];
  EXPECT_STREQ(text->ClassType()->ClassName, "TTextObject");
  EXPECT_EQ(text->SecondaryCaption, QStringLiteral("Navždy zůstaneš v našich srdcích"));
  EXPECT_DOUBLE_EQ(text->X, 150.5);
  EXPECT_EQ(text->LayerIndex, 4);
  EXPECT_EQ(text->Color, 0xFF000000u);
  EXPECT_EQ(text->PrimaryFontStyle, QStringLiteral("Jméno"));
  EXPECT_EQ(text->PrimaryFont.Charset, 238);
  EXPECT_EQ(text->PrimaryFont.Style, 0);
  // Style letters only add to the defaults: the secondary font stays bold.
  EXPECT_EQ(text->SecondaryFont.Style, fsBold | fsItalic);

  // "Visible" 0, and "visible" 2, both read back hidden; absent means visible.
  EXPECT_FALSE(d.DrawList()[1]->Visible);
  EXPECT_EQ(d.DrawList()[1]->OutSize, -2);
  EXPECT_EQ(d.DrawList()[2]->ClassType(), THorizontalLine::StaticClass());
  EXPECT_FALSE(d.DrawList()[2]->Visible);
  EXPECT_DOUBLE_EQ(d.DrawList()[2]->Y, 900.25);
  // An unknown class keeps its fields as a base object.
  const TDrawObject* unknown = d.DrawList()[3];
  EXPECT_EQ(unknown->ClassType(), TDrawObject::StaticClass());
  EXPECT_TRUE(unknown->Visible);
  EXPECT_EQ(unknown->Name, QStringLiteral("neznámý"));
  EXPECT_EQ(unknown->Angle, 45);
  EXPECT_EQ(unknown->Color, 305419896u);

  // Blank values are dropped, "=" is removed, a later name replaces in place.
  EXPECT_EQ(d.FStoredVariables, QStringList({QStringLiteral("UDAJE.JMENO=Josef Dvořák"),
                                             "udaje.vek=88", "ROZLOUCENI.TEXT=abc"}));

  ASSERT_EQ(d.FontStyles().size(), 2u);
  const TFont* name = d.GetFontStyle(QStringLiteral("JMÉNO"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Size, 28);
  EXPECT_EQ(name->Color, 255u);
  EXPECT_EQ(name->Style, fsBold | fsItalic);
  const TFont* signature = d.GetFontStyle("Podpis");
  ASSERT_NE(signature, nullptr);
  EXPECT_EQ(signature->Name, "Arial");
  EXPECT_EQ(signature->Style, d.FFont.Style); // no "style": the canvas font's
}

TEST(KalenoFormat, WrittenDocumentsReadBackToTheSameBytes) {
  for (const char* file : {"czech.kaleno", "pictures.kaleno", "comma.kaleno"}) {
    SCOPED_TRACE(file);
    TKalenoDrawer first, second;
    first.LoadFromFile(Fixture(file));
    const QByteArray written = SaveAll(first);
    LoadBytes(second, written);
    EXPECT_EQ(SaveAll(second), written);
    EXPECT_EQ(second.HashString(), first.HashString());
  }
  // The string forms carry Czech text as character references.
  TKalenoDrawer a, b;
  a.LoadFromFile(Fixture("czech.kaleno"));
  const QString text = a.SaveToString();
  EXPECT_FALSE(text.contains(QStringLiteral("ř")));
  b.LoadFromString(text);
  EXPECT_EQ(b.SaveToString(), text);
  EXPECT_EQ(b.FDescription, a.FDescription);
}

TEST(KalenoFormat, StoredValuesKeepTheirShapeThroughSaves) {
  // "=" cannot live on either side of a name=value line; blanks left around it go.
  TKalenoDrawer d;
  d.LoadFromString("<RuzozaIcon><Store><Elem name=\"A=B\">= x=y</Elem>"
                   "<Elem name=\"C\">=</Elem></Store></RuzozaIcon>");
  EXPECT_EQ(d.FStoredVariables, QStringList({"AB=xy", "C="}));
  TKalenoDrawer again;
  again.LoadFromString(d.SaveToString());
  EXPECT_EQ(again.FStoredVariables, QStringList({"AB=xy"}));
  EXPECT_EQ(again.SaveToString(), d.SaveToString());
}

TEST(KalenoFormat, CreationDatesThatCannotBeWrittenBackAreRefused) {
  // The first one (found by the document fuzzer) is a day number in the 25th
  // century: written as a date the reader does not take, so the second save
  // would differ. It is refused at the first read and the date stays as it was.
  const struct {
    const char* Stored;
    const char* Read; // nullptr: refused
  } cases[] = {{"202314 10:20:30:123", nullptr},
               {"-5000 10:20:30:123", nullptr},
               {"045060 10:20:30:123", "2023-05-14 10:20:30.123"},
               {"2023-05-14 10:20:30:123", "2023-05-14 10:20:30.123"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    TKalenoDrawer first;
    first.fCreationDate = QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6));
    LoadBytes(first, QByteArray("<RuzozaIcon creationDate=\"") + c.Stored +
                         "\" innerWidth=\"2100\" innerHeight=\"2970\"/>");
    EXPECT_EQ(first.fCreationDate.toString("yyyy-MM-dd hh:mm:ss.zzz"),
              c.Read ? c.Read : "2020-02-03 04:05:06.000");
    const QByteArray written = SaveAll(first);
    TKalenoDrawer second;
    LoadBytes(second, written);
    EXPECT_EQ(SaveAll(second), written);
  }
}

TEST(KalenoFormat, CommaDecimalSeparatorReadsTheSameNumbers) {
  TKalenoDrawer d;
  d.LoadFromFile(Fixture("comma.kaleno"));
  ASSERT_EQ(d.DrawList().Count(), 2);
  EXPECT_DOUBLE_EQ(d.DrawList()[0]->X, 12.5);
  EXPECT_DOUBLE_EQ(d.DrawList()[0]->Y, -3.25);
  EXPECT_DOUBLE_EQ(d.DrawList()[0]->Width, 300.125);
  EXPECT_DOUBLE_EQ(d.DrawList()[1]->Y, 200.75);
  // A picture saved with the old default grey loads black.
  EXPECT_EQ(d.DrawList()[1]->Color, 0xFF000000u);
  EXPECT_EQ(d.DrawList()[0]->Color, 0xFF000000u);
}

TEST(KalenoFormat, UntrustedNumbersFallBackToDefaults) {
  // Inner sizes that are not positive, not numbers or far above A3 keep the current size.
  // A side that is no number at all counts as absent: the current value.
  const struct {
    const char* File;
    QSize Size;
  } cases[] = {{"wrong_numbers.kaleno", {1234, 567}},
               {"huge_inner.kaleno", {1234, 567}},
               {"nan_inner.kaleno", {1234, 2970}},
               {"czech.kaleno", {2100, 2970}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TKalenoDrawer d;
    d.SetInnerSize(1234, 567);
    ASSERT_TRUE(d.LoadFromFile(Fixture(c.File)));
    EXPECT_EQ(QSize(d.InnerWidth(), d.InnerHeight()), c.Size);
  }
  TKalenoDrawer d;
  const QDateTime created = d.fCreationDate;
  d.LoadFromFile(Fixture("wrong_numbers.kaleno"));
  EXPECT_EQ(d.fCreationDate, created); // "not a date"
  ASSERT_EQ(d.DrawList().Count(), 2);
  const TDrawObject* a = d.DrawList()[0];
  EXPECT_EQ(a->X, 0.0); // nan
  EXPECT_EQ(a->Y, 0.0); // inf
  EXPECT_EQ(a->Width, 300.0);
  EXPECT_EQ(a->Height, 60.0); // 1e400
  EXPECT_EQ(a->LayerIndex, 0);
  EXPECT_EQ(a->InSize, 8);          // 1.5 is no integer
  EXPECT_EQ(a->Color, 0xFFFFFFFFu); // -1, low 32 bits
  const TDrawObject* b = d.DrawList()[1];
  EXPECT_EQ(b->X, 0.0); // 1e308 is no coordinate
  EXPECT_EQ(b->Y, 12.5);
  EXPECT_EQ(b->Width, 96.0);
  EXPECT_EQ(b->Color, 0u); // 2^32, low 32 bits
  EXPECT_EQ(b->PrimaryFont.Charset, DEFAULT_CHARSET);
}

TEST(KalenoFormat, DamagedFilesFailAndKeepTheDocument) {
  for (const char* file :
       {"truncated.kaleno", "garbage.kaleno", "unclosed_item.kaleno", "empty.kaleno"}) {
    SCOPED_TRACE(file);
    TKalenoDrawer d;
    d.LoadFromFile(Fixture("czech.kaleno"));
    const QString before = d.SaveToString();
    try {
      d.LoadFromFile(Fixture(file));
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Failed to open XML file!");
    }
    EXPECT_EQ(d.SaveToString(), before);
  }
  TKalenoDrawer d;
  EXPECT_THROW(
      {
        try {
          d.LoadFromFile(Fixture("missing.kaleno"));
        } catch (const std::runtime_error& e) {
          EXPECT_TRUE(QString(e.what()).endsWith("missing.kaleno not found!")) << e.what();
          throw;
        }
      },
      std::runtime_error);
}

TEST(KalenoFormat, EmbeddedPicturesReachTheHandlerOnce) {
  TKalenoDrawer d;
  QMap<QString, TBitmap32> received;
  d.FOnLoadImage = [&](TCustomRuzozaDrawer*, const QString& aName, TBitmap32& aBitmap) {
    received[aName] = aBitmap;
  };
  d.LoadFromFile(Fixture("pictures.kaleno"));
  ASSERT_EQ(received.keys(), QStringList({QStringLiteral("květina.png"), "modra.png"}));
  const TBitmap32& flower = received[QStringLiteral("květina.png")];
  ASSERT_EQ(flower.Size(), QSize(4, 3));
  EXPECT_EQ(flower.Pixel(1, 0), 0xFF3C0080u);
  EXPECT_EQ(flower.Pixel(0, 0), 0x80000080u); // alpha kept
  EXPECT_EQ(received["modra.png"].Pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(d.CountImagesBuffer(), 2);

  // Saving embeds each name once, whatever its case, and never a placeholder name.
  TXmlData xml;
  d.SaveToXml(xml, true, true);
  QStringList names;
  for (const TElement* n = XmlFindElement(XmlFindElement(xml.RootSection(), u"Images"), u"Image");
       n; n = XmlNextSibling(n))
    names << XmlReadString(n, u"Name");
  EXPECT_EQ(names, QStringList({QStringLiteral("květina.png"), "modra.png"}));
}

TEST(KalenoFormat, HostilePicturesAreRefusedAndTheRestLoads) {
  TKalenoDrawer d;
  QStringList received;
  d.FOnLoadImage = [&](TCustomRuzozaDrawer*, const QString& aName, TBitmap32&) {
    received << aName;
  };
  ASSERT_TRUE(d.LoadFromFile(Fixture("picture_bombs.kaleno")));
  EXPECT_EQ(d.DrawList().Count(), 6);
  // 100,000 x 100,000, a header that disagrees, no PNG, no Base64: refused on sight;
  // the zlib bomb behind a 2 x 2 header fails its bounded decoding.
  EXPECT_EQ(received, QStringList({"good.png"}));
  ASSERT_EQ(d.FPictureStore.Count(), 2);
  EXPECT_EQ(d.FPictureStore.Bitmap(d.FPictureStore.IndexOf(u"bomb.png")), nullptr);
  EXPECT_NE(d.FPictureStore.Bitmap(d.FPictureStore.IndexOf(u"good.png")), nullptr);
}

TEST(KalenoFormat, PicturesAboveWhatANoticeNeedsAreRefusedUnread) {
  // A 966-byte document with a 7000 x 7000 picture of zeros: 49 megapixels,
  // 196 MB once decoded. Refused on sight; the rest of the document stands.
  TKalenoDrawer d;
  int handed = 0;
  d.FOnLoadImage = [&](TCustomRuzozaDrawer*, const QString&, TBitmap32&) { ++handed; };
  ASSERT_TRUE(d.LoadFromFile(Fixture("picture_49mpx.kaleno")));
  EXPECT_EQ(d.DrawList().Count(), 1);
  EXPECT_EQ(d.FPictureStore.Count(), 0);
  EXPECT_EQ(handed, 0);
}

TEST(KalenoFormat, PicturesFromTheHandlerAreEmbeddedAndReadBack) {
  TBitmap32 picture(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.SetPixel(x, y, Color32(40 * x, 90 * y, 7, 100 + 50 * x));
  TKalenoDrawer source;
  source.Add<TImageObject>(true)->ImageName = QStringLiteral("růže.jpg");
  source.FOnImageBuffer = [&](TCustomRuzozaDrawer*, TDrawObject*, const QString& aName,
                              TBitmap32& aBitmap) {
    if (aName == QStringLiteral("růže.jpg")) aBitmap = picture;
  };
  const QByteArray bytes = SaveAll(source);

  TKalenoDrawer target;
  TBitmap32 got;
  QString gotName;
  target.FOnLoadImage = [&](TCustomRuzozaDrawer*, const QString& aName, TBitmap32& aBitmap) {
    gotName = aName;
    got = aBitmap;
  };
  LoadBytes(target, bytes);
  EXPECT_EQ(gotName, QStringLiteral("růže.png"));
  ASSERT_EQ(got.Size(), picture.Size());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(got.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
  // The target now carries the picture itself and writes it out again unchanged.
  EXPECT_EQ(SaveAll(target), bytes);
}

// One colour all over: which of two pictures of one name was drawn.
TBitmap32 Plain(TColor32 aColor) {
  TBitmap32 picture(4, 3);
  picture.Clear(aColor);
  return picture;
}

TColor32 Shown(TCustomRuzozaDrawer& aDrawer, const QString& aName) {
  TBitmap32 got;
  return aDrawer.GetImageBuffer(aName, got) && !got.Empty() ? got.Pixel(1, 1) : 0;
}

// A document embedding each (name, colour) on an item of its own.
QByteArray DocumentEmbedding(const std::vector<std::pair<QString, TColor32>>& aPictures) {
  TKalenoDrawer source;
  for (const auto& [name, colour] : aPictures) source.Add<TImageObject>(true)->ImageName = name;
  source.FOnImageBuffer = [&](TCustomRuzozaDrawer*, TDrawObject*, const QString& aName,
                              TBitmap32& aBitmap) {
    for (const auto& [name, colour] : aPictures)
      if (name == aName) aBitmap = Plain(colour);
  };
  return SaveAll(source);
}

TEST(KalenoFormat, ADocumentShowsItsOwnPictureNotALooseFileOfItsName) {
  constexpr TColor32 kOwn = 0xFFC00000u, kLoose = 0xFF0000C0u;
  // A different "foto.png" lies in the picture folders and in the working folder.
  QTemporaryDir cwd;
  ASSERT_TRUE(Plain(kLoose).Image().save(cwd.filePath(QStringLiteral("foto.png"))));
  ASSERT_TRUE(Plain(kLoose).Image().save(cwd.filePath(QStringLiteral("jen-tady.png"))));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(cwd.path()));
  TKalenoDrawer d;
  d.FOnImageBuffer = [&](TCustomRuzozaDrawer*, TDrawObject*, const QString& aName,
                         TBitmap32& aBitmap) {
    if (aName == u"foto.png") aBitmap = Plain(kLoose);
  };
  LoadBytes(d, DocumentEmbedding({{QStringLiteral("foto.png"), kOwn}}));
  EXPECT_EQ(Shown(d, QStringLiteral("foto.png")), kOwn);
  // Written again with its pictures, it carries its own.
  TKalenoDrawer copy;
  LoadBytes(copy, SaveAll(d));
  EXPECT_EQ(Shown(copy, QStringLiteral("foto.png")), kOwn);
  // A bare name is never a file of the working folder; a full path is.
  EXPECT_EQ(Shown(copy, QStringLiteral("jen-tady.png")), 0u);
  EXPECT_EQ(Shown(copy, cwd.filePath(QStringLiteral("jen-tady.png"))), kLoose);
  QDir::setCurrent(before);
}

TEST(KalenoFormat, APictureKeptUnderAnotherNameIsShownAndWrittenUnderIt) {
  constexpr TColor32 kRed = 0xFFC00000u, kBlue = 0xFF0000C0u, kGreen = 0xFF00C000u;
  // The handler keeps "foto.png" as "foto_3.png" ("foto_2.png" is the
  // document's other picture); the items showing it follow, the other's stay.
  TKalenoDrawer d;
  QStringList handed;
  d.FOnLoadImage = [&](TCustomRuzozaDrawer* aSender, const QString& aName, TBitmap32&) {
    handed << aName;
    if (aName == u"foto.png") {
      EXPECT_FALSE(RenameEmbeddedPicture(*aSender, aName, QStringLiteral("FOTO_2.png")));
      EXPECT_TRUE(RenameEmbeddedPicture(*aSender, aName, QStringLiteral("foto_3.png")));
    }
  };
  LoadBytes(d, DocumentEmbedding({{QStringLiteral("foto.png"), kRed},
                                  {QStringLiteral("foto_2.png"), kBlue},
                                  {QStringLiteral("jiny.png"), kGreen}}));
  EXPECT_EQ(handed, QStringList({"foto.png", "foto_2.png", "jiny.png"}));
  QStringList names;
  for (const TDrawObject* item : d.DrawList()) names << item->ImageName;
  EXPECT_EQ(names, QStringList({"foto_3.png", "foto_2.png", "jiny.png"}));
  EXPECT_EQ(Shown(d, QStringLiteral("foto_3.png")), kRed);
  EXPECT_EQ(Shown(d, QStringLiteral("foto_2.png")), kBlue);
  EXPECT_EQ(Shown(d, QStringLiteral("foto.png")), 0u) << "the old name shows nothing of it";
  TKalenoDrawer copy;
  LoadBytes(copy, SaveAll(d));
  EXPECT_EQ(Shown(copy, QStringLiteral("foto_3.png")), kRed);
  EXPECT_EQ(Shown(copy, QStringLiteral("foto_2.png")), kBlue);
  EXPECT_EQ(Shown(copy, QStringLiteral("jiny.png")), kGreen);
}

TEST(KalenoFormat, SavingReplacesTheFileSafely) {
  QTemporaryDir dir;
  const QString path = dir.filePath("parte.kaleno");
  TKalenoDrawer d;
  d.LoadFromFile(Fixture("czech.kaleno"));
  d.SaveAllToFile(path);
  d.SaveToFile(path); // over an existing file
  TKalenoDrawer back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.SaveToString(), d.SaveToString());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"parte.kaleno"}));

  // A read-only target is refused and stays whole.
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray old = f.readAll();
  f.close();
  TKalenoDrawer other;
  other.Add<TFrame>(true);
  try {
    other.SaveAllToFile(path);
    ADD_FAILURE() << "saved over a read-only file";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString(e.what()).startsWith("Cannot override file")) << e.what();
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  EXPECT_THROW(other.SaveToFile(dir.filePath("no/such/folder/x.kaleno")), std::runtime_error);
}

TEST(KalenoFormat, FingerprintFollowsTheDrawnContentOnly) {
  TKalenoDrawer d;
  d.LoadFromFile(Fixture("czech.kaleno"));
  const QString hash = d.HashString();
  // "Kaleno" sums to 602; 602 * 13 = 0x1E92.
  EXPECT_TRUE(hash.startsWith("1E92")) << hash.toStdString();
  EXPECT_EQ(hash, hash.toUpper());

  d.FStoredVariables << "UDAJE.NOVE=x";
  d.fCreationDate = d.fCreationDate.addDays(3);
  EXPECT_EQ(d.HashString(), hash);
  d.DrawList()[0]->X += 1;
  EXPECT_NE(d.HashString(), hash);
  d.DrawList()[0]->X -= 1;
  d.FDescription += "!";
  EXPECT_NE(d.HashString(), hash);
}

} // namespace
