// Printing and export from the editor, end to end: the print command into a PDF
// printer (read back with the poppler tools and compared with the editor's PNG
// export), the missing-values question, the JPEG export with its proposed name
// and overwrite question, save-and-print, and turning the paper from the menu.
#include "../support/image_diff.h"
#include "../support/param_names.h"
#include "../support/poppler_tool.h"
#include "ui_test_support.h"

#include "document/draw_object.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/print_output.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/parte_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One parameter row: a sample to open, the orientation and paper size the printer must be given,
// and a line of text that must come back out of the printed PDF.
struct TPrintCase {
  const char* Sample;
  QPageLayout::Orientation Orientation;
  // Paper size in millimetres, turned into points as mm * 72 / 25.4 below: 210 mm gives about
  // 595.3 pt and 297 mm about 841.9 pt.
  double WidthMm, HeightMm;
  const char* Text; // a line of the notice
};

// Serves both the parameterised print test and the plain TEST_F cases; each test gets a fresh
// sandbox, and File builds paths under its root.
class EditorPrint : public ::testing::TestWithParam<TPrintCase> {
protected:
  // An editor showing the sample with its saved values and a Czech name.
  std::unique_ptr<TfParteForm> OpenSample(const QString& aSample) {
    const QString file = box.BundledSample(aSample);
    auto form = ShowEditor(box);
    EXPECT_TRUE(form);
    form->Commands().SetNewKalenoPending(false);
    EXPECT_TRUE(form->LoadFromFile(file, false));
    // The typed name is what the printer's document name and every proposed file name below are
    // built from. processTimers runs the editor's deferred updates so the name is on the notice
    // before the form is returned.
    TypeInto(*form, "eJmeno", QStringLiteral("Anežka Šťastná"));
    form->processTimers();
    return form;
  }

  // Plain concatenation, so a name like "Tisky/x.pdf" lands inside the sandbox only because Root()
  // is used as a folder prefix.
  QString File(const QString& aName) const { return box.Root() + aName; }

  TEditorSandbox box;
};

