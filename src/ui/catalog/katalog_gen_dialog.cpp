// The dialog "Generování katalogu" (see katalog_gen_dialog.h).
#include "ui/catalog/katalog_gen_dialog.h"

#include "base/debug_log.h"
#include "base/job_queue.h"
#include "base/parallel_for.h"
#include "base/text_utils.h"
#include "catalog/kaleno_katalog.h"
#include "catalog/manual_source.h"
#include "document/kaleno_drawer.h"
#include "library/parte_library.h"
#include "notice/layer_designs.h"
#include "ui/catalog/katalog_preview_grid.h"
#include "ui/controls/nice_cells.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Width in pixels at which each preview page is rendered by RenderKatalogPagePicture in
// StartPreviews.
constexpr int kPreviewWidth = 700;
// Cell width at zoom 1; LayoutCells divides the free width by this times the zoom level to get the
// column count.
constexpr int kCellWidth = 230;
constexpr int kCellMargin = 10;
// The layer passed to SharedLayerDesigns().Files when listing page templates in InitDefaults.
constexpr int kFrameLayer = 1;

// Settings kept across dialogs while the program runs: Geometry is saved in done and restored by
// the constructor, Zoom follows the grid's zoom, SettingsWidth is the splitter's left size.
struct TRemembered {
  QByteArray Geometry;
  double Zoom = 1.0;
  int Source = 0;
  int SettingsWidth = 440;
};
// A function-local static, so every TfKatalogGen shares one instance, created on the first call.
TRemembered& Remembered() {
  static TRemembered r;
  return r;
}

// Margin spin box in steps of 5 px, from 0 to kKatalGenMaxMargin.
QSpinBox* MarginBox(QWidget* aParent) {
  auto* box = new QSpinBox(aParent);
  box->setRange(0, kKatalGenMaxMargin);
  box->setSingleStep(5);
  box->setSuffix(QStringLiteral(" px"));
  return box;
}

QString FontText(const TFont& aFont) {
  return FontDescription(aFont.Name, aFont.Size, aFont.HasStyle(fsBold), aFont.HasStyle(fsItalic),
                         aFont.HasStyle(fsUnderline));
}

// The size is raised to at least 1, so a TFont with size 0 or below still gives QFontDialog a
// valid point size.
QFont ToQFont(const TFont& aFont) {
  QFont font(aFont.Name);
  font.setPointSize(std::max(1, aFont.Size));
  font.setBold(aFont.HasStyle(fsBold));
  font.setItalic(aFont.HasStyle(fsItalic));
  font.setUnderline(aFont.HasStyle(fsUnderline));
  return font;
}

// Starts from aBase so fields of TFont that QFont does not carry survive; pointSize() is -1 for
// pixel-sized fonts, hence the floor of 1.
TFont FromQFont(const QFont& aFont, const TFont& aBase) {
  TFont font = aBase;
  font.Name = aFont.family();
  font.Size = std::max(1, aFont.pointSize());
  font.SetStyle(fsBold, aFont.bold());
  font.SetStyle(fsItalic, aFont.italic());
  font.SetStyle(fsUnderline, aFont.underline());
  return font;
}

// 50 pixels right of and below the main window, 100 narrower and 200 lower,
// and never beyond the screen (a main window may be taller than its screen).
QRect OpeningGeometry(const QWidget* aWindow) {
  // Example: a main window at (0,0) sized 1200×900 gives a 1100×700 rect at (50,50); the screen's
  // available area, less 20 px at the bottom, then clips it.
  QRect area = aWindow->geometry().adjusted(50, 50, -50, -150);
  if (const QScreen* screen = aWindow->screen()) {
    const QRect available = screen->availableGeometry();
    area = area.intersected(available.adjusted(0, 0, 0, -20));
  }
  // An empty intersection (the window is off every screen) falls back to a fixed rect.
  return area.isValid() ? area : QRect(50, 50, 1100, 620);
}

} // namespace

