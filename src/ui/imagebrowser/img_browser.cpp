// The image browser (see img_browser.h).
#include "ui/imagebrowser/img_browser.h"

#include "base/content_install.h"
#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/messages.h"
#include "base/text_utils.h"
#include "graphics/picture_reduce.h"
#include "graphics/shell_open.h"
#include "notice/notice_settings.h"
#include "notice/picture_rename.h"
#include "notice/picture_search.h"
#include "ui/controls/file_grid.h"
#include "ui/controls/nice_cells.h"
#include "ui/imagebrowser/browser_texts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Base side of a grid cell in pixels; UpdateColumns multiplies it by the grid's zoom level.
constexpr int kCellSide = 180;
// Passed to TPictureSearch::Step on each timer tick, so the search advances in slices with the
// event loop running between them.
constexpr int kSearchSlice = 96;

// Built once and shared by every BrowseFolder call.
const QStringList& PictureMasks() {
  static const QStringList kMasks = {QStringLiteral("*.png"), QStringLiteral("*.bmp"),
                                     QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};
  return kMasks;
}

} // namespace

// A plain function so the entry points can assign it to the AskYesNoCancel hook.
int ProgramYesNoCancel(const QString& aText) {
  return AskYesNoCancel(aText);
}

// Fills the one setup all browsers read. Document folders are the root and catalogue folders:
// blank ones are skipped and each is kept once with the ending FolderWithSlash gives. The bundled
// Images folder stays empty when there is no bundled content folder.
void SetImageBrowserSetup(const TNoticeSettings& aSettings, const QString& aRootPath) {
  TImageBrowserSetup& s = TfImgBrowser::Setup();
  s.DocumentFolders.clear();
  for (const QString& f : {aRootPath, aSettings.ePathKatalogy})
    if (IsNotBlank(f) && !s.DocumentFolders.contains(FolderWithSlash(f)))
      s.DocumentFolders << FolderWithSlash(f);
  s.PictureFolder = aSettings.ePathImages;
  s.RootFolder = aRootPath;
  const QString bundle = BundledContentFolder();
  s.BundledFolder = bundle.isEmpty() ? QString() : QDir(bundle).filePath(QStringLiteral("Images"));
}

TImageBrowserSetup& TfImgBrowser::Setup() {
  // A function-local static: one setup for the whole program, created on first use.
  static TImageBrowserSetup setup;
  return setup;
}

TfImgBrowser::TfImgBrowser(QWidget* aParent, bool bJustBrowser)
    : QDialog(aParent), FJustBrowser(bJustBrowser) {
  setObjectName(QStringLiteral("fImgBrowser"));
  setWindowTitle(QStringLiteral("Vyhledávání obrázku"));
  fLoader = std::make_unique<TImageThumbnails>();
  // When a thumbnail is ready it is stored in fThumbs and the grid repaints. A failed load still
  // repaints and announces the file, and the cell keeps its placeholder.
  fLoader->OnReady = QueuedOnOwner(this, [this](const QString& aFile) {
    QImage thumb;
    if (fLoader->Load(aFile, thumb)) fThumbs[aFile] = thumb;
    fCells->viewport()->update();
    Q_EMIT ThumbnailArrived(aFile);
  });
  // The dialogs are std::function hooks; the rest of the class calls only these. The entry points
  // add AskYesNoCancel.
  AskYesNo = MessageBoxYesNo(this);
  ShowMessage = [this](const QString& aText) {
    QMessageBox::information(this, windowTitle(), aText);
  };
  AskText = [this](const QString& aQuestion, const QString& aDefault) -> std::optional<QString> {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, windowTitle(), aQuestion, QLineEdit::Normal, aDefault, &ok);
    if (!ok) return std::nullopt;
    return text;
  };
  tmrSearchComputer.setSingleShot(true);
  // Each tick runs one search slice and restarts the timer, so the event loop runs between slices.
  tmrSearchComputer.setInterval(1);
  connect(&tmrSearchComputer, &QTimer::timeout, this, [this] { SearchTick(); });
  tmrFilter.setSingleShot(true);
  tmrFilter.setInterval(300);
  connect(&tmrFilter, &QTimer::timeout, this, [this] { Reload(); });
  BuildForm();
  BuildMenu();
  resize(900, 640);
}

TfImgBrowser::~TfImgBrowser() {
  hide();
  // The search object is released before the loader.
  fSearch.reset();
  // Waits for the thumbnails in hand; their announcements die with the window.
  fLoader.reset();
}

