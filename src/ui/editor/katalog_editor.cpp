/*
 * Edits a catalogue of notice pages inside the notice form. It shows a strip of page tabs above
 * the work area, a settings panel with the catalogue's fields and a page grid, and commands to
 * create, open, save, recover, print and generate catalogues. The constructor plugs hooks and a
 * close check into the form's document commands, so the form can ask whether a catalogue is open,
 * have the edited page stored, and get autosave content. Choosing a tab first writes the page
 * being edited back into the catalogue (StorePage), then loads the chosen page's temporary copy
 * into the form; fKatalogCurrentFileName names that copy and is empty on the settings tab. Every
 * catalogue change reaches KatalogChanged through OnChange, which compares a SHA-1 fingerprint
 * with the one taken at the last save to set fUnsaved, then refreshes the strip, caption, buttons
 * and values; fFilling mutes the field and grid signals while the code itself writes them.
 */
#include "ui/editor/katalog_editor.h"

#include "base/data_folders.h"
#include "base/date_utils.h"
#include "base/debug_log.h"
#include "document/kaleno_drawer.h"
#include "library/parte_library.h"
#include "library/poem_choices.h"
#include "notice/backups.h"
#include "notice/document_commands.h"
#include "notice/notice_pictures.h"
#include "notice/notice_values.h"
#include "notice/recent_files.h"
#include "notice/saved_notices.h"
#include "ui/catalog/katalog_print_dialog.h"
#include "ui/controls/nice_buttons_panel.h"
#include "ui/controls/nice_label.h"
#include "ui/editor/editor_dialogs.h"
#include "ui/editor/parte_form.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The file-dialog filter shared by opening and saving catalogues: the .katalog files first, then
// any file.
const QString kKatalogFilter = QStringLiteral("Katalog Kaleno (*.katalog);;Všechny soubory (*)");

// A page tab is as wide as its texts need, within these bounds (pixels).
constexpr int kMinPageTab = 110;
// PlaceStripTabs clamps each page tab's text width plus 16 pixels into this range before it shares
// out spare room.
constexpr int kMaxPageTab = 280;

// Gives a catalogue that has no file yet its default name: temp folder, today's date as
// yyyy-MM-dd, then " novykatalog.katalog". If TempFolder throws, the exception is logged and the
// name carries no folder at all.
QString NewKatalogFileName() {
  QString folder;
  try {
    folder = TempFolder();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.NewKatalog.EXCEPTION");
  }
  return folder + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
         QStringLiteral(" novykatalog.katalog");
}

// Example: 1234567 has 7 digits, so the loop inserts at 4 ("1234 567") and then at 1 ("1 234
// 567"). For 999 the loop starts at 0 and inserts nothing.
QString SizeText(qint64 aBytes) {
  // "### ##0": thousands separated by a space.
  QString digits = QString::number(aBytes);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u' ');
  return digits;
}

// Every small button of the strip and panel is made here, parented so that Qt deletes it with its
// parent.
QPushButton* SmallButton(const QString& aCaption, const QString& aHint, QWidget* aParent) {
  auto* b = new QPushButton(aCaption, aParent);
  b->setToolTip(aHint);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

} // namespace

// The strip and panel are built before the hooks are set, because the hooks call UpdateButtons and
// RebuildStrip, which use those widgets. Parenting to the form lets Qt delete the editor together
// with the form.
TKatalogEditor::TKatalogEditor(TfParteForm& aForm, QVBoxLayout* aRoot, QWidget* aWorkArea)
    : QObject(&aForm), fForm(aForm), fWorkArea(aWorkArea) {
  setObjectName(QStringLiteral("katalogEditor"));
  CreateStrip(aRoot);
  CreatePanel(aRoot);
  // The hooks are how the form reaches the catalogue without knowing it: each lambda captures
  // this, so the editor has to live as long as the form's commands.
  TDocumentCommands::THooks& h = fForm.Commands().Hooks;
  h.KatalogOpen = [this] { return IsOpen(); };
  h.OpenKatalog = [this](const QString& aFile) { return OpenKatalog(aFile); };
  h.SaveKatalogPage = [this] {
    StorePage();
    return true;
  };
  // True only while a page, not the settings tab, is loaded in the work area.
  h.KatalogPageOpen = [this] { return IsOpen() && !fKatalogCurrentFileName.isEmpty(); };
  h.KatalogPageReplaced = [this](const QString& aFileName) { PageReplaced(aFileName); };
  h.KatalogPageUndone = [this] { PageUndone(); };
  // The catalogue's question comes before the notice's: asking writes the
  // edited page into the catalogue first, so the page is no longer unsaved.
  fForm.Commands().CloseChecks.push_back(
      {[this] {
         if (!IsOpen()) return false;
         StorePage();
         return fUnsaved;
       },
       QStringLiteral("Katalog.CloseQuery"),
       QStringLiteral("Katalog není uložený, chcete změny uložit?"),
       [this] { return SaveKatalog(false); }, [this] { fUnsaved = false; }});
  // Autosave gets the catalogue's bytes with the edited page folded in, without touching the open
  // catalogue.
  h.KatalogAutoSave = [this] { return AutoSaveContent(); };
  // An edit of the page being edited is an unsaved change of the catalogue:
  // "Uložit katalog" follows the notice's unsaved state.
  h.StateChanged = [this, before = h.StateChanged] {
    if (before) before();
    if (IsOpen()) UpdateButtons();
  };
  // Recovery loads an autosave file and attaches it under the catalogue's real name, or under a
  // new default name when none is given.
  h.RecoverKatalog = [this](const QString& aAutoSave, const QString& aFile) {
    return RecoverKatalog(aAutoSave, aFile);
  };
  // With no catalogue yet, this hides the strip bar and leaves it empty.
  RebuildStrip();
}

// fKatalog is destroyed only after this body runs; clearing OnChange first stops the catalogue
// from calling KatalogChanged on an editor that is being torn down.
TKatalogEditor::~TKatalogEditor() {
  if (fKatalog) fKatalog->OnChange = nullptr;
}

// Translation lookups go through the form, which returns aDefault where it has no text for aKey.
QString TKatalogEditor::T(const QString& aKey, const QString& aDefault) const {
  return fForm.T(aKey, aDefault);
}

QWidget* TKatalogEditor::Strip() const {
  return fStripBar;
}

// -- widgets --

