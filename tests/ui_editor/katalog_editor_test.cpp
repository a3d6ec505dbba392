// Catalogue mode of the editor on the real widgets: a catalogue is opened,
// two pages are switched, one is edited, the catalogue is saved and opened
// again, and the edit is in that page only.
#include "ui_test_support.h"

#include "catalog/kaleno_katalog.h"
#include "document/kaleno_drawer.h"
#include "notice/document_commands.h"
#include "notice/recent_files.h"
#include "notice/saved_notices.h"
#include "ui/catalog/katalog_gen_dialog.h"
#include "ui/catalog/katalog_print_dialog.h"
#include "ui/controls/nice_buttons_panel.h"
#include "ui/controls/nice_label.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/katalog_editor.h"
#include "ui/editor/parte_form.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Bundled(int n) {
  return QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor%1.kaleno")
      .arg(n, 2, 10, QLatin1Char('0'));
}

QByteArray ReadAll(const QString& aFile) {
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A catalogue of three bundled samples, written to aFile.
void WriteKatalog(const QString& aFile) {
  TKalenoKatalog k;
  k.SetCaption(QStringLiteral("Vzory služby"));
  for (int n : {1, 2, 3}) {
    TKalenoKatalogPage* p = k.AddPage();
    ASSERT_TRUE(p->LoadFromFile(Bundled(n)));
    p->SetTabVisible(true);
  }
  ASSERT_TRUE(k.SaveToFile(aFile));
}

// A notice document read from bytes by a bare drawer: no picture folders, as
// on a computer that has nothing but the document.
std::unique_ptr<TKalenoDrawer> ReadDocument(QByteArray aBytes) {
  auto drawer = std::make_unique<TKalenoDrawer>();
  QBuffer in(&aBytes);
  in.open(QIODevice::ReadOnly);
  EXPECT_TRUE(drawer->LoadFromStream(in));
  return drawer;
}

// The picture a document carries under aName; null when it carries none.
QImage CarriedPicture(const QByteArray& aDocument, const QString& aName) {
  const auto drawer = ReadDocument(aDocument);
  const int at = drawer->FPictureStore.IndexOf(aName);
  const TBitmap32* bitmap = at >= 0 ? drawer->FPictureStore.Bitmap(at) : nullptr;
  return bitmap ? bitmap->Image().convertToFormat(QImage::Format_ARGB32) : QImage();
}

QString PictureNamed(const TCustomRuzozaDrawer& aDrawer, const QString& aPart) {
  for (const TDrawObject* item : aDrawer.DrawList())
    if (item->ImageName.contains(aPart, Qt::CaseInsensitive)) return item->ImageName;
  return {};
}

// Edited pages written back by the editor are handed on whole: the sample's
// own photograph and a stamp added by hand from a file outside the picture
// folders travel inside the page, the bundled cross (on every installation)
// does not.
TEST(KatalogEditor, AnEditedPageCarriesItsPicturesButNotTheBundledOnes) {
  TEditorSandbox box;
  QImage stamp(48, 32, QImage::Format_ARGB32);
  for (int y = 0; y < stamp.height(); ++y)
    for (int x = 0; x < stamp.width(); ++x)
      stamp.setPixel(x, y, qRgba(x * 5, 200 - y * 6, 90, 255));
  ASSERT_TRUE(QDir().mkpath(box.Root() + QStringLiteral("jinde")));
  const QString stampFile = box.Root() + QStringLiteral("jinde/razitko.png");
  ASSERT_TRUE(stamp.save(stampFile));
  const QImage photo = CarriedPicture(ReadAll(Bundled(4)), QStringLiteral("foto_vzor04.png"));
  ASSERT_FALSE(photo.isNull());

  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(ke.NewKatalog());
  ASSERT_TRUE(ke.AddPagesFromFiles({Bundled(4), Bundled(1)}));
  ke.ChooseTab(1);
  TypeInto(*form, "eJmeno", QStringLiteral("Anna Procházková-Malá"));
  form->processTimers();
  ASSERT_TRUE(form->Commands().Modified());
  ke.ChooseTab(2);
  ASSERT_TRUE(form->LoadFromFile(stampFile, false)); // "Přidat nový: Obrázek" from a file
  const QString stampName = PictureNamed(*form->Painter(), QStringLiteral("razitko"));
  ASSERT_FALSE(stampName.isEmpty());
  TypeInto(*form, "eJmeno", QStringLiteral("Josef Kříž"));
  form->processTimers();
  ke.ChooseTab(TKatalogEditor::kSettingsTabId);
  box.SaveFileAnswer = box.Root() + QStringLiteral("predany.katalog");
  ASSERT_TRUE(ke.SaveKatalog(false));

  TKalenoKatalog reread;
  ASSERT_TRUE(reread.LoadFromFile(box.SaveFileAnswer)) << reread.LastError().toStdString();
  const QByteArray first = reread.PageNumber(1)->PageData();
  const QByteArray second = reread.PageNumber(2)->PageData();
  ASSERT_NE(first, ReadAll(Bundled(4))) << "the edit must be in the page";
  EXPECT_EQ(CarriedPicture(first, QStringLiteral("foto_vzor04.png")), photo);
  EXPECT_EQ(PictureNamed(*ReadDocument(first), QStringLiteral("foto")),
            QStringLiteral("foto_vzor04.png"));
  EXPECT_EQ(CarriedPicture(second, stampName), stamp);
  EXPECT_FALSE(PictureNamed(*ReadDocument(second), QStringLiteral("kriz_trojlisty")).isEmpty());
  EXPECT_TRUE(CarriedPicture(second, QStringLiteral("kriz_trojlisty.png")).isNull())
      << "bundled pictures are on every installation";
  form->FormClose();
}

// "Ze vzoru" (or the design browser) over a catalogue page: Escape on the
// question about the current data gives the command up; otherwise the
// page's content is replaced as one undo step, and the page's tab names the
// sample the page shows, also after "Zpět".
TEST(KatalogEditor, ASampleOverAPageIsOneUndoStepAndEscapeGivesItUp) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(ke.NewKatalog());
  ASSERT_TRUE(ke.AddPagesFromFiles({Bundled(4)}));
  auto* strip = form->findChild<TNiceButtonsPanel*>(QStringLiteral("KatalogTabs"));
  ASSERT_TRUE(strip);
  auto tab = [&] {
    const PNButton b = strip->FindButton(1);
    return b && b->DefaultData ? b->DefaultData->Caption : QString();
  };
  auto name = [&] { return form->Values().FindEditByCode(u"UDAJE.JMENO")->Text; };
  QAbstractButton* undo = form->CommandButton(u"bUndo");
  ASSERT_TRUE(undo);
  const QString typed = QStringLiteral("Marie Dlouhá");
  TypeInto(*form, "eJmeno", typed);
  form->processTimers();
  ASSERT_EQ(tab(), QStringLiteral("[1] vzor04"));

  // Escape: nothing changes.
  box.YesNoCancelAnswer = mrCancel;
  const int asked = box.Questions;
  EXPECT_FALSE(form->LoadFromFile(Bundled(9), true));
  EXPECT_EQ(box.Questions, asked + 1);
  EXPECT_EQ(name(), typed);
  EXPECT_EQ(PictureNamed(*form->Painter(), QStringLiteral("foto")),
            QStringLiteral("foto_vzor04.png"));
  EXPECT_EQ(ke.CurrentPageNumber(), 1);

  // "Ne": the sample's design and data replace the page's, one undo step.
  box.YesNoCancelAnswer = mrNo;
  ASSERT_TRUE(form->LoadFromFile(Bundled(9), true));
  form->processTimers();
  EXPECT_NE(name(), typed);
  EXPECT_EQ(PictureNamed(*form->Painter(), QStringLiteral("foto")),
            QStringLiteral("foto_vzor09.png"));
  EXPECT_EQ(ke.CurrentPageNumber(), 1);
  EXPECT_EQ(tab(), QStringLiteral("[1] vzor09"));
  EXPECT_EQ(ke.Katalog()->PageNumber(1)->PageOriginalFileName(), QStringLiteral("vzor09.kaleno"));
  EXPECT_EQ(
      PictureNamed(*ReadDocument(ke.Katalog()->PageNumber(1)->PageData()), QStringLiteral("foto")),
      QStringLiteral("foto_vzor09.png"));
  EXPECT_TRUE(ke.Unsaved());
  ASSERT_TRUE(undo->isEnabled());

  undo->click();
  form->processTimers();
  EXPECT_EQ(name(), typed);
  EXPECT_EQ(PictureNamed(*form->Painter(), QStringLiteral("foto")),
            QStringLiteral("foto_vzor04.png"));
  EXPECT_EQ(tab(), QStringLiteral("[1] vzor04"));

  // What is saved is the page as the undo left it, with its own photograph.
  box.SaveFileAnswer = box.Root() + QStringLiteral("zpet.katalog");
  ASSERT_TRUE(ke.SaveKatalog(false));
  TKalenoKatalog reread;
  ASSERT_TRUE(reread.LoadFromFile(box.SaveFileAnswer)) << reread.LastError().toStdString();
  const QByteArray page = reread.PageNumber(1)->PageData();
  EXPECT_EQ(reread.PageNumber(1)->Caption(), QStringLiteral("vzor04"));
  EXPECT_EQ(PictureNamed(*ReadDocument(page), QStringLiteral("foto")),
            QStringLiteral("foto_vzor04.png"));
  EXPECT_FALSE(CarriedPicture(page, QStringLiteral("foto_vzor04.png")).isNull());
  form->FormClose();
}

