// The file manager (see kaleno_explorer.h).
#include "ui/shell/kaleno_explorer.h"

#include "base/data_folders.h"
#include "base/file_replace.h"
#include "base/text_utils.h"
#include "graphics/shell_open.h"
#include "notice/cloud_link.h"
#include "notice/deleted_files.h"
#include "notice/saved_notices.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column indices of gridFiles; colInt holds each row's status text from fCloud.
enum { colName, colSize, colDate, colInt };

// A fixed pattern, so dates look the same whatever the locale.
QString DateText(const QDateTime& aTime) {
  return aTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The names are kept between openings; without a Temp folder only while the
// window is open.
QString NamesCacheFile() {
  // If TempFolder throws, an empty path goes to TDeceasedNames.
  try {
    return TempFolder() + QStringLiteral("jmena-parte.json");
  } catch (...) {
    return {};
  }
}

// Returns the chosen row, or -1 when cancelled; the first row is preselected, and a double click
// accepts with the row it clicked.
int ChooseLine(QWidget* aParent, const QStringList& aLines) {
  QDialog dialog(aParent);
  dialog.setWindowTitle(QStringLiteral("Obnovit odstraněný soubor"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Který soubor chcete obnovit?"), &dialog));
  auto* list = new QListWidget(&dialog);
  list->addItems(aLines);
  list->setCurrentRow(0);
  layout->addWidget(list, 1);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("Obnovit"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // At least 640 wide, and always 360 high.
  dialog.resize(std::max(dialog.width(), 640), 360);
  return dialog.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

bool SameContent(const QString& a, const QString& b) {
  // Different sizes end the check without reading. A file that cannot be opened counts as
  // different.
  if (QFileInfo(a).size() != QFileInfo(b).size()) return false;
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  while (!fa.atEnd())
    if (fa.read(1 << 20) != fb.read(1 << 20)) return false;
  return true;
}

} // namespace

// Message boxes, the file chooser, the shell openers and the deleted-file chooser are kept in
// replaceable function members, and the methods below reach those actions only through these
// members.
TfKalenoExplorer::TfKalenoExplorer(std::vector<TWorkingFolder> aFolders, QWidget* aParent)
    : QDialog(aParent), fFolders(std::move(aFolders)), fCloud(CurrentCloudStatus()),
      fNames(std::make_unique<TDeceasedNames>(NamesCacheFile())) {
  setObjectName(QStringLiteral("fKalenoExplorer"));
  setWindowTitle(QStringLiteral("Správce souborů"));
  BackupRoot = AppDataFolder();
  AskYesNo = [this](const QString& aText) {
    return QMessageBox::question(this, windowTitle(), aText) == QMessageBox::Yes;
  };
  ShowMessage = [this](const QString& aText) {
    QMessageBox::information(this, windowTitle(), aText);
  };
  ChooseFile = [this](bool bPicture, const QString& aStart) {
    return QFileDialog::getOpenFileName(
        this, QStringLiteral("Nahradit za jiný soubor"), aStart,
        bPicture ? QStringLiteral("Obrázky (*.png *.jpg *.jpeg);;JPEG (*.jpg *.jpeg);;PNG (*.png)")
                 : QStringLiteral("Soubor Kaleno (*.kaleno)"));
  };
  OpenInNewInstance = [](const QString& aFile) {
    ShellOpen(QCoreApplication::applicationFilePath(), {aFile},
              QCoreApplication::applicationDirPath());
  };
  OpenWithDesktop = [](const QString& aFile) { ShellOpen(aFile); };
  ChooseDeleted = [this](const QStringList& aLines) { return ChooseLine(this, aLines); };
  tmrChange.setSingleShot(true);
  // All three timers are single-shot at 100 ms, so a burst of restarts leads to one call once the
  // triggers stop.
  tmrChange.setInterval(100);
  connect(&tmrChange, &QTimer::timeout, this, [this] { ShowPreview(); });
  tmrLateRun.setSingleShot(true);
  tmrLateRun.setInterval(100);
  connect(&tmrLateRun, &QTimer::timeout, this, [this] { OpenCurrentFile(); });
  // A pass of the cloud may bring, remove or mark files: the folder is read again.
  tmrRefresh.setSingleShot(true);
  tmrRefresh.setInterval(100);
  connect(&tmrRefresh, &QTimer::timeout, this, [this] { RescanFolder(); });
  // A cloud change only restarts tmrRefresh, so several changes close together lead to a single
  // rescan.
  fCloud->FOnChange = [this] { tmrRefresh.start(); };
  BuildForm();
  // Shows the first working folder; with no folders, ShowFolderRow returns without doing anything.
  ShowFolderRow(0);
}

TfKalenoExplorer::~TfKalenoExplorer() = default;

void TfKalenoExplorer::ShowFileManager(QWidget* aOwner, std::vector<TWorkingFolder> aFolders) {
  QWidget* owner = aOwner ? aOwner->window() : nullptr;
  TfKalenoExplorer explorer(std::move(aFolders), owner);
  // Inset inside the owner by 32 pixels at the sides and 96 at the top and bottom: an owner of
  // 1200x800 gives 1136x608.
  if (owner) explorer.setGeometry(owner->geometry().adjusted(32, 96, -32, -96));
  explorer.exec();
}

void TfKalenoExplorer::BuildForm() {
  auto* root = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  left->addWidget(new QLabel(QStringLiteral("složky:"), this));
  gridFolders = new QTableWidget(int(fFolders.size()), 1, this);
  gridFolders->setObjectName(QStringLiteral("gridFolders"));
  gridFolders->horizontalHeader()->hide();
  gridFolders->verticalHeader()->hide();
  gridFolders->horizontalHeader()->setStretchLastSection(true);
  gridFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridFolders->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridFolders->setSelectionMode(QAbstractItemView::SingleSelection);
  // One row per working folder, showing its caption, with the native path as the tooltip.
  for (size_t i = 0; i < fFolders.size(); ++i) {
    auto* item = new QTableWidgetItem(fFolders[i].Caption);
    item->setToolTip(QDir::toNativeSeparators(fFolders[i].Folder));
    gridFolders->setItem(int(i), 0, item);
  }
  gridFolders->setFixedWidth(170);
  left->addWidget(gridFolders, 1);
  bDeleteFiles = new QPushButton(QStringLiteral("► Smazat (archivovat)"), this);
  bDeleteFiles->setObjectName(QStringLiteral("bDeleteFiles"));
  left->addWidget(bDeleteFiles);
  root->addLayout(left);

  auto* main = new QVBoxLayout();
  lbCurrentFolder = new QLabel(this);
  lbCurrentFolder->setObjectName(QStringLiteral("lbCurrentFolder"));
  lbCurrentFolder->setCursor(Qt::PointingHandCursor);
  lbCurrentFolder->setToolTip(QStringLiteral("Otevřít složku"));
  lbCurrentFolder->installEventFilter(this);
  main->addWidget(lbCurrentFolder);
  eSearch = new QLineEdit(this);
  eSearch->setObjectName(QStringLiteral("eSearch"));
  eSearch->setPlaceholderText(QStringLiteral("Vyhledávání"));
  eSearch->setClearButtonEnabled(true);
  main->addWidget(eSearch);
  gridFiles = new QTableWidget(0, 4, this);
  gridFiles->setObjectName(QStringLiteral("gridFiles"));
  gridFiles->setHorizontalHeaderLabels({QStringLiteral("Jméno souboru"), QStringLiteral("Velikost"),
                                        QStringLiteral("Datum"), QStringLiteral("Int")});
  gridFiles->verticalHeader()->hide();
  gridFiles->installEventFilter(this);
  gridFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  gridFiles->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
  gridFiles->horizontalHeader()->setSectionResizeMode(colSize, QHeaderView::ResizeToContents);
  gridFiles->horizontalHeader()->setSectionResizeMode(colDate, QHeaderView::ResizeToContents);
  gridFiles->horizontalHeader()->setSectionResizeMode(colInt, QHeaderView::ResizeToContents);
  // Rows only slightly taller than a line of the dialog's font.
  gridFiles->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  main->addWidget(gridFiles, 1);
  root->addLayout(main, 1);

  auto* right = new QVBoxLayout();
  lbCurrentFile = new QLabel(this);
  lbCurrentFile->setObjectName(QStringLiteral("lbCurrentFile"));
  lbCurrentFile->setWordWrap(true);
  right->addWidget(lbCurrentFile);
  imgPreview = new QLabel(this);
  imgPreview->setObjectName(QStringLiteral("imgPreview"));
  imgPreview->setAlignment(Qt::AlignCenter);
  imgPreview->setFixedSize(220, 220);
  right->addWidget(imgPreview);
  lbCurrentFileName = new QLabel(QStringLiteral("..."), this);
  lbCurrentFileName->setObjectName(QStringLiteral("lbCurrentFileName"));
  lbCurrentFileName->setStyleSheet(QStringLiteral("color: #1a4fb0; text-decoration: underline;"));
  lbCurrentFileName->setCursor(Qt::PointingHandCursor);
  lbCurrentFileName->setToolTip(QStringLiteral("Otevřít soubor"));
  lbCurrentFileName->installEventFilter(this);
  right->addWidget(lbCurrentFileName);
  bReplaceFile = new QPushButton(QStringLiteral("► Nahradit za jiný soubor"), this);
  bReplaceFile->setObjectName(QStringLiteral("bReplaceFile"));
  bDeleteFile = new QPushButton(QStringLiteral("► Odstranit soubor"), this);
  bDeleteFile->setObjectName(QStringLiteral("bDeleteFile"));
  bRestoreFile = new QPushButton(QStringLiteral("► Obnovit odstraněný soubor"), this);
  bRestoreFile->setObjectName(QStringLiteral("bRestoreFile"));
  right->addWidget(bReplaceFile);
  right->addWidget(bDeleteFile);
  right->addWidget(bRestoreFile);
  right->addStretch(1);
  auto* bOK = new QPushButton(QStringLiteral("Zavřít"), this);
  bOK->setObjectName(QStringLiteral("bOK"));
  right->addWidget(bOK);
  auto* rightBox = new QWidget(this);
  rightBox->setLayout(right);
  rightBox->setFixedWidth(240);
  root->addWidget(rightBox);

  // currentCellChanged follows keyboard moves; cellClicked also catches a click on the row that is
  // already current.
  connect(gridFolders, &QTableWidget::cellClicked, this,
          [this](int aRow, int) { ShowFolderRow(aRow); });
  connect(gridFolders, &QTableWidget::currentCellChanged, this, [this](int aRow, int, int, int) {
    if (aRow >= 0) ShowFolderRow(aRow);
  });
  connect(gridFiles, &QTableWidget::currentCellChanged, this, [this](int aRow, int, int, int) {
    // Bounds-checked because the grid keeps one empty row when no file is listed.
    if (aRow >= 0 && size_t(aRow) < fRows.size()) SetCurrentFile(fRows[size_t(aRow)].Path);
  });
  connect(gridFiles, &QTableWidget::cellDoubleClicked, this, [this](int aRow, int) {
    SelectRow(aRow);
    // Opening is left to tmrLateRun, 100 ms after the double click has been handled.
    tmrLateRun.start();
  });
  connect(gridFiles->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int aColumn) {
    // Any other column, Int included, sorts by name.
    SortBy(aColumn == colSize   ? TFileSort::Size
           : aColumn == colDate ? TFileSort::Date
                                : TFileSort::Name);
  });
  connect(eSearch, &QLineEdit::textChanged, this, [this] { BuildFileList(); });
  connect(bDeleteFile, &QPushButton::clicked, this, [this] { DeleteCurrentFile(); });
  connect(bReplaceFile, &QPushButton::clicked, this, [this] { ReplaceCurrentFile(); });
  connect(bRestoreFile, &QPushButton::clicked, this, [this] { RestoreDeletedFile(); });
  connect(bDeleteFiles, &QPushButton::clicked, this, [this] { ArchiveAll(); });
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  // Enter never archives or deletes by accident: only "Zavřít" is the default.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  bOK->setDefault(true);
  auto* refresh = new QAction(QStringLiteral("Aktualizovat"), this);
  refresh->setShortcut(QKeySequence(Qt::Key_F5));
  connect(refresh, &QAction::triggered, this, [this] { RescanFolder(); });
  addAction(refresh);
  resize(1000, 600);
}

bool TfKalenoExplorer::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress && aWatched == gridFiles) {
    // A typed letter searches: it goes on in the search box, which takes the
    // keyboard (the grid's own keys, arrows, Enter and shortcuts, stay).
    const auto* key = static_cast<QKeyEvent*>(aEvent);
    const QString text = key->text();
    // Shift is allowed, so capital letters also go to the search box.
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
      eSearch->setFocus(Qt::ShortcutFocusReason);
      // Deselecting and moving to the end appends the letter to the search text instead of
      // replacing it; the insert fires textChanged, which rebuilds the list.
      eSearch->deselect();
      eSearch->end(false);
      eSearch->insert(text);
      return true;
    }
  }
  if (aEvent->type() == QEvent::MouseButtonRelease) {
    if (aWatched == lbCurrentFileName) {
      OpenCurrentFile();
      return true;
    }
    // A click on the folder line opens it only when the folder exists; otherwise the event goes on
    // to the dialog.
    if (aWatched == lbCurrentFolder && QFileInfo(fCurrentFolder).isDir()) {
      OpenWithDesktop(fCurrentFolder);
      return true;
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

void TfKalenoExplorer::SetCloud(std::unique_ptr<TCloudStatus> aCloud) {
  // A null argument keeps the current status object, which is still hooked again and refreshed.
  if (aCloud) fCloud = std::move(aCloud);
  fCloud->FOnChange = [this] { tmrRefresh.start(); };
  UpdateCloudStatus();
}

void TfKalenoExplorer::ShowFolderRow(int aRow) {
  if (aRow < 0 || size_t(aRow) >= fFolders.size()) return;
  if (gridFolders->currentRow() != aRow) {
    // The blocker stops currentCellChanged from calling ShowFolderRow a second time.
    const QSignalBlocker block(gridFolders);
    gridFolders->setCurrentCell(aRow, 0);
  }
  SetCurrentFolder(fFolders[size_t(aRow)].Folder);
}

void TfKalenoExplorer::SetCurrentFolder(const QString& aFolder) {
  const QString folder = aFolder.isEmpty() ? QString() : WithDelimiter(aFolder);
  // The same folder, ignoring case, is not scanned again, unless the current folder is empty,
  // which is always rescanned.
  if (folder.compare(fCurrentFolder, Qt::CaseInsensitive) == 0 && !fCurrentFolder.isEmpty()) return;
  fCurrentFolder = folder;
  RescanFolder();
}

void TfKalenoExplorer::RescanFolder() {
  // A big folder takes a moment to read: the count line says so meanwhile.
  if (isVisible()) {
    lbCurrentFolder->setText(QDir::toNativeSeparators(fCurrentFolder) + u'\n' +
                             QStringLiteral("Načítání..."));
    // repaint() draws the label at once, because the scan below blocks the event loop before an
    // ordinary update could appear.
    lbCurrentFolder->repaint();
  }
  fFileList = ListFolderFiles(fCurrentFolder);
  // Each rescan also decides whether any deleted file can be restored.
  bRestoreFile->setEnabled(!ListDeletedFiles(BackupRoot).empty());
  BuildFileList();
}

void TfKalenoExplorer::SetSearchText(const QString& aText) {
  eSearch->setText(aText);
}

void TfKalenoExplorer::SortBy(TFileSort aColumn) {
  // Clicking the sorted column again reverses the order; a new column starts with fSortWay false,
  // shown as ▲.
  if (aColumn == fSortColumn)
    fSortWay = !fSortWay;
  else {
    fSortColumn = aColumn;
    fSortWay = false;
  }
  BuildFileList();
}

void TfKalenoExplorer::BuildFileList() {
  const QString search = eSearch->text();
  fRows = BuildFileRows(fFileList, fCurrentFolder, FileSearchWords(search), fSortColumn, fSortWay,
                        [this](const QString& aFile) { return DeceasedOf(aFile); });
  QPalette pal = eSearch->palette();
  QColor base = palette().color(QPalette::Base);
  // A non-blank search with fewer than two matching rows tints the box red: white 255,255,255
  // becomes 255,204,204.
  if (fRows.size() < 2 && IsNotBlank(search))
    base = QColor((base.red() * 4 + 255) / 5, base.green() * 4 / 5, base.blue() * 4 / 5);
  pal.setColor(QPalette::Base, base);
  eSearch->setPalette(pal);

  const QStringList heads = {QStringLiteral("Jméno souboru"), QStringLiteral("Velikost"),
                             QStringLiteral("Datum"), QStringLiteral("Int")};
  const int sortCol = fSortColumn == TFileSort::Size   ? colSize
                      : fSortColumn == TFileSort::Date ? colDate
                                                       : colName;
  // The headers are rebuilt each time, so only the sorted column carries the arrow.
  for (int c = 0; c < heads.size(); ++c)
    gridFiles->setHorizontalHeaderItem(
        c, new QTableWidgetItem(
               heads[c] + (c == sortCol ? (fSortWay ? QStringLiteral("  ▼") : QStringLiteral("  ▲"))
                                        : QString())));
  // With signals blocked, refilling the rows does not fire currentCellChanged for each row;
  // SetCurrentFile is called once at the end instead.
  const QSignalBlocker block(gridFiles);
  // At least one row is kept, even for an empty list.
  gridFiles->setRowCount(int(std::max<size_t>(1, fRows.size())));
  gridFiles->clearContents();
  for (size_t i = 0; i < fRows.size(); ++i) {
    const TFileRow& r = fRows[i];
    const int row = int(i);
    gridFiles->setItem(row, colName, new QTableWidgetItem(QDir::toNativeSeparators(r.Relative)));
    auto* size = new QTableWidgetItem(FormatByteCount(r.Size));
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridFiles->setItem(row, colSize, size);
    gridFiles->setItem(row, colDate, new QTableWidgetItem(DateText(r.Time)));
    gridFiles->setItem(row, colInt, new QTableWidgetItem(QStringLiteral("-")));
  }
  lbCurrentFolder->setText(QDir::toNativeSeparators(fCurrentFolder) + u'\n' +
                           FolderCountLine(fRows, search));
  // Runs after the Int cells exist, so each one gets its status.
  UpdateCloudStatus();
  // The current file stays selected when it is still listed.
  int current = 0;
  // The file stays selected if it still matches, case ignored; the last match wins, and with no
  // match the first row is selected.
  for (size_t i = 0; i < fRows.size(); ++i)
    if (fRows[i].Path.compare(fCurrentFile, Qt::CaseInsensitive) == 0) current = int(i);
  gridFiles->setCurrentCell(current, colName);
  // An empty list clears the current file, which disables Delete and Replace.
  SetCurrentFile(fRows.empty() ? QString() : fRows[size_t(current)].Path);
}

void TfKalenoExplorer::UpdateCloudStatus() {
  for (size_t i = 0; i < fRows.size(); ++i)
    if (QTableWidgetItem* item = gridFiles->item(int(i), colInt))
      item->setText(fCloud->FileStatus(fRows[i].Path));
}

void TfKalenoExplorer::SelectRow(int aRow) {
  if (aRow < 0 || size_t(aRow) >= fRows.size()) return;
  gridFiles->setCurrentCell(aRow, colName);
  SetCurrentFile(fRows[size_t(aRow)].Path);
}

void TfKalenoExplorer::SetCurrentFile(const QString& aFile) {
  // A different path, or an empty one, restarts the preview timer; the same path does not. The
  // info panel is refreshed on every call.
  if (aFile.compare(fCurrentFile, Qt::CaseInsensitive) != 0 || aFile.isEmpty()) {
    fCurrentFile = aFile;
    tmrChange.start();
  }
  ShowCurrentFile();
}

void TfKalenoExplorer::ShowCurrentFile() {
  const QFileInfo info(fCurrentFile);
  const bool exists = !fCurrentFile.isEmpty() && info.isFile();
  bDeleteFile->setEnabled(exists);
  bReplaceFile->setEnabled(exists);
  if (exists) {
    QString text =
        QStringLiteral("%1\nvelikost %2 B\ndatum %3")
            .arg(info.fileName(), FormatByteCount(info.size()), DateText(info.lastModified()));
    if (const QString deceased = DeceasedOf(fCurrentFile); !deceased.isEmpty())
      text += QStringLiteral("\njméno: %1").arg(deceased);
    lbCurrentFile->setText(text);
    lbCurrentFileName->setText(QStringLiteral(" %1 ").arg(info.fileName()));
  } else {
    // A missing or empty file shows its name, "soubor neexistuje", and the full path, or "..."
    // when there is no path.
    lbCurrentFile->setText(QStringLiteral("%1\nsoubor neexistuje\n%2")
                               .arg(info.fileName(), fCurrentFile.isEmpty()
                                                         ? QStringLiteral("...")
                                                         : QDir::toNativeSeparators(fCurrentFile)));
    lbCurrentFileName->setText(QStringLiteral("..."));
  }
}

void TfKalenoExplorer::ShowPreview() {
  const QString ext = QFileInfo(fCurrentFile).suffix().toLower();
  // The file type is decided by extension only; a non-picture just hides the preview.
  const bool picture =
      ext == u"jpg" || ext == u"jpeg" || ext == u"gif" || ext == u"png" || ext == u"bmp";
  imgPreview->setVisible(picture);
  // fPreviewFile skips decoding the same file again; ReplaceCurrentFile clears it to force a new
  // read.
  if (!picture || fPreviewFile == fCurrentFile) return;
  fPreviewFile = fCurrentFile;
  QImageReader reader(fCurrentFile);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // The image is scaled to fit 220x220 with its proportions kept: 1000x500 becomes 220x110.
  if (size.isValid()) reader.setScaledSize(size.scaled(imgPreview->size(), Qt::KeepAspectRatio));
  QImage image = reader.read();
  // A file that cannot be decoded is shown as a black 64x96 image.
  if (image.isNull()) {
    image = QImage(64, 96, QImage::Format_RGB32);
    image.fill(Qt::black);
  }
  imgPreview->setPixmap(QPixmap::fromImage(image));
}

void TfKalenoExplorer::OpenCurrentFile() {
  if (fCurrentFile.isEmpty() || !QFileInfo(fCurrentFile).isFile()) return;
  const QString ext = QFileInfo(fCurrentFile).suffix().toLower();
  // A substring test, so any suffix containing "kaleno" or "katalog" opens in a new instance of
  // the program.
  if (ext.contains(QStringLiteral("kaleno")) || ext.contains(QStringLiteral("katalog")))
    OpenInNewInstance(fCurrentFile);
  else
    OpenWithDesktop(fCurrentFile);
}

QString TfKalenoExplorer::BackupFolder() const {
  // Derived from the current time on each call.
  return WorkingBackupFolder(BackupRoot, QDateTime::currentDateTime());
}

QString TfKalenoExplorer::DeceasedOf(const QString& aFile) {
  return fNames->NameOf(aFile);
}

bool TfKalenoExplorer::DeleteCurrentFile() {
  const QString current = fCurrentFile;
  if (current.isEmpty() || !QFileInfo(current).isFile()) return false;
  QString question =
      QStringLiteral("Opravdu chcete odstranit soubor %1?").arg(QDir::toNativeSeparators(current));
  QStringList companions;
  // Companion files are named in the question because they are removed along with the file.
  for (const QString& c : NoticeCompanionFiles(current)) companions << QFileInfo(c).fileName();
  if (!companions.isEmpty())
    question +=
        QStringLiteral("\n\nS ním se odstraní i: %1").arg(companions.join(QStringLiteral(", ")));
  if (!AskYesNo(question)) return false;
  const QString backup = BackupFolder();
  const QString deceased = DeceasedOf(current);
  const QDateTime now = QDateTime::currentDateTime();
  TDeletion deletion;
  // The cloud may call this from its worker while this thread waits.
  const auto moveAway = [&, folders = fFolders](const QString& aFile) {
    deletion = DeleteIntoBackup(aFile, folders, backup, deceased, now);
    return deletion.Deleted();
  };
  // A file the storage area holds is deleted there first, or the next
  // synchronisation would bring it back.
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // nullopt means the cloud did not take the file, and the local move at 1106 runs instead.
  const std::optional<bool> inCloud = fCloud->DeleteFile(current, moveAway);
  QApplication::restoreOverrideCursor();
  setEnabled(true);
  const bool deleted = inCloud ? *inCloud : moveAway(current);
  // Success also needs deletion.Deleted(), the record that moveAway left, as well as the returned
  // flag.
  if (!deleted || !deletion.Deleted()) {
    ShowMessage(QStringLiteral("Soubor se nepodařilo odstranit!"));
    return false;
  }
  // The file itself is gone here; only some companions could not be moved.
  if (!deletion.Failed.isEmpty())
    ShowMessage(QStringLiteral("Tyto soubory se nepodařilo přesunout:\n%1")
                    .arg(QDir::toNativeSeparators(deletion.Failed.join(u'\n'))));
  RescanFolder();
  return true;
}

bool TfKalenoExplorer::RestoreDeletedFile() {
  const std::vector<TDeletedFile> deleted = ListDeletedFiles(BackupRoot);
  if (deleted.empty()) {
    ShowMessage(QStringLiteral("Žádný odstraněný soubor k obnovení není."));
    return false;
  }
  QStringList lines;
  for (const TDeletedFile& d : deleted) lines << DeletedFileCaption(d);
  const int chosen = ChooseDeleted(lines);
  // Cancel (-1) and any out-of-range index end here.
  if (chosen < 0 || size_t(chosen) >= deleted.size()) return false;
  const TRestoreResult result = ::RestoreDeletedFile(deleted[size_t(chosen)]);
  // An empty document path means the restore failed.
  if (result.Document.isEmpty()) {
    ShowMessage(QStringLiteral("Soubor se nepodařilo obnovit!"));
    return false;
  }
  QStringList notes;
  if (result.Renamed)
    notes << QStringLiteral("Původní jméno souboru je obsazené, soubor byl obnoven jako %1.")
                 .arg(QDir::toNativeSeparators(result.Document));
  if (!result.Failed.isEmpty())
    notes << QStringLiteral("Tyto soubory se nepodařilo obnovit:\n%1")
                 .arg(QDir::toNativeSeparators(result.Failed.join(u'\n')));
  if (!notes.isEmpty()) ShowMessage(notes.join(QStringLiteral("\n\n")));
  // The restored file is shown in its folder.
  int row = -1;
  // The longest matching folder prefix wins, so a nested working folder beats its parent: for a
  // file in "D:/Parte/Foto/", that folder is chosen over "D:/Parte/".
  for (size_t i = 0; i < fFolders.size(); ++i)
    if (!fFolders[i].Folder.isEmpty() &&
        result.Document.startsWith(fFolders[i].Folder, Qt::CaseInsensitive) &&
        (row < 0 || fFolders[i].Folder.size() > fFolders[size_t(row)].Folder.size()))
      row = int(i);
  // Set before the rescan, so BuildFileList selects the restored file.
  fCurrentFile = result.Document;
  // Switching folders rescans through SetCurrentFolder; in the same folder, or with no matching
  // folder, the current one is rescanned.
  if (row >= 0 && fFolders[size_t(row)].Folder.compare(fCurrentFolder, Qt::CaseInsensitive) != 0)
    ShowFolderRow(row);
  else
    RescanFolder();
  return true;
}

bool TfKalenoExplorer::ReplaceCurrentFile() {
  const QString current = fCurrentFile;
  if (current.isEmpty() || !QFileInfo(current).isFile()) return false;
  bool picture = false;
  // The picture filter is offered when the current folder lies inside a working folder whose
  // Backup is "Images".
  for (const TWorkingFolder& f : fFolders)
    if (f.Backup == u"Images" && !f.Folder.isEmpty() &&
        fCurrentFolder.startsWith(f.Folder, Qt::CaseInsensitive))
      picture = true;
  const QString chosen = ChooseFile(picture, fCurrentFolder);
  // Picking the current file itself, by absolute path, does nothing.
  if (chosen.isEmpty() || !QFileInfo(chosen).isFile() ||
      QFileInfo(chosen).absoluteFilePath() == QFileInfo(current).absoluteFilePath())
    return false;
  // Identical content adds a question, so the user confirms twice before the replacement.
  if (SameContent(current, chosen) &&
      !AskYesNo(QStringLiteral("Soubory mají stejný obsah, opravdu je chcete nahradit?")))
    return false;
  if (!AskYesNo(QStringLiteral("Opravdu chcete nahradit soubor %1 souborem %2?")
                    .arg(QFileInfo(current).fileName(), QDir::toNativeSeparators(chosen))))
    return false;
  QString error;
  const auto replace = [&](const QString& aFile) { return ReplaceFileWith(aFile, chosen, &error); };
  // The old content is marked deleted in the storage area first, or the next
  // synchronisation would bring it back from the other computers.
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::optional<bool> inCloud = fCloud->ReplaceFile(current, replace);
  QApplication::restoreOverrideCursor();
  setEnabled(true);
  // As with deletion, nullopt from the cloud means the local replacement runs here.
  if (!(inCloud ? *inCloud : replace(current))) {
    ShowMessage(QStringLiteral("Soubor %1 se nepodařilo nahradit, zůstává beze změny.")
                    .arg(QDir::toNativeSeparators(current)));
    return false;
  }
  // Clearing the cache forces a new decode. The rescan keeps the same path, so SetCurrentFile does
  // not restart tmrChange; the explicit start below does.
  fPreviewFile.clear();
  RescanFolder();
  tmrChange.start(); // the same file, new content
  return true;
}

int TfKalenoExplorer::ArchiveAll() {
  // Two confirmations: this general one, then one built from the actual list of files.
  if (!AskYesNo(QStringLiteral("Opravdu chcete promazat soubory ve všech těchto složkách?")))
    return 0;
  const QString backup = BackupFolder();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QStringList files = FilesToArchive(fFolders);
  QApplication::restoreOverrideCursor();
  if (files.isEmpty()) {
    ShowMessage(QStringLiteral("Ve složkách není žádný soubor k archivaci."));
    return 0;
  }
  if (!AskYesNo(ArchiveQuestion(files, fFolders))) return 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TMoveResult result = MoveToBackup(files, fFolders, backup);
  QApplication::restoreOverrideCursor();
  // Reports how many files were moved to the backup folder, followed by the paths that failed.
  QString text = ArchivedMessage(result.Moved.size(), backup);
  if (!result.Failed.isEmpty())
    text += QStringLiteral("\n\nTyto soubory se nepodařilo přesunout:\n%1")
                .arg(result.Failed.join(u'\n'));
  ShowMessage(text);
  RescanFolder();
  // Zero when cancelled at either question or when there is nothing to archive.
  return int(result.Moved.size());
}