void TKatalogEditor::CreateStrip(QVBoxLayout* aRoot) {
  // The strip bar holds a sideways-scrolling row of tabs followed by the catalogue buttons. It is
  // parented to the form and is inserted into the root layout at the end.
  fStripBar = new QWidget(&fForm);
  fStripBar->setObjectName(QStringLiteral("panKatalogTabs"));
  auto* row = new QHBoxLayout(fStripBar);
  row->setContentsMargins(2, 2, 2, 2);
  // The tabs lie in one row as wide as they need; the row scrolls sideways.
  fStripScroll = new QScrollArea(fStripBar);
  fStripScroll->setObjectName(QStringLiteral("KatalogTabsScroll"));
  fStripScroll->setFrameShape(QFrame::NoFrame);
  // The tab panel is not resized to the viewport: PlaceStripTabs gives it a fixed width, which may
  // be wider than the view, and the scroll area then scrolls.
  fStripScroll->setWidgetResizable(false);
  fStripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fStripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  fStrip = new TNiceButtonsPanel;
  fStrip->setObjectName(QStringLiteral("KatalogTabs"));
  fStrip->SetOptions(boDisplaySecond);
  fStrip->HtmlHint = false;
  fStrip->ButtonFlat = true;
  // Two text lines high, plus 14 pixels of margin, because boDisplaySecond shows a second line
  // below each caption.
  fStrip->setFixedHeight(fStrip->fontMetrics().height() * 2 + 14);
  fStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fStripScroll->setWidget(fStrip);
  // The scroll area also reserves room for the horizontal scroll bar, so the bar never covers the
  // tabs when it appears.
  fStripScroll->setFixedHeight(fStrip->height() +
                               fStripScroll->horizontalScrollBar()->sizeHint().height());
  // A viewport resize changes the room the tabs share; eventFilter re-places them then.
  fStripScroll->viewport()->installEventFilter(this);
  // A tab too narrow for its caption keeps the caption's start, "[12] ...",
  // rather than a middle cut off on both sides.
  fStrip->OnGetAlignment = [this](QObject*, PNButton aButton, Qt::Alignment& aAlign) {
    if (!aButton->DefaultData) return;
    const int room = aButton->Rect.width() - 8;
    const QFontMetrics& fm = fStrip->fontMetrics();
    if (fm.horizontalAdvance(aButton->DefaultData->Caption) > room ||
        QFontMetrics(fStrip->SecondFont).horizontalAdvance(aButton->DefaultData->Second) > room)
      aAlign = Qt::AlignLeft;
  };
  // Tabs that PlaceStripTabs placed take their x and width from fStripPlaces and keep the panel's
  // top and height; any other button keeps the rectangle the panel computed.
  fStrip->OnButtonCalcRect = [this](QObject*, PNButton aButton, QRect& aRect) {
    const auto place = fStripPlaces.constFind(aButton->Id);
    if (place != fStripPlaces.constEnd())
      aRect.setRect(place->first, aRect.top(), place->second, aRect.height());
  };
  // A hidden tab clicked from the strip is made visible. The tab is marked pressed and the strip
  // rebuilt right away so the press shows before the page loads.
  fStrip->OnButtonClick = [this](QObject*, PNButton b) {
    const int id = b->Id;
    if (TKalenoKatalogPage* page = fKatalog ? fKatalog->PageNumber(id) : nullptr)
      page->SetTabVisible(true);
    fPressedId = id;
    RebuildStrip();
    // The click returns first; the page loads afterwards.
    QTimer::singleShot(1, this, [this, id] { ChooseTab(id); });
  };
  row->addWidget(fStripScroll, 1);
  bPages = SmallButton(QStringLiteral("Stránky"),
                       QStringLiteral("Všechny stránky katalogu, i ty se schovanou záložkou"),
                       fStripBar);
  bPages->setObjectName(QStringLiteral("bKatalogPages"));
  // The menu is refilled each time it opens, so it always lists the catalogue's current pages,
  // including those whose tab is hidden.
  fPagesMenu = new QMenu(bPages);
  fPagesMenu->setObjectName(QStringLiteral("KatalogPagesMenu"));
  connect(fPagesMenu, &QMenu::aboutToShow, this, [this] { FillPagesMenu(); });
  bPages->setMenu(fPagesMenu);
  row->addWidget(bPages);
  bSaveKatalog = SmallButton(QStringLiteral("Uložit katalog"),
                             QStringLiteral("Uloží katalog (Ctrl+Alt+S)"), fStripBar);
  bSaveKatalog->setObjectName(QStringLiteral("bSaveKatalog"));
  bZeVzoru = SmallButton(QStringLiteral("Ze vzoru"), QStringLiteral("Vloží další stránku ze vzoru"),
                         fStripBar);
  bTiskKatalogu =
      SmallButton(QStringLiteral("Tisk katalogu"),
                  QStringLiteral("Vytiskne katalog nebo jeho vybrané stránky"), fStripBar);
  bObsahKatalogu = SmallButton(QStringLiteral("Obsah katalogu"),
                               QStringLiteral("Nastavení katalogu"), fStripBar);
  for (QPushButton* b : {bSaveKatalog, bZeVzoru, bTiskKatalogu, bObsahKatalogu}) row->addWidget(b);
  connect(bSaveKatalog, &QPushButton::clicked, this, [this] { SaveKatalog(false); });
  // EditorChooseSample returns an empty name when the user cancels; then nothing is added.
  connect(bZeVzoru, &QPushButton::clicked, this, [this] {
    const QString file =
        EditorChooseSample(&fForm, QStringLiteral("Ze vzoru"), fForm.Settings().ePathVzory,
                           fForm.Settings().ePathTemplate, {});
    if (!file.isEmpty()) AddPagesFromFiles({file});
  });
  // kSettingsTabId is the id of the "Nastavení katalogu" tab, so this button does the same as
  // clicking that tab.
  connect(bObsahKatalogu, &QPushButton::clicked, this, [this] { ChooseTab(kSettingsTabId); });
  connect(bTiskKatalogu, &QPushButton::clicked, this, [this] { PrintKatalog(); });
  // Placed second in the root layout, just under whatever holds position 0.
  aRoot->insertWidget(1, fStripBar);
}