// Builds the form, then fills it with the source's defaults; fWrk is the scratch catalogue every
// preview is generated into, so the target is untouched until "Generovat".
TfKatalogGen::TfKatalogGen(TKatalogGenSource aSource, TParteLibrary* aLibrary,
                           TKalenoKatalog* aTarget, TThumbnailPictures aPictures,
                           const QString& aTemplateFolder, QWidget* aParent)
    : QDialog(aParent), fSource(aSource), fLibrary(aLibrary), fTarget(aTarget),
      fPictures(std::move(aPictures)), fTemplateFolder(aTemplateFolder),
      fWrk(std::make_unique<TKalenoKatalog>()) {
  setObjectName(QStringLiteral("fKatalogGen"));
  setWindowTitle(QStringLiteral("Generování katalogu"));
  // Single shot, 500 ms: each SettingsChanged restarts it, so a burst of edits ends in one
  // Regenerate.
  fRegenerateTimer.setSingleShot(true);
  fRegenerateTimer.setInterval(500);
  connect(&fRegenerateTimer, &QTimer::timeout, this, [this] { Regenerate(); });
  // BuildForm must run first because InitDefaults writes into its widgets; fInitializing is still
  // true, so their change signals do not start the timer.
  BuildForm();
  InitDefaults();
  if (!Remembered().Geometry.isEmpty())
    restoreGeometry(Remembered().Geometry);
  else if (aParent)
    setGeometry(OpeningGeometry(aParent->window()));
  else
    resize(1100, 720);
  // Changes made from here on schedule a regeneration; the first preview is made 100 ms after
  // control returns to the event loop.
  fInitializing = false;
  QTimer::singleShot(100, this, [this] { Regenerate(); });
}

// The preview run is stopped here because its arrival callback uses this object's fPages, fShown
// and fCells.
TfKatalogGen::~TfKatalogGen() {
  hide();
  StopPreviews();
}

