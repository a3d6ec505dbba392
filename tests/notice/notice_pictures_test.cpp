// The notice's pictures: which items they are, what the panel's controls do to
// them, and how stored picture names are found across the picture folders.
#include "notice/notice_pictures.h"

#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRectF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ---- which items are the pictures ----

TImageObject* AddPicture(TKalenoDrawer& aDrawer, const QString& aName, int aLayer, int aZ,
                         double aY, const QString& aItemName = QString()) {
  // Each picture is 200 × 200 at x 100 and y aY. The item name, when given, is what ties the
  // picture to a field.
  auto* item = aDrawer.Add<TImageObject>();
  item->ImageName = aName;
  item->Name = aItemName;
  item->LayerIndex = aLayer;
  item->ZOrder = aZ;
  item->SetBounds(100, aY, 200, 200);
  return item;
}

// A firm's design: the style's named places, the frame's ornament and the
// firm's logo added by hand (no name, uppermost, the first on the sheet).
TEST(NoticePictures, FieldsActOnlyOnTheItemsNamedForThem) {
  TKalenoDrawer drawer;
  // These are bound: "symbol" to slot 1, "obrazek3" to slot 3 and " FOTO " to the photo slot, the
  // last trimmed and regardless of case, and even with no picture chosen. Of the two "foto" items
  // on the same layer and z-order, the one at y 600 is bound and the one at y 900 is not.
  // "obrazek2" on layer 0 is not bound, and neither is "obrazek4", which has a caption. Slots 0
  // and 7 find nothing.
  TImageObject* logo = AddPicture(drawer, QStringLiteral("logo.png"), 3, 50, 0);
  TImageObject* ornament = AddPicture(drawer, QStringLiteral("roh.png"), 1, 60, 0);
  TImageObject* symbol =
      AddPicture(drawer, QStringLiteral("kriz.png"), 3, 5, 300, QStringLiteral("symbol"));
  TImageObject* photo = AddPicture(drawer, QString(), 3, 5, 600, QStringLiteral(" FOTO "));
  TImageObject* lowerPhoto =
      AddPicture(drawer, QStringLiteral("b.png"), 3, 5, 900, QStringLiteral("foto"));
  TImageObject* third = AddPicture(drawer, QStringLiteral("%KATALOG.IMAGE01%"), 4, 1, 900,
                                   QStringLiteral("obrazek3"));
  AddPicture(drawer, QStringLiteral("paper.png"), 0, 1, 0, QStringLiteral("obrazek2"));
  AddPicture(drawer, QStringLiteral("t.png"), 3, 1, 0, QStringLiteral("obrazek4"))->PrimaryCaption =
      QStringLiteral("text");

  const struct {
    int Number;
    const TDrawObject* Bound;
  } cases[] = {{1, symbol},  {2, nullptr}, {3, third},
               {4, nullptr}, {5, nullptr}, {NoticePhotoNumber, photo},
               {0, nullptr}, {7, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(FindImageObject(drawer, c.Number), c.Bound) << c.Number;
  // The logo and the ornament belong to no field, whatever their standing.
  for (const TDrawObject* item :
       {static_cast<TDrawObject*>(logo), static_cast<TDrawObject*>(ornament),
        static_cast<TDrawObject*>(lowerPhoto)})
    for (int n = 1; n <= NoticePictureSlotCount; ++n)
      EXPECT_NE(FindImageObject(drawer, n), item) << n;
  // An unnamed item has no slot, and gives 0.
  EXPECT_EQ(PictureSlotOf(*logo), 0);
  EXPECT_EQ(PictureSlotOf(*photo), NoticePhotoNumber);

  // A design of hand-made pictures only has no picture places at all.
  TKalenoDrawer handMade;
  // Unnamed pictures never fill a slot, wherever they stand.
  AddPicture(handMade, QStringLiteral("logo.png"), 3, 5, 0);
  AddPicture(handMade, QStringLiteral("podpis.png"), 4, 5, 900);
  for (int n = 1; n <= NoticePictureSlotCount; ++n)
    EXPECT_EQ(FindImageObject(handMade, n), nullptr) << n;
}

TEST(NoticePictures, PhotoSlotOfASensibleSizeInAFreePlace) {
  // Both a portrait and a landscape sheet are checked.
  const struct { int Width, Height; } sheets[] = {{2100, 2970}, {2970, 2100}};
  for (const auto& sheet : sheets) {
    TKalenoDrawer drawer;
    drawer.SetInnerSize(sheet.Width, sheet.Height);
    // A symbol at the top in the middle and a text block below it, as the styles have them.
    AddPicture(drawer, QStringLiteral("kriz.png"), 3, 5, 250, QStringLiteral("symbol"))
        ->SetBounds(sheet.Width / 2.0 - 100, 250, 200, 240);
    auto* text = drawer.Add<TTextObject>();
    text->LayerIndex = 2;
    text->PrimaryCaption = QStringLiteral("%UDAJE.JMENO%");
    text->SetBounds(200, 700, sheet.Width - 400, 600);
    AddPicture(drawer, QStringLiteral("roh.png"), 1, 2, 0)->SetBounds(0, 0, 300, 300); // the frame

    // The new photo slot is on layer 3 with no picture. Its height is 13.5% of the sheet's, for
    // example 2970 × 0.135 ≈ 401, and its width is 0.8 × that height. It lies on the sheet and
    // overlaps nothing above layer 1; the frame on layer 1 may lie under it.
    TDrawObject* slot = AddPhotoSlot(drawer);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(FindImageObject(drawer, NoticePhotoNumber), slot);
    EXPECT_EQ(slot->LayerIndex, 3);
    EXPECT_TRUE(slot->ImageName.isEmpty());
    EXPECT_NEAR(slot->Height, sheet.Height * 0.135, 1) << sheet.Width;
    EXPECT_NEAR(slot->Width / slot->Height, 0.8, 0.01) << sheet.Width;
    const QRectF place(slot->X, slot->Y, slot->Width, slot->Height);
    EXPECT_TRUE(QRectF(0, 0, sheet.Width, sheet.Height).contains(place)) << sheet.Width;
    for (const TDrawObject* item : drawer.DrawList())
      if (item != slot && item->LayerIndex > 1)
        EXPECT_FALSE(place.intersects(QRectF(item->X, item->Y, item->Width, item->Height)))
            << sheet.Width << " " << item->Name.toStdString();
  }
}

// ---- the panel's controls ----

TEST(NoticePictures, TintSliderAndColour) {
  struct {
    TColor32 Color;
    int Slider;
  } const cases[] = {
      {0xFF000000u, TintNone},
      {0x80C0C0C0u, TintNone},
      {0xFF010000u + 0xFF, TintNone},
      {0xFF000001u, TintBlackWhite},
      {0xFFFF0000u, 0},
      {0xFF00FF00u, 85},
      {0xFF0000FFu, 170},
  };
  // The slider runs round the hue circle on a 0–255 scale: red gives 0, green 85 and blue 170.
  for (const auto& c : cases) EXPECT_EQ(TintSliderValue(c.Color), c.Slider) << std::hex << c.Color;

  // TintNone keeps only the alpha byte, so 0x7F123456 becomes 0x7F000000. TintBlackWhite keeps the
  // alpha and sets the colour bytes to 0x000001.
  EXPECT_EQ(TintColorForSlider(TintNone, 0x7F123456u), 0x7F000000u);
  EXPECT_EQ(TintColorForSlider(TintBlackWhite, 0x40FFFFFFu), 0x40000001u);
  // A hue setting gives a colour with the given alpha, saturation about 200 and lightness about
  // 100 on a 0–255 scale. Reading the slider back from that colour lands within 1 of where it was
  // set.
  for (int hue : {1, 40, 128, 200, 255}) {
    const TColor32 tint = TintColorForSlider(hue, 0x99000000u);
    EXPECT_EQ(AlphaComponent(tint), 0x99u);
    const THsl255 hsl = ColorToHsl(tint);
    EXPECT_NEAR(hsl.H, hue, 1) << hue;
    EXPECT_NEAR(hsl.S, 200, 2) << hue;
    EXPECT_NEAR(hsl.L, 100, 1) << hue;
    EXPECT_NEAR(TintSliderValue(tint), hue, 1) << hue; // the slider comes back where it was
  }
}

TEST(NoticePictures, MirrorTransparencySizeAndMoves) {
  TKalenoDrawer drawer;
  TImageObject* item = AddPicture(drawer, QStringLiteral("a.png"), 3, 1, 100);
  // InSize acts as the mirror flag and toggles between 0 and 1.
  item->InSize = 0;
  TogglePictureMirror(*item);
  EXPECT_TRUE(IsPictureMirrored(*item));
  EXPECT_EQ(item->InSize, 1);
  TogglePictureMirror(*item);
  EXPECT_EQ(item->InSize, 0);

  item->Color = 0xFF123456u;
  // The alpha is clamped to 0–255, and only the top byte changes: 300 keeps 0xFF and -5 gives
  // 0x00.
  SetPictureAlpha(*item, 300);
  EXPECT_EQ(item->Color, 0xFF123456u);
  SetPictureAlpha(*item, -5);
  EXPECT_EQ(item->Color, 0x00123456u);
  SetPictureAlpha(*item, 128);
  EXPECT_EQ(PictureAlpha(*item), 128);

  EXPECT_EQ(PictureStep(2970, 990), 30);
  EXPECT_EQ(PictureStep(2970, 0), 10);
  // One step grows the width by 10 and the height by 30 about the centre (200, 200), so X becomes
  // 95 and Y becomes 85.
  ResizePicture(*item, 1, 30); // 200 x 200 at (100, 100)
  EXPECT_DOUBLE_EQ(item->Width, 210);
  EXPECT_DOUBLE_EQ(item->Height, 230);
  EXPECT_DOUBLE_EQ(item->X + item->Width / 2, 200); // centre kept
  EXPECT_DOUBLE_EQ(item->Y + item->Height / 2, 200);
  // Fifty shrinking steps must not take either side below 1.
  for (int i = 0; i < 50; ++i) ResizePicture(*item, -1, 30);
  EXPECT_GE(item->Width, 1);
  EXPECT_GE(item->Height, 1);

  struct {
    int Tag;
    double Dx, Dy;
  } const moves[] = {{8, 0, -7}, {2, 0, 7}, {4, -7, 0}, {6, 7, 0}, {5, 0, 0}};
  for (const auto& m : moves) {
    const double x = item->X, y = item->Y;
    MoveItemByTag(*item, m.Tag, 7);
    EXPECT_DOUBLE_EQ(item->X - x, m.Dx) << m.Tag;
    EXPECT_DOUBLE_EQ(item->Y - y, m.Dy) << m.Tag;
  }
}

// ---- picture names to files ----

class PictureFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    // Kriz.png exists both in the user's images and in the bundled folder, and notes.txt is not a
    // picture. UpdateImageCache is called after all the files exist, so the lookups can see them.
    for (const char* file : {"images/Krize/Kriz.png", "images/ruze.png", "root/root_only.png",
                             "bundled/Holubice/holubice.png", "bundled/Krize/Kriz.png",
                             "alternative-pictures/deep/alt.png", "images/notes.txt"})
      Touch(QString::fromLatin1(file));
    fFiles.SetImageSourcePath(Path(QStringLiteral("images")));
    fFiles.SetRootFolder(Path(QStringLiteral("root")) + u'/');
    fFiles.SetBundledFolder(Path(QStringLiteral("bundled")));
    fFiles.SetAlterFilePaths({Path(QStringLiteral("alternative-pictures")), QString()});
    fFiles.UpdateImageCache();
  }
  QString Path(const QString& aRelative) const { return fDir.filePath(aRelative); }
  // Touch creates any missing parent folders and writes one byte.
  void Touch(const QString& aRelative) {
    QDir().mkpath(QFileInfo(Path(aRelative)).absolutePath());
    QFile file(Path(aRelative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }

  QTemporaryDir fDir;
  TNoticePictureFiles fFiles;
};

TEST_F(PictureFilesTest, NamesResolveAcrossFolders) {
  // Names are trimmed. A full Windows path comes down to its file name, subfolders may use either
  // slash, and letter case is ignored. A missing .jpg falls back to the .png of the same stem. The
  // images, root, bundled and alternative folders are all searched, and names that climb with ".."
  // are refused.
  struct {
    const char* Name;
    const char* Found; // relative to the temporary folder; "" = not found
  } const cases[] = {
      {"ruze.png", "images/ruze.png"},
      {"  ruze.png ", "images/ruze.png"},
      {"C:\\Users\\Jana\\Obrázky\\ruze.png", "images/ruze.png"}, // written on Windows
      {"Krize\\Kriz.png", "images/Krize/Kriz.png"},
      {"Krize/Kriz.png", "images/Krize/Kriz.png"},
      {"KRIZE\\kriz.PNG", "images/Krize/Kriz.png"}, // letter case differs
      {"ruze.jpg", "images/ruze.png"},              // the .png of a missing picture
      {"root_only.png", "root/root_only.png"},
      {"holubice.png", "bundled/Holubice/holubice.png"},
      {"alt.png", "alternative-pictures/deep/alt.png"},
      {"..\\images\\ruze.png", ""}, // refused, although the file exists
      {"Krize/../../secret.png", ""},
      {"missing.png", ""},
      {"", ""},
      {"\\", ""},
  };
  for (const auto& c : cases) {
    const QString expected = *c.Found ? Path(QString::fromLatin1(c.Found)) : QString();
    const QString name = QString::fromUtf8(c.Name);
    // Comparing absolute paths on both sides evens out differences in how the same path is
    // spelled.
    EXPECT_EQ(QFileInfo(fFiles.GetImageFileName(name)).absoluteFilePath(),
              expected.isEmpty() ? QString() : QFileInfo(expected).absoluteFilePath())
        << c.Name;
    // A second look-up comes from the cache with the same answer.
    EXPECT_EQ(fFiles.GetImageFileName(name).isEmpty(), expected.isEmpty()) << c.Name;
  }
}

TEST_F(PictureFilesTest, BundledPicturesAreOfferedFirstAndOnce) {
  // The two bundled pictures come first, then the user's ruze.png. The user's Kriz.png, the root
  // and alternative files, and notes.txt are not listed.
  const QStringList images = fFiles.Images();
  // The user's copy of a bundled picture (Kriz.png) is not listed twice; other
  // files than pictures are not listed.
  ASSERT_EQ(images.size(), 3) << images.join(u'\n').toStdString();
  EXPECT_TRUE(images[0].startsWith(Path(QStringLiteral("bundled"))));
  EXPECT_TRUE(images[1].startsWith(Path(QStringLiteral("bundled"))));
  EXPECT_EQ(images[2], Path(QStringLiteral("images/ruze.png")));
  // It returns false when the folders are the same as at SetUp.
  EXPECT_FALSE(fFiles.UpdateImageCache()); // nothing changed
}

TEST_F(PictureFilesTest, NameNotFoundIsSearchedAgainAfterThePicturesChange) {
  // A miss is cached too. The new file is found only after UpdateImageCache reports a change.
  EXPECT_TRUE(fFiles.GetImageFileName(QStringLiteral("nova.png")).isEmpty());
  Touch(QStringLiteral("images/nove/nova.png"));
  EXPECT_TRUE(fFiles.GetImageFileName(QStringLiteral("nova.png")).isEmpty()); // cached
  EXPECT_TRUE(fFiles.UpdateImageCache());
  EXPECT_EQ(fFiles.GetImageFileName(QStringLiteral("nova.png")),
            Path(QStringLiteral("images/nove/nova.png")));
}

TEST_F(PictureFilesTest, FailedLoadIsRememberedUntilTheFileChanges) {
  TBitmap32 picture(3, 2);
  picture.Clear(0xFF336699u);
  const QByteArray good = EncodePNG(picture.PixelPtr(0, 0), 3, 2, 3, true);
  QByteArray bad = good;
  // Flipping bits in byte 20 breaks the PNG header but keeps the length, so only the content
  // differs from the good copy.
  bad[20] = char(bad[20] ^ 0x5A); // same size, broken header
  const QString file = Path(QStringLiteral("images/zlomeny.png"));
  // The time is set an hour back so that the later time, a minute on, is still in the past and
  // different from the first.
  const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-3600);
  auto write = [&](const QByteArray& aBytes, const QDateTime& aTime) {
    QFile out(file);
    // The file is closed after writing so the bytes are out before the time is set. A write after
    // setFileTime would change the modification time again.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(aBytes);
    out.close();
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    ASSERT_TRUE(out.setFileTime(aTime, QFileDevice::FileModificationTime));
  };
  write(bad, when);
  TBitmap32 loaded;
  // A failed load returns false and leaves the bitmap empty.
  EXPECT_FALSE(fFiles.LoadPicture(QStringLiteral("zlomeny.png"), QSize(), false, loaded));
  EXPECT_TRUE(loaded.Empty());

  // The same size and time: still the failed version as far as anyone can tell.
  write(good, when);
  // The good bytes with the same size and time still fail, because the failure is remembered by
  // file size and time.
  EXPECT_FALSE(fFiles.LoadPicture(QStringLiteral("zlomeny.png"), QSize(), false, loaded));

  write(good, when.addSecs(60));
  // A minute later the file counts as changed and loads at 3 × 2.
  ASSERT_TRUE(fFiles.LoadPicture(QStringLiteral("zlomeny.png"), QSize(), false, loaded));
  EXPECT_EQ(loaded.Size(), QSize(3, 2));
}

} // namespace