// Builds the settings panel: a clickable title, the catalogue's fields, a field for the selected
// page's caption, the page grid, a row of page buttons and a content label. The panel starts
// hidden next to the work area.
void TKatalogEditor::CreatePanel(QVBoxLayout* aRoot) {
  fPanel = new QWidget(&fForm);
  fPanel->setObjectName(QStringLiteral("panKatalog"));
  auto* col = new QVBoxLayout(fPanel);
  lbKatalog = new TNiceLabel(fPanel);
  lbKatalog->setToolTip(QStringLiteral("Kliknutím katalog uložíte"));
  // Clicking the title saves with a file dialog, but only when there is something unsaved.
  lbKatalog->OnClick = [this] {
    if (fUnsaved) SaveKatalog(true);
  };
  col->addWidget(lbKatalog);

  auto* form = new QFormLayout();
  eKatalogCaption = new QLineEdit(fPanel);
  eKatalogVerze = new QLineEdit(fPanel);
  eKatalogAuthor = new QLineEdit(fPanel);
  eKatalogPopis = new QPlainTextEdit(fPanel);
  eKatalogPopis->setMaximumHeight(80);
  form->addRow(QStringLiteral("Název katalogu"), eKatalogCaption);
  form->addRow(QStringLiteral("Verze katalogu"), eKatalogVerze);
  form->addRow(QStringLiteral("Autor"), eKatalogAuthor);
  form->addRow(QStringLiteral("Popis"), eKatalogPopis);
  col->addLayout(form);
  // Turns a pointer to a TKalenoKatalog setter into a slot. The slot does nothing while fFilling
  // is set, or when no catalogue is open, so filling the fields from the catalogue never writes
  // them back.
  auto edited = [this](auto aSetter) {
    return [this, aSetter](const QString& aText) {
      if (fFilling || !fKatalog) return;
      (fKatalog.get()->*aSetter)(aText);
    };
  };
  connect(eKatalogCaption, &QLineEdit::textEdited, this, edited(&TKalenoKatalog::SetCaption));
  connect(eKatalogVerze, &QLineEdit::textEdited, this, edited(&TKalenoKatalog::SetVersion));
  connect(eKatalogAuthor, &QLineEdit::textEdited, this, edited(&TKalenoKatalog::SetAuthor));
  // textChanged also fires on setPlainText, which makes the fFilling guard essential here and not
  // just a precaution.
  connect(eKatalogPopis, &QPlainTextEdit::textChanged, this, [this] {
    if (!fFilling && fKatalog) fKatalog->SetPopis(eKatalogPopis->toPlainText());
  });

  lbKatalogPageCaption = new TNiceLabel(fPanel);
  lbKatalogPageCaption->setToolTip(QStringLiteral("Kliknutím vložíte další stránku ze vzoru"));
  lbKatalogPageCaption->OnClick = [this] { bZeVzoru->click(); };
  col->addWidget(lbKatalogPageCaption);
  eKatalogPageCaption = new QLineEdit(fPanel);
  eKatalogPageCaption->setPlaceholderText(QStringLiteral("Název stránky"));
  col->addWidget(eKatalogPageCaption);
  // The caption is written into the catalogue item and copied into grid column 1. fFilling stays
  // set during the copy so the grid's itemChanged handler does not set the same caption a second
  // time.
  connect(eKatalogPageCaption, &QLineEdit::textEdited, this, [this](const QString& aText) {
    const int row = SelectedRow();
    if (!fKatalog || row < 0) return;
    if (TKalenoKatalogItem* item = fKatalog->Item(row)) item->SetCaption(aText);
    fFilling = true;
    if (QTableWidgetItem* cell = gridPages->item(row, 1)) cell->setText(aText);
    fFilling = false;
  });

  // Three columns: the row number and the size are read-only, and the caption in column 1 can be
  // edited in place.
  gridPages = new QTableWidget(0, 3, fPanel);
  gridPages->setObjectName(QStringLiteral("gridPages"));
  gridPages->setHorizontalHeaderLabels(
      {QStringLiteral("Stránka"), QStringLiteral("Nadpis"), QStringLiteral("Velikost")});
  gridPages->verticalHeader()->hide();
  gridPages->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridPages->setSelectionMode(QAbstractItemView::SingleSelection);
  gridPages->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  gridPages->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
  col->addWidget(gridPages, 1);
  connect(gridPages, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // Only caption-column edits made by the user reach the catalogue; cells that FillGrid writes
  // arrive while fFilling is set.
  connect(gridPages, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* aCell) {
    if (fFilling || !fKatalog || aCell->column() != 1) return;
    if (TKalenoKatalogItem* item = fKatalog->Item(aCell->row())) item->SetCaption(aCell->text());
    UpdateButtons();
  });
  // A double click on the caption column opens the cell editor, so only the number and size
  // columns open the page. Tab ids are item index + 1, the same numbering RebuildStrip uses.
  connect(gridPages, &QTableWidget::cellDoubleClicked, this, [this](int aRow, int aColumn) {
    if (aColumn == 1 || !fKatalog) return;
    if (TKalenoKatalogItem* item = fKatalog->Item(aRow); item && item->IsPage()) {
      item->SetTabVisible(true);
      fPressedId = aRow + 1;
      ChooseTab(aRow + 1);
    }
  });
  // Lets eventFilter catch Delete and Space on the grid.
  gridPages->installEventFilter(this);

  auto* buttons = new QHBoxLayout();
  bUp =
      SmallButton(QStringLiteral("↑"), QStringLiteral("Posune stránku o jedno místo výš"), fPanel);
  bDown =
      SmallButton(QStringLiteral("↓"), QStringLiteral("Posune stránku o jedno místo níž"), fPanel);
  bAdd =
      SmallButton(QStringLiteral("+"), QStringLiteral("Vložíte novou stránku z nabídky"), fPanel);
  bAddMany = SmallButton(QStringLiteral("+++"),
                         QStringLiteral("Vložíte nové stránky z nabídky hromadně"), fPanel);
  bAddOpen = SmallButton(QStringLiteral("+ otevřené parte"),
                         QStringLiteral("Vloží otevřené parte jako novou stránku"), fPanel);
  bDelete = SmallButton(QStringLiteral("del"), QStringLiteral("Ctrl+DEL"), fPanel);
  bToggleTab = SmallButton(QStringLiteral("zobraz"), QStringLiteral("SPACE"), fPanel);
  bAllTabs = SmallButton(QStringLiteral("vše"), QStringLiteral("Zobrazí všechny záložky"), fPanel);
  bNoTabs = SmallButton(QStringLiteral("žádná"), QStringLiteral("Schová všechny záložky"), fPanel);
  bGenerate =
      SmallButton(QStringLiteral("vytvoř"),
                  QStringLiteral("Vytvoří stránky katalogu z básní nebo z manuálu"), fPanel);
  {
    auto* menu = new QMenu(bGenerate);
    menu->addAction(QStringLiteral("Generovat básně"), this,
                    [this] { GenerateKatalog(TKatalogGenSource::Poems); });
    menu->addAction(QStringLiteral("Generovat manuál"), this,
                    [this] { GenerateKatalog(TKatalogGenSource::Manual); });
    bGenerate->setMenu(menu);
  }
  for (QPushButton* b :
       {bUp, bDown, bAdd, bAddMany, bAddOpen, bDelete, bToggleTab, bAllTabs, bNoTabs, bGenerate})
    buttons->addWidget(b);
  buttons->addStretch(1);
  col->addLayout(buttons);
  connect(bUp, &QPushButton::clicked, this, [this] { MovePage(-1); });
  connect(bDown, &QPushButton::clicked, this, [this] { MovePage(1); });
  connect(bAdd, &QPushButton::clicked, this, [this] { bZeVzoru->click(); });
  // The bulk chooser may be unset; the button then does nothing.
  connect(bAddMany, &QPushButton::clicked, this, [this] {
    // The bulk add chooses several files at once; a single-file chooser
    // added only one page.
    const auto& open = EditorDialogs().OpenFiles;
    if (!open) return;
    const QStringList files =
        open(&fForm, QStringLiteral("Vložit stránky"), fForm.Settings().ePathParte,
             QStringLiteral("Soubor Kaleno (*.kaleno);;Všechny soubory (*)"));
    if (!files.isEmpty()) AddPagesFromFiles(files);
  });
  connect(bAddOpen, &QPushButton::clicked, this, [this] { AddPageFromOpenNotice(); });
  connect(bDelete, &QPushButton::clicked, this, [this] { DeleteSelectedPage(true); });
  // The grid is refilled because a visible tab shows as bold text, and the row is selected again
  // afterwards.
  connect(bToggleTab, &QPushButton::clicked, this, [this] {
    const int row = SelectedRow();
    if (TKalenoKatalogItem* item = fKatalog ? fKatalog->Item(row) : nullptr) {
      item->SetTabVisible(!item->TabVisible());
      FillGrid();
      SelectRow(row);
    }
  });
  connect(bAllTabs, &QPushButton::clicked, this, [this] { SetAllTabs(true); });
  connect(bNoTabs, &QPushButton::clicked, this, [this] { SetAllTabs(false); });

  lbKatalogObsah = new TNiceLabel(fPanel);
  lbKatalogObsah->SetCaption(QStringLiteral("Obsah katalogu"));
  lbKatalogObsah->setToolTip(QStringLiteral("Kliknutím zobrazíte náhled katalogu před tiskem"));
  lbKatalogObsah->OnClick = [this] { PrintKatalog(); };
  col->addWidget(lbKatalogObsah);
  // Inserted right after the work area, and hidden: ShowPanel shows either the panel or the work
  // area, never both.
  aRoot->insertWidget(aRoot->indexOf(fWorkArea) + 1, fPanel, 1);
  fPanel->hide();
}

// Repositions the strip tabs when the viewport is resized, and turns Delete and Space on the grid
// into delete-with-question and show/hide-tab. Returning true consumes the key.
bool TKatalogEditor::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (fStripScroll && aWatched == fStripScroll->viewport() && aEvent->type() == QEvent::Resize &&
      fKatalog) {
    PlaceStripTabs();
    fStrip->Rebuild();
  }
  // While a caption is edited in place the keys go to the cell's editor.
  if (aWatched == gridPages && aEvent->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(aEvent);
    if (key->key() == Qt::Key_Delete) {
      DeleteSelectedPage(true);
      return true;
    }
    if (key->key() == Qt::Key_Space) {
      bToggleTab->click();
      return true;
    }
  }
  return QObject::eventFilter(aWatched, aEvent);
}

// -- state --

QByteArray TKatalogEditor::Fingerprint() const {
  return fKatalog ? QCryptographicHash::hash(fKatalog->SaveToBytes(), QCryptographicHash::Sha1)
                  : QByteArray();
}

// Called after loading, attaching or saving: the current bytes become the saved state.
void TKatalogEditor::MarkSaved() {
  fKatalogLastHash = Fingerprint();
  fUnsaved = false;
  UpdateButtons();
}

// The hash is only computed while the catalogue still counts as saved. Once fUnsaved is set it
// stays set until MarkSaved or the close check's discard, even if the bytes return to the saved
// ones. Any unsaved change schedules an autosave through the form.
void TKatalogEditor::KatalogChanged() {
  if (!fUnsaved && Fingerprint() != fKatalogLastHash) fUnsaved = true;
  if (fUnsaved) fForm.AutoSaveLater();
  RebuildStrip();
  UpdateCaption();
  UpdateButtons();
  ApplyKatalogValues();
}

// Takes ownership of aKatalog, which must not be null since OnChange is set on it. MarkSaved makes
// the freshly attached content the saved state, so callers that want it unsaved must set fUnsaved
// afterwards.
void TKatalogEditor::Attach(std::unique_ptr<TKalenoKatalog> aKatalog) {
  fKatalog = std::move(aKatalog);
  fKatalogCurrentFileName.clear();
  fKatalog->OnChange = [this] { KatalogChanged(); };
  fPressedId = kSettingsTabId;
  MarkSaved();
  ShowSettings();
}

// True when a page is loaded and the form reports its document modified; this keeps "Uložit
// katalog" enabled before the page has been stored.
bool TKatalogEditor::PageEdited() const {
  return fKatalog && !fKatalogCurrentFileName.isEmpty() && fForm.Commands().Modified();
}

