// One notice's journey through the program, as a funeral service makes it:
// a notice from a bundled sample gets a photograph from the family's folder
// and the firm's stamp added by hand, and is saved; it is saved as the firm's
// template; a new notice is made from the template; it goes into a catalogue
// whose page is edited in the editor's catalogue mode; the catalogue is
// printed to PDF and the page taken out with kaleno-cli; the page and the
// template are opened on another computer (a fresh data folder, the first
// computer's files out of reach); the photograph is renamed in the image
// browser; the family's and the firm's files are deleted.
//
// At every stop each picture is rendered where its item lies and compared
// with the original, and the typed values are read back. A failure names the
// stop and the picture or value that was lost.
#include "ui_test_support.h"

#include "../support/image_diff.h"
#include "../support/poppler_tool.h"
#include "base/data_folders.h"
#include "catalog/kaleno_katalog.h"
#include "document/image_object.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/picture_cache.h"
#include "graphics/png_io.h"
#include "notice/document_commands.h"
#include "notice/notice_pictures.h"
#include "notice/notice_values.h"
#include "ui/controls/cis_buttons.h"
#include "ui/controls/nice_edit.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/item_edit_panel.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/parte_form.h"
#include "ui/editor/value_field_widget.h"
#include "ui/imagebrowser/img_browser.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Mean grey difference (0..255) a picture may show against its original:
// resampling and the JPEG of the family's photograph stay far below it; a
// lost picture (white paper) or another picture of the same name lands far above.
constexpr double kSamePicture = 8;
// The sheet is rendered at half its size.
constexpr double kScale = 0.5;

using TValues = std::map<QString, QString>; // value code -> text

// A computer of the service: its data folder is the editor's root, as an
// installed program has it, with the samples and the text library the
// program brings.
class TComputer {
public:
  TComputer() {
    QDir().mkpath(Root() + QStringLiteral("Vzory"));
    QFile::copy(QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml"),
                Root() + QStringLiteral("Library.xml"));
    QFile::copy(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor01.kaleno"),
                Root() + QStringLiteral("Vzory/vzor01.kaleno"));
    QFile::copy(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor09.kaleno"),
                Root() + QStringLiteral("Vzory/vzor09.kaleno"));
  }
  QString Root() const { return fDir.path() + u'/'; }
  QString Images() const { return Root() + QStringLiteral("Images/"); }
  // The program runs on this computer from now on.
  void Enter() const {
    qputenv("KALENO_DATA_DIR", fDir.path().toUtf8());
    qputenv("KALENO_CONFIG_DIR", (Root() + QStringLiteral("config")).toUtf8());
    ClearFolderCaches();
  }
  // The environment of kaleno-cli run on this computer.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KALENO_DATA_DIR"), fDir.path());
    env.insert(QStringLiteral("KALENO_CONFIG_DIR"), Root() + QStringLiteral("config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
  }

private:
  QTemporaryDir fDir;
};

QImage OnWhite(const QImage& aPicture) {
  QImage white(aPicture.size(), QImage::Format_ARGB32);
  white.fill(Qt::white);
  QPainter p(&white);
  p.drawImage(0, 0, aPicture);
  return white;
}

// A made-up portrait: a graded background, a head and shoulders, stripes of
// a pattern; every part of it differs from paper and from the stamps.
QImage Photograph() {
  QImage photo(480, 600, QImage::Format_RGB32);
  QPainter p(&photo);
  QLinearGradient sky(0, 0, 0, 600);
  sky.setColorAt(0, QColor(40, 60, 90));
  sky.setColorAt(1, QColor(200, 190, 160));
  p.fillRect(photo.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 30, 35));
  p.drawEllipse(QRect(60, 380, 360, 330));
  p.setBrush(QColor(225, 180, 150));
  p.drawEllipse(QRect(150, 120, 180, 230));
  p.setBrush(QColor(240, 240, 240));
  for (int x = 0; x < 480; x += 60) p.drawRect(x, 20, 20, 60);
  p.end();
  return photo;
}