TEST(KatalogEditor, AnEditedPageIsSavedIntoItsPageOnly) {
  TEditorSandbox box;
  const QString file = box.Root() + QStringLiteral("vzory.katalog");
  WriteKatalog(file);
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();

  ASSERT_TRUE(form->LoadFromFile(file, false)); // a .katalog opens as a catalogue
  ASSERT_TRUE(ke.IsOpen());
  EXPECT_FALSE(ke.Unsaved());
  EXPECT_TRUE(ke.Panel()->isVisible());
  EXPECT_EQ(ke.PagesGrid()->rowCount(), 3);

  ke.ChooseTab(1);
  EXPECT_EQ(ke.CurrentPageNumber(), 1);
  ke.ChooseTab(2);
  EXPECT_EQ(ke.CurrentPageNumber(), 2);
  EXPECT_FALSE(ke.Unsaved()); // looking changes nothing
  EXPECT_FALSE(ke.Panel()->isVisible());

  TypeInto(*form, "eJmeno", QStringLiteral("Božena Šťastná"));
  ke.ChooseTab(TKatalogEditor::kSettingsTabId);
  EXPECT_TRUE(ke.Unsaved());
  // The page's temporary copy is no file of the user's: not offered again.
  QStringList recent;
  ReadOldFiles(recent, QString());
  for (const QString& f : recent)
    EXPECT_FALSE(f.endsWith(QStringLiteral(".tmkaleno"))) << f.toStdString();
  ASSERT_TRUE(ke.SaveKatalog(false));
  EXPECT_FALSE(ke.Unsaved());

  TKalenoKatalog reread;
  ASSERT_TRUE(reread.LoadFromFile(file)) << reread.LastError().toStdString();
  ASSERT_EQ(reread.PageCount(), 3);
  EXPECT_EQ(reread.PageNumber(1)->PageData(), ReadAll(Bundled(1)));
  EXPECT_EQ(reread.PageNumber(3)->PageData(), ReadAll(Bundled(3)));
  const QByteArray second = reread.PageNumber(2)->PageData();
  EXPECT_NE(second, ReadAll(Bundled(2)));
  // Values are stored encoded; the page must read back with the name.
  ke.ChooseTab(2);
  ASSERT_TRUE(ke.CloseKatalog());
  ASSERT_TRUE(ke.OpenKatalog(file));
  ke.ChooseTab(2);
  EXPECT_EQ(form->Values().FindEditByCode(u"UDAJE.JMENO")->Text, QStringLiteral("Božena Šťastná"));
  ke.ChooseTab(1);
  EXPECT_NE(form->Values().FindEditByCode(u"UDAJE.JMENO")->Text, QStringLiteral("Božena Šťastná"));
}

