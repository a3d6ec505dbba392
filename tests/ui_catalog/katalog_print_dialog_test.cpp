// The dialog "Tisk katalogu": booklet cells, the page field, previews that
// arrive from the workers, the double click that names a page for the editor,
// and printing onto a printer (a PDF file read back with pdfinfo).
#include "ui/catalog/katalog_print_dialog.h"

#include "../support/poppler_tool.h"
#include "catalog/kaleno_katalog.h"
#include "library/parte_library.h"
#include "ui/controls/nice_cells.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Qt requires argc and argv to stay valid while the QApplication exists, so they are globals
// rather than locals of SetUp.
int gArgc = 1;
char gName[] = "kaleno_ui_catalog_tests";
char* gArgv[] = {gName, nullptr};
// The single application object of the test program, created before the first test and destroyed
// after the last by the environment below.
std::unique_ptr<QApplication> gApp;

class TAppEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // The platform must be chosen before QApplication is built. Offscreen lets dialogs show, lay
    // out and paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gApp = std::make_unique<QApplication>(gArgc, gArgv);
  }
  void TearDown() override { gApp.reset(); }
};
// gtest takes ownership of the environment. The pointer is kept only so the registration runs
// during static initialization, before any test.
[[maybe_unused]] const auto* gEnvironment =
    ::testing::AddGlobalTestEnvironment(new TAppEnvironment);

// Path of sample design n, zero-padded to two digits: Sample(5) gives ".../vzor05.kaleno".
QString Sample(int n) {
  return QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor%1.kaleno")
      .arg(n, 2, 10, QLatin1Char('0'));
}

class KatalogPrintDialogTest : public ::testing::Test {
protected:
  // The catalogue gets a temporary folder and a file name inside fDir, then samples 1 to 5 as
  // pages 1 to 5, which every expected page number below refers to.
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    qputenv("KALENO_DATA_DIR", fDir.filePath("data").toUtf8());
    qputenv("KALENO_CONFIG_DIR", fDir.filePath("config").toUtf8());
    fKatalog.SetTempFolder(fDir.filePath("temp"));
    fKatalog.SetFileName(fDir.filePath("vzory.katalog"));
    for (int n = 1; n <= 5; ++n) ASSERT_TRUE(fKatalog.AddPage()->LoadFromFile(Sample(n)));
  }
  QTemporaryDir fDir;
  TKalenoKatalog fKatalog;
};

TEST_F(KatalogPrintDialogTest, BookletCellsFollowTheSheetsAndTheFieldSelects) {
  TfKatalogPrint dialog(fKatalog, {}, nullptr);
  EXPECT_EQ(dialog.PagesEdit()->text(), QStringLiteral("1,2,3,4,5"));
  EXPECT_EQ(dialog.Cells()->DataCount(), 5);
  // Index 3 of the mode box is the booklet, as Mode() confirms below; five pages are expected to
  // take eight cells.
  dialog.ModeBox()->setCurrentIndex(3);
  QTRY_COMPARE(dialog.Cells()->DataCount(), 8);
  // Cells read in pairs as sheet sides, with 0 for a blank: 4 beside 1, 2 beside 3, a blank beside
  // 5, then two blanks.
  const int want[] = {4, 1, 2, 3, 0, 5, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dialog.PageInCell(i), want[i]) << i;
  EXPECT_EQ(dialog.Mode(), TKatalogPrintMode::Booklet);
  EXPECT_EQ(dialog.Cells()->Collumns() % 2, 0) << "a sheet's pages side by side";

  // The field takes numbers and ranges separated by commas. Ranges are clipped to the five pages
  // and words are ignored, so "2, 4-7, slovo" yields 2, 4 and 5, while "8-9" lies wholly outside
  // and yields nothing.
  dialog.PagesEdit()->setText(QStringLiteral("2, 4-7, slovo"));
  EXPECT_EQ(dialog.PagesToPrint(), (std::vector<int>{2, 4, 5}));
  dialog.PagesEdit()->setText(QStringLiteral("8-9"));
  EXPECT_TRUE(dialog.PagesToPrint().empty());
  // PrintTo is expected to return false for an empty selection, even with a valid PDF printer.
  QTemporaryDir out;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(out.filePath("nic.pdf"));
  EXPECT_FALSE(dialog.PrintTo(printer)) << "no selected page prints nothing";
}

