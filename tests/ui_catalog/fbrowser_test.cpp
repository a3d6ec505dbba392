// The design browser: a folder's designs with their icons, the layer limit of
// modal picking, bulk rendering that asks before overwriting, lists failed
// designs at the end and stops between designs, a catalogue of the
// selected designs, printing them and saving them with their pictures.
#include "ui/browser/fbrowser.h"

#include "catalog/kaleno_katalog.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "notice/parte_loader.h"
#include "ui/controls/nice_cells.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FBrowserTest : public ::testing::Test {
protected:
  // SetUp first points the program's data and config environment variables into the fresh
  // temporary folder, then builds a flat design folder inside it, before any browser in the test
  // is created.
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    qputenv("KALENO_DATA_DIR", fDir.filePath("data").toUtf8());
    qputenv("KALENO_CONFIG_DIR", fDir.filePath("config").toUtf8());
    // The trailing slash lets later lines build paths by plain concatenation, as in fFolder +
    // name.
    fFolder = fDir.filePath("navrhy") + u'/';
    QDir().mkpath(fFolder);
    // Frames (layer 1) and survivors (layer 4) in one folder.
    for (const char* name : {"Ramecky/Rámeček jednoduchý.kaleno", "Ramecky/Rámeček zaoblený.kaleno",
                             "Pozustali/Pozůstalí na střed.kaleno"}) {
      // Each template is copied under its bare file name, so the subfolders of the source collapse
      // into one flat folder of three designs that the first test counts.
      const QString from =
          QStringLiteral(KALENO_SOURCE_DIR "/data/Template/") + QString::fromUtf8(name);
      // QFile::copy refuses an existing target; the folder is new for every test, so a failure
      // here means a template is missing from the source tree.
      ASSERT_TRUE(QFile::copy(from, fFolder + QFileInfo(from).fileName()));
    }
  }
  QTemporaryDir fDir;
  QString fFolder;
};

// The second folder is never created, so the browser is expected to drop it and offer fFolder
// alone.
TEST_F(FBrowserTest, ShowsTheFolderWithIconsAndKeepsOnlyExistingFolders) {
  TFBrowser browser({fFolder, fDir.filePath("chybi")}, {});
  EXPECT_EQ(browser.FolderChoices(), QStringList{fFolder});
  browser.resize(700, 700);
  browser.show();
  browser.ShowFolder(fFolder);
  ASSERT_EQ(browser.Files().size(), 3);
  EXPECT_EQ(browser.Cells()->DataCount(), 3);
  // The viewport is repainted before polling. Each icon is then awaited with QTRY, which keeps the
  // event loop running, for up to 60 seconds.
  browser.Cells()->viewport()->repaint();
  for (const QString& f : browser.Files()) QTRY_VERIFY_WITH_TIMEOUT(browser.HasIcon(f), 60000);

  // An existing but empty folder must clear both the file list and the cells left from the
  // previous folder.
  const QString empty = fDir.filePath("prazdna");
  QDir().mkpath(empty);
  browser.ShowFolder(empty);
  EXPECT_TRUE(browser.Files().isEmpty());
  EXPECT_EQ(browser.Cells()->DataCount(), 0);
}

TEST_F(FBrowserTest, ModalPickingShowsOnlyDesignsOfTheLayer) {
  QString shownFiles;
  // SelectDesign runs a modal loop and returns only when the browser closes. A zero timer
  // therefore acts inside that loop: it records the shown files, selects the first cell and
  // accepts with Return.
  QTimer::singleShot(0, [&] {
    auto* b = qobject_cast<TFBrowser*>(QApplication::activeModalWidget());
    ASSERT_NE(b, nullptr);
    shownFiles = b->Files().join(u'|');
    TNiceCells* cells = b->Cells();
    cells->Relayout();
    ASSERT_GE(cells->DataCount(), 1);
    cells->SetSelectedCell(cells->GetCell(0));
    QTest::keyClick(cells, Qt::Key_Return);
  });
  // The layer argument 4 matches the survivors' design, so it is expected to be picked, and no
  // frame may be among the shown files.
  const QString picked = TFBrowser::SelectDesign(nullptr, {fFolder}, fFolder, {}, 4, {});
  EXPECT_EQ(QFileInfo(picked).fileName(), QStringLiteral("Pozůstalí na střed.kaleno"));
  EXPECT_FALSE(shownFiles.contains(QStringLiteral("Rámeček")));
}

TEST_F(FBrowserTest, BulkRenderingAsksBeforeOverwritingAndListsFailures) {
  // A few bytes that do not load as a design; with the three copies the folder holds four files.
  QFile bad(fFolder + QStringLiteral("Poškozený.kaleno"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("<RuzozaIcon");
  bad.close();
  TFBrowser browser({fFolder}, {});
  browser.ShowFolder(fFolder);
  ASSERT_EQ(browser.Files().size(), 4);
  const QString out = fDir.filePath("tisky") + u'/';
  QDir().mkpath(out);
  // An existing output file with known contents. Because the AskYesNo hook answers false, it must
  // keep these exact bytes.
  QFile keep(out + QStringLiteral("Rámeček zaoblený.png"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("moje");
  keep.close();
  QStringList asked, warned;
  browser.AskYesNo = [&](const QString& t) {
    asked << t;
    return false;
  };
  browser.ShowWarning = [&](const QString& t) { warned << t; };
  // Of four designs, one is refused overwriting and one cannot be loaded, so two pictures are
  // expected. The only question names the kept file, and the single warning names the broken
  // design.
  EXPECT_EQ(browser.RenderDesigns(out, true), 2);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(QStringLiteral("Rámeček zaoblený.png")));
  QFile kept(out + QStringLiteral("Rámeček zaoblený.png"));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("moje"));
  ASSERT_EQ(warned.size(), 1);
  EXPECT_TRUE(warned[0].contains(QStringLiteral("Poškozený.kaleno")));
  EXPECT_TRUE(QImage(out + QStringLiteral("Rámeček jednoduchý.png")).width() == 160);
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("Pozůstalí na střed.png")));

  // Escape while the second design is due ends the run after the first.
  const QString out2 = fDir.filePath("tisky2") + u'/';
  int turns = 0;
  QTimer stopper;
  // A zero-interval timer fires on each pass of the event loop. Only passes made while Rendering()
  // is true are counted, and Escape goes on the second, which is why out2 ends with one file.
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    if (browser.Rendering() && ++turns == 2) QTest::keyClick(&browser, Qt::Key_Escape);
  });
  stopper.start(0);
  // out2 is not created beforehand, so the file count of 1 also requires the run to make the
  // folder.
  EXPECT_EQ(browser.RenderDesigns(out2, false), 1);
  EXPECT_EQ(QDir(out2).entryList(QDir::Files).size(), 1);
  EXPECT_FALSE(browser.Rendering());
}