void TfKatalogGen::BuildForm() {
  auto* root = new QVBoxLayout(this);
  auto* body = new QSplitter(Qt::Horizontal, this);
  body->setObjectName(QStringLiteral("splitGen"));
  body->setChildrenCollapsible(false);
  root->addWidget(body, 1);

  // The settings scroll when the user narrows their column.
  auto* leftScroll = new QScrollArea(body);
  leftScroll->setObjectName(QStringLiteral("panSettings"));
  leftScroll->setWidgetResizable(true);
  leftScroll->setFrameShape(QFrame::NoFrame);
  // The scroll area may shrink to 20 px while its content keeps 420 px, so a narrowed settings
  // column scrolls; PreviewManual opens it at 20.
  leftScroll->setMinimumWidth(20);
  auto* left = new QWidget(leftScroll);
  left->setMinimumWidth(420);
  leftScroll->setWidget(left);
  form = new QFormLayout(left);
  form->setContentsMargins(0, 0, 0, 0);

  cbSource = new QComboBox(left);
  cbSource->setObjectName(QStringLiteral("cbSource"));
  cbSource->addItem(QStringLiteral("Básně z knihovny textů"));
  cbSource->addItem(QStringLiteral("Stránky manuálu"));
  // Index 1 is the manual, 0 the poems; the change handler and SetSource use the same mapping.
  cbSource->setCurrentIndex(fSource == TKatalogGenSource::Manual ? 1 : 0);
  form->addRow(QStringLiteral("Obsah katalogu"), cbSource);

  panPoems = new QWidget(left);
  auto* poems = new QHBoxLayout(panPoems);
  poems->setContentsMargins(0, 0, 0, 0);
  cbAll = new QCheckBox(QStringLiteral("Společné"), panPoems);
  cbMen = new QCheckBox(QStringLiteral("Pro muže"), panPoems);
  cbFem = new QCheckBox(QStringLiteral("Pro ženy"), panPoems);
  // All three poem groups start checked.
  for (QCheckBox* box : {cbAll, cbMen, cbFem}) {
    box->setChecked(true);
    poems->addWidget(box);
  }
  form->addRow(QStringLiteral("Básně"), panPoems);

  cbTemplate = new QComboBox(left);
  cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
  form->addRow(QStringLiteral("Výchozí šablona stránky"), cbTemplate);

  seColumns = new QSpinBox(left);
  seColumns->setObjectName(QStringLiteral("seColumns"));
  seColumns->setRange(1, kKatalGenMaxColumns);
  form->addRow(QStringLiteral("Počet sloupců"), seColumns);

  cbFlow = new QComboBox(left);
  cbFlow->addItem(QStringLiteral("ve sloupci pod sebe"));
  cbFlow->addItem(QStringLiteral("v řádku vedle sebe"));
  form->addRow(QStringLiteral("Řazení dat"), cbFlow);

  seLeft = MarginBox(left);
  seTop = MarginBox(left);
  seRight = MarginBox(left);
  seBottom = MarginBox(left);
  form->addRow(QStringLiteral("Levý okraj"), seLeft);
  form->addRow(QStringLiteral("Horní okraj"), seTop);
  form->addRow(QStringLiteral("Pravý okraj"), seRight);
  form->addRow(QStringLiteral("Spodní okraj"), seBottom);

  // aEdit is a reference, so the new line edit is stored straight into ePrimFont or eSecFont; the
  // button calls ChooseFont for that font.
  auto fontRow = [&](const QString& aCaption, QLineEdit*& aEdit, bool bPrimary) {
    auto* row = new QWidget(left);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    aEdit = new QLineEdit(row);
    aEdit->setReadOnly(true);
    auto* button = new QToolButton(row);
    button->setText(QStringLiteral("Font"));
    lay->addWidget(aEdit, 1);
    lay->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, bPrimary] { ChooseFont(bPrimary); });
    form->addRow(aCaption, row);
  };
  fontRow(QStringLiteral("Hlavní font"), ePrimFont, true);
  fontRow(QStringLiteral("Druhý font"), eSecFont, false);

  lbStatus = new QLabel(left);
  lbStatus->setWordWrap(true);
  form->addRow(lbStatus);
  body->addWidget(leftScroll);

  // The grid paints every cell through DrawCell.
  fCells =
      NewKatalogPreviewGrid(this, kCellWidth, kCellMargin, Remembered().Zoom,
                            [this](QImage& aWhere, const QRect& aRect, int aIndex, bool bSelected) {
                              DrawCell(aWhere, aRect, aIndex, bSelected);
                            });
  fCells->OnDblClick = [this](QObject*) { CellDoubleClicked(); };
  // The new zoom is remembered and the columns are recomputed on the next pass of the event loop
  // rather than inside the grid's handler.
  fCells->OnZoomChange = [this](QObject*, double& aZoom) {
    Remembered().Zoom = aZoom;
    QTimer::singleShot(0, this, [this] { LayoutCells(); });
  };
  // Watched for resizes, which recompute the column count (see eventFilter).
  fCells->installEventFilter(this);
  body->addWidget(fCells);
  body->setStretchFactor(0, 0);
  body->setStretchFactor(1, 1);
  body->setSizes({Remembered().SettingsWidth, 700});

  auto* bottom = new QHBoxLayout();
  bottom->addWidget(new QLabel(QStringLiteral("Průběh načítání miniatur:"), this));
  fProgress = new QProgressBar(this);
  // Shows previews done over pages; the range is 0..1 until Regenerate sets the page count.
  fProgress->setFormat(QStringLiteral("%v / %m"));
  fProgress->setRange(0, 1);
  fProgress->setValue(0);
  bottom->addWidget(fProgress, 1);
  bGenerate = new QPushButton(QStringLiteral("Generovat"), this);
  // Disabled until a Regenerate finds pages; not shown at all without a target.
  bGenerate->setEnabled(false);
  bGenerate->setVisible(fTarget != nullptr);
  auto* cancel =
      new QPushButton(fTarget ? QStringLiteral("Storno") : QStringLiteral("Zavřít"), this);
  bottom->addWidget(bGenerate);
  bottom->addWidget(cancel);
  root->addLayout(bottom);

  connect(bGenerate, &QPushButton::clicked, this, [this] { GenerateClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // InitDefaults guards its own widget changes with fInitializing, so switching the source
  // schedules only the single SettingsChanged after it.
  connect(cbSource, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    fSource = aIndex == 1 ? TKatalogGenSource::Manual : TKatalogGenSource::Poems;
    Remembered().Source = aIndex;
    InitDefaults();
    SettingsChanged();
  });
  for (QCheckBox* box : {cbAll, cbMen, cbFem})
    connect(box, &QCheckBox::toggled, this, [this] { SettingsChanged(); });
  for (QSpinBox* box : {seColumns, seLeft, seTop, seRight, seBottom})
    connect(box, &QSpinBox::valueChanged, this, [this] { SettingsChanged(); });
  connect(cbFlow, &QComboBox::currentIndexChanged, this, [this] { SettingsChanged(); });
  connect(cbTemplate, &QComboBox::currentIndexChanged, this, [this] { SettingsChanged(); });
}