TEST_F(KatalogPrintDialogTest, PreviewsArriveAndMirroringRendersThemAgain) {
  TfKatalogPrint dialog(fKatalog, {}, nullptr);
  // Previews arrive asynchronously, so the count is polled with the event loop running, and the
  // progress bar must reach the same value.
  QTRY_COMPARE_WITH_TIMEOUT(dialog.PreviewsDone(), 5, 60000);
  EXPECT_EQ(dialog.Progress()->value(), 5);
  for (int page = 1; page <= 5; ++page) EXPECT_TRUE(dialog.HasPreview(page));
  // Index 2 of the mirror box mirrors all pages. The finished previews are dropped at once, so
  // fewer than five are done, and then all five are rendered again.
  dialog.MirrorBox()->setCurrentIndex(2);
  EXPECT_EQ(dialog.Mirror(), TKatalogMirror::All);
  EXPECT_LT(dialog.PreviewsDone(), 5);
  QTRY_COMPARE_WITH_TIMEOUT(dialog.PreviewsDone(), 5, 60000);
}

TEST_F(KatalogPrintDialogTest, DoubleClickNamesThePageAndCloses) {
  int open = -1;
  // Execute runs modally, so a zero timer lays out the cells, selects the third and double-clicks
  // its centre. Execute then returns false and reports page 3, one-based, through the out
  // parameter.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfKatalogPrint*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    TNiceCells* cells = dialog->Cells();
    cells->Relayout();
    cells->SetSelectedCell(cells->GetCell(2));
    const QPoint at = cells->GetCell(2)->Position.center();
    QTest::mouseDClick(cells->viewport(), Qt::LeftButton, {}, at);
  });
  EXPECT_FALSE(TfKatalogPrint::Execute(fKatalog, {}, nullptr, nullptr, &open));
  EXPECT_EQ(open, 3);
}

TEST_F(KatalogPrintDialogTest, OpensOverTheMainWindowWithRoomWhenANarrowWindowAsks) {
  // A main window owns a narrow window. Passing the narrow one to Execute is expected to parent
  // the dialog to the main window, at least 900 by 560 where the available screen area less 40
  // allows.
  QWidget main;
  main.setGeometry(20, 20, 760, 560);
  auto* narrow = new QWidget(&main);
  narrow->setWindowFlag(Qt::Window);
  narrow->setGeometry(0, 20, 300, 560);
  const QRect screen = main.screen()->availableGeometry();
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfKatalogPrint*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &main);
    EXPECT_GE(dialog->width(), std::min(900, screen.width() - 40));
    EXPECT_GE(dialog->height(), std::min(560, screen.height() - 40));
    EXPECT_TRUE(screen.intersects(dialog->geometry()));
    dialog->reject();
  });
  EXPECT_FALSE(TfKatalogPrint::Execute(fKatalog, {}, nullptr, narrow));
}

