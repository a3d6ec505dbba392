// The picture panels of the step "Obrázek" and the nudge buttons of the data
// panels, driven on the form with the bundled sample (one picture, a name and
// a poem).
#include "ui_test_support.h"

#include "document/draw_object.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "notice/document_commands.h"
#include "notice/notice_pictures.h"
#include "notice/notice_values.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/picture_controls.h"
#include "ui/editor/value_field_widget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

class PicturePanels : public ::testing::Test {
protected:
  void SetUp() override {
    form = ShowEditor(box, true);
    ASSERT_TRUE(form);
    form->Commands().SetNewKalenoPending(false);
    ASSERT_TRUE(form->TakeOverDesign(box.Sample()));
    ShowStep(20);
  }
  void TearDown() override {
    if (form) form->FormClose();
  }
  void ShowStep(int aStep) {
    QTest::mouseClick(form->ProcessButton(aStep), Qt::LeftButton);
    form->processTimers();
  }
  TDrawObject* Picture(int aNumber) const { return FindImageObject(*form->Painter(), aNumber); }
  QToolButton* Button(const char* aName) const {
    return form->findChild<QToolButton*>(QString::fromLatin1(aName));
  }

  TEditorSandbox box;
  std::unique_ptr<TfParteForm> form;
};

} // namespace

TEST_F(PicturePanels, ShowForThePicturesPresentAndFollowTheirItems) {
  ASSERT_TRUE(Picture(1));
  EXPECT_TRUE(form->DataPanel(u"panImage")->isVisible());
  EXPECT_FALSE(form->DataPanel(u"panDruhy")->isVisible());
  TPictureControls* first = form->PictureControls(1);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->AlphaSlider()->isEnabled());
  EXPECT_EQ(first->AlphaSlider()->value(), PictureAlpha(*Picture(1)));
  EXPECT_EQ(first->AlphaLabel()->text(), QStringLiteral("Průhlednost: 100 %"));
  EXPECT_EQ(first->AngleLabel()->text(), QStringLiteral("Otočení obrázku:   0°"));
  EXPECT_EQ(form->FieldWidget(u"eHlavniObrazek")->ShownText(), Picture(1)->ImageName);
  // Without its item a panel's controls are off and its labels bare.
  EXPECT_FALSE(form->PictureControls(2)->AlphaSlider()->isEnabled());
  EXPECT_EQ(form->PictureControls(2)->AngleLabel()->text(), QStringLiteral("Otočení obrázku:"));

  // A second picture, lower on the sheet, brings the second panel.
  TDrawObject* second = form->Painter()->Add(Picture(1)->ClassType());
  second->Assign(*Picture(1));
  second->Y += 600;
  second->ImageName = QStringLiteral("ruze.png");
  second->Name = QStringLiteral("obrazek2"); // the second picture's place
  second->Angle = 45;
  ShowStep(20);
  ASSERT_EQ(Picture(2), second);
  EXPECT_TRUE(form->DataPanel(u"panDruhy")->isVisible());
  EXPECT_FALSE(form->DataPanel(u"panTreti")->isVisible());
  EXPECT_EQ(form->PictureControls(2)->AngleSlider()->value(), 45);
  EXPECT_EQ(form->FieldWidget(u"eDruhyObrazek")->ShownText(), QStringLiteral("ruze.png"));
}

TEST_F(PicturePanels, SlidersChangeTheItemOnlyWhileFocused) {
  TPictureControls* c = form->PictureControls(1);
  TDrawObject* item = Picture(1);
  const TColor32 before = item->Color;
  // A wheel turned over the panel moves an unfocused slider: nothing happens.
  c->ColorSlider()->setValue(120);
  EXPECT_EQ(item->Color, before);

  c->ColorSlider()->setFocus();
  ASSERT_TRUE(c->ColorSlider()->hasFocus());
  c->ColorSlider()->setValue(0);
  EXPECT_EQ(item->Color & 0xFFFFFFu, 0x000001u); // black and white
  EXPECT_EQ(item->Color >> 24, before >> 24);    // the transparency stays
  EXPECT_EQ(c->ColorLabel()->text(), QStringLiteral("Barva:  ČB"));
  c->ColorSlider()->setValue(-1);
  EXPECT_EQ(item->Color & 0xFFFFFFu, 0u);
  EXPECT_EQ(c->ColorLabel()->text(), QStringLiteral("Barva:  nic"));
  c->ColorSlider()->setValue(85);
  EXPECT_EQ(TintSliderValue(item->Color), 85);
  EXPECT_EQ(c->ColorLabel()->text(), QStringLiteral("Barva:  85"));

  c->AlphaSlider()->setFocus();
  c->AlphaSlider()->setValue(100);
  EXPECT_EQ(PictureAlpha(*item), 100);
  EXPECT_EQ(c->AlphaLabel()->text(), QStringLiteral("Průhlednost: 39 %"));
  // A click on the transparency label makes the picture opaque again.
  QTest::mouseClick(c->AlphaLabel(), Qt::LeftButton);
  EXPECT_EQ(PictureAlpha(*item), 255);

  c->AngleSlider()->setFocus();
  c->AngleSlider()->setValue(-30);
  EXPECT_EQ(item->Angle, -30);
  QTest::mouseDClick(c->AngleLabel(), Qt::LeftButton);
  EXPECT_EQ(item->Angle, 0);
  EXPECT_EQ(c->AngleSlider()->value(), 0);
}

