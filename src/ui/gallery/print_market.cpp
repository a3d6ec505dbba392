/*
 * Shows the gallery's records as a grid of fixed-size tiles, filtered by search text, category and
 * view, and lets the user open, download or correct a record. The constructor only builds the
 * controls. The first show schedules RefreshGallery, which reloads the gallery off the
 * user-interface thread, rebuilds the category list and calls Fill, which replaces the whole tile
 * grid. Filter changes pass through a 300 ms single-shot timer, so typing does not rebuild the
 * grid on every key. Previews missing on disk are fetched on the background queue and written into
 * their labels only if the window and the label still exist. Opening a record through the editor
 * callback accepts the dialog and sets what Opened reports.
 */
#include "ui/gallery/print_market.h"

#include "base/job_queue.h"
#include "base/messages.h"
#include "base/text_utils.h"
#include "ui/gallery/market_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace {

// Tile size in pixels. Fill adds 12 px of grid spacing to kTileWidth when it works out how many
// columns fit.
constexpr int kTileWidth = 420, kTileHeight = 594;

// A tile that reports double clicks and its context menu.
class TMarketTile : public QFrame {
public:
  // MakeTile sets both callbacks; either may be empty, and the event is then ignored.
  std::function<void()> OnActivate;
  std::function<void(const QPoint&)> OnMenu;
  using QFrame::QFrame;

protected:
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (OnActivate) OnActivate();
  }
  // The position is given in global coordinates because TileMenu passes it straight to
  // QMenu::exec.
  void contextMenuEvent(QContextMenuEvent* aEvent) override {
    if (OnMenu) OnMenu(aEvent->globalPos());
  }
};

// Runs aWork off the user-interface thread while the window keeps painting.
template <typename F> auto RunAside(F aWork) {
  // result, done and the captures of aWork live in this stack frame. The loop must therefore not
  // leave before the worker has set done, and the value is read only after join. The type returned
  // by aWork must be default-constructible and assignable.
  decltype(aWork()) result{};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = aWork();
    done = true;
  });
  while (!done) {
    // Handles up to 30 ms of pending events per pass, then sleeps 10 ms, so the window repaints
    // while waiting. Mouse and key events are held back until the work ends, so no click can start
    // a second operation meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
    QThread::msleep(10);
  }
  worker.join();
  return result;
}

} // namespace

// fGallery is shared so that background preview jobs can keep the gallery object alive after this
// window is gone.
TfPrintMarket::TfPrintMarket(QWidget* aParent, std::function<bool(const QString&)> aOpenDocument,
                             bool bNews)
    : QDialog(aParent), fGallery(std::make_shared<TParteMarketplace>(GalleryOptions())),
      fOpenDocument(std::move(aOpenDocument)) {
  setWindowTitle(QStringLiteral("Galerie LUVENA"));
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* leftPanel = new QWidget(this);
  leftPanel->setLayout(left);
  leftPanel->setFixedWidth(260);
  top->addWidget(leftPanel);
  lbTitle = new QLabel(QStringLiteral("Galerie"), this);
  QFont title = lbTitle->font();
  title.setPointSize(18);
  title.setBold(true);
  lbTitle->setFont(title);
  lbTitle->setWordWrap(true);
  left->addWidget(lbTitle);
  lbCount = new QLabel(this);
  left->addWidget(lbCount);
  left->addSpacing(12);
  left->addWidget(new QLabel(QStringLiteral("Vyhledávání"), this));
  eSearch = new QLineEdit(this);
  eSearch->setClearButtonEnabled(true);
  left->addWidget(eSearch);
  left->addWidget(new QLabel(QStringLiteral("Kategorie"), this));
  eKategorie = new QComboBox(this);
  left->addWidget(eKategorie);
  left->addWidget(new QLabel(QStringLiteral("Zobrazit dokumenty"), this));
  eMarketView = new QComboBox(this);
  eMarketView->addItems({QStringLiteral("Všechny"), QStringLiteral("Stažené"),
                         QStringLiteral("Nestažené"), QStringLiteral("Novinky")});
  // The combo's item order must match the values of TMarketView, because the index is cast to and
  // from it here and in Fill. bNews starts on the news item.
  if (bNews) eMarketView->setCurrentIndex(int(TMarketView::News));
  left->addWidget(eMarketView);
  left->addStretch(1);
  lbStatus = new QLabel(this);
  lbStatus->setWordWrap(true);
  left->addWidget(lbStatus);
  auto* refresh = new QPushButton(QStringLiteral("Aktualizovat"), this);
  auto* close = new QPushButton(QStringLiteral("Zavřít"), this);
  left->addWidget(refresh);
  left->addWidget(close);

  fScroll = new QScrollArea(this);
  fScroll->setWidgetResizable(true);
  top->addWidget(fScroll, 1);

  // Every filter change restarts this single-shot timer, so Fill runs once, 300 ms after the last
  // change.
  tmrFilter.setSingleShot(true);
  tmrFilter.setInterval(300);
  connect(&tmrFilter, &QTimer::timeout, this, [this] { Fill(); });
  connect(eSearch, &QLineEdit::textChanged, this, [this] { tmrFilter.start(); });
  // fFilling is set while RefreshGallery clears and refills the category combo, so those index
  // changes do not queue an extra Fill.
  for (QComboBox* box : {eKategorie, eMarketView})
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      if (!fFilling) tmrFilter.start();
    });
  connect(refresh, &QPushButton::clicked, this, [this] {
    // The cache file is deleted before refreshing, so the refresh starts without the stored list.
    QFile::remove(GalleryOptions().CacheFile);
    RefreshGallery();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Two tiles side by side where the screen allows, never beyond it.
  const QRect screen =
      (aParent ? aParent->screen() : QApplication::primaryScreen())->availableGeometry();
  // Example: an available area of 1920×1080 gives min(1200, 1728) × min(900, 972) = 1200×900. An
  // area of 1280×720 gives 1152×648.
  resize(std::min(1200, screen.width() * 9 / 10), std::min(900, screen.height() * 9 / 10));
}

// Preview jobs hold only a weak pointer to fAlive. Once this object's shared pointer is released
// they see it expired and skip their work.
TfPrintMarket::~TfPrintMarket() {
  *fAlive = false;
}

void TfPrintMarket::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  // Only the first show loads the gallery. The load is posted with a zero timer so the window
  // appears and paints before RefreshGallery waits in RunAside.
  if (fShown) return;
  fShown = true;
  QTimer::singleShot(0, this, [this] { RefreshGallery(); });
}