TEST_F(KatalogPrintDialogTest, PrintsTheSheetsOfTheMode) {
  QTemporaryDir out;
  // Each case gives a mode index, a page field (empty for all) and what pdfinfo must report. Mode
  // 0 gives five A4 pages, mode 1 gives the two chosen pages on A5, and mode 3 gives four A4 pages
  // for five catalogue pages.
  const struct {
    int mode;
    const char* pages;
    int sheets;
    const char* size;
  } cases[] = {{0, "", 5, "A4"}, {1, "2,4", 2, "A5"}, {3, "", 4, "A4"}};
  for (const auto& c : cases) {
    TfKatalogPrint dialog(fKatalog, {}, nullptr);
    dialog.ModeBox()->setCurrentIndex(c.mode);
    dialog.PagesEdit()->setText(QString::fromUtf8(c.pages));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = out.filePath(QStringLiteral("tisk%1.pdf").arg(c.mode));
    printer.setOutputFileName(file);
    dialog.PreparePrinter(printer);
    EXPECT_EQ(printer.docName(), QStringLiteral("Katalog Katalog"));
    ASSERT_TRUE(dialog.PrintTo(printer));
    // pdfinfo pads the count after "Pages:" to a fixed column and ends the page size line with the
    // paper name in parentheses, which the checks match literally.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           %1").arg(c.sheets))) << c.mode;
    EXPECT_TRUE(info.contains(QStringLiteral("(%1)").arg(QLatin1StringView(c.size)))) << c.mode;
    // With "-", pdftotext writes to standard output and ends pages with form feeds, so at least
    // one per sheet is expected. Over 200 visible characters show that text was drawn.
    const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_GE(text.count(u'\f'), c.sheets);
    EXPECT_GT(text.simplified().size(), 200) << "the pages are drawn";
    // In pdfinfo's size line the width comes first. Requiring it to begin with 84 and the height
    // with 59 checks that the wider side runs across.
    if (c.mode == 3)
      EXPECT_TRUE(
          info.contains(QRegularExpression(QStringLiteral("Page size: +84\\d[.0-9]* x 59"))))
          << "booklet lies landscape: " << info.toStdString();
  }
}

// The stapled booklet's cells show its sheets: the last page on the outer
// sheet's front beside page 1, the blanks before it.
TEST_F(KatalogPrintDialogTest, StapledBookletCellsShowTheNestedSheets) {
  TfKatalogPrint dialog(fKatalog, {}, nullptr);
  dialog.ModeBox()->setCurrentIndex(4);
  EXPECT_EQ(dialog.Mode(), TKatalogPrintMode::StapledBooklet);
  QTRY_COMPARE(dialog.Cells()->DataCount(), 8);
  // Pairs are sheet sides: 5 beside 1, 2 beside a blank, a blank beside 3, and 4 beside a blank.
  const int want[] = {5, 1, 2, 0, 0, 3, 4, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dialog.PageInCell(i), want[i]) << i;
  EXPECT_TRUE(dialog.ModeBox()->currentText().contains(QStringLiteral("Sešitá brožura")));
}

// The mode and the PDF file printed to are offered again by the next dialog.
TEST_F(KatalogPrintDialogTest, TheNextDialogOffersTheModeAndFileChosenLast) {
  const QString file = fDir.filePath(QStringLiteral("brozura.pdf"));
  {
    // The block destroys the first dialog before the second is built, so the mode and the file can
    // only come from what NotePrinter kept.
    TfKatalogPrint dialog(fKatalog, {}, nullptr);
    dialog.ModeBox()->setCurrentIndex(4);
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setOutputFormat(QPrinter::PdfFormat);
    chosen.setOutputFileName(file);
    dialog.NotePrinter(chosen);
  }
  TfKatalogPrint again(fKatalog, {}, nullptr);
  EXPECT_EQ(again.Mode(), TKatalogPrintMode::StapledBooklet);
  QPrinter printer(QPrinter::HighResolution);
  again.PreparePrinter(printer);
  EXPECT_EQ(printer.outputFileName(), file);
  // The remembered stapled booklet also makes PreparePrinter set landscape.
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

  // A printer chosen instead of a file: no file is offered next time.
  QPrinter device(QPrinter::HighResolution);
  // NativeFormat is a real printer rather than a file; noting it is expected to clear the
  // remembered file.
  device.setOutputFormat(QPrinter::NativeFormat);
  again.NotePrinter(device);
  TfKatalogPrint third(fKatalog, {}, nullptr);
  QPrinter next(QPrinter::HighResolution);
  third.PreparePrinter(next);
  EXPECT_TRUE(next.outputFileName().isEmpty());
}

// Page 5 of the fixture is a landscape design: its preview stands turned in
// its portrait cell, as it prints; the portrait pages stay as they are.
TEST_F(KatalogPrintDialogTest, LandscapePagePreviewIsTurnedAsPrinted) {
  TfKatalogPrint dialog(fKatalog, {}, nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(dialog.PreviewsDone(), 5, 60000);
  for (int page = 1; page <= 5; ++page) {
    // Every page's preview is expected taller than wide, landscape page 5 included.
    const QSize size = dialog.PreviewSize(page);
    EXPECT_GT(size.height(), size.width()) << page;
  }
}

} // namespace