TEST_F(PicturePanels, MirrorSizeAndMoveButtons) {
  TDrawObject* item = Picture(1);
  const int inSize = item->InSize;
  QTest::mouseClick(Button("bImageMirror"), Qt::LeftButton);
  EXPECT_EQ(item->InSize, inSize > 0 ? 0 : 1);
  EXPECT_EQ(Button("bImageMirror")->isChecked(), item->InSize > 0);
  QTest::mouseClick(Button("bImageMirror"), Qt::LeftButton);
  EXPECT_EQ(item->InSize > 0, inSize > 0);

  // Ten screen pixels of the sheet as shown; the view may zoom between clicks.
  EXPECT_GT(form->PaperUnitsForPixels(10), 10); // the sheet is shown smaller than its 2970 units
  auto click = [&](const char* aButton) {
    const int step = form->PaperUnitsForPixels(10);
    QTest::mouseClick(Button(aButton), Qt::LeftButton);
    return step;
  };
  double x = item->X, y = item->Y;
  const double w = item->Width, h = item->Height;
  const int right = click("bMoveImage6");
  const int up = click("bMoveImage8");
  EXPECT_DOUBLE_EQ(item->X, x + right);
  EXPECT_DOUBLE_EQ(item->Y, y - up);
  x = item->X, y = item->Y;
  const int step = click("bImageBigger");
  EXPECT_DOUBLE_EQ(item->Width, w + 10);
  EXPECT_DOUBLE_EQ(item->Height, h + step);
  EXPECT_DOUBLE_EQ(item->X + item->Width / 2, x + w / 2); // about its centre
}

TEST_F(PicturePanels, EachChangeIsOneUndoStep) {
  form->processTimers();
  const double x = Picture(1)->X;
  QTest::mouseClick(Button("bMoveImage4"), Qt::LeftButton);
  EXPECT_TRUE(form->SaveEnabled());
  form->processTimers(); // the undo timer records the state
  ASSERT_TRUE(form->Commands().CanUndo());
  form->bUndoClick();
  EXPECT_DOUBLE_EQ(Picture(1)->X, x);
}