// Saves and restores fInitializing, so it works from the constructor (flag already true) and from
// the source handler (flag false) and leaves the flag as it found it; the preview variant of the
// defaults is chosen when there is no target.
void TfKatalogGen::InitDefaults() {
  const bool wasInitializing = fInitializing;
  fInitializing = true;
  const bool preview = fTarget == nullptr;
  const TKatalGenSettings s =
      fSource == TKatalogGenSource::Manual ? ManualGenSettings(preview) : PoemGenSettings(preview);
  // The poem groups are hidden for the manual and whenever fPrepare supplies the items.
  form->setRowVisible(panPoems, fSource == TKatalogGenSource::Poems && !fPrepare);
  seColumns->setValue(s.Columns);
  // ColumnWay 2 maps to index 1 and any other value to index 0; Settings maps back 1→2 and 0→1.
  cbFlow->setCurrentIndex(s.ColumnWay == 2 ? 1 : 0);
  seLeft->setValue(s.MarginLeft);
  seTop->setValue(s.MarginTop);
  seRight->setValue(s.MarginRight);
  seBottom->setValue(s.MarginBottom);
  fPrimFont = s.PrimFont;
  fSecFont = s.SecFont;
  ShowFonts();

  // Index 0 is always the blank page; template i sits at index i+1, which Settings undoes with
  // t-1.
  cbTemplate->clear();
  cbTemplate->addItem(QStringLiteral("prázdná stránka"));
  fTemplateFiles.clear();
  if (!fTemplateFolder.isEmpty()) {
    // A failure listing the templates leaves only the blank page to choose.
    try {
      fTemplateFiles = SharedLayerDesigns().Files(fTemplateFolder, kFrameLayer, false);
    } catch (const std::exception&) {
      fTemplateFiles.clear();
    }
  }
  // For the manual the last template whose name matches wins: with "A", "Manual-1", "Manuál 2" the
  // choice is index 3.
  int chosen = 0;
  for (int i = 0; i < fTemplateFiles.size(); ++i) {
    const QString name = QFileInfo(fTemplateFiles[i]).completeBaseName();
    cbTemplate->addItem(name);
    // The manual keeps to a template made for it, when there is one.
    if (fSource == TKatalogGenSource::Manual &&
        (name.contains(QStringLiteral("Manual"), Qt::CaseInsensitive) ||
         name.contains(QStringLiteral("Manuál"), Qt::CaseInsensitive)))
      chosen = i + 1;
  }
  cbTemplate->setCurrentIndex(chosen);
  fInitializing = wasInitializing;
}

void TfKatalogGen::ShowFonts() {
  ePrimFont->setText(FontText(fPrimFont));
  eSecFont->setText(FontText(fSecFont));
}

// Edits fPrimFont or fSecFont in place; a cancelled font dialog changes nothing.
void TfKatalogGen::ChooseFont(bool bPrimary) {
  TFont& font = bPrimary ? fPrimFont : fSecFont;
  bool ok = false;
  const QFont chosen =
      QFontDialog::getFont(&ok, ToQFont(font), this,
                           bPrimary ? QStringLiteral("Hlavní font") : QStringLiteral("Druhý font"));
  if (!ok) return;
  font = FromQFont(chosen, font);
  ShowFonts();
  SettingsChanged();
}

// With an fPrepare set the source choice is locked and the poem groups hidden; the preview is
// rescheduled.
void TfKatalogGen::SetPrepare(TPrepare aPrepare) {
  fPrepare = std::move(aPrepare);
  cbSource->setEnabled(!fPrepare);
  form->setRowVisible(panPoems, fSource == TKatalogGenSource::Poems && !fPrepare);
  SettingsChanged();
}

TKatalogGenSource TfKatalogGen::Source() const {
  return fSource;
}

// Works through the combo, so its currentIndexChanged handler updates fSource and defaults;
// choosing the current source emits nothing.
void TfKatalogGen::SetSource(TKatalogGenSource aSource) {
  cbSource->setCurrentIndex(aSource == TKatalogGenSource::Manual ? 1 : 0);
}

