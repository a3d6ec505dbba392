/*
 * Builds and drives the library panel: a filtered list of entry names on the left and, on the
 * right, tabs that edit the selected entry's three keyed text lists, the translation dictionary or
 * the manual pages. Text edits live in the grids and only mark the entry pending
 * (fCurrentItemChanged) until Commit rebuilds the entry's lists from the grids. Delete, move and
 * renumber commit at once and redraw the entry through ShowEntry. The counter fFilling is raised
 * around each programmatic change of a grid or field so that the change handlers ignore it. Asking
 * questions, choosing files, previews and reloading go through the optional functions in fHooks,
 * each checked before use.
 */
#include "ui/library/library_panel.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/text_utils.h"
#include "library/library_exports.h"
#include "library/parte_library.h"
#include "ui/library/text_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// The entry list grows to its longest name up to this width.
constexpr int kMaxEntryListWidth = 150;

// Indexed by text tab: 0 common texts, 1 men's, 2 women's, the same order as fGrids, fEdits and
// ListOf.
const char* const kTextTabNames[3] = {"tsAllTexts", "tsMenTexts", "tsFemaleTexts"};
const char* const kGridNames[3] = {"gridTextAll", "gridTextMale", "gridTextFemale"};
const char* const kEditNames[3] = {"eLibItemTextAll", "eLibItemTextMale", "eLibItemTextFemale"};

// Keys show as three zero-padded digits, so 7 becomes "007" and 1234 stays "1234". Keys 0 and
// below show an empty cell, which Commit reads back as -1.
QString KeyText(int aKey) {
  return aKey >= 1 ? QStringLiteral("%1").arg(aKey, 3, 10, QLatin1Char('0')) : QString();
}

QString Cell(const QTableWidget* aGrid, int aRow, int aColumn) {
  const QTableWidgetItem* item = aGrid->item(aRow, aColumn);
  return item ? item->text() : QString();
}

// Creates the item when the cell has none and sets or clears the editable flag each time, so a
// later call with a different bEditable switches the cell.
void SetCell(QTableWidget* aGrid, int aRow, int aColumn, const QString& aText,
             bool bEditable = true) {
  QTableWidgetItem* item = aGrid->item(aRow, aColumn);
  if (!item) {
    item = new QTableWidgetItem;
    aGrid->setItem(aRow, aColumn, item);
  }
  item->setText(aText);
  Qt::ItemFlags flags = item->flags() | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  item->setFlags(bEditable ? flags | Qt::ItemIsEditable : flags & ~Qt::ItemIsEditable);
}

// Column 0 stretches and the others fit their contents; rows are selected whole, one at a time.
QTableWidget* NewGrid(QWidget* aParent, const char* aName, const QStringList& aColumns) {
  auto* grid = new QTableWidget(0, int(aColumns.size()), aParent);
  grid->setObjectName(QString::fromLatin1(aName));
  grid->setHorizontalHeaderLabels(aColumns);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setVisible(false);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < aColumns.size(); ++c)
    grid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  grid->setWordWrap(false);
  return grid;
}

QLineEdit* NewFilter(QWidget* aParent, const char* aName) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(QString::fromLatin1(aName));
  edit->setClearButtonEnabled(true);
  edit->setPlaceholderText(QStringLiteral("Filtrování"));
  return edit;
}

// Words of a filter in search form; blank words dropped.
QStringList FilterWords(const QString& aFilter) {
  // SearchForm is applied to the whole filter before splitting, so each word is compared with the
  // search form of the text in HasAllWords.
  QStringList words;
  for (const QString& w : SearchForm(aFilter).split(u' ', Qt::SkipEmptyParts))
    if (!w.trimmed().isEmpty()) words << w.trimmed();
  return words;
}

// An empty word list matches any text, so callers test for an empty list themselves.
bool HasAllWords(const QString& aText, const QStringList& aWords) {
  const QString form = SearchForm(aText);
  return std::all_of(aWords.begin(), aWords.end(),
                     [&](const QString& w) { return form.contains(w); });
}

} // namespace

// Describes one function button: object name, caption, tooltip and the panel action it runs.
struct TLibraryPanel::TButtonDef {
  const char* Name;
  const char* Caption;
  const char* Hint;
  std::function<void(TLibraryPanel*)> Run;
};

// The click handler catches every exception from Run and only logs it, so a failing action leaves
// the panel running.
QPushButton* TLibraryPanel::AddButton(QWidget* aParent, const TButtonDef& aDef) {
  auto* button = new QPushButton(QString::fromUtf8(aDef.Caption), aParent);
  button->setObjectName(QString::fromLatin1(aDef.Name));
  button->setToolTip(QString::fromUtf8(aDef.Hint));
  connect(button, &QPushButton::clicked, this, [this, run = aDef.Run] {
    try {
      run(this);
    } catch (...) {
      DebugLogCurrentException(u"LibraryPanel.Button.EXCEPTION");
    }
  });
  return button;
}

// The order matters: BuildUi creates the widgets that FillEntryList fills, and ShowEntry(nullptr)
// starts with no entry and the tabs hidden.
TLibraryPanel::TLibraryPanel(TParteLibrary& aLibrary, TLibraryPanelHooks aHooks, QWidget* aParent)
    : QWidget(aParent), fLibrary(aLibrary), fHooks(std::move(aHooks)) {
  setObjectName(QStringLiteral("panLibrary"));
  BuildUi();
  FillEntryList();
  ShowEntry(nullptr);
  // Changes made outside the panel (an imported translation) count as well.
  fLibrary.SetOnChange([panel = QPointer<TLibraryPanel>(this)] {
    // The QPointer makes the callback do nothing once the panel is gone while the library still
    // holds the callback.
    if (panel) panel->UpdateSaveButton();
  });
  UpdateSaveButton();
}

void TLibraryPanel::UpdateSaveButton() {
  if (bSaveLibrary) bSaveLibrary->setEnabled(fLibrary.Changed());
}

// Without a T hook each text is its built-in default.
QString TLibraryPanel::T(const QString& aKey, const QString& aDefault) const {
  return fHooks.T ? fHooks.T(aKey, aDefault) : aDefault;
}

// Without a YesNo hook each question counts as answered no, so the guarded action does not run.
bool TLibraryPanel::Ask(const QString& aKey, const QString& aDefault) {
  return fHooks.YesNo && fHooks.YesNo(T(aKey, aDefault));
}

// Finds a descendant push button by object name; the buttons from the TButtonDef tables are
// reached only this way.
QPushButton* TLibraryPanel::Button(const QString& aName) const {
  return findChild<QPushButton*>(aName);
}