void TfImgBrowser::BuildForm() {
  auto* col = new QVBoxLayout(this);
  const TFolderRow folders = MakeFolderRow(this, QStringLiteral("Složka s obrázky"));
  QHBoxLayout* row = folders.Row;
  ePath = folders.Path;
  QPushButton* pick = folders.Pick;
  eSearch = new QLineEdit(this);
  eSearch->setObjectName(QStringLiteral("eSearch"));
  eSearch->setPlaceholderText(QStringLiteral("vyhledávání"));
  eSearch->setClearButtonEnabled(true);
  // The filter lets Enter, Down and Escape in the search box move focus to the grid.
  eSearch->installEventFilter(this);
  row->addWidget(ePath, 3);
  row->addWidget(pick);
  row->addWidget(new QLabel(QStringLiteral("vyhledávání "), this));
  row->addWidget(eSearch, 2);
  col->addLayout(row);
  lbProgress = new QLabel(QStringLiteral("prohledávání složky"), this);
  lbProgress->setObjectName(QStringLiteral("lbProgress"));
  lbProgress->setToolTip(QStringLiteral("klikněte pro přerušení"));
  lbProgress->setCursor(Qt::PointingHandCursor);
  lbProgress->setTextFormat(Qt::PlainText);
  // A click on the progress line asks whether to stop the search; see eventFilter.
  lbProgress->installEventFilter(this);
  lbProgress->hide();
  col->addWidget(lbProgress);
  fCells = new TNiceCells(this);
  fCells->setObjectName(QStringLiteral("Cells"));
  fCells->SetDefaultRowHeight(kCellSide);
  fCells->AllowMultiSelect = false;
  fCells->OnDrawCell = [this](QObject*, QImage& aWhere, const QRect& aRect, PNiceCell aCell) {
    DrawCell(aWhere, aRect, aCell);
  };
  // Every grid paint is bracketed by BeginLoading and EndLoading on the loader's queue; the Load
  // calls DrawCell makes fall between the two.
  fCells->OnStartPaint = [this](QObject*) { fLoader->Queue().BeginLoading(); };
  fCells->OnEndPaint = [this](QObject*) { fLoader->Queue().EndLoading(); };
  fCells->OnClick = [this](QObject*) { StoreSelection(); };
  fCells->OnDblClick = [this](QObject*) { OpenSelected(); };
  fCells->OnZoomChange = [this](QObject*, double&) {
    // Columns are recomputed after the zoom event returns, when the new zoom level is in place.
    QTimer::singleShot(0, this, [this] { UpdateColumns(); });
  };
  fCells->installEventFilter(this);
  col->addWidget(fCells, 1);

  panButtons = new QWidget(this);
  auto* buttons = new QHBoxLayout(panButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("Vybrat"), panButtons);
  ok->setObjectName(QStringLiteral("bOK"));
  auto* cancel = new QPushButton(QStringLiteral("Storno"), panButtons);
  // Neither button is an auto-default, so Return typed in a child control does not press "Vybrat".
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  col->addWidget(panButtons);
  // Pure browser mode has no choose and cancel buttons.
  panButtons->setVisible(!FJustBrowser);
  connect(ok, &QPushButton::clicked, this, [this] {
    StoreSelection();
    // The dialog is accepted only when a file is selected; a selected folder or the search cell
    // keeps it open.
    if (!SelectedFiles().isEmpty()) done(QDialog::Accepted);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  connect(ePath, &QComboBox::activated, this, [this](int i) {
    if (QFileInfo(ePath->itemText(i)).isDir()) BrowseFolder({ePath->itemText(i)});
  });
  connect(ePath->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    // Browses only when the edited text is an existing folder other than the one shown. fFolders
    // entries end with a slash, hence FolderWithSlash on the typed text.
    if (QFileInfo(ePath->currentText()).isDir() &&
        FolderWithSlash(ePath->currentText()) != fFolders.value(0))
      BrowseFolder({ePath->currentText()});
  });
  connect(pick, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getExistingDirectory(this, QStringLiteral("Vyberte složku"),
                                                        fFolders.value(0));
    if (!f.isEmpty()) BrowseFolder({f});
  });
  connect(eSearch, &QLineEdit::textChanged, this, [this](const QString& aText) {
    // A folder typed into the search box goes to the folder box.
    if (aText.startsWith(u'/') && QFileInfo(aText.trimmed()).isDir()) {
      // Blocked so that clearing the box does not start the filter timer and reload the old
      // folder.
      const QSignalBlocker block(eSearch);
      eSearch->clear();
      BrowseFolder({aText.trimmed()});
      return;
    }
    tmrFilter.start();
  });
}