TEST(KatalogEditor, DamagedFileLeavesTheOpenCatalogueAndPagesAreManagedInTheGrid) {
  TEditorSandbox box;
  const QString file = box.Root() + QStringLiteral("vzory.katalog");
  WriteKatalog(file);
  const QString bad = box.Root() + QStringLiteral("poskozeny.katalog");
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ReadAll(file).left(3000));
  }
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(ke.OpenKatalog(file));
  const int warnings = box.Warnings;
  EXPECT_FALSE(ke.OpenKatalog(bad));
  EXPECT_EQ(box.Warnings, warnings + 1);
  EXPECT_EQ(ke.Katalog()->FileName(), file);
  EXPECT_EQ(ke.Katalog()->PageCount(), 3);

  // Move the first page down, delete the last.
  ke.SelectRow(0);
  ke.MovePage(1);
  EXPECT_EQ(ke.SelectedRow(), 1);
  EXPECT_EQ(ke.Katalog()->PageNumber(2)->PageOriginalFileName(), QStringLiteral("vzor01.kaleno"));
  ke.SelectRow(0);
  ke.MovePage(-1); // the first page up: nothing
  EXPECT_EQ(ke.Katalog()->PageNumber(1)->PageOriginalFileName(), QStringLiteral("vzor02.kaleno"));
  ke.SelectRow(2);
  ke.DeleteSelectedPage(false);
  EXPECT_EQ(ke.PagesGrid()->rowCount(), 2);
  EXPECT_EQ(ke.SelectedRow(), 1);
  EXPECT_TRUE(ke.Unsaved());

  // The grid shows the pages' sizes.
  EXPECT_EQ(ke.PagesGrid()->item(0, 2)->text().remove(u' ').toLongLong(),
            ke.Katalog()->PageNumber(1)->PageData().size());
}