void TLibraryPanel::BuildUi() {
  auto* root = new QVBoxLayout(this);
  // The splitter's handles frame the panel at the sides: every pixel of its
  // width goes to the tabs, which must stay whole beside the data panels on
  // a 1280 px screen.
  root->setContentsMargins(0, 2, 0, 2);
  root->setSpacing(2);
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("panLibraryHeader"));
  header->setStyleSheet(
      QStringLiteral("#panLibraryHeader { background: #3a4a6a; } "
                     "#panLibraryHeader QLabel { color: white; font-weight: bold; }"));
  auto* headRow = new QHBoxLayout(header);
  headRow->setContentsMargins(4, 2, 4, 2);
  auto* title = new QLabel(QStringLiteral("  Knihovna textů"), header);
  title->setObjectName(QStringLiteral("lbLibraryTitle"));
  headRow->addWidget(title, 1);
  bSaveLibrary = new QPushButton(QStringLiteral("uložit do souboru"), header);
  bSaveLibrary->setObjectName(QStringLiteral("bSaveLibrary"));
  bSaveLibrary->setEnabled(false);
  connect(bSaveLibrary, &QPushButton::clicked, this, [this] { SaveLibraryAs(); });
  headRow->addWidget(bSaveLibrary);
  bCloseLibrary = new QPushButton(QStringLiteral("zavřít"), header);
  bCloseLibrary->setObjectName(QStringLiteral("bCloseLibrary"));
  connect(bCloseLibrary, &QPushButton::clicked, this, [this] {
    if (fHooks.CloseRequested) fHooks.CloseRequested();
  });
  headRow->addWidget(bCloseLibrary);
  root->addWidget(header);

  auto* split = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(split);
  auto* leftCol = new QVBoxLayout(left);
  leftCol->setContentsMargins(0, 0, 0, 0);
  auto* filterLabel = new QLabel(QStringLiteral("Filtrování"), left);
  filterLabel->setObjectName(QStringLiteral("lbLibraryFilter"));
  leftCol->addWidget(filterLabel);
  eLibraryFilter = NewFilter(left, "eLibraryFilter");
  leftCol->addWidget(eLibraryFilter);
  // Each keystroke restarts a 200 ms single-shot timer, so the list is refilled once the user
  // pauses rather than on every key.
  auto* filterDelay = new QTimer(this);
  filterDelay->setSingleShot(true);
  filterDelay->setInterval(200);
  connect(eLibraryFilter, &QLineEdit::textChanged, filterDelay, qOverload<>(&QTimer::start));
  connect(filterDelay, &QTimer::timeout, this, [this] { FillEntryList(); });
  lbTematata = new QLabel(left);
  lbTematata->setObjectName(QStringLiteral("lbTematata"));
  lbTematata->setTextFormat(Qt::PlainText);
  leftCol->addWidget(lbTematata);
  gridItems = new QListWidget(left);
  gridItems->setObjectName(QStringLiteral("gridItems"));
  leftCol->addWidget(gridItems, 1);
  // Choosing a row only records its name and starts a 200 ms timer, and SelectEntry opens the
  // entry when the timer fires, so quick clicks through the list open only the last one.
  tmrLibraryItemChange = new QTimer(this);
  tmrLibraryItemChange->setSingleShot(true);
  tmrLibraryItemChange->setInterval(200);
  connect(tmrLibraryItemChange, &QTimer::timeout, this, [this] {
    try {
      SelectEntry(fPendingItemName);
    } catch (...) {
      DebugLogCurrentException(u"tmrLibraryItemChange.EXCEPTION");
    }
  });
  // A single click is ignored while the current entry has uncommitted edits. Activating a row
  // still switches, and SelectEntry then commits first.
  connect(gridItems, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
    if (!fCurrentItemChanged) {
      fPendingItemName = aItem->text();
      tmrLibraryItemChange->start();
    }
  });
  connect(gridItems, &QListWidget::itemActivated, this, [this](QListWidgetItem* aItem) {
    fPendingItemName = aItem->text();
    tmrLibraryItemChange->start();
  });
  split->addWidget(left);

  auto* right = new QWidget(split);
  auto* rightCol = new QVBoxLayout(right);
  rightCol->setContentsMargins(0, 0, 0, 0);
  auto* headingRow = new QHBoxLayout;
  lbLibraryEntryName = new QLabel(right);
  lbLibraryEntryName->setObjectName(QStringLiteral("lbLibraryEntryName"));
  lbLibraryEntryName->setTextFormat(Qt::PlainText);
  // Through the event filter, a click on the heading commits pending changes.
  lbLibraryEntryName->installEventFilter(this);
  headingRow->addWidget(lbLibraryEntryName, 1);
  bCancelChanges = new QPushButton(QStringLiteral("zrušit změny"), right);
  bCancelChanges->setObjectName(QStringLiteral("bCancelChanges"));
  connect(bCancelChanges, &QPushButton::clicked, this, [this] { CancelChanges(); });
  headingRow->addWidget(bCancelChanges);
  rightCol->addLayout(headingRow);

  auto* tabsRow = new QHBoxLayout;
  tabsRow->setSpacing(2);
  pageTexts = new QTabWidget(right);
  pageTexts->setObjectName(QStringLiteral("pageTexts"));
  // Every tab stays in sight (the scroll arrows lose track of hidden tabs) and
  // whole: the bar's minimum width is that of its full captions, which sets
  // the width the panel asks of the window.
  pageTexts->tabBar()->setUsesScrollButtons(false);
  pageTexts->tabBar()->setElideMode(Qt::ElideNone);
  // Tab indexes 0 to 2 are the text tabs, 3 the translation and 4 the manual; ShowEntry,
  // ActiveTextTab and CurrentLibraryGrid rely on this order.
  tsAllTexts = BuildTextTab(0);
  tsMenTexts = BuildTextTab(1);
  tsFemaleTexts = BuildTextTab(2);
  pageTexts->addTab(tsAllTexts, QStringLiteral(" Společné "));
  pageTexts->addTab(tsMenTexts, QStringLiteral(" Pouze pro muže "));
  pageTexts->addTab(tsFemaleTexts, QStringLiteral(" Pouze pro ženy "));
  tsTranslation = BuildTranslationTab();
  pageTexts->addTab(tsTranslation, QStringLiteral("Překlad"));
  tsManual = BuildManualTab();
  pageTexts->addTab(tsManual, QStringLiteral("Manuál"));
  // On a tab change the button column follows the new tab and the help is pointed at the grid now
  // shown.
  connect(pageTexts, &QTabWidget::currentChanged, this, [this] {
    UpdateButtons();
    if (fHooks.HelpControl && CurrentLibraryGrid()) fHooks.HelpControl(CurrentLibraryGrid());
  });
  tabsRow->addWidget(pageTexts, 1);

  // The function buttons of the text tabs: one column beside whichever is active.
  panTextButtons = new QWidget(right);
  panTextButtons->setObjectName(QStringLiteral("panTextButtons"));
  auto* buttons = new QVBoxLayout(panTextButtons);
  buttons->setContentsMargins(0, 24, 0, 0);
  // Each entry becomes a 52 px button in the column; the actions work on whichever text tab is
  // active.
  const TButtonDef kButtons[] = {
      {"bSplitTexts", "♀♂", "Rozkopírujete společný text pro muže a i pro ženy",
       [](TLibraryPanel* p) { p->SplitTexts(); }},
      {"bJoinTexts", "Σ", "Přesune texty pro muže i pro ženy do společného textu",
       [](TLibraryPanel* p) { p->JoinTexts(); }},
      {"bPoemsView", "Náhled", "Náhled a editace skrze Katalog básní",
       [](TLibraryPanel* p) { p->PoemsView(); }},
      {"bExportTexts", "₸", "Exportuje texty do HTML souboru",
       [](TLibraryPanel* p) { p->ExportTexts(false); }},
      {"bExportTexts3", "⅓", "Exportuje texty do HTML souboru ve třech sloupcích",
       [](TLibraryPanel* p) { p->ExportTexts(true); }},
      {"bReNumber", "1 2 3", "Přepíše nová čísla básní podle pořadí v tabulce.",
       [](TLibraryPanel* p) { p->ReNumber(); }},
      {"bDelItem", "del", "Ctrl+DEL", [](TLibraryPanel* p) { p->DeleteRow(); }},
      {"bClearLibraryItem", "nic", "Ponechá pouze řádek s <nic>",
       [](TLibraryPanel* p) { p->ClearToNic(); }},
      {"bMoveItemUp", "↑", "", [](TLibraryPanel* p) { p->MoveRow(-1); }},
      {"bMoveItemDown", "↓", "", [](TLibraryPanel* p) { p->MoveRow(1); }},
  };
  for (const TButtonDef& b : kButtons) {
    QPushButton* button = AddButton(panTextButtons, b);
    button->setFixedWidth(52);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  tabsRow->addWidget(panTextButtons);
  rightCol->addLayout(tabsRow, 1);
  split->addWidget(right);
  // The entry list keeps its width when the panel grows and the right side takes the rest.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({190, 520});
  root->addWidget(split, 1);
}

// Builds text tab aIndex: its grid, stored in fGrids, and a multi-line editor for the selected
// row, stored in fEdits. The grid's event filter adds Ctrl+Del and multi-line paste.
QWidget* TLibraryPanel::BuildTextTab(int aIndex) {
  auto* tab = new QWidget(this);
  tab->setObjectName(QString::fromLatin1(kTextTabNames[aIndex]));
  auto* col = new QVBoxLayout(tab);
  col->setContentsMargins(2, 2, 2, 2);
  QTableWidget* grid =
      NewGrid(tab, kGridNames[aIndex], {QStringLiteral("Text"), QStringLiteral("Kód")});
  fGrids[aIndex] = grid;
  grid->installEventFilter(this);
  col->addWidget(grid, 3);
  auto* label = new QLabel(QStringLiteral(" Oprava víceřádkového textu vybraného řádku: "), tab);
  label->setObjectName(QStringLiteral("lbLibItemText%1").arg(aIndex));
  col->addWidget(label);
  auto* edit = new QPlainTextEdit(tab);
  edit->setObjectName(QString::fromLatin1(kEditNames[aIndex]));
  fEdits[aIndex] = edit;
  col->addWidget(edit, 1);
  connect(grid, &QTableWidget::cellChanged, this,
          [this, aIndex](int aRow, int aColumn) { GridCellChanged(aIndex, aRow, aColumn); });
  connect(grid, &QTableWidget::currentCellChanged, this, [this, aIndex] { GridRowChosen(aIndex); });
  connect(edit, &QPlainTextEdit::textChanged, this, [this, aIndex] {
    if (fFilling) return;
    QTableWidget* g = fGrids[aIndex];
    const int row = g->currentRow();
    if (row < 0) return;
    QString text = fEdits[aIndex]->toPlainText();
    // The editor writes back to the grid cell with CRLF line ends and through ValueToChoiceText,
    // the form FillGrid shows. The resulting cell change marks the entry pending.
    text.replace(u'\n', QStringLiteral("\r\n"));
    SetCell(g, row, 0, ValueToChoiceText(text)); // reaches GridCellChanged
  });
  return tab;
}