TEST_F(FBrowserTest, CatalogueOfSelectedDesigns) {
  TFBrowser browser({fFolder}, {});
  browser.ShowFolder(fFolder);
  TNiceCells* cells = browser.Cells();
  // A plain selection of cell 0 and a Control selection of cell 2 give two designs. Each catalogue
  // page is matched through the original file name it keeps, in cell order.
  cells->SetSelectedCell(cells->GetCell(0));
  cells->SetSelectedCell(cells->GetCell(2), Qt::ControlModifier);
  const QString file = fDir.filePath("vyber.katalog");
  ASSERT_TRUE(browser.MakeKatalog(file));
  TKalenoKatalog k;
  ASSERT_TRUE(k.LoadFromFile(file));
  ASSERT_EQ(k.PageCount(), 2);
  EXPECT_EQ(k.PageNumber(1)->PageOriginalFileName(), QFileInfo(browser.Files()[0]).fileName());
  EXPECT_EQ(k.PageNumber(2)->PageOriginalFileName(), QFileInfo(browser.Files()[2]).fileName());
}

// "Vytisknout..." prints the selected designs as an unsaved catalogue;
// "Uložit i s obrázky do..." writes each as "EXPORT <name>" with the pictures
// it names inside, asks before replacing a file and keeps its values.
TEST_F(FBrowserTest, SelectedDesignsPrintAndSaveWithTheirPictures) {
  const QString style =
      QStringLiteral(KALENO_SOURCE_DIR "/data/Template/Styly/Styl klasický s křížem.kaleno");
  ASSERT_TRUE(QFile::copy(style, fFolder + QFileInfo(style).fileName()));
  int lookups = 0;
  // Every lookup fills a 4 by 4 red buffer and reports success. lookups counts the calls, which
  // the export is expected to make.
  TThumbnailPictures pictures = [&](const QString&, QSize, bool, TBitmap32& aBuffer) {
    ++lookups;
    aBuffer.SetSize(4, 4);
    aBuffer.Clear(Color32(200, 0, 0));
    return true;
  };
  TFBrowser browser({fFolder}, pictures);
  browser.ShowFolder(fFolder);
  // The style's position is looked up in the browser's list rather than assumed, since the browser
  // decides the order.
  const qsizetype at = browser.Files().indexOf(fFolder + QFileInfo(style).fileName());
  ASSERT_GE(at, 0);
  TNiceCells* cells = browser.Cells();
  cells->SetSelectedCell(cells->GetCell(0));
  cells->SetSelectedCell(cells->GetCell(int(at)), Qt::ControlModifier);

  QStringList printed;
  QString caption;
  // The hook receives the unsaved catalogue in place of a printer. The test records its caption
  // and each page's file name to compare with the selection.
  browser.PrintKatalog = [&](TKalenoKatalog& k) {
    caption = k.Caption();
    for (int n = 1; n <= k.PageCount(); ++n) printed << k.PageNumber(n)->PageOriginalFileName();
  };
  ASSERT_TRUE(browser.PrintSelected());
  EXPECT_EQ(caption, "2 stránky");
  EXPECT_EQ(printed,
            QStringList({QFileInfo(browser.Files()[0]).fileName(), QFileInfo(style).fileName()}));

  const QString out = fDir.filePath("export");
  QStringList asked;
  browser.AskYesNo = [&](const QString& aText) {
    asked << aText;
    return false;
  };
  // The export folder does not exist yet, so the first run has nothing to replace: it must not ask
  // and should write both designs.
  EXPECT_EQ(browser.ExportWithPictures(out), 2);
  EXPECT_TRUE(asked.isEmpty());
  const QString exported = out + QStringLiteral("/EXPORT ") + QFileInfo(style).fileName();
  TKalenoDrawer reread;
  ASSERT_TRUE(reread.LoadFromFile(exported));
  EXPECT_GT(lookups, 0);
  QFile text(exported);
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const QByteArray bytes = text.readAll();
  EXPECT_TRUE(bytes.contains("kriz_latinsky.png")) << "the picture travels inside";
  EXPECT_TRUE(bytes.contains("<Images>"));
  // A second run asks for every file it would replace; "Ne" keeps them.
  const QDateTime before = QFileInfo(exported).lastModified();
  // The second run finds both files, asks once for each, gets No and writes nothing. The unchanged
  // modification time shows the file was left alone.
  EXPECT_EQ(browser.ExportWithPictures(out), 0);
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(QFileInfo(exported).lastModified(), before);
}

} // namespace