void TfPrintMarket::RefreshGallery() {
  lbStatus->setText(QStringLiteral("Načítání galerie LUVENA"));
  QString error;
  // The worker thread writes error; it is read only after RunAside has joined that thread.
  const bool ok = RunAside([&] { return fGallery->Refresh(&error); });
  lbStatus->setText(ok ? QString() : error);
  fFilling = true;
  // The chosen category is kept by its text, because clearing and refilling changes the indices.
  // If the text is no longer in the list, setCurrentText leaves the first item ("all") current.
  const QString chosen = eKategorie->currentText();
  eKategorie->clear();
  eKategorie->addItem(QStringLiteral("Všechny"));
  eKategorie->addItems(fGallery->Kategorie());
  eKategorie->setCurrentText(chosen.isEmpty() ? QStringLiteral("Všechny") : chosen);
  fFilling = false;
  Fill();
}

void TfPrintMarket::Fill() {
  const TMarketView view = TMarketView(eMarketView->currentIndex());
  // Index 0 is the "all" entry; it yields an empty category, which means no category filter.
  const QString category = eKategorie->currentIndex() > 0 ? eKategorie->currentText() : QString();
  const QList<TMarketFile> records =
      fGallery->Filtered(view, eSearch->text(), category, QDate::currentDate(), &fNews);

  lbTitle->setText(category.isEmpty() ? QStringLiteral("Galerie LUVENA")
                                      : QStringLiteral("Galerie %1").arg(category));
  // The three word forms PluralCount chooses among, one row per view in TMarketView order.
  // kForms[int(view)] relies on that order.
  static const char* const kForms[][3] = {
      {"dokument", "dokumenty", "dokumentů"},
      {"stažený dokument", "stažené dokumenty", "stažených dokumentů"},
      {"nestažený dokument", "nestažené dokumenty", "nestažených dokumentů"},
      {"novinka", "novinky", "novinek"}};
  const auto& forms = kForms[int(view)];
  lbCount->setText(PluralCount(records.size(), QString::fromUtf8(forms[0]),
                               QString::fromUtf8(forms[1]), QString::fromUtf8(forms[2])));
  setWindowTitle(QStringLiteral("%1 - %2").arg(lbTitle->text(), lbCount->text()));

  // A fresh container is built on each call. setWidget on the scroll area deletes the previous
  // container together with its tiles. MakeTile parents tiles to fTiles, so it must run after this
  // line.
  fTiles = new QWidget;
  auto* grid = new QGridLayout(fTiles);
  grid->setSpacing(12);
  // Example: a 900 px viewport gives (900 − 12) / 432 = 2 columns. Any viewport narrower than 444
  // px gives 0, which is raised to 1.
  const int columns = std::max(1, (fScroll->viewport()->width() - 12) / (kTileWidth + 12));
  for (int i = 0; i < records.size(); ++i)
    grid->addWidget(MakeTile(records[i]), i / columns, i % columns, Qt::AlignTop | Qt::AlignLeft);
  if (records.isEmpty())
    grid->addWidget(new QLabel(QStringLiteral("V galerii nejsou žádné dokumenty, které by "
                                              "odpovídaly výběru."),
                               fTiles),
                    0, 0, Qt::AlignTop | Qt::AlignLeft);
  // The empty stretching row and column after the last tile keep the tiles packed at the top left.
  grid->setRowStretch(grid->rowCount(), 1);
  grid->setColumnStretch(columns, 1);
  fScroll->setWidget(fTiles);
}

