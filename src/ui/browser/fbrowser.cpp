// The design browser (see fbrowser.h).
#include "ui/browser/fbrowser.h"

#include "base/debug_log.h"
#include "base/rounding.h"
#include "base/text_utils.h"
#include "catalog/kaleno_katalog.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "graphics/shell_open.h"
#include "notice/layer_designs.h"
#include "notice/parte_loader.h"
#include "ui/catalog/katalog_print_dialog.h"
#include "ui/controls/file_grid.h"
#include "ui/controls/nice_cells.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// UpdateColumns divides the viewport width by kCellWidth: a viewport 650 pixels wide gives 3
// columns, and one narrower than 200 pixels still gives 1.
constexpr int kCellWidth = 200;
constexpr int kCellHeight = 300;

// Loads a design as printed: its stored values filled in, its pictures found.
bool LoadDesign(TKalenoDrawer& aDrawer, const QString& aFile, const TThumbnailPictures& aPictures) {
  if (!aDrawer.LoadFromFile(aFile)) return false;
  PrepareNoticeForPrint(aDrawer, aPictures);
  return true;
}

} // namespace

// fPictures copies aPictures in the initializer list, which runs before the body moves aPictures
// into the loader. The browser keeps its own picture source for rendering, export and printing,
// and the loader keeps another.
TFBrowser::TFBrowser(const QStringList& aFolders, TThumbnailPictures aPictures, QWidget* aParent)
    : QDialog(aParent), fPictures(aPictures) {
  setObjectName(QStringLiteral("FBrowser"));
  setWindowTitle(QStringLiteral("Prohlížeč návrhů"));
  fLoader = std::make_unique<TParteLoader>(std::move(aPictures));
  // On each icon the loader reports, the handler reloads that file's preview into fIcons, repaints
  // the cells and emits IconArrived; QueuedOnOwner wraps it with this window as the owner.
  fLoader->OnIconReady = QueuedOnOwner(this, [this](const QString& aFile) {
    QImage icon;
    if (fLoader->LoadFilePreview(aFile, icon)) fIcons[aFile] = icon;
    fCells->viewport()->update();
    Q_EMIT IconArrived(aFile);
  });
  // Every question, warning and file choice goes through these function members. They are set to
  // dialogs here and can be replaced after construction.
  AskYesNo = MessageBoxYesNo(this);
  ShowWarning = [this](const QString& aText) { QMessageBox::warning(this, windowTitle(), aText); };
  ChooseFolder = [this](const QString& aCaption, const QString& aStart) {
    return QFileDialog::getExistingDirectory(this, aCaption, aStart);
  };
  ChooseSaveFile = [this](const QString& aCaption, const QString& aProposed) {
    return QFileDialog::getSaveFileName(this, aCaption, aProposed,
                                        QStringLiteral("Katalog Kaleno (*.katalog)"));
  };
  // BrowsePath restarts this single-shot timer, so several path changes within 200 ms show only
  // the last one stored in fBrowseTo.
  fBrowseTimer.setSingleShot(true);
  fBrowseTimer.setInterval(200);
  connect(&fBrowseTimer, &QTimer::timeout, this, [this] { ShowFolder(fBrowseTo); });
  // Renders and exports first propose the home folder, with a trailing slash, until a render
  // stores the folder chosen for it.
  FRenderPath = FolderWithSlash(QDir::homePath());
  BuildForm(aFolders);
  BuildMenu();
  resize(700, 800);
}

TFBrowser::~TFBrowser() {
  // Hidden before its parts go: a window taken down while shown still gets
  // the events of its hiding, and those must not reach half-destroyed parts.
  hide();
  // Waits for the icons in hand; what they announce to this window is
  // dropped with the window's pending events.
  fLoader.reset();
}