// The firm's round red stamp on a transparent ground.
QImage Stamp() {
  QImage stamp(300, 300, QImage::Format_ARGB32);
  stamp.fill(Qt::transparent);
  QPainter p(&stamp);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(180, 20, 30), 26));
  p.drawEllipse(QRect(25, 25, 250, 250));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(180, 20, 30));
  p.drawRect(QRect(90, 135, 120, 30));
  p.end();
  return stamp;
}

// Another picture that happens to have the stamp's file name: a dark square with a light cross.
QImage OtherStamp() {
  QImage other(300, 300, QImage::Format_ARGB32);
  other.fill(QColor(20, 20, 20));
  QPainter p(&other);
  p.fillRect(QRect(130, 0, 40, 300), QColor(250, 250, 250));
  p.fillRect(QRect(0, 130, 300, 40), QColor(250, 250, 250));
  p.end();
  return other;
}

QImage Read(const QString& aFile) {
  TBitmap32 bitmap;
  if (!LoadPictureFile(bitmap, aFile, false)) return {};
  return bitmap.Image().copy();
}

QString Slug(const std::string& aText) {
  QString slug = QString::fromStdString(aText);
  for (QChar& c : slug)
    if (!c.isLetterOrNumber()) c = u'_';
  return slug;
}

class Journey : public ::testing::Test {
protected:
  void SetUp() override {
    TestApp();
    first.Enter();
    TEditorDialogs& d = EditorDialogs();
    d.YesNo = [this](const QString& t) {
      Questions << t;
      return false;
    };
    d.YesNoCancel = [this](const QString& t) {
      Questions << t;
      return int(mrNo);
    };
    d.Warning = [this](const QString& t) { Warnings << t; };
    d.SaveFile = [this](QWidget*, const QString&, const QString&, const QString&) {
      return SaveFileAnswer;
    };
    d.OpenFile = [this](QWidget*, const QString&, const QString&, const QString&) {
      return OpenFileAnswer;
    };
    d.ChooseSample = [this](QWidget*, const QString&, const QString&, const QString&,
                            const TThumbnailPictures&) { return OpenFileAnswer; };

    // The family's photograph and the firm's stamp lie outside the data folder.
    photoFile = home.path() + QStringLiteral("/Fotky od rodiny/Anežka Nováková (1938–2026) "
                                             "[Vánoce u Dvořáků].jpg");
    stampFile = home.path() + QStringLiteral("/Firma/Podklady/razitko.png");
    QDir().mkpath(QFileInfo(photoFile).absolutePath());
    QDir().mkpath(QFileInfo(stampFile).absolutePath());
    TBitmap32 photo;
    photo.AssignImage(Photograph());
    ASSERT_TRUE(SaveJPEG(photo, photoFile, 92, 2048, 0, 0));
    TBitmap32 stamp;
    stamp.AssignImage(Stamp());
    ASSERT_TRUE(SavePNG(stampFile, stamp, true));
    // The pictures folder already holds another picture of the stamp's name.
    const QString other = first.Images() + QStringLiteral("Stará razítka/razitko.png");
    QDir().mkpath(QFileInfo(other).absolutePath());
    TBitmap32 otherStamp;
    otherStamp.AssignImage(OtherStamp());
    ASSERT_TRUE(SavePNG(other, otherStamp, true));
    photoOriginal = OnWhite(Read(photoFile));
    stampOriginal = OnWhite(Read(stampFile));
    ASSERT_FALSE(photoOriginal.isNull());
    ASSERT_FALSE(stampOriginal.isNull());
    QDir().mkpath(stick.path());
  }

  void TearDown() override {
    EditorDialogs() = TEditorDialogs();
    TfImgBrowser::Setup() = {};
    qunsetenv("KALENO_DATA_DIR");
    qunsetenv("KALENO_CONFIG_DIR");
    ClearFolderCaches();
  }