QWidget* TfPrintMarket::MakeTile(const TMarketFile& aRecord) {
  auto* tile = new TMarketTile(fTiles);
  tile->setFrameShape(QFrame::StyledPanel);
  tile->setFixedSize(kTileWidth, kTileHeight);
  tile->setStyleSheet(QStringLiteral("TMarketTile{background:white}"));
  auto* box = new QVBoxLayout(tile);
  auto* preview = new QLabel(tile);
  preview->setAlignment(Qt::AlignCenter);
  preview->setMinimumHeight(420);
  // A preview already on disk is shown at once; otherwise the label waits for the background
  // download.
  const QString image = aRecord.LocalImageFileName(fGallery->Folder());
  const QPixmap pixmap(image);
  if (!pixmap.isNull())
    preview->setPixmap(pixmap.scaled(400, 420, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  else
    LoadPreviewLater(aRecord, preview);
  box->addWidget(preview, 1);
  auto* caption = new QLabel(aRecord.fCaption, tile);
  caption->setFont(QFont(QStringLiteral("Arial"), 15));
  caption->setWordWrap(true);
  box->addWidget(caption);
  // The date is shown as day.month.year. A valid approval date is appended after a comma.
  QString date = aRecord.fDatum.toString(QStringLiteral("d. M. yyyy"));
  if (aRecord.fSchvaleno.isValid())
    date = QStringLiteral("%1, %2").arg(date,
                                        aRecord.fSchvaleno.toString(QStringLiteral("d. M. yyyy")));
  auto* small = new QLabel(QStringLiteral("%1\nkategorie %2\nautor %3\n%4")
                               .arg(aRecord.fPopis, aRecord.fKategorie, aRecord.fAutor, date),
                           tile);
  QFont smallFont = small->font();
  // One point smaller than the label's font, but never below 7.
  smallFont.setPointSize(std::max(7, smallFont.pointSize() - 1));
  small->setFont(smallFont);
  small->setWordWrap(true);
  box->addWidget(small);
  // The record is captured by value, so the callbacks stay valid after Fill rebuilds its record
  // list.
  tile->OnActivate = [this, aRecord] { TileActivated(aRecord); };
  tile->OnMenu = [this, aRecord](const QPoint& aAt) { TileMenu(aRecord, aAt); };
  return tile;
}

// The job never captures this. It holds a weak pointer to fAlive, a shared gallery and a guarded
// label pointer, so it may outlive both the window and the tile.
void TfPrintMarket::LoadPreviewLater(const TMarketFile& aRecord, QLabel* aTarget) {
  aTarget->setText(QStringLiteral("Načítání náhledu..."));
  QPointer<QLabel> target(aTarget);
  std::weak_ptr<bool> alive = fAlive;
  std::shared_ptr<TParteMarketplace> gallery = fGallery;
  const QString name = aRecord.fImageFileName,
                local = aRecord.LocalImageFileName(gallery->Folder());
  // On the program's bounded background queue, not a thread of each tile's own.
  thProc([alive, gallery, name, local, target] {
    // Skips the download if the window closed while the job waited in the queue.
    if (alive.expired()) return;
    const bool ok = gallery->DownloadFile(TParteMarketplaceFileType::ftImg, name);
    // The result is posted to the application object's thread, because widgets may only be touched
    // there. The window and the label are checked again, since either may be gone by then, for
    // example after Fill replaced the tiles.
    QMetaObject::invokeMethod(qApp, [alive, ok, local, target] {
      if (alive.expired() || !target) return;
      const QPixmap pixmap(local);
      if (ok && !pixmap.isNull())
        target->setPixmap(pixmap.scaled(400, 420, Qt::KeepAspectRatio, Qt::SmoothTransformation));
      else
        target->setText(QStringLiteral("Náhled se nepodařilo stáhnout"));
    });
  });
}

// A record already on disk opens directly, and a successful open closes the gallery. Otherwise the
// record dialog is shown first, so the user decides about the download.
void TfPrintMarket::TileActivated(const TMarketFile& aRecord) {
  if (aRecord.HasLocalFiles(fGallery->Folder())) {
    if (OpenRecord(aRecord)) accept();
  } else {
    ShowRecord(aRecord);
  }
}

void TfPrintMarket::TileMenu(const TMarketFile& aRecord, const QPoint& aAt) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("Prohlédnout"), this, [this, aRecord] { ShowRecord(aRecord); });
  menu.addAction(QStringLiteral("Opravit"), this, [this, aRecord] { CorrectRecord(aRecord); });
  // The item never deletes anything; it only warns that records cannot be removed.
  menu.addAction(QStringLiteral("Smazat"), this, [this, aRecord] {
    // With Ctrl held it corrects instead.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
      CorrectRecord(aRecord);
      return;
    }
    ShowWarning(QStringLiteral("Dokumenty nelze z galerie smazat, jsou již všude rozkopírované!"));
  });
  menu.exec(aAt);
}