// A given folder becomes a choice only when it is not blank, is an existing directory and is not
// listed yet. Each is compared and added in FolderWithSlash form, so a path with and without a
// trailing slash yields one item.
void TFBrowser::BuildForm(const QStringList& aFolders) {
  auto* col = new QVBoxLayout(this);
  const TFolderRow folders = MakeFolderRow(this, QStringLiteral("Složka s návrhy"));
  ePath = folders.Path;
  QPushButton* pick = folders.Pick;
  for (const QString& f : aFolders)
    if (!f.trimmed().isEmpty() && QFileInfo(f).isDir() && ePath->findText(FolderWithSlash(f)) < 0)
      ePath->addItem(FolderWithSlash(f));
  folders.Row->addWidget(ePath, 1);
  folders.Row->addWidget(pick);
  col->addLayout(folders.Row);
  fCells = new TNiceCells(this);
  fCells->setObjectName(QStringLiteral("Cells"));
  fCells->SetAutoFit(true);
  fCells->SetDefaultColumnWidth(kCellWidth);
  fCells->SetDefaultRowHeight(kCellHeight);
  fCells->OnDrawCell = [this](QObject*, QImage& aWhere, const QRect& aRect, PNiceCell aCell) {
    DrawCell(aWhere, aRect, aCell->DataIndex, aCell->Selected);
  };
  // Each paint of the cells is bracketed by BeginLoading and EndLoading, around the
  // LoadFilePreview calls that DrawCell makes during it.
  fCells->OnStartPaint = [this](QObject*) { fLoader->BeginLoading(); };
  fCells->OnEndPaint = [this](QObject*) { fLoader->EndLoading(); };
  fCells->OnDblClick = [this](QObject*) { OpenSelected(); };
  // A click records the clicked file in fSelectedFileName, which ShowFolder later passes to
  // SelectFile to reselect it after the list is rebuilt.
  fCells->OnClick = [this](QObject*) {
    if (PNiceCell c = fCells->SelectedCell(); c && c->DataIndex < FFileList.size())
      fSelectedFileName = FFileList[c->DataIndex];
  };
  // eventFilter hands the cells' events to TakeFileGridEvent together with the menu, the column
  // update and OpenSelected.
  fCells->installEventFilter(this);
  fCells->setContextMenuPolicy(Qt::DefaultContextMenu);
  col->addWidget(fCells, 1);
  lbStatus = new QLabel(this);
  col->addWidget(lbStatus);

  // Typed text acts only when it names an existing folder. Both typing and choosing an item go
  // through BrowsePath's timer, not straight to ShowFolder.
  connect(ePath->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (QFileInfo(ePath->currentText()).isDir()) BrowsePath(ePath->currentText());
  });
  connect(ePath, &QComboBox::activated, this, [this](int i) { BrowsePath(ePath->itemText(i)); });
  connect(pick, &QPushButton::clicked, this, [this] {
    const QString f = ChooseFolder(QStringLiteral("Vyberte složku"), fFolder);
    if (!f.isEmpty()) BrowsePath(f);
  });
}

void TFBrowser::BuildMenu() {
  fMenu = new QMenu(this);
  // F5 and F3 work without opening the menu because the last line of BuildMenu adds these two
  // actions to the dialog itself.
  QAction* refresh = fMenu->addAction(QStringLiteral("Aktualizovat"), this, [this] { Refresh(); });
  refresh->setShortcut(QKeySequence(Qt::Key_F5));
  QAction* change = fMenu->addAction(QStringLiteral("Změnit složku"), this, [this] {
    ePath->setFocus();
    ePath->showPopup();
  });
  change->setShortcut(QKeySequence(Qt::Key_F3));
  // Unlike the pick button, this choice calls ShowFolder at once, bypassing the browse timer.
  fMenu->addAction(QStringLiteral("Zvolit jinou složku"), this, [this] {
    const QString f = ChooseFolder(QStringLiteral("Vyberte složku"), fFolder);
    if (!f.isEmpty()) ShowFolder(f);
  });
  fMenu->addSeparator();
  // The proposal is the current folder plus the current date as yyyy-MM-dd plus ".katalog". The
  // extension check ignores case, so "a.KATALOG" is kept as typed. An existing file needs a yes
  // before it is overwritten, and a saved catalogue is handed to OnOpenDesign.
  miKatalog = fMenu->addAction(QStringLiteral("Vytvořit katalog"), this, [this] {
    const QString proposed = fFolder + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral(".katalog");
    QString file = ChooseSaveFile(QStringLiteral("Uložit katalog"), proposed);
    if (file.isEmpty()) return;
    if (!file.endsWith(QStringLiteral(".katalog"), Qt::CaseInsensitive))
      file += QStringLiteral(".katalog");
    if (QFileInfo::exists(file) &&
        !AskYesNo(QStringLiteral("Opravdu chcete přepsat soubor %1?").arg(file)))
      return;
    if (MakeKatalog(file) && OnOpenDesign) OnOpenDesign(file);
  });
  fMenu->addSeparator();
  fMenu->addAction(QStringLiteral("Vykreslit náhledy do..."), this,
                   [this] { RenderTo(true, QStringLiteral("Vykreslit náhledy do...")); });
  fMenu->addAction(QStringLiteral("Vykreslit tisky do..."), this,
                   [this] { RenderTo(false, QStringLiteral("Vykreslit tisky do...")); });
  miStop =
      fMenu->addAction(QStringLiteral("Přerušit vykreslování"), this, [this] { StopRendering(); });
  miStop->setEnabled(false);
  fMenu->addSeparator();
  miPrint = fMenu->addAction(QStringLiteral("Vytisknout..."), this, [this] { PrintSelected(); });
  // Export starts in FRenderPath and reports the number of files written. The folder is opened
  // only when at least one file was written.
  miExport = fMenu->addAction(QStringLiteral("Uložit i s obrázky do..."), this, [this] {
    const QString folder =
        ChooseFolder(QStringLiteral("Exportovat kaleno s obrázky do..."), FRenderPath);
    if (folder.isEmpty()) return;
    const int written = ExportWithPictures(folder);
    SetStatus(QStringLiteral("Uloženo souborů: %1").arg(written));
    if (written > 0) ShellOpen(folder);
  });
  // Each time the menu opens, catalogue, print and export are enabled only with at least one
  // selected file and no rendering under way. miStop is switched by RenderDesigns instead.
  connect(fMenu, &QMenu::aboutToShow, this, [this] {
    const bool any = !SelectedFiles().isEmpty();
    for (QAction* a : {miKatalog, miPrint, miExport}) a->setEnabled(any && !fRendering);
  });
  addActions({refresh, change});
}