  // A new editor window of the computer whose data folder is aRoot.
  std::unique_ptr<TfParteForm> Editor(const QString& aRoot) {
    auto form = std::make_unique<TfParteForm>(nullptr, aRoot);
    form->resize(1300, 900);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    form->Commands().SetNewKalenoPending(false);
    form->processTimers();
    return form;
  }

  // A new editor of aComputer with aFile opened in it (a catalogue: on page aPage).
  std::unique_ptr<TfParteForm> Opened(const TComputer& aComputer, const QString& aFile,
                                      int aPage = 0) {
    auto form = Editor(aComputer.Root());
    if (!form) return nullptr;
    EXPECT_TRUE(form->LoadFromFile(aFile, false)) << aFile.toStdString();
    if (aPage > 0) {
      if (!form->KatalogEditor()->IsOpen()) return nullptr;
      form->KatalogEditor()->ChooseTab(aPage);
    }
    form->processTimers();
    return form;
  }

  static QImage Sheet(TKalenoDrawer& aDrawer) {
    TBitmap32 sheet;
    aDrawer.InitOutputPrinting();
    const bool rendered =
        aDrawer.RenderSheetTo(sheet, int(aDrawer.InnerWidth() * kScale), clWhite32, true);
    aDrawer.FinishOutputPrinting();
    EXPECT_TRUE(rendered);
    return sheet.Image().copy();
  }

  // The picture rendered in aRect (document units) of aSheet against aOriginal.
  void ExpectPicture(const std::string& aStop, const QImage& aSheet, const QRectF& aRect,
                     const QImage& aOriginal, const char* aWhat) {
    const QRect r(qRound(aRect.x() * kScale), qRound(aRect.y() * kScale),
                  qRound(aRect.width() * kScale), qRound(aRect.height() * kScale));
    // The edges are left out: there the picture meets the paper at a fraction of a pixel.
    const QRect inner = r.adjusted(3, 3, -3, -3);
    ASSERT_TRUE(QRect(QPoint(), aSheet.size()).contains(inner)) << aStop;
    const QImage shown = aSheet.copy(inner).convertToFormat(QImage::Format_RGB32);
    const QImage expected =
        aOriginal.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .copy(QRect(QPoint(3, 3), inner.size()))
            .convertToFormat(QImage::Format_RGB32);
    const double difference = MeanGreyDifference(shown, expected);
    EXPECT_LT(difference, kSamePicture)
        << "stop \"" << aStop << "\": the " << aWhat << " is lost or another picture (grey "
        << "difference " << difference << "; shown and expected written beside the test as "
        << Slug(aStop + "_" + aWhat).toStdString() << "_*.png)";
    if (difference >= kSamePicture) {
      const QString base = QDir::currentPath() + u'/' + Slug(aStop + "_" + aWhat);
      shown.save(base + QStringLiteral("_shown.png"));
      expected.save(base + QStringLiteral("_expected.png"));
    }
  }

  // Both pictures on the rendered sheet of a notice (the photograph only with bPhoto).
  void ExpectPictures(const std::string& aStop, const QImage& aSheet, bool bPhoto) {
    if (bPhoto) ExpectPicture(aStop, aSheet, photoRect, photoOriginal, "photograph");
    ExpectPicture(aStop, aSheet, stampRect, stampOriginal, "stamp");
  }

  // The hand-added stamp: the picture item without a place that lies where it was put.
  static TDrawObject* StampItem(const TKalenoDrawer& aDrawer, const QRectF& aRect) {
    for (TDrawObject* item : aDrawer.DrawList())
      if (item->ClassType() == TImageObject::StaticClass() && PictureSlotOf(*item) == 0 &&
          std::abs(item->X - aRect.x()) < 1 && std::abs(item->Y - aRect.y()) < 1)
        return item;
    return nullptr;
  }