// Prints each sample through the print button into a PDF and checks the printer set-up, the page
// count and size, the text and the image encodings. It then checks that the printed PDF, the PDF
// export and the JPEG export all look like the PNG export.
TEST_P(EditorPrint, PaperPngAndPdfAreOneExactPageThatLooksTheSame) {
  const TPrintCase& c = GetParam();
  auto form = OpenSample(QString::fromLatin1(c.Sample));
  // Answers yes to the question about missing values, so the print goes on to the print dialog.
  box.YesNoAnswer = true; // print even when values are missing
  const QString printed = File(QStringLiteral("printed.pdf"));
  int dialogs = 0;
  // Stands in for the print dialog: counts its calls, checks what the editor set on the printer,
  // and redirects the output into a PDF file. Returning true means the user pressed Print.
  form->FOnPrintDialog = [&](QPrinter& aPrinter) {
    ++dialogs;
    EXPECT_EQ(aPrinter.pageLayout().orientation(), c.Orientation);
    EXPECT_EQ(aPrinter.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(aPrinter.docName(), QStringLiteral("Parte Anežka Šťastná"));
    EXPECT_EQ(aPrinter.fromPage(), 1);
    EXPECT_EQ(aPrinter.toPage(), 1);
    aPrinter.setOutputFormat(QPrinter::PdfFormat);
    aPrinter.setOutputFileName(printed);
    return true;
  };
  QTest::mouseClick(form->CommandButton(u"bPrint"), Qt::LeftButton);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(box.Warnings, 0);
  // After printing, the painter must have left its printing mode, whether or not the print went
  // well.
  EXPECT_FALSE(form->Painter()->fPrinting);
  // Stops here on an empty or missing file, so the poppler tools below are not run on nothing.
  ASSERT_TRUE(QFileInfo(printed).size() > 0);

  const QString info = RunTool(QStringLiteral("pdfinfo"), {printed});
  // The trailing newline keeps "Pages: 12" from matching "Pages: 1".
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
      << info.toStdString();
  const QRegularExpressionMatch size =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  // Qt's printer writes the page in whole points: within one point of the paper.
  EXPECT_NEAR(size.captured(1).toDouble(), c.WidthMm * 72 / 25.4, 1.0);
  EXPECT_NEAR(size.captured(2).toDouble(), c.HeightMm * 72 / 25.4, 1.0);

  // With "-" pdftotext writes to standard output. Finding the name shows the notice's text went
  // into the PDF as text, not only as pixels.
  const QString text = RunTool(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QString::fromUtf8(c.Text))) << text.toStdString();
  // pdfimages -list prints one row per embedded image with its encoding; no " jpeg " row means no
  // image of the print was stored as JPEG.
  const QString images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), printed});
  EXPECT_FALSE(images.contains(QStringLiteral(" jpeg "))) << images.toStdString();

  // The same notice through the PNG and PDF exports of the menu.
  const QString png = File(QStringLiteral("Tisky/notice.png"));
  const QString pdf = File(QStringLiteral("Tisky/notice.pdf"));
  // SaveFileAnswer is what the next save dialog returns, so each export takes the name set just
  // before it.
  box.SaveFileAnswer = png;
  form->miSaveAsPngClick();
  box.SaveFileAnswer = pdf;
  form->miSaveAsPdfClick();
  const QString jpeg = File(QStringLiteral("Tisky/notice.jpg"));
  box.SaveFileAnswer = jpeg;
  form->miPrintToJpegClick();
  EXPECT_EQ(box.Warnings, 0);
  const QImage picture(png);
  // The PNG export is the reference picture and must match the painter's inner size exactly, pixel
  // for pixel.
  ASSERT_EQ(picture.size(), QSize(form->Painter()->InnerWidth(), form->Painter()->InnerHeight()));
  // The JPEG made without an argument is half size; QSize / 2 halves both sides, e.g. 2100×2970
  // becomes 1050×1485.
  EXPECT_EQ(QImage(jpeg).size(), picture.size() / 2);
  // The PDFs are rasterised to the PNG's exact pixel size before comparing; the JPEG is compared
  // as it is.
  for (const QString& file : {printed, pdf, jpeg}) {
    QString page = jpeg;
    if (file != jpeg) {
      page = file + QStringLiteral("-page");
      // With -singlefile, pdftoppm writes the page as the given stem plus ".png" with no page
      // number, hence the suffix added after the call.
      RunTool(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-scale-to-x"),
               QString::number(picture.width()), QStringLiteral("-scale-to-y"),
               QString::number(picture.height()), QStringLiteral("-singlefile"), file, page});
      page += QStringLiteral(".png");
    }
    const QImage rasterised(page);
    ASSERT_FALSE(rasterised.isNull()) << file.toStdString();
    const double difference = MeanGreyDifference(rasterised, picture, 210);
    // A mean grey difference under 4.0 counts as the same look; the 210 is passed as given.
    EXPECT_LT(difference, 4.0) << file.toStdString();
    if (difference >= 4.0 || qEnvironmentVariableIsSet("KALENO_KEEP_PDF_PAGES")) {
      // For a person to look at: the page as printed or exported, and the picture.
      const QString stem = QStringLiteral("render_failures/print_%1_%2")
                               .arg(QFileInfo(QString::fromLatin1(c.Sample)).baseName(),
                                    QFileInfo(file).fileName().replace(u'.', u'_'));
      QDir().mkpath(QStringLiteral("render_failures"));
      QFile::remove(stem + QStringLiteral("_page.png"));
      QImage(page).save(stem + QStringLiteral("_page.png"));
      // QFile::copy does not overwrite an existing file, so the copy from an earlier run is
      // removed first.
      QFile::remove(stem);
      QFile::copy(file, stem);
      picture.save(stem + QStringLiteral("_picture.png"));
    }
  }
}

// One upright and one landscape A4 sample. The case name is taken from the sample's file name, so
// the two runs show up under distinct names.
INSTANTIATE_TEST_SUITE_P(Papers, EditorPrint,
                         ::testing::Values(TPrintCase{"vzor01.kaleno", QPageLayout::Portrait, 210,
                                                      297, "Anežka Šťastná"},
                                           TPrintCase{"vzor05.kaleno", QPageLayout::Landscape, 297,
                                                      210, "Anežka Šťastná"}),
                         NamedCases([](const TPrintCase& c) { return std::string(c.Sample); }));