TEST(KatalogEditor, NewCatalogueTakesPagesFromFiles) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(ke.NewKatalog());
  EXPECT_EQ(ke.Katalog()->Caption(), QStringLiteral("Nový katalog"));
  EXPECT_FALSE(ke.Unsaved());
  ASSERT_TRUE(ke.AddPagesFromFiles({Bundled(4), Bundled(5)}));
  EXPECT_EQ(ke.Katalog()->PageCount(), 2);
  EXPECT_EQ(ke.CurrentPageNumber(), 2);
  EXPECT_TRUE(ke.Unsaved());
  EXPECT_FALSE(ke.AddPagesFromFiles({box.Root() + QStringLiteral("chybi.kaleno")}));
  EXPECT_EQ(ke.Katalog()->PageCount(), 2);

  // "+++" takes several files from one choice (a single-file chooser gave one page).
  QPushButton* addMany = nullptr;
  for (QPushButton* b : form->findChildren<QPushButton*>())
    if (b->text() == u"+++") addMany = b;
  ASSERT_TRUE(addMany);
  TEditorDialogs& dialogs = EditorDialogs();
  const auto previous = dialogs.OpenFiles;
  dialogs.OpenFiles = [&](QWidget*, const QString&, const QString&, const QString&) {
    return QStringList{Bundled(1), Bundled(2), Bundled(3)};
  };
  addMany->click();
  dialogs.OpenFiles = previous;
  EXPECT_EQ(ke.Katalog()->PageCount(), 5);

  box.SaveFileAnswer = box.Root() + QStringLiteral("novy");
  ASSERT_TRUE(ke.SaveKatalog(false));
  EXPECT_TRUE(QFileInfo::exists(box.Root() + QStringLiteral("novy.katalog")));
}

} // namespace