// Returns 0 on the settings tab, or when no page owns the current temporary copy.
int TKatalogEditor::CurrentPageNumber() const {
  if (!fKatalog || fKatalogCurrentFileName.isEmpty()) return 0;
  TKalenoKatalogPage* page = fKatalog->FindPageByCopy(fKatalogCurrentFileName);
  return page ? page->GetPageNumber() : 0;
}

// -- commands --

bool TKatalogEditor::NewKatalog() {
  if (!fForm.CloseQuery()) return false;
  auto k = std::make_unique<TKalenoKatalog>(NewKatalogFileName());
  k->SetCaption(QStringLiteral("Nový katalog"));
  k->SetChanged(false);
  fHasFile = false;
  Attach(std::move(k));
  return true;
}

// Returns false when no file dialog is available, when the user cancels, or when loading fails.
bool TKatalogEditor::OpenKatalogDialog() {
  const auto& open = EditorDialogs().OpenFile;
  if (!open) return false;
  const QString file = open(&fForm, QStringLiteral("Načíst katalog ze souboru"),
                            fForm.Settings().ePathKatalogy, kKatalogFilter);
  return !file.trimmed().isEmpty() && OpenKatalog(file);
}

// The close question comes only after a successful load, so a file that cannot be read never asks
// the user to save or drop the open work.
bool TKatalogEditor::OpenKatalog(const QString& aFileName) {
  // Read whole into a catalogue of its own first: a damaged file changes nothing.
  auto k = std::make_unique<TKalenoKatalog>();
  if (!k->LoadFromFile(aFileName)) {
    EditorWarning(
        T(QStringLiteral("Katalog.LoadFailed"), QStringLiteral("Katalog se nepodařilo načíst!")) +
        QStringLiteral("\n\n") + QFileInfo(aFileName).fileName() + QStringLiteral("\n") +
        k->LastError());
    return false;
  }
  if (!fForm.CloseQuery()) return false;
  fHasFile = true;
  AddRecentFile(aFileName);
  Attach(std::move(k));
  return true;
}

// StorePage runs first so the page being edited goes into the file. The dialog is shown for a
// catalogue without a file, or when bAlwaysAsk is set. Returns false on a cancel, a refused
// overwrite, or a failed write.
bool TKatalogEditor::SaveKatalog(bool bAlwaysAsk) {
  if (!fKatalog) return false;
  StorePage();
  QString file = fKatalog->FileName();
  if (!fHasFile || bAlwaysAsk) {
    const auto& save = EditorDialogs().SaveFile;
    if (!save) return false;
    // Example: a blank caption proposes "Nový Katalog.katalog" in the catalogue folder; otherwise
    // the trimmed caption passes through FileNamePart.
    const QString caption = fKatalog->Caption().trimmed().isEmpty() ? QStringLiteral("Nový Katalog")
                                                                    : fKatalog->Caption().trimmed();
    file = save(&fForm, QStringLiteral("Uložit katalog"),
                QDir(fForm.Settings().ePathKatalogy)
                    .filePath(FileNamePart(caption) + QStringLiteral(".katalog")),
                kKatalogFilter);
    if (file.trimmed().isEmpty()) return false;
    // Example: an answer of "jaro" becomes "jaro.katalog", while "JARO.KATALOG" is kept as it is,
    // since the check ignores case. The overwrite question is asked about the final name.
    if (!file.endsWith(QStringLiteral(".katalog"), Qt::CaseInsensitive))
      file += QStringLiteral(".katalog");
    if (QFileInfo::exists(file) &&
        !EditorYesNo(T(QStringLiteral("Katalog.Replace"),
                       QStringLiteral("Opravdu chcete přepsat katalog %1?"))
                         .arg(QFileInfo(file).fileName())))
      return false;
  }
  // A backup of the existing file is made before it is overwritten; a failed backup is only logged
  // and does not stop the save.
  try {
    MakeBackupCopy(file, TempFolder(), QDateTime::currentDateTime());
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.SaveKatalog.EXCEPTION");
  }
  if (!fKatalog->SaveToFile(file)) {
    EditorWarning(fKatalog->LastError());
    return false;
  }
  fHasFile = true;
  AddRecentFile(file);
  MarkSaved();
  RebuildStrip();
  FillFields();
  UpdateCaption();
  return true;
}

// Returns the catalogue's bytes and file name for autosave, or an empty result when nothing is
// open. When a page is loaded and modified, its current document is written into a second
// catalogue loaded from those bytes, and that copy's bytes are returned instead.
TKatalogAutoSave TKatalogEditor::AutoSaveContent() {
  if (!fKatalog) return {};
  TKatalogAutoSave result{fKatalog->SaveToBytes(), fKatalog->FileName()};
  TDocumentCommands& docs = fForm.Commands();
  TKalenoKatalogPage* page = fKatalog->FindPageByCopy(fKatalogCurrentFileName);
  if (!page || !docs.Modified()) return result;
  // The edited page goes into a copy of the catalogue: the open one, its
  // unsaved state and the page's temporary file stay as they are.
  TKalenoKatalog copy;
  // The copy shares the temporary folder, and if it fails to load, the bytes without the page's
  // latest edits are returned.
  copy.SetTempFolder(fKatalog->TempFolder());
  if (!copy.LoadFromBytes(result.Bytes)) return result;
  if (TKalenoKatalogPage* same = copy.PageNumber(page->GetPageNumber())) {
    // Self-contained bytes carry the page's pictures; when they come back empty, the plain
    // document bytes are used.
    QByteArray bytes = docs.SelfContainedBytes(PagePictures());
    if (bytes.isEmpty()) bytes = docs.DocumentBytes(true);
    same->SetPageData(bytes);
    result.Bytes = copy.SaveToBytes();
  }
  return result;
}

// Same order as OpenKatalog: load the autosave first, then ask about closing. fHasFile is true
// only when the catalogue's own file name is known, so otherwise the first save asks for a name.
bool TKatalogEditor::RecoverKatalog(const QString& aAutoSaveFile, const QString& aKatalogFile) {
  auto k = std::make_unique<TKalenoKatalog>();
  if (!k->LoadFromFile(aAutoSaveFile)) {
    EditorWarning(
        T(QStringLiteral("Katalog.LoadFailed"), QStringLiteral("Katalog se nepodařilo načíst!")) +
        QStringLiteral("\n\n") + QFileInfo(aAutoSaveFile).fileName() + QStringLiteral("\n") +
        k->LastError());
    return false;
  }
  if (!fForm.CloseQuery()) return false;
  QString file = aKatalogFile;
  if (file.isEmpty()) {
    try {
      file = TempFolder();
    } catch (...) {
      DebugLogCurrentException(u"ParteForm.RecoverKatalog.EXCEPTION");
    }
    file += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
            QStringLiteral(" novykatalog.katalog");
  }
  k->SetFileName(file);
  fHasFile = !aKatalogFile.isEmpty();
  // Attach marks the content saved, so the flag has to be set after it, not before.
  Attach(std::move(k));
  // The recovered work is in no file yet.
  fUnsaved = true;
  UpdateButtons();
  UpdateCaption();
  return true;
}

// Refuses when nothing is open or the user cancels the close question. OnChange is cleared before
// reset so destroying the catalogue cannot call back into KatalogChanged.
bool TKatalogEditor::CloseKatalog() {
  if (!fKatalog) return false;
  if (!fForm.CloseQuery()) return false;
  fKatalog->OnChange = nullptr;
  fKatalog.reset();
  fKatalogCurrentFileName.clear();
  // The undo-state records refer to the page of the closed catalogue.
  fPageSources.clear();
  fUnsaved = false;
  // std::nullopt removes the catalogue's values from the form's values.
  fForm.Values().SetKatalog(std::nullopt);
  ShowPanel(false);
  RebuildStrip();
  // The page shown last belongs to the closed catalogue.
  fForm.Commands().SetModified(false);
  fForm.Commands().NewDocument();
  // The work area was hidden on the settings tab: the new sheet is fitted
  // to it again, or the view stays zoomed into an empty corner.
  fForm.PageTarget(nullptr);
  // Actions are held as pointers that may have become null, hence the check.
  for (const auto& a : fOpenOnlyActions)
    if (a) a->setEnabled(false);
  return true;
}