void TfPrintMarket::CorrectRecord(const TMarketFile& aRecord) {
  const QString folder = fGallery->Folder();
  // Correcting needs the local preview and document, because the dialog shows them and the upload
  // sends them. It also needs the record's file name to save into.
  if (!aRecord.HasLocalFiles(folder) || aRecord.fFileName.isEmpty()) {
    ShowWarning(QStringLiteral("Dosud nestažený dokument nelze opravit už vůbec!"));
    return;
  }
  const QString preview = aRecord.LocalImageFileName(folder),
                document = aRecord.LocalKalenoFileName(folder);
  TfMarketDlg dlg(this, TfMarketDlg::Creating, aRecord, preview, document, fGallery->Kategorie(),
                  fGallery->Autory());
  if (dlg.exec() != QDialog::Accepted) return;
  const TMarketFile record = dlg.Record();
  // The edited record is written to the record's own file first; the upload then sends that file
  // with the local preview and document.
  if (!record.SaveToFile(aRecord.fFileName)) {
    ShowWarning(QStringLiteral("Záznam galerie se nepodařilo uložit."));
    return;
  }
  QString error;
  const bool ok = RunAside(
      [&] { return fGallery->UploadMarketFile(aRecord.fFileName, preview, document, {}, &error); });
  // Success and failure are both reported through ShowWarning, and the gallery is reloaded in
  // either case.
  ShowWarning(ok ? QStringLiteral("Dokument byl uložen do galerie.")
                 : QStringLiteral("Dokument se nepodařilo uložit do galerie."));
  RefreshGallery();
}

void TfPrintMarket::ShowRecord(const TMarketFile& aRecord) {
  const QString folder = fGallery->Folder();
  const bool local = aRecord.HasLocalFiles(folder);
  // Open mode for a record on disk, Download mode otherwise. Accepting in Download mode starts the
  // download below.
  TfMarketDlg dlg(this, local ? TfMarketDlg::Open : TfMarketDlg::Download, aRecord,
                  aRecord.LocalImageFileName(folder), aRecord.LocalKalenoFileName(folder));
  if (dlg.exec() != QDialog::Accepted) return;
  if (!local) {
    const bool ok = RunAside([&] {
      // The document is fetched first; && stops at the first failure. The preview is downloaded
      // only if it is not already a file on disk.
      return fGallery->DownloadFile(TParteMarketplaceFileType::ftKaleno, aRecord.fKalenoFileName) &&
             (QFileInfo(aRecord.LocalImageFileName(folder)).isFile() ||
              fGallery->DownloadFile(TParteMarketplaceFileType::ftImg, aRecord.fImageFileName));
    });
    if (!ok) {
      ShowWarning(QStringLiteral("Soubor pro %1 se nepodařilo stáhnout!").arg(aRecord.fCaption));
      return;
    }
  }
  if (OpenRecord(aRecord)) accept();
}

bool TfPrintMarket::OpenRecord(const TMarketFile& aRecord) {
  const QString file = aRecord.LocalKalenoFileName(fGallery->Folder());
  // A missing callback counts as a failure. fOpened is set only after the editor took the file.
  if (!fOpenDocument || !fOpenDocument(file)) {
    ShowWarning(QStringLiteral("Soubor pro %1 se nepodařilo načíst!").arg(aRecord.fCaption));
    return false;
  }
  fOpened = true;
  return true;
}