bool TFBrowser::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == fCells &&
      TakeFileGridEvent(
          this, aEvent, fMenu, [this] { UpdateColumns(); }, [this] { OpenSelected(); }))
    return true;
  return QDialog::eventFilter(aWatched, aEvent);
}

void TFBrowser::keyPressEvent(QKeyEvent* e) {
  // Escape during a render only stops it; otherwise the default handling runs, which for a dialog
  // ends in reject.
  if (e->key() == Qt::Key_Escape && fRendering) {
    StopRendering();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFBrowser::reject() {
  // Closing while rendering stops the rendering instead.
  if (fRendering) {
    StopRendering();
    return;
  }
  QDialog::reject();
}

// The combo's items in their order; ShowFolder inserts each newly shown folder at the top.
QStringList TFBrowser::FolderChoices() const {
  QStringList result;
  for (int i = 0; i < ePath->count(); ++i) result << ePath->itemText(i);
  return result;
}

void TFBrowser::BrowsePath(const QString& aPath) {
  fBrowseTo = aPath;
  fBrowseTimer.start();
}

// Stopping the timer keeps a pending BrowsePath from reloading a stale folder after this direct
// call. The signal blocker keeps setting the index and edit text from firing activated and
// re-entering BrowsePath. Only *.kaleno files directly in the folder are listed, sorted by name
// without regard to case.
void TFBrowser::ShowFolder(const QString& aPath) {
  fBrowseTimer.stop();
  const QString folder = FolderWithSlash(aPath);
  if (folder.isEmpty()) return;
  try {
    if (QFileInfo(folder).isDir() && ePath->findText(folder) < 0) ePath->insertItem(0, folder);
    {
      const QSignalBlocker block(ePath);
      const int at = ePath->findText(folder);
      if (at >= 0) ePath->setCurrentIndex(at);
      ePath->setEditText(folder);
    }
    fFolder = folder;
    setWindowTitle(QDir::toNativeSeparators(folder));
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.kaleno")}, QDir::Files,
                                                QDir::Name | QDir::IgnoreCase))
      files << f.absoluteFilePath();
    // With a layer limit, a design is kept only when it loaded and its layer mask has bit
    // fLimitLayer set. For example, fLimitLayer 3 requires Layers & 8; designs that did not load
    // are dropped.
    if (fLimitLayer > 0) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      QStringList kept;
      for (const QString& f : files) {
        const TLayerDesigns::TDesign& d = SharedLayerDesigns().Design(f);
        if (d.Loaded && (d.Layers & (1u << fLimitLayer))) kept << f;
      }
      QApplication::restoreOverrideCursor();
      files = kept;
    }
    FFileList = files;
    // Icon requests for the old list are cleared before the cell count changes, and the remembered
    // file is then selected again if it is still listed.
    fLoader->ClearRequests();
    fCells->SetDataCount(int(FFileList.size()));
    UpdateColumns();
    SelectFile(fSelectedFileName);
  } catch (...) {
    DebugLogCurrentException(u"TFBrowser.BrowsePath.EXCEPTION");
  }
}