  void ExpectValues(const std::string& aStop, TNoticeValues& aValues, const TValues& aExpected) {
    for (const auto& [code, text] : aExpected) {
      const TValueField* field = aValues.FindEditByCode(code);
      ASSERT_TRUE(field) << code.toStdString();
      EXPECT_EQ(field->Text.toStdString(), text.toStdString())
          << "stop \"" << aStop << "\": the value " << code.toStdString() << " is lost";
    }
  }

  // A stop in the editor: the notice as the editor shows and prints it.
  void ExpectStop(const std::string& aStop, TfParteForm* aForm, bool bPhoto,
                  const TValues& aValues) {
    SCOPED_TRACE(aStop);
    ASSERT_TRUE(aForm) << "stop \"" << aStop << "\": the document did not open";
    TKalenoDrawer& drawer = *aForm->Painter();
    const TDrawObject* photo = FindImageObject(drawer, NoticePhotoNumber);
    EXPECT_TRUE(photo) << "stop \"" << aStop << "\": the photograph's place is gone";
    if (photo && bPhoto)
      EXPECT_FALSE(photo->ImageName.isEmpty())
          << "stop \"" << aStop << "\": the photograph is no longer named";
    EXPECT_TRUE(StampItem(drawer, stampRect)) << "stop \"" << aStop << "\": the stamp item is gone";
    ExpectPictures(aStop, Sheet(drawer), bPhoto);
    ExpectValues(aStop, aForm->Values(), aValues);
  }

  // kaleno-cli on aComputer; its exit code, the error output in aErrors.
  int Cli(const TComputer& aComputer, const QStringList& aArgs, QString& aErrors) {
    QProcess process;
    process.setProcessEnvironment(aComputer.Environment());
    process.start(QStringLiteral(KALENO_CLI), aArgs);
    if (!process.waitForFinished(60000)) return -1;
    aErrors = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  // Page aPage of a PDF of A4 pages as the sheet renders (half a pixel a unit).
  static QImage PdfPage(const QString& aPdf, int aPage) {
    const QString out = aPdf + QStringLiteral("-page");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
             QString::number(aPage), QStringLiteral("-l"), QString::number(aPage),
             QStringLiteral("-scale-to-x"), QString::number(qRound(2100 * kScale)),
             QStringLiteral("-scale-to-y"), QString::number(qRound(2970 * kScale)), aPdf, out});
    return QImage(out + QStringLiteral(".png"));
  }

  // Types into a field of the " Editace " page as a user does.
  static void TypeIntoItemField(TfParteForm& aForm, const char* aName, const QString& aText) {
    TNiceEdit* field = aForm.EditPanel()->Field(QString::fromLatin1(aName));
    ASSERT_TRUE(field) << aName;
    field->LineBox()->setFocus();
    field->LineBox()->selectAll();
    QTest::keyClicks(field->LineBox(), aText);
    QTest::keyClick(field->LineBox(), Qt::Key_Tab);
    QTest::qWait(300);
    aForm.processTimers();
  }

  static void TypeValues(TfParteForm& aForm,
                         const std::vector<std::pair<const char*, QString>>& aFields) {
    for (const auto& [name, text] : aFields) {
      ASSERT_TRUE(aForm.FieldWidget(QString::fromLatin1(name))) << name;
      TypeInto(aForm, name, text);
    }
    aForm.processTimers();
  }

  // The photograph field's "ze souboru" with the family's photograph.
  void ChoosePhoto(TfParteForm& aForm) {
    auto* fromFile = aForm.PictureField(NoticePhotoNumber)
                         ->findChild<QToolButton*>(QStringLiteral("bFotoSoubor"));
    ASSERT_TRUE(fromFile);
    OpenFileAnswer = photoFile;
    fromFile->click();
    aForm.processTimers();
  }

  TComputer first, second;
  QTemporaryDir home;  // the user's own folders, outside the data folder
  QTemporaryDir stick; // a memory stick that carries files to the other computer
  QString photoFile, stampFile;
  QImage photoOriginal, stampOriginal;
  // Where the photograph's place and the stamp lie (document units).
  QRectF photoRect, stampRect;
  QString SaveFileAnswer, OpenFileAnswer;
  QStringList Questions, Warnings;
};

