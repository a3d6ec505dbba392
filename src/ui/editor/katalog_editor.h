// TKatalogEditor: catalogue mode of the notice editor. While a catalogue is
// open, a strip of tabs across the editor shows "Nastavení katalogu" and one
// tab per page; a page tab loads the page's notice into the ordinary editor
// (through the page's temporary copy) and every switch away writes the edit
// back into the page; the settings tab shows the catalogue panel with its
// descriptive fields and the grid of pages.
//
// What it promises:
// - A catalogue file that cannot be read leaves the editor as it was and
//   names the reason.
// - An edited page goes back into the catalogue exactly (an edit that only
//   changes letter case is an edit); unsaved catalogue changes are those whose
//   saved text differs from the text last saved or opened.
// - Saving is atomic, with the previous file kept as a backup in the Temp
//   folder; the close question of the editor covers the catalogue.
// - The editor's automatic save holds the whole catalogue while one is open;
//   after a crash it reopens as the unsaved catalogue of its own file.
// - "Tisk katalogu" opens the print dialog (ui/catalog); "vytvoř" and the
//   generate commands open the generator (ui/catalog), which appends its pages
//   to the open catalogue.
#pragma once

#include "catalog/kaleno_katalog.h"
#include "notice/document_commands.h"
#include "ui/catalog/katalog_gen_dialog.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;
class TfParteForm;
class TNiceButtonsPanel;
class TNiceLabel;

class TKatalogEditor : public QObject {
  Q_OBJECT
public:
  static constexpr int kSettingsTabId = 9999;

  // Places the strip and the panel into aRoot (the form's layout) around
  // aWorkArea (the editor's working area, hidden on the settings tab).
  TKatalogEditor(TfParteForm& aForm, QVBoxLayout* aRoot, QWidget* aWorkArea);
  ~TKatalogEditor() override;

  TKalenoKatalog* Katalog() const { return fKatalog.get(); }
  bool IsOpen() const { return fKatalog != nullptr; }
  // Unsaved catalogue changes ("Uložit katalog" enabled).
  bool Unsaved() const { return fUnsaved; }
  // The temporary copy of the page being edited, or empty.
  const QString& CurrentFileName() const { return fKatalogCurrentFileName; }
  // The page whose tab is pressed (0: the settings tab).
  int CurrentPageNumber() const;
  // What the editor's top bar and window title name while a catalogue is
  // open: the catalogue, and on a page tab the page with its caption (never
  // the page's temporary file); empty when no catalogue is open.
  QString DocumentLabel() const;

  // -- commands --
  bool NewKatalog();
  bool OpenKatalogDialog();
  bool OpenKatalog(const QString& aFileName);
  bool SaveKatalog(bool bAlwaysAsk);
  bool CloseKatalog();
  // The automatic save of the open catalogue: the whole catalogue with the
  // edited page as it is now (the open catalogue is left as it is), and its
  // file; empty when no catalogue is open.
  TKatalogAutoSave AutoSaveContent();
  // Opens the catalogue held by an automatic save as unsaved work of
  // aKatalogFile (empty: a catalogue not saved yet); false when it cannot be
  // read or the close question was refused.
  bool RecoverKatalog(const QString& aAutoSaveFile, const QString& aKatalogFile);
  // Chooses a tab now (the strip's click does it after the click returns).
  void ChooseTab(int aId);
  // Writes the edited page back into the catalogue.
  void StorePage();
  // Appends pages from notice files; false at the first file that fails.
  bool AddPagesFromFiles(const QStringList& aFiles);
  bool AddPageFromOpenNotice();
  void MovePage(int aDelta);
  void DeleteSelectedPage(bool bAsk);
  void SetAllTabs(bool bVisible);
  // "Tisk katalogu": the print dialog; a page double-clicked there opens here.
  bool PrintKatalog();
  // "Generovat katalog básní" / "... manuálu": the generator appends pages to
  // the open catalogue; without one the library's poems or manual are previewed.
  bool GenerateKatalog(TKatalogGenSource aSource);

  // The "Katalog" menu of the main window.
  void FillMenu(QMenu* aMenu);
  QWidget* Strip() const;
  QWidget* Panel() const { return fPanel; }
  QTableWidget* PagesGrid() const { return gridPages; }
  int SelectedRow() const;
  void SelectRow(int aRow);

protected:
  // The grid's Delete and Space keys.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void CreateStrip(QVBoxLayout* aRoot);
  void CreatePanel(QVBoxLayout* aRoot);
  void Attach(std::unique_ptr<TKalenoKatalog> aKatalog);
  void KatalogChanged();
  QByteArray Fingerprint() const;
  void MarkSaved();
  void RebuildStrip();
  // The width the settings tab needs in a strip aInner pixels wide.
  int SettingsTabWidth(int aInner) const;
  void ShowSettings();
  void FillFields();
  void FillGrid();
  void UpdateButtons();
  void UpdateCaption();
  void ApplyKatalogValues();
  void ShowPanel(bool bSettings);
  QString T(const QString& aKey, const QString& aDefault) const;

  TfParteForm& fForm;
  QWidget* fWorkArea;
  std::unique_ptr<TKalenoKatalog> fKatalog;
  QString fKatalogCurrentFileName;
  QByteArray fKatalogLastHash;
  bool fUnsaved = false;
  bool fHasFile = false;
  int fPressedId = kSettingsTabId;
  bool fFilling = false;

  QWidget* fStripBar = nullptr;
  TNiceButtonsPanel* fStrip = nullptr;
  // The strip's columns and each shown tab's column (by button Id).
  int fStripColumns = 1;
  QHash<int, int> fStripSlots;
  QPushButton* bSaveKatalog = nullptr;
  QPushButton* bZeVzoru = nullptr;
  QPushButton* bTiskKatalogu = nullptr;
  QPushButton* bObsahKatalogu = nullptr;
  QWidget* fPanel = nullptr;
  TNiceLabel* lbKatalog = nullptr;
  QLineEdit* eKatalogCaption = nullptr;
  QLineEdit* eKatalogVerze = nullptr;
  QLineEdit* eKatalogAuthor = nullptr;
  QPlainTextEdit* eKatalogPopis = nullptr;
  TNiceLabel* lbKatalogPageCaption = nullptr;
  QLineEdit* eKatalogPageCaption = nullptr;
  QTableWidget* gridPages = nullptr;
  QPushButton* bUp = nullptr;
  QPushButton* bDown = nullptr;
  QPushButton* bAdd = nullptr;
  QPushButton* bAddMany = nullptr;
  QPushButton* bAddOpen = nullptr;
  QPushButton* bDelete = nullptr;
  QPushButton* bToggleTab = nullptr;
  QPushButton* bAllTabs = nullptr;
  QPushButton* bNoTabs = nullptr;
  QPushButton* bGenerate = nullptr;
  TNiceLabel* lbKatalogObsah = nullptr;
  QList<QPointer<QAction>> fOpenOnlyActions;
  QPointer<QMenu> fRecentMenu;
};