void TFBrowser::UpdateColumns() {
  const int columns = std::max(1, fCells->viewport()->width() / kCellWidth);
  if (columns != fCells->Collumns()) fCells->SetCollumns(columns);
  fCells->Relayout();
  fCells->viewport()->update();
}

// FFileList holds absolute paths, so the name is made absolute before the lookup. An empty name,
// or one not listed or without a cell, changes nothing.
void TFBrowser::SelectFile(const QString& aFileName) {
  const qsizetype at =
      aFileName.isEmpty() ? -1 : FFileList.indexOf(QFileInfo(aFileName).absoluteFilePath());
  if (at >= 0 && fCells->GetCell(int(at))) {
    fCells->SetSelectedCell(fCells->GetCell(int(at)));
    fSelectedFileName = FFileList[at];
  }
}

// Cells whose DataIndex lies outside FFileList are skipped rather than indexed.
QStringList TFBrowser::SelectedFiles() const {
  QStringList result;
  for (PNiceCell c : fCells->SelectedCells())
    if (c->DataIndex >= 0 && c->DataIndex < FFileList.size()) result << FFileList[c->DataIndex];
  return result;
}

// A missing icon is loaded synchronously into fIcons; without one, a grey block of 200 by 300
// scaled to the box stands in. For a 200 by 300 cell and a font 16 pixels high, the title takes
// 20, the box is 180 by 266 from y+24, and a 200 by 300 icon scales to 177 by 266, placed at x+11.
void TFBrowser::DrawCell(QImage& aWhere, const QRect& aRect, int aIndex, bool bSelected) {
  if (aIndex < 0 || aIndex >= FFileList.size()) return;
  const QString& file = FFileList[aIndex];
  QPainter p(&aWhere);
  p.fillRect(aRect, bSelected ? palette().color(QPalette::Highlight).lighter(170)
                              : palette().color(QPalette::Base));
  auto it = fIcons.find(file);
  if (it == fIcons.end()) {
    QImage icon;
    if (fLoader->LoadFilePreview(file, icon)) it = fIcons.emplace(file, icon).first;
  }
  const int title = p.fontMetrics().height() + 4;
  const QRect box = aRect.adjusted(10, title + 4, -10, -10);
  QSize size = it != fIcons.end() ? it->second.size() : QSize(200, 300);
  size.scale(box.size(), Qt::KeepAspectRatio);
  const QRect place(box.x() + (box.width() - size.width()) / 2, box.y(), size.width(),
                    size.height());
  if (it != fIcons.end()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(place, it->second);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawRect(place.adjusted(0, 0, -1, -1));
  } else {
    p.fillRect(place, QColor(0xE8, 0xE8, 0xE8));
  }
  p.setPen(palette().color(QPalette::Text));
  p.drawText(aRect.adjusted(4, 2, -4, 0).topLeft() + QPoint(0, p.fontMetrics().ascent()),
             p.fontMetrics().elidedText(QFileInfo(file).completeBaseName(), Qt::ElideRight,
                                        aRect.width() - 8));
  // During a render, cells past fRenderIndex get a veil at 60 percent opacity, marking the designs
  // still to come.
  if (fRendering && aIndex > fRenderIndex) {
    QColor veil = palette().color(QPalette::Base);
    veil.setAlphaF(0.6);
    p.fillRect(aRect, veil);
  }
}

// In a modal browser, as SelectDesign runs it, opening accepts the dialog with the file; otherwise
// the file goes to OnOpenDesign, if set.
void TFBrowser::OpenSelected() {
  PNiceCell c = fCells->SelectedCell();
  if (!c || c->DataIndex >= FFileList.size()) return;
  fSelectedFileName = FFileList[c->DataIndex];
  if (isModal()) {
    done(QDialog::Accepted);
    return;
  }
  if (OnOpenDesign) OnOpenDesign(fSelectedFileName);
}