// The predicate is handed to every self-contained page write, deciding per picture name whether
// that picture is stored inside the page.
std::function<bool(const QString&)> TKatalogEditor::PagePictures() {
  // A catalogue is handed on whole: its pages carry the pictures they use,
  // all but the bundled ones every installation has.
  return [this](const QString& aImageName) {
    return DocumentCarriesPicture(*fForm.Painter(), fForm.PictureFiles(), aImageName);
  };
}

bool TKatalogEditor::WritePageCopy(const QString& aFileName) {
  return fForm.Commands().SaveSelfContainedCopy(aFileName, PagePictures());
}

// Does nothing on the settings tab or when no page owns the current copy. If the form's document
// is modified, it is first written to the copy, and a failed write leaves the form modified and
// the page unchanged. Then the copy's bytes become the page's data.
void TKatalogEditor::StorePage() {
  if (!fKatalog || fKatalogCurrentFileName.isEmpty()) return;
  TKalenoKatalogPage* page = fKatalog->FindPageByCopy(fKatalogCurrentFileName);
  if (!page) return;
  TDocumentCommands& docs = fForm.Commands();
  // Written as a copy: the page's temporary file is no file of the user's, so
  // it is neither announced in the status line nor added to the recent files.
  if (docs.Modified()) {
    if (!WritePageCopy(fKatalogCurrentFileName)) return;
    docs.SetModified(false);
  }
  QFile file(fKatalogCurrentFileName);
  // A copy that cannot be opened, or that is read as empty, never wipes the page's stored data.
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  // Compared exactly: an edit that only changes letter case is an edit too.
  if (!bytes.isEmpty() && bytes != page->PageData()) page->SetPageData(bytes);
}

// Runs when the form's document is replaced by another file while a page is being edited.
// fPageSources maps undo-state hashes to the page caption and source file valid at that state, so
// PageUndone can restore the tab's text when the replacement is undone.
void TKatalogEditor::PageReplaced(const QString& aFileName) {
  TKalenoKatalogPage* page = fKatalog ? fKatalog->FindPageByCopy(fKatalogCurrentFileName) : nullptr;
  if (!page) return;
  const TUndoStates& undo = fForm.Commands().UndoStates();
  const TPageSource before{page->Caption(), page->PageOriginalFileName()};
  // The state before the replacement is the one just before the new one
  // (none when the opened document changed nothing).
  if (undo.Index() > 0) {
    const QByteArray previous = undo.HashAt(undo.Index() - 1);
    // A state that already has a record keeps it, so an earlier replacement's record is not
    // overwritten.
    if (!fPageSources.contains(previous)) fPageSources.insert(previous, before);
  }
  // The tab names the sample the page now shows, unless the user named the page.
  TPageSource after{before.Caption, QFileInfo(aFileName).fileName()};
  // Example: a page showing "vzor1.kaleno" with caption "vzor1" (or blank), replaced by
  // "vzor2.kaleno", gets caption "vzor2"; a caption such as "Úvod" stays.
  const QString sourceName = QFileInfo(before.OriginalFileName).completeBaseName();
  if (before.Caption.trimmed().isEmpty() || before.Caption == sourceName)
    after.Caption = QFileInfo(aFileName).completeBaseName();
  fPageSources.insert(undo.HashAt(undo.Index()), after);
  ShowPageSource(*page, after);
  // Stores the replaced content into the catalogue right away.
  StorePage();
}

// Does nothing without records. If no state from the current index back to 0 is recorded, the
// page's caption and source stay as they are.
void TKatalogEditor::PageUndone() {
  TKalenoKatalogPage* page = fKatalog ? fKatalog->FindPageByCopy(fKatalogCurrentFileName) : nullptr;
  if (!page || fPageSources.isEmpty()) return;
  // The nearest state back in the list that a replacement marked tells
  // where the page's content now comes from.
  const TUndoStates& undo = fForm.Commands().UndoStates();
  for (int i = undo.Index(); i >= 0; --i) {
    const auto at = fPageSources.constFind(undo.HashAt(i));
    if (at == fPageSources.constEnd()) continue;
    ShowPageSource(*page, at.value());
    return;
  }
}

// Returns early when nothing differs, so an undo that lands on the same source causes no catalogue
// change and no value refresh.
void TKatalogEditor::ShowPageSource(TKalenoKatalogPage& aPage, const TPageSource& aSource) {
  if (aPage.Caption() == aSource.Caption &&
      aPage.PageOriginalFileName() == aSource.OriginalFileName)
    return;
  // Each change reaches KatalogChanged: the strip, the top bar and the
  // catalogue's values follow.
  aPage.SetCaption(aSource.Caption);
  aPage.SetPageOriginalFileName(aSource.OriginalFileName);
  fForm.StoreValues();
}

// Switches the work area to tab aId. The page being left is stored before its name is cleared, and
// the source records are dropped because their undo hashes belong to that page. Exceptions are
// logged and not passed on.
void TKatalogEditor::ChooseTab(int aId) {
  if (!fKatalog) return;
  try {
    StorePage();
    fKatalogCurrentFileName.clear();
    fPageSources.clear();
    fPressedId = aId;
    if (aId == kSettingsTabId) {
      ShowSettings();
      return;
    }
    TKalenoKatalogPage* page = fKatalog->PageNumber(aId);
    // An id with no page leaves nothing loaded: the current name is already cleared.
    if (!page) return;
    page->SetTabVisible(true);
    const QString copy = page->GetLocalFileName();
    if (copy.isEmpty()) return;
    // The panel is hidden before loading; see ShowPanel for why the two views are never shown
    // together.
    fPanel->hide();
    // Only a successful load sets the current copy name; after a failure the tab stays unloaded
    // and only the strip and caption are refreshed.
    if (fForm.LoadFromFile(copy, false)) {
      fKatalogCurrentFileName = copy;
      ShowPanel(false);
      ApplyKatalogValues();
      fForm.StoreValues();
    }
    RebuildStrip();
    UpdateCaption();
  } catch (...) {
    DebugLogCurrentException(u"ParteForm.ChooseKatalogTab.EXCEPTION");
  }
}

// Each file, trimmed, becomes a new page with a visible tab. A file that fails to load has its
// page removed again, a warning is shown and the loop stops; pages added before it remain. Returns
// false after any failure, even when some pages were added.
bool TKatalogEditor::AddPagesFromFiles(const QStringList& aFiles) {
  if (!fKatalog) return false;
  StorePage();
  bool ok = true;
  int added = 0;
  for (const QString& raw : aFiles) {
    const QString file = raw.trimmed();
    auto* page = fKatalog->AddPage();
    QString reason;
    if (!page->LoadFromFile(file, &reason)) {
      fKatalog->Delete(fKatalog->IndexOf(page));
      EditorWarning(
          T(QStringLiteral("Katalog.AddFailed"), QStringLiteral("Stránku se nepodařilo vložit!")) +
          QStringLiteral("\n\n") + QFileInfo(file).fileName() + QStringLiteral("\n") + reason);
      ok = false;
      break;
    }
    page->SetTabVisible(true);
    ++added;
  }
  // Opens the last item, taken as id Count(), which is the page just appended, after refilling the
  // grid.
  if (added > 0) {
    const int last = fKatalog->Count();
    fPressedId = last;
    FillGrid();
    ChooseTab(last);
  }
  return ok;
}

// The open notice is written as a self-contained file into the temp folder, added like any chosen
// file, and the temporary file is removed whatever the result. Example: an unnamed notice goes
// through "katalog-parte.kaleno". A failing TempFolder returns false.
bool TKatalogEditor::AddPageFromOpenNotice() {
  if (!fKatalog) return false;
  QString folder;
  try {
    folder = TempFolder();
  } catch (...) {
    return false;
  }
  const QString name = fForm.CurrentFileName().isEmpty()
                           ? QStringLiteral("parte.kaleno")
                           : QFileInfo(fForm.CurrentFileName()).fileName();
  const QString file = folder + QStringLiteral("katalog-") + name;
  if (!WritePageCopy(file)) return false;
  const bool ok = AddPagesFromFiles({file});
  QFile::remove(file);
  return ok;
}