namespace {

// A catalogue of the twelve bundled samples in a window the size of a small
// screen (less the main window's menu bar and title): the window keeps its
// size on the settings tab and on a page tab, the grid scrolls instead, and
// the top bar names the catalogue and the page, never the page's temporary
// copy.
TEST(KatalogEditor, TheWindowStaysOnASmallScreenAndNamesTheCatalogueAndPage) {
  for (const QSize screen : {QSize(1280, 720), QSize(1024, 700)}) {
    SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
    TEditorSandbox box;
    TfParteForm form(nullptr, box.Root());
    const QSize client = screen - QSize(0, 50);
    form.resize(client);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TKatalogEditor& ke = *form.KatalogEditor();
    ASSERT_TRUE(ke.NewKatalog());
    ke.Katalog()->SetCaption(QStringLiteral("Vzory služby"));
    QStringList files;
    for (int n = 1; n <= 12; ++n) files << Bundled(n);
    ASSERT_TRUE(ke.AddPagesFromFiles(files));
    ke.Katalog()->PageNumber(3)->SetCaption(QStringLiteral("Parte s křížem"));
    auto fits = [&](const char* aWhere) {
      QTest::qWait(20);
      EXPECT_LE(form.height(), client.height()) << aWhere;
      EXPECT_LE(form.width(), client.width()) << aWhere;
      EXPECT_LE(form.minimumSizeHint().height(), client.height()) << aWhere;
      EXPECT_LE(form.minimumSizeHint().width(), client.width()) << aWhere;
    };
    fits("page 12");
    ke.ChooseTab(TKatalogEditor::kSettingsTabId);
    fits("settings");
    EXPECT_GT(ke.PagesGrid()->verticalScrollBar()->maximum(), 0);
    // However many pages there are, the settings tab shows its whole caption
    // and the last page tab stays in the strip.
    auto* strip = form.findChild<TNiceButtonsPanel*>(QStringLiteral("KatalogTabs"));
    ASSERT_TRUE(strip);
    const PNButton settings = strip->FindButton(TKatalogEditor::kSettingsTabId);
    ASSERT_TRUE(settings && settings->DefaultData);
    EXPECT_GE(settings->Rect.width() - 8,
              strip->fontMetrics().horizontalAdvance(settings->DefaultData->Caption));
    const PNButton last = strip->FindButton(12);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->Rect.isEmpty());
    EXPECT_LE(last->Rect.right(), strip->viewport()->width());
    ke.ChooseTab(3);
    fits("page 3");

    auto* label = form.findChild<QLabel*>(QStringLiteral("lbCurrentFileName"));
    ASSERT_TRUE(label);
    for (const QString& shown : {label->toolTip(), form.windowTitle()}) {
      EXPECT_FALSE(shown.contains(QStringLiteral("tmkaleno"), Qt::CaseInsensitive))
          << shown.toStdString();
      EXPECT_TRUE(
          shown.contains(QStringLiteral("Katalog „Vzory služby“ – 3. stránka: Parte s křížem")))
          << shown.toStdString();
    }
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    const QWidget* exit = form.CommandButton(u"bExit");
    ASSERT_TRUE(exit);
    EXPECT_LE(exit->mapTo(&form, QPoint(exit->width(), 0)).x(), form.width());
    ke.ChooseTab(TKatalogEditor::kSettingsTabId);
    EXPECT_EQ(label->toolTip(), QStringLiteral("Katalog „Vzory služby“"));
    form.FormClose();
  }
}

} // namespace