TEST_F(PictureFilesTest, MissingPicturesAreNamedWithTheirField) {
  TKalenoDrawer drawer;
  AddPicture(drawer, QStringLiteral("ruze.png"), 3, 5, 0, QStringLiteral("symbol"));
  TImageObject* photo =
      AddPicture(drawer, Path(QStringLiteral("gone/foto.jpg")), 3, 5, 300, QStringLiteral("foto"));
  TImageObject* logo = AddPicture(drawer, QStringLiteral("logo_firmy.png"), 3, 5, 600);
  AddPicture(drawer, QStringLiteral("%KATALOG.IMAGE01%"), 3, 5, 900);   // filled from a value
  AddPicture(drawer, QString(), 3, 5, 900, QStringLiteral("obrazek2")); // nothing chosen yet
  // The found "ruze.png", the value placeholder and the empty name are not reported. The photo
  // with a path to a missing file is reported with its full name and NoticePhotoNumber, and the
  // unnamed logo with number 0, in that order.
  const std::vector<TMissingPicture> missing = MissingPictures(drawer, fFiles);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].Item, photo);
  EXPECT_EQ(missing[0].Number, NoticePhotoNumber);
  EXPECT_EQ(missing[0].Name, Path(QStringLiteral("gone/foto.jpg")));
  EXPECT_EQ(missing[1].Item, logo);
  EXPECT_EQ(missing[1].Number, 0);

  // The file put back in the pictures folder is found once the lists are read again.
  Touch(QStringLiteral("images/logo_firmy.png"));
  fFiles.UpdateImageCache();
  ASSERT_EQ(MissingPictures(drawer, fFiles).size(), 1u);
}