// The template file is read again on each call, at most kMaxKatalogPageSize bytes; the blank page
// or a file that fails to open leaves PageTemplate as default.
TKatalGenSettings TfKatalogGen::Settings() const {
  TKatalGenSettings s;
  s.Columns = seColumns->value();
  s.ColumnWay = cbFlow->currentIndex() == 1 ? 2 : 1;
  s.MarginLeft = seLeft->value();
  s.MarginTop = seTop->value();
  s.MarginRight = seRight->value();
  s.MarginBottom = seBottom->value();
  s.PrimFont = fPrimFont;
  s.SecFont = fSecFont;
  const int t = cbTemplate->currentIndex();
  if (t > 0 && t - 1 < fTemplateFiles.size()) {
    QFile file(fTemplateFiles[t - 1]);
    if (file.open(QIODevice::ReadOnly)) s.PageTemplate = file.read(kMaxKatalogPageSize);
  }
  return s;
}

// Generate stays disabled until the preview has been regenerated for these settings.
void TfKatalogGen::SettingsChanged() {
  if (fInitializing) return;
  bGenerate->setEnabled(false);
  fRegenerateTimer.start();
}

// Order of sources: fPrepare, then nothing without a library, then poems, then the manual; fError
// is set here only when the manual fails to load.
TKatalGenItems TfKatalogGen::PrepareItems() {
  if (fPrepare) return fPrepare();
  if (!fLibrary) return {};
  if (fSource == TKatalogGenSource::Poems)
    return PreparePoemItems(*fLibrary, cbAll->isChecked(), cbMen->isChecked(), cbFem->isChecked());
  QString reason;
  if (!EnsureManualLoaded(*fLibrary, &reason)) {
    fError = QStringLiteral("Manuál se nepodařilo načíst.");
    return {};
  }
  return PrepareManualItems(*fLibrary);
}

// A direct call also cancels a pending timer. The arrival callback indexes fPages, so the run is
// stopped before fPages is replaced.
void TfKatalogGen::Regenerate() {
  fRegenerateTimer.stop();
  StopPreviews();
  fError.clear();
  fWrk->Clear();
  fWrk->SetCaption(QStringLiteral("Ukázka výsledku"));
  fWrk->SetVersion(
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH:mm:ss-zzz")));
  QElapsedTimer clock;
  clock.start();
  try {
    TKatalGenItems items = PrepareItems();
    // The message is set, yet generation still runs on the empty item list.
    if (items.empty() && fError.isEmpty())
      fError = fSource == TKatalogGenSource::Poems
                   ? QStringLiteral("Knihovna textů nemá žádné číslované básně.")
                   : QStringLiteral("Manuál nemá žádné vyplněné stránky.");
    // true generates into the scratch catalogue; GenerateClick passes false for the target.
    TKatalogGenerator(Settings()).Generate(items, *fWrk, true);
  } catch (const std::exception& e) {
    DebugLog(u"KatalogGen", QString::fromUtf8(e.what()));
    fWrk->Clear();
    fError = QStringLiteral("Stránky se nepodařilo vytvořit: vybraná šablona není platné parte.");
  }
  DebugLog(u"KatalogGen", QStringLiteral("Generate: %1 ms").arg(clock.elapsed()));
  // fShown is keyed by page number, so pictures of the old pages are dropped with the new copies.
  fPages = CopyKatalogPages(*fWrk);
  fShown.clear();
  const int count = int(fPages.size());
  // Czech plural forms: 1 gives "stránka", 2 to 4 "stránky", 0 and 5 or more "stránek"; 3 pages
  // show "Náhled: 3 stránky".
  lbStatus->setText(fError.isEmpty()
                        ? QStringLiteral("Náhled: %1 %2")
                              .arg(count)
                              .arg(count == 1                 ? QStringLiteral("stránka")
                                   : count >= 2 && count <= 4 ? QStringLiteral("stránky")
                                                              : QStringLiteral("stránek"))
                        : fError);
  // Enabled only with a target and at least one page.
  bGenerate->setEnabled(fTarget && count > 0);
  // An empty preview still gets a range of 0..1.
  fProgress->setRange(0, std::max(1, count));
  fProgress->setValue(0);
  LayoutCells();
  StartPreviews();
}

int TfKatalogGen::PreviewPageCount() const {
  return int(fPages.size());
}

// Example: a 1000 px grid, a 17 px scroll bar and no padding leave 979 px; at zoom 1 that is
// 979/230 = 4 columns, cut to the page count (2 pages give 2), and never below 1.
void TfKatalogGen::LayoutCells() {
  const int cells = int(fPages.size());
  fCells->SetDataCount(cells);
  // Room for the vertical scroll bar, so that the columns never need a horizontal one.
  const int inner = std::max(1, fCells->width() - fCells->verticalScrollBar()->sizeHint().width() -
                                    fCells->Padding.left() - fCells->Padding.right() - 4);
  const int width = std::max(1, int(std::lround(kCellWidth * fCells->ZoomLevel())));
  const int columns = std::clamp(inner / width, 1, std::max(1, cells));
  // Columns are reset only when the count changes.
  if (columns != fCells->Collumns()) fCells->SetCollumns(columns);
  fCells->Relayout();
  fCells->viewport()->update();
}

// The layout is deferred so it runs after the resize has been applied.
bool TfKatalogGen::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == fCells && aEvent->type() == QEvent::Resize)
    QTimer::singleShot(0, this, [this] { LayoutCells(); });
  return QDialog::eventFilter(aWatched, aEvent);
}

