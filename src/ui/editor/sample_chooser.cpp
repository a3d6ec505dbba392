/*
 * Shows a dialog that lists notice documents with sheet pictures and returns the path the user
 * picks. SampleFiles collects and sorts the files; the constructor builds the list with blank
 * tiles and starts a worker thread. The worker renders one picture per row in list order and posts
 * each to ShowThumbnail on the dialog's thread, which updates the item and reapplies the filter.
 * ChosenFile prefers a file picked through the ordinary file dialog over the list's current item.
 * The destructor must stop and join the worker before the list goes away.
 */
#include "ui/editor/sample_chooser.h"

#include "base/text_utils.h"
#include "ui/editor/editor_dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Item data role that holds each item's absolute file path; ShowThumbnail and ChosenFile read it
// back.
constexpr int kPathRole = Qt::UserRole;

// An empty sheet while the picture is on its way.
QPixmap BlankTile() {
  QPixmap tile(TSampleChooser::kThumbSide, TSampleChooser::kThumbSide);
  tile.fill(Qt::transparent);
  QPainter p(&tile);
  // The sheet keeps the proportion 2100:2970 of the tile side: with a side of 160, the width is
  // 160*2100/2970 = 113 in integer division, centred at x = (160-113)/2 = 23.
  const int w = TSampleChooser::kThumbSide * 2100 / 2970;
  const QRect sheet((TSampleChooser::kThumbSide - w) / 2, 0, w, TSampleChooser::kThumbSide - 1);
  p.fillRect(sheet, Qt::white);
  p.setPen(QColor(0xC0, 0xC0, 0xC0));
  p.drawRect(sheet.adjusted(0, 0, -1, 0));
  return tile;
}

} // namespace

QStringList TSampleChooser::SampleFiles(const QString& aFolder, bool bSubfolders) {
  QStringList files;
  // A blank or whitespace-only folder name, or a path that is not a directory, yields an empty
  // list instead of iterating the current directory.
  if (aFolder.trimmed().isEmpty() || !QFileInfo(aFolder).isDir()) return files;
  QDirIterator it(aFolder, {QStringLiteral("*.kaleno")}, QDir::Files | QDir::Readable,
                  bSubfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (it.hasNext()) files << QFileInfo(it.next()).absoluteFilePath();
  // Sorts by base name in locale order; equal names, such as two "a.kaleno" in different
  // subfolders, fall back to comparing the full paths so the order is deterministic.
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
    const int byName =
        QFileInfo(a).completeBaseName().localeAwareCompare(QFileInfo(b).completeBaseName());
    return byName != 0 ? byName < 0 : a < b;
  });
  return files;
}