namespace {

// The tab strip of a catalogue of 19 pages at 1280 pixels: each tab shows its
// caption and the deceased's name whole, the strip scrolls to the tab
// chosen, and the strip's page menu reaches a page whose tab is hidden.
TEST(KatalogEditor, TabsScrollNameTheDeceasedAndReachEveryPage) {
  TEditorSandbox box;
  auto form = ShowEditor(box, false, QSize(1280, 900));
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(ke.NewKatalog());
  QStringList files;
  for (int n = 1; n <= 19; ++n) files << Bundled((n - 1) % 14 + 1);
  ASSERT_TRUE(ke.AddPagesFromFiles(files));
  ke.ChooseTab(TKatalogEditor::kSettingsTabId);
  auto* strip = form->findChild<TNiceButtonsPanel*>(QStringLiteral("KatalogTabs"));
  auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("KatalogTabsScroll"));
  ASSERT_TRUE(strip && scroll);
  EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0) << "19 tabs need more than 1280 px";
  const QFontMetrics& fm = strip->fontMetrics();
  const QFontMetrics sm(strip->SecondFont);
  int named = 0;
  for (int id = 1; id <= 19; ++id) {
    const PNButton tab = strip->FindButton(id);
    ASSERT_TRUE(tab && tab->DefaultData) << id;
    const QString name = ReadDeceasedName(files[id - 1]);
    EXPECT_EQ(tab->DefaultData->Second, name) << id;
    named += !name.isEmpty();
    EXPECT_GE(tab->Rect.width() - 8, fm.horizontalAdvance(tab->DefaultData->Caption)) << id;
    EXPECT_GE(tab->Rect.width() - 8, sm.horizontalAdvance(tab->DefaultData->Second)) << id;
  }
  EXPECT_GT(named, 10) << "the samples name their deceased";

  auto inView = [&](int aId) {
    const PNButton tab = strip->FindButton(aId);
    const QPoint at = strip->viewport()->mapTo(scroll->viewport(), tab->Rect.topLeft());
    return at.x() >= 0 && at.x() + tab->Rect.width() <= scroll->viewport()->width();
  };
  ke.ChooseTab(19);
  EXPECT_EQ(ke.CurrentPageNumber(), 19);
  EXPECT_TRUE(inView(19));
  ke.ChooseTab(1);
  EXPECT_TRUE(inView(1));

  // A hidden tab's page is reached through the strip's menu "Stránky".
  ke.Katalog()->PageNumber(7)->SetTabVisible(false);
  EXPECT_FALSE(strip->FindButton(7)->DefaultData->Visible);
  QMenu* menu = ke.PagesMenu();
  ASSERT_TRUE(menu);
  Q_EMIT menu->aboutToShow();
  QAction* seventh = nullptr;
  for (QAction* a : menu->actions())
    if (a->text().startsWith(QStringLiteral("[7] "))) seventh = a;
  ASSERT_TRUE(seventh);
  seventh->trigger();
  EXPECT_EQ(ke.CurrentPageNumber(), 7);
  EXPECT_TRUE(strip->FindButton(7)->DefaultData->Visible);
  EXPECT_TRUE(inView(7));
  form->FormClose();
}

// "Uložit katalog" is enabled as soon as the page being edited changes, and
// the save dialog names the file type as a catalogue.
TEST(KatalogEditor, SaveFollowsAnEditedPageAndItsDialogNamesCatalogues) {
  TEditorSandbox box;
  const QString file = box.Root() + QStringLiteral("vzory.katalog");
  WriteKatalog(file);
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(ke.OpenKatalog(file));
  auto* save = form->findChild<QPushButton*>(QStringLiteral("bSaveKatalog"));
  ASSERT_TRUE(save);
  ke.ChooseTab(1);
  EXPECT_FALSE(save->isEnabled());
  TypeInto(*form, "eJmeno", QStringLiteral("Marie Nováková"));
  form->processTimers();
  EXPECT_TRUE(save->isEnabled());

  TEditorDialogs& dialogs = EditorDialogs();
  const auto previous = dialogs.SaveFile;
  QString filter;
  dialogs.SaveFile = [&](QWidget*, const QString&, const QString&, const QString& aFilter) {
    filter = aFilter;
    return box.Root() + QStringLiteral("jiny.katalog");
  };
  EXPECT_TRUE(ke.SaveKatalog(true));
  dialogs.SaveFile = previous;
  EXPECT_TRUE(filter.startsWith(QStringLiteral("Katalog Kaleno (*.katalog)")))
      << filter.toStdString();
  EXPECT_FALSE(save->isEnabled());
  form->FormClose();
}