// Both accept and reject end here: previews and the pending regeneration stop, then geometry, zoom
// and splitter width are remembered (440 if the splitter has no sizes).
void TfKatalogGen::done(int aResult) {
  StopPreviews();
  fRegenerateTimer.stop();
  Remembered().Geometry = saveGeometry();
  Remembered().Zoom = fCells->ZoomLevel();
  if (const auto* body = findChild<QSplitter*>(QStringLiteral("splitGen")))
    Remembered().SettingsWidth = body->sizes().value(0, 440);
  QDialog::done(aResult);
}

void TfKatalogGen::StopPreviews() {
  fPreviewRun.Stop();
}

// Pages render in index order; the render function captures copies of fPages and fPictures, so it
// reads no member of the dialog.
void TfKatalogGen::StartPreviews() {
  std::vector<int> order(fPages.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  fPreviewRun.Start(
      std::move(order),
      [pages = fPages, pictures = fPictures](int aIndex) {
        return RenderKatalogPagePicture(pages[size_t(aIndex)], TKatalogMirror::None, pictures,
                                        kPreviewWidth);
      },
      [this](int aIndex, const QImage& aPicture) {
        // Each result is stored by page number, the progress bar shows how many have arrived, and
        // the grid is repainted.
        const int number = fPages[size_t(aIndex)].Number;
        fShown[number] = aPicture;
        fProgress->setValue(int(fShown.size()));
        fCells->viewport()->update();
        Q_EMIT PreviewArrived(number);
      });
}

// A cell past the pages is filled with the base colour; a page whose picture has not arrived
// passes a null picture to DrawKatalogPreviewCell.
void TfKatalogGen::DrawCell(QImage& aWhere, const QRect& aRect, int aCellIndex, bool bSelected) {
  QPainter p(&aWhere);
  const bool page = aCellIndex >= 0 && aCellIndex < int(fPages.size());
  const QImage* picture = nullptr;
  if (page)
    if (auto it = fShown.find(fPages[size_t(aCellIndex)].Number); it != fShown.end())
      picture = &it->second;
  if (!page) {
    p.fillRect(aRect, palette().color(QPalette::Base));
    return;
  }
  DrawKatalogPreviewCell(p, aRect, kCellMargin, true, picture, bSelected,
                         QStringLiteral("strana %1 / %2").arg(aCellIndex + 1).arg(fPages.size()),
                         palette());
}

// Loads the page from the scratch catalogue into a fresh drawer on each call; an unknown page, a
// failed load or an exception give an empty name, otherwise the first named object in draw-list
// order whose rectangle holds the point.
QString TfKatalogGen::ObjectAt(int aPageNumber, QPoint aPoint) const {
  const TKalenoKatalogPage* page = fWrk->PageNumber(aPageNumber);
  if (!page) return {};
  TKalenoDrawer drawer;
  QByteArray data = page->PageData();
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  try {
    if (!drawer.LoadFromStream(in)) return {};
  } catch (const std::exception&) {
    return {};
  }
  for (int i = 0; i < drawer.DrawList().Count(); ++i) {
    const TDrawObject* item = drawer.DrawList().Items(i);
    if (!item->Name.isEmpty() && item->DrawRectangle().contains(aPoint)) return item->Name;
  }
  return {};
}

void TfKatalogGen::CellDoubleClicked() {
  PNiceCell cell = fCells->SelectedCell();
  // Needs a selected page cell and a handler; the mouse is hit-tested again so that only a double
  // click over the selected cell counts.
  if (!cell || !fDoubleClicked || cell->DataIndex >= int(fPages.size())) return;
  const QPoint mouse = fCells->viewport()->mapFromGlobal(QCursor::pos());
  const PNiceCell at = fCells->CellAt(mouse);
  if (at != cell) return;
  // The click inside the cell's page picture, in page units.
  const QRect r = KatalogPreviewPageRect(cell->Position, kCellMargin);
  // The scroll offsets are added to the viewport point, placing it in the same coordinates as the
  // cell position.
  const QPoint content =
      mouse + QPoint(fCells->horizontalScrollBar()->value(), fCells->verticalScrollBar()->value());
  // Scaled to a page of 2100 × 2970 units: a click 105 px into a 210 px wide page gives x 1050,
  // the middle.
  const QPoint unit((content.x() - r.x()) * 2100 / std::max(1, r.width()),
                    (content.y() - r.y()) * 2970 / std::max(1, r.height()));
  const QString name = ObjectAt(fPages[size_t(cell->DataIndex)].Number, unit);
  // The preview is regenerated only when the handler reports that it changed the content.
  if (!name.isEmpty() && fDoubleClicked(name)) Regenerate();
}

// Items are prepared again and generated into the target with the same settings; the result kept
// in fGenerated is what Execute reads. On an exception the dialog stays open with a message.
void TfKatalogGen::GenerateClick() {
  if (!fTarget || fPages.empty()) return;
  StopPreviews();
  try {
    TKatalGenItems items = PrepareItems();
    fGenerated = TKatalogGenerator(Settings()).Generate(items, *fTarget, false);
  } catch (const std::exception& e) {
    DebugLog(u"KatalogGen", QString::fromUtf8(e.what()));
    lbStatus->setText(QStringLiteral("Stránky se nepodařilo vytvořit."));
    return;
  }
  accept();
}

bool TfKatalogGen::Execute(TKatalogGenSource aSource, TParteLibrary& aLibrary,
                           TKalenoKatalog& aTarget, TThumbnailPictures aPictures,
                           const QString& aTemplateFolder, QWidget* aParent, int* aFirstPage) {
  // Reset first so a cancelled dialog leaves 0.
  if (aFirstPage) *aFirstPage = 0;
  TfKatalogGen dialog(aSource, &aLibrary, &aTarget, std::move(aPictures), aTemplateFolder, aParent);
  // False when cancelled or when the generation appended no pages.
  if (dialog.exec() != QDialog::Accepted || dialog.Generated().PageCount == 0) return false;
  if (aFirstPage) *aFirstPage = dialog.Generated().FirstPage;
  return true;
}

void TfKatalogGen::PreviewPoems(const TLibraryEntry& aPoems, bool bAll, bool bMen, bool bFem,
                                TThumbnailPictures aPictures, QWidget* aParent,
                                TItemDoubleClicked aDoubleClicked) {
  // No library and no target: the items come from the lambda set below, which holds aPoems by
  // reference; that is valid because the modal dialog lives only within this call.
  TfKatalogGen dialog(TKatalogGenSource::Poems, nullptr, nullptr, std::move(aPictures), {},
                      aParent);
  dialog.SetPrepare(
      [&aPoems, bAll, bMen, bFem] { return PreparePoemItems(&aPoems, bAll, bMen, bFem); });
  dialog.SetItemDoubleClicked(std::move(aDoubleClicked));
  dialog.exec();
}

void TfKatalogGen::PreviewManual(TParteLibrary& aLibrary, bool bAllowEmptyItems,
                                 TThumbnailPictures aPictures, QWidget* aParent,
                                 TItemDoubleClicked aDoubleClicked) {
  TfKatalogGen dialog(TKatalogGenSource::Manual, &aLibrary, nullptr, std::move(aPictures), {},
                      aParent);
  // The pages matter here, not the settings: their column starts all but closed.
  if (auto* body = dialog.findChild<QSplitter*>(QStringLiteral("splitGen")))
    body->setSizes({20, std::max(200, dialog.width() - 20)});
  dialog.SetPrepare(
      [&aLibrary, bAllowEmptyItems] { return PrepareManualItems(aLibrary, bAllowEmptyItems); });
  dialog.SetItemDoubleClicked(std::move(aDoubleClicked));
  dialog.exec();
}