// Deletes each listed file's icon cache file from disk and empties fIcons, so previews are rebuilt
// from the designs when the folder is shown again.
void TFBrowser::Refresh() {
  fLoader->ClearRequests();
  for (const QString& file : FFileList) QFile::remove(TParteLoader::IconCacheFile(file));
  fIcons.clear();
  ShowFolder(fFolder);
}

void TFBrowser::SetStatus(const QString& aText) {
  lbStatus->setText(aText);
}

// The chosen folder is kept in FRenderPath for the next render even when nothing was written.
void TFBrowser::RenderTo(bool bIcons, const QString& aCaption) {
  if (fRendering) return;
  const QString folder = ChooseFolder(aCaption, FRenderPath);
  if (folder.isEmpty()) return;
  const int written = RenderDesigns(folder, bIcons);
  FRenderPath = FolderWithSlash(folder);
  SetStatus(QStringLiteral("Vykresleno souborů: %1").arg(written));
}

// Returns 0 without rendering when a render is already running, the folder is empty or cannot be
// created. Each design is rendered to a PNG named after it: 160 pixels wide for icons, at its
// InnerWidth for prints, on a white background.
int TFBrowser::RenderDesigns(const QString& aFolder, bool bIcons) {
  const QString folder = FolderWithSlash(aFolder);
  if (fRendering || folder.isEmpty() || !QDir().mkpath(folder)) return 0;
  fRendering = true;
  fStopRendering = false;
  miStop->setEnabled(true);
  int written = 0;
  QStringList failed;
  // The loop uses a copy because processEvents below can let FFileList change, for example through
  // ShowFolder.
  const QStringList files = FFileList;
  for (int i = 0; i < files.size() && !fStopRendering; ++i) {
    fRenderIndex = i;
    if (PNiceCell c = fCells->GetCell(i)) fCells->SetSelectedCell(c);
    SetStatus(QStringLiteral("Vykresluji %1 / %2: %3")
                  .arg(i + 1)
                  .arg(files.size())
                  .arg(QFileInfo(files[i]).completeBaseName()));
    fCells->viewport()->update();
    // Processing events here repaints the progress and lets Stop or Escape set fStopRendering,
    // which is checked right after.
    QApplication::processEvents();
    if (fStopRendering) break;
    const QString target = folder + QFileInfo(files[i]).completeBaseName() + QStringLiteral(".png");
    // A declined overwrite skips the design without counting it as written or as failed.
    if (QFileInfo::exists(target) &&
        !AskYesNo(QStringLiteral("Opravdu chcete přepsat soubor %1?").arg(target)))
      continue;
    try {
      TKalenoDrawer drawer;
      if (!LoadDesign(drawer, files[i], fPictures)) throw std::runtime_error("not loaded");
      TBitmap32 sheet;
      drawer.InitOutputPrinting();
      const bool ok =
          drawer.RenderSheetTo(sheet, bIcons ? 160 : drawer.InnerWidth(), 0x00FFFFFFu, true);
      drawer.FinishOutputPrinting();
      if (!ok || !SavePNG(target, sheet, true)) throw std::runtime_error("not written");
      ++written;
    } catch (...) {
      failed << QFileInfo(files[i]).fileName();
    }
  }
  // Once the render ends or is stopped, the state is reset and the first cell is selected.
  fRendering = false;
  fRenderIndex = -1;
  miStop->setEnabled(false);
  if (PNiceCell c = fCells->GetCell(0)) fCells->SetSelectedCell(c);
  fCells->viewport()->update();
  if (!failed.isEmpty())
    ShowWarning(QStringLiteral("Tyto návrhy se nepodařilo vykreslit:\n%1").arg(failed.join(u'\n')));
  return written;
}

// Adds one page per selected file. A page that fails to load is removed again, so the catalogue
// holds only loaded pages, and a "name: reason" line is returned for it.
QStringList TFBrowser::AddSelectedPages(TKalenoKatalog& aKatalog) {
  QStringList failed;
  for (const QString& file : SelectedFiles()) {
    TKalenoKatalogPage* page = aKatalog.AddPage();
    QString reason;
    if (!page->LoadFromFile(file, &reason)) {
      aKatalog.Delete(aKatalog.IndexOf(page));
      failed << QFileInfo(file).fileName() + QStringLiteral(": ") + reason;
      continue;
    }
    page->SetTabVisible(true);
  }
  return failed;
}