// "Generovat katalog básní" without an open catalogue: the pages go into a
// new catalogue that opens unsaved; giving the generator up opens nothing.
TEST(KatalogEditor, GeneratingWithoutACatalogueMakesANewOne) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<TfKatalogGen*>(QApplication::activeModalWidget()))
      dialog->reject();
  });
  EXPECT_FALSE(ke.GenerateKatalog(TKatalogGenSource::Poems));
  EXPECT_FALSE(ke.IsOpen());

  int pages = 0;
  QTimer::singleShot(0, [&pages] {
    auto* dialog = qobject_cast<TfKatalogGen*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    dialog->Regenerate();
    pages = dialog->PreviewPageCount();
    ASSERT_TRUE(dialog->GenerateButton()->isEnabled());
    dialog->GenerateButton()->click();
  });
  EXPECT_TRUE(ke.GenerateKatalog(TKatalogGenSource::Poems));
  ASSERT_TRUE(ke.IsOpen());
  EXPECT_GT(pages, 1);
  EXPECT_EQ(ke.Katalog()->PageCount(), pages);
  EXPECT_EQ(ke.Katalog()->Caption(), QStringLiteral("Katalog básní"));
  EXPECT_TRUE(ke.Unsaved());
  form->FormClose();
}

} // namespace

namespace {

// "Převzít design" in a catalogue offers the other pages; the page being
// edited takes the chosen page's design and keeps its own data. The click on
// "Obsah katalogu" opens the catalogue's preview before printing.
TEST(KatalogEditor, OtherPagesLendTheirDesignAndTheContentsLabelPreviews) {
  TEditorSandbox box;
  const QString file = box.Root() + QStringLiteral("vzory.katalog");
  WriteKatalog(file);
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  TKatalogEditor& ke = *form->KatalogEditor();
  ASSERT_TRUE(ke.OpenKatalog(file));
  ke.ChooseTab(1);
  ASSERT_EQ(ke.CurrentPageNumber(), 1);
  auto* menu = form->findChild<QMenu*>(QStringLiteral("popDesign"));
  ASSERT_TRUE(menu);
  const auto pageItems = [&] {
    Q_EMIT menu->aboutToShow();
    QStringList items;
    for (QAction* a : menu->actions())
      if (a->objectName() == QStringLiteral("miDesignFromPage") && !a->isSeparator())
        items << a->text();
    return items;
  };
  EXPECT_EQ(pageItems(), (QStringList{u"2. strana"_qs, u"3. strana"_qs}));
  EXPECT_EQ(pageItems().size(), 2) << "the items are not added twice";

  const QString name = form->Values().FindEditByCode(u"UDAJE.JMENO")->Text;
  const int ownItems = form->Painter()->DrawList().Count();
  const int thirdItems = ReadDocument(ke.Katalog()->PageNumber(3)->PageData())->DrawList().Count();
  ASSERT_NE(ownItems, thirdItems);
  for (QAction* a : menu->actions())
    if (a->text() == QStringLiteral("3. strana")) a->trigger();
  form->processTimers();
  EXPECT_EQ(form->Painter()->DrawList().Count(), thirdItems);
  EXPECT_EQ(form->Values().FindEditByCode(u"UDAJE.JMENO")->Text, name);
  EXPECT_EQ(ke.CurrentPageNumber(), 1);
  EXPECT_FALSE(ke.TakeOverPageDesign(1)) << "a page does not take its own design";

  // On the settings tab there is no page to take a design.
  ke.ChooseTab(TKatalogEditor::kSettingsTabId);
  EXPECT_TRUE(pageItems().isEmpty());

  TNiceLabel* contents = nullptr;
  for (TNiceLabel* l : ke.Panel()->findChildren<TNiceLabel*>())
    if (l->Caption() == QStringLiteral("Obsah katalogu")) contents = l;
  ASSERT_TRUE(contents);
  ASSERT_TRUE(contents->isVisible());
  bool previewed = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfKatalogPrint*>(QApplication::activeModalWidget());
    previewed = dialog != nullptr;
    if (dialog) dialog->reject();
  });
  QTest::mouseClick(contents, Qt::LeftButton, {}, contents->rect().center());
  EXPECT_TRUE(previewed);
  form->FormClose();
}