// Needs at least one item. The edited page is stored so the print shows it. The dialog may report
// through open a page number to open afterwards; it is opened only if that page still exists.
bool TKatalogEditor::PrintKatalog() {
  if (!fKatalog || fKatalog->Count() == 0) return false;
  StorePage();
  int open = 0;
  const bool printed =
      TfKatalogPrint::Execute(*fKatalog, fForm.Pictures(), fForm.Library(), &fForm, &open);
  if (open > 0 && fKatalog->PageNumber(open)) ChooseTab(open);
  return printed;
}

// Actions added by an earlier call are found by their object name and deleted, so repeated calls
// never pile them up. Pages are offered only while a page is loaded and the catalogue has at least
// two items; the current page and numbers without a page are skipped.
void TKatalogEditor::FillDesignPages(QMenu* aMenu) {
  const QString kName = QStringLiteral("miDesignFromPage");
  for (QAction* a : aMenu->actions())
    if (a->objectName() == kName) delete a;
  const int current = CurrentPageNumber();
  if (!fKatalog || current <= 0 || fKatalog->Count() < 2) return;
  QAction* separator = aMenu->addSeparator();
  separator->setObjectName(kName);
  for (int n = 1; n <= fKatalog->Count(); ++n) {
    if (n == current || !fKatalog->PageNumber(n)) continue;
    QAction* a = aMenu->addAction(QStringLiteral("%1. strana").arg(n), this,
                                  [this, n] { TakeOverPageDesign(n); });
    a->setObjectName(kName);
    a->setToolTip(fKatalog->PageNumber(n)->Caption());
  }
}

// Refuses the current page, a missing page, or a page without a local copy; otherwise the form
// takes the design from that copy.
bool TKatalogEditor::TakeOverPageDesign(int aPageNumber) {
  if (!fKatalog || aPageNumber == CurrentPageNumber()) return false;
  TKalenoKatalogPage* page = fKatalog->PageNumber(aPageNumber);
  if (!page) return false;
  const QString file = page->GetLocalFileName();
  return !file.isEmpty() && fForm.TakeOverDesign(file);
}

// Needs the form's library. With no catalogue open, the pages are generated into a new one that is
// attached only after the generator succeeds.
bool TKatalogEditor::GenerateKatalog(TKatalogGenSource aSource) {
  TParteLibrary* library = fForm.Library();
  if (!library) return false;
  if (!fKatalog) {
    // The pages go into a new catalogue, which opens once they are made;
    // giving the generator up leaves everything as it was.
    if (!fForm.CloseQuery()) return false;
    auto k = std::make_unique<TKalenoKatalog>(NewKatalogFileName());
    k->SetCaption(aSource == TKatalogGenSource::Poems ? QStringLiteral("Katalog básní")
                                                      : QStringLiteral("Manuál"));
    // first receives the 1-based number of the first generated item, or stays 0; the grid row is
    // one less.
    int first = 0;
    if (!TfKatalogGen::Execute(aSource, *library, *k, fForm.Pictures(),
                               fForm.Settings().ePathTemplate, &fForm, &first))
      return false;
    fHasFile = false;
    Attach(std::move(k));
    // Attach has just marked the content saved, so the unsaved state is set afterwards.
    fUnsaved = true; // in no file yet
    UpdateButtons();
    UpdateCaption();
    if (first > 0) SelectRow(first - 1);
    return true;
  }
  // The edited page is stored before pages are generated into the open catalogue, and
  // KatalogChanged is called explicitly after them.
  StorePage();
  int first = 0;
  if (!TfKatalogGen::Execute(aSource, *library, *fKatalog, fForm.Pictures(),
                             fForm.Settings().ePathTemplate, &fForm, &first))
    return false;
  KatalogChanged();
  FillGrid();
  if (first > 0) SelectRow(first - 1);
  return true;
}

// Moves the selected item by aDelta places; when the catalogue refuses the move, the grid and
// selection stay as they are.
void TKatalogEditor::MovePage(int aDelta) {
  const int row = SelectedRow();
  if (!fKatalog || row < 0 || !fKatalog->Move(row, row + aDelta)) return;
  FillGrid();
  SelectRow(row + aDelta);
}

// Uses the trimmed caption in the question, or the local file name of a page without one. Deleting
// the page being edited clears the current copy name, so StorePage no longer looks for it.
void TKatalogEditor::DeleteSelectedPage(bool bAsk) {
  const int row = SelectedRow();
  TKalenoKatalogItem* item = fKatalog ? fKatalog->Item(row) : nullptr;
  if (!item) return;
  QString name = item->Caption().trimmed();
  if (name.isEmpty() && item->IsPage())
    name = QFileInfo(static_cast<TKalenoKatalogPage*>(item)->LocalFileName()).fileName();
  if (bAsk && !EditorYesNo(T(QStringLiteral("Katalog.Delete"),
                             QStringLiteral("Opravdu chcete smazat stránku \"%1\"?"))
                               .arg(name)))
    return;
  if (item->IsPage() &&
      static_cast<TKalenoKatalogPage*>(item)->LocalFileName() == fKatalogCurrentFileName)
    fKatalogCurrentFileName.clear();
  fKatalog->Delete(row);
  FillGrid();
  // Example: deleting row 2 of 3 leaves 2 rows, so row 1 is selected; after the last row goes,
  // SelectRow(-1) does nothing.
  SelectRow(std::min(row, gridPages->rowCount() - 1));
}

// BeginUpdate and EndUpdate group the changes, then KatalogChanged runs explicitly; the selected
// row is restored after the grid refill.
void TKatalogEditor::SetAllTabs(bool bVisible) {
  if (!fKatalog) return;
  fKatalog->BeginUpdate();
  for (int i = 0; i < fKatalog->Count(); ++i) fKatalog->Item(i)->SetTabVisible(bVisible);
  fKatalog->EndUpdate();
  KatalogChanged();
  const int row = SelectedRow();
  FillGrid();
  SelectRow(row);
}

// -- views --

void TKatalogEditor::ShowPanel(bool bSettings) {
  // The one going away is hidden first: for a moment both shown, the form's
  // minimum is their sum, and the window grows past the screen to it.
  const bool panel = bSettings && fKatalog;
  if (panel) {
    fWorkArea->hide();
    fPanel->show();
  } else {
    fPanel->hide();
    fWorkArea->show();
  }
}

// Marks the settings tab pressed, refills fields and grid, shows the panel, and enables the
// actions that need an open catalogue.
void TKatalogEditor::ShowSettings() {
  fPressedId = kSettingsTabId;
  FillFields();
  FillGrid();
  ShowPanel(true);
  RebuildStrip();
  UpdateCaption();
  UpdateButtons();
  for (const auto& a : fOpenOnlyActions)
    if (a) a->setEnabled(true);
}

// The form builds its title itself and gets the catalogue part from DocumentLabel.
void TKatalogEditor::UpdateCaption() {
  if (fKatalog) fForm.UpdateFileName();
}

// Example with the default texts: caption "Jaro", page 3 captioned "Úvod" gives "Katalog „Jaro“ –
// 3. stránka: Úvod". A blank caption falls back to the file's base name, and the page part is left
// out on the settings tab.
QString TKatalogEditor::DocumentLabel() const {
  if (!fKatalog) return {};
  const QString caption = fKatalog->Caption().trimmed().isEmpty()
                              ? QFileInfo(fKatalog->FileName()).completeBaseName()
                              : fKatalog->Caption().trimmed();
  QString label = T(QStringLiteral("Katalog.Label"), QStringLiteral("Katalog „%1“")).arg(caption);
  const TKalenoKatalogPage* page = fKatalogCurrentFileName.isEmpty()
                                       ? nullptr
                                       : fKatalog->FindPageByCopy(fKatalogCurrentFileName);
  if (!page) return label;
  label += QStringLiteral(" – %1. %2")
               .arg(page->GetPageNumber())
               .arg(T(QStringLiteral("Katalog.Stranka"), QStringLiteral("stránka")));
  if (!page->Caption().trimmed().isEmpty())
    label += QStringLiteral(": ") + page->Caption().trimmed();
  return label;
}

