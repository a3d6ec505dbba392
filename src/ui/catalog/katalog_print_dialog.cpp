// The dialog "Tisk katalogu" (see katalog_print_dialog.h).
#include "ui/catalog/katalog_print_dialog.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/job_queue.h"
#include "base/parallel_for.h"
#include "base/rounding.h"
#include "base/settings_store.h"
#include "catalog/kaleno_katalog.h"
#include "document/kaleno_drawer.h"
#include "document/vector_output.h"
#include "graphics/bitmap32.h"
#include "library/parte_library.h"
#include "notice/katalog_page_values.h"
#include "ui/catalog/katalog_preview_grid.h"
#include "ui/controls/nice_cells.h"
#include "ui/controls/nice_label.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// kPreviewWidth is the pixel width previews are rendered at by the cache; kCellWidth and
// kCellMargin are the unzoomed grid cell and its page margin.
constexpr int kPreviewWidth = 700;
constexpr int kCellWidth = 220;
constexpr int kCellMargin = 10;

// Kept while the program runs, between openings of the dialog.
struct TRemembered {
  QByteArray Geometry;
  double Zoom = 1.0;
  int ClickedPage = 0;
};
// A function-local static, so it is created on first use and outlives every dialog instance.
TRemembered& Remembered() {
  static TRemembered r;
  return r;
}

// The names fit the left panel's box; the note under it tells the chosen
// mode in full.
const struct {
  // The table's order is the combo's item order: Mode() maps currentIndex straight into kModes, so
  // reordering entries changes what an index means.
  TKatalogPrintMode Mode;
  const char* Key;
  const char* Text;
  const char* Note;
} kModes[] = {
    {TKatalogPrintMode::A4, "Tisk.Zpusob.A4", "Klasický tisk (A4)",
     "Každá stránka na vlastní list A4."},
    {TKatalogPrintMode::A5, "Tisk.Zpusob.A5", "Tisk na poloviční rozměr (A5)",
     "Každá stránka zmenšená na vlastní list A5."},
    {TKatalogPrintMode::A3, "Tisk.Zpusob.A3", "Tisk na dvojnásobný rozměr (A3)",
     "Každá stránka zvětšená na vlastní list A3."},
    {TKatalogPrintMode::Booklet, "Tisk.Zpusob.Brozura", "Brožura z jednotlivě přeložených listů",
     "A4 na šířku, pořadí 4,1 2,3 / 8,5 6,7: každý list se přeloží zvlášť a listy se skládají "
     "za sebe."},
    {TKatalogPrintMode::StapledBooklet, "Tisk.Zpusob.SesitaBrozura",
     "Sešitá brožura (listy vložené do sebe)",
     "A4 na šířku: vytištěné listy se vloží do sebe (první navrch), přeloží a sešijí uprostřed. "
     "Poslední stránka je na zadní straně obálky, prázdné stránky před ní."},
};

// The mode and the PDF file printed to last are kept in the settings, so
// they are offered again in the next session too.
const QString kSettingsSection = QStringLiteral("KatalogPrint");
const QString kModeValue = QStringLiteral("Mode");
const QString kOutputValue = QStringLiteral("OutputFile");

// The order must match Mirror(): index 1 is Frame, 2 is All, and anything else is None.
const struct {
  const char* Key;
  const char* Text;
} kMirrors[] = {{"Tisk.Prevraceni.Zadne", "Žádné převracení"},
                {"Tisk.Prevraceni.Ramecky", "Převracet jen vrstvu pro Rámečky"},
                {"Tisk.Prevraceni.Vse", "Převracet všechny vrstvy"}};

// "stránky" only for exactly one page, "stránek" for every other count, zero included; used in the
// print progress caption.
QString PagesNoun(int aCount) {
  return aCount == 1 ? QStringLiteral("stránky") : QStringLiteral("stránek");
}

} // namespace

