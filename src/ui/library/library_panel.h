// TLibraryPanel ("panLibrary"): the panel "Knihovna textů" in which the user
// keeps the text library: the entries with their common, men's and women's
// texts, the translation table of the interface and the manual pages.
//
// What it promises:
// - An entry is edited in the grids and written into the library only at a
//   commit: clicking the blue heading, the buttons of the text tabs, or
//   choosing another entry. A commit rebuilds each list from the rows that
//   hold a text, in the grid's order, keeping every text as typed (repeated
//   texts and blank lines inside a text included); rows left empty go.
// - After a commit the editor is told (Hooks.Committed), so its drop-down
//   lists offer the new texts at once.
// - "uložit do souboru" is enabled exactly while the library holds changes
//   no file has (every change of the library, an imported translation too).
// - The library file changes only through "uložit do souboru"; manual pages
//   are handed to the editor's one-second manual save (Hooks.ManualEdited).
// - "zrušit změny" puts back the entry's lists as they were when it was chosen.
// - Every question goes through Hooks.YesNo, every file choice through the
//   file hooks, so tests script them.
#pragma once

#include "library/library_entry.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class TManualEntry;
class TParteLibrary;

struct TLibraryPanelHooks {
  std::function<QString(const QString& aKey, const QString& aDefault)> T;
  std::function<bool(const QString& aQuestion)> YesNo;
  std::function<void(const QString& aText)> Message;
  // Caption, proposed file, filter; empty when cancelled.
  std::function<QString(QWidget*, const QString&, const QString&, const QString&)> SaveFile,
      OpenFile;
  std::function<std::optional<QString>(QWidget*, const QString& aQuestion, const QString& aDefault)>
      InputText;
  std::function<void()> Committed;                      // an entry was written into the library
  std::function<void()> TranslationsChanged;            // the translation table was written
  std::function<void()> ManualEdited;                   // a manual page changed
  std::function<void()> CloseRequested;                 // "zavřít"
  std::function<void(QWidget*)> HelpControl;            // the current grid, for the help window
  std::function<void(const QString& aFile)> OpenExport; // show an exported page
  // "Náhled" of a poem entry: the catalogue preview of the lists named.
  std::function<void(bool bAll, bool bMen, bool bFem)> PreviewPoems;
  // "Náhled" / "Úpravy" of the manual (the latter with the pages still to write).
  std::function<void(bool bAllowEmptyItems)> PreviewManual;
  // Loads the library anew from aFile (the setting naming the file changed).
  std::function<void(const QString& aFile)> ReloadLibrary;
  QString DataFolder; // where exports go
};

class TLibraryPanel : public QWidget {
  Q_OBJECT
public:
  TLibraryPanel(TParteLibrary& aLibrary, TLibraryPanelHooks aHooks, QWidget* aParent = nullptr);

  // Rebuilds the entry list (after the library was reloaded or imported).
  void RefreshLists();
  // Shows no entry and no manual page, dropping edits not yet committed:
  // the library is about to be loaded anew.
  void ReleaseEntry();
  // The setting "Soubor předdefinovaných textů" was confirmed with aFile: a
  // file other than the open library's is loaded a moment later.
  void LibraryFileChosen(const QString& aFile);
  // Shows aName's entry (committing pending edits of the shown one); false when none.
  bool SelectEntry(const QString& aName);
  TLibraryEntry* CurrentEntry() const { return fCurrentLibraryItem; }
  bool Pending() const { return fCurrentItemChanged; }
  // Writes the grids into the shown entry.
  void Commit();
  // The grid of the active tab; null while hidden.
  QTableWidget* CurrentLibraryGrid() const;
  // The multi-line box of the active text tab; null on the other tabs.
  QPlainTextEdit* CurrentLibraryEdit() const;
  bool FocusManualEditing(const QString& aManualCode);
  bool FocusPoemEditing(const QString& aPoemCode);
  // The poem of that code ("7", "007") in the text editor dialog; true when
  // its text was changed (then it is written into the entry at once).
  bool genPoemEditing(const QString& aPoemCode);
  // The page aManualCode in the manual edit panel, hosted by the dialog that
  // aRunDialog runs (true when confirmed); the page is stored only on
  // confirmation. True when the page changed.
  bool genManualEditing(const QString& aManualCode,
                        const std::function<bool(QWidget* aEditPanel)>& aRunDialog);
  QWidget* ManualEditPanel() const { return panManualEdit; }
  // The text grids in the order common, men, women.
  QTableWidget* TextGrid(int aIndex) const { return fGrids[aIndex]; }
  QTableWidget* TranslateGrid() const { return gridTranslate; }
  QTableWidget* ManualGrid() const { return gridManual; }
  QListWidget* ItemsList() const { return gridItems; }
  QLineEdit* Filter() const { return eLibraryFilter; }
  QTabWidget* Pages() const { return pageTexts; }
  QLabel* EntryHeading() const { return lbLibraryEntryName; }
  QPushButton* Button(const QString& aName) const;
  TManualEntry* CurrentManual() const { return fCurrentLibraryManual; }
  // The manual edit fields (caption, order, text).
  QLineEdit* ManualCaption() const { return eManualCaption; }
  QComboBox* ManualPoradi() const { return eManualPoradi; }
  QPlainTextEdit* ManualText() const { return eManualText; }