// fFilling is set so that the edit fields' signals ignore these writes. The subcaption shows "..."
// while the catalogue has no file of its own.
void TKatalogEditor::FillFields() {
  if (!fKatalog) return;
  fFilling = true;
  lbKatalog->SetCaption(fKatalog->Caption());
  lbKatalog->SetSubCaption(fHasFile ? fKatalog->FileName() : QStringLiteral("..."));
  eKatalogCaption->setText(fKatalog->Caption());
  eKatalogVerze->setText(fKatalog->Version());
  eKatalogAuthor->setText(fKatalog->Author());
  // Set only when different, because setPlainText resets the cursor and fires textChanged.
  if (eKatalogPopis->toPlainText() != fKatalog->Popis())
    eKatalogPopis->setPlainText(fKatalog->Popis());
  fFilling = false;
}

// Rebuilds every row from the catalogue under fFilling. Bold text marks an item whose tab is
// visible, and an item that is not a page shows size 0. The count label uses PageCount, which
// counts pages only, while Count covers every item.
void TKatalogEditor::FillGrid() {
  fFilling = true;
  const int count = fKatalog ? fKatalog->Count() : 0;
  gridPages->setRowCount(count);
  for (int i = 0; i < count; ++i) {
    TKalenoKatalogItem* item = fKatalog->Item(i);
    auto* number = new QTableWidgetItem(QStringLiteral("%1.").arg(i + 1));
    number->setFlags(number->flags() & ~Qt::ItemIsEditable);
    auto* caption = new QTableWidgetItem(item->Caption());
    const qint64 size =
        item->IsPage() ? static_cast<TKalenoKatalogPage*>(item)->PageData().size() : 0;
    auto* bytes = new QTableWidgetItem(SizeText(size));
    bytes->setFlags(bytes->flags() & ~Qt::ItemIsEditable);
    bytes->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QTableWidgetItem* cell : {number, caption, bytes}) {
      QFont f = cell->font();
      f.setBold(item->TabVisible());
      cell->setFont(f);
    }
    gridPages->setItem(i, 0, number);
    gridPages->setItem(i, 1, caption);
    gridPages->setItem(i, 2, bytes);
  }
  fFilling = false;
  const int pages = fKatalog ? fKatalog->PageCount() : 0;
  // Czech counts: 1 stránka, 2 až 4 stránky, 0 and 5 and more stránek.
  const QString word = pages == 1                 ? QStringLiteral("stránka")
                       : pages >= 2 && pages <= 4 ? QStringLiteral("stránky")
                                                  : QStringLiteral("stránek");
  lbKatalogObsah->SetSubCaption(QStringLiteral(" %1 %2 ").arg(pages).arg(word));
  UpdateButtons();
}

// Returns -1 when nothing is selected; with whole-row single selection, any selected cell's row is
// the row.
int TKatalogEditor::SelectedRow() const {
  const QList<QTableWidgetItem*> items = gridPages->selectedItems();
  return items.isEmpty() ? -1 : items.front()->row();
}

// Out-of-range rows are ignored, which covers -1 and a grid emptied by a refill.
void TKatalogEditor::SelectRow(int aRow) {
  if (aRow < 0 || aRow >= gridPages->rowCount()) return;
  gridPages->selectRow(aRow);
  UpdateButtons();
}

// Buttons that act on a row need an item for the selected row; Up needs a row above, Down a row
// below. Saving is enabled for an unsaved catalogue and also for a modified page not yet stored.
// "žádná" is enabled only while some tab is visible.
void TKatalogEditor::UpdateButtons() {
  const bool open = fKatalog != nullptr;
  const int row = SelectedRow();
  TKalenoKatalogItem* item = open ? fKatalog->Item(row) : nullptr;
  bSaveKatalog->setEnabled(open && (fUnsaved || PageEdited()));
  bZeVzoru->setEnabled(open);
  bTiskKatalogu->setEnabled(open && fKatalog->Count() > 0);
  bUp->setEnabled(item && row > 0);
  bDown->setEnabled(item && row < fKatalog->Count() - 1);
  bDelete->setEnabled(item);
  bToggleTab->setEnabled(item);
  bToggleTab->setText(item && item->TabVisible() ? QStringLiteral("schovej")
                                                 : QStringLiteral("zobraz"));
  bAllTabs->setEnabled(open && fKatalog->Count() > 0);
  bool anyVisible = false;
  for (int i = 0; open && i < fKatalog->Count(); ++i) anyVisible |= fKatalog->Item(i)->TabVisible();
  bNoTabs->setEnabled(anyVisible);
  bAddOpen->setEnabled(open);
  eKatalogPageCaption->setEnabled(item);
  // When called from inside a fill, the field is left alone so that the fill's guard is not
  // cleared early.
  if (!fFilling) {
    fFilling = true;
    eKatalogPageCaption->setText(item ? item->Caption() : QString());
    fFilling = false;
  }
  if (!item) {
    lbKatalogPageCaption->SetCaption(QStringLiteral("Nemáte vybranou stránku v tabulce"));
    lbKatalogPageCaption->SetSubCaption(QString());
  } else {
    // Example: the selected row 4 reads "5. stránka"; that is the caption too when the item's
    // caption is blank.
    const QString numbered = QStringLiteral("%1. %2").arg(row + 1).arg(
        T(QStringLiteral("Katalog.Stranka"), QStringLiteral("stránka")));
    lbKatalogPageCaption->SetCaption(item->Caption().trimmed().isEmpty() ? numbered
                                                                         : item->Caption());
    lbKatalogPageCaption->SetSubCaption(numbered);
  }
  for (const auto& a : fOpenOnlyActions)
    if (a && a->objectName() == u"miSaveKatalog") a->setEnabled(open);
}

// Hands the catalogue's data to the form's values, or removes it when nothing is open; the page
// caption and number are filled only while a page is loaded.
void TKatalogEditor::ApplyKatalogValues() {
  if (!fKatalog) {
    fForm.Values().SetKatalog(std::nullopt);
    return;
  }
  TKatalogInfo info;
  info.Caption = fKatalog->Caption();
  info.Verze = fKatalog->Version();
  info.Autor = fKatalog->Author();
  info.Popis = fKatalog->Popis();
  info.FileName = QFileInfo(fKatalog->FileName()).fileName();
  info.Created = fKatalog->CreationDate();
  info.Modified = fKatalog->LastModifiedDate();
  info.PageCount = fKatalog->PageCount();
  if (TKalenoKatalogPage* page = fKatalog->FindPageByCopy(fKatalogCurrentFileName)) {
    info.PageCaption = page->Caption();
    info.PageNumber = page->GetPageNumber();
  }
  fForm.Values().SetKatalog(info);
}

// -- the strip --

int TKatalogEditor::SettingsTabWidth(int aInner) const {
  const PNButton tab = fStrip->FindButton(kSettingsTabId);
  if (!tab || !tab->DefaultData) return 0;
  // The caption always fits; the file name below it as far as a third of the strip.
  const int caption = fStrip->fontMetrics().horizontalAdvance(tab->DefaultData->Caption) + 12;
  const int second =
      QFontMetrics(fStrip->SecondFont).horizontalAdvance(tab->DefaultData->Second) + 12;
  return std::max(caption, std::min(second, aInner / 3));
}

// The name is read out of the page's document only when the data pointer, size or modified mark
// changed since the last read, so strip rebuilds do not parse every page each time. Entries are
// keyed by page address and are pruned by RebuildStrip.
QString TKatalogEditor::PageDeceasedName(const TKalenoKatalogPage& aPage) {
  const QByteArray& data = aPage.PageData();
  TPageName& known = fPageNames[&aPage];
  if (known.Data != data.constData() || known.Size != data.size() ||
      known.Modified != aPage.Modified())
    known = {data.constData(), data.size(), aPage.Modified(), DeceasedNameInDocument(data)};
  return known.Name;
}