// Setup runs in order: page copies and their index, cache, layout timer, widgets, placement, the
// first layout, then previews. StartPreviews must come after BuildForm because it reads cbMirror.
TfKatalogPrint::TfKatalogPrint(TKalenoKatalog& aKatalog, TThumbnailPictures aPictures,
                               TParteLibrary* aLibrary, QWidget* aParent)
    : QDialog(aParent), fKatalog(aKatalog), fPictures(std::move(aPictures)), fLibrary(aLibrary) {
  setObjectName(QStringLiteral("fKatalogPrint"));
  setWindowTitle(T(QStringLiteral("Tisk.Caption"), QStringLiteral("Tisk katalogu")));
  fPages = CopyKatalogPages(fKatalog);
  // If two copies shared a Number, the later index would overwrite the earlier.
  for (size_t i = 0; i < fPages.size(); ++i) fPageIndex[fPages[i].Number] = i;
  QString folder;
  try {
    folder = TempFolder();
  } catch (...) {
    folder.clear(); // previews then stay in memory only
  }
  fCache = std::make_unique<TKatalogPreviewCache>(folder, fKatalog.FileName());
  // A 50 ms single-shot timer debounces relayouts; while it is pending, DrawCell dims every cell.
  fLayoutTimer.setSingleShot(true);
  fLayoutTimer.setInterval(50);
  connect(&fLayoutTimer, &QTimer::timeout, this, [this] { LayoutCells(); });
  BuildForm();
  PlaceOnScreen(aParent);
  LayoutCells();
  StartPreviews();
}

TfKatalogPrint::~TfKatalogPrint() {
  // StopPreviews joins the worker, so its calls into fCache and fPages end before the members they
  // read are destroyed.
  hide(); // the events of hiding must not reach parts already gone
  StopPreviews();
}

QString TfKatalogPrint::T(const char* aKey, const char* aDefault) const {
  return T(QString::fromLatin1(aKey), QString::fromUtf8(aDefault));
}

// Falls back to aDefault when there is no library or when translating throws.
QString TfKatalogPrint::T(const QString& aKey, const QString& aDefault) const {
  if (!fLibrary) return aDefault;
  try {
    return fLibrary->RegisterAndTranslate(aKey, aDefault);
  } catch (...) {
    return aDefault;
  }
}

// Collapsed is judged only by the panel's width equalling the strip width; false before BuildForm
// creates fPanel.
bool TfKatalogPrint::PanelCollapsed() const {
  return fPanel && fPanel->width() == kCollapsedPanelWidth;
}

// The width change resizes the grid, so the relayout is debounced through the timer rather than
// run at once.
void TfKatalogPrint::SetPanelCollapsed(bool bCollapsed) {
  fPanelContent->setVisible(!bCollapsed);
  fPanel->setFixedWidth(bCollapsed ? kCollapsedPanelWidth : kPanelWidth);
  bPanel->setArrowType(bCollapsed ? Qt::RightArrow : Qt::LeftArrow);
  fLayoutTimer.start();
}