void TfImgBrowser::BuildMenu() {
  fMenu = new QMenu(this);
  QAction* refresh = fMenu->addAction(QStringLiteral("Aktualizovat"), this, [this] {
    // The emptied grid and the caption show before the folder is read again.
    fThumbs.clear();
    fNotes.clear();
    fCells->SetDataCount(0);
    fCells->viewport()->update();
    setWindowTitle(QStringLiteral("Načítání..."));
    QTimer::singleShot(0, this, [this] { Reload(); });
  });
  // F5 and F2 are also added to the window itself at the end of BuildMenu, so they work without
  // opening the menu.
  refresh->setShortcut(QKeySequence(Qt::Key_F5));
  QAction* rename =
      fMenu->addAction(QStringLiteral("Přejmenovat"), this, [this] { RenameSelected(); });
  rename->setShortcut(QKeySequence(Qt::Key_F2));
  fMenu->addAction(QStringLiteral("Upravit"), this, [this] {
    // The program started again with the picture opens it in the image editor.
    if (!FSelectedFileName.isEmpty())
      ShellOpen(QCoreApplication::applicationFilePath(), {FSelectedFileName});
  });
  if (FJustBrowser) {
    // Only in browser mode, where the first folder entry is the parent.
    fMenu->addAction(QStringLiteral("Do nadřazené složky"), this, [this] {
      if (!FDirsList.isEmpty()) BrowseFolder({FDirsList.first()});
    });
  }
  fMenu->addSeparator();
  fMenu->addAction(QStringLiteral("Vyhledat v počítači..."), this,
                   [this] { StartComputerSearch(); });
  addActions({refresh, rename});
}