TEST_F(PicturePanels, TextNudgesAndPoemAlignment) {
  TDrawObject* name = form->Values().FindItemForCode(u"UDAJE.JMENO");
  TDrawObject* poem = form->Values().FindItemForCode(u"BASEN.TEXT");
  ASSERT_TRUE(name && poem);
  const int step = form->PaperUnitsForPixels(10);
  const double y = name->Y;
  QTest::mouseClick(Button("bMoveTitul2"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(name->Y, y + step);

  const struct {
    const char* Button;
    int Alignment;
  } aligns[] = {
      {"bBasenLeft", taLeftJustify}, {"bBasenRight", taRightJustify}, {"bBasenCenter", taCenter}};
  for (const auto& a : aligns) {
    QTest::mouseClick(Button(a.Button), Qt::LeftButton);
    EXPECT_EQ(poem->Alignment, a.Alignment) << a.Button;
  }

  // The style layer's buttons of the first step move that layer alone.
  ShowStep(1);
  std::vector<std::pair<TDrawObject*, double>> tops;
  for (TDrawObject* item : form->Painter()->DrawList()) tops.emplace_back(item, item->Y);
  const int layerStep = form->PaperUnitsForPixels(5);
  QTest::mouseClick(Button("bMoveStyl2"), Qt::LeftButton);
  int moved = 0;
  for (const auto& [item, top] : tops) {
    EXPECT_DOUBLE_EQ(item->Y, item->LayerIndex == 2 ? top + layerStep : top);
    moved += item->LayerIndex == 2;
  }
  EXPECT_GT(moved, 0);
}

TEST_F(PicturePanels, PictureFieldSetsTheImageName) {
  TDrawObject* item = Picture(1);
  const QString original = item->ImageName;
  TValueFieldWidget* field = form->FieldWidget(u"eHlavniObrazek");
  ASSERT_TRUE(field->isEnabled());
  // The list: the field's text, then the known pictures by file name.
  const QStringList& items = field->Field().Items;
  ASSERT_GT(items.size(), 2);
  EXPECT_TRUE(items.contains(QStringLiteral("ruze.png")));

  // A picture added to the folder shows in the list once the step is opened again.
  const QString images = form->Settings().ePathImages;
  ASSERT_TRUE(QDir().mkpath(images));
  TBitmap32 pixels(4, 4);
  ASSERT_TRUE(SavePNG(images + QStringLiteral("/nova_kytka.png"), pixels, true));
  ShowStep(20);
  EXPECT_TRUE(field->Field().Items.contains(QStringLiteral("nova_kytka.png")));

  // A name that is neither in the list nor a file changes nothing.
  TypeInto(*form, "eHlavniObrazek", QStringLiteral("neni.png"));
  QTest::qWait(2 * TValueFieldWidget::kLateInterval + 50);
  EXPECT_EQ(item->ImageName, original);
  TypeInto(*form, "eHlavniObrazek", QStringLiteral("ruze.png"));
  QTRY_COMPARE(item->ImageName, QStringLiteral("ruze.png"));

  // "ze souboru": a file from anywhere is copied into the pictures folder and
  // named by the copy, which stays when the original goes.
  const QString file = box.Root() + QStringLiteral("moje.png");
  ASSERT_TRUE(SavePNG(file, pixels, true));
  box.OpenFileAnswer = file;
  QToolButton* fromFile = nullptr;
  for (QToolButton* b : field->findChildren<QToolButton*>())
    if (b->text() == QStringLiteral("ze souboru")) fromFile = b;
  ASSERT_TRUE(fromFile);
  QTest::mouseClick(fromFile, Qt::LeftButton);
  EXPECT_EQ(item->ImageName, QStringLiteral("moje.png"));
  EXPECT_TRUE(QFileInfo(images + QStringLiteral("/moje.png")).isFile());
  ASSERT_TRUE(QFile::remove(file));
  EXPECT_FALSE(form->PictureFiles().GetImageFileName(item->ImageName).isEmpty());
}

// The firm's logo added by hand on " Editace " (uppermost, first on the
// sheet) belongs to no field; a design without a photograph offers one.
TEST_F(PicturePanels, PhotographIsAddedFromAFileAndTheLogoStays) {
  TDrawObject* logo = form->Painter()->Add(TImageObject::StaticClass());
  logo->LayerIndex = 3;
  logo->ZOrder = 99;
  logo->ImageName = QStringLiteral("ruze.png");
  logo->SetBounds(100, 100, 200, 200);
  ShowStep(20);
  EXPECT_EQ(form->FieldWidget(u"eHlavniObrazek")->ShownText(), Picture(1)->ImageName);
  EXPECT_NE(Picture(1), logo);

  auto* add = form->findChild<QPushButton*>(QStringLiteral("bAddFoto"));
  ASSERT_TRUE(add);
  EXPECT_TRUE(add->isVisible());
  ASSERT_EQ(Picture(NoticePhotoNumber), nullptr);
  TValueFieldWidget* photoField = form->FieldWidget(u"eFotografie");
  ASSERT_TRUE(photoField);
  EXPECT_TRUE(photoField->isVisible());
  EXPECT_TRUE(photoField->findChild<QToolButton*>(QStringLiteral("bFotoSoubor")));

  TBitmap32 pixels(5, 7);
  pixels.Clear(0xFF203040u);
  const QString outside = box.Root() + QStringLiteral("Stažené/dědeček.png");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).absolutePath()));
  ASSERT_TRUE(SavePNG(outside, pixels, true));
  box.OpenFileAnswer = outside;
  QTest::mouseClick(add, Qt::LeftButton);
  TDrawObject* photo = Picture(NoticePhotoNumber);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->ImageName, QStringLiteral("dědeček.png"));
  EXPECT_EQ(photo->LayerIndex, 3);
  EXPECT_GT(photo->Height, 300);
  EXPECT_FALSE(add->isVisible());
  EXPECT_EQ(photoField->ShownText(), QStringLiteral("dědeček.png"));
  EXPECT_TRUE(form->PictureControls(NoticePhotoNumber)->AlphaSlider()->isEnabled());
  ASSERT_TRUE(QFile::remove(outside));
  EXPECT_FALSE(form->PictureFiles().GetImageFileName(photo->ImageName).isEmpty());

  // Every picture field that can be used leaves the logo alone.
  for (int n = 1; n <= NoticePictureSlotCount; ++n) {
    TValueFieldWidget* w = form->PictureField(n);
    if (!w || !w->isEnabled()) continue;
    TypeInto(*form, w->objectName().toLatin1().constData(), QStringLiteral("holubice.png"));
  }
  QTRY_COMPARE(Picture(1)->ImageName, QStringLiteral("holubice.png"));
  QTRY_COMPARE(photo->ImageName, QStringLiteral("holubice.png"));
  EXPECT_EQ(logo->ImageName, QStringLiteral("ruze.png"));
}