TEST_F(EditorPrint, MissingValuesAreListedAndNoStopsThePrint) {
  auto form = OpenSample(QStringLiteral("vzor01.kaleno"));
  // Emptying the name leaves a value missing, which is what makes the print ask its question.
  form->SetValueByName(QStringLiteral("UDAJE.JMENO"), QString());
  form->processTimers();
  QStringList questions;
  // Replaces the yes/no dialog itself rather than using box.YesNoAnswer, so the question's text
  // can be checked. Answering no must stop the print before the print dialog.
  EditorDialogs().YesNo = [&](const QString& aText) {
    questions << aText;
    return false;
  };
  int dialogs = 0;
  // The comma operator counts the call and then cancels the dialog.
  form->FOnPrintDialog = [&](QPrinter&) { return ++dialogs, false; };
  form->bPrintClick();
  ASSERT_EQ(questions.size(), 1);
  // The question uses \r\n line breaks and lists each missing value after " - ".
  EXPECT_TRUE(questions[0].startsWith(
      QStringLiteral("Opravdu chcete vytisknout nedokončený dokument?\r\n\r\n"
                     "Ještě chybí tyto údaje:\r\n\r\n - ")))
      << questions[0].toStdString();
  EXPECT_EQ(dialogs, 0);
}

TEST_F(EditorPrint, APrinterThatCannotStartIsReportedAndLeavesOutputMode) {
  auto form = OpenSample(QStringLiteral("vzor01.kaleno"));
  box.YesNoAnswer = true;
  form->FOnPrintDialog = [&](QPrinter& aPrinter) {
    aPrinter.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the printer cannot start. This must give exactly one warning,
    // leave printing mode and create no file.
    aPrinter.setOutputFileName(File(QStringLiteral("no-such-folder/x.pdf")));
    return true;
  };
  form->bPrintClick();
  EXPECT_EQ(box.Warnings, 1);
  EXPECT_FALSE(form->Painter()->fPrinting);
  EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("no-such-folder/x.pdf"))));
}

TEST_F(EditorPrint, SaveAndPrintPrintsOnlyASavedNotice) {
  auto form = OpenSample(QStringLiteral("vzor01.kaleno"));
  box.YesNoAnswer = true;
  int dialogs = 0;
  form->FOnPrintDialog = [&](QPrinter&) { return ++dialogs, false; };
  ASSERT_TRUE(form->CommandButton(u"bPrintAndSave")->isEnabled());

  // An empty answer stands for a cancelled save dialog. With nothing saved, nothing may be
  // printed.
  box.SaveFileAnswer.clear(); // the save dialog cancelled
  form->bPrintAndSaveClick();
  EXPECT_EQ(dialogs, 0);

  box.SaveFileAnswer = File(QStringLiteral("Parte/stastna.kaleno"));
  form->bPrintAndSaveClick();
  EXPECT_TRUE(QFileInfo::exists(box.SaveFileAnswer));
  EXPECT_EQ(dialogs, 1);
  // After the save, the notice is unmodified, so the plain save button is disabled.
  EXPECT_FALSE(form->CommandButton(u"bSave")->isEnabled());
}

TEST_F(EditorPrint, JpegExportProposesItsNameForcesTheExtensionAndAsksBeforeOverwriting) {
  auto form = OpenSample(QStringLiteral("vzor01.kaleno"));
  QString proposed;
  EditorDialogs().SaveFile = [&](QWidget*, const QString&, const QString& aStart, const QString&) {
    proposed = aStart;
    // The returned name has no extension; ".jpg" must be added even though "P." already holds a
    // dot.
    return File(QStringLiteral("Tisky/P. Šťastná"));
  };
  form->miPrintToJpegClick();
  EXPECT_EQ(proposed, File(QStringLiteral("Tisky/")) +
                          ExportJpegFileName(QDate::currentDate(), u"Anežka Šťastná"_qs));
  const QString jpeg = File(QStringLiteral("Tisky/P. Šťastná.jpg"));
  const QImage picture(jpeg);
  // 1050×1485 is the half-size export, half of the 2100×2970 full sheet.
  EXPECT_EQ(picture.size(), QSize(1050, 1485));

  // An existing file stays when the overwrite question is closed (Escape).
  QFile(jpeg).resize(10);
  box.YesNoCancelAnswer = mrCancel;
  const int questions = box.Questions;
  form->miPrintToJpegClick();
  EXPECT_EQ(box.Questions, questions + 1);
  EXPECT_EQ(QFileInfo(jpeg).size(), 10);
  box.YesNoCancelAnswer = mrYes;
  form->miPrintToJpegClick();
  EXPECT_GT(QFileInfo(jpeg).size(), 10);
  EXPECT_EQ(box.Warnings, 0);
}

