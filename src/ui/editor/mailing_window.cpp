// The window "Obálky a štítky" (see mailing_window.h).
#include "ui/editor/mailing_window.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/settings_store.h"
#include "notice/print_output.h"
#include "ui/controls/wait_cursor.h"
#include "ui/editor/editor_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

// The page of the mailing drawn on white paper, as large as the widget allows.
class TMailingPreview : public QWidget {
public:
  // The minimum size keeps the page readable, and the expanding policy lets the preview take the
  // space left in its column.
  explicit TMailingPreview(QWidget* aParent) : QWidget(aParent) {
    setObjectName(QStringLiteral("panPreview"));
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  // The preview keeps its own copy of the mailing, so it paints the state passed here until the
  // next call; update() only schedules the repaint.
  void Show(TMailing aMailing, int aPage) {
    fMailing = std::move(aMailing);
    fPage = aPage;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    // The page size in millimetres times kMailingUnitsPerMm gives the page in the units
    // DrawMailingPage uses, and the paint transform below relies on that.
    const QSizeF page = MailingPageSizeMm(fMailing) * kMailingUnitsPerMm;
    // The scale fits the page inside the widget less a 12 px margin on each side, and the smaller
    // of the two ratios keeps the aspect. For example, a page of 100 by 200 units in a 344 by 264
    // widget gives min(320/100, 240/200) = 1.2, so the page is shown at 120 by 240 with its origin
    // at (112, 12).
    const double scale = std::min((width() - 24) / page.width(), (height() - 24) / page.height());
    // A widget no wider or taller than the 24 px margins leaves no room, so only the grey
    // background is painted.
    if (scale <= 0) return;
    const QSizeF shown = page * scale;
    const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    // The darker rectangle is drawn 4 px down and right before the white page covers the rest of
    // it, which leaves a shadow.
    p.fillRect(QRectF(origin + QPointF(4, 4), shown), QColor(0x50, 0x50, 0x50));
    p.fillRect(QRectF(origin, shown), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Translating before scaling puts the page corner at (0, 0) in page units, so DrawMailingPage
    // draws as if on paper of the page's size.
    p.translate(origin);
    p.scale(scale, scale);
    // Without addresses the marks still show where things go.
    DrawMailingPage(p, fMailing, fPage, true);
  }

private:
  TMailing fMailing;
  int fPage = 0;
};

namespace {

// This settings section holds both the "Format" index and the remembered "Odesilatel" text.
const QString kSection = QStringLiteral("Obalky");

// The first three entries of cbFormat are envelope formats and the rest are label sheets.
// BuildForm fills them in that order, and Mailing() splits on this count.
constexpr int kEnvelopeChoices = 3;

} // namespace

TfObalky::TfObalky(TMailingSource aSource, QWidget* aParent)
    : QDialog(aParent), fSource(std::move(aSource)) {
  setObjectName(QStringLiteral("fObalky"));
  setWindowTitle(QStringLiteral("Obálky a štítky"));
  // The timer is created before BuildForm and before the sender is filled in, because setting
  // eSender's text emits textChanged and its handler starts this timer. The single-shot 300 ms
  // interval parses the list only once typing pauses.
  tmrParse = new QTimer(this);
  tmrParse->setSingleShot(true);
  tmrParse->setInterval(300);
  connect(tmrParse, &QTimer::timeout, this, [this] { ListChanged(); });
  BuildForm();
  const TSettingsStore ini;
  eSender->setPlainText(ini.ReadString(kSection, QStringLiteral("Odesilatel"), QString()));
  // The box starts checked whenever a sender was stored, because StoreSettings deletes the value
  // when the box is left unchecked.
  cbRememberSender->setChecked(!eSender->toPlainText().isEmpty());
  // A stored index that no longer exists is clamped to the list, so 9 with six entries becomes 5.
  // Setting the index emits currentIndexChanged, so the preview is refreshed at once.
  cbFormat->setCurrentIndex(
      std::clamp(ini.ReadInteger(kSection, QStringLiteral("Format"), 0), 0, cbFormat->count() - 1));
}

TfObalky::~TfObalky() = default;

void TfObalky::BuildForm() {
  auto* root = new QVBoxLayout(this);
  // The two columns share the width 2:3, with the address list on the left and the options and
  // preview on the right; the action buttons sit below both.
  auto* columns = new QHBoxLayout();
  root->addLayout(columns, 1);

  auto* left = new QVBoxLayout();
  auto* caption = new QLabel(
      QStringLiteral(
          "Adresy: jedna adresa na několik řádků (jméno, ulice a číslo, PSČ a obec),\n"
          "adresy oddělte prázdným řádkem; nebo každou adresu na jeden řádek s čárkami."),
      this);
  left->addWidget(caption);
  eAdresy = new QPlainTextEdit(this);
  eAdresy->setObjectName(QStringLiteral("eAdresy"));
  eAdresy->setPlaceholderText(QStringLiteral("Jan Novák\nLipová 1234/12\n602 00 Brno\n\n"
                                             "Marie Svobodová, Na Výsluní 5, 395 01 Pacov"));
  eAdresy->setMinimumWidth(300);
  // Only edits of the address list mark it dirty, so StoreList writes it later. Each keystroke
  // restarts the timer, so ListChanged runs 300 ms after the last one.
  connect(eAdresy, &QPlainTextEdit::textChanged, this, [this] {
    fListDirty = true;
    tmrParse->start();
  });
  left->addWidget(eAdresy, 1);
  lbAddressInfo = new QLabel(this);
  lbAddressInfo->setObjectName(QStringLiteral("lbAddressInfo"));
  lbAddressInfo->setWordWrap(true);
  left->addWidget(lbAddressInfo);
  auto* listButtons = new QHBoxLayout();
  auto* bImportCsv = new QPushButton(QStringLiteral("Načíst z CSV…"), this);
  bImportCsv->setObjectName(QStringLiteral("bImportCsv"));
  connect(bImportCsv, &QPushButton::clicked, this, [this] { bImportCsvClick(); });
  listButtons->addWidget(bImportCsv);
  auto* bDeleteList = new QPushButton(QStringLiteral("Smazat seznam adres"), this);
  bDeleteList->setObjectName(QStringLiteral("bDeleteList"));
  connect(bDeleteList, &QPushButton::clicked, this, [this] { bDeleteListClick(); });
  listButtons->addWidget(bDeleteList);
  listButtons->addStretch(1);
  left->addLayout(listButtons);
  columns->addLayout(left, 2);

  auto* right = new QVBoxLayout();
  auto* options = new QGridLayout();
  options->addWidget(new QLabel(QStringLiteral("Formát:"), this), 0, 0);
  cbFormat = new QComboBox(this);
  cbFormat->setObjectName(QStringLiteral("cbFormat"));
  // The order here must match the arrays in Mailing(): indices 0 to 2 are DL, C5 and C6, and 3 to
  // 5 are A4_3x8, A4_3x7 and A4_2x8.
  for (TEnvelopeFormat f : {TEnvelopeFormat::DL, TEnvelopeFormat::C5, TEnvelopeFormat::C6})
    cbFormat->addItem(EnvelopeFormatCaption(f));
  for (TLabelSheet s : {TLabelSheet::A4_3x8, TLabelSheet::A4_3x7, TLabelSheet::A4_2x8})
    cbFormat->addItem(LabelSheetCaption(s));
  // Another format changes the page count and what a page is, so the view goes back to the first
  // page.
  connect(cbFormat, &QComboBox::currentIndexChanged, this, [this] {
    fPage = 0;
    UpdatePreview();
  });
  options->addWidget(cbFormat, 0, 1);
  lbStart = new QLabel(QStringLiteral("Začít na štítku:"), this);
  options->addWidget(lbStart, 1, 0);
  eStart = new QSpinBox(this);
  eStart->setObjectName(QStringLiteral("eStart"));
  // The range 1 to 24 is only a start, because UpdatePreview lowers the maximum to the chosen
  // sheet's PerSheet whenever labels are shown.
  eStart->setRange(1, 24);
  eStart->setToolTip(QStringLiteral("Pořadí prvního volného štítku na načatém archu "
                                    "(počítáno po řádcích zleva doprava)"));
  connect(eStart, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
  options->addWidget(eStart, 1, 1, Qt::AlignLeft);
  options->addWidget(new QLabel(QStringLiteral("Odesílatel:"), this), 2, 0, Qt::AlignTop);
  eSender = new QPlainTextEdit(this);
  eSender->setObjectName(QStringLiteral("eSender"));
  eSender->setPlaceholderText(QStringLiteral("Pohřební služba nebo rodina,\nulice a číslo,\n"
                                             "PSČ a obec"));
  // The fixed height fits five lines of the edit's font plus 12 px for the frame.
  eSender->setFixedHeight(eSender->fontMetrics().lineSpacing() * 5 + 12);
  // A sender edit does not mark the address list dirty. It only restarts the timer, and the
  // preview picks up the new sender through ListChanged.
  connect(eSender, &QPlainTextEdit::textChanged, this, [this] { tmrParse->start(); });
  options->addWidget(eSender, 2, 1);
  auto* senderButtons = new QHBoxLayout();
  auto* bSenderFromValues = new QPushButton(QStringLiteral("Z údajů objednavatele"), this);
  bSenderFromValues->setObjectName(QStringLiteral("bSenderFromValues"));
  connect(bSenderFromValues, &QPushButton::clicked, this, [this] { bSenderFromValuesClick(); });
  senderButtons->addWidget(bSenderFromValues);
  cbRememberSender = new QCheckBox(QStringLiteral("Zapamatovat odesílatele"), this);
  cbRememberSender->setObjectName(QStringLiteral("cbRememberSender"));
  senderButtons->addWidget(cbRememberSender);
  senderButtons->addStretch(1);
  options->addLayout(senderButtons, 3, 1);
  options->setColumnStretch(1, 1);
  right->addLayout(options);

  fPreview = new TMailingPreview(this);
  right->addWidget(fPreview, 1);
  auto* pages = new QHBoxLayout();
  bPrevPage = new QPushButton(QStringLiteral("◄"), this);
  bPrevPage->setObjectName(QStringLiteral("bPrevPage"));
  bPrevPage->setToolTip(QStringLiteral("Předchozí strana"));
  bNextPage = new QPushButton(QStringLiteral("►"), this);
  bNextPage->setObjectName(QStringLiteral("bNextPage"));
  bNextPage->setToolTip(QStringLiteral("Další strana"));
  lbPage = new QLabel(this);
  lbPage->setObjectName(QStringLiteral("lbPage"));
  lbPage->setAlignment(Qt::AlignCenter);
  connect(bPrevPage, &QPushButton::clicked, this, [this] {
    // The previous-page button stops at the first page. The next-page button counts up without a
    // limit because UpdatePreview clamps fPage to the last page.
    fPage = std::max(0, fPage - 1);
    UpdatePreview();
  });
  connect(bNextPage, &QPushButton::clicked, this, [this] {
    ++fPage;
    UpdatePreview();
  });
  pages->addWidget(bPrevPage);
  pages->addWidget(lbPage, 1);
  pages->addWidget(bNextPage);
  right->addLayout(pages);
  columns->addLayout(right, 3);

  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  auto* bPrint = new QPushButton(QStringLiteral("Tisknout…"), this);
  bPrint->setObjectName(QStringLiteral("bPrint"));
  connect(bPrint, &QPushButton::clicked, this, [this] { bPrintClick(); });
  auto* bSavePdf = new QPushButton(QStringLiteral("Uložit PDF…"), this);
  bSavePdf->setObjectName(QStringLiteral("bSavePdf"));
  connect(bSavePdf, &QPushButton::clicked, this, [this] { bSavePdfClick(); });
  auto* bClose = new QPushButton(QStringLiteral("Zavřít"), this);
  bClose->setObjectName(QStringLiteral("bClose"));
  connect(bClose, &QPushButton::clicked, this, [this] { close(); });
  for (QPushButton* b : {bPrint, bSavePdf, bClose}) bottom->addWidget(b);
  root->addLayout(bottom);
}

void TfObalky::ShowFor() {
  // A source without DocumentFile counts as a notice with no file.
  const QString document = fSource.DocumentFile ? fSource.DocumentFile() : QString();
  // The list is reloaded only when the notice changed, so reopening the window for the same notice
  // keeps whatever is typed in it.
  if (document != fDocument) {
    // A list typed for a notice that had no file yet goes with it once it has one.
    const bool keepTyped = fDocument.isEmpty() && !fAddresses.empty();
    fDocument = document;
    if (keepTyped) {
      fListDirty = true;
    } else {
      QString text;
      const QString file = AddressFileOf(document);
      if (!file.isEmpty() && QFileInfo::exists(file)) {
        try {
          text = AddressListText(ReadAddressFile(file).Addresses);
        } catch (const TAddressListError& e) {
          // A list file that cannot be read leaves the window empty after the warning.
          EditorWarning(e.Message());
        }
      }
      eAdresy->setPlainText(text);
      // setPlainText emits textChanged, which marks the list dirty. It must be cleared after that
      // call, or the list just read would be written straight back.
      fListDirty = false;
    }
    // ListChanged parses at once and stops the timer started by setPlainText, so fAddresses
    // matches the shown notice before the window appears.
    ListChanged();
  }
  UpdatePreview();
  show();
  raise();
  activateWindow();
}

TMailing TfObalky::Mailing() const {
  TMailing m;
  const int choice = cbFormat->currentIndex();
  // std::max guards the index -1 that QComboBox reports when nothing is selected; it becomes DL.
  if (choice < kEnvelopeChoices) {
    m.Kind = TMailingKind::Envelopes;
    m.Envelope = std::array{TEnvelopeFormat::DL, TEnvelopeFormat::C5,
                            TEnvelopeFormat::C6}[size_t(std::max(choice, 0))];
  } else {
    m.Kind = TMailingKind::Labels;
    m.Labels = std::array{TLabelSheet::A4_3x8, TLabelSheet::A4_3x7,
                          TLabelSheet::A4_2x8}[size_t(choice - kEnvelopeChoices)];
    // Labels are taken from index minus three, so index 4 becomes A4_3x7. The start label is
    // capped at the sheet's PerSheet, and envelopes keep TMailing's default StartPosition.
    m.StartPosition = std::min(eStart->value(), LabelLayout(m.Labels).PerSheet());
  }
  m.Addresses = fAddresses;
  m.Sender = SenderLines(eSender->toPlainText());
  // A source without FontFamily gives an empty family name.
  m.FontFamily = fSource.FontFamily ? fSource.FontFamily() : QString();
  return m;
}

void TfObalky::ListChanged() {
  // Stopping the timer keeps a pending parse from running again after this direct call.
  tmrParse->stop();
  try {
    // If parsing throws, fAddresses keeps the previous parse and only the error message is shown.
    // The preview below is refreshed either way.
    const TAddressList list = ParseAddressText(eAdresy->toPlainText());
    fAddresses = list.Addresses;
    QString info = fAddresses.empty()
                       ? QStringLiteral("Seznam je prázdný.")
                       : QStringLiteral("Adres v seznamu: %1").arg(fAddresses.size());
    // At most five problem lines are shown, so seven problems give the first five and a line with
    // "…".
    if (!list.Problems.isEmpty())
      info += QStringLiteral("\nNeúplné adresy (vytisknou se, jak jsou):\n") +
              list.Problems.mid(0, 5).join(u'\n') +
              (list.Problems.size() > 5 ? QStringLiteral("\n…") : QString());
    // Without a document, StoreList writes nothing, so the user is told that the list waits for
    // the notice to be saved.
    if (fDocument.isEmpty() && !fAddresses.empty())
      info += QStringLiteral("\nParte zatím není uloženo: seznam se uloží vedle něj, "
                             "až parte uložíte.");
    lbAddressInfo->setText(info);
  } catch (const TAddressListError& e) {
    lbAddressInfo->setText(e.Message());
  }
  UpdatePreview();
}

void TfObalky::UpdatePreview() {
  const TMailing mailing = Mailing();
  const bool labels = mailing.Kind == TMailingKind::Labels;
  lbStart->setEnabled(labels);
  eStart->setEnabled(labels);
  // Lowering the maximum also lowers a higher value in the spin box to it.
  if (labels) eStart->setMaximum(LabelLayout(mailing.Labels).PerSheet());
  // The sender is disabled for label sheets because only envelopes carry it.
  eSender->setEnabled(!labels);
  const int pages = MailingPageCount(mailing);
  // With no pages the range collapses to 0. With 3 pages, fPage 5 becomes 2 and the label reads
  // "Arch 3 z 3" or "Obálka 3 z 3".
  fPage = std::clamp(fPage, 0, std::max(0, pages - 1));
  bPrevPage->setEnabled(fPage > 0);
  bNextPage->setEnabled(fPage + 1 < pages);
  lbPage->setText(pages == 0 ? QStringLiteral("Žádná adresa")
                  : labels   ? QStringLiteral("Arch %1 z %2").arg(fPage + 1).arg(pages)
                             : QStringLiteral("Obálka %1 z %2").arg(fPage + 1).arg(pages));
  fPreview->Show(mailing, fPage);
}

bool TfObalky::StoreList() {
  // With nothing changed, or no notice file to write beside, there is nothing to store, and this
  // counts as success. The list then stays only in the window.
  if (!fListDirty || fDocument.isEmpty()) return true;
  if (!SaveAddressFile(AddressFileOf(fDocument), fAddresses)) {
    EditorWarning(QStringLiteral("Seznam adres se nepodařilo uložit do souboru %1.")
                      .arg(QDir::toNativeSeparators(AddressFileOf(fDocument))));
    return false;
  }
  // The dirty flag stays set after a failed write, so the next call tries again.
  fListDirty = false;
  return true;
}

void TfObalky::StoreSettings() {
  TSettingsStore ini;
  // The format is always stored. The sender is stored trimmed only when the box is checked, and is
  // otherwise removed, so the next window starts empty and unchecked.
  ini.WriteInteger(kSection, QStringLiteral("Format"), cbFormat->currentIndex());
  if (cbRememberSender->isChecked())
    ini.WriteString(kSection, QStringLiteral("Odesilatel"), eSender->toPlainText().trimmed());
  else
    ini.DeleteValue(kSection, QStringLiteral("Odesilatel"));
  ini.Sync();
}

// Closing, Escape and the owner hiding the window all end here.
void TfObalky::hideEvent(QHideEvent* aEvent) {
  // Text typed less than 300 ms before hiding is parsed first, so StoreList writes what is shown.
  // A failed write only warns and does not stop the window from hiding.
  ListChanged();
  StoreList();
  StoreSettings();
  QDialog::hideEvent(aEvent);
}

void TfObalky::bImportCsvClick() {
  // Without an OpenFile hook, the import behaves like a cancelled dialog.
  const auto& open = EditorDialogs().OpenFile;
  const QString file =
      open ? open(this, QStringLiteral("Načíst adresy z CSV"),
                  fDocument.isEmpty() ? QDir::homePath() : QFileInfo(fDocument).absolutePath(),
                  QStringLiteral("Tabulka CSV (*.csv *.txt);;Všechny soubory (*)"))
           : QString();
  if (file.isEmpty()) return;
  TAddressList list;
  try {
    list = ReadAddressFile(file);
  } catch (const TAddressListError& e) {
    // A file that cannot be read leaves the window's list untouched.
    EditorWarning(e.Message());
    return;
  }
  // Imported addresses join those already typed.
  std::vector<TPostalAddress> all = fAddresses;
  all.insert(all.end(), list.Addresses.begin(), list.Addresses.end());
  eAdresy->setPlainText(AddressListText(all));
  ListChanged();
  StoreList();
}

void TfObalky::bDeleteListClick() {
  // With no addresses and no list file there is nothing to delete, so the method returns without
  // asking.
  if (fAddresses.empty() && (fDocument.isEmpty() || !QFileInfo::exists(AddressFileOf(fDocument))))
    return;
  if (!EditorYesNo(QStringLiteral("Opravdu chcete smazat seznam adres tohoto parte?\r\n\r\n"
                                  "Adresy se odstraní z okna i ze souboru vedle parte.")))
    return;
  // If the file cannot be deleted, the window keeps its list, so what is shown still matches the
  // file.
  if (!fDocument.isEmpty() && !DeleteAddressFile(AddressFileOf(fDocument))) {
    EditorWarning(QStringLiteral("Soubor se seznamem adres %1 se nepodařilo smazat.")
                      .arg(QDir::toNativeSeparators(AddressFileOf(fDocument))));
    return;
  }
  eAdresy->clear();
  ListChanged();
  // Clearing the text marked the list dirty. Resetting the flag after ListChanged keeps hiding the
  // window from writing an empty list file back.
  fListDirty = false;
}

void TfObalky::bSenderFromValuesClick() {
  const QString name = fSource.OrdererName ? fSource.OrdererName().trimmed() : QString();
  const QString address = fSource.OrdererAddress ? fSource.OrdererAddress().trimmed() : QString();
  // With neither value filled in, the sender text is left unchanged.
  if (name.isEmpty() && address.isEmpty()) {
    EditorWarning(QStringLiteral("Jméno a adresa objednavatele nejsou vyplněny "
                                 "(krok Závěr, údaje objednavatele)."));
    return;
  }
  QStringList lines;
  // The name becomes the first line, and the address is split into lines by SenderLines below it;
  // the result replaces the whole sender text.
  if (!name.isEmpty()) lines << name;
  lines << SenderLines(address);
  eSender->setPlainText(lines.join(u'\n'));
}

void TfObalky::PreparePrinter(QPrinter& aPrinter) const {
  const TMailing mailing = Mailing();
  const QSizeF page = MailingPageSizeMm(mailing);
  // The page size is given upright, with the shorter side as width, and the orientation turns it.
  // For example, a page of 220 by 110 mm becomes a 110 by 220 size printed in landscape.
  // FuzzyMatch lets Qt use a standard size that is close to it.
  const QSizeF upright(std::min(page.width(), page.height()),
                       std::max(page.width(), page.height()));
  aPrinter.setPageSize(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
  aPrinter.setPageOrientation(page.width() > page.height() ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
  // A full page with zero margins puts the drawing origin at the paper's corner, which the
  // per-page scale in bPrintClick relies on.
  aPrinter.setFullPage(true);
  aPrinter.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  aPrinter.setDocName(mailing.Kind == TMailingKind::Labels ? QStringLiteral("Adresní štítky")
                                                           : QStringLiteral("Obálky"));
}

void TfObalky::bPrintClick() {
  // Parsing first means text typed just before printing is included. The list is stored before the
  // print dialog, so it is written even when printing is cancelled.
  ListChanged();
  const TMailing mailing = Mailing();
  const int pages = MailingPageCount(mailing);
  if (pages == 0) {
    EditorWarning(QStringLiteral("Seznam adres je prázdný."));
    return;
  }
  StoreList();
  try {
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    printer.setFromTo(1, pages);
    bool confirmed;
    // A set FOnPrintDialog hook takes the place of the print dialog and decides whether to print.
    if (FOnPrintDialog) {
      confirmed = FOnPrintDialog(printer);
    } else {
      QPrintDialog dialog(&printer, this);
      dialog.setMinMax(1, pages);
      confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (!confirmed) return;
    const TWaitCursor wait;
    QPainter painter;
    if (!painter.begin(&printer)) {
      EditorWarning(QStringLiteral("Tisk se nepodařilo zahájit. Zkontrolujte tiskárnu."));
      return;
    }
    // Because the page is full, paperRect covers the whole sheet in device pixels, and it is the
    // target of the page's units.
    const QSizeF device = printer.paperRect(QPrinter::DevicePixel).size();
    const QSizeF page = MailingPageSizeMm(mailing) * kMailingUnitsPerMm;
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    // A from or to page of 0 means no range was chosen. The end is capped at the page count, so a
    // range of 2 to 9 over four pages prints pages 2, 3 and 4.
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), pages) : pages;
    for (int p = from; p <= to; ++p) {
      // A new sheet is started before every page except the first, so no blank sheet is left at
      // the end.
      if (p > from) printer.newPage();
      // save and restore keep the scale from compounding from one page to the next. x and y are
      // scaled separately from device pixels to page units.
      painter.save();
      painter.scale(device.width() / page.width(), device.height() / page.height());
      DrawMailingPage(painter, mailing, p - 1);
      painter.restore();
    }
    painter.end();
  } catch (...) {
    DebugLogCurrentException(u"Obalky.bPrintClick.EXCEPTION");
    EditorWarning(QStringLiteral("Tisk se nepodařil."));
  }
}

void TfObalky::bSavePdfClick() {
  // As in printing, pending text is parsed and the list is stored before the PDF is saved.
  ListChanged();
  const TMailing mailing = Mailing();
  if (MailingPageCount(mailing) == 0) {
    EditorWarning(QStringLiteral("Seznam adres je prázdný."));
    return;
  }
  StoreList();
  const QString folder = fSource.ExportFolder ? fSource.ExportFolder() : QString();
  const QString name = fSource.DeceasedName ? fSource.DeceasedName() : QString();
  const QString kind =
      mailing.Kind == TMailingKind::Labels ? QStringLiteral("stitky") : QStringLiteral("obalky");
  QString proposal = ExportJpegFileName(QDate::currentDate(), name);
  // The last four characters of the proposed name are cut off and replaced by "-stitky.pdf" or
  // "-obalky.pdf".
  proposal = proposal.left(proposal.size() - 4) + u'-' + kind + QStringLiteral(".pdf");
  // The export folder is created first so the dialog can open in it.
  if (!folder.isEmpty()) ForceFolders(folder);
  QString file = EditorSaveFile(this, QStringLiteral("Uložit PDF"), QDir(folder).filePath(proposal),
                                QStringLiteral("Dokument PDF (*.pdf)"));
  if (file.isEmpty()) return;
  // The overwrite question comes after the extension is added, because the added ".pdf" can name a
  // file that the dialog did not check.
  if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
  if (QFileInfo::exists(file) && !EditorYesNo(QStringLiteral("Chcete přepsat existující soubor?")))
    return;
  try {
    const TWaitCursor wait;
    ExportMailingPdf(mailing, file,
                     mailing.Kind == TMailingKind::Labels ? QStringLiteral("Adresní štítky")
                                                          : QStringLiteral("Obálky"));
  } catch (...) {
    DebugLogCurrentException(u"Obalky.bSavePdfClick.EXCEPTION");
    EditorWarning(QStringLiteral("Dokument PDF se nepodařilo uložit."));
  }
}