  // The buttons of the text tabs and the manual tab, callable by tests.
  void DeleteRow();
  void MoveRow(int aStep);
  void ReNumber();
  void ClearToNic();
  void SplitTexts();
  void JoinTexts();
  void CancelChanges();
  void SaveLibraryAs();
  // Commits the shown entry's edits and saves the whole library into aFile;
  // a failure is told to the user. False when nothing was saved.
  bool SaveLibrary(const QString& aFile);
  // "uložit do souboru" follows the library's changed state.
  void UpdateSaveButton();
  void ExportTexts(bool bThreeColumns);
  void AddManual();
  void AddManualParent();
  void AddChapter();
  void DeleteManual();
  void ExportHtmlManual(bool bAskForFile);
  void ExportManualFile();
  void ImportManualFile();
  void PoemsView();
  void ManualView(bool bAllowEmptyItems);

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  struct TButtonDef;
  QPushButton* AddButton(QWidget* aParent, const TButtonDef& aDef);
  QString T(const QString& aKey, const QString& aDefault) const;
  bool Ask(const QString& aKey, const QString& aDefault);
  void BuildUi();
  QWidget* BuildTextTab(int aIndex);
  QWidget* BuildTranslationTab();
  QWidget* BuildManualTab();
  void FillEntryList();
  void ShowEntry(TLibraryEntry* aEntry);
  void FillGrid(int aIndex);
  void FillTranslationGrid();
  void FillManualGrid();
  void ShowManual(TManualEntry* aManual);
  void FillPoradiChoices();
  void StoreManualEdit();
  void SetPending(bool bPending);
  void UpdateHeading();
  void UpdateButtons();
  int ActiveTextTab() const; // 0..2, or -1
  TKeyedLines& ListOf(int aIndex) const;
  void GridCellChanged(int aIndex, int aRow, int aColumn);
  void GridRowChosen(int aIndex);
  void EnsureEmptyLastRow(QTableWidget* aGrid);
  void PasteLines(int aIndex, const QString& aText);
  void SelectGridRow(QTableWidget* aGrid, int aRow);
  void ManualPageCreated(TManualEntry* aPage, const QString& aFilter);

  TParteLibrary& fLibrary;
  TLibraryPanelHooks fHooks;
  TLibraryEntry* fCurrentLibraryItem = nullptr;
  bool fCurrentItemChanged = false;
  TKeyedLines fLoadAll, fLoadMale, fLoadFemale;
  int fLastDeleteCount = 0;
  QDateTime fLastDeleteTime;
  TManualEntry* fCurrentLibraryManual = nullptr;
  int fFilling = 0;
  bool fHostedManualEdit = false; // the edit panel is in a dialog: store on OK only

  QPushButton* bSaveLibrary = nullptr;
  QPushButton* bCloseLibrary = nullptr;
  QLineEdit* eLibraryFilter = nullptr;
  QLabel* lbTematata = nullptr;
  QListWidget* gridItems = nullptr;
  QLabel* lbLibraryEntryName = nullptr;
  QPushButton* bCancelChanges = nullptr;
  QTabWidget* pageTexts = nullptr;
  QWidget* tsAllTexts = nullptr;
  QWidget* tsMenTexts = nullptr;
  QWidget* tsFemaleTexts = nullptr;
  QWidget* tsTranslation = nullptr;
  QWidget* tsManual = nullptr;
  QTableWidget* fGrids[3] = {};
  QPlainTextEdit* fEdits[3] = {};
  QWidget* panTextButtons = nullptr;
  QLineEdit* eTransSearch = nullptr;
  QTableWidget* gridTranslate = nullptr;
  QLineEdit* eManualSearch = nullptr;
  QTableWidget* gridManual = nullptr;
  QWidget* panManualEdit = nullptr;
  QLabel* lbManual = nullptr;
  QLineEdit* eManualCaption = nullptr;
  QComboBox* eManualPoradi = nullptr;
  QPlainTextEdit* eManualText = nullptr;
  QTimer* tmrManualEdit = nullptr;
  QTimer* tmrLibraryItemChange = nullptr;
  QTimer* tmrLibraryChange = nullptr;
  QString fChosenLibraryFile;
  QString fPendingItemName;
};