QWidget* TLibraryPanel::BuildTranslationTab() {
  auto* tab = new QWidget(this);
  tab->setObjectName(QStringLiteral("tsTranslation"));
  auto* col = new QVBoxLayout(tab);
  eTransSearch = NewFilter(tab, "eTransSearch");
  col->addWidget(eTransSearch);
  gridTranslate = NewGrid(tab, "gridTranslate",
                          {T(QStringLiteral("TranslateGrid.Column0"), QStringLiteral("Položka")),
                           T(QStringLiteral("TranslateGrid.Column1"), QStringLiteral("Překlad"))});
  // The name column starts at 220 px and can be resized by hand; the translation takes the rest.
  gridTranslate->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
  gridTranslate->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  gridTranslate->setColumnWidth(0, 220);
  col->addWidget(gridTranslate, 1);
  connect(eTransSearch, &QLineEdit::textChanged, this, [this] { FillTranslationGrid(); });
  // A translation cell marks the entry pending only when it differs from the current translation,
  // or from the default when there is none. The name in column 0 is read-only.
  connect(gridTranslate, &QTableWidget::cellChanged, this, [this](int aRow, int aColumn) {
    if (fFilling || aColumn != 1) return;
    const QString name = Cell(gridTranslate, aRow, 0);
    if (!name.isEmpty() &&
        Cell(gridTranslate, aRow, 1) != fLibrary.Translate(name, fLibrary.GetDefTranslation(name)))
      SetPending(true);
  });
  return tab;
}

QWidget* TLibraryPanel::BuildManualTab() {
  auto* tab = new QWidget(this);
  tab->setObjectName(QStringLiteral("tsManual"));
  auto* col = new QVBoxLayout(tab);
  eManualSearch = NewFilter(tab, "eManualSearch");
  col->addWidget(eManualSearch);
  gridManual = NewGrid(tab, "gridManual",
                       {T(QStringLiteral("ManualGrid.Column0"), QStringLiteral("Položka")),
                        T(QStringLiteral("ManualGrid.Column1"), QStringLiteral("Nadpis")),
                        T(QStringLiteral("ManualGrid.Column2"), QStringLiteral("Pořadí"))});
  // The manual grid is read-only; pages are edited in the fields below it.
  gridManual->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Name and heading share the width: the panel is often narrow.
  gridManual->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  gridManual->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  col->addWidget(gridManual, 2);
  connect(eManualSearch, &QLineEdit::textChanged, this, [this] { FillManualGrid(); });
  // A row choice looks the page up by ComponentName in the library. ShowManual runs only when the
  // page differs from the one shown, so choosing the same row again leaves the fields as typed.
  connect(gridManual, &QTableWidget::currentCellChanged, this, [this](int aRow) {
    if (fFilling) return;
    const QString name = aRow >= 0 ? Cell(gridManual, aRow, 0) : QString();
    TManualEntry* page = nullptr;
    for (int i = 0; i < fLibrary.ManualCount() && !page; ++i)
      if (fLibrary.GetManual(i)->ComponentName == name) page = fLibrary.GetManual(i);
    if (page != fCurrentLibraryManual) ShowManual(page);
    if (fHooks.HelpControl) fHooks.HelpControl(gridManual);
  });

  auto* buttons = new QGridLayout;
  buttons->setSpacing(2);
  const TButtonDef kButtons[] = {
      {"bExportManual", "Export", "Exportuje celý manuál do souboru",
       [](TLibraryPanel* p) { p->ExportManualFile(); }},
      {"bManualView", "Náhled", "Náhled v generátoru katalogu",
       [](TLibraryPanel* p) { p->ManualView(false); }},
      {"bManualWEdit", "Úpravy", "Náhled v generátoru katalogu včetně nevyplněných kapitol",
       [](TLibraryPanel* p) { p->ManualView(true); }},
      {"bBuildHTML", "HTML", "Export do souboru KalenoManual.html",
       [](TLibraryPanel* p) { p->ExportHtmlManual(true); }},
      {"bImportManual", "Načíst", "Načte celý manuál ze souboru",
       [](TLibraryPanel* p) { p->ImportManualFile(); }},
      {"bAddManual", "+", "přidat další text ke stejnému prvku",
       [](TLibraryPanel* p) { p->AddManual(); }},
      {"bAddManualParent", "+ + +", "přidat další text k nadřazenému prvku",
       [](TLibraryPanel* p) { p->AddManualParent(); }},
      {"bAddChapter", "+ kap", "přidá novou kapitolu", [](TLibraryPanel* p) { p->AddChapter(); }},
      {"bDelManual", "del", "Ctrl+DEL", [](TLibraryPanel* p) { p->DeleteManual(); }},
  };
  // Two rows, so that the panel stays narrow beside the paper.
  int at = 0;
  for (const TButtonDef& b : kButtons) {
    QPushButton* button = AddButton(tab, b);
    button->setMinimumWidth(0);
    // Five buttons to a row: the eighth button, at index 7, lands in row 1, column 2.
    buttons->addWidget(button, at / 5, at % 5);
    ++at;
  }
  col->addLayout(buttons);

  panManualEdit = new QWidget(tab);
  panManualEdit->setObjectName(QStringLiteral("panManualEdit"));
  panManualEdit->setToolTip(QStringLiteral("Obsah stránky katalogu"));
  auto* edit = new QVBoxLayout(panManualEdit);
  edit->setContentsMargins(0, 0, 0, 0);
  lbManual = new QLabel(QStringLiteral(" Obsah manuálu"), panManualEdit);
  lbManual->setObjectName(QStringLiteral("lbManual"));
  lbManual->setTextFormat(Qt::PlainText);
  edit->addWidget(lbManual);
  auto* captionRow = new QHBoxLayout;
  eManualCaption = new QLineEdit(panManualEdit);
  eManualCaption->setObjectName(QStringLiteral("eManualCaption"));
  eManualCaption->setPlaceholderText(QStringLiteral("Nadpis manuálu"));
  eManualCaption->setClearButtonEnabled(true);
  captionRow->addWidget(eManualCaption, 1);
  eManualPoradi = new QComboBox(panManualEdit);
  eManualPoradi->setObjectName(QStringLiteral("eManualPoradi"));
  eManualPoradi->setToolTip(QStringLiteral("Pořadí"));
  eManualPoradi->setMaximumWidth(220);
  captionRow->addWidget(eManualPoradi);
  edit->addLayout(captionRow);
  eManualText = new QPlainTextEdit(panManualEdit);
  eManualText->setObjectName(QStringLiteral("eManualText"));
  edit->addWidget(eManualText, 1);
  col->addWidget(panManualEdit, 2);
  // Caption and text edits are stored 300 ms after the last change, so typing does not write the
  // page on each key.
  tmrManualEdit = new QTimer(this);
  tmrManualEdit->setSingleShot(true);
  tmrManualEdit->setInterval(300);
  connect(tmrManualEdit, &QTimer::timeout, this, [this] {
    try {
      StoreManualEdit();
    } catch (...) {
      DebugLogCurrentException(u"tmrManualEdit.EXCEPTION");
    }
  });
  // Stores are skipped while fields are being filled and while a hosted dialog from
  // genManualEditing owns the fields; a change of order in the combo box is stored at once.
  auto later = [this] {
    if (!fFilling && !fHostedManualEdit) tmrManualEdit->start();
  };
  connect(eManualCaption, &QLineEdit::textEdited, this, later);
  connect(eManualText, &QPlainTextEdit::textChanged, this, later);
  connect(eManualPoradi, &QComboBox::activated, this, [this] {
    if (!fFilling && !fHostedManualEdit) StoreManualEdit();
  });
  return tab;
}

// -- entry list ---------------------------------------------------------------

void TLibraryPanel::RefreshLists() {
  // The entry pointer is kept only if the library still holds that same entry object; otherwise
  // the panel shows no entry. The manual page is dropped in each case.
  if (fCurrentLibraryItem) {
    bool alive = false;
    for (int i = 0; i < fLibrary.Count() && !alive; ++i)
      alive = fLibrary.GetEntry(i) == fCurrentLibraryItem;
    if (!alive) fCurrentLibraryItem = nullptr;
  }
  fCurrentLibraryManual = nullptr;
  FillEntryList();
  ShowEntry(fCurrentLibraryItem);
  UpdateSaveButton();
}

// Ignores an empty name and the file already loaded, compared as absolute paths. The reload runs
// from an 8 ms timer created on first use, so it happens after the current event returns, and
// quick repeated choices reload only the last file.
void TLibraryPanel::LibraryFileChosen(const QString& aFile) {
  const QString file = aFile.trimmed();
  if (file.isEmpty() || !fHooks.ReloadLibrary ||
      (!fLibrary.FileName().isEmpty() &&
       QFileInfo(file).absoluteFilePath() == QFileInfo(fLibrary.FileName()).absoluteFilePath()))
    return;
  fChosenLibraryFile = file;
  if (!tmrLibraryChange) {
    tmrLibraryChange = new QTimer(this);
    tmrLibraryChange->setObjectName(QStringLiteral("tmrLibraryChange"));
    tmrLibraryChange->setSingleShot(true);
    tmrLibraryChange->setInterval(8);
    connect(tmrLibraryChange, &QTimer::timeout, this, [this] {
      DebugLog(u"tmrLibraryChange", fChosenLibraryFile);
      try {
        fHooks.ReloadLibrary(fChosenLibraryFile);
      } catch (...) {
        DebugLogCurrentException(u"tmrLibraryChange.EXCEPTION");
      }
    });
  }
  tmrLibraryChange->start();
}

// Stops both timers and clears the pending name, the manual page, the entry and the list, so no
// timer or field still refers to them afterwards.
void TLibraryPanel::ReleaseEntry() {
  fPendingItemName.clear();
  tmrLibraryItemChange->stop();
  tmrManualEdit->stop();
  fCurrentLibraryManual = nullptr;
  ShowManual(nullptr);
  ShowEntry(nullptr);
  gridItems->clear();
}