// Rebuilds all tabs in one update: the settings tab first, then one tab per page with id item
// index + 1. Hidden tabs are added but not visible, and their name is not computed. Cache entries
// of pages no longer in the catalogue are erased.
void TKatalogEditor::RebuildStrip() {
  fStripBar->setVisible(fKatalog != nullptr);
  fStrip->BeginUpdate();
  fStrip->Clear();
  fStripPlaces.clear();
  if (!fKatalog) fPageNames.clear();
  if (fKatalog) {
    TDefaultButtonData* settings =
        fStrip->AddButton(QStringLiteral("Nastavení katalogu"), -1, kSettingsTabId);
    settings->Second = QFileInfo(fKatalog->FileName()).fileName();
    settings->Hint = settings->Second;
    QSet<const TKalenoKatalogPage*> pages;
    for (int i = 0; i < fKatalog->Count(); ++i) {
      TKalenoKatalogItem* item = fKatalog->Item(i);
      if (!item->IsPage()) continue;
      const auto* page = static_cast<const TKalenoKatalogPage*>(item);
      pages.insert(page);
      // The page's caption, and below it the deceased's name its notice holds,
      // as the design choosers show them.
      const QString name = item->TabVisible() ? PageDeceasedName(*page) : QString();
      // Example: item 4 with a blank caption shows "[4] " plus the name, and its second line stays
      // empty because it would repeat the caption.
      const QString caption = item->Caption().trimmed().isEmpty() ? name : item->Caption();
      TDefaultButtonData* d =
          fStrip->AddButton(QStringLiteral("[%1] %2").arg(i + 1).arg(caption), -1, i + 1);
      d->Visible = item->TabVisible();
      d->Second = name == caption ? QString() : name;
      d->Hint = d->Second.isEmpty() ? d->Caption : d->Caption + u'\n' + d->Second;
    }
    for (auto it = fPageNames.begin(); it != fPageNames.end();)
      it = pages.contains(it.key()) ? std::next(it) : fPageNames.erase(it);
    // The pressed tab is drawn down and in the palette's highlight color; an id that no longer
    // exists leaves no tab pressed.
    if (PNButton pressed = fStrip->FindButton(fPressedId)) {
      fStrip->SetDownButton(pressed);
      pressed->DefaultData->Color = fForm.palette().color(QPalette::Highlight);
    }
    PlaceStripTabs();
  }
  fStrip->EndUpdate();
  ScrollToPressedTab();
}

// Computes each visible tab's x and width into fStripPlaces, which OnButtonCalcRect then applies.
// The settings tab gets SettingsTabWidth, and page tabs get their text width clamped to
// kMinPageTab..kMaxPageTab.
void TKatalogEditor::PlaceStripTabs() {
  const int room = std::max(1, fStripScroll->viewport()->width());
  const int left = fStrip->Padding.left(), right = fStrip->Padding.right();
  const QFontMetrics& fm = fStrip->fontMetrics();
  const QFontMetrics sm(fStrip->SecondFont);
  std::vector<std::pair<int, int>> tabs; // id, width
  int total = left + right, pageTabs = 0;
  for (int i = 0; i < fStrip->Count(); ++i) {
    const PNButton b = fStrip->GetButtonByIndex(i);
    if (!b || !b->DefaultData || !b->DefaultData->Visible) continue;
    int width = 0;
    if (b->Id == kSettingsTabId) {
      width = SettingsTabWidth(room);
    } else {
      width = std::clamp(std::max(fm.horizontalAdvance(b->DefaultData->Caption),
                                  sm.horizontalAdvance(b->DefaultData->Second)) +
                             16,
                         kMinPageTab, kMaxPageTab);
      ++pageTabs;
    }
    tabs.emplace_back(b->Id, width);
    total += width;
  }
  // Room to spare widens the page tabs evenly, so the strip is filled.
  const int spare = std::max(0, room - total);
  int x = left, given = 0;
  for (auto& [id, width] : tabs) {
    if (id != kSettingsTabId && pageTabs > 0) {
      // Cumulative shares never lose pixels to rounding: 5 spare pixels over 3 page tabs give 1, 2
      // and 2.
      const int share = spare * (given + 1) / pageTabs - spare * given / pageTabs;
      width += share;
      ++given;
    }
    fStripPlaces.insert(id, {x, width});
    x += width;
  }
  // The panel is at least as wide as the viewport; when the tabs need more, it is wider and the
  // scroll area scrolls.
  fStrip->SetColumns(std::max(1, int(tabs.size())));
  fStrip->setFixedWidth(std::max(room, x + right));
}

// Scrolls so that the pressed tab's centre is in view, with half its width plus 4 pixels of margin
// on each side; nothing happens when the pressed tab has no place.
void TKatalogEditor::ScrollToPressedTab() {
  const auto place = fStripPlaces.constFind(fPressedId);
  if (place == fStripPlaces.constEnd()) return;
  const int half = place->second / 2;
  fStripScroll->ensureVisible(place->first + half, fStrip->height() / 2, half + 4, 0);
}

QMenu* TKatalogEditor::PagesMenu() const {
  return fPagesMenu;
}

// The menu entries mirror the strip, but include pages with hidden tabs; the pressed tab's entry
// is checked. Each entry checks that its page still exists before opening it.
void TKatalogEditor::FillPagesMenu() {
  fPagesMenu->clear();
  if (!fKatalog) return;
  fPagesMenu->addAction(QStringLiteral("Nastavení katalogu"), this,
                        [this] { ChooseTab(kSettingsTabId); });
  fPagesMenu->addSeparator();
  for (int i = 0; i < fKatalog->Count(); ++i) {
    TKalenoKatalogItem* item = fKatalog->Item(i);
    if (!item->IsPage()) continue;
    const QString name = PageDeceasedName(*static_cast<const TKalenoKatalogPage*>(item));
    QString text = QStringLiteral("[%1] %2").arg(i + 1).arg(item->Caption());
    if (!name.isEmpty() && name != item->Caption()) text += QStringLiteral(" – ") + name;
    QAction* a = fPagesMenu->addAction(text, this, [this, id = i + 1] {
      if (!fKatalog || !fKatalog->PageNumber(id)) return;
      fPressedId = id;
      ChooseTab(id);
    });
    a->setCheckable(true);
    a->setChecked(i + 1 == fPressedId);
  }
}

// -- the menu --

void TKatalogEditor::FillMenu(QMenu* aMenu) {
  aMenu->clear();
  fOpenOnlyActions.clear();
  aMenu->addAction(QStringLiteral("Nový katalog"), this, [this] { NewKatalog(); });
  QAction* open = aMenu->addAction(QStringLiteral("Načíst katalog ze souboru"), this,
                                   [this] { OpenKatalogDialog(); });
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  fRecentMenu = aMenu->addMenu(QStringLiteral("Načíst předchozí katalog..."));
  // The recent list is read each time the submenu opens and shows at most 32 files. The open
  // catalogue's file is the default action, and a file that no longer exists is not opened.
  connect(fRecentMenu, &QMenu::aboutToShow, this, [this] {
    fRecentMenu->clear();
    QStringList files;
    ReadOldFiles(files, QStringLiteral("katalog"));
    for (int i = 0; i < files.size() && i < 32; ++i) {
      const QString file = files[i];
      QAction* a = fRecentMenu->addAction(QFileInfo(file).fileName(), this, [this, file] {
        if (QFileInfo(file).isFile()) OpenKatalog(file);
      });
      a->setToolTip(file);
      if (fKatalog && file == fKatalog->FileName()) fRecentMenu->setDefaultAction(a);
    }
  });
  QAction* save =
      aMenu->addAction(QStringLiteral("Uložit katalog"), this, [this] { SaveKatalog(false); });
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  QAction* saveAs = aMenu->addAction(QStringLiteral("Uložit katalog do souboru"), this,
                                     [this] { SaveKatalog(true); });
  QAction* close =
      aMenu->addAction(QStringLiteral("Zavřít katalog"), this, [this] { CloseKatalog(); });
  for (QAction* a : {save, saveAs, close}) {
    a->setEnabled(IsOpen());
    fOpenOnlyActions << a;
  }
  aMenu->addSeparator();
  QAction* print =
      aMenu->addAction(QStringLiteral("Vytisknout katalog"), this, [this] { PrintKatalog(); });
  print->setObjectName(QStringLiteral("miPrintKatalog"));
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  print->setEnabled(IsOpen());
  fOpenOnlyActions << print;
  aMenu->addAction(QStringLiteral("Prohlížeč návrhů..."), this,
                   [this] { fForm.OpenDesignBrowser(); });
  aMenu
      ->addAction(QStringLiteral("Generovat katalog básní"), this,
                  [this] { GenerateKatalog(TKatalogGenSource::Poems); })
      ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
  aMenu
      ->addAction(QStringLiteral("Generovat katalog manuálu"), this,
                  [this] { GenerateKatalog(TKatalogGenSource::Manual); })
      ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  aMenu->setToolTipsVisible(true);
}