void TfKatalogPrint::BuildForm() {
  auto* root = new QVBoxLayout(this);
  auto* body = new QHBoxLayout();
  root->addLayout(body, 1);

  // The left panel folds to a narrow strip, leaving its room to the previews.
  fPanel = new QWidget(this);
  fPanel->setObjectName(QStringLiteral("panTiskLeft"));
  fPanel->setFixedWidth(kPanelWidth);
  auto* panelRow = new QHBoxLayout(fPanel);
  panelRow->setContentsMargins(0, 0, 0, 0);
  panelRow->setSpacing(0);
  fPanelContent = new QWidget(fPanel);
  bPanel = new QToolButton(fPanel);
  bPanel->setObjectName(QStringLiteral("bTiskPanel"));
  bPanel->setArrowType(Qt::LeftArrow);
  bPanel->setAutoRaise(true);
  bPanel->setFixedWidth(kCollapsedPanelWidth);
  bPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  bPanel->setToolTip(
      T("Tisk.Panel.Hint", "Skryje nebo zobrazí nastavení tisku; náhledy dostanou více místa"));
  connect(bPanel, &QToolButton::clicked, this, [this] { SetPanelCollapsed(!PanelCollapsed()); });
  panelRow->addWidget(fPanelContent, 1);
  panelRow->addWidget(bPanel);
  QWidget* left = fPanelContent;
  auto* col = new QVBoxLayout(left);
  col->setContentsMargins(0, 0, 0, 0);
  lbTitle = new TNiceLabel(left);
  lbTitle->SetCaption(Title());
  lbTitle->SetSubCaption(QFileInfo(fKatalog.FileName()).fileName());
  col->addWidget(lbTitle);

  const int pageCount = int(fPages.size());
  col->addWidget(new QLabel(T("Tisk.Stranky", "Seznam stránek k tisku"), left));
  ePages = new QLineEdit(left);
  ePages->setObjectName(QStringLiteral("ePages"));
  // With no pages, the field is disabled and printing is disabled below; Execute never opens the
  // dialog then, but the constructor can be called directly.
  if (pageCount > 0) {
    ePages->setText(DefaultPageSelectionText(pageCount));
    ePages->setPlaceholderText(QStringLiteral("vše / 1 - %1").arg(pageCount));
    ePages->setToolTip(T("Tisk.Stranky.Hint",
                         "Čísla stránek oddělená čárkou, rozsah s pomlčkou (např. "
                         "1, 3, 5 - 8). Prázdné pole tiskne vše."));
  } else {
    ePages->setPlaceholderText(T("Tisk.Stranky.Zadne", "nejsou stránky"));
    ePages->setEnabled(false);
  }
  col->addWidget(ePages);

  col->addWidget(new QLabel(T("Tisk.Zpusob", "Způsob tisku"), left));
  cbMode = new QComboBox(left);
  cbMode->setObjectName(QStringLiteral("cbMode"));
  // An unknown or missing stored value matches no entry, and the combo stays on its first item,
  // A4.
  const std::optional<TKatalogPrintMode> remembered = KatalogPrintModeFromValue(
      TSettingsStore().ReadString(kSettingsSection, kModeValue, QString()));
  for (const auto& m : kModes) {
    cbMode->addItem(T(m.Key, m.Text), KatalogPrintModeValue(m.Mode));
    // The note is kept as the item's tooltip data; showNote reads it back for the current item.
    cbMode->setItemData(
        cbMode->count() - 1,
        T(QString::fromLatin1(m.Key) + QStringLiteral(".Hint"), QString::fromUtf8(m.Note)),
        Qt::ToolTipRole);
    if (remembered == m.Mode) cbMode->setCurrentIndex(cbMode->count() - 1);
  }
  cbMode->setToolTip(
      T("Tisk.Zpusob.Hint",
        "Sešitá brožura: vytištěné listy se vloží do sebe, přeloží a sešijí uprostřed.\n"
        "Jednotlivě přeložené listy: každý list se přeloží zvlášť a listy se skládají za sebe."));
  col->addWidget(cbMode);
  lbModeNote = new QLabel(left);
  lbModeNote->setObjectName(QStringLiteral("lbModeNote"));
  lbModeNote->setWordWrap(true);
  const auto showNote = [this] {
    lbModeNote->setText(cbMode->currentData(Qt::ToolTipRole).toString());
  };
  showNote();
  connect(cbMode, &QComboBox::currentIndexChanged, this, showNote);
  col->addWidget(lbModeNote);

  col->addWidget(new QLabel(T("Tisk.Prevraceni", "Převracení designu pro sudé stránky"), left));
  cbMirror = new QComboBox(left);
  cbMirror->setObjectName(QStringLiteral("cbMirror"));
  for (const auto& m : kMirrors) cbMirror->addItem(T(m.Key, m.Text));
  col->addWidget(cbMirror);
  col->addStretch(1);
  body->addWidget(fPanel);

  fCells =
      NewKatalogPreviewGrid(this, kCellWidth, kCellMargin, Remembered().Zoom,
                            [this](QImage& aWhere, const QRect& aRect, int aIndex, bool bSelected) {
                              DrawCell(aWhere, aRect, aIndex, bSelected);
                            });
  // Clicking a page cell remembers its number, so later layouts reselect it and StartPreviews
  // renders it first; blank cells are ignored.
  fCells->OnClick = [this](QObject*) {
    if (PNiceCell cell = fCells->SelectedCell(); cell && PageInCell(cell->DataIndex) > 0)
      Remembered().ClickedPage = PageInCell(cell->DataIndex);
  };
  fCells->OnDblClick = [this](QObject*) { OpenCellPage(); };
  fCells->OnZoomChange = [this](QObject*, double& aZoom) {
    Remembered().Zoom = aZoom;
    // Deferred to the next event-loop pass, so the column count is recomputed after the zoom
    // change is applied.
    QTimer::singleShot(0, this, [this] { UpdateColumns(); });
  };
  // Filters the grid's events for resizes and Enter/Return.
  fCells->installEventFilter(this);
  body->addWidget(fCells, 1);

  auto* bottom = new QHBoxLayout();
  fProgress = new QProgressBar(this);
  fProgress->setToolTip(T("Tisk.Prubeh.Hint", "Průběh načítání náhledů"));
  // A range of 0..0 would show Qt's busy indicator, so an empty catalogue gets 0..1.
  fProgress->setRange(0, std::max(1, pageCount));
  fProgress->setValue(0);
  fProgress->setFormat(QStringLiteral("%v / %m"));
  bottom->addWidget(fProgress, 1);
  bPrint = new QPushButton(T("Tisk.Vytisknout", "Vytisknout"), this);
  bPrint->setEnabled(pageCount > 0);
  auto* cancel = new QPushButton(T("Tisk.Storno", "Storno"), this);
  bottom->addWidget(bPrint);
  bottom->addWidget(cancel);
  root->addLayout(bottom);

  connect(bPrint, &QPushButton::clicked, this, [this] { PrintClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Each keystroke restarts the timer; the grid stays dimmed until typing pauses for 50 ms, then
  // LayoutCells reparses the field.
  connect(ePages, &QLineEdit::textEdited, this, [this] {
    fLayoutTimer.start();
    fCells->viewport()->update();
  });
  // The mode is written to the settings at once, not only when printing.
  connect(cbMode, &QComboBox::currentIndexChanged, this, [this] {
    TSettingsStore().WriteString(kSettingsSection, kModeValue, KatalogPrintModeValue(Mode()));
    fLayoutTimer.start();
  });
  // Mirroring changes what is rendered, so shown pictures and progress are reset and a new run
  // starts; Start ends the old run, whose pictures are then discarded by generation.
  connect(cbMirror, &QComboBox::currentIndexChanged, this, [this] {
    fShown.clear();
    fPreviewsDone = 0;
    fProgress->setValue(0);
    fLayoutTimer.start();
    StartPreviews();
  });
}

// A caption that is blank after trimming gives "Katalog"; otherwise the caption is returned
// untrimmed.
QString TfKatalogPrint::Title() const {
  return fKatalog.Caption().trimmed().isEmpty() ? QStringLiteral("Katalog") : fKatalog.Caption();
}

// An index outside kModes (−1 with no items) falls back to A4.
TKatalogPrintMode TfKatalogPrint::Mode() const {
  const int i = cbMode->currentIndex();
  return i >= 0 && i < int(std::size(kModes)) ? kModes[i].Mode : TKatalogPrintMode::A4;
}

TKatalogMirror TfKatalogPrint::Mirror() const {
  const int i = cbMirror->currentIndex();
  return i == 1 ? TKatalogMirror::Frame : i == 2 ? TKatalogMirror::All : TKatalogMirror::None;
}

std::vector<int> TfKatalogPrint::PagesToPrint() const {
  return SelectedKatalogPages(fKatalog, ParsePageSelection(ePages->text()));
}

// Returns 0 for blank cells and for any index outside fCellPages.
int TfKatalogPrint::PageInCell(int aCellIndex) const {
  return aCellIndex >= 0 && aCellIndex < int(fCellPages.size()) ? fCellPages[size_t(aCellIndex)]
                                                                : 0;
}

bool TfKatalogPrint::HasPreview(int aPageNumber) const {
  return fShown.count(aPageNumber) > 0;
}

QSize TfKatalogPrint::PreviewSize(int aPageNumber) const {
  const auto it = fShown.find(aPageNumber);
  return it != fShown.end() ? it->second.size() : QSize();
}

// Rebuilds the cell-to-page map for the current mode: SheetPositionPage gives a 1-based position
// in fPages, or 0 for a blank cell, which is turned into the page's Number.
void TfKatalogPrint::LayoutCells() {
  fLayoutTimer.stop();
  // DrawCell binary-searches fSelection, so the parsed selection must come back sorted.
  fSelection = ParsePageSelection(ePages->text());
  const int count = int(fPages.size());
  const TKatalogPrintMode mode = Mode();
  // The cells show the sheets' order; a booklet fills its last sheet with blanks.
  const int cells = SheetPositionCount(mode, count);
  fCellPages.assign(size_t(cells), 0);
  for (int p = 0; p < cells; ++p) {
    const int index = SheetPositionPage(mode, p, count);
    fCellPages[size_t(p)] = index > 0 ? fPages[size_t(index - 1)].Number : 0;
  }
  // Read before SetDataCount so the remembered page can be reselected in the new layout.
  const int wanted = Remembered().ClickedPage;
  fCells->SetDataCount(cells);
  UpdateColumns();
  for (int i = 0; i < cells; ++i)
    if (wanted > 0 && fCellPages[size_t(i)] == wanted) fCells->SetSelectedCell(fCells->GetCell(i));
  fCells->viewport()->update();
}

// For example, a viewport 700 wide with padding 10 + 10 and zoom 1 gives 680 / 220 = 3 columns; a
// booklet mode rounds that down to an even 2, and the count is capped at the number of cells.
void TfKatalogPrint::UpdateColumns() {
  const int inner =
      std::max(1, fCells->viewport()->width() - fCells->Padding.left() - fCells->Padding.right());
  const int width = std::max(1, int(std::lround(kCellWidth * fCells->ZoomLevel())));
  int columns = std::max(1, inner / width);
  // A sheet's two pages stay side by side.
  if (IsBookletMode(Mode())) columns = std::max(2, columns / 2 * 2);
  columns = std::min(columns, std::max(1, fCells->DataCount()));
  // SetCollumns is called only when the count changes; Relayout and the repaint always run.
  if (columns != fCells->Collumns()) fCells->SetCollumns(columns);
  fCells->Relayout();
  fCells->viewport()->update();
}

bool TfKatalogPrint::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == fCells) {
    // Resizes recompute columns on the next event-loop pass; Return/Enter is consumed so the grid
    // never handles it itself.
    if (aEvent->type() == QEvent::Resize) QTimer::singleShot(0, this, [this] { UpdateColumns(); });
    if (aEvent->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(aEvent)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OpenCellPage();
        return true;
      }
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

// Rejecting closes without printing; Execute then hands fPageToOpen to the caller.
void TfKatalogPrint::OpenCellPage() {
  PNiceCell cell = fCells->SelectedCell();
  const int page = cell ? PageInCell(cell->DataIndex) : 0;
  if (page <= 0) return;
  Remembered().ClickedPage = page;
  fPageToOpen = page;
  reject();
}

// Every close path (accept, reject, the window's close) stops previews and saves geometry and zoom
// for the next opening.
void TfKatalogPrint::done(int aResult) {
  StopPreviews();
  Remembered().Geometry = saveGeometry();
  Remembered().Zoom = fCells->ZoomLevel();
  QDialog::done(aResult);
}

// -- previews --

void TfKatalogPrint::StopPreviews() {
  fPreviewRun.Stop();
}

void TfKatalogPrint::StartPreviews() {
  if (fPages.empty()) return;
  // The page the user looks at first, then all of them.
  int first = Remembered().ClickedPage;
  if (!fPageIndex.count(first)) first = fPages.front().Number;
  std::vector<int> order{first};
  for (const TKatalogPageCopy& p : fPages)
    if (p.Number != first) order.push_back(p.Number);
  // mirror is captured by value, so a later change of the combo does not affect this run.
  const TKatalogMirror mirror = Mirror();
  fPreviewRun.Start(
      std::move(order),
      [this, mirror](int aNumber) {
        // Runs on worker threads, reading fPages, fPageIndex, fCache and fPictures concurrently;
        // order only holds numbers taken from fPages, so at() finds each one.
        return fCache->Get(fPages[fPageIndex.at(aNumber)], mirror, fPictures, kPreviewWidth);
      },
      [this](int aNumber, const QImage& aPicture) {
        // Every slot is portrait: a landscape page is shown turned, as it prints.
        fShown[aNumber] = KatalogPageTurned(aPicture.size(), QSizeF(210, 297))
                              ? aPicture.transformed(QTransform().rotate(-90))
                              : aPicture;
        fPreviewsDone = int(fShown.size());
        fProgress->setValue(fPreviewsDone);
        fCells->viewport()->update();
        Q_EMIT PreviewArrived(aNumber);
      });
}

void TfKatalogPrint::DrawCell(QImage& aWhere, const QRect& aRect, int aCellIndex, bool bSelected) {
  QPainter p(&aWhere);
  const int number = PageInCell(aCellIndex);
  const QImage* picture = nullptr;
  if (auto it = fShown.find(number); number > 0 && it != fShown.end()) picture = &it->second;
  DrawKatalogPreviewCell(p, aRect, kCellMargin, number > 0, picture, bSelected,
                         number > 0
                             ? QStringLiteral("strana %1 / %2").arg(number).arg(fPages.size())
                             : QStringLiteral("prázdná"),
                         palette());
  // Dimmed when a non-empty selection omits the page, or while a relayout is pending; an empty
  // selection dims nothing.
  const bool dimmed = (number > 0 && !fSelection.empty() &&
                       !std::binary_search(fSelection.begin(), fSelection.end(), number)) ||
                      fLayoutTimer.isActive();
  if (dimmed) {
    QColor veil = palette().color(QPalette::Base);
    veil.setAlphaF(0.75);
    p.fillRect(aRect, veil);
  }
}

// -- printing --

void TfKatalogPrint::PreparePrinter(QPrinter& aPrinter) const {
  aPrinter.setDocName(QStringLiteral("Katalog %1").arg(Title()));
  const TKatalogPrintMode mode = Mode();
  // A5 and A3 set their paper; every other mode, the booklets included, uses A4, landscape for the
  // booklets.
  const QPageSize size(mode == TKatalogPrintMode::A5   ? QPageSize::A5
                       : mode == TKatalogPrintMode::A3 ? QPageSize::A3
                                                       : QPageSize::A4);
  aPrinter.setPageSize(size);
  aPrinter.setPageOrientation(IsBookletMode(mode) ? QPageLayout::Landscape : QPageLayout::Portrait);
  const QString output = TSettingsStore().ReadString(kSettingsSection, kOutputValue, QString());
  // Only a non-blank stored name is offered, so the dialog then defaults to that PDF file.
  if (!output.trimmed().isEmpty()) aPrinter.setOutputFileName(output);
}

// A real printer clears the stored file, so the next session does not offer a stale PDF.
void TfKatalogPrint::NotePrinter(const QPrinter& aPrinter) {
  TSettingsStore().WriteString(
      kSettingsSection, kOutputValue,
      aPrinter.outputFormat() == QPrinter::PdfFormat ? aPrinter.outputFileName() : QString());
}

bool TfKatalogPrint::PrintTo(QPrinter& aPrinter) {
  TKatalogPrintJob job;
  job.Katalog = &fKatalog;
  job.Pages = PagesToPrint();
  job.Mode = Mode();
  job.Mirror = Mirror();
  // Returns before the painter starts, so no page is emitted.
  if (job.Pages.empty()) return false;
  // Called for each page drawn: when a picture source exists, the drawer's image requests are
  // answered from it at the item's rounded absolute size, then the page's values are applied.
  job.Prepare = [this](TKalenoDrawer& aDrawer, const TKalenoKatalogPage& aPage) {
    if (fPictures)
      aDrawer.FOnImageBuffer = [this](TCustomRuzozaDrawer* aSender, TDrawObject* aItem,
                                      const QString& aImageName, TBitmap32& aBuffer) {
        const QSize size =
            aItem ? QSize(Rnd(std::abs(aItem->Width)), Rnd(std::abs(aItem->Height))) : QSize();
        fPictures(aImageName, size, aSender->fGrayScale, aBuffer);
      };
    ApplyKatalogPageValues(aDrawer, fKatalog, aPage, fLibrary);
  };
  const std::vector<TKatalogSheet> sheets = KatalogSheets(job.Mode, int(job.Pages.size()));
  const int count = int(job.Pages.size());
  QProgressDialog progress(QStringLiteral("Tisk %1 %2 katalogu").arg(count).arg(PagesNoun(count)),
                           QString(), 0, int(sheets.size()), this);
  progress.setWindowTitle(windowTitle());
  // The progress window appears only if printing lasts past 500 ms.
  progress.setMinimumDuration(500);
  QPainter painter;
  if (!painter.begin(&aPrinter)) return false;
  TVectorOutputCache cache;
  for (size_t i = 0; i < sheets.size(); ++i) {
    // Every sheet but the first starts a new page.
    if (i > 0) aPrinter.newPage();
    const TKatalogSheet& sheet = sheets[i];
    // Moved to the origin because the painter's coordinates start at the page rect's corner.
    QRectF area = aPrinter.pageRect(QPrinter::DevicePixel);
    area.moveTo(0, 0);
    // Tenths of a millimetre: an A4 landscape sheet of 297 × 210 mm becomes 2970 × 2100 units.
    const QSizeF units = sheet.PaperMillimetres * 10;
    painter.save();
    // A landscape sheet on a portrait page (or the reverse) is turned.
    if ((units.width() > units.height()) != (area.width() > area.height())) {
      painter.translate(area.width(), 0);
      painter.rotate(90);
      area = QRectF(0, 0, area.height(), area.width());
    }
    // The sheet is scaled uniformly to fit and centred on the leftover axis.
    const double scale = std::min(area.width() / units.width(), area.height() / units.height());
    painter.translate((area.width() - units.width() * scale) / 2,
                      (area.height() - units.height() * scale) / 2);
    painter.scale(scale, scale);
    // A throwing sheet is logged and left as far as it was drawn; the remaining sheets still
    // print.
    try {
      DrawKatalogSheet(job, sheet, painter, &cache);
    } catch (...) {
      DebugLogCurrentException(u"KatalogPrint.Print.EXCEPTION");
    }
    painter.restore();
    progress.setValue(int(i) + 1);
  }
  painter.end();
  return true;
}

// Previews are stopped only after the print dialog is accepted, so a cancelled dialog keeps them
// running; if PrintTo fails, the dialog stays open.
void TfKatalogPrint::PrintClick() {
  if (PagesToPrint().empty()) return;
  QPrinter printer(QPrinter::HighResolution);
  PreparePrinter(printer);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(windowTitle());
  if (dialog.exec() != QDialog::Accepted) return;
  NotePrinter(printer);
  printer.setDocName(QStringLiteral("Katalog %1").arg(Title()));
  StopPreviews();
  if (!PrintTo(printer)) return;
  fPrinted = true;
  accept();
}

void TfKatalogPrint::PlaceOnScreen(QWidget* aOwner) {
  // The sheet previews need room: the owner's window when it is big enough,
  // otherwise most of the screen (a narrow owner would make a cramped list).
  const QScreen* screen = aOwner ? aOwner->screen() : QGuiApplication::primaryScreen();
  // With no screen, a 1280 × 720 area is assumed; a box fits only at the least size and when it
  // overlaps the area.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
  const QSize least(std::min(900, area.width() - 40), std::min(560, area.height() - 40));
  auto fits = [&](const QRect& aBox) {
    return aBox.width() >= least.width() && aBox.height() >= least.height() &&
           area.intersects(aBox);
  };
  if (!Remembered().Geometry.isEmpty() && restoreGeometry(Remembered().Geometry) &&
      fits(geometry()))
    return;
  // The owner's window is shrunk by 50 px on three sides and 150 px at the bottom.
  const QRect owner = aOwner ? aOwner->window()->geometry().adjusted(50, 50, -50, -150) : QRect();
  if (fits(owner)) {
    setGeometry(owner);
    return;
  }
  // For example, an area of 1920 × 1040 gives max(900, min(1200, 1536)) = 1200 by max(560,
  // min(900, 832)) = 832, centred.
  QRect box(QPoint(), QSize(std::max(least.width(), std::min(1200, area.width() * 4 / 5)),
                            std::max(least.height(), std::min(900, area.height() * 4 / 5))));
  box.moveCenter(area.center());
  setGeometry(box);
}

// aPageToOpen is zeroed first; an empty catalogue returns false without showing anything, and the
// dialog's owner is the top-level window found by climbing parents.
bool TfKatalogPrint::Execute(TKalenoKatalog& aKatalog, TThumbnailPictures aPictures,
                             TParteLibrary* aLibrary, QWidget* aParent, int* aPageToOpen) {
  if (aPageToOpen) *aPageToOpen = 0;
  if (aKatalog.Count() == 0) return false;
  // Over the program's main window, not over a smaller tool window that asked.
  QWidget* owner = aParent ? aParent->window() : nullptr;
  while (owner && owner->parentWidget()) owner = owner->parentWidget()->window();
  TfKatalogPrint dialog(aKatalog, std::move(aPictures), aLibrary, owner);
  dialog.exec();
  if (aPageToOpen) *aPageToOpen = dialog.PageToOpen();
  return dialog.Printed();
}