namespace {

// The left panel folds to its narrow strip and back, and the previews take
// the room it leaves; its texts come through the library's "Tisk.*" keys.
TEST_F(KatalogPrintDialogTest, LeftPanelFoldsAndTextsComeThroughTheLibrary) {
  // Two translations are set before the dialog is built. The button and the first mode must show
  // them, and keys without a translation are expected to be recorded with their Czech defaults.
  TParteLibrary library;
  library.SetTranslation(QStringLiteral("Tisk.Vytisknout"), QStringLiteral("Tisknout"));
  library.SetTranslation(QStringLiteral("Tisk.Zpusob.A4"), QStringLiteral("A4 jedna na list"));
  TfKatalogPrint dialog(fKatalog, {}, &library);
  dialog.resize(1100, 700);
  dialog.show();
  // Waiting for exposure gives the panel and cells their real geometry before any widths are
  // compared.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.PrintButton()->text(), QStringLiteral("Tisknout"));
  EXPECT_EQ(dialog.ModeBox()->itemText(0), QStringLiteral("A4 jedna na list"));
  // Keys the library lacked are recorded with their Czech text.
  EXPECT_EQ(library.GetDefTranslation(QStringLiteral("Tisk.Zpusob.SesitaBrozura")),
            QStringLiteral("Sešitá brožura (listy vložené do sebe)"));

  EXPECT_EQ(dialog.Panel()->width(), TfKatalogPrint::kPanelWidth);
  // Every mode's name shows whole in its box (a booklet's was cut in the
  // middle of a word); the note under it tells the chosen mode in full.
  QComboBox* modes = dialog.ModeBox();
  const QFontMetrics metrics(modes->font());
  for (int i = 0; i < modes->count(); ++i) {
    modes->setCurrentIndex(i);
    QStyleOptionComboBox option;
    option.initFrom(modes);
    // The edit field is the room the style leaves for text in a closed combo box. Each mode's
    // name, measured with the box's own font, must fit inside it.
    const QRect text = modes->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, modes);
    EXPECT_LE(metrics.horizontalAdvance(modes->currentText()), text.width())
        << modes->currentText().toStdString();
    EXPECT_FALSE(dialog.ModeNote()->text().isEmpty());
    // The note is expected to equal the tooltip stored with the chosen item, so each mode's full
    // description lives in its item data.
    EXPECT_EQ(dialog.ModeNote()->text(), modes->itemData(i, Qt::ToolTipRole).toString());
  }
  EXPECT_TRUE(dialog.ModeNote()->text().contains(QStringLiteral("sešijí uprostřed")));
  EXPECT_TRUE(dialog.ModeNote()->isVisible());
  // The cells' width with the panel open is the base; folding must gain at least 300 pixels over
  // it.
  const int wide = dialog.Cells()->width();
  auto* toggle = dialog.findChild<QToolButton*>(QStringLiteral("bTiskPanel"));
  ASSERT_TRUE(toggle);
  EXPECT_FALSE(toggle->toolTip().isEmpty());
  // processEvents lets the layout change take effect before widths and visibility are read.
  toggle->click();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.PanelCollapsed());
  EXPECT_EQ(dialog.Panel()->width(), TfKatalogPrint::kCollapsedPanelWidth);
  EXPECT_FALSE(dialog.PagesEdit()->isVisible());
  EXPECT_TRUE(toggle->isVisible());
  EXPECT_GE(dialog.Cells()->width(), wide + 300);
  // A second click restores the full panel width and shows the page field again.
  toggle->click();
  QApplication::processEvents();
  EXPECT_FALSE(dialog.PanelCollapsed());
  EXPECT_EQ(dialog.Panel()->width(), TfKatalogPrint::kPanelWidth);
  EXPECT_TRUE(dialog.PagesEdit()->isVisible());
  dialog.reject();
}

} // namespace