// The caption is the file's base name. When no page loaded, the warning lists the load failures
// instead of LastError, and nothing is saved.
bool TFBrowser::MakeKatalog(const QString& aFileName) {
  if (SelectedFiles().isEmpty()) return false;
  TKalenoKatalog k;
  k.SetCaption(QFileInfo(aFileName).completeBaseName());
  const QStringList failed = AddSelectedPages(k);
  if (k.PageCount() == 0 || !k.SaveToFile(aFileName)) {
    ShowWarning(QStringLiteral("Katalog se nepodařilo uložit.\n%1")
                    .arg(k.PageCount() == 0 ? failed.join(u'\n') : k.LastError()));
    return false;
  }
  if (!failed.isEmpty())
    ShowWarning(QStringLiteral("Tyto návrhy se do katalogu nepodařilo vložit:\n%1")
                    .arg(failed.join(u'\n')));
  return true;
}

// The caption is the page count in Czech plural form via PluralCount. PrintKatalog, when set,
// takes the place of TfKatalogPrint::Execute.
bool TFBrowser::PrintSelected() {
  if (fRendering || SelectedFiles().isEmpty()) return false;
  TKalenoKatalog k;
  const QStringList failed = AddSelectedPages(k);
  if (!failed.isEmpty())
    ShowWarning(QStringLiteral("Tyto návrhy se nepodařilo načíst:\n%1").arg(failed.join(u'\n')));
  if (k.PageCount() == 0) return false;
  k.SetCaption(PluralCount(k.PageCount(), u"stránka", u"stránky", u"stránek"));
  if (PrintKatalog)
    PrintKatalog(k);
  else
    TfKatalogPrint::Execute(k, fPictures, Library, this);
  return true;
}

// Each selected design is written as "EXPORT " plus its file name. Pictures are looked up by name,
// with no size and the drawer's grayscale flag, only when a picture source was given.
int TFBrowser::ExportWithPictures(const QString& aFolder) {
  const QString folder = FolderWithSlash(aFolder);
  const QStringList files = SelectedFiles();
  if (fRendering || files.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder)) return 0;
  int written = 0;
  QStringList failed;
  for (const QString& file : files) {
    const QString target = folder + QStringLiteral("EXPORT ") + QFileInfo(file).fileName();
    if (QFileInfo::exists(target) &&
        !AskYesNo(QStringLiteral("Opravdu chcete přepsat soubor %1?").arg(target)))
      continue;
    try {
      // The document as it is, values included; only the pictures it names
      // are looked up (as for printing) and put inside.
      TKalenoDrawer drawer;
      if (!drawer.LoadFromFile(file)) throw std::runtime_error("not loaded");
      if (fPictures)
        drawer.FOnImageBuffer = [pictures = fPictures](TCustomRuzozaDrawer* aSender, TDrawObject*,
                                                       const QString& aImageName,
                                                       TBitmap32& aBuffer) {
          pictures(aImageName, QSize(), aSender->fGrayScale, aBuffer);
        };
      drawer.SaveAllToFile(target);
      ++written;
    } catch (...) {
      failed << QFileInfo(file).fileName();
    }
  }
  if (!failed.isEmpty())
    ShowWarning(QStringLiteral("Tyto návrhy se nepodařilo uložit:\n%1").arg(failed.join(u'\n')));
  return written;
}

// Runs a modal browser over the parent window's area, inset by 30 pixels on each side, limited to
// aLayer. It returns an empty string unless the dialog is accepted.
QString TFBrowser::SelectDesign(QWidget* aParent, const QStringList& aFolders,
                                const QString& aFolder, const QString& aCurrent, int aLayer,
                                TThumbnailPictures aPictures) {
  TFBrowser browser(aFolders, std::move(aPictures), aParent);
  browser.setModal(true);
  if (aParent) browser.setGeometry(aParent->window()->geometry().adjusted(30, 30, -30, -30));
  browser.SetLimitLayer(aLayer);
  // Set before ShowFolder, so that the file list it builds selects aCurrent.
  browser.fSelectedFileName = aCurrent;
  browser.ShowFolder(aFolder);
  if (browser.exec() != QDialog::Accepted) return {};
  return browser.SelectedFileName();
}