// "Vytisknout katalog" has Ctrl+Shift+P, and no two commands of the window's
// menus share a shortcut (the picture export that had it moved to Ctrl+Shift+J).
TEST(KatalogEditor, PrintingTheCatalogueHasItsOwnShortcut) {
  TEditorSandbox box;
  auto form = ShowEditor(box);
  ASSERT_TRUE(form);
  QMenu katalog;
  form->KatalogEditor()->FillMenu(&katalog);
  auto* print = katalog.findChild<QAction*>(QStringLiteral("miPrintKatalog"));
  ASSERT_TRUE(print);
  EXPECT_EQ(print->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  auto* toJpeg = form->MainPopup()->findChild<QAction*>(QStringLiteral("miPrintToJpeg"));
  ASSERT_TRUE(toJpeg);
  EXPECT_EQ(toJpeg->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J));

  QHash<QKeySequence, QString> owners;
  std::function<void(QMenu*)> collect = [&](QMenu* aMenu) {
    for (QAction* a : aMenu->actions()) {
      if (a->menu()) collect(a->menu());
      if (a->shortcut().isEmpty()) continue;
      const QString owner = owners.value(a->shortcut());
      EXPECT_TRUE(owner.isEmpty() || owner == a->text())
          << a->shortcut().toString().toStdString() << ": " << owner.toStdString() << " / "
          << a->text().toStdString();
      owners.insert(a->shortcut(), a->text());
    }
  };
  for (QMenu* m : {&katalog, form->MainPopup(), form->PaperPopup()}) collect(m);
  form->FormClose();
}

} // namespace

namespace {

// On a wide screen the top bar names the catalogue and its page whole; it was
// cut to 240 pixels with half the bar empty.
TEST(KatalogEditor, AWideScreenShowsTheWholeNameOfTheCatalogueAndPage) {
  TEditorSandbox box;
  TfParteForm form(nullptr, box.Root());
  form.resize(1920, 1030);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  TKatalogEditor& ke = *form.KatalogEditor();
  ASSERT_TRUE(ke.NewKatalog());
  ke.Katalog()->SetCaption(QStringLiteral("Katalog vzorů (prosinec)"));
  ASSERT_TRUE(ke.AddPagesFromFiles({Bundled(1), Bundled(14)}));
  ke.ChooseTab(2);
  QTest::qWait(20);
  auto* label = form.findChild<QLabel*>(QStringLiteral("lbCurrentFileName"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), label->toolTip());
  EXPECT_TRUE(label->text().endsWith(QStringLiteral("2. stránka: vzor14")))
      << label->text().toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  const QWidget* exit = form.CommandButton(u"bExit");
  ASSERT_TRUE(exit);
  EXPECT_LE(exit->mapTo(&form, QPoint(exit->width(), 0)).x(), form.width());
  form.FormClose();
}

} // namespace