TEST_F(EditorPrint, NoToTheOverwriteQuestionReturnsToTheFileDialog) {
  auto form = OpenSample(QStringLiteral("vzor01.kaleno"));
  const QString taken = File(QStringLiteral("Tisky/taken.pdf"));
  const QString other = File(QStringLiteral("Tisky/other.pdf"));
  QDir().mkpath(File(QStringLiteral("Tisky")));
  QFile file(taken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("kept");
  file.close();
  QStringList starts;
  EditorDialogs().SaveFile = [&](QWidget*, const QString&, const QString& aStart, const QString&) {
    starts << aStart;
    // The first call returns the existing file; after the No, the dialog reopens and every later
    // call returns a free name.
    return starts.size() == 1 ? taken : other;
  };
  box.YesNoCancelAnswer = mrNo;
  form->miSaveAsPdfClick();
  ASSERT_EQ(starts.size(), 2);
  EXPECT_EQ(starts[1], taken); // the dialog again, on the name chosen before
  // Four bytes are the "kept" written above, so the file was left untouched.
  EXPECT_EQ(QFileInfo(taken).size(), 4);
  EXPECT_TRUE(QFileInfo(other).size() > 0);
  EXPECT_EQ(box.Warnings, 0);
}

TEST_F(EditorPrint, TheProofAndThePrintShopsFileProposeDifferentNames) {
  auto form = OpenSample(QStringLiteral("vzor01.kaleno"));
  QStringList starts;
  EditorDialogs().SaveFile = [&](QWidget*, const QString&, const QString& aStart, const QString&) {
    starts << aStart;
    return QString(); // nothing written
  };
  // Lets any privacy check pass, so each command reaches its save dialog and its proposed name is
  // recorded.
  form->FOnPrivacyDialog = [](const auto&, const auto&) { return true; };
  form->miSaveAsPdfClick();
  form->miProofClick();
  // The print-shop export is reached by its object name in the editor's menu and triggered like a
  // click.
  auto* shop = form->MainPopup()->findChild<QAction*>(QStringLiteral("miSaveAsPrintShopPdf"));
  ASSERT_TRUE(shop);
  shop->trigger();
  // The three proposals differ only in the suffix passed to ExportFileName: none for the plain
  // PDF, "nahled" for the proof, "tiskarna" for the print-shop file.
  ASSERT_EQ(starts.size(), 3);
  const QString name = u"Anežka Šťastná"_qs;
  const QDate today = QDate::currentDate();
  EXPECT_EQ(starts[0], File(QStringLiteral("Tisky/")) + ExportFileName(today, name, u"pdf"));
  EXPECT_EQ(starts[1],
            File(QStringLiteral("Tisky/")) + ExportFileName(today, name, u"pdf", u"nahled"));
  EXPECT_EQ(starts[2],
            File(QStringLiteral("Tisky/")) + ExportFileName(today, name, u"pdf", u"tiskarna"));
}

TEST_F(EditorPrint, ThePictureForEMailIsCheckedForPrivacyFirst) {
  auto form = OpenSample(QStringLiteral("vzor01.kaleno"));
  int checks = 0;
  form->FOnPrivacyDialog = [&](const auto&, const auto&) { return ++checks, false; };
  const QString half = File(QStringLiteral("Tisky/email.jpg"));
  const QString full = File(QStringLiteral("Tisky/print.jpg"));
  box.SaveFileAnswer = half;
  // A phone number on the notice is a finding; stopping at the check writes nothing.
  TypeInto(*form, "eJmeno", QStringLiteral("Anežka Šťastná, tel. 603 123 456"));
  // false asks for the half-size picture, which goes through the privacy check. The check
  // answering false must leave no file behind.
  form->miPrintToJpegClick(false);
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(QFileInfo::exists(half));
  // The full-size picture goes to a print shop, as the print does: no check.
  box.SaveFileAnswer = full;
  form->miPrintToJpegClick(true);
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(QFileInfo::exists(full));
}

TEST_F(EditorPrint, APrintToFileProposesTheNoticesPrintFolderAndRemembersTheLast) {
  auto form = OpenSample(QStringLiteral("vzor01.kaleno"));
  box.YesNoAnswer = true;
  TypeInto(*form, "eJmeno", QStringLiteral("prof. MUDr. Jan Novák, DrSc."));
  QStringList proposed;
  QString target;
  form->FOnPrintDialog = [&](QPrinter& aPrinter) {
    proposed << aPrinter.outputFileName();
    // With no target set, the hook only records the proposed name and cancels.
    if (target.isEmpty()) return false;
    aPrinter.setOutputFormat(QPrinter::PdfFormat);
    aPrinter.setOutputFileName(target);
    return true;
  };
  form->bPrintClick();
  ASSERT_EQ(proposed.size(), 1);
  // The name is "Parte " plus the name plus ".pdf"; a name ending in "DrSc." thus gives "DrSc.pdf"
  // with a single dot.
  EXPECT_EQ(proposed[0], File(QStringLiteral("Tisky/Parte prof. MUDr. Jan Novák, DrSc.pdf")));
  // A print into another folder: the next print proposes that folder.
  QDir().mkpath(File(QStringLiteral("jinam")));
  target = File(QStringLiteral("jinam/x.pdf"));
  form->bPrintClick();
  ASSERT_TRUE(QFileInfo::exists(target));
  target.clear();
  form->bPrintClick();
  // Three proposals: the first print, the print into jinam, and this one, which must propose
  // jinam.
  ASSERT_EQ(proposed.size(), 3);
  EXPECT_EQ(proposed[2], File(QStringLiteral("jinam/Parte prof. MUDr. Jan Novák, DrSc.pdf")));
  // ... also in the next session.
  form.reset();
  auto next = OpenSample(QStringLiteral("vzor01.kaleno"));
  QString again;
  next->FOnPrintDialog = [&](QPrinter& aPrinter) {
    again = aPrinter.outputFileName();
    return false;
  };
  next->bPrintClick();
  EXPECT_EQ(again, File(QStringLiteral("jinam/Parte Anežka Šťastná.pdf")));
}

TEST_F(EditorPrint, PaperOrientationMenuTurnsThePaperAndKeepsItemsAtTheirEdges) {
  auto form = OpenSample(QStringLiteral("vzor01.kaleno"));
  form->Commands().SetModified(false);
  TKalenoDrawer& drawer = *form->Painter();
  TDrawObject* rightmost = nullptr;
  for (TDrawObject* item : drawer.DrawList())
    if (!rightmost || item->GetRight() > rightmost->GetRight()) rightmost = item;
  ASSERT_TRUE(rightmost);
  // Upright width is 2100 in the drawer's units. For example, a right edge at 1995 is 0.95, which
  // should become about 2821.5 of the 2970 width after turning.
  const double rightFraction = rightmost->GetRight() / 2100;

  auto* paper = form->MainPopup()->findChild<QMenu*>(QStringLiteral("miPaperOrientation"));
  ASSERT_TRUE(paper);
  auto* upright = paper->findChild<QAction*>(QStringLiteral("miA4classic"));
  auto* wide = paper->findChild<QAction*>(QStringLiteral("miA4wide"));
  ASSERT_TRUE(upright && wide);
  // Emitting aboutToShow makes the menu set its check marks without being opened on screen.
  Q_EMIT paper->aboutToShow();
  EXPECT_TRUE(upright->isChecked());
  EXPECT_FALSE(wide->isChecked());

  wide->trigger();
  // Checked before processTimers, while the zoom still shows the whole turned paper.
  EXPECT_EQ(form->PageZoom(), 100); // the whole paper in view, until automatic zoom moves on
  form->processTimers();
  EXPECT_EQ(form->GetPaperWidth(), 2970);
  EXPECT_EQ(form->GetPaperHeight(), 2100);
  EXPECT_NEAR(rightmost->GetRight() / 2970, rightFraction, 0.0005);
  // The turn is a change after SetModified(false), so saving must become possible.
  EXPECT_TRUE(form->SaveEnabled());
  Q_EMIT paper->aboutToShow();
  EXPECT_TRUE(wide->isChecked());
  EXPECT_FALSE(upright->isChecked());
}

} // namespace
