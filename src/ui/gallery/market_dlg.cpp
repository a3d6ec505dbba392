/*
 * Shows a gallery record in one of four modes and uploads a new document with its preview to the
 * gallery. TfMarketDlg builds an editable or read-only form from a TMarketFile, with a preview
 * picture. In Creating mode, Validate gates the accept button, and Record() returns the edited
 * copy. OfferToGallery runs a loop of a creating dialog followed by a checking one until the user
 * confirms or cancels. It then writes a temporary record file, asks before large uploads, and
 * uploads on a worker thread. Meanwhile the GUI thread pumps events and a progress dialog follows
 * the worker's progress.
 */
#include "ui/gallery/market_dlg.h"

#include "base/data_folders.h"
#include "base/messages.h"
#include "base/text_utils.h"
#include "base/unique_names.h"
#include "net/web_service_address.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

// Gathers the gallery's service address, local folder, cache and key files, and the CA file for
// HTTPS into one options value.
TParteMarketplace::TOptions GalleryOptions() {
  TParteMarketplace::TOptions options;
  options.Base = GalleryAddress();
  options.Folder = DataFolder() + QStringLiteral("Marketplace");
  options.CacheFile = DataFile(u"marketplace.list");
  options.KeyFile = DataFile(u"gallery.key");
  options.Http.CaFile = WebServiceCaFile();
  return options;
}