void TfImgBrowser::BrowseFolder(const QStringList& aFolders) {
  // A running computer search is ended without asking, because the new listing replaces its
  // results.
  StopComputerSearch(false);
  QStringList folders;
  // Keeps only existing folders, each with a trailing slash and once. With none left, nothing
  // changes.
  for (const QString& f : aFolders)
    if (QFileInfo(f).isDir() && !folders.contains(FolderWithSlash(f)))
      folders << FolderWithSlash(f);
  if (folders.isEmpty()) return;
  // The folder being left is remembered so ShowAgain can select it. After going up to the parent,
  // the folder just left stays highlighted.
  if (!fFolders.isEmpty() && fFolders.first() != folders.first())
    FSelectedDirectory = fFolders.first();
  fFolders = folders;
  const QString search = SearchText();
  setWindowTitle(
      search.isEmpty()
          ? QDir::toNativeSeparators(folders.first())
          : QStringLiteral("%1, \"%2\"").arg(QDir::toNativeSeparators(folders.first()), search));
  {
    const QSignalBlocker block(ePath);
    // The shown folder is added to the top of the combo's history only once, then made current.
    if (ePath->findText(folders.first()) < 0) ePath->insertItem(0, folders.first());
    ePath->setCurrentIndex(ePath->findText(folders.first()));
  }
  QStringList files, dirs;
  for (const QString& folder : folders) {
    // The chooser searches subfolders too, so every picture below the folder is listed. Browser
    // mode lists only the folder itself and shows its subfolders as entries. Both lists keep only
    // names that match the search text, and cleaned paths keep a file from appearing twice.
    QDirIterator it(folder, PictureMasks(), QDir::Files,
                    FJustBrowser ? QDirIterator::NoIteratorFlags : QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = QDir::cleanPath(it.next());
      if (Matches(QFileInfo(file).fileName()) && !files.contains(file)) files << file;
    }
    if (FJustBrowser)
      for (const QFileInfo& d : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (Matches(d.fileName())) dirs << FolderWithSlash(d.absoluteFilePath());
  }
  SortNaturally(files);
  SortNaturally(dirs);
  if (FJustBrowser) {
    QDir up(folders.first());
    // The parent comes first, or the folder itself at the root where cdUp fails; DrawCell captions
    // index 0 as "..".
    dirs.prepend(up.cdUp() ? FolderWithSlash(up.absolutePath()) : folders.first());
  }
  FFileList = files;
  FDirsList = dirs;
  // Pending thumbnail requests for the old listing are dropped.
  fLoader->Queue().ClearRequests();
  ShowAgain();
}

void TfImgBrowser::Reload() {
  const QStringList folders = fFolders;
  if (!folders.isEmpty()) BrowseFolder(folders);
}

void TfImgBrowser::ShowAgain() {
  // The search cell appears only for three or more characters, the same minimum
  // StartComputerSearch needs. It comes last.
  fSearchEntry = SearchText().size() > 2;
  // Example: 2 folders, 5 files and the search "ruze" give 8 cells: indices 0–1 folders, 2–6
  // files, 7 the search cell.
  const int count = int(FDirsList.size() + FFileList.size()) + (fSearchEntry ? 1 : 0);
  fCells->SetDataCount(count);
  UpdateColumns();
  // The folder just left is reselected if listed; otherwise the last chosen file is.
  if (!FSelectedDirectory.isEmpty() && FDirsList.contains(FSelectedDirectory))
    fCells->SetSelectedCell(fCells->GetCell(int(FDirsList.indexOf(FSelectedDirectory))));
  else
    SelectFile(FSelectedFileName);
}

QString TfImgBrowser::SearchText() const {
  return eSearch->text().trimmed();
}

void TfImgBrowser::SetSearchText(const QString& aText) {
  eSearch->setText(aText);
  // The timer that setText started is stopped and the list reloads at once.
  tmrFilter.stop();
  Reload();
}

bool TfImgBrowser::Matches(const QString& aFileName) const {
  const QString search = SearchForm(SearchText());
  // Both names pass through SearchForm before comparing; an empty search matches every name.
  return search.isEmpty() || SearchForm(aFileName).contains(search);
}

QString TfImgBrowser::EntryOf(int aIndex, bool& bDir) const {
  // Cells hold the folders first, then the files. Indices past both lists give an empty entry,
  // which is how the search cell is recognised. bDir is also true for a negative index, which
  // yields an empty entry.
  bDir = aIndex < FDirsList.size();
  if (bDir) return aIndex >= 0 ? FDirsList[aIndex] : QString();
  const int i = aIndex - int(FDirsList.size());
  return i < FFileList.size() ? FFileList[i] : QString();
}

void TfImgBrowser::StoreSelection() {
  PNiceCell c = fCells->SelectedCell();
  if (!c) return;
  bool dir = false;
  const QString entry = EntryOf(c->DataIndex, dir);
  // Only file cells set the chosen file; folders and the search cell leave it as it was.
  if (!dir && !entry.isEmpty()) FSelectedFileName = entry;
}

void TfImgBrowser::SelectFile(const QString& aFile) {
  if (aFile.isEmpty()) return;
  // Looks for the exact cleaned path first, then for the first listed file with the same name
  // ignoring case, such as a file the chooser found in another folder.
  qsizetype at = FFileList.indexOf(QDir::cleanPath(QFileInfo(aFile).absoluteFilePath()));
  if (at < 0)
    for (qsizetype i = 0; i < FFileList.size() && at < 0; ++i)
      if (QFileInfo(FFileList[i])
              .fileName()
              .compare(QFileInfo(aFile).fileName(), Qt::CaseInsensitive) == 0)
        at = i;
  if (at < 0) return;
  // File cells follow the folder cells, hence the offset.
  if (PNiceCell c = fCells->GetCell(int(FDirsList.size() + at))) {
    fCells->SetSelectedCell(c);
    FSelectedFileName = FFileList[at];
  }
}

QStringList TfImgBrowser::SelectedFiles() const {
  QStringList files;
  for (PNiceCell c : fCells->SelectedCells()) {
    bool dir = false;
    const QString entry = EntryOf(c->DataIndex, dir);
    if (!dir && !entry.isEmpty()) files << entry;
  }
  return files;
}

void TfImgBrowser::UpdateColumns() {
  // Example: zoom 1.25 gives 225 px cells, so a 900 px viewport has round(4.0) = 4 columns. Zoom
  // 0.5 gives 90 px and 10 columns.
  const int side = std::max(1, int(std::lround(kCellSide * fCells->ZoomLevel())));
  const int columns = std::max(1, int(std::lround(double(fCells->viewport()->width()) / side)));
  if (columns != fCells->Collumns()) fCells->SetCollumns(columns);
  fCells->Relayout();
  fCells->viewport()->update();
}

// Notes are cached per file in fNotes, empty ones too, so the size check runs once per file until
// the list is refreshed. A picture over kMaxPicturePixels gets its pixel size in Czech number
// format.
QString TfImgBrowser::PictureNote(const QString& aFile) {
  auto it = fNotes.find(aFile);
  if (it == fNotes.end()) {
    QSize size;
    QString note;
    if (PictureFileTooLarge(aFile, kMaxPicturePixels, &size)) {
      const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
      note = QStringLiteral("příliš mnoho bodů: %1 × %2")
                 .arg(czech.toString(size.width()), czech.toString(size.height()));
    }
    it = fNotes.emplace(aFile, note).first;
  }
  return it->second;
}

void TfImgBrowser::DrawCell(QImage& aWhere, const QRect& aRect, TNiceCell* aCell) {
  const int index = aCell->DataIndex;
  bool dir = false;
  const QString entry = EntryOf(index, dir);
  // The search cell has an empty entry, exists only while fSearchEntry is set and is the last
  // cell.
  const bool search = entry.isEmpty() && fSearchEntry && index == fCells->Count() - 1;
  if (entry.isEmpty() && !search) return;
  const bool selected = aCell->Selected;
  const bool hot = fCells->MouseCell() == aCell;
  QPainter p(&aWhere);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The selected cell is filled with the highlight colour while the grid has focus, grey
  // otherwise.
  p.fillRect(aRect, selected ? (fCells->hasFocus() ? palette().color(QPalette::Highlight)
                                                   : QColor(0xC0, 0xC0, 0xC0))
                             : palette().color(QPalette::Base));
  QImage picture;
  if (search) {
    // The magnifier is drawn at 128 px: a ring and a round-capped handle.
    picture = QImage(128, 128, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter g(&picture);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x40, 0x40, 0x60), 9, Qt::SolidLine, Qt::RoundCap));
    g.drawEllipse(QPointF(54, 54), 28, 28);
    g.drawLine(QPointF(75, 75), QPointF(104, 104));
  } else if (dir) {
    picture = style()->standardIcon(QStyle::SP_DirIcon).pixmap(128, 128).toImage();
  } else {
    auto it = fThumbs.find(entry);
    // A thumbnail not yet in fThumbs is asked from the loader. If Load gives none, the cell shows
    // a translucent white box until OnReady stores the image and repaints.
    if (it == fThumbs.end()) {
      QImage thumb;
      if (fLoader->Load(entry, thumb)) it = fThumbs.emplace(entry, thumb).first;
    }
    if (it != fThumbs.end()) picture = it->second;
  }
  // band is the caption strip height. The picture box leaves one band at the top and bottom and 15
  // px at each side.
  const int band = p.fontMetrics().height() + 6;
  QRect box = aRect.adjusted(15, band, -15, -band);
  // A plain cell shrinks the box by 12 px per side; hover or selection each take 6 px back.
  const int shrink = (hot ? 0 : 6) + (selected ? 0 : 6);
  box = box.adjusted(shrink, shrink, -shrink, -shrink);
  // Without an image, the placeholder is a square half the box width.
  QSize size = picture.isNull() ? QSize(box.width() / 2, box.width() / 2) : picture.size();
  // Everything except folder icons is scaled up or down to fit the box, keeping its aspect. Folder
  // icons are only shrunk when larger than the box.
  if (size.width() > box.width() || size.height() > box.height() || !dir)
    size.scale(box.size(), Qt::KeepAspectRatio);
  const QRect place(box.x() + (box.width() - size.width()) / 2,
                    box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
  if (picture.isNull())
    p.fillRect(place, QColor(0xFF, 0xFF, 0xFF, 0xA0));
  else
    p.drawImage(place, picture);
  if (!dir && !search) {
    p.setPen(selected ? QColor(0x30, 0x30, 0x30, 0xEE) : QColor(0x30, 0x30, 0x30, 0x7F));
    p.setBrush(Qt::NoBrush);
    p.drawRect(place.adjusted(0, 0, -1, -1));
    // The warning note is drawn in red on a light strip over the bottom of the picture.
    if (const QString note = PictureNote(entry); !note.isEmpty()) {
      const QRect strip(place.x(), place.bottom() - p.fontMetrics().height() - 3, place.width(),
                        p.fontMetrics().height() + 4);
      p.fillRect(strip, QColor(0xFF, 0xFF, 0xFF, 0xD0));
      p.setPen(QColor(0xB0, 0x00, 0x00));
      p.drawText(strip, Qt::AlignCenter,
                 p.fontMetrics().elidedText(note, Qt::ElideRight, strip.width() - 4));
    }
  }
  QString caption;
  if (search)
    caption = QStringLiteral("Vyhledat v počítači...");
  else if (dir)
    caption = index == 0 && FJustBrowser ? QStringLiteral("..") : QDir(entry).dirName();
  else
    caption = BrowserCaption(entry);
  QFont font = p.font();
  // A selected cell shows its caption in white on a dark top strip. Files also get the shortened
  // path in a smaller font at the bottom, elided from the left so the file name stays visible.
  if (selected) {
    p.fillRect(QRect(aRect.x(), aRect.y(), aRect.width(), band), QColor(0, 0, 0, 0x30));
    p.setPen(QColor(0xFF, 0xFF, 0xFF, 0xF0));
    p.drawText(aRect.adjusted(4, 0, -4, 0).x(), aRect.y() + 3 + p.fontMetrics().ascent(),
               p.fontMetrics().elidedText(caption, Qt::ElideRight, aRect.width() - 8));
    if (!dir && !search) {
      font.setPointSizeF(std::max(6.0, font.pointSizeF() - 2));
      p.setFont(font);
      const int h = p.fontMetrics().height() + 4;
      p.fillRect(QRect(aRect.x(), aRect.bottom() - h + 1, aRect.width(), h), QColor(0, 0, 0, 0x30));
      p.drawText(aRect.x() + 4, aRect.bottom() - h + 2 + p.fontMetrics().ascent(),
                 p.fontMetrics().elidedText(BrowserShortPath(entry, 12), Qt::ElideLeft,
                                            aRect.width() - 8));
    }
  } else {
    // Cells neither selected nor under the mouse use a font one point smaller, but never below 6.
    if (!hot) {
      font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
      p.setFont(font);
    }
    p.setPen(QColor(0x10, 0x10, 0x10, 0xF0));
    p.drawText(aRect.x() + 4, aRect.bottom() - band + 6 + p.fontMetrics().ascent(),
               p.fontMetrics().elidedText(caption, Qt::ElideRight, aRect.width() - 8));
  }
}