// Names go into a case-insensitive set, so names that differ only in case show once and the list
// comes out sorted.
void TLibraryPanel::FillEntryList() {
  const QString filter = SearchForm(eLibraryFilter->text()).trimmed();
  std::set<QString, bool (*)(const QString&, const QString&)> names(
      [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  // With a filter, names are matched first. Only when no name matches are the three text lists of
  // every entry searched, under a wait cursor.
  if (!filter.isEmpty()) {
    for (int i = 0; i < fLibrary.Count(); ++i)
      if (SearchForm(fLibrary.GetEntry(i)->Name).contains(filter))
        names.insert(fLibrary.GetEntry(i)->Name);
    if (names.empty()) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      for (int i = 0; i < fLibrary.Count(); ++i) {
        const TLibraryEntry* e = fLibrary.GetEntry(i);
        const QString all =
            e->AllText.FullText() + u'\n' + e->MenText.FullText() + u'\n' + e->FemText.FullText();
        if (SearchForm(all).contains(filter)) names.insert(e->Name);
      }
      QApplication::restoreOverrideCursor();
    }
    lbTematata->setText(
        QStringLiteral("Témata v knihovně:\n s \"%1\" nalezeno %2").arg(filter).arg(names.size()));
  } else {
    // Without a filter, only entries that hold some text are listed, plus the special TRANSLATION
    // and MANUALS entries.
    for (int i = 0; i < fLibrary.Count(); ++i) {
      const TLibraryEntry* e = fLibrary.GetEntry(i);
      const QString n = e->Name.trimmed();
      if (!e->AllText.IsEmpty() || !e->MenText.IsEmpty() || !e->FemText.IsEmpty() ||
          n.compare(u"TRANSLATION", Qt::CaseInsensitive) == 0 ||
          n.compare(u"MANUALS", Qt::CaseInsensitive) == 0)
        names.insert(e->Name);
    }
    lbTematata->setText(QStringLiteral("Témata v knihovně:\n vše s texty (%1)").arg(names.size()));
  }
  gridItems->clear();
  int widest = 0;
  for (const QString& n : names) {
    gridItems->addItem(n);
    widest = std::max(widest, gridItems->fontMetrics().horizontalAdvance(n));
    // The current entry stays selected when it is still listed.
    if (fCurrentLibraryItem && n == fCurrentLibraryItem->Name)
      gridItems->setCurrentRow(gridItems->count() - 1);
  }
  // The names stay whole when the texts of an entry claim the room beside them.
  gridItems->setMinimumWidth(
      std::min(kMaxEntryListWidth, widest + gridItems->verticalScrollBar()->sizeHint().width() +
                                       2 * gridItems->frameWidth() + 12));
}

// Pending edits of the old entry are committed before switching; an unknown name shows no entry
// and returns false.
bool TLibraryPanel::SelectEntry(const QString& aName) {
  if (fCurrentItemChanged) Commit();
  TLibraryEntry* entry = fLibrary.GetItems(aName);
  ShowEntry(entry);
  return entry != nullptr;
}

// Showing an entry drops any pending state without committing, so callers that must keep edits
// commit first.
void TLibraryPanel::ShowEntry(TLibraryEntry* aEntry) {
  fCurrentLibraryItem = aEntry;
  fCurrentItemChanged = false;
  const QString name = aEntry ? aEntry->Name.trimmed() : QString();
  const bool translation = name == u"TRANSLATION";
  const bool manual = name == u"MANUALS";
  pageTexts->setVisible(aEntry != nullptr);
  // TRANSLATION and MANUALS show only their own tab; other entries show the three text tabs.
  for (int i = 0; i < 3; ++i) pageTexts->setTabVisible(i, aEntry && !translation && !manual);
  pageTexts->setTabVisible(3, translation);
  pageTexts->setTabVisible(4, manual);
  if (aEntry) {
    for (int i = 0; i < 3; ++i) FillGrid(i);
    pageTexts->setTabText(0, QStringLiteral(" Společné (%1) ").arg(aEntry->AllText.Count()));
    pageTexts->setTabText(1, QStringLiteral(" Pouze pro muže (%1) ").arg(aEntry->MenText.Count()));
    pageTexts->setTabText(2, QStringLiteral(" Pouze pro ženy (%1) ").arg(aEntry->FemText.Count()));
    pageTexts->setTabText(3, QStringLiteral(" Slovník / Dictionary "));
    pageTexts->setTabText(4, QStringLiteral(" Manuál "));
    // Copies of the lists as shown, which CancelChanges puts back.
    fLoadAll = aEntry->AllText;
    fLoadMale = aEntry->MenText;
    fLoadFemale = aEntry->FemText;
    if (translation) {
      FillTranslationGrid();
      pageTexts->setCurrentIndex(3);
      eTransSearch->setFocus();
    } else if (manual) {
      FillManualGrid();
      pageTexts->setCurrentIndex(4);
    } else {
      // Opens the men's tab when it has texts, else the women's, else the common one.
      pageTexts->setCurrentIndex(!aEntry->MenText.IsEmpty()   ? 1
                                 : !aEntry->FemText.IsEmpty() ? 2
                                                              : 0);
    }
  }
  UpdateHeading();
  UpdateButtons();
}

// The grid gets one row per line plus an empty last row for typing a new text; fFilling hides
// these writes from GridCellChanged.
void TLibraryPanel::FillGrid(int aIndex) {
  QTableWidget* grid = fGrids[aIndex];
  ++fFilling;
  const TKeyedLines& lines = ListOf(aIndex);
  grid->setRowCount(0);
  grid->setRowCount(lines.Count() + 1);
  for (int r = 0; r < lines.Count(); ++r) {
    SetCell(grid, r, 0, ValueToChoiceText(lines.Text(r)));
    SetCell(grid, r, 1, KeyText(lines.Key(r)));
  }
  SetCell(grid, lines.Count(), 0, QString());
  SetCell(grid, lines.Count(), 1, QString());
  fEdits[aIndex]->clear();
  --fFilling;
}

// Needs a current entry; any index other than 0 or 1 gives FemText.
TKeyedLines& TLibraryPanel::ListOf(int aIndex) const {
  Q_ASSERT(fCurrentLibraryItem);
  return aIndex == 0   ? fCurrentLibraryItem->AllText
         : aIndex == 1 ? fCurrentLibraryItem->MenText
                       : fCurrentLibraryItem->FemText;
}

// Returns -1 when no entry is shown, the panel is hidden, or the translation or manual tab is
// current.
int TLibraryPanel::ActiveTextTab() const {
  if (!fCurrentLibraryItem || !isVisible()) return -1;
  const int index = pageTexts->currentIndex();
  return index >= 0 && index < 3 ? index : -1;
}

QTableWidget* TLibraryPanel::CurrentLibraryGrid() const {
  if (!fCurrentLibraryItem || !isVisible()) return nullptr;
  const int index = pageTexts->currentIndex();
  if (index >= 0 && index < 3) return fGrids[index];
  return index == 3 ? gridTranslate : index == 4 ? gridManual : nullptr;
}

QPlainTextEdit* TLibraryPanel::CurrentLibraryEdit() const {
  const int index = ActiveTextTab();
  return index >= 0 ? fEdits[index] : nullptr;
}

// The heading is redrawn only when the state actually changes.
void TLibraryPanel::SetPending(bool bPending) {
  if (fCurrentItemChanged == bPending) return;
  fCurrentItemChanged = bPending;
  UpdateHeading();
}

// While changes are pending, the heading becomes a blue, bold link with a hand cursor, and
// eventFilter commits on a click.
void TLibraryPanel::UpdateHeading() {
  if (!fCurrentLibraryItem) {
    lbLibraryEntryName->setText(QStringLiteral(" Zvolte si téma dvojklikem v seznamu vlevo "));
    lbLibraryEntryName->setStyleSheet(QString());
  } else if (fCurrentItemChanged) {
    lbLibraryEntryName->setText(
        QStringLiteral(" Téma \"%1\" * (uložit ihned) ").arg(fCurrentLibraryItem->Name));
    lbLibraryEntryName->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    lbLibraryEntryName->setCursor(Qt::PointingHandCursor);
  } else {
    lbLibraryEntryName->setText(QStringLiteral(" Téma \"%1\" ").arg(fCurrentLibraryItem->Name));
    lbLibraryEntryName->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lbLibraryEntryName->unsetCursor();
  }
  // The help window names the entry of the grid it describes.
  lbLibraryEntryName->setProperty("helpKeyword",
                                  fCurrentLibraryItem ? fCurrentLibraryItem->Name : QString());
  bCancelChanges->setEnabled(fCurrentItemChanged);
}

// Button states follow the grid of the current text tab; for other tabs the index is clamped into
// 0 to 2. The last grid row is the empty input row, so texts = rows - 1, and a selected row counts
// only below that.
void TLibraryPanel::UpdateButtons() {
  const int tab = ActiveTextTab();
  panTextButtons->setVisible(fCurrentLibraryItem && pageTexts->currentIndex() < 3 &&
                             pageTexts->currentIndex() >= 0 &&
                             pageTexts->isTabVisible(pageTexts->currentIndex()));
  if (tab < 0 && !fCurrentLibraryItem) return;
  const int index = std::clamp(pageTexts->currentIndex(), 0, 2);
  QTableWidget* grid = fGrids[index];
  const int row = grid->currentRow();
  const int texts = grid->rowCount() - 1;
  // Renumbering and poem preview appear only for entries whose name contains BASEN.
  const bool poems = fCurrentLibraryItem && fCurrentLibraryItem->Name.contains(u"BASEN");
  const bool common = index == 0;
  Button(QStringLiteral("bSplitTexts"))->setVisible(common);
  Button(QStringLiteral("bJoinTexts"))->setVisible(common);
  if (fCurrentLibraryItem) {
    Button(QStringLiteral("bSplitTexts"))->setEnabled(!fCurrentLibraryItem->AllText.IsEmpty());
    Button(QStringLiteral("bJoinTexts"))
        ->setEnabled(!fCurrentLibraryItem->MenText.IsEmpty() ||
                     !fCurrentLibraryItem->FemText.IsEmpty());
  }
  const bool del = row >= 0 && row < texts && grid->rowCount() > 1;
  Button(QStringLiteral("bDelItem"))->setEnabled(del);
  Button(QStringLiteral("bReNumber"))->setVisible(poems);
  Button(QStringLiteral("bPoemsView"))->setVisible(poems);
  Button(QStringLiteral("bReNumber"))->setEnabled(del && poems);
  Button(QStringLiteral("bExportTexts"))->setEnabled(texts >= 1);
  // Three-column export needs more than three texts.
  Button(QStringLiteral("bExportTexts3"))->setEnabled(texts > 3);
  // Moving up needs a text above. Moving down needs a text below other than the input row, so with
  // 5 texts, rows 0 to 3 can go down.
  Button(QStringLiteral("bMoveItemUp"))->setEnabled(row > 0 && row < texts);
  Button(QStringLiteral("bMoveItemDown"))->setEnabled(row >= 0 && row < texts - 1);
}

// -- editing texts -----------------------------------------------------------

void TLibraryPanel::GridCellChanged(int aIndex, int aRow, int aColumn) {
  // Marks the entry pending only for a real difference: a text or key that differs from the stored
  // line, or anything typed into the empty last row, which also adds a new empty row below.
  if (fFilling || !fCurrentLibraryItem) return;
  QTableWidget* grid = fGrids[aIndex];
  const TKeyedLines& lines = ListOf(aIndex);
  const QString text = Cell(grid, aRow, 0);
  if (aRow == grid->rowCount() - 1) {
    if (!IsBlank(text) || !IsBlank(Cell(grid, aRow, 1))) {
      EnsureEmptyLastRow(grid);
      SetPending(true);
    }
  } else if (aRow >= lines.Count() || ChoiceTextToValue(text) != lines.Text(aRow) ||
             Cell(grid, aRow, 1) != KeyText(lines.Key(aRow))) {
    SetPending(true);
  }
  // Keeps the multi-line editor in step with the current row, except while the editor has focus:
  // then the change came from the editor itself, and writing back would replace what is being
  // typed.
  if (aColumn == 0 && grid->currentRow() == aRow && !fEdits[aIndex]->hasFocus()) {
    ++fFilling;
    fEdits[aIndex]->setPlainText(ChoiceTextToValue(text));
    --fFilling;
  }
  UpdateButtons();
}

// Adds a blank row only when the last row holds something, so the grid keeps an empty row at its
// end.
void TLibraryPanel::EnsureEmptyLastRow(QTableWidget* aGrid) {
  const int last = aGrid->rowCount() - 1;
  if (last >= 0 && IsBlank(Cell(aGrid, last, 0)) && IsBlank(Cell(aGrid, last, 1))) return;
  ++fFilling;
  aGrid->insertRow(last + 1);
  SetCell(aGrid, last + 1, 0, QString());
  SetCell(aGrid, last + 1, 1, QString());
  --fFilling;
}

// Shows the chosen row's text in the editor, converted back with ChoiceTextToValue, and points the
// help at this grid.
void TLibraryPanel::GridRowChosen(int aIndex) {
  if (fFilling) return;
  QTableWidget* grid = fGrids[aIndex];
  ++fFilling;
  const int row = grid->currentRow();
  fEdits[aIndex]->setPlainText(row >= 0 ? ChoiceTextToValue(Cell(grid, row, 0)) : QString());
  --fFilling;
  UpdateButtons();
  if (fHooks.HelpControl) fHooks.HelpControl(grid);
}

// A row past the end selects the last row, and an empty grid asks for row 0.
void TLibraryPanel::SelectGridRow(QTableWidget* aGrid, int aRow) {
  aRow = std::clamp(aRow, 0, std::max(0, aGrid->rowCount() - 1));
  aGrid->setCurrentCell(aRow, 0);
}

// Lines go into column 0 from the current row down (row 0 when none is selected), overwriting
// texts and leaving keys as they are. CRs before LF and trailing empty lines are dropped. Three
// lines pasted at row 2 of a 4-row grid fill rows 2 to 4, add rows 4 and 5, and select row 5.
void TLibraryPanel::PasteLines(int aIndex, const QString& aText) {
  QTableWidget* grid = fGrids[aIndex];
  QStringList lines = aText.split(u'\n');
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  const int from = std::max(0, grid->currentRow());
  ++fFilling;
  while (grid->rowCount() < from + lines.size() + 1) {
    const int r = grid->rowCount();
    grid->insertRow(r);
    SetCell(grid, r, 0, QString());
    SetCell(grid, r, 1, QString());
  }
  for (int i = 0; i < lines.size(); ++i) SetCell(grid, from + i, 0, lines[i]);
  --fFilling;
  EnsureEmptyLastRow(grid);
  SetPending(true);
  SelectGridRow(grid, from + int(lines.size()));
}

// A click on the heading while edits are pending commits them and redraws the same entry. In the
// three text grids, Ctrl+Del deletes the selected row.
bool TLibraryPanel::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == lbLibraryEntryName && aEvent->type() == QEvent::MouseButtonRelease &&
      fCurrentItemChanged) {
    TLibraryEntry* entry = fCurrentLibraryItem;
    Commit();
    ShowEntry(entry);
    return true;
  }
  if (aEvent->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(aEvent);
    for (int i = 0; i < 3; ++i) {
      if (aWatched != fGrids[i]) continue;
      if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
        DeleteRow();
        return true;
      }
      const bool paste = key->matches(QKeySequence::Paste) ||
                         (key->key() == Qt::Key_Insert && (key->modifiers() & Qt::ControlModifier));
      const QString clip = QApplication::clipboard()->text();
      // Only a clipboard text with a line break inside, not merely at its end, is split into rows;
      // a single line goes to the grid's own paste handling.
      if (paste && clip.trimmed().contains(u'\n')) {
        PasteLines(i, clip);
        return true;
      }
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// -- commit and the text tab buttons -------------------------------------------

void TLibraryPanel::Commit() {
  // Rebuilds each list from its grid, dropping blank rows; a key cell that is not a number becomes
  // -1. For TRANSLATION, each named grid row is written back and a blank cell restores the
  // default; rows hidden by the search are not in the grid and keep their translation.
  if (!fCurrentLibraryItem) return;
  for (int i = 0; i < 3; ++i) {
    QTableWidget* grid = fGrids[i];
    TKeyedLines rebuilt;
    for (int r = 0; r < grid->rowCount(); ++r) {
      const QString text = ChoiceTextToValue(Cell(grid, r, 0)).trimmed();
      if (IsBlank(text)) continue;
      bool ok = false;
      const int key = Cell(grid, r, 1).trimmed().toInt(&ok);
      rebuilt.Append(text, ok ? key : -1);
    }
    ListOf(i) = rebuilt;
  }
  if (fCurrentLibraryItem->Name.trimmed() == u"TRANSLATION") {
    for (int r = 0; r < gridTranslate->rowCount(); ++r) {
      const QString name = Cell(gridTranslate, r, 0);
      if (name.isEmpty()) continue;
      const QString text = Cell(gridTranslate, r, 1);
      fLibrary.SetTranslation(name, IsBlank(text) ? fLibrary.GetDefTranslation(name) : text);
    }
    if (fHooks.TranslationsChanged) fHooks.TranslationsChanged();
  }
  fLibrary.DoChanged();
  fCurrentItemChanged = false;
  UpdateHeading();
  fLibrary.DoChanged();
  UpdateSaveButton();
  if (fHooks.Committed) fHooks.Committed();
}

// Deletes the selected text row of the active tab and commits at once; the empty input row cannot
// be deleted. A blank text goes without a question.
void TLibraryPanel::DeleteRow() {
  const int index = ActiveTextTab();
  if (index < 0) return;
  QTableWidget* grid = fGrids[index];
  const int row = grid->currentRow();
  if (row < 0 || row >= grid->rowCount() - 1) return;
  const QString text = ChoiceTextToValue(Cell(grid, row, 0));
  // The question is skipped once more than one row has been deleted, the last less than 120 s ago:
  // the first two deletions ask and the third does not. Answering no resets the count.
  const bool quick = fLastDeleteCount > 1 && fLastDeleteTime.isValid() &&
                     fLastDeleteTime.secsTo(QDateTime::currentDateTime()) < 120;
  if (!IsBlank(text) && !quick) {
    if (!(fHooks.YesNo && fHooks.YesNo(T(QStringLiteral("DelItem.Confirm"),
                                         QStringLiteral("Opravdu chcete smazat tento text?")) +
                                       QStringLiteral("\n") + text))) {
      fLastDeleteCount = 0;
      return;
    }
  }
  ++fFilling;
  grid->removeRow(row);
  --fFilling;
  TLibraryEntry* entry = fCurrentLibraryItem;
  Commit();
  ShowEntry(entry);
  // ShowEntry picks a tab by content, so the tab worked in is restored.
  pageTexts->setCurrentIndex(index);
  // Selects the row that took the deleted one's place, or the last text when the last was deleted;
  // rowCount - 2 skips the input row.
  SelectGridRow(grid, std::min(row, grid->rowCount() - 2));
  ++fLastDeleteCount;
  fLastDeleteTime = QDateTime::currentDateTime();
}

// Swaps both cells of the selected row with its neighbour, commits, and reselects the moved row,
// so pressing again keeps moving it.
void TLibraryPanel::MoveRow(int aStep) {
  const int index = ActiveTextTab();
  if (index < 0) return;
  QTableWidget* grid = fGrids[index];
  const int row = grid->currentRow();
  const int other = row + aStep;
  const int texts = grid->rowCount() - 1;
  if (row < 0 || row >= texts || other < 0 || other >= texts) return;
  ++fFilling;
  for (int c = 0; c < 2; ++c) {
    const QString a = Cell(grid, row, c);
    SetCell(grid, row, c, Cell(grid, other, c));
    SetCell(grid, other, c, a);
  }
  --fFilling;
  TLibraryEntry* entry = fCurrentLibraryItem;
  Commit();
  ShowEntry(entry);
  pageTexts->setCurrentIndex(index);
  SelectGridRow(grid, other);
}

// Rewrites keys as consecutive three-digit numbers in grid order, starting at 000 when the first
// row is the <nic> placeholder and at 001 otherwise: rows "<nic>", a, b get 000, 001, 002.
void TLibraryPanel::ReNumber() {
  const int index = ActiveTextTab();
  if (index < 0) return;
  if (!Ask(QStringLiteral("ReNumberItem.Confirm"),
           QStringLiteral("Opravdu chcete básně znova očíslovat?")))
    return;
  QTableWidget* grid = fGrids[index];
  const int texts = grid->rowCount() - 1;
  const QString first = Cell(grid, 0, 0).trimmed();
  const int start = (first == u"<nic>" || first == u"nic") ? 0 : 1;
  int changes = 0;
  for (int r = 0; r < texts; ++r)
    if (Cell(grid, r, 1).trimmed() != QStringLiteral("%1").arg(start + r, 3, 10, QLatin1Char('0')))
      ++changes;
  // When more than four keys would change, a second question names the count; a translated text
  // may use %d, which is turned into %1.
  if (changes > 4 &&
      !(fHooks.YesNo && fHooks.YesNo(T(QStringLiteral("ReNumberItem.Confirm2"),
                                       QStringLiteral("Opravdu chcete změnit čísla u %1 básní?"))
                                         .replace(QStringLiteral("%d"), QStringLiteral("%1"))
                                         .arg(changes))))
    return;
  ++fFilling;
  for (int r = 0; r < texts; ++r)
    SetCell(grid, r, 1, QStringLiteral("%1").arg(start + r, 3, 10, QLatin1Char('0')));
  --fFilling;
  TLibraryEntry* entry = fCurrentLibraryItem;
  Commit();
  ShowEntry(entry);
  pageTexts->setCurrentIndex(index);
}

// Replaces the grid with a single <nic> row and the input row. This only changes the grid, so it
// is marked pending and stored by the next commit.
void TLibraryPanel::ClearToNic() {
  const int index = ActiveTextTab();
  if (index < 0) return;
  QTableWidget* grid = fGrids[index];
  const auto triggers = grid->editTriggers();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ++fFilling;
  grid->setRowCount(0);
  grid->setRowCount(2);
  SetCell(grid, 0, 0, QStringLiteral("<nic>"));
  SetCell(grid, 0, 1, QString());
  SetCell(grid, 1, 0, QString());
  SetCell(grid, 1, 1, QString());
  --fFilling;
  grid->setEditTriggers(triggers);
  SelectGridRow(grid, 1);
  SetPending(true);
}

// Commits first so grid edits are included, then copies the common list to both the men's and
// women's lists and empties it.
void TLibraryPanel::SplitTexts() {
  if (!fCurrentLibraryItem ||
      !Ask(QStringLiteral("bSplitTexts.Confirm"),
           QStringLiteral("Opravdu chcete všechny položky zkopírovat pro muže i ženy?")))
    return;
  Commit();
  TLibraryEntry* e = fCurrentLibraryItem;
  e->MenText = e->AllText;
  e->FemText = e->AllText;
  e->AllText.Clear();
  fLibrary.DoChanged();
  if (fHooks.Committed) fHooks.Committed();
  ShowEntry(e);
}

// Adds the women's and then the men's texts to the common list, skipping blank texts and those it
// already holds; the men's and women's lists stay as they are.
void TLibraryPanel::JoinTexts() {
  if (!fCurrentLibraryItem ||
      !Ask(QStringLiteral("JoinTexts.Confirm"),
           QStringLiteral("Opravdu chcete spojit texty pro muže i ženy do společného textu?")))
    return;
  Commit();
  TLibraryEntry* e = fCurrentLibraryItem;
  for (const TKeyedLines* from : {&e->FemText, &e->MenText})
    for (const TKeyedLine& line : from->Lines())
      if (!IsBlank(line.Text) && e->AllText.IndexOf(line.Text) < 0)
        e->AllText.Append(line.Text, line.Key);
  fLibrary.DoChanged();
  if (fHooks.Committed) fHooks.Committed();
  ShowEntry(e);
}

// Puts back the three lists as the last ShowEntry loaded them, so actions that committed and
// redrew the entry are kept. The panel then shows no entry.
void TLibraryPanel::CancelChanges() {
  if (!fCurrentLibraryItem || !Ask(QStringLiteral("CancelChanges.Confirm"),
                                   QStringLiteral("Opravdu chcete zahodit změny?")))
    return;
  fCurrentLibraryItem->AllText = fLoadAll;
  fCurrentLibraryItem->MenText = fLoadMale;
  fCurrentLibraryItem->FemText = fLoadFemale;
  if (fHooks.Committed) fHooks.Committed();
  ShowEntry(nullptr);
}

// Proposes Library.xml in the data folder while the library has no file name, and adds .xml when
// the chosen name has no suffix.
void TLibraryPanel::SaveLibraryAs() {
  if (fCurrentItemChanged) Commit();
  if (!fHooks.SaveFile) return;
  QString file = fHooks.SaveFile(
      this, QStringLiteral("Uložit knihovnu textů"),
      fLibrary.FileName().isEmpty() ? fHooks.DataFolder + QStringLiteral("Library.xml")
                                    : fLibrary.FileName(),
      QStringLiteral("Soubor Kaleno knihovny (*.xml);;Všechny soubory (*.*)"));
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xml");
  SaveLibrary(file);
}

// Commits pending edits before writing. Returns true only when SaveToFile throws no
// std::exception; a failure is logged and reported through Message.
bool TLibraryPanel::SaveLibrary(const QString& aFile) {
  if (fCurrentItemChanged) Commit();
  bool saved = false;
  try {
    fLibrary.SaveToFile(aFile);
    saved = true;
  } catch (const std::exception& e) {
    DebugLog(u"LibraryPanel.SaveLibrary.EXCEPTION", QString::fromUtf8(e.what()));
    if (fHooks.Message)
      fHooks.Message(QStringLiteral("Knihovnu nelze uložit do souboru %1.").arg(aFile));
  }
  UpdateSaveButton();
  return saved;
}

// -- translation tab -----------------------------------------------------------

void TLibraryPanel::FillTranslationGrid() {
  // Lists each named default translation with its current text or default. With a search, only
  // rows whose name, current and default texts together contain every word are listed.
  const QStringList words = FilterWords(eTransSearch->text());
  ++fFilling;
  gridTranslate->setRowCount(0);
  for (const TTranslationLine& line : fLibrary.DefaultTranslations()) {
    if (IsBlank(line.Name)) continue;
    const QString current = fLibrary.Translate(line.Name, line.Value);
    if (!words.isEmpty() && !HasAllWords(line.Name + u' ' + current + u' ' + line.Value, words))
      continue;
    const int r = gridTranslate->rowCount();
    gridTranslate->insertRow(r);
    SetCell(gridTranslate, r, 0, line.Name, false);
    SetCell(gridTranslate, r, 1, current);
  }
  // When nothing matches, one read-only row says so with %s replaced by the search; its empty name
  // keeps Commit and the change handler from taking it as a translation.
  if (gridTranslate->rowCount() == 0 && !words.isEmpty()) {
    gridTranslate->insertRow(0);
    SetCell(gridTranslate, 0, 0, QString(), false);
    SetCell(gridTranslate, 0, 1,
            T(QStringLiteral("TranslateGrid.Empty"), QStringLiteral("nic jako \"%s\" tu není..."))
                .replace(QStringLiteral("%s"), eTransSearch->text().trimmed()),
            false);
  }
  --fFilling;
}

// -- manual tab ------------------------------------------------------------------

void TLibraryPanel::FillManualGrid() {
  // The selected page's name is kept before sorting, and the same page object is reselected, or
  // else the first page with that name. When the filter hides the selection, the fields are
  // cleared.
  const QString selected = fCurrentLibraryManual ? fCurrentLibraryManual->ComponentName : QString();
  fLibrary.SortManuals();
  const QStringList words = FilterWords(eManualSearch->text());
  ++fFilling;
  gridManual->setRowCount(0);
  int select = -1;
  for (int i = 0; i < fLibrary.ManualCount(); ++i) {
    const TManualEntry* m = fLibrary.GetManual(i);
    if (!words.isEmpty() &&
        !HasAllWords(m->ComponentName + u' ' + m->fCaption + u' ' + m->AllText.join(u' '), words))
      continue;
    const int r = gridManual->rowCount();
    gridManual->insertRow(r);
    SetCell(gridManual, r, 0, m->ComponentName, false);
    SetCell(gridManual, r, 1, m->fCaption, false);
    // Order 0 shows as an empty cell.
    SetCell(gridManual, r, 2, m->Poradi != 0 ? QString::number(m->Poradi) : QString(), false);
    if (m == fCurrentLibraryManual || (select < 0 && m->ComponentName == selected)) select = r;
  }
  if (gridManual->rowCount() == 0 && !words.isEmpty()) {
    gridManual->insertRow(0);
    SetCell(gridManual, 0, 1,
            T(QStringLiteral("ManualGrid.Empty"), QStringLiteral("nic jako \"%s\" tu není..."))
                .replace(QStringLiteral("%s"), eManualSearch->text().trimmed()),
            false);
  }
  if (select >= 0) gridManual->setCurrentCell(select, 0);
  --fFilling;
  if (select < 0 && fCurrentLibraryManual) ShowManual(nullptr);
}

// Item data carries the order number: 0 for none at the top, then the library's list, then 100 for
// pages not printed. An order not in the list selects the empty first item.
void TLibraryPanel::FillPoradiChoices() {
  ++fFilling;
  eManualPoradi->clear();
  eManualPoradi->addItem(QString(), 0);
  TKeyedLines lines;
  fLibrary.ReadPoradiList(lines);
  for (const TKeyedLine& l : lines.Lines()) eManualPoradi->addItem(l.Text, l.Key);
  eManualPoradi->addItem(QStringLiteral("100: %1").arg(
                             T(QStringLiteral("ManualPoradi.Hidden"), QStringLiteral("bez tisku"))),
                         100);
  const int at = fCurrentLibraryManual ? eManualPoradi->findData(fCurrentLibraryManual->Poradi) : 0;
  eManualPoradi->setCurrentIndex(std::max(0, at));
  --fFilling;
}

// Fills or clears the fields under fFilling, so the edit timers do not start. The order box is
// rebuilt afterwards to select the page's order.
void TLibraryPanel::ShowManual(TManualEntry* aManual) {
  fCurrentLibraryManual = aManual;
  ++fFilling;
  panManualEdit->setEnabled(aManual != nullptr);
  if (aManual) {
    eManualCaption->setText(aManual->fCaption);
    // Lines are joined with LF and trimmed; StoreManualEdit splits on LF again.
    eManualText->setPlainText(aManual->AllText.join(u'\n').trimmed());
    lbManual->setText(QStringLiteral(" Obsah manuálu %1").arg(aManual->ComponentName));
  } else {
    eManualCaption->clear();
    eManualText->clear();
    lbManual->setText(QStringLiteral(" Obsah manuálu"));
  }
  --fFilling;
  FillPoradiChoices();
}

// Writes the fields into the current page; empty text gives no lines. A changed order goes through
// ManualUpdatePoradi, which may ask through YesNo, and then the grid and order list are rebuilt.
// Otherwise only the current grid row is updated in place.
void TLibraryPanel::StoreManualEdit() {
  TManualEntry* m = fCurrentLibraryManual;
  if (!m) return;
  m->fCaption = eManualCaption->text();
  const QString text = eManualText->toPlainText().trimmed();
  m->AllText = text.isEmpty() ? QStringList() : text.split(u'\n');
  m->Zapsano = 0; // written anew: the save stamps it
  const int order = eManualPoradi->currentData().toInt();
  const bool orderChanged = order != m->Poradi;
  if (orderChanged)
    fLibrary.ManualUpdatePoradi(m, order, [this](const QString& aQuestion) {
      return fHooks.YesNo && fHooks.YesNo(aQuestion);
    });
  fLibrary.DoChanged();
  fLibrary.DoChanged();
  UpdateSaveButton();
  if (fHooks.ManualEdited) fHooks.ManualEdited();
  if (orderChanged) {
    FillManualGrid();
    FillPoradiChoices();
  } else if (const int r = gridManual->currentRow();
             r >= 0 && Cell(gridManual, r, 0) == m->ComponentName) {
    ++fFilling;
    SetCell(gridManual, r, 1, m->fCaption, false);
    SetCell(gridManual, r, 2, m->Poradi >= 1 ? QString::number(m->Poradi) : QString(), false);
    --fFilling;
  }
}

// Keeps the search when it agrees with the new page's name over the shorter length, ignoring case:
// "bAdd" agrees with "bAddLayer". Otherwise the search is set without its signal, so no extra
// refill happens.
void TLibraryPanel::ManualPageCreated(TManualEntry* aPage, const QString& aFilter) {
  const QString shown = eManualSearch->text().trimmed();
  const qsizetype n = std::min(shown.size(), aFilter.size());
  if (shown.isEmpty() || shown.left(n).compare(aFilter.left(n), Qt::CaseInsensitive) != 0) {
    QSignalBlocker block(eManualSearch);
    eManualSearch->setText(aFilter);
  }
  // Set before the refill so that FillManualGrid lists and selects the new page.
  fCurrentLibraryManual = aPage;
  FillManualGrid();
  ShowManual(aPage);
  eManualCaption->setFocus();
  fLibrary.DoChanged();
  UpdateSaveButton();
  if (fHooks.ManualEdited) fHooks.ManualEdited();
}

// Picks the first of base.popis1 to base.popis8 that has no page yet, and base.popis9 even when it
// exists.
void TLibraryPanel::AddManual() {
  if (!fCurrentLibraryManual) return;
  const QString base = fCurrentLibraryManual->ComponentName;
  QString name;
  for (int i = 1; i <= 9 && name.isEmpty(); ++i) {
    const QString candidate = QStringLiteral("%1.popis%2").arg(base).arg(i);
    if (!fLibrary.GetManuals(candidate) || i == 9) name = candidate;
  }
  ManualPageCreated(fLibrary.CreateNewManual(name, false), base);
}

// Adds nothing when the page has no parent, or when the parent has the page's own name.
void TLibraryPanel::AddManualParent() {
  if (!fCurrentLibraryManual) return;
  const QString parent = fCurrentLibraryManual->ParentComponentName();
  if (IsBlank(parent) || parent == fCurrentLibraryManual->ComponentName) return;
  ManualPageCreated(fLibrary.CreateNewManual(parent, true), parent);
}

// The dialog caption and prompt travel in one text, separated by a line break; a blank or
// cancelled answer adds nothing.
void TLibraryPanel::AddChapter() {
  if (!fHooks.InputText) return;
  const std::optional<QString> name = fHooks.InputText(
      this,
      T(QStringLiteral("NewManKap.QueryCaption"), QStringLiteral("Nová kapitola")) +
          QStringLiteral("\n") +
          T(QStringLiteral("NewManKap.Query"), QStringLiteral("Zadejte název nové kapitoly:")),
      T(QStringLiteral("NewManKap.Nova"), QStringLiteral("Kapitola Nová")));
  if (!name || IsBlank(*name)) return;
  ManualPageCreated(fLibrary.CreateNewManual(name->trimmed(), true), name->trimmed());
}

// The pointer is cleared before RemoveManual, so nothing uses the page after it leaves the
// library.
void TLibraryPanel::DeleteManual() {
  TManualEntry* m = fCurrentLibraryManual;
  if (!m || !(fHooks.YesNo && fHooks.YesNo(T(QStringLiteral("DelManual.Confirm"),
                                             QStringLiteral("Opravdu chcete smazat manuál %s?"))
                                               .replace(QStringLiteral("%s"), m->ComponentName))))
    return;
  fCurrentLibraryManual = nullptr;
  fLibrary.RemoveManual(m);
  ShowManual(nullptr);
  FillManualGrid();
  fLibrary.DoChanged();
  UpdateSaveButton();
  if (fHooks.ManualEdited) fHooks.ManualEdited();
}

// Looks for the code among the rows shown, ignoring case. When it is absent, the search is set to
// the code without its signal, the grid is refilled once, and the rows are searched again.
bool TLibraryPanel::FocusManualEditing(const QString& aManualCode) {
  if (!isVisible()) return false;
  auto find = [&] {
    for (int r = 0; r < gridManual->rowCount(); ++r)
      if (Cell(gridManual, r, 0).compare(aManualCode.trimmed(), Qt::CaseInsensitive) == 0) {
        gridManual->setCurrentCell(r, 0);
        return true;
      }
    return false;
  };
  if (find()) return true;
  {
    QSignalBlocker block(eManualSearch);
    eManualSearch->setText(aManualCode);
  }
  FillManualGrid();
  return find();
}

// Works only on an active text tab of an entry whose name contains BASEN, and matches the code
// against the three-digit key: "7" and "007" both find key 007.
bool TLibraryPanel::FocusPoemEditing(const QString& aPoemCode) {
  const int index = ActiveTextTab();
  if (index < 0 || !fCurrentLibraryItem->Name.contains(u"BASEN")) return false;
  bool ok = false;
  const int code = aPoemCode.trimmed().toInt(&ok);
  if (!ok) return false;
  QTableWidget* grid = fGrids[index];
  for (int r = 0; r < grid->rowCount(); ++r)
    if (Cell(grid, r, 1) == QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'))) {
      grid->setCurrentCell(r, 0);
      return true;
    }
  return false;
}

// -- exports ------------------------------------------------------------------------

void TLibraryPanel::ExportTexts(bool bThreeColumns) {
  // Writes the active tab's texts to library_output.html in the application data folder, or in the
  // hooks' folder when that is empty. Pending edits are committed first so the file includes them.
  const int index = ActiveTextTab();
  if (index < 0 || ListOf(index).IsEmpty()) return;
  if (fCurrentItemChanged) Commit();
  const QString folder = AppDataFolder().isEmpty() ? fHooks.DataFolder : AppDataFolder();
  const QString file = WithDelimiter(folder) + QStringLiteral("library_output.html");
  try {
    WriteExportFile(file, ::ExportEntryTexts(*fCurrentLibraryItem, ListOf(index), bThreeColumns,
                                             QDateTime::currentDateTime()));
    if (fHooks.OpenExport) fHooks.OpenExport(file);
  } catch (const std::exception& e) {
    DebugLog(u"LibraryPanel.ExportTexts.EXCEPTION", QString::fromUtf8(e.what()));
    if (fHooks.Message)
      fHooks.Message(QStringLiteral("Texty nelze uložit do souboru %1.").arg(file));
  }
}

void TLibraryPanel::ExportHtmlManual(bool bAskForFile) {
  QString file = WithDelimiter(fHooks.DataFolder) + QStringLiteral("KalenoManual.html");
  if (bAskForFile) {
    if (!fHooks.SaveFile) return;
    file = fHooks.SaveFile(this, QStringLiteral("Export manuálu do HTML"), file,
                           QStringLiteral("Stránka HTML (*.html);;Všechny soubory (*.*)"));
    if (file.isEmpty()) return;
    if (QFileInfo::exists(file) && !Ask(QStringLiteral("ExportManual.Delete"),
                                        QStringLiteral("Chcete přepsat existující soubor?")))
      return;
  }
  try {
    WriteExportFile(file, ::ExportHtmlManual(fLibrary));
    if (fHooks.OpenExport && QFileInfo::exists(file)) fHooks.OpenExport(file);
  } catch (const std::exception& e) {
    DebugLog(u"LibraryPanel.ExportHtmlManual.EXCEPTION", QString::fromUtf8(e.what()));
    if (fHooks.Message)
      fHooks.Message(QStringLiteral("Manuál nelze uložit do souboru %1.").arg(file));
  }
}

// Proposes a name of the form yyyyMMdd_HHmm_manual.xml taken from the current time.
void TLibraryPanel::ExportManualFile() {
  if (!fHooks.SaveFile) return;
  const QString proposed =
      WithDelimiter(fHooks.DataFolder) +
      QStringLiteral("%1_manual.xml")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm")));
  const QString file = fHooks.SaveFile(this, QStringLiteral("Export manuálu"), proposed,
                                       QStringLiteral("*.xml (*.xml);;*.* (*.*)"));
  if (file.isEmpty()) return;
  if (QFileInfo::exists(file) && !Ask(QStringLiteral("ExportManual.Delete"),
                                      QStringLiteral("Chcete přepsat existující soubor?")))
    return;
  try {
    fLibrary.SaveManualsToFile(file);
  } catch (const std::exception& e) {
    DebugLog(u"LibraryPanel.ExportManualFile.EXCEPTION", QString::fromUtf8(e.what()));
    if (fHooks.Message)
      fHooks.Message(QStringLiteral("Manuál nelze uložit do souboru %1.").arg(file));
  }
}

// A file that fails to load leaves the grid and fields as they were. After a load, the selection
// is cleared and the grid is rebuilt from the loaded pages.
void TLibraryPanel::ImportManualFile() {
  if (!fHooks.OpenFile) return;
  const QString file = fHooks.OpenFile(this, QStringLiteral("Načíst manuál"), fHooks.DataFolder,
                                       QStringLiteral("*.xml (*.xml);;*.* (*.*)"));
  if (file.isEmpty() || !QFileInfo::exists(file)) return;
  if (!fLibrary.LoadManualsFromFile(file)) {
    if (fHooks.Message)
      fHooks.Message(QStringLiteral("Soubor %1 nelze načíst jako manuál.").arg(file));
    return;
  }
  fCurrentLibraryManual = nullptr;
  ShowManual(nullptr);
  FillManualGrid();
  fLibrary.DoChanged();
  UpdateSaveButton();
  // The working copy follows, or the next start would put the old pages back.
  if (fHooks.ManualEdited) fHooks.ManualEdited();
}

// -- catalogue previews ----------------------------------------------------------

void TLibraryPanel::PoemsView() {
  // Pending edits are committed so the preview sees them; the three flags say which list is
  // active.
  const int index = ActiveTextTab();
  if (index < 0 || !fCurrentLibraryItem->Name.contains(u"BASEN") || !fHooks.PreviewPoems) return;
  if (fCurrentItemChanged) Commit();
  fHooks.PreviewPoems(index == 0, index == 1, index == 2);
}

void TLibraryPanel::ManualView(bool bAllowEmptyItems) {
  if (!fHooks.PreviewManual) return;
  fHooks.PreviewManual(bAllowEmptyItems);
  // The preview with empty pages may have created chapters.
  FillManualGrid();
}

// Opens the poem with that code in a separate editor dialog titled with the entry name and the
// padded code. A changed result goes through the tab's editor, which writes the grid cell, and is
// committed at once; the tab and row are restored because ShowEntry rebuilds the grids. Returns
// false when the poem is not found, the dialog is cancelled or nothing changed.
bool TLibraryPanel::genPoemEditing(const QString& aPoemCode) {
  if (!FocusPoemEditing(aPoemCode)) return false;
  QPlainTextEdit* box = CurrentLibraryEdit();
  if (!box) return false;
  const QString before = box->toPlainText();
  const std::optional<QString> text = TfTextEditor::Execute(
      this,
      QStringLiteral("%1 %2").arg(
          fCurrentLibraryItem->Name,
          QStringLiteral("%1").arg(aPoemCode.trimmed().toInt(), 3, 10, QLatin1Char('0'))),
      before);
  if (!text || *text == before) return false;
  box->setPlainText(*text); // writes the grid cell, as typing would
  TLibraryEntry* entry = fCurrentLibraryItem;
  const int tab = pageTexts->currentIndex();
  const int row = fGrids[tab]->currentRow();
  Commit();
  ShowEntry(entry);
  pageTexts->setCurrentIndex(tab);
  SelectGridRow(fGrids[tab], row);
  return true;
}

// Runs a caller's dialog on the manual fields of the named page. fHostedManualEdit and the stopped
// timer keep the fields' own changes from being stored while it runs. Afterwards the page is
// stored only when the dialog succeeded and the caption, text or order differ from before;
// otherwise the fields are refilled from the page.
bool TLibraryPanel::genManualEditing(const QString& aManualCode,
                                     const std::function<bool(QWidget*)>& aRunDialog) {
  if (!aRunDialog || !FocusManualEditing(aManualCode) || !fCurrentLibraryManual ||
      fCurrentLibraryManual->ComponentName.compare(aManualCode.trimmed(), Qt::CaseInsensitive) != 0)
    return false;
  TManualEntry* page = fCurrentLibraryManual;
  const QString caption = page->fCaption;
  const QStringList text = page->AllText;
  const int order = page->Poradi;
  tmrManualEdit->stop();
  fHostedManualEdit = true;
  bool ok = false;
  try {
    ok = aRunDialog(panManualEdit);
  } catch (...) {
    DebugLogCurrentException(u"LibraryPanel.genManualEditing.EXCEPTION");
  }
  fHostedManualEdit = false;
  tmrManualEdit->stop();
  // If the dialog switched to another page, nothing is stored.
  if (fCurrentLibraryManual != page) return false;
  if (!ok) {
    ShowManual(page); // the fields show the page as it is
    return false;
  }
  const QString typed = eManualText->toPlainText().trimmed();
  if (eManualCaption->text() == caption && typed == text.join(u'\n').trimmed() &&
      eManualPoradi->currentData().toInt() == order)
    return false;
  StoreManualEdit();
  return true;
}