// Choosing a style "s fotografií" brings its photograph's place from the
// picture layer; the user's own picture of that layer stays, and a chosen
// photograph stays when the next style has no place for it.
TEST_F(PicturePanels, StyleWithAPhotographBringsItsPlace) {
  // The style chooser offers the template designs of the styles' layer.
  QDir().mkpath(box.Root() + QStringLiteral("Template/Styly"));
  for (const char* style : {"Styl klasický s fotografií", "Styl s holubicí"})
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(KALENO_SOURCE_DIR "/data/Template/Styly/%1.kaleno")
            .arg(QString::fromUtf8(style)),
        box.Root() + QStringLiteral("Template/Styly/%1.kaleno").arg(QString::fromUtf8(style))));
  TDrawObject* logo = form->Painter()->Add(TImageObject::StaticClass());
  logo->LayerIndex = 3;
  logo->ImageName = QStringLiteral("ruze.png");
  logo->SetBounds(100, 2500, 200, 200);
  ShowStep(1);
  auto* chooser = form->findChild<QComboBox*>(QStringLiteral("eDesignVrstvaStyl"));
  ASSERT_TRUE(chooser);
  auto choose = [&](const char* aStyle) {
    const int at = chooser->findText(QString::fromUtf8(aStyle));
    ASSERT_GT(at, 0) << aStyle;
    chooser->setCurrentIndex(at);
    Q_EMIT chooser->activated(at);
    form->processTimers();
  };
  choose("Styl klasický s fotografií");
  TDrawObject* photo = Picture(NoticePhotoNumber);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->LayerIndex, 3);
  EXPECT_GE(photo->Height, 300);
  EXPECT_EQ(Picture(1), nullptr); // the old style's symbol went with it
  EXPECT_TRUE(form->Painter()->DrawList().Contains(logo));

  ShowStep(20);
  EXPECT_TRUE(form->DataPanel(u"panFotografie")->isVisible());
  EXPECT_FALSE(form->StepComplete(20)); // the photograph is still to be chosen
  EXPECT_TRUE(form->FieldWidget(u"eFotografie")->Missing());
  photo->ImageName = QStringLiteral("holubice.png");

  ShowStep(1);
  choose("Styl s holubicí");
  ASSERT_TRUE(Picture(NoticePhotoNumber));
  EXPECT_EQ(Picture(NoticePhotoNumber)->ImageName, QStringLiteral("holubice.png"));
  EXPECT_TRUE(Picture(1));
  EXPECT_TRUE(form->Painter()->DrawList().Contains(logo));
}

TEST_F(PicturePanels, PictureWhoseFileIsGoneIsNamedAndFoundAgain) {
  form->processTimers();
  const bool completeBefore = form->StepComplete(20);
  TDrawObject* item = Picture(1);
  const QString gone = box.Root() + QStringLiteral("Stažené/ztracený.png");
  item->ImageName = gone;
  ShowStep(20);
  TValueFieldWidget* field = form->FieldWidget(u"eHlavniObrazek");
  EXPECT_FALSE(form->StepComplete(20));
  EXPECT_TRUE(
      form->ProcessLabel()->text().contains(QStringLiteral("Hlavní obrázek (soubor nenalezen)")))
      << form->ProcessLabel()->text().toStdString();
  EXPECT_FALSE(form->ProcessLabel()->text().contains(QStringLiteral("je OK")));
  EXPECT_TRUE(field->Missing());
  QToolButton* find = field->findChild<QToolButton*>(QStringLiteral("bImageNajit"));
  ASSERT_TRUE(find);
  EXPECT_TRUE(find->isVisible());
  EXPECT_EQ(find->text(), QStringLiteral("najít"));

  // The print question names it.
  QString question;
  EditorDialogs().YesNo = [&question](const QString& aText) {
    question = aText;
    return false;
  };
  form->bPrintClick();
  EXPECT_TRUE(
      question.contains(QStringLiteral("Hlavní obrázek: soubor „%1“ nebyl nalezen").arg(gone)))
      << question.toStdString();

  // "najít" chooses it again; it is copied in and the step is as before.
  TBitmap32 pixels(4, 4);
  const QString found = box.Root() + QStringLiteral("Nalezené/ztracený.png");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(found).absolutePath()));
  ASSERT_TRUE(SavePNG(found, pixels, true));
  box.OpenFileAnswer = found;
  QTest::mouseClick(find, Qt::LeftButton);
  EXPECT_EQ(item->ImageName, QStringLiteral("ztracený.png"));
  ShowStep(20);
  EXPECT_FALSE(find->isVisible());
  EXPECT_FALSE(field->Missing());
  EXPECT_EQ(form->StepComplete(20), completeBefore);
}