TfMarketDlg::TfMarketDlg(QWidget* aParent, TMode aMode, const TMarketFile& aRecord,
                         const QString& aPreviewFile, const QString& aKalenoFile,
                         const QStringList& aKategorie, const QStringList& aAutory)
    : QDialog(aParent), fMode(aMode), fRecord(aRecord) {
  setWindowTitle(QStringLiteral("Záznam v galerii"));
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  top->addLayout(left, 3);
  // This array and kButtons are indexed by aMode, so their entries must stay in the order of
  // TMode's values.
  static const char* const kQuestions[] = {
      "Nový záznam v galerii", "Poslední kontrola dokumentu před uložením", "Dokument v galerii",
      "Dokument v galerii, připravený ke stažení"};
  auto* question = new QLabel(QString::fromUtf8(kQuestions[aMode]), this);
  QFont big = question->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  question->setFont(big);
  left->addWidget(question);

  auto* form = new QFormLayout;
  fForm = form;
  left->addLayout(form);
  eCaption = new QLineEdit(aRecord.fCaption, this);
  eKategorie = new QComboBox(this);
  eKategorie->setEditable(true);
  eKategorie->addItems(aKategorie);
  eKategorie->setCurrentText(aRecord.fKategorie);
  ePopis = new QLineEdit(aRecord.fPopis, this);
  eAutor = new QComboBox(this);
  eAutor->setEditable(true);
  eAutor->addItems(aAutory);
  eAutor->setCurrentText(aRecord.fAutor);
  eDatum = new QDateTimeEdit(
      aRecord.fDatum.isValid() ? aRecord.fDatum : QDateTime::currentDateTime(), this);
  eDatum->setReadOnly(true);
  eDatum->setDisplayFormat(QStringLiteral("d. M. yyyy H:mm"));
  form->addRow(QStringLiteral("Název dokumentu"), eCaption);
  form->addRow(QStringLiteral("Kategorie"), eKategorie);
  form->addRow(QStringLiteral("Krátký popis"), ePopis);
  form->addRow(QStringLiteral("Autor"), eAutor);
  form->addRow(QStringLiteral("Nahráno"), eDatum);

  QString files;
  const QString imageSize = FormatFileSize(aRecord.fImageFileSize);
  const QString kalenoSize = FormatFileSize(aRecord.fKalenoFileSize);
  switch (aMode) {
  case Creating:
    files = QStringLiteral("náhled.jpg ( %1 )\ndokument.kaleno ( %2 )").arg(imageSize, kalenoSize);
    break;
  case Checking:
    files = QStringLiteral("Dokument později již nelze změnit\n\nZáznamy v galerii nelze smazat. "
                           "Rodná čísla, čísla dokladů a údaje objednavatele se do galerie "
                           "neodesílají; ostatní osobní údaje jsou nahrazeny ukázkovými.");
    break;
  case Open:
  case Download: {
    files =
        aMode == Open ? QStringLiteral("Lokální soubory") : QStringLiteral("Soubory ke stažení");
    // For an existing record, each of the two files is reported as already present locally or
    // still to be downloaded, with its size.
    const bool haveDoc = QFileInfo(aKalenoFile).isFile(),
               haveImg = QFileInfo(aPreviewFile).isFile();
    files += u'\n' + (haveDoc ? QStringLiteral("dokument.kaleno ( %1 ) již máte").arg(kalenoSize)
                              : QStringLiteral("Dokument je nutné stáhnout - %1 ").arg(kalenoSize));
    files += u'\n' + (haveImg ? QStringLiteral("náhled.jpg ( %1 ) již máte").arg(imageSize)
                              : QStringLiteral("Náhled je nutné stáhnout - %1 ").arg(imageSize));
    break;
  }
  }
  auto* lbFiles = new QLabel(files, this);
  lbFiles->setWordWrap(true);
  form->addRow(QStringLiteral("Soubory"), lbFiles);
  left->addStretch(1);

  auto* buttons = new QDialogButtonBox(this);
  static const char* const kButtons[] = {"Uložit", "Nahrát", "Otevřít", "Stáhnout"};
  bOk = buttons->addButton(QString::fromUtf8(kButtons[aMode]), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  left->addWidget(buttons);

  auto* preview = new QLabel(this);
  preview->setAlignment(Qt::AlignCenter);
  preview->setMinimumSize(300, 424);
  const QPixmap pixmap(aPreviewFile);
  // A preview file that is missing or unreadable gives a null pixmap, and a text placeholder is
  // shown instead.
  if (!pixmap.isNull())
    preview->setPixmap(pixmap.scaled(300, 424, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  else
    preview->setText(QStringLiteral("Náhled zatím není stažen"));
  top->addWidget(preview, 2);

  if (aMode == Creating) {
    // In Creating mode, every edit rechecks the four texts. The first Validate call sets the
    // initial colours and disables the button until the texts are long enough.
    for (QLineEdit* e : {eCaption, ePopis, eKategorie->lineEdit(), eAutor->lineEdit()})
      connect(e, &QLineEdit::textChanged, this, &TfMarketDlg::Validate);
    Validate();
  } else {
    for (QLineEdit* e : {eCaption, ePopis, eKategorie->lineEdit(), eAutor->lineEdit()})
      e->setReadOnly(true);
    // In other modes the texts are read-only. The category and author combos stay enabled only in
    // Checking mode.
    eKategorie->setEnabled(aMode == Checking);
    eAutor->setEnabled(aMode == Checking);
  }
  resize(820, 520);
}

void TfMarketDlg::Validate() {
  bool all = true;
  for (QLineEdit* e : {eCaption, ePopis, eKategorie->lineEdit(), eAutor->lineEdit()}) {
    // A text counts as filled when it has more than four characters after trimming: "Anna" fails,
    // "Anna K" passes.
    const bool ok = e->text().trimmed().size() > 4;
    e->setStyleSheet(ok ? QStringLiteral("background:#d8f5d0")
                        : QStringLiteral("background:#f8d0d0"));
    all = all && ok;
  }
  bOk->setEnabled(all);
}

QString GallerySampleNote(const QStringList& aReplaced) {
  if (aReplaced.isEmpty())
    return QStringLiteral("Dokument neobsahuje žádné osobní údaje. Náhled ukazuje, co se odešle.");
  return QStringLiteral("Do galerie se odešle bez osobních údajů: %1 jsou nahrazeny ukázkovými. "
                        "Náhled ukazuje, co se odešle.")
      .arg(aReplaced.join(QStringLiteral(", ")));
}

void TfMarketDlg::ShowReplaced(const QStringList& aReplaced) {
  auto* note = new QLabel(GallerySampleNote(aReplaced), this);
  note->setObjectName(QStringLiteral("lbOsobniUdaje"));
  note->setWordWrap(true);
  fForm->addRow(QStringLiteral("Osobní údaje"), note);
}

TMarketFile TfMarketDlg::Record() const {
  // Starts from the stored record, so the file names, sizes and date pass through unchanged; only
  // the four texts are taken from the form, trimmed.
  TMarketFile record = fRecord;
  record.fCaption = eCaption->text().trimmed();
  record.fPopis = ePopis->text().trimmed();
  record.fKategorie = eKategorie->currentText().trimmed();
  record.fAutor = eAutor->currentText().trimmed();
  return record;
}

bool OfferToGallery(QWidget* aParent, const QString& aCaption, const QString& aPreviewFile,
                    const QString& aKalenoFile, const QStringList& aReplaced) {
  TMarketFile record;
  record.fCaption = aCaption;
  record.fImageFileName = QFileInfo(aPreviewFile).fileName();
  record.fKalenoFileName = QFileInfo(aKalenoFile).fileName();
  record.fImageFileSize = QFileInfo(aPreviewFile).size();
  record.fKalenoFileSize = QFileInfo(aKalenoFile).size();
  record.fDatum = QDateTime::currentDateTime();
  TParteMarketplace gallery(GalleryOptions());
  // The loaded records supply the existing categories and authors offered in the creating dialog's
  // combos.
  gallery.LoadRecords(); // the known categories and authors to choose from
  const QStringList kategorie = gallery.Kategorie(), autory = gallery.Autory();
  // Rejecting the check returns to the creating dialog with the edited record. Only cancelling the
  // creating dialog ends without an upload.
  for (;;) {
    TfMarketDlg create(aParent, TfMarketDlg::Creating, record, aPreviewFile, aKalenoFile, kategorie,
                       autory);
    create.ShowReplaced(aReplaced);
    if (create.exec() != QDialog::Accepted) return false;
    record = create.Record();
    TfMarketDlg check(aParent, TfMarketDlg::Checking, record, aPreviewFile, aKalenoFile);
    check.ShowReplaced(aReplaced);
    if (check.exec() == QDialog::Accepted) break;
  }
  // Uses a uniquely named temporary file, which is removed after a declined confirmation and after
  // the upload.
  const QString galerie = TempFile(UniqueName() + QStringLiteral(".galerie"));
  if (!record.SaveToFile(galerie)) {
    ShowWarning(QStringLiteral("Záznam galerie se nepodařilo uložit."));
    return false;
  }
  const qint64 total = record.fImageFileSize + record.fKalenoFileSize + QFileInfo(galerie).size();
  // Uploads of 1 MiB or more in total ask for confirmation first.
  if (total >= 1024 * 1024 &&
      !AskConfirmation(
          QStringLiteral("Nahrání %1 v souborech bude trvat minuty, chcete pokračovat?")
              .arg(FormatFileSize(total)))) {
    QFile::remove(galerie);
    return false;
  }
  QProgressDialog progress(QStringLiteral("nahrání souborů - %1 ").arg(FormatFileSize(total)),
                           QString(), 0, 100, aParent);
  progress.setWindowTitle(QStringLiteral("Galerie LUVENA"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.show();
  std::atomic<bool> done{false};
  bool ok = false;
  QString error;
  // The worker writes ok and error and sets done last. The GUI thread reads ok and error only
  // after join, so they need no atomic.
  std::thread worker([&] {
    ok = gallery.UploadMarketFile(
        galerie, aPreviewFile, aKalenoFile,
        [&](const QString& aStep, double aAt) {
          // Progress is posted to the progress dialog's thread; a fraction of 0.5 shows as 50 on
          // the 0–100 bar.
          QMetaObject::invokeMethod(&progress, [&progress, aStep, aAt] {
            progress.setLabelText(aStep);
            progress.setValue(int(aAt * 100));
          });
        },
        &error);
    done = true;
  });
  // Keeps the GUI responsive while it waits, and runs the queued progress updates.
  while (!done) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  worker.join();
  // Runs any progress updates still queued before the dialog is closed.
  QApplication::processEvents();
  progress.close();
  QFile::remove(galerie);
  if (!ok)
    ShowWarning(QStringLiteral("Dokument se nepodařilo uložit do galerie.\r\n%1").arg(error));
  return ok;
}
