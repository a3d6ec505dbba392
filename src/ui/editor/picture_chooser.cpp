/*
 * A dialog that lists picture files as icons labelled with their file names, filters them by typed
 * text and returns the path of the chosen one. The constructor fills the list with white
 * placeholder icons, makes the item whose file name matches the current name the current item, and
 * starts a zero-interval timer. Each tick of that timer replaces a few placeholders with scaled
 * previews until it has passed every item. ApplyFilter hides items, and ChosenFile ignores a
 * hidden current item. Choose runs the dialog modally and returns an empty string when it is
 * cancelled.
 */
#include "ui/editor/picture_chooser.h"

#include "base/text_utils.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kThumbSize = 96;
// Only this many images are read per tick, so events are handled between batches while the
// previews load.
constexpr int kThumbsPerTick = 6;
// The full path is kept under this role, while the item's text shows only the file name.
constexpr int kPathRole = Qt::UserRole;
} // namespace

TPictureChooser::TPictureChooser(const QStringList& aFiles, const QString& aCurrentName,
                                 QWidget* aParent)
    : QDialog(aParent) {
  setObjectName(QStringLiteral("fPictureChooser"));
  setWindowTitle(QStringLiteral("Vyhledat obrázek"));
  resize(760, 560);
  auto* col = new QVBoxLayout(this);
  fFilter = new QLineEdit(this);
  fFilter->setPlaceholderText(QStringLiteral("hledat podle názvu"));
  fFilter->setClearButtonEnabled(true);
  col->addWidget(fFilter);
  fList = new QListWidget(this);
  fList->setViewMode(QListView::IconMode);
  fList->setIconSize(QSize(kThumbSize, kThumbSize));
  fList->setGridSize(QSize(kThumbSize + 40, kThumbSize + 36));
  fList->setResizeMode(QListView::Adjust);
  fList->setMovement(QListView::Static);
  fList->setWordWrap(true);
  fList->setUniformItemSizes(true);
  col->addWidget(fList, 1);
  if (aFiles.isEmpty())
    col->addWidget(new QLabel(QStringLiteral("Ve složkách s obrázky nejsou žádné obrázky."), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Vybrat"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
  col->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(fList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(fFilter, &QLineEdit::textChanged, this, [this](const QString& t) { ApplyFilter(t); });

  // Every item shows this blank square until its preview has been read.
  QPixmap blank(kThumbSize, kThumbSize);
  blank.fill(Qt::white);
  for (const QString& file : aFiles) {
    auto* item = new QListWidgetItem(QIcon(blank), QFileInfo(file).fileName(), fList);
    item->setData(kPathRole, file);
    item->setToolTip(file);
    // Matching compares file names only, ignoring case and folder; if several files match, the
    // last one becomes current.
    if (!aCurrentName.trimmed().isEmpty() &&
        QFileInfo(file).fileName().compare(QFileInfo(aCurrentName.trimmed()).fileName(),
                                           Qt::CaseInsensitive) == 0)
      fList->setCurrentItem(item);
  }
  fThumbTimer = new QTimer(this);
  fThumbTimer->setInterval(0);
  connect(fThumbTimer, &QTimer::timeout, this, [this] { LoadSomeThumbnails(); });
  fThumbTimer->start();
}

QString TPictureChooser::ChosenFile() const {
  const QListWidgetItem* item = fList->currentItem();
  // Empty when no item is current or when the filter hides the current one.
  return item && !item->isHidden() ? item->data(kPathRole).toString() : QString();
}

void TPictureChooser::ApplyFilter(const QString& aText) {
  // Both the filter text and each item's name pass through SearchForm before matching, and an
  // empty filter shows every item.
  const QString wanted = SearchForm(aText.trimmed());
  for (int i = 0; i < fList->count(); ++i) {
    QListWidgetItem* item = fList->item(i);
    item->setHidden(!wanted.isEmpty() && !SearchForm(item->text()).contains(wanted));
  }
}

void TPictureChooser::LoadSomeThumbnails() {
  // fNextThumb carries on across ticks in list order; hidden items are loaded as well.
  for (int n = 0; n < kThumbsPerTick && fNextThumb < fList->count(); ++n, ++fNextThumb) {
    QListWidgetItem* item = fList->item(fNextThumb);
    QImageReader reader(item->data(kPathRole).toString());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // When the size is known, the image is read already fitted into the square, e.g. 1920x1080
    // becomes 96x54; otherwise it is read at full size.
    if (size.isValid() && !size.isEmpty())
      reader.setScaledSize(size.scaled(kThumbSize, kThumbSize, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    // A file that cannot be read keeps its blank icon.
    if (!image.isNull()) item->setIcon(QIcon(QPixmap::fromImage(image)));
  }
  if (fNextThumb >= fList->count()) fThumbTimer->stop();
}

QString TPictureChooser::Choose(const QStringList& aFiles, const QString& aCurrentName,
                                QWidget* aParent) {
  TPictureChooser dialog(aFiles, aCurrentName, aParent);
  // The dialog lives on the stack, so the choice is read before it is destroyed.
  return dialog.exec() == QDialog::Accepted ? dialog.ChosenFile() : QString();
}