// A design taken over (a template, a sample) names a picture it cannot find,
// as an opened notice does, instead of dropping it silently.
TEST_F(PicturePanels, ATakenOverDesignNamesAPictureItCannotFind) {
  auto* stamp = form->Painter()->Add<TImageObject>();
  stamp->ImageName = QStringLiteral("razitko-firmy.png");
  stamp->SetBounds(100, 2500, 400, 300);
  const QString file = box.Root() + QStringLiteral("Template/firemni.kaleno");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  form->Painter()->SaveToFile(file);
  ASSERT_TRUE(form->TakeOverDesign(box.Sample()));
  ASSERT_TRUE(form->TakeOverDesign(file));
  form->processTimers();
  const QString note = form->findChild<QLabel*>(QStringLiteral("lbPosition"))->text();
  EXPECT_TRUE(note.contains(QStringLiteral("razitko-firmy.png"))) << note.toStdString();
}

TEST_F(PicturePanels, PicturesThatComeWithADocumentAreSavedOnce) {
  const QString images = form->Settings().ePathImages;
  ASSERT_TRUE(QDir().mkpath(images));
  const QString sample = QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor04.kaleno");
  const QString saved = QDir(images).filePath(QStringLiteral("Import/foto_vzor04.png"));
  box.YesNoCancelAnswer = mrNo; // the taken-over design is not saved
  ASSERT_TRUE(form->LoadFromFile(sample, false));
  ASSERT_TRUE(QFileInfo(saved).isFile());
  TBitmap32 picture;
  ASSERT_TRUE(LoadPNG(saved, picture));
  EXPECT_GT(picture.Width(), 10);
  // The saved file now is the picture; the list offers it.
  EXPECT_TRUE(form->FieldWidget(u"eHlavniObrazek")
                  ->Field()
                  .Items.contains(QStringLiteral("foto_vzor04.png")));
}

// A different picture of the same name in the pictures folder is neither
// overwritten nor shown in the document's place: the document's own is kept
// under a name of its own, which the item takes.
TEST_F(PicturePanels, APictureOfTheSameNameIsNotTakenForTheDocumentsOwn) {
  const QString images = form->Settings().ePathImages;
  const QString other = QDir(images).filePath(QStringLiteral("Rodina/foto_vzor04.png"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
  TBitmap32 theirs(7, 7);
  theirs.Clear(0xFF00A000u);
  ASSERT_TRUE(SavePNG(other, theirs, true));
  box.YesNoCancelAnswer = mrNo;
  ASSERT_TRUE(
      form->LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor04.kaleno"), false));
  const TDrawObject* photo = nullptr;
  for (const TDrawObject* item : form->Painter()->DrawList())
    if (item->ImageName.startsWith(u"foto_vzor04")) photo = item;
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->ImageName, QStringLiteral("foto_vzor04_2.png"));
  TBitmap32 kept, shown, again;
  ASSERT_TRUE(LoadPNG(QDir(images).filePath(QStringLiteral("Import/foto_vzor04_2.png")), kept));
  EXPECT_GT(kept.Width(), 10);
  ASSERT_TRUE(form->Painter()->GetImageBuffer(photo->ImageName, shown));
  EXPECT_EQ(shown.Size(), kept.Size());
  ASSERT_TRUE(LoadPNG(other, again));
  EXPECT_EQ(again.Size(), QSize(7, 7)) << "the other picture stays as it was";
  EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("lbPosition"))
                   ->text()
                   .contains(QStringLiteral("Nenalezené")));
}