TSampleChooser::TSampleChooser(const QString& aCaption, const QString& aStartFolder,
                               TThumbnailPictures aPictures, QWidget* aParent,
                               const QString& aTemplatesFolder)
    : QDialog(aParent), fCaption(aCaption), fFolder(aStartFolder) {
  setObjectName(QStringLiteral("fSampleChooser"));
  setWindowTitle(aCaption);
  resize(900, 640);
  auto* col = new QVBoxLayout(this);
  auto* where =
      new QLabel(QStringLiteral("Složka: %1").arg(QDir::toNativeSeparators(fFolder)), this);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(where);
  fFilter = new QLineEdit(this);
  fFilter->setPlaceholderText(QStringLiteral("hledat podle názvu nebo popisu"));
  fFilter->setClearButtonEnabled(true);
  col->addWidget(fFilter);
  fList = new QListWidget(this);
  fList->setViewMode(QListView::IconMode);
  fList->setIconSize(QSize(kThumbSide, kThumbSide));
  fList->setGridSize(QSize(kThumbSide + 70, kThumbSide + 86));
  fList->setResizeMode(QListView::Adjust);
  fList->setMovement(QListView::Static);
  fList->setWordWrap(true);
  // Names grow to three lines once a description arrives.
  fList->setUniformItemSizes(false);
  fList->setSelectionMode(QAbstractItemView::SingleSelection);
  col->addWidget(fList, 1);

  // The firm's own templates first: they are what it starts its notices from.
  const QStringList templates = SampleFiles(aTemplatesFolder, false);
  // Templates come first, and a document found in both lists is kept only once, in the template
  // position. Row numbers in the list equal positions in this list, and the worker relies on that.
  QStringList files = templates;
  for (const QString& file : SampleFiles(fFolder))
    if (!files.contains(file)) files << file;
  if (files.isEmpty())
    col->addWidget(new QLabel(QStringLiteral("Ve složce nejsou žádné dokumenty."), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* open = buttons->button(QDialogButtonBox::Ok);
  open->setText(QStringLiteral("Otevřít"));
  // Stays disabled until the list has a current item; see the currentItemChanged connection below.
  open->setEnabled(false);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
  QPushButton* other =
      buttons->addButton(QStringLiteral("Jiný soubor..."), QDialogButtonBox::ActionRole);
  col->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // "Jiný soubor..." does not close the dialog unless the file dialog returns a file.
  connect(other, &QPushButton::clicked, this, [this] { ChooseOtherFile(); });
  connect(fList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(fList, &QListWidget::currentItemChanged, this,
          [open](QListWidgetItem* aItem) { open->setEnabled(aItem != nullptr); });
  connect(fFilter, &QLineEdit::textChanged, this, [this](const QString& t) { ApplyFilter(t); });

  const QIcon blank(BlankTile());
  for (const QString& file : files) {
    const QString name = QFileInfo(file).completeBaseName();
    auto* item = new QListWidgetItem(
        blank, templates.contains(file) ? QStringLiteral("Šablona: %1").arg(name) : name, fList);
    item->setData(kPathRole, file);
    item->setToolTip(QDir::toNativeSeparators(file));
  }

  // Pictures one by one, off this thread; each reaches the dialog queued,
  // so it is shown by the dialog's own thread.
  fWorker = std::jthread([this, files, pictures = std::move(aPictures)](std::stop_token aStop) {
    // The stop token is checked before each render and again after it, so a stop requested during
    // a slow render posts nothing more.
    for (int row = 0; row < files.size() && !aStop.stop_requested(); ++row) {
      const TNoticeThumbnail thumbnail = NoticeThumbnail(files[row], kThumbSide, pictures);
      if (aStop.stop_requested()) break;
      QMetaObject::invokeMethod(
          this, [this, row, thumbnail] { ShowThumbnail(row, thumbnail); }, Qt::QueuedConnection);
    }
  });
}

TSampleChooser::~TSampleChooser() {
  fWorker.request_stop();
  if (fWorker.joinable()) fWorker.join();
}

void TSampleChooser::ShowThumbnail(int aRow, const TNoticeThumbnail& aThumbnail) {
  // A row that no longer exists is ignored.
  QListWidgetItem* item = fList->item(aRow);
  if (!item) return;
  const QString name = QFileInfo(item->data(kPathRole).toString()).completeBaseName();
  if (aThumbnail.Picture.isNull()) {
    item->setText(name + QStringLiteral("\n(nelze načíst)"));
  } else {
    item->setIcon(QIcon(QPixmap::fromImage(aThumbnail.Picture)));
    // The description is added as a second line only when it says more than the file name.
    if (!aThumbnail.Description.isEmpty() && aThumbnail.Description != name)
      item->setText(name + u'\n' + aThumbnail.Description);
  }
  ++fThumbnailsDone;
  // The text may have gained a description, so the filter runs again and the row can become
  // visible or hidden.
  ApplyFilter(fFilter->text());
  Q_EMIT ThumbnailArrived(aRow);
}

QString TSampleChooser::ChosenFile() const {
  // A file picked through "Jiný soubor..." takes priority over the list selection.
  if (!fOtherFile.isEmpty()) return fOtherFile;
  const QListWidgetItem* item = fList->currentItem();
  // A current item hidden by the filter counts as no choice, so accepting then returns an empty
  // path.
  return item && !item->isHidden() ? item->data(kPathRole).toString() : QString();
}

void TSampleChooser::ApplyFilter(const QString& aText) {
  // Both sides pass through SearchForm, so matching follows whatever normalisation it applies. An
  // empty or blank filter shows every row; otherwise a row stays visible when its text contains
  // the filter as a substring.
  const QString wanted = SearchForm(aText.trimmed());
  for (int i = 0; i < fList->count(); ++i) {
    QListWidgetItem* item = fList->item(i);
    item->setHidden(!wanted.isEmpty() && !SearchForm(item->text()).contains(wanted));
  }
}

void TSampleChooser::ChooseOtherFile() {
  const QString file = EditorOpenFile(this, fCaption, fFolder);
  // Cancelling the file dialog leaves this dialog open with its list.
  if (file.isEmpty()) return;
  fOtherFile = file;
  accept();
}

QString TSampleChooser::Choose(QWidget* aParent, const QString& aCaption,
                               const QString& aStartFolder, TThumbnailPictures aPictures,
                               const QString& aTemplatesFolder) {
  TSampleChooser dialog(aCaption, aStartFolder, std::move(aPictures), aParent, aTemplatesFolder);
  // A rejected dialog returns empty. An accepted one may also return empty when the current item
  // is hidden.
  return dialog.exec() == QDialog::Accepted ? dialog.ChosenFile() : QString();
}