void TfImgBrowser::OpenSelected() {
  PNiceCell c = fCells->SelectedCell();
  if (!c) return;
  bool dir = false;
  const QString entry = EntryOf(c->DataIndex, dir);
  // An empty entry is the search cell, or an index past both lists. It starts the computer search
  // only while the search cell exists.
  if (entry.isEmpty()) {
    if (fSearchEntry) StartComputerSearch();
    return;
  }
  if (dir) {
    BrowseFolder({entry});
    return;
  }
  FSelectedFileName = entry;
  // A file opens in the system viewer in browser mode; in the chooser it accepts the dialog.
  if (FJustBrowser)
    ShellOpen(entry);
  else
    done(QDialog::Accepted);
}

bool TfImgBrowser::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == lbProgress && aEvent->type() == QEvent::MouseButtonPress) {
    StopComputerSearch(true);
    return true;
  }
  if (aWatched == eSearch && aEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    // These keys move focus to the grid and are consumed there, so Return does not reach the
    // dialog's own key handling.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
      fCells->setFocus();
      return true;
    }
    if (key == Qt::Key_Escape) {
      // Escape clears the search and reloads, and the dialog stays open.
      if (!eSearch->text().isEmpty()) SetSearchText(QString());
      fCells->setFocus();
      return true;
    }
  }
  if (aWatched == fCells) {
    // The shared file-grid handling sees grid events first, with the menu and callbacks to
    // relayout and to open.
    if (TakeFileGridEvent(
            this, aEvent, fMenu, [this] { UpdateColumns(); }, [this] { OpenSelected(); }))
      return true;
    if (aEvent->type() == QEvent::KeyPress) {
      auto* e = static_cast<QKeyEvent*>(aEvent);
      const int key = e->key();
      // Backspace goes to the parent folder in browser mode.
      if (key == Qt::Key_Backspace && FJustBrowser && !FDirsList.isEmpty()) {
        BrowseFolder({FDirsList.first()});
        return true;
      }
      const QString text = e->text();
      // A typed letter or digit moves to the search box and starts the search with that character.
      // With Ctrl held the key is left to shortcuts.
      if (text.size() == 1 && text[0].isLetterOrNumber() &&
          !(e->modifiers() & Qt::ControlModifier)) {
        eSearch->setFocus();
        eSearch->setText(text);
        eSearch->setCursorPosition(int(text.size()));
        return true;
      }
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

void TfImgBrowser::keyPressEvent(QKeyEvent* e) {
  // Escape first offers to stop a running search, then clears the search text. Only then does the
  // dialog's own Escape handling reject it.
  if (e->key() == Qt::Key_Escape) {
    if (fSearch) {
      StopComputerSearch(true);
      return;
    }
    if (!eSearch->text().isEmpty()) {
      SetSearchText(QString());
      return;
    }
  }
  QDialog::keyPressEvent(e);
}

void TfImgBrowser::reject() {
  // The dialog stays open when the user chooses to go on searching.
  if (fSearch && !StopComputerSearch(true)) return;
  QDialog::reject();
}

void TfImgBrowser::closeEvent(QCloseEvent* e) {
  // Closing is refused, like reject, while the user keeps the search running.
  if (fSearch && !StopComputerSearch(true)) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// ---- searching the computer ----------------------------------------------------------------

void TfImgBrowser::StartComputerSearch() {
  const QString text = SearchText();
  // Needs at least three characters and no search already running.
  if (text.size() < 3 || fSearch) return;
  QStringList starts;
  // The search starts in the configured picture folder, or the shown folder when none is set, then
  // in folders where earlier searches found pictures.
  starts << (Setup().PictureFolder.isEmpty() ? fFolders.value(0) : Setup().PictureFolder);
  starts << LoadKnownPictureFolders(DataFile(u"imgsPaths.txt"));
  fSearch = std::make_unique<TPictureSearch>(text, starts);
  // The listing is emptied, so it shows only what SearchTick adds from the search.
  FFileList.clear();
  FDirsList.clear();
  lbProgress->setText(QStringLiteral("Prohledávání počítače "));
  lbProgress->show();
  ShowAgain();
  tmrSearchComputer.start();
}

void TfImgBrowser::SearchTick() {
  if (!fSearch || FSearchPaused) return;
  try {
    // more stays true while the search has work left; the timer is restarted only then.
    const bool more = fSearch->Step(kSearchSlice);
    QStringList fresh;
    // New finds go to the front of the list, skipping files already listed. The selection is
    // restored because ShowAgain resets the cells.
    for (const QString& f : fSearch->TakeNew())
      if (!FFileList.contains(f)) fresh << f;
    if (!fresh.isEmpty()) {
      const QString keep = FSelectedFileName;
      FFileList = fresh + FFileList;
      ShowAgain();
      SelectFile(keep);
    }
    ShowProgress();
    if (more) {
      tmrSearchComputer.start();
      return;
    }
  } catch (...) {
    DebugLogCurrentException(u"TfImgBrowser.SearchTick.EXCEPTION");
  }
  // Reached when no work remains or after an exception.
  StopComputerSearch(false);
}

void TfImgBrowser::ShowProgress() {
  if (!fSearch) return;
  lbProgress->setText(QStringLiteral("  Prohledávání složky (nalezeno souborů: %1 / zbývá ještě "
                                     "složek: %2): %3")
                          .arg(FFileList.size())
                          .arg(fSearch->FoldersLeft())
                          .arg(QDir::toNativeSeparators(fSearch->CurrentFolder())));
}

bool TfImgBrowser::StopComputerSearch(bool bAsk) {
  if (!fSearch) return true;
  if (bAsk) {
    // While the question is open, the timer is stopped and FSearchPaused is set, so a tick
    // arriving during the modal dialog does nothing. The function returns false only when the user
    // goes on searching.
    FSearchPaused = true;
    tmrSearchComputer.stop();
    const bool stop = AskYesNo(QStringLiteral("Opravdu chcete přerušit vyhledávání?"));
    FSearchPaused = false;
    if (!stop) {
      tmrSearchComputer.start();
      return false;
    }
  }
  tmrSearchComputer.stop();
  fSearch->Cancel();
  // Folders where pictures were found are searched first the next time.
  const QString known = DataFile(u"imgsPaths.txt");
  // The folders where pictures were found are merged into the stored list, which is saved only
  // when it gained a folder.
  QStringList folders = LoadKnownPictureFolders(known);
  bool changed = false;
  for (const QString& f : fSearch->PictureFolders())
    if (!folders.contains(f)) {
      folders << f;
      changed = true;
    }
  if (changed) SaveKnownPictureFolders(known, folders);
  fSearch.reset();
  lbProgress->hide();
  lbProgress->clear();
  // Emitted on every stop, whether the search finished or was cancelled.
  Q_EMIT SearchFinished();
  return true;
}

// ---- renaming --------------------------------------------------------------------------

void TfImgBrowser::RenameSelected() {
  // The current grid selection becomes the file to rename.
  StoreSelection();
  const QString file = FSelectedFileName;
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  const QFileInfo info(file);
  QString proposal = info.completeBaseName();
  for (;;) {
    const std::optional<QString> name =
        AskText(QStringLiteral("Název souboru %1").arg(info.completeBaseName()), proposal);
    // Cancel, an empty name or the unchanged name ends without renaming.
    if (!name || name->trimmed().isEmpty() || name->trimmed() == info.completeBaseName()) return;
    const QString target = info.absolutePath() + u'/' + name->trimmed() + u'.' + info.suffix();
    if (QFileInfo::exists(target)) {
      // The question is asked again, proposing the name just typed.
      ShowMessage(QStringLiteral("Soubor %1 již existuje!").arg(QDir::toNativeSeparators(target)));
      proposal = name->trimmed();
      continue;
    }
    // "Storno" (or closing the question) renames nothing.
    const QString question =
        QStringLiteral("Chcete přejmenovat obrázek i v uložených souborech kaleno?");
    // Documents are asked about only when document folders are set. The three-way hook's answer is
    // used as it is; otherwise yes/no maps to yes or no. Any other answer (cancel) ends without
    // renaming.
    const int inDocuments = Setup().DocumentFolders.isEmpty() ? kAnswerNo
                            : AskYesNoCancel                  ? AskYesNoCancel(question)
                            : AskYesNo(question)              ? kAnswerYes
                                                              : kAnswerNo;
    if (inDocuments != kAnswerYes && inDocuments != kAnswerNo) return;
    RenamePicture(file, name->trimmed(), inDocuments == kAnswerYes);
    return;
  }
}

bool TfImgBrowser::RenamePicture(const QString& aFile, const QString& aNewBaseName,
                                 bool bInDocuments) {
  const QFileInfo info(aFile);
  const QString base = aNewBaseName.trimmed();
  // The new base name keeps the old suffix. Example: "ruze.png" with "ruze_cervena" becomes
  // "ruze_cervena.png".
  if (!info.isFile() || base.isEmpty() || base == info.completeBaseName()) return false;
  if (base.contains(u'/') || base.contains(u'\\') || base == u"." || base == u"..") {
    ShowMessage(QStringLiteral("Název souboru nesmí obsahovat lomítko."));
    return false;
  }
  const QString newName = base + (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
  const QString target = info.absolutePath() + u'/' + newName;
  if (QFileInfo::exists(target)) {
    ShowMessage(QStringLiteral("Soubor %1 již existuje!").arg(QDir::toNativeSeparators(target)));
    return false;
  }
  TPictureRenamePlan plan;
  // All documents are planned before anything is touched, so an unreadable document stops the
  // rename with no file changed.
  if (bInDocuments) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    plan = PlanPictureRename(Setup().DocumentFolders, aFile, newName,
                             {Setup().PictureFolder, Setup().RootFolder, Setup().BundledFolder});
    QApplication::restoreOverrideCursor();
    if (!plan.Ok()) {
      ShowMessage(QStringLiteral("Soubor %1 nelze přečíst (%2).\n\nObrázek nebyl přejmenován a "
                                 "žádný soubor nebyl změněn.")
                      .arg(QDir::toNativeSeparators(plan.Unreadable), plan.Reason));
      return false;
    }
  }
  // The picture is renamed before the documents are changed; if the rename fails, no document is
  // changed.
  if (!QFile::rename(aFile, target)) {
    ShowMessage(QStringLiteral("Soubor %1 se nepodařilo přejmenovat!")
                    .arg(QDir::toNativeSeparators(aFile)));
    return false;
  }
  if (bInDocuments) {
    // ApplyPictureRename gets a new folder in the temporary folder, named with the current time to
    // the second.
    const TPictureRenameResult result = ApplyPictureRename(
        plan, TempFolder() + QStringLiteral("Prejmenovani_") +
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    auto list = [](const QStringList& aFiles) {
      QStringList names;
      for (const QString& f : aFiles) names << QDir::toNativeSeparators(f);
      return names.join(QStringLiteral("\r\n"));
    };
    // The picture gets its old name back only when every document failed and none changed. If
    // renaming it back fails, the code goes on to report and select the new name.
    if (!result.Failed.isEmpty() && result.Changed.isEmpty() && QFile::rename(target, aFile)) {
      // No document names the new file: the picture keeps its old name too.
      ShowMessage(QStringLiteral("Soubor %1 se nepodařilo upravit.\r\n\r\nObrázek nebyl "
                                 "přejmenován a žádný soubor nebyl změněn.")
                      .arg(list(result.Failed)));
      FSelectedFileName = aFile;
      Reload();
      return false;
    }
    QString text;
    if (!result.Changed.isEmpty()) {
      QStringList names;
      for (const QString& f : result.Changed) names << QFileInfo(f).fileName();
      // The report lists the names of the changed documents, followed by the full paths of those
      // that stayed unchanged.
      text = QStringLiteral("Program upravil %1.\r\n\r\n%2")
                 .arg(PluralCount(result.Changed.size(), u"soubor", u"soubory", u"souborů"))
                 .arg(names.join(QStringLiteral(", ")));
    }
    if (!result.Failed.isEmpty())
      text +=
          QStringLiteral("\r\n\r\nTyto soubory se nepodařilo upravit, zůstávají beze změny:\r\n%1")
              .arg(list(result.Failed));
    if (!text.isEmpty()) ShowMessage(text.trimmed());
  }
  // The listing is reloaded with the renamed picture selected.
  FSelectedFileName = target;
  Reload();
  return true;
}

// ---- entry points ----------------------------------------------------------------------

QString TfImgBrowser::ChooseImage(QWidget* aOwner, const QStringList& aFolders,
                                  const QString& aCurrent) {
  TfImgBrowser browser(aOwner);
  browser.AskYesNoCancel = ProgramYesNoCancel;
  // The browser is placed 30 px inside the owner's window.
  if (aOwner) browser.setGeometry(aOwner->window()->geometry().adjusted(30, 30, -30, -30));
  QStringList folders;
  // The folder of the current picture is browsed first when that picture exists, then the given
  // folders. The picture is preselected, and cancelling returns an empty string.
  if (QFileInfo(aCurrent).isAbsolute() && QFileInfo(aCurrent).isFile())
    folders << QFileInfo(aCurrent).absolutePath();
  folders << aFolders;
  browser.FSelectedFileName = aCurrent;
  browser.BrowseFolder(folders);
  if (browser.exec() != QDialog::Accepted) return {};
  return browser.SelectedFileName();
}

QStringList TfImgBrowser::ChooseImages(QWidget* aOwner, const QStringList& aFolders,
                                       const QString& aCurrent) {
  TfImgBrowser browser(aOwner);
  browser.setWindowTitle(QStringLiteral("Vyhledávání obrázků"));
  browser.AskYesNoCancel = ProgramYesNoCancel;
  // Several pictures may be chosen; the result lists only files, in the grid's selection order.
  browser.fCells->AllowMultiSelect = true;
  if (aOwner) browser.setGeometry(aOwner->window()->geometry().adjusted(30, 30, -30, -30));
  browser.FSelectedFileName = aCurrent;
  browser.BrowseFolder(aFolders);
  if (browser.exec() != QDialog::Accepted) return {};
  return browser.SelectedFiles();
}

int TfImgBrowser::RunImageBrowser(const QString& aFolder) {
  // A standalone browser without a parent, placed 64 px inside the primary screen. A path that is
  // not a folder falls back to the home folder, and the function always returns 0.
  TfImgBrowser browser(nullptr, true);
  browser.AskYesNoCancel = ProgramYesNoCancel;
  if (QScreen* screen = QGuiApplication::primaryScreen())
    browser.setGeometry(screen->availableGeometry().adjusted(64, 64, -64, -64));
  browser.BrowseFolder({QFileInfo(aFolder).isDir() ? aFolder : QDir::homePath()});
  browser.exec();
  return 0;
}