TEST_F(Journey, EveryPictureAndValueSurvivesEveryStop) {
  const QString parte = first.Root() + QStringLiteral("Parte/");
  QDir().mkpath(parte);
  QDir().mkpath(first.Root() + QStringLiteral("Template"));
  const QString notice = parte + QStringLiteral("Anežka Nováková.kaleno");
  const QString firmTemplate =
      first.Root() + QStringLiteral("Template/Parte s razítkem firmy.kaleno");
  const QString fromTemplate = parte + QStringLiteral("Anežka Nováková – ze šablony.kaleno");
  const QString katalog = first.Root() + QStringLiteral("Katalogy/Katalog služby 2026.katalog");
  const QString pdf = home.path() + QStringLiteral("/katalog.pdf");
  const QString page = stick.path() + QStringLiteral("/stránka katalogu.kaleno");
  const QString stickTemplate = stick.path() + QStringLiteral("/šablona firmy.kaleno");
  const QString stickKatalog = stick.path() + QStringLiteral("/katalog služby.katalog");
  const TValues noticeValues = {
      {QStringLiteral("UDAJE.JMENO"), QStringLiteral("Anežka Nováková")},
      {QStringLiteral("UDAJE.NAROZENI"), QStringLiteral("03.02.1938")},
      {QStringLiteral("UDAJE.UMRTI"), QStringLiteral("11.12.2026")},
      {QStringLiteral("POZUS.DOPLNEK"), QStringLiteral("a přátelé ze sboru (Dolní Lhota)")}};
  TValues templateValues = noticeValues;
  templateValues[QStringLiteral("UDAJE.JMENO")] = QStringLiteral("Anežka Nováková, roz. Dvořáková");
  templateValues[QStringLiteral("ZAVER.DODATEK1")] =
      QStringLiteral("Děkujeme za tichou vzpomínku.");
  TValues pageValues = templateValues;
  pageValues[QStringLiteral("ZAVER.DODATEK1")] =
      QStringLiteral("Za květinové dary děkuje rodina [Nováková].");
  QString photoName; // the photograph's name in the notices

  // 1. A notice from a bundled sample: the family's photograph chosen from
  //    their folder ("ze souboru"), the firm's stamp added by hand on
  //    " Editace " ("Přidat nový: Obrázek", the picture "ze souboru"), saved.
  {
    auto form = Opened(first, first.Root() + QStringLiteral("Vzory/vzor09.kaleno"));
    ASSERT_TRUE(form);
    TypeValues(*form, {{"eJmeno", noticeValues.at(QStringLiteral("UDAJE.JMENO"))},
                       {"eDatNarozeni", noticeValues.at(QStringLiteral("UDAJE.NAROZENI"))},
                       {"eDatUmrti", noticeValues.at(QStringLiteral("UDAJE.UMRTI"))},
                       {"ePozusDoplnek", noticeValues.at(QStringLiteral("POZUS.DOPLNEK"))}});
    ASSERT_NO_FATAL_FAILURE(ChoosePhoto(*form));
    TKalenoDrawer& drawer = *form->Painter();
    TDrawObject* photo = FindImageObject(drawer, NoticePhotoNumber);
    ASSERT_TRUE(photo);
    photoName = photo->ImageName;
    photoRect = QRectF(photo->X, photo->Y, photo->Width, photo->Height);
    EXPECT_NE(photoName, QStringLiteral("foto_vzor09.png")) << "the photograph was not taken";

    form->SetActivePage(pgEditor);
    form->processTimers();
    drawer.SetEditingLayer(photo->LayerIndex);
    drawer.SelectNone();
    form->processTimers();
    QTest::mouseClick(form->CommandButton(u"bAddImage"), Qt::LeftButton);
    TDrawObject* stamp = drawer.FirstSelected();
    ASSERT_TRUE(stamp);
    form->processTimers();
    auto* stampFromFile = form->EditPanel()
                              ->Field(QStringLiteral("eEditingImageName"))
                              ->findChild<TCisButton*>(QStringLiteral("bEditingImageFile"));
    ASSERT_TRUE(stampFromFile);
    OpenFileAnswer = stampFile;
    stampFromFile->click();
    form->processTimers();
    // The stamp goes to the free top left corner, as big as the firm has it.
    TypeIntoItemField(*form, "eEditingWidth", QStringLiteral("300"));
    TypeIntoItemField(*form, "eEditingHeight", QStringLiteral("300"));
    TypeIntoItemField(*form, "eEditingX", QStringLiteral("300"));
    TypeIntoItemField(*form, "eEditingY", QStringLiteral("260"));
    ASSERT_TRUE(drawer.DrawList().Contains(stamp));
    stampRect = QRectF(stamp->X, stamp->Y, stamp->Width, stamp->Height);
    ASSERT_EQ(stampRect, QRectF(300, 260, 300, 300));
    ExpectStop("1a the notice in the editor", form.get(), true, noticeValues);

    SaveFileAnswer = notice;
    ASSERT_TRUE(form->CommandButton(u"bSave")->isEnabled());
    form->CommandButton(u"bSave")->click();
    form->processTimers();
    ASSERT_TRUE(QFileInfo::exists(notice));

    // 2. "Uložit jako šablonu": the design without the data and the photograph.
    SaveFileAnswer = firmTemplate;
    form->CommandButton(u"bSaveAs")->click();
    form->processTimers();
    ASSERT_TRUE(QFileInfo::exists(firmTemplate));
    form->FormClose();
  }
  ExpectStop("1b the saved notice opened", Opened(first, notice).get(), true, noticeValues);
  ExpectStop("2 the template opened", Opened(first, firmTemplate).get(), false, {});

  // 3. "Nový", the design "Z náhledu šablon", the data and the photograph again, saved.
  {
    auto form = Opened(first, notice);
    ASSERT_TRUE(form);
    form->CommandButton(u"bNew")->click();
    form->processTimers();
    QAction* fromTemplates = nullptr;
    for (QAction* a : form->DesignPopup()->actions())
      if (a->text() == u"Z náhledu šablon") fromTemplates = a;
    ASSERT_TRUE(fromTemplates);
    OpenFileAnswer = firmTemplate;
    fromTemplates->trigger();
    form->processTimers();
    TypeValues(*form, {{"eJmeno", templateValues.at(QStringLiteral("UDAJE.JMENO"))},
                       {"eDatNarozeni", templateValues.at(QStringLiteral("UDAJE.NAROZENI"))},
                       {"eDatUmrti", templateValues.at(QStringLiteral("UDAJE.UMRTI"))},
                       {"ePozusDoplnek", templateValues.at(QStringLiteral("POZUS.DOPLNEK"))},
                       {"eZaverDodatek1", templateValues.at(QStringLiteral("ZAVER.DODATEK1"))}});
    ASSERT_NO_FATAL_FAILURE(ChoosePhoto(*form));
    ExpectStop("3a the notice made from the template", form.get(), true, templateValues);
    SaveFileAnswer = fromTemplate;
    ASSERT_TRUE(form->CommandButton(u"bSave")->isEnabled());
    form->CommandButton(u"bSave")->click();
    form->processTimers();
    ASSERT_TRUE(QFileInfo::exists(fromTemplate));
    form->FormClose();
  }
  ExpectStop("3b the notice from the template opened", Opened(first, fromTemplate).get(), true,
             templateValues);

  // 4. A new catalogue with a bundled sample and the notice; the notice's
  //    page edited in catalogue mode (the closing line), written back, saved.
  {
    auto form = Editor(first.Root());
    ASSERT_TRUE(form);
    TKatalogEditor& ke = *form->KatalogEditor();
    ASSERT_TRUE(ke.NewKatalog());
    ASSERT_TRUE(
        ke.AddPagesFromFiles({first.Root() + QStringLiteral("Vzory/vzor01.kaleno"), fromTemplate}));
    ke.ChooseTab(2);
    form->processTimers();
    ExpectStop("4a the catalogue page in the editor", form.get(), true, templateValues);
    TypeValues(*form, {{"eZaverDodatek1", pageValues.at(QStringLiteral("ZAVER.DODATEK1"))}});
    form->processTimers();
    ke.ChooseTab(TKatalogEditor::kSettingsTabId);
    form->processTimers();
    QDir().mkpath(QFileInfo(katalog).absolutePath());
    SaveFileAnswer = katalog;
    ASSERT_TRUE(ke.SaveKatalog(false));
    ASSERT_TRUE(QFileInfo::exists(katalog));
    form->FormClose();
  }
  ExpectStop("4b the saved catalogue's page opened", Opened(first, katalog, 2).get(), true,
             pageValues);

  // 5. kaleno-cli: the catalogue printed to PDF, the page taken out of it.
  {
    SCOPED_TRACE("5 kaleno-cli catalog print and extract");
    QString errors;
    EXPECT_EQ(Cli(first,
                  {QStringLiteral("catalog"), QStringLiteral("print"), katalog,
                   QStringLiteral("--out"), pdf},
                  errors),
              0)
        << errors.toStdString();
    const QImage printed = PdfPage(pdf, 2);
    EXPECT_FALSE(printed.isNull()) << "stop \"5a the catalogue printed to PDF\"";
    if (!printed.isNull()) ExpectPictures("5a the catalogue printed to PDF", printed, true);
    const QString text = RunTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                  QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Nováková")) &&
                text.contains(QStringLiteral("Za květinové dary")))
        << "stop \"5a the catalogue printed to PDF\": the page's values are lost: "
        << text.toStdString();
    ASSERT_EQ(Cli(first,
                  {QStringLiteral("catalog"), QStringLiteral("extract"), katalog,
                   QStringLiteral("2"), page},
                  errors),
              0)
        << errors.toStdString();
    ASSERT_TRUE(QFile::copy(firmTemplate, stickTemplate));
    ASSERT_TRUE(QFile::copy(katalog, stickKatalog));
  }

  // 6. Another computer: a fresh data folder; the first computer's folders
  //    and the user's own files are out of reach.
  {
    const QString away = QStringLiteral("-jinde");
    const QString firstRoot = QDir::cleanPath(first.Root()), homeRoot = home.path();
    ASSERT_TRUE(QDir().rename(firstRoot, firstRoot + away));
    ASSERT_TRUE(QDir().rename(homeRoot, homeRoot + away));
    const auto back = qScopeGuard([&] {
      QDir().rename(firstRoot + away, firstRoot);
      QDir().rename(homeRoot + away, homeRoot);
      first.Enter();
    });
    second.Enter();
    ExpectStop("6a the extracted page on another computer", Opened(second, page).get(), true,
               pageValues);
    ExpectStop("6b the template on another computer", Opened(second, stickTemplate).get(), false,
               {});
    const QString png = stick.path() + QStringLiteral("/stránka.png");
    QString errors;
    EXPECT_EQ(Cli(second,
                  {QStringLiteral("render"), page, QStringLiteral("--out"), png,
                   QStringLiteral("--width"), QString::number(qRound(2100 * kScale))},
                  errors),
              0)
        << "stop \"6c kaleno-cli render on another computer\": " << errors.toStdString();
    const QImage rendered(png);
    EXPECT_FALSE(rendered.isNull()) << "stop \"6c kaleno-cli render on another computer\"";
    if (!rendered.isNull())
      ExpectPictures("6c kaleno-cli render on another computer", rendered, true);
    // The catalogue is handed on whole: printed there, its page keeps its pictures.
    const QString printedThere = stick.path() + QStringLiteral("/katalog.pdf");
    EXPECT_EQ(
        Cli(second,
            {QStringLiteral("catalog"), QStringLiteral("print"), stickKatalog,
             QStringLiteral("--out"), printedThere, QStringLiteral("--pages"), QStringLiteral("2")},
            errors),
        0)
        << "stop \"6d kaleno-cli catalog print on another computer\": " << errors.toStdString();
    const QImage printed = PdfPage(printedThere, 1);
    EXPECT_FALSE(printed.isNull()) << "stop \"6d kaleno-cli catalog print on another computer\"";
    if (!printed.isNull())
      ExpectPictures("6d kaleno-cli catalog print on another computer", printed, true);
  }

  // 7. The photograph renamed in the image browser, in the saved documents too.
  const QString newBase = QStringLiteral("Anežka Nováková (upravená)");
  {
    auto form = Editor(first.Root());
    ASSERT_TRUE(form);
    const QString file = form->PictureFiles().GetImageFileName(photoName);
    ASSERT_FALSE(file.isEmpty()) << photoName.toStdString();
    SetImageBrowserSetup(form->Settings(), form->RootPath());
    form->FormClose();
    form.reset();
    TfImgBrowser browser;
    QStringList messages;
    browser.ShowMessage = [&](const QString& t) { messages << t; };
    browser.AskYesNo = [](const QString&) { return true; };
    browser.AskText = [&](const QString&, const QString&) { return std::optional(newBase); };
    browser.resize(800, 600);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    browser.BrowseFolder({QFileInfo(file).absolutePath()});
    browser.SelectFile(file);
    ASSERT_EQ(browser.SelectedFileName(), QDir::cleanPath(file));
    // "Přejmenovat" (F2) of the browser's menu.
    QAction* rename = nullptr;
    for (QAction* a : browser.findChildren<QAction*>())
      if (a->text() == u"Přejmenovat") rename = a;
    ASSERT_TRUE(rename);
    rename->trigger();
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(file).absolutePath() + u'/' + newBase + u'.' +
                                  QFileInfo(file).suffix()))
        << messages.join(u'\n').toStdString();
  }
  for (const auto& [stop, file, pageNumber, values] :
       {std::tuple{"7a the notice after the rename", notice, 0, noticeValues},
        std::tuple{"7b the notice from the template after the rename", fromTemplate, 0,
                   templateValues},
        std::tuple{"7c the catalogue page after the rename", katalog, 2, pageValues}}) {
    auto form = Opened(first, file, pageNumber);
    ExpectStop(stop, form.get(), true, values);
    if (const TDrawObject* photo =
            form ? FindImageObject(*form->Painter(), NoticePhotoNumber) : nullptr)
      EXPECT_TRUE(photo->ImageName.contains(newBase))
          << "stop \"" << stop << "\": the document still names " << photo->ImageName.toStdString();
  }

  // 8. The family's photograph and the firm's stamp deleted from their folders.
  ASSERT_TRUE(QFile::remove(photoFile));
  ASSERT_TRUE(QFile::remove(stampFile));
  ExpectStop("8a the notice without the original files", Opened(first, notice).get(), true,
             noticeValues);
  ExpectStop("8b the template without the original files", Opened(first, firmTemplate).get(), false,
             {});
  ExpectStop("8c the notice from the template without the original files",
             Opened(first, fromTemplate).get(), true, templateValues);
  ExpectStop("8d the catalogue page without the original files", Opened(first, katalog, 2).get(),
             true, pageValues);
  ExpectStop("8e the extracted page without the original files", Opened(first, page).get(), true,
             pageValues);
}

} // namespace
